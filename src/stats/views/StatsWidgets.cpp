/*
 * Builds and paints the small widgets a statistics page is put together from. The painting widgets
 * resolve their colour tokens inside paintEvent, so a repaint picks up the appearance the widget
 * has at that moment. Screen-reader support runs through setAccessibleElement: it records a role
 * as a dynamic property and then names the widget, and elementFactory reads that property when Qt
 * asks for an interface. A tile renews its name whenever its figures are set.
 */
#include "stats/views/StatsWidgets.h"

#include "ui/DSLabels.h"
#include "ui/DashboardShell.h"
#include "ui/Painting.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace pindra {

Color statsPageBackground()
{
    return Color(Color::dsGray50().light(), Color::dsGray975().dark());
}

Color statsCardFill()
{
    return Color(Color::white().light(), Color::dsGray950().dark());
}

namespace {

constexpr qreal kCardRadius = 10;

// The rounded card behind a section's content.
class CardBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Away from the rim the card is plain fill; the corners and hairline
    // come from a kept picture, so a whole repaint fills no outline.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QString appearance = appearanceName(this);
        const QColor fill = statsCardFill().resolved(appearance);
        const QColor stroke = Color::dsBorder().resolved(appearance);
        // Draws the whole card, for the kept picture as well as for the direct fallback below, so
        // the two look alike. A 1-unit pen straddles its path: moving the outline in by 0.5 keeps
        // the stroke inside the bounds, and the radius falls from 10 to 9.5 to stay parallel to
        // the fill's edge.
        const auto card = [&fill, &stroke](QPainter& keep, const QRect& bounds) {
            keep.fillPath(continuousRoundedRect(QRectF(bounds), kCardRadius), fill);
            keep.setPen(QPen(stroke, 1));
            keep.setBrush(Qt::NoBrush);
            keep.drawPath(continuousRoundedRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius - 0.5));
        };
        const QRegion plain = m_rim.plainPart(rect(), 1);
        for (const QRect& part : event->region().intersected(plain))
            painter.fillRect(part, fill);
        // Clipping to the rest keeps the rim drawing off the pixels just filled.
        painter.setClipRegion(event->region().subtracted(plain));
        // A false result sends the drawing to the lambda on this painter, which needs antialiasing
        // switched on for its curves.
        if (!m_rim.draw(painter, size(), fill, card, stroke)) {
            painter.setRenderHint(QPainter::Antialiasing);
            card(painter, rect());
        }
    }

private:
    KeptCardRim m_rim{kCardRadius};
};

// The thin rule between two summary tiles, short of the card's edges.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Stops 18 units short at top and bottom: in a height of 100 the rule runs from 18 to 82.
        painter.fillRect(rect().adjusted(0, 18, 0, -18), Color::dsBorder().resolved(this));
    }
};

constexpr const char* kAccessibleRoleProperty = "pindraAccessibleElementRole";

// A widget that stands for its children as one element.
class ElementAccessible : public QAccessibleWidget {
public:
    ElementAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }
    // These four overrides must agree: QAccessibleWidget would otherwise report the child widgets,
    // and their texts could be read a second time beside the element's own name.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* elementFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Qt offers the factory other objects too; null for a non-widget, or for a widget without the
    // role property, leaves the choice to the other factories.
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kAccessibleRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new ElementAccessible(widget, QAccessible::Role(role.toInt()));
}

} // namespace

