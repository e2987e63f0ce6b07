/*
 * Draws and runs the controls that show a choice: a segmented picker, a check box, a scrolling row
 * of filter chips and a list row with a selection and hover background. The picker and the chips
 * work out their frames on demand from the options and the current selection, so painting and hit
 * testing share one layout. The selection setters for the caller emit no selection or click
 * signal, while user input stores the new value first and signals it afterwards. Chips and list
 * rows fade between looks by remembering where the change starts and mixing towards the current
 * state, so that starting point has to be recorded before the state is overwritten.
 */
#include "ui/DSSelection.h"

#include "ui/AccessibleChildren.h"
#include "ui/AccessibleRole.h"
#include "ui/FocusRing.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace pindra {

// ---- DSSegmented

DSSegmentContent segmentContent(const DSSegmentOption& option)
{
    if (!option.label.isEmpty())
        return {option.label, std::nullopt};
    if (option.icon)
        return {QString(), option.icon};
    return {option.label, std::nullopt};
}

std::optional<int> selectedSegment(const QList<DSSegmentOption>& options, const QVariant& selection)
{
    for (int i = 0; i < options.size(); ++i) {
        if (options[i].value == selection)
            return i;
    }
    return std::nullopt;
}

namespace {

// The desktop-neutral segmented control: a quiet track with the selected
// segment raised on it.
struct SegmentMetrics {
    int height;
    qreal fontSize;
    // Room on each side of the content, so it counts twice in a segment's width.
    int padding;
    // The floor for the whole segment, its padding included.
    int minimumWidth;
    qreal radius;
};

SegmentMetrics segmentMetrics(bool compact)
{
    // The values follow the field order of SegmentMetrics, since the initialisation is positional:
    // reordering the fields would silently swap heights, paddings and widths.
    return compact ? SegmentMetrics{20, 11, 8, 26, 5} : SegmentMetrics{24, 13, 10, 32, 6};
}

} // namespace

namespace {

// Assistive technology sees each segment as a radio button named after it,
// checked while selected, that picks it when pressed.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(DSSegmented* control, int index)
        : m_control(control)
        , m_index(index)
    {
    }

