#pragma once

#include "ui/DesignTokens.h"

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace pindra {

// How a text breaks onto at most `maxLines` lines of `width` (0 lines: as
// many as it needs): at word boundaries, a long token anywhere; when more
// would follow, the last line holds the rest of the text cut with "…", so
// no word goes missing unmarked. Line breaks in the text start new lines
// when `keepsLineBreaks`, else they count as spaces.
QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines, bool keepsLineBreaks = false);

// A text in a token colour wrapped onto at most `maxLines` lines (0: as
// many as it needs) at the leading edge, the last one ending in "…" when
// the text goes on. Given less height than its lines need, it draws as
// many as fit, the last of them ending in "…". Its accessible name is the
// whole text.
class ClampedText : public QWidget {
    Q_OBJECT
public:
    ClampedText(const QString& text, const QFont& font, const Color& color, int maxLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const Color& color);
    void setKeepsLineBreaks(bool keeps);
    // The lines drawn at `width`, before any cut for the height.
    QStringList linesForWidth(int width) const;
    // The lines drawn in the current size.
    QStringList shownLines() const;
    int lineHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    Color m_color;
    int m_maxLines;
    bool m_keepsLineBreaks = false;
};

// The same lines as a label the user can select and copy: the text as the
// lines show it, the last ending in "…" when the text goes on.
class SelectableClampedText : public QLabel {
    Q_OBJECT
public:
    SelectableClampedText(const QString& text, const QFont& font, const Color& color, int maxLines,
                          QWidget* parent = nullptr);

    QString fullText() const { return m_text; }
    void setFullText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showLines();

    QString m_text;
    Color m_color;
    int m_maxLines;
};

} // namespace pindra
