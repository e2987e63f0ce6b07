#include "ui/FocusRing.h"

#include "ui/Painting.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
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

class ReturnActivates : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Switches and segments keep Return for the window's default
        // action, as check boxes and radio buttons do; Space flips them.
        if (!button || qobject_cast<QPushButton*>(button) || button->isCheckable() || !button->hasFocus()
            || !button->isEnabled())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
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

void installKeyboardActivation()
{
    static QPointer<ReturnActivates> filter;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new ReturnActivates(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace pindra
