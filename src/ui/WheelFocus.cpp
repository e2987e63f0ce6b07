#include "ui/WheelFocus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace pindra {

namespace {

class WheelOnlyWithFocus final : public QObject {
public:
    using QObject::QObject;

    static WheelOnlyWithFocus* shared()
    {
        static QPointer<WheelOnlyWithFocus> filter;
        if (filter.isNull())
            filter = new WheelOnlyWithFocus(QCoreApplication::instance());
        return filter;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && watched->isWidgetType() && !static_cast<QWidget*>(watched)->hasFocus()) {
            // Ignored, the event goes on to the parents: the scroll area
            // around the control scrolls.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void takeWheelOnlyWithFocus(QWidget& control)
{
    // The wheel would otherwise give the focus first and then be taken.
    if (control.focusPolicy() == Qt::WheelFocus)
        control.setFocusPolicy(Qt::StrongFocus);
    control.installEventFilter(WheelOnlyWithFocus::shared());
}

} // namespace pindra