    // An assistive client can hold this interface longer than the control lives. The QPointer
    // turns null when the control is destroyed, and the methods that read the control test for
    // that first.
    bool isValid() const override { return m_control && m_index < m_control->count(); }
    // A segment is not a QObject of its own, only a painted part of the control. It is therefore
    // reached through its parent interface and its index.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_control ? m_control->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_control.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? m_control->segmentName(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Segment widths may be fractional, so the frame grows to the whole pixels around it
        // before it is moved to screen coordinates.
        const QRect shown = m_control->segmentRects().value(m_index).toAlignedRect();
        return QRect(m_control->mapToGlobal(shown.topLeft()), shown.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.checkable = true;
        // Read from the control at each query, so there is no copy of the checked state to keep in
        // step with the selection.
        state.checked = m_control->selectedIndex() == m_index;
        state.disabled = !m_control->isEnabled();
        state.invisible = !m_control->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the class has two bases: the caller reads the returned void
        // pointer as an action interface, so it must point at that base and not at the start of
        // the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Goes through pick(), so a press by assistive technology updates the selection and emits
        // selectionChanged when the value differs. A disabled control ignores it.
        if (name == pressAction() && isValid() && m_control->isEnabled())
            m_control->pick(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<DSSegmented> m_control;
    int m_index;
};

// The control is a group of its segments.
class SegmentedAccessible : public QAccessibleWidget {
public:
    explicit SegmentedAccessible(DSSegmented* control)
        : QAccessibleWidget(control, QAccessible::Grouping)
        , m_segments([control](int index) { return new SegmentAccessible(control, index); })
    {
    }

    DSSegmented* control() const { return static_cast<DSSegmented*>(widget()); }
    int childCount() const override { return control()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        // The range is checked before the cache is asked, so no interface is requested for a
        // segment that does not exist.
        return index >= 0 && index < childCount() ? m_segments.child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_segments.indexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates, whereas the segment frames are in widget
        // coordinates.
        const QPointF at = control()->mapFromGlobal(QPoint(x, y));
        const QList<QRectF> rects = control()->segmentRects();
        for (int i = 0; i < rects.size(); ++i) {
            // Neighbouring frames share an edge and QRectF counts its edges as inside, so a point
            // exactly on the border goes to the earlier segment.
            if (rects[i].contains(at))
                return child(i);
        }
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        // The value is the selected segment.
        if (t == QAccessible::Value)
            return control()->segmentName(control()->selectedIndex().value_or(-1));
        return QAccessibleWidget::text(t);
    }

private:
    AccessibleChildren m_segments;
};

QAccessibleInterface* segmentedAccessibleFactory(const QString& className, QObject* object)
{
    // The name compared is the one in the meta-object, which includes the namespace: renaming the
    // class or moving it elsewhere means changing this text too. Returning null for other classes
    // leaves them to the other factories.
    if (className == QLatin1String("pindra::DSSegmented") && object && object->isWidgetType())
        return new SegmentedAccessible(static_cast<DSSegmented*>(object));
    return nullptr;
}

} // namespace

DSSegmented::DSSegmented(const QList<DSSegmentOption>& options, const QVariant& selection, bool compact,
                         QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_selection(selection)
    , m_compact(compact)
{
    // A function-local static is initialised once, so the factory is installed with the first
    // control and not again for later ones. The comma expression only gives the static a value to
    // hold.
    static const bool accessibleInstalled = (QAccessible::installFactory(segmentedAccessibleFactory), true);
    (void)accessibleInstalled;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The control takes focus by Tab but not by a click, so the focus ring follows keyboard use.
    setFocusPolicy(Qt::TabFocus);
}

void DSSegmented::setSelection(const QVariant& selection)
{
    // Returning early for an equal value avoids a needless repaint and a state event for something
    // that did not change. No layout update is needed below, because segment widths do not depend
    // on the selection.
    if (m_selection == selection)
        return;
    m_selection = selection;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::StateChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void DSSegmented::setSegmentNames(const QStringList& names)
{
    m_names = names;
}

QString DSSegmented::segmentName(int index) const
{
    if (index < 0 || index >= m_options.size())
        return {};
    // The list of names may be shorter than the options, or hold blanks; such segments fall
    // through to their own text or symbol.
    if (index < m_names.size() && !m_names[index].isEmpty())
        return m_names[index];
    const DSSegmentContent content = segmentContent(m_options[index]);
    return content.text.isEmpty() && content.symbol ? *content.symbol : content.text;
}

void DSSegmented::pick(int index)
{
    if (index < 0 || index >= m_options.size())
        return;
    // Compared before setSelection() overwrites the old value; afterwards the two would always be
    // equal and the signal would never be sent.
    const bool changed = m_selection != m_options[index].value;
    setSelection(m_options[index].value);
    if (changed)
        Q_EMIT selectionChanged(m_selection);
}

void DSSegmented::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // The empty check also protects the clamp below, whose upper bound would otherwise be -1,
    // under its lower bound. The keypad modifier is let through because arrow keys can carry it;
    // with any other modifier the key is left to the base class.
    if (step == 0 || m_options.isEmpty() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    // Without a selection the start lies just outside the row, so the first step lands on an end.
    // With three segments, Right goes from -1 to 0 and Left from 3 to 2. At an end the clamp keeps
    // the index, and pick() then emits nothing.
    const int from = selectedIndex().value_or(step > 0 ? -1 : int(m_options.size()));
    pick(std::clamp(from + step, 0, int(m_options.size()) - 1));
    event->accept();
}

QFont DSSegmented::segmentFont() const
{
    return systemFont(segmentMetrics(m_compact).fontSize);
}

qreal DSSegmented::segmentWidth(int index) const
{
    const SegmentMetrics metrics = segmentMetrics(m_compact);
    const DSSegmentContent content = segmentContent(m_options[index]);
    const qreal inner = content.symbol ? IconRegistry::sideForPointSize(metrics.fontSize)
                                       : QFontMetricsF(segmentFont()).horizontalAdvance(content.text);
    // Rounding up keeps fractional text from being squeezed. In the compact size, text 30.2 wide
    // gives 31 + 16 = 47, while text 7.5 wide gives 8 + 16 = 24 and is raised to the minimum of
    // 26.
    return std::max<qreal>(metrics.minimumWidth, std::ceil(inner) + 2 * metrics.padding);
}

QList<QRectF> DSSegmented::segmentRects() const
{
    QList<QRectF> rects;
    const int height = segmentMetrics(m_compact).height;
    qreal x = 0;
    for (int i = 0; i < m_options.size(); ++i) {
        const qreal w = segmentWidth(i);
        rects.append(QRectF(x, 0, w, height));
        // Segments lie edge to edge without a gap, so the right edge of the last one is the width
        // of the control, as sizeHint() relies on.
        x += w;
    }
    return rects;
}

QSize DSSegmented::sizeHint() const
{
    const QList<QRectF> rects = segmentRects();
    // A control without options still asks for the width of one minimal segment.
    const qreal width = rects.isEmpty() ? segmentMetrics(m_compact).minimumWidth : rects.last().right();
    return QSize(int(std::ceil(width)), segmentMetrics(m_compact).height);
}

void DSSegmented::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(event->position())) {
            m_selection = m_options[i].value;
            update();
            Q_EMIT selectionChanged(m_selection);
            return;
        }
    }
}

