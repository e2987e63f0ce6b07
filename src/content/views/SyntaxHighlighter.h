#pragma once

#include <QString>
#include <QWidget>

class QTextDocument;
class QTextEdit;

namespace pindra {

// Read-only, selectable code with its keywords picked out: monospaced text
// that scrolls sideways instead of wrapping, in a rounded, outlined box.
class SyntaxHighlighter : public QWidget {
    Q_OBJECT

public:
    SyntaxHighlighter(const QString& code, const QString& language, QWidget* parent = nullptr);

    void setCode(const QString& code, const QString& language);
    QString code() const { return m_code; }
    QString language() const { return m_language; }

    const QTextDocument* document() const;
    // The box takes its dark colours while the palette's window is dark.
    bool isDarkAppearance() const;
    // The box's corner radius, kCodeBoxCornerRadius unless a view sets its own.
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_cornerRadius; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QString m_code;
    QString m_language;
    QTextEdit* m_text = nullptr;
    qreal m_cornerRadius;
};

} // namespace pindra