void setAccessibleElement(QWidget* widget, QAccessible::Role role, const QString& name)
{
    static const bool installed = [] {
        QAccessible::installFactory(&elementFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The role first: naming a widget may make its interface at once.
    widget->setProperty(kAccessibleRoleProperty, int(role));
    // One made before (a text names itself when built) knows no role yet:
    // drop it, the next query makes one with the role.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // With an unchanged role the existing interface stays, so a repeated call just updates the
    // name.
    widget->setAccessibleName(name);
}

QWidget* statsHairline(QWidget* parent)
{
    return new Hairline(parent);
}

QWidget* statsText(const QString& text, const QFont& font, const Color& color, QWidget* parent)
{
    auto* label = new DSText(text, font, color, parent);
    setAccessibleElement(label, QAccessible::StaticText, text);
    return label;
}

// Takes over `content`, which must not be null: it is reparented to the body and so is destroyed
// with the card.
StatsCard::StatsCard(const std::optional<QString>& title, int inset, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_body(new CardBody(this))
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (title) {
        auto* heading = new DSText(*title, systemFont(13, QFont::DemiBold), Color::secondaryLabelColor(), this);
        setAccessibleElement(heading, QAccessible::Heading, *title);
        auto* titleRow = new QHBoxLayout;
        titleRow->setContentsMargins(4, 0, 0, 0);
        titleRow->addWidget(heading);
        titleRow->addStretch();
        layout->addLayout(titleRow);
    }
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(inset, inset, inset, inset);
    bodyLayout->setSpacing(0);
    content->setParent(m_body);
    bodyLayout->addWidget(content);
    // Factor 0 here against 1 for the stretch sends spare height below the body instead of into
    // it.
    layout->addWidget(m_body, 0);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Whether there is a footnote label is settled here for the life of the tile; setFigures changes
// texts but adds or removes no label.
MetricCard::MetricCard(const QString& title, const QString& value, const QString& icon, const Color& color,
                       const std::optional<QString>& footnote, QWidget* parent)
    : QWidget(parent)
    , m_hasFootnote(footnote.has_value())
    , m_title(title)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new SymbolView(icon, 11, color, this));
    top->addWidget(new DSText(title, systemFont(12, QFont::Medium), Color::secondaryLabelColor(), this));
    top->addStretch();
    layout->addLayout(top);
    QFont valueFont = systemFont(30, QFont::Bold);
    valueFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    m_value = new DSText(value, valueFont, Color::labelColor(), this);
    layout->addWidget(m_value);
    if (footnote) {
        m_footnote = new DSText(*footnote, systemFont(11), Color::tertiaryLabelColor(), this);
        layout->addWidget(m_footnote);
    }
    layout->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Runs last because it reads the value and footnote labels made above.
    nameForScreenReaders();
}

void MetricCard::setFigures(const QString& value, const std::optional<QString>& footnote)
{
    m_value->setText(value);
    // Both must exist: a footnote for a tile built without one is ignored, and nullopt leaves the
    // present text in place.
    if (m_footnote && footnote)
        m_footnote->setText(*footnote);
    nameForScreenReaders();
}

void MetricCard::nameForScreenReaders()
{
    // One element for screen readers: its texts in reading order.
    QStringList parts{m_title, m_value->text()};
    if (m_footnote)
        parts.append(m_footnote->text());
    // A title of Files, a value of 12 and a footnote of 3 new give the name "Files, 12, 3 new".
    setAccessibleElement(this, QAccessible::StaticText, parts.join(QStringLiteral(", ")));
}

RankBar::RankBar(double fraction, const Color& color, QWidget* parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_color(color)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Matches the floor in fillWidth, so the narrowest fill still fits the track.
    setMinimumWidth(4);
}

void RankBar::setFraction(double fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

qreal RankBar::fillWidth(qreal width, double fraction)
{
    // A track 200 wide gives 50 at 0.25; at 0.01 the product is 2 and the floor of 4 applies, as
    // it does at 0. With the bar's height of 4, that least fill is a full dot.
    return std::max(width * fraction, qreal(4));
}

void RankBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF track(rect());
    painter.fillPath(capsulePath(track), Color::dsSubtleFill().resolved(appearance));
    const QRectF fill(track.left(), track.top(), fillWidth(track.width(), m_fraction), track.height());
    painter.fillPath(capsulePath(fill), m_color.resolved(appearance));
}

ColorDot::ColorDot(const Color& color, qreal side, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(int(side), int(side));
}

void ColorDot::setColor(const Color& color)
{
    m_color = color;
    update();
}

void ColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without this the painter's default pen would outline the circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.resolved(this));
    painter.drawEllipse(QRectF(rect()));
}

} // namespace pindra