void DSSegmented::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const SegmentMetrics metrics = segmentMetrics(m_compact);
    const QRectF track(rect());
    painter.fillPath(continuousRoundedRect(track, metrics.radius), Color::dsSubtleFill().resolved(appearance));
    // A one-unit pen is centred on its path. Moving the path in by half a unit, and reducing the
    // radius to match, keeps the whole line inside the widget.
    painter.strokePath(continuousRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), metrics.radius - 0.5),
                       QPen(Color::dsBorder().resolved(appearance), 1));

    const QList<QRectF> rects = segmentRects();
    const std::optional<int> selected = selectedIndex();
    for (int i = 0; i < rects.size(); ++i) {
        if (selected == i) {
            // The knob sits 2 units inside its segment, and its radius shrinks by the same 2 so
            // its corners run parallel to the track's: 6 becomes 4, and 5 becomes 3 when compact.
            const QRectF knob = rects[i].adjusted(2, 2, -2, -2);
            const QPainterPath shape = continuousRoundedRect(knob, metrics.radius - 2);
            paintShadow(painter, shape, DSShadow::control(), appearance);
            // Drawn after the shadow, which would otherwise darken the face of the knob.
            painter.fillPath(shape, Color::adaptive(Color::white(), Color::dsGray700()).resolved(appearance));
        } else if (i > 0 && selected != i - 1) {
            // Dividers only between two unselected segments.
            painter.fillRect(QRectF(rects[i].left() - 0.5, 5, 1, rects[i].height() - 10),
                             Color::dsBorder().resolved(appearance));
        }
        const DSSegmentContent content = segmentContent(m_options[i]);
        const QColor ink = Color::labelColor().resolved(appearance);
        if (content.symbol) {
            const qreal side = IconRegistry::sideForPointSize(metrics.fontSize);
            IconRegistry::paint(painter, QRectF(rects[i].center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                                *content.symbol, ink);
        } else {
            painter.setFont(segmentFont());
            painter.setPen(ink);
            painter.drawText(rects[i], Qt::AlignCenter, content.text);
        }
    }
    if (hasFocus())
        paintFocusRing(painter, FocusRingShape::rounded(track, metrics.radius), appearance);
}

// ---- DSCheckbox

DSCheckbox::Look DSCheckbox::look(bool isOn)
{
    if (isOn)
        return {Color::dsAccent(), Color::dsAccent(), true};
    return {Color::adaptive(Color::white(), Color::dsGray950()),
            Color::adaptive(Color::dsGray300(), Color::dsGray700()), false};
}

DSCheckbox::DSCheckbox(bool isOn, QWidget* parent)
    : QWidget(parent)
    , m_isOn(isOn)
{
    setFixedSize(16, 16);
    // Mouse events pass through to the widget beneath, so a click on the box reaches the row or
    // button that does the toggling.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DSCheckbox::setOn(bool isOn)
{
    if (isOn == m_isOn)
        return;
    m_isOn = isOn;
    update();
}

void DSCheckbox::paint(QPainter& painter, QPointF origin, bool isOn, const QString& appearance)
{
    // The painter may belong to a view that goes on drawing its row, so the translation, pen and
    // render hint set here are undone at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    const Look l = look(isOn);
    const QRectF box(0, 0, 16, 16);
    painter.fillPath(continuousRoundedRect(box, 4), l.fill.resolved(appearance));
    painter.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5),
                       QPen(l.stroke.resolved(appearance), 1));
    if (l.checkmark) {
        // The check mark at 9 points, heavy: drawn as a thick stroke so it
        // keeps its weight at this size.
        QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath check;
        check.moveTo(4.4, 8.3);
        check.lineTo(6.9, 10.8);
        check.lineTo(11.6, 5.4);
        painter.drawPath(check);
    }
    painter.restore();
}

