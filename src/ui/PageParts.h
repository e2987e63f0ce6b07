#pragma once

#include "ui/DSSwitch.h"

#include "ui/DesignTokens.h"
#include "ui/Painting.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pindra {

// The card look of the dashboard's pages: white (24, 24, 27 in dark) with a
// 0.8-point grey line inside the rounded edge.
Color pageCardFill();
Color pageCardStroke();

// A rounded surface behind its children: a fill and a line inside the edge.
class CardSurface : public QWidget {
    Q_OBJECT
public:
    CardSurface(qreal radius, const Color& fill, const std::optional<Color>& stroke, qreal strokeWidth,
                QWidget* parent = nullptr);
    // The dashboard pages' card (pageCardFill, pageCardStroke at 0.8).
    static CardSurface* pageCard(qreal radius, QWidget* parent = nullptr);
    // A card outlined with dsBorder at 1 point over the page's card fill.
    static CardSurface* borderedCard(qreal radius, QWidget* parent = nullptr);

    void setFill(const Color& fill);
    void setStroke(const std::optional<Color>& stroke, qreal width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    Color m_fill;
    std::optional<Color> m_stroke;
    qreal m_strokeWidth;
};

// Text in a token colour: on one line cut at the end, or wrapped at the
// leading edge onto at most `maxLines` lines (0: as many as it needs).
class PageText : public QWidget {
    Q_OBJECT
public:
    PageText(const QString& text, const QFont& font, const Color& color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const Color& color);
    void setWrapping(bool wraps, int maxLines = 0);
    void setSymbol(const std::optional<QString>& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qreal symbolRoom() const;
    QString shownText(int width) const;
    int measureHeight(int width) const;

    QString m_text;
    Color m_color;
    TextHeights m_heights;
    std::optional<QString> m_symbol;
    bool m_wraps = false;
    int m_maxLines = 0;
};

// A symbol in white on a rounded square filled with a gradient of a colour,
// with an optional status dot on its bottom-trailing corner.
class IconTile : public QWidget {
    Q_OBJECT
public:
    IconTile(const QString& symbol, qreal side, qreal radius, qreal symbolPoints, const Color& color,
             QWidget* parent = nullptr);

    void setDot(const std::optional<Color>& dot);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_side;
    qreal m_radius;
    qreal m_symbolPoints;
    Color m_color;
    std::optional<Color> m_dot;
};

// A short text on a rounded rectangle (or a capsule) of a fill.
class TextChip : public QWidget {
    Q_OBJECT
public:
    TextChip(const QString& text, const QFont& font, const Color& textColor, const Color& fill, int horizontalInset,
             int verticalInset, std::optional<qreal> radius, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // A fixed height (the capsule badges are 20 points high).
    void setFixedChipHeight(int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Color m_textColor;
    Color m_fill;
    int m_horizontal;
    int m_vertical;
    std::optional<qreal> m_radius;
    int m_height = 0;
};

// A filled circle.
class PageDot : public QWidget {
    Q_OBJECT
public:
    PageDot(const Color& color, qreal side, QWidget* parent = nullptr);
    void setColor(const Color& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_color;
};

// Lets the surface behind a text field or list show through: its Base is
// clear, every other colour still follows the window's appearance.
void setClearBase(QWidget* widget);
// The design system's scroll bars on `area` (every scroll bar gets them once
// a design-system control exists; this is for areas made before).
void setSlimScrollBars(QAbstractScrollArea* area);
// A column or row layout on `owner` with no margins and `spacing` between
// its items.
QVBoxLayout* bareColumn(QWidget* owner, int spacing);
QHBoxLayout* bareRow(QWidget* owner, int spacing);

// A scroll area for a page's column: frameless, no sideways scrolling, slim
// bars, and the page's own colour behind `content`.
QAbstractScrollArea* pageScrollArea(QWidget* content, QWidget* parent = nullptr);

// Asks before something that cannot be undone: a window-modal question
// with "Cancel" and a destructive button; `answered` gets whether it was
// pressed (any other way of closing counts as Cancel).
void askToConfirm(QWidget* parent, const QString& title, const QString& message, const QString& destructiveTitle,
                  std::function<void(bool confirmed)> answered);

// A plain surface of one adaptive colour.
class FilledSurface : public QWidget {
    Q_OBJECT
public:
    explicit FilledSurface(const Color& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_color;
};

// A symbol centred in a rounded square of a fill.
class SymbolWell : public QWidget {
    Q_OBJECT
public:
    SymbolWell(const QString& symbol, qreal side, qreal radius, qreal symbolPoints, const Color& symbolColor,
               const Color& fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_radius;
    qreal m_glyph;
    Color m_symbolColor;
    Color m_fill;
};

// A 1-point rule of dsBorder, horizontal or vertical.
class PageHairline : public QWidget {
    Q_OBJECT
public:
    explicit PageHairline(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pindra
