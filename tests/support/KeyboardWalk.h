#pragma once

// Walking a view with the keyboard as a person without a mouse does: the
// Tab order from the window's first control, what a screen reader hears of
// each stop, and whether Return and Space act on it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <optional>

namespace pindra::test {

// The controls of `root` that Tab must reach, read from the view itself:
// every shown, enabled widget that takes the focus from Tab (a list counts
// once, by the row its navigator leaves as its stop).
inline QList<QWidget*> keyboardControls(QWidget* root)
{
    QList<QWidget*> controls;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->isWindow() || widget->focusProxy())
            continue;
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            controls.append(widget);
    }
    return controls;
}

// Whether Tab in `widget` types a tab (a multi-line editor) instead of
// moving on.
inline bool typesTab(const QWidget* widget)
{
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->tabChangesFocus() && !plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(widget))
        return !rich->tabChangesFocus() && !rich->isReadOnly();
    return false;
}

// The widgets Tab visits from the window's first control until the focus
// comes round again (or stays put, or `limit` presses).
inline QList<QWidget*> tabOrder(QWidget* window, int limit = 300)
{
    QList<QWidget*> order;
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QTest::keyClick(window, Qt::Key_Tab);
    for (int i = 0; i < limit; ++i) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || order.contains(focused))
            break;
        order.append(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
        QCoreApplication::processEvents();
        // A text editor that types Tab is left with Ctrl+Tab.
        if (QApplication::focusWidget() == focused && typesTab(focused)) {
            QTest::keyClick(focused, Qt::Key_Tab, Qt::ControlModifier);
            QCoreApplication::processEvents();
        }
    }
    return order;
}

// Whether a screen reader hears a name and a role that says what the
// control is.
inline ::testing::AssertionResult isNamedControl(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return ::testing::AssertionFailure() << "no accessible interface";
    QString name = accessible->text(QAccessible::Name);
    // A field is named by its label or, lacking one, by its placeholder.
    if (name.isEmpty() && accessible->role() == QAccessible::EditableText)
        name = widget->property("placeholderText").toString();
    const QAccessible::Role role = accessible->role();
    static const QSet<QAccessible::Role> kinds{
        QAccessible::Button,   QAccessible::CheckBox,     QAccessible::RadioButton,    QAccessible::List,
        QAccessible::ListItem, QAccessible::EditableText, QAccessible::ComboBox,       QAccessible::Grouping,
        QAccessible::Slider,   QAccessible::SpinBox,      QAccessible::Table,          QAccessible::Tree,
        QAccessible::PageTab,  QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::Link,
        QAccessible::MenuItem, QAccessible::ScrollBar,    QAccessible::ButtonDropGrid};
    if (!kinds.contains(role))
        return ::testing::AssertionFailure() << widget->metaObject()->className() << " "
                                             << widget->objectName().toStdString() << " has the role " << int(role);
    if (name.trimmed().isEmpty())
        return ::testing::AssertionFailure()
               << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " has no name";
    return ::testing::AssertionSuccess();
}

// How many times Return (on a control that is not checkable) and then
// Space made the control act, told by its `clicked` signal or by the menu
// it opened, with what the view connected to it cut off first (so the keys
// change nothing around it); none for a control without one.
inline std::optional<int> clicksFromReturnAndSpace(QWidget* widget)
{
    const QMetaObject* meta = widget->metaObject();
    int index = meta->indexOfSignal("clicked(bool)");
    if (index < 0)
        index = meta->indexOfSignal("clicked()");
    if (index < 0)
        return std::nullopt;
    const QMetaMethod clicked = meta->method(index);
    QObject::disconnect(widget, clicked, nullptr, QMetaMethod());
    const int toggled = meta->indexOfSignal("toggled(bool)");
    if (toggled >= 0)
        QObject::disconnect(widget, meta->method(toggled), nullptr, QMetaMethod());
    QSignalSpy spy(widget, clicked);
    // A key that still opens a dialog or a menu (through a signal other
    // than `clicked`) finds it closed again; a menu button's menu counts.
    const auto* menuButton = qobject_cast<QPushButton*>(widget);
    const auto* toolButton = qobject_cast<QToolButton*>(widget);
    const bool opensMenu = (menuButton && menuButton->menu()) || (toolButton && toolButton->menu());
    bool menuShown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&menuShown] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    closer.start(50);
    // Return on a switch or segment is the window's default action, which
    // would end the walk; Space alone acts on it.
    auto* button = qobject_cast<QAbstractButton*>(widget);
    QList<Qt::Key> keys{Qt::Key_Space};
    if (!button || !button->isCheckable())
        keys.prepend(Qt::Key_Return);
    int acted = 0;
    for (const Qt::Key key : keys) {
        // A menu closed by the key before gives the activation back through
        // the window system, which a busy machine delivers late; a Return
        // sent meanwhile finds no focused button.
        QWidget* window = widget->window();
        QCoreApplication::processEvents();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }, 2000));
        }
        widget->setFocus(Qt::TabFocusReason);
        const qsizetype before = spy.count();
        menuShown = false;
        QTest::keyClick(widget, key);
        acted += spy.count() > before || (opensMenu && menuShown);
    }
    return acted;
}

// Whether Tab onto `control` changed how it looks (its ring) and left it
// in view: its picture with the keyboard's focus against its picture once
// the focus went to `away`.
inline ::testing::AssertionResult showsFocusWhenTabbedTo(QWidget* control, QWidget* away)
{
    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    if (!control->hasFocus())
        return ::testing::AssertionFailure() << "takes no focus";
    if (control->visibleRegion().isEmpty())
        return ::testing::AssertionFailure() << "focused out of view";
    const QImage focused = control->grab().toImage();
    away->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage unfocused = control->grab().toImage();
    if (focused == unfocused)
        return ::testing::AssertionFailure() << "shows no focus";
    return ::testing::AssertionSuccess();
}

// The walk every page and sheet gets: Tab from the first control reaches
// every control of the view, each is named with its role, and Return and
// Space act on each that acts (Space alone on switches and segments).
inline void expectKeyboardWalk(QWidget* window, QWidget* root = nullptr)
{
    const QList<QWidget*> controls = keyboardControls(root ? root : window);
    ASSERT_FALSE(controls.isEmpty());
    const QList<QWidget*> order = tabOrder(window);
    for (QWidget* control : controls) {
        SCOPED_TRACE(::testing::Message()
                     << control->metaObject()->className() << " " << control->accessibleName().toStdString());
        EXPECT_TRUE(order.contains(control)) << "Tab never reaches it";
        EXPECT_TRUE(isNamedControl(control));
    }
    // Each stop shows the focus, in view.
    for (qsizetype i = 0; i < order.size() && order.size() > 1; ++i) {
        QWidget* control = order.at(i);
        SCOPED_TRACE(::testing::Message()
                     << control->metaObject()->className() << " " << control->accessibleName().toStdString());
        EXPECT_TRUE(showsFocusWhenTabbedTo(control, order.at((i + 1) % order.size())));
    }
    for (QWidget* control : controls) {
        SCOPED_TRACE(::testing::Message()
                     << control->metaObject()->className() << " " << control->accessibleName().toStdString());
        auto* button = qobject_cast<QAbstractButton*>(control);
        const int expected = button && button->isCheckable() ? 1 : 2;
        if (const std::optional<int> clicks = clicksFromReturnAndSpace(control)) {
            EXPECT_EQ(*clicks, expected) << "Return and Space";
        }
    }
}

} // namespace pindra::test
