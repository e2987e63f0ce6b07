#include "ui/DashboardShell.h"

#include "ui/AccessibleRole.h"
#include "ui/BoardGlyph.h"
#include "ui/IconRegistry.h"
#include "ui/ComponentEffects.h"
#include "ui/FocusRing.h"
#include "ui/Painting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace pindra {

namespace {

// The card less its corners and a rim `edge` wide: there the card is plain
// fill.
QRegion cardAwayFromCorners(const QRect& card, int edge)
{
    return KeptCardRim::plainPart(card, dashboardCardChromeLook().cornerRadius, edge);
}

// A stroke that lies inside the shape's edge.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    if (color.alpha() == 0 || width <= 0)
        return;
    const qreal half = width / 2;
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(half, half, -half, -half), qMax<qreal>(0, radius - half)));
    painter.restore();
}

DSShadow cardShadow()
{
    const CardChromeLook look = dashboardCardChromeLook();
    return DSShadow{Color(look.shadowColor), look.shadowRadius, look.shadowY};
}

QColor clearOf(const QColor& color)
{
    QColor clear = color;
    clear.setAlpha(0);
    return clear;
}

// Transparent to the pointer; draws the card's hairline over its content.
class CardBorder : public QWidget {
public:
    explicit CardBorder(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Only the rim holds the hairline: a repaint of the content inside
        // it, as the list's on each key, never reaches this widget. The
        // hairline's edge may spill a pixel past its width.
        const int w = int(std::ceil(dashboardCardChromeLook().strokeWidth)) + 1;
        setMask(QRegion(rect()).subtracted(cardAwayFromCorners(rect(), w)));
    }

    void paintEvent(QPaintEvent*) override
    {
        const CardChromeLook look = dashboardCardChromeLook();
        const QColor color = look.stroke.resolved(this);
        const auto stroke = [&look, &color](QPainter& keep, const QRect& card) {
            strokeInside(keep, card, look.cornerRadius, color, look.strokeWidth);
        };
        QPainter painter(this);
        if (m_rim.draw(painter, size(), color, stroke))
            return;
        // Kept whole: the card's content repaints far more often than the
        // card changes size or appearance.
        const qreal ratio = devicePixelRatioF();
        if (m_kept.isNull() || m_keptColor != color || m_kept.devicePixelRatio() != ratio
            || m_kept.deviceIndependentSize() != QSizeF(size())) {
            m_kept = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            m_kept.setDevicePixelRatio(ratio);
            m_kept.fill(Qt::transparent);
            QPainter keep(&m_kept);
            keep.setRenderHint(QPainter::Antialiasing);
            stroke(keep, rect());
            m_keptColor = color;
        }
        drawImageInBands(painter, QPointF(0, 0), m_kept);
    }

private:
    KeptCardRim m_rim{dashboardCardChromeLook().cornerRadius};
    QImage m_kept;
    QColor m_keptColor;
};

QMargins cardShadowMargins()
{
    return shadowMargins(cardShadow());
}

// Draws the card's shadow from behind it, as a sibling that follows the
// card's geometry. A shadow effect on the card itself would render the card
// and everything in it offscreen on each update inside it, and the list in
// the card updates on every key typed in the search field.
class CardShadow : public QWidget {
public:
    explicit CardShadow(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The card's fill covers all but its corners: only the rim is ours,
        // so a repaint inside the card never reaches this widget. A
        // continuous corner bends over more than its radius: leave it twice.
        const int r = int(std::ceil(2 * dashboardCardChromeLook().cornerRadius));
        const QRect card = rect().marginsRemoved(cardShadowMargins());
        const QRegion inside = QRegion(card.adjusted(r, 0, -r, 0)).united(QRegion(card.adjusted(0, r, 0, -r)));
        setMask(QRegion(rect()).subtracted(inside));
    }

