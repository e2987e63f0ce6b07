#pragma once

#include "ui/DesignTokens.h"

#include <QString>
#include <QWidget>

class QPainter;

namespace pindra {

// Whether `name` is a symbol this system can draw (the icon registry has it
// and its picture is installed); false for "". Not cached.
bool isSystemSymbolName(const QString& name);

// What a board glyph shows: a tinted symbol, or text in its own colours
// (the clipboard emoji for an empty icon) one point larger.
struct BoardGlyphContent {
    bool isSymbol = false;
    QString text; // the symbol name, or the text drawn
    qreal pointSize = 0;

    bool operator==(const BoardGlyphContent&) const = default;
};
BoardGlyphContent boardGlyphContent(const QString& icon, qreal size);

// The board colour: `colorHex` through parseColor with its alpha, or the
// accent when the text is no colour.
QColor boardTint(const QString& colorHex);

struct BoardIconTileLook {
    qreal cornerRadius = 0;
    qreal glyphSize = 0;
    QColor tint;
    QColor fill; // tint at 16 %
    QColor border; // tint at 25 %, 1 point inside the edge
    qreal borderWidth = 1;
};
BoardIconTileLook boardIconTileLook(const QString& colorHex, qreal side);

// Draws the glyph centred in `rect`; `textColor` is used for text that is not
// emoji (emoji keep their own colours).
void paintBoardGlyph(QPainter& painter, const QRectF& rect, const QString& icon, const QColor& color, qreal size,
                     const QColor& textColor);
// The glyph's natural size.
QSizeF boardGlyphSize(const QString& icon, qreal size);
// The font of text glyphs, with a colour emoji face to fall back on.
QFont boardGlyphFont(qreal pointSize);

// A board's icon alone.
class BoardGlyph : public QWidget {
    Q_OBJECT
public:
    BoardGlyph(const QString& icon, const Color& color, qreal size, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    void setColor(const Color& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    Color m_color;
    qreal m_size;
};

// A board's icon on a square tile in the board's colour.
class BoardIconTile : public QWidget {
    Q_OBJECT
public:
    BoardIconTile(const QString& icon, const QString& colorHex, qreal side, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    void setColorHex(const QString& colorHex);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QString m_colorHex;
    qreal m_side;
};

} // namespace pindra
