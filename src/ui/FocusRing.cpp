#include "ui/FocusRing.h"

#include "ui/Painting.h"
#include "ui/ScrollBars.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

namespace pindra {

FocusRingLook focusRingLook(FocusRingGround ground)
{
    // The accent keeps more than 3:1 against white and the dark surfaces;
    // on the accent itself a white ring stands inside the fill's rim.
    if (ground == FocusRingGround::accent)
        return {Color::white(), 2, 3};
    return {Color::dsAccent(), 2, 1};
}

QPainterPath FocusRingShape::ringPath(const FocusRingLook& look) const
{
    const QRectF ring = frame.adjusted(look.inset, look.inset, -look.inset, -look.inset);
    if (capsule)
        return capsulePath(ring);
    return continuousRoundedRect(ring, std::max<qreal>(0, radius - look.inset));
}

void paintFocusRing(QPainter& painter, const FocusRingShape& shape, const QString& appearance, FocusRingGround ground)
{
    const FocusRingLook look = focusRingLook(ground);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.color.resolved(appearance), look.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape.ringPath(look));
    painter.restore();
}

bool isReturnKey(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

namespace {

// Ctrl+Tab and Ctrl+Shift+Tab leave a text editor that keeps Tab for
// itself, as on the rest of the desktop (the key press moves the focus).
bool leavesTextEditor(QObject* watched, QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!tab || !(modifiers & Qt::ControlModifier) || (modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier)))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->hasFocus())
        return false;
    bool keepsTab = false;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        keepsTab = !plain->tabChangesFocus() && !plain->isReadOnly();
    else if (auto* rich = qobject_cast<QTextEdit*>(widget))
        keepsTab = !rich->tabChangesFocus() && !rich->isReadOnly();
    if (!keepsTab || key->type() != QEvent::KeyPress)
        return keepsTab;
    const bool forward = key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
    // A plain Tab to the parent moves the focus on from the editor, through
    // any scroll area on the way (which brings the next control into view).
    if (QWidget* parent = widget->parentWidget()) {
        QKeyEvent plainTab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                           forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(parent, &plainTab);
    }
    return true;
}

constexpr char keyboardFocusProperty[] = "pindraKeyboardFocus";

// A control the keyboard reached is scrolled into view in every scroll area
// around it, also when the focus came from outside the area (Shift+Tab from
// the rail onto a page's last button), which the area itself does not see.
void bringIntoView(QWidget* widget, Qt::FocusReason reason)
{
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return;
    QWidget* shown = widget;
    for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (area && area->widget() && area->widget()->isAncestorOf(shown)) {
            area->ensureWidgetVisible(shown, 8, 8);
            shown = area;
        }
    }
}

// Draws the ring over a control that paints none of its own, while it has
// the focus.
class FocusRingOverlay : public QWidget {
public:
    FocusRingOverlay(QWidget* target, qreal radius)
        : QWidget(target)
        , m_radius(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(target->rect());
        setVisible(target->hasFocus());
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* target = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(target->rect());
            break;
        case QEvent::FocusIn:
            setGeometry(target->rect());
            raise();
            setVisible(static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason);
            break;
        case QEvent::FocusOut:
            hide();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintFocusRing(painter, FocusRingShape::rounded(QRectF(rect()), m_radius), appearanceName(this));
    }

private:
    qreal m_radius;
};

class ReturnActivates : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn && watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            watched->setProperty(keyboardFocusProperty, reason != Qt::MouseFocusReason);
            bringIntoView(static_cast<QWidget*>(watched), reason);
        }
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (leavesTextEditor(watched, key))
            return type == QEvent::ShortcutOverride ? (key->accept(), false) : true;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Switches and segments keep Return for the window's default
        // action, as check boxes and radio buttons do; Space flips them.
        if (!button || button->isCheckable() || !button->hasFocus() || !button->isEnabled())
            return false;
        // A stock push button has Return of its own in a dialog; one that
        // opens a menu opens it.
        auto* push = qobject_cast<QPushButton*>(button);
        if (push && !push->menu())
            return false;
        if (!isReturnKey(key))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // The focused button takes Return before the window's shortcut.
            key->accept();
            return false;
        }
        button->click();
        return true;
    }
};

} // namespace

bool hasKeyboardFocus(const QWidget* widget)
{
    if (!widget || !widget->hasFocus())
        return false;
    const QVariant keyboard = widget->property(keyboardFocusProperty);
    return !keyboard.isValid() || keyboard.toBool();
}

void addFocusRingOverlay(QWidget* target, qreal radius)
{
    if (target)
        new FocusRingOverlay(target, radius);
}

void makeScrollStopWhileScrollable(QAbstractScrollArea* area, qreal radius)
{
    if (!area)
        return;
    const auto follow = [area] {
        const bool scrolls = area->horizontalScrollBar()->maximum() > 0 || area->verticalScrollBar()->maximum() > 0;
        area->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    };
    QObject::connect(area->horizontalScrollBar(), &QScrollBar::rangeChanged, area, follow);
    QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, area, follow);
    follow();
    addFocusRingOverlay(area, radius);
}

void installKeyboardActivation()
{
    static QPointer<ReturnActivates> filter;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new ReturnActivates(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    // The same controls bring the design's scroll bars.
    installDesignScrollBars();
}

} // namespace pindra