    void paintEvent(QPaintEvent*) override
    {
        const QMargins margins = cardShadowMargins();
        const QRect card = rect().marginsRemoved(margins);
        if (card.isEmpty())
            return;
        const DSShadow shadow = cardShadow();
        const QString appearance = appearanceName(this);
        const QColor color = shadow.color.resolved(appearance);
        // Kept until the colour changes or the card gets small: a large card
        // stretches the same picture to its size, so the frames of a resize
        // (a column leaving beside it) blur nothing.
        const qreal radius = dashboardCardChromeLook().cornerRadius;
        const QSize core = roundedRectShadowCore(card.size(), radius, shadow);
        if (m_image.isNull() || m_core != core || m_color != color) {
            m_core = core;
            m_color = color;
            m_image = roundedRectShadowImage(core, radius, shadow, appearance, &m_origin);
        }
        if (m_image.isNull())
            return;
        QPainter painter(this);
        drawStretchedShadow(painter, m_origin + QPointF(margins.left(), margins.top()), m_image, card.size() - core);
    }

private:
    QImage m_image;
    QPointF m_origin;
    QSize m_core;
    QColor m_color;
};

} // namespace

// Backdrop.

QList<BackdropGlow> backdropGlows(qreal width)
{
    return {
        {Color::dsGlowSky(), QPointF(0.1, 0.35), 0.45 * width},
        {Color::dsGlowBlue(), QPointF(0.85, 0.2), 0.5 * width},
    };
}

LinearGradient backdropGradient()
{
    LinearGradient gradient;
    gradient.stops = {
        {0.0, Color::dsBackdropTop()}, {0.55, Color::dsBackdropMiddle()}, {1.0, Color::dsBackdropBottom()}};
    gradient.start = QPointF(0.5, 0);
    gradient.end = QPointF(0.5, 1);
    return gradient;
}

void paintDashboardBackdrop(QPainter& painter, const QRectF& rect, const QString& appearance)
{
    painter.fillRect(rect, backdropGradient().resolved(rect, appearance));
    for (const BackdropGlow& glow : backdropGlows(rect.width())) {
        if (glow.endRadius <= 0)
            continue;
        const QPointF center(rect.left() + glow.center.x() * rect.width(),
                             rect.top() + glow.center.y() * rect.height());
        QRadialGradient gradient(center, glow.endRadius);
        const QColor color = glow.color.resolved(appearance);
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, clearOf(color));
        painter.fillRect(rect, gradient);
    }
}

DashboardShell::DashboardShell(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DashboardShell::paintEvent(QPaintEvent*)
{
    const QString appearance = appearanceName(this);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_backdrop.size() != pixels || m_backdrop.devicePixelRatio() != ratio || m_backdropAppearance != appearance) {
        m_backdrop = QImage(pixels, QImage::Format_RGB32);
        m_backdrop.setDevicePixelRatio(ratio);
        QPainter kept(&m_backdrop);
        paintDashboardBackdrop(kept, QRectF(rect()), appearance);
        m_backdropAppearance = appearance;
    }
    QPainter painter(this);
    drawImageInBands(painter, QPointF(0, 0), m_backdrop);
}

void DashboardShell::hideEvent(QHideEvent* event)
{
    // A closed window holds no picture of it.
    m_backdrop = QImage();
    QWidget::hideEvent(event);
}

// Card chrome.

CardChromeLook dashboardCardChromeLook()
{
    CardChromeLook look;
    look.stroke = Color::dsInkFaint().opacity(0.5);
    look.shadowColor = QColor::fromRgbF(0.1f, 0.25f, 0.5f, 0.12f);
    return look;
}

Color dashboardCardFill()
{
    return Color(Color::white().light(), Color::dsGray950().dark());
}

DashboardCardChrome::DashboardCardChrome(const Color& fill, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_border(new CardBorder(this))
    , m_corners(std::make_unique<KeptCardRim>(dashboardCardChromeLook().cornerRadius))
{
    setContent(content);
    placeShadow();
}

DashboardCardChrome::~DashboardCardChrome()
{
    delete m_shadow;
}

bool DashboardCardChrome::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ZOrderChange:
        placeShadow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void DashboardCardChrome::placeShadow()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        delete m_shadow;
        return;
    }
    if (!m_shadow)
        m_shadow = new CardShadow(parent);
    else if (m_shadow->parentWidget() != parent)
        m_shadow->setParent(parent);
    m_shadow->setGeometry(geometry().marginsAdded(cardShadowMargins()));
    m_shadow->stackUnder(this);
    m_shadow->setVisible(isVisibleTo(parent));
}