void DSCheckbox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_isOn, appearanceName(this));
}

// ---- DSFilterChips

DSChipLook chipLook(bool selected)
{
    if (selected)
        return {systemFont(11, QFont::DemiBold), Color::adaptive(Color::white(), Color::dsGray975()),
                Color::adaptive(Color::dsGray975(), Color::white())};
    // The unselected weight is lighter than the selected one, so the same text can change width
    // when it is selected. Code that changes the selection must therefore lay the row out again.
    return {systemFont(11, QFont::Medium), Color::secondaryLabelColor(), Color::clear()};
}

namespace {

constexpr qreal chipHeight = 24;
constexpr qreal chipPadding = 10;
constexpr qreal chipSpacing = 2;
constexpr qreal rowInset = 12;

QList<QRectF> layoutChips(const QStringList& options, const QString& selection)
{
    QList<QRectF> rects;
    qreal x = rowInset;
    for (const QString& option : options) {
        // Each chip is measured in the font it is drawn with. A first chip with text 30.4 wide
        // becomes 31 + 20 = 51 wide and spans 12 to 63; the next starts at 65. Selecting another
        // chip can thus shift those after it.
        const qreal width = std::ceil(QFontMetricsF(chipLook(option == selection).font).horizontalAdvance(option))
                            + 2 * chipPadding;
        rects.append(QRectF(x, 0, width, chipHeight));
        x += width + chipSpacing;
    }
    return rects;
}

} // namespace

// The scrolled content: every chip, painted.
class DSFilterChips::Row : public QWidget {
public:
    explicit Row(DSFilterChips* chips)
        : m_chips(chips)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QList<QRectF> rects = m_chips->chipRects();
        // The last frame already includes the left inset through its position, so only the right
        // inset is added. An empty row is just the two insets.
        const qreal width = rects.isEmpty() ? 2 * rowInset : rects.last().right() + rowInset;
        return QSize(int(std::ceil(width)), int(chipHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        const QList<QRectF> rects = m_chips->chipRects();
        const qreal t = m_chips->m_transition->value();
        for (int i = 0; i < rects.size(); ++i) {
            const QString& option = m_chips->m_options[i];
            const bool selected = option == m_chips->m_selection;
            // The outgoing chip counts only while the transition runs. A chip that is selected
            // again is never treated as outgoing, even when it is also the previous one.
            const bool previous = !selected && option == m_chips->m_previous && t < 1;
            const DSChipLook shown = chipLook(selected);
            const DSChipLook rest = chipLook(false);
            const DSChipLook on = chipLook(true);
            // The newly selected chip comes in while the previous one goes out.
            const qreal amount = selected ? t : previous ? 1 - t : 0;
            painter.fillPath(capsulePath(rects[i]),
                             mixColors(rest.fill.resolved(appearance), on.fill.resolved(appearance), amount));
            painter.setFont(shown.font);
            painter.setPen(mixColors(rest.text.resolved(appearance), on.text.resolved(appearance), amount));
            painter.drawText(rects[i], Qt::AlignCenter, option);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const QList<QRectF> rects = m_chips->chipRects();
        for (int i = 0; i < rects.size(); ++i) {
            // The capsule is the chip's hit shape.
            if (capsuleContains(rects[i], event->position())) {
                m_chips->tap(m_chips->m_options[i]);
                return;
            }
        }
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // A plain wheel scrolls the row sideways.
        QScrollBar* bar = m_chips->m_scroll->horizontalScrollBar();
        const QPoint delta = event->angleDelta();
        // One notch of a common wheel reports 120, which moves the row 30 pixels. A sideways delta
        // takes precedence over a vertical one, and the scroll bar limits the result to its range.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 4);
        // Accepted even when the row is already at its end, so the same wheel turn does not also
        // scroll a surrounding view.
        event->accept();
    }

private:
    DSFilterChips* m_chips;
};

DSFilterChips::DSFilterChips(const QStringList& options, const QString& selection, std::function<void()> onChange,
                             QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_selection(selection)
    , m_onChange(std::move(onChange))
    , m_scroll(new QScrollArea(this))
    , m_row(new Row(this))
    , m_transition(new Transition(m_row))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(chipHeight));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A stock scroll area, made invisible: no frame, no scroll bars, no background.
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_row);
    // Must follow setWidget(), which switches the widget's background filling on; set earlier, it
    // would be undone and the row would hide what lies behind it.
    m_row->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    m_row->adjustSize();
}

