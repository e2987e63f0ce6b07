#pragma once

#include "ui/DesignTokens.h"

#include <QAccessible>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pindra {

class DSText;

// The statistics page's colours: its canvas and the fill of its cards.
Color statsPageBackground();
Color statsCardFill();

// A section of the page: an optional title over a rounded card that holds
// the content with `inset` on every edge. The card is as tall as its
// content; what the row gives beyond that stays empty below it.
class StatsCard : public QWidget {
    Q_OBJECT
public:
    StatsCard(const std::optional<QString>& title, int inset, QWidget* content, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    QWidget* content() const { return m_content; }

private:
    QWidget* m_body;
    QWidget* m_content;
};

// One summary tile: symbol and caption, the figure, an optional footnote.
class MetricCard : public QWidget {
    Q_OBJECT
public:
    MetricCard(const QString& title, const QString& value, const QString& icon, const Color& color,
               const std::optional<QString>& footnote, QWidget* parent = nullptr);

    bool hasFootnote() const { return m_hasFootnote; }
    // New figures in the same tile; a footnote only where it had one.
    void setFigures(const QString& value, const std::optional<QString>& footnote);

private:
    void nameForScreenReaders();

    bool m_hasFootnote;
    QString m_title;
    DSText* m_value = nullptr;
    DSText* m_footnote = nullptr;
};

// A share of a track: the subtle track and a capsule of the colour over
// `fraction` of it, never narrower than 4 points.
class RankBar : public QWidget {
    Q_OBJECT
public:
    RankBar(double fraction, const Color& color, QWidget* parent = nullptr);

    // The filled width in a track of `width`.
    static qreal fillWidth(qreal width, double fraction);
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    Color m_color;
};

// A filled circle of a colour.
class ColorDot : public QWidget {
    Q_OBJECT
public:
    ColorDot(const Color& color, qreal side, QWidget* parent = nullptr);
    void setColor(const Color& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_color;
};

// The 1-point rule between two summary tiles, short of the card's edges.
QWidget* statsHairline(QWidget* parent);

// Makes `widget` one element for screen readers, with `role` and `name`;
// its children are hidden from them.
void setAccessibleElement(QWidget* widget, QAccessible::Role role, const QString& name);

// A text widget that screen readers read out.
QWidget* statsText(const QString& text, const QFont& font, const Color& color, QWidget* parent = nullptr);

} // namespace pindra