void DashboardCardChrome::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    if (m_content)
        m_content->setParent(nullptr);
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        m_content->show();
    }
    m_border->raise();
    updateShape();
}

void DashboardCardChrome::resizeEvent(QResizeEvent*)
{
    updateShape();
}

void DashboardCardChrome::updateShape()
{
    const CardChromeLook look = dashboardCardChromeLook();
    const QPainterPath shape = continuousRoundedRect(rect(), look.cornerRadius);
    m_border->setGeometry(rect());
    if (m_content) {
        m_content->setGeometry(rect());
        // The content is cut to the card's corners.
        m_content->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

void DashboardCardChrome::paintEvent(QPaintEvent* event)
{
    const CardChromeLook look = dashboardCardChromeLook();
    QPainter painter(this);
    // Away from the corners the rounded fill covers whole pixels: a repaint
    // there, as the list's on each key, fills plainly rather than laying
    // out the whole outline for the part.
    if (event->region().subtracted(cardAwayFromCorners(rect(), 0)).isEmpty()) {
        const QColor fill = m_fill.resolved(this);
        for (const QRect& part : event->region())
            painter.fillRect(part, fill);
        return;
    }
    // Elsewhere too; only the corners come from the kept rounded fill.
    const QColor fill = m_fill.resolved(this);
    const QRegion away = cardAwayFromCorners(rect(), 0);
    for (const QRect& part : event->region().intersected(away))
        painter.fillRect(part, fill);
    painter.setClipRegion(event->region().subtracted(away));
    const auto fillCard = [&look, &fill](QPainter& keep, const QRect& card) {
        keep.fillPath(continuousRoundedRect(card, look.cornerRadius), fill);
    };
    if (!m_corners->draw(painter, size(), fill, fillCard)) {
        painter.setRenderHint(QPainter::Antialiasing);
        fillCard(painter, rect());
    }
}

// Navigation row.

QString navRowCountText(qint64 count)
{
    if (count < 1)
        return {};
    if (count < 1000)
        return QString::number(count);
    return QString::asprintf("%.1fk", double(count) / 1000.0);
}

NavRowLook navRowLook(const NavRowFields& fields, bool hovering)
{
    NavRowLook look;
    if (fields.isSelected)
        look.fill = Color(Color::white().light(), Color::dsGray850().dark());
    else if (fields.isTargeted)
        look.fill = Color::dsAccentTint();
    else if (hovering)
        look.fill = Color::dsSubtleFill();
    else
        look.fill = Color::clear();

    if (fields.isTargeted) {
        look.border = Color::dsAccent();
        look.borderWidth = 1.5;
    } else if (fields.isSelected) {
        look.border = Color::dsBorder();
        look.borderWidth = 0.5;
    } else {
        look.border = Color::clear();
        look.borderWidth = 0.5;
    }
    look.shadowColor = fields.isSelected ? DSShadow::control().color : Color::clear();
    if (fields.iconTint)
        look.iconColor = *fields.iconTint;
    else
        look.iconColor = fields.isSelected ? Color::dsAccent() : Color::secondaryLabelColor();
    look.titleWeight = fields.isSelected ? QFont::DemiBold : QFont::Normal;
    return look;
}

DSNavRow::DSNavRow(NavRowFields fields, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_fields(std::move(fields))
    , m_action(std::move(action))
{
    // "Checked" carries the selected state to assistive technology; the row
    // itself never changes it.
    setCheckable(true);
    // A list navigator makes the row a Tab stop when it is the list's.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleListItem(this, {[this] { return isChecked(); }, [this] { click(); }});
    // The shadow is the row shape's only; it shows while selected.
    auto* shadow = new ShapeShadowEffect(
        [this] {
            const DSShadow shadow{navRowLook(m_fields, m_hovering).shadowColor, DSShadow::control().radius,
                                  DSShadow::control().y};
            return ShadowedLook{continuousRoundedRect(rect(), 8), shadow, 0, appearanceName(this)};
        },
        QMarginsF(shadowMargins(DSShadow::control())), this);
    shadow->setDrawnInPlace(true);
    setGraphicsEffect(shadow);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    applyFields();
}

void DSNavRow::setFields(NavRowFields fields)
{
    // The sidebar sets every row on each change of the dashboard: a row
    // that says the same is neither measured nor drawn again (its shadow
    // effect draws it through a picture of its own).
    if (fields == m_fields && isChecked() == m_fields.isSelected)
        return;
    // Only the title, the count and the mark take room: a row selected or
    // targeted is drawn again without laying out its column again.
    const bool resized = fields.title != m_fields.title || fields.count != m_fields.count
                         || fields.accessory.has_value() != m_fields.accessory.has_value();
    m_fields = std::move(fields);
    applyFields(resized);
}

void DSNavRow::applyFields(bool resized)
{
    const bool selectionChanged = isChecked() != m_fields.isSelected;
    setChecked(m_fields.isSelected);
    if (selectionChanged)
        notifyAccessibleSelection(this);
    setText(m_fields.title);
    setAccessibleName(m_fields.title);
    // The accessory mark is painted: its label travels with the row.
    setAccessibleDescription(m_fields.accessory ? m_fields.accessoryHelp.value_or(QString()) : QString());
    if (resized)
        updateGeometry();
    update();
}

void DSNavRow::nextCheckState()
{
}

bool DSNavRow::hitButton(const QPoint& pos) const
{
    // The whole row takes clicks, transparent parts included.
    return rect().contains(pos);
}

QSize DSNavRow::sizeHint() const
{
    const Layout layout = layoutContent();
    const qreal width = 10 + 18 + 10 + QFontMetricsF(systemFont(13, QFont::DemiBold)).horizontalAdvance(m_fields.title)
                        + (layout.accessory.isEmpty() ? 0 : 10 + layout.accessory.width()) + 10 + 4
                        + (layout.count.isEmpty() ? 0 : 10 + layout.count.width()) + 10;
    return {int(std::ceil(width)), kHeight};
}

DSNavRow::Layout DSNavRow::layoutContent() const
{
    Layout layout;
    const qreal left = 10;
    const qreal right = width() - 10;
    const qreal h = height();
    layout.icon = QRectF(left, 0, 18, h);
    qreal trailing = right;
    const QString count = navRowCountText(m_fields.count);
    if (!count.isEmpty()) {
        const qreal w = QFontMetricsF(systemFont(11, QFont::Medium)).horizontalAdvance(count);
        layout.count = QRectF(trailing - w, 0, w, h);
        trailing -= w + 10;
    }
    trailing -= 4; // the flexible space's minimum
    qreal titleLeft = layout.icon.right() + 10;
    qreal accessoryWidth = 0;
    if (m_fields.accessory)
        accessoryWidth = IconRegistry::sideForPointSize(10);
    const QFontMetricsF titleMetrics(systemFont(13, navRowLook(m_fields, m_hovering).titleWeight));
    const qreal titleRoom = trailing - titleLeft - (m_fields.accessory ? accessoryWidth + 10 : 0);
    const qreal titleWidth = qMax<qreal>(0, qMin(titleMetrics.horizontalAdvance(m_fields.title), titleRoom));
    layout.title = QRectF(titleLeft, 0, titleWidth, h);
    if (m_fields.accessory)
        layout.accessory = QRectF(layout.title.right() + 10, (h - accessoryWidth) / 2, accessoryWidth, accessoryWidth);
    return layout;
}

QRectF DSNavRow::accessoryRect() const
{
    return layoutContent().accessory;
}

const DSNavRow::Drawn& DSNavRow::drawn()
{
    if (m_drawn && m_drawn->size == size() && m_drawn->fields == m_fields)
        return *m_drawn;
    Drawn made;
    made.size = size();
    made.fields = m_fields;
    made.layout = layoutContent();
    made.titleFont = systemFont(13, navRowLook(m_fields, m_hovering).titleWeight);
    made.title = QFontMetricsF(made.titleFont)
                     .elidedText(m_fields.title, Qt::ElideRight, made.layout.title.width() + 0.5);
    made.countFont = systemFont(11, QFont::Medium);
    made.count = navRowCountText(m_fields.count);
    m_drawn = std::move(made);
    return *m_drawn;
}

bool DSNavRow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::ScreenChangeInternal:
        m_drawn.reset();
        break;
    case QEvent::Enter:
        m_hovering = true;
        update();
        break;
    case QEvent::Leave:
        m_hovering = false;
        update();
        break;
    case QEvent::ToolTip: {
        // Only the accessory mark has a tooltip; an empty one shows nothing.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = m_fields.accessoryHelp.value_or(QString());
        if (m_fields.accessory && !text.isEmpty() && accessoryRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), text, this);
        else
            QToolTip::hideText();
        return true;
    }
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void DSNavRow::paintEvent(QPaintEvent*)
{
    const NavRowLook look = navRowLook(m_fields, m_hovering);
    const QRectF box = rect();
    const qreal radius = 8;
    const QString appearance = appearanceName(this);
    const Drawn& kept = drawn();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Most rows have no fill: nothing to shape. A selected or hovered one is
    // drawn from a kept picture of its shape, the same pixels as the path.
    if (const QColor fill = look.fill.resolved(appearance); fill.alpha() > 0)
        fillContinuousRoundedRect(painter, box, radius, fill);
    strokeInside(painter, box, radius, look.border.resolved(appearance), look.borderWidth);

    const Layout& layout = kept.layout;
    const QColor label = Color::labelColor().resolved(appearance);
    paintBoardGlyph(painter, layout.icon, m_fields.icon, look.iconColor.resolved(appearance), 12, label);

    painter.setFont(kept.titleFont);
    painter.setPen(label);
    painter.drawText(layout.title, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, kept.title);

    const QColor tertiary = Color::tertiaryLabelColor().resolved(appearance);
    if (m_fields.accessory)
        IconRegistry::paint(painter, layout.accessory, *m_fields.accessory, tertiary);

    if (!kept.count.isEmpty()) {
        painter.setFont(kept.countFont);
        // On a selected row's fill the tertiary ink falls under 4.5:1.
        painter.setPen(m_fields.isSelected ? Color::secondaryLabelColor().resolved(appearance) : tertiary);
        painter.drawText(layout.count, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, kept.count);
    }
    // Only the keyboard focuses a row (its list's navigator).
    if (hasFocus())
        paintFocusRing(painter, FocusRingShape::rounded(box, radius), appearance);
}

// Rail button.

RailButtonLook railButtonLook(const RailButtonFields& fields, bool hovering)
{
    RailButtonLook look;
    const bool selected = fields.isSelected;
    look.symbol = selected ? fields.selectedIcon.value_or(fields.icon) : fields.icon;
    look.symbolWeight = selected ? QFont::DemiBold : QFont::Medium;
    look.symbolColor = selected || hovering ? Color::dsInk() : Color::dsInkSecondary();
    if (selected || fields.isTargeted)
        look.fill = Color::dsGlassFill();
    else if (hovering)
        look.fill = Color::dsGlassFillFaint();
    else
        look.fill = Color::clear();
    look.shadowColor = selected ? Color::black().opacity(0.08) : Color::clear();
    look.border = fields.isTargeted ? Color::dsAccent() : Color::clear();
    look.scale = hovering && !selected ? 1.04 : 1.0;
    look.captionWeight = selected ? QFont::DemiBold : QFont::Medium;
    look.captionColor = selected ? Color::dsInk() : Color::dsInkSecondary();
    return look;
}

QString railButtonHelp(const RailButtonFields& fields)
{
    return fields.help.value_or(fields.title);
}

RailButton::RailButton(RailButtonFields fields, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_fields(std::move(fields))
    , m_action(std::move(action))
    , m_transition(new Transition(this))
{
    setCheckable(true);
    // A list navigator makes the button a Tab stop when it is the list's.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleListItem(this, {[this] { return isChecked(); }, [this] { click(); }});
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    m_from = railButtonLook(m_fields, false);
    setFields(m_fields);
}

void RailButton::setFields(RailButtonFields fields)
{
    const bool selectionChanged = fields.isSelected != m_fields.isSelected;
    const RailButtonLook shown = displayedLook();
    m_fields = std::move(fields);
    setChecked(m_fields.isSelected);
    if (selectionChanged)
        notifyAccessibleSelection(this);
    setText(m_fields.title);
    setToolTip(railButtonHelp(m_fields));
    setAccessibleName(railButtonHelp(m_fields));
    if (selectionChanged)
        animate(shown);
    update();
}

void RailButton::nextCheckState()
{
}

void RailButton::animate(const RailButtonLook& from)
{
    m_from = from;
    m_timing = Animation::dsResponsive();
    m_transition->start(*m_timing);
}

std::optional<Animation> RailButton::runningAnimation() const
{
    return m_transition->isRunning() ? m_timing : std::nullopt;
}

RailButtonLook RailButton::displayedLook() const
{
    RailButtonLook to = railButtonLook(m_fields, m_hovering);
    const qreal t = m_transition->value();
    if (t >= 1)
        return to;
    to.symbolColor = mixColor(m_from.symbolColor, to.symbolColor, t);
    to.fill = mixColor(m_from.fill, to.fill, t);
    to.shadowColor = mixColor(m_from.shadowColor, to.shadowColor, t);
    to.border = mixColor(m_from.border, to.border, t);
    to.scale = mixValue(m_from.scale, to.scale, t);
    to.captionColor = mixColor(m_from.captionColor, to.captionColor, t);
    return to;
}

QRectF RailButton::tileRect() const
{
    return QRectF((width() - 40) / 2.0, 2, 40, 36);
}

QSize RailButton::sizeHint() const
{
    const qreal caption = QFontMetricsF(systemFont(10.5, QFont::DemiBold)).height();
    return {kWidth, int(std::ceil(2 + 36 + 4 + caption + 2))};
}

bool RailButton::event(QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool hovering = event->type() == QEvent::Enter;
        if (hovering != m_hovering) {
            const RailButtonLook shown = displayedLook();
            m_hovering = hovering;
            animate(shown);
        }
    }
    return QAbstractButton::event(event);
}

void RailButton::paintEvent(QPaintEvent*)
{
    const qreal radius = 11;
    const RailButtonLook look = displayedLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF tile = tileRect();
    painter.save();
    painter.translate(tile.center());
    painter.scale(look.scale, look.scale);
    painter.translate(-tile.center());
    paintShadow(painter, continuousRoundedRect(tile, radius), DSShadow{look.shadowColor, 3, 1}, appearanceName(this));
    painter.fillPath(continuousRoundedRect(tile, radius), look.fill.resolved(this));
    strokeInside(painter, tile, radius, look.border.resolved(this), 1.5);
    const qreal side = IconRegistry::sideForPointSize(16);
    IconRegistry::paint(painter, QRectF(tile.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), look.symbol,
                        look.symbolColor.resolved(this));
    if (m_fields.badgeColor) {
        const QRectF dot(tile.right() - 8 + 2, tile.top() - 2, 8, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fields.badgeColor->resolved(this));
        painter.drawEllipse(dot);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Color::dsBackdropMiddle().resolved(this), 1.5));
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    painter.restore();
    if (hasFocus()) {
        // Just around the tile, clear of its hover growth.
        paintFocusRing(painter, FocusRingShape::rounded(tile.adjusted(-2, -2, 2, 2), radius + 2), appearanceName(this));
    }

    // The caption shrinks to 80 % before it is cut.
    QFont font = systemFont(10.5, look.captionWeight);
    const QRectF caption(0, tile.bottom() + 4, width(), height() - tile.bottom() - 4 - 2);
    for (qreal size = 10.5; size >= 10.5 * 0.8 - 0.01; size -= 0.25) {
        setDesignFontSize(font, size);
        if (QFontMetricsF(font).horizontalAdvance(m_fields.title) <= caption.width())
            break;
    }
    painter.setFont(font);
    painter.setPen(look.captionColor.resolved(this));
    const QString text = QFontMetricsF(font).elidedText(m_fields.title, Qt::ElideRight, caption.width());
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

} // namespace pindra
