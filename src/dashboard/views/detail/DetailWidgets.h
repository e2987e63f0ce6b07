#pragma once

#include "ui/ClampedText.h"
#include "ui/DesignTokens.h"

#include <QImage>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QTextEdit;

namespace pindra {

// The small building blocks of the detail pane.

// A label whose text colour follows the light or dark appearance.
class TokenLabel : public QLabel {
    Q_OBJECT
public:
    TokenLabel(const QString& text, const QFont& font, const Color& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_color;
};

// A rounded card: a fill with a border inside its edge, around a content
// widget inset by `padding`.
class DetailCard : public QWidget {
    Q_OBJECT
public:
    DetailCard(QWidget* content, int padding, qreal radius, const Color& fill, const Color& border,
               qreal borderWidth = 1, QWidget* parent = nullptr);

    // White in the light appearance, #18181B in the dark one.
    static Color cardFill();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    Color m_fill;
    Color m_border;
    qreal m_borderWidth;
};

// A picture fitted to the width, at most `maxHeight` high, clipped to a
// rounded rectangle, with an optional stroke over its edge.
class RoundedPicture : public QWidget {
    Q_OBJECT
public:
    RoundedPicture(const QImage& image, int maxHeight, qreal radius, QWidget* parent = nullptr);

    void setStroke(const Color& color, qreal width);
    const QImage& image() const { return m_image; }
    // Where the picture lands in the widget.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    int m_maxHeight;
    qreal m_radius;
    std::optional<Color> m_stroke;
    qreal m_strokeWidth = 0;
};

// A large colour swatch outlined in grey.
class LargeColorSwatch : public QWidget {
    Q_OBJECT
public:
    LargeColorSwatch(const QColor& color, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// Numbered, selectable lines in a box that scrolls both ways: a gutter of
// line numbers, a divider, the lines at their natural width.
class NumberedTextBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 100;
    static constexpr int kMaximumHeight = 260;

    NumberedTextBox(const QStringList& lines, const QFont& font, QWidget* parent = nullptr);

    QTextEdit* text() const { return m_text; }
    QScrollArea* scrollArea() const { return m_scroll; }
    int lineCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColors();

    QScrollArea* m_scroll;
    QWidget* m_gutter;
    QTextEdit* m_text;
    QString m_appliedAppearance;
};

} // namespace pindra