void DSFilterChips::setSelection(const QString& selection)
{
    m_selection = selection;
    // Forgets the outgoing chip and ends a running transition, so a selection set by the caller
    // appears without a fade.
    m_previous.clear();
    m_transition->finish();
    m_row->adjustSize();
    m_row->update();
}

void DSFilterChips::tap(const QString& option)
{
    // The motion rule is read at the moment of the tap.
    const Animation animation = Animation::dsResponsive();
    m_previous = m_selection;
    m_selection = option;
    // The new selection can change chip widths, and the scroll area does not resize the row by
    // itself, so its size is taken again from the hint.
    m_row->adjustSize();
    // Tapping the selected chip starts no animation, yet the signal and the callback below still
    // run.
    if (m_previous != m_selection)
        m_transition->start(animation);
    m_row->update();
    Q_EMIT selectionChanged(m_selection);
    if (m_onChange)
        m_onChange();
}

QList<QRectF> DSFilterChips::chipRects() const
{
    return layoutChips(m_options, m_selection);
}

// ---- DSListRow

Color listRowFill(bool isSelected, bool isChecked, bool hovering)
{
    // Selection and checking take precedence over hovering, so the pointer makes no visible
    // difference to the background of such a row.
    if (isSelected || isChecked)
        return Color::dsAccentTint();
    if (hovering)
        return Color::dsSubtleFill();
    return Color::clear();
}

DSListRow::DSListRow(bool isSelected, bool isChecked, qreal radius, ContentBuilder content, QWidget* parent)
    : QWidget(parent)
    , m_isSelected(isSelected)
    , m_isChecked(isChecked)
    , m_radius(radius)
    , m_builder(std::move(content))
    , m_fromFill(listRowFill(isSelected, isChecked, false))
    , m_transition(new Transition(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Assistive technology reads the live selection through the first function, and activating the
    // row emits the same signal as a mouse click.
    setAccessibleListItem(this, {[this] { return m_isSelected; }, [this] { Q_EMIT clicked(); }});
    rebuild();
}

void DSListRow::rebuild()
{
    if (!m_builder)
        return;
    // The builder has to return a new widget each time, because the one it returned before is
    // scheduled for deletion below. It may return null, which leaves the row without content.
    QWidget* next = m_builder(m_hovering);
    if (m_content != nullptr) {
        layout()->removeWidget(m_content);
        // Deferred, since the rebuild can run while an event involving the old content is still
        // being handled.
        m_content->deleteLater();
    }
    m_content = next;
    if (m_content != nullptr)
        layout()->addWidget(m_content);
}

void DSListRow::setSelected(bool isSelected)
{
    const bool changed = m_isSelected != isSelected;
    m_isSelected = isSelected;
    if (changed)
        notifyAccessibleSelection(this);
    // Start and target of the fill are now the same, so the new background shows at once, whatever
    // point a hover transition has reached.
    m_fromFill = listRowFill(m_isSelected, m_isChecked, m_hovering);
    update();
}

void DSListRow::setChecked(bool isChecked)
{
    m_isChecked = isChecked;
    m_fromFill = listRowFill(m_isSelected, m_isChecked, m_hovering);
    update();
}

void DSListRow::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    // Has to be computed before m_hovering changes, as it is the colour the fade leaves from.
    // Entering a plain row thus fades from clear to the subtle fill, and leaving it does the
    // reverse.
    m_fromFill = listRowFill(m_isSelected, m_isChecked, m_hovering);
    m_hovering = hovering;
    m_transition->start(Animation::dsQuick());
    rebuild();
    Q_EMIT hoveringChanged(hovering);
}

void DSListRow::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void DSListRow::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void DSListRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the row, so dragging off it before letting go cancels the
    // click. Qt also sends a release after a double click, so clicked is emitted both before and
    // after doubleClicked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void DSListRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

void DSListRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    // The target comes from the current state on each paint; only the start of the fade is stored.
    const QColor target = listRowFill(m_isSelected, m_isChecked, m_hovering).resolved(appearance);
    const QColor fill = mixColors(m_fromFill.resolved(appearance), target, m_transition->value());
    painter.fillPath(continuousRoundedRect(QRectF(rect()), m_radius), fill);
    // Only the keyboard focuses a row (its list's navigator).
    if (hasFocus())
        paintFocusRing(painter, FocusRingShape::rounded(QRectF(rect()), m_radius), appearance);
}

} // namespace pindra
