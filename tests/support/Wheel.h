#pragma once

// Wheel notches as the window system delivers them, and the check that a
// notch over a control without the focus scrolls the page instead of
// changing the control.

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace pindra::test {

// One notch (down for negative `notches`) over the centre of `widget`. It is
// spontaneous, as one from the window system, so Qt hands it on to the
// parents while it is ignored.
inline void wheelOver(QWidget& widget, int notches = -1)
{
    const QPointF centre = QRectF(widget.rect()).center();
    QWheelEvent event(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // sendEvent() would mark it as sent by the program again.
    QCoreApplication::instance()->notify(&widget, &event);
}

// Every control under `root` whose value the wheel can change: drop-downs,
// spin boxes and sliders, scroll bars aside.
inline QList<QWidget*> wheelValueControls(const QWidget& root)
{
    QList<QWidget*> controls;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
            || (qobject_cast<QAbstractSlider*>(widget) && !qobject_cast<QScrollBar*>(widget)))
            controls << widget;
    }
    return controls;
}

inline QVariant wheelValue(const QWidget& control)
{
    if (const auto* box = qobject_cast<const QComboBox*>(&control))
        return box->currentIndex();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&control))
        return spin->text();
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(&control))
        return slider->value();
    return {};
}

// The scroll area the page around `widget` scrolls in, if any.
inline QAbstractScrollArea* enclosingScrollArea(const QWidget& widget)
{
    for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
            return area;
    }
    return nullptr;
}

// A notch down and a notch up over each wheel control under `root`, none of
// them focused (so one of the two would change it whatever its value), leave
// its value as it was and scroll the page around it where that page can
// scroll. Returns how many controls were tried.
inline int expectWheelScrollsPastControls(QWidget& root)
{
    const QList<QWidget*> controls = wheelValueControls(root);
    for (QWidget* control : controls) {
        SCOPED_TRACE(std::string(control->metaObject()->className()) + " \"" + control->accessibleName().toStdString()
                     + "\"");
        control->clearFocus();
        QScrollBar* bar = nullptr;
        if (QAbstractScrollArea* area = enclosingScrollArea(*control))
            bar = area->verticalScrollBar();
        const bool scrolls = bar && bar->maximum() > bar->minimum();
        const QVariant before = wheelValue(*control);
        for (const int notches : {-1, 1}) {
            if (bar)
                bar->setValue(notches < 0 ? bar->minimum() : bar->maximum());
            wheelOver(*control, notches);
            EXPECT_EQ(wheelValue(*control), before) << "the wheel changed a control it passed over";
            EXPECT_FALSE(control->hasFocus()) << "the wheel gave the control the focus";
            if (scrolls) {
                EXPECT_NE(bar->value(), notches < 0 ? bar->minimum() : bar->maximum()) << "the page did not scroll";
            }
        }
    }
    return int(controls.size());
}

} // namespace pindra::test
