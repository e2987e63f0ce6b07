/*
 * Holds small building blocks for the dashboard: an event filter that lets a widget take dropped
 * clips, a notice band, a Copied pill, a scroll area with no background and a bare page. They
 * don't depend on one another or on the model; callers supply the texts, widgets and callbacks.
 * The drop filter reports hovering and hands over the dropped items, while the band and the pill
 * keep the values last set and paint from them.
 */
#include "dashboard/views/DashboardSurfaces.h"

#include "dashboard/views/DashboardClipList.h"

#include "ui/PageParts.h"
#include "ui/ComponentEffects.h"
#include "ui/DSButtons.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>

namespace pindra {

// ---- Drop target

ClipDropTarget::ClipDropTarget(QWidget* widget, std::function<void(bool)> hover, Perform perform)
    : QObject(widget)
    , m_hover(std::move(hover))
    , m_perform(std::move(perform))
{
    // Without this Qt sends the widget no drag events. The filter is the widget's child and goes
    // with it, so callers can create one and keep no pointer.
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

// Gives at most one item: the clip ids as a single unsplit string or, without them, the plain
// text. Null data or neither format gives an empty list, which still reaches the perform callback.
QList<QVariant> ClipDropTarget::dropItems(const QMimeData* data)
{
    if (!data)
        return {};
    // A drag from the list names its clips apart from the text it offers
    // other applications.
    if (data->hasFormat(DashboardClipListModel::kClipIDsMimeType))
        return {QVariant(QString::fromUtf8(data->data(DashboardClipListModel::kClipIDsMimeType)))};
    if (!data->hasFormat(QStringLiteral("text/plain")))
        return {};
    return {QVariant(data->text())};
}

// Drag events handled here return true and so never reach the widget's own handlers; other events
// pass through. Accepting the enter event is what makes Qt go on to send moves and then a leave or
// a drop.
bool ClipDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    // Reports changes only: a drag that enters and is dropped calls m_hover once with true and
    // once with false.
    const auto setHovering = [this](bool hovering) {
        if (m_hovering == hovering)
            return;
        m_hovering = hovering;
        if (m_hover)
            m_hover(hovering);
    };
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // Anything but text is no clip.
        if (!enter->mimeData()->hasFormat(QStringLiteral("text/plain"))
            && !enter->mimeData()->hasFormat(DashboardClipListModel::kClipIDsMimeType)) {
            enter->ignore();
            return true;
        }
        // Tells the drag's source that its data is copied, not moved.
        enter->setDropAction(Qt::CopyAction);
        enter->accept();
        setHovering(true);
        return true;
    }
    case QEvent::DragMove:
        // The format needs no second check, since moves follow only an accepted enter.
        static_cast<QDragMoveEvent*>(event)->accept();
        return true;
    case QEvent::DragLeave:
        setHovering(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Qt sends no DragLeave after a drop, so hovering has to end here. It ends before
        // m_perform runs, whether or not the drop is then taken.
        setHovering(false);
        // With no callback set, the drop counts as refused.
        const bool taken = m_perform && m_perform(dropItems(drop->mimeData()));
        if (taken) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- Notice banner

NoticeBanner::NoticeBanner(QWidget* parent)
    : QWidget(parent)
    , m_title(new DSText(QString(), systemFont(12, QFont::DemiBold), Color::labelColor(), this))
    , m_message(new DSText(QString(), systemFont(12), Color::secondaryLabelColor(), this))
    , m_button(new DSButton(QString(), DSButtonStyle::primary(false, DSButtonSize::small), this))
{
    setFixedHeight(40);
    auto* layout = new QHBoxLayout(this);
    // The marker is painted in the first 8 points after the padding.
    layout->setContentsMargins(12 + 8 + 10, 0, 12, 0);
    layout->setSpacing(10);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addStretch(1);
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

// Replaces the whole notice, action included, so one banner can serve for several in turn. With an
// empty action the button does nothing.
void NoticeBanner::setNotice(const Color& marker, const QString& title, const QString& message,
                             const QString& buttonTitle, std::function<void()> action)
{
    m_marker = marker;
    m_title->setText(title);
    m_message->setText(message);
    m_button->setText(buttonTitle);
    m_button->setAccessibleName(buttonTitle);
    m_action = std::move(action);
    setAccessibleName(title);
    setAccessibleDescription(message);
    // The labels redraw themselves, but the marker's color is used only in paintEvent.
    update();
}

QString NoticeBanner::title() const
{
    return m_title->text();
}

QString NoticeBanner::message() const
{
    return m_message->text();
}

QSize NoticeBanner::sizeHint() const
{
    return {QWidget::sizeHint().width(), 40};
}

void NoticeBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor marker = m_marker.resolved(this);
    const QPainterPath band = continuousRoundedRect(QRectF(rect()), 12);
    QColor fill = marker;
    // An opaque marker gives a fill of 0.08 and an outline of 0.22; one at 0.5 gives 0.04 and
    // 0.11.
    fill.setAlphaF(marker.alphaF() * 0.08);
    painter.fillPath(band, fill);
    QColor stroke = marker;
    stroke.setAlphaF(marker.alphaF() * 0.22);
    // The half-point inset keeps the 1-point line wholly inside the widget. The radius shrinks by
    // the same 0.5, from 12 to 11.5, so the line runs parallel to the band's edge.
    painter.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5), QPen(stroke, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(marker);
    // At a height of 40 the dot spans 16 to 24 down and 12 to 20 across, which leaves 10 points
    // before the title.
    painter.drawEllipse(QRectF(12, (height() - 8) / 2.0, 8, 8));
}

// ---- Toast

CopiedToast::CopiedToast(QWidget* parent)
    : QWidget(parent)
{
    // Clicks go through to whatever lies under the toast.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Copied"));
    const DSShadow shadow{Color::black().opacity(0.18), 12, 5};
    setGraphicsEffect(new ShapeShadowEffect(
        [this, shadow] {
            // Measured at each call instead of captured once, so the shadow's outline fits the
            // current size and appearance.
            return ShadowedLook{continuousRoundedRect(rect(), height() / 2.0), shadow, 0, appearanceName(this)};
        },
        QMarginsF(shadowMargins(shadow)), this));
}

void CopiedToast::setPresence(qreal presence)
{
    m_presence = presence;
    update();
}

QSize CopiedToast::sizeHint() const
{
    const qreal text = QFontMetricsF(systemFont(12, QFont::DemiBold)).horizontalAdvance(QStringLiteral("Copied"));
    // The parts are padding, icon, gap, text and padding, and must match the offsets in
    // paintEvent. Rounding up keeps the last letter from being cut.
    return {int(std::ceil(16 + IconRegistry::sideForPointSize(11) + 8 + text + 16)), 36};
}

void CopiedToast::paintEvent(QPaintEvent*)
{
    // Ink and pill use the same two colors the other way round, so they contrast in light and dark
    // appearance alike.
    const QColor ink = Color(Color::white().light(), Color::rgb(20, 20, 22)).resolved(this);
    const QColor pill = Color(Color::rgb(20, 20, 22), Color::white().dark()).resolved(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp<qreal>(m_presence, 0, 1));
    // The pill rises into place as it fades in: at 0.25 it is a quarter opaque and 9 points low,
    // at 1 it is at rest. Only the opacity is clamped, so 1.1 would lift it 1.2 points above its
    // place.
    painter.translate(0, (1 - m_presence) * 12);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), height() / 2.0), pill);
    const qreal side = IconRegistry::sideForPointSize(11);
    IconRegistry::paint(painter, QRectF(16, (height() - side) / 2.0, side, side), QStringLiteral("checkmark"), ink);
    painter.setPen(ink);
    painter.setFont(systemFont(12, QFont::DemiBold));
    painter.drawText(QRectF(16 + side + 8, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Copied"));
}

// Wraps `content` in a scroll area that lets the surface behind show through. Without indicators
// the bar is hidden, but the wheel still scrolls.
QScrollArea* seeThroughScrollArea(QWidget* content, bool indicators, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!indicators)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        setSlimScrollBars(scroll);
    // Fits the content to the viewport's width, which matters because the horizontal bar is off.
    scroll->setWidgetResizable(true);
    // The content's controls are the stops; reaching one scrolls it into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Takes ownership of the content and switches its background fill on, so the loop that
    // switches it off has to come afterwards.
    scroll->setWidget(content);
    // The scroll area fills its content itself unless told otherwise.
    for (QWidget* widget : {static_cast<QWidget*>(scroll), scroll->viewport(), content})
        widget->setAutoFillBackground(false);
    return scroll;
}

// ---- Empty page

EmptyPage::EmptyPage(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    // The title goes to screen readers; no label is made for it here.
    setAccessibleName(title);
}

} // namespace pindra
