/*
 * Turns editing shortcuts into direct calls on the focused text widget. The event filter passes
 * each key press to `editActionFor`, which gives a slot name, and `perform` calls that slot by
 * name. The event is consumed only when the call succeeded; otherwise it goes on as usual.
 */
#include "app/EditShortcutMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace pindra {

std::optional<const char*> EditShortcutMonitor::editActionFor(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers relevant = modifiers & ~Qt::KeypadModifier;
    if (!(relevant & Qt::ControlModifier) || (relevant & (Qt::AltModifier | Qt::MetaModifier)))
        return std::nullopt;
    // Shift is settled first, so that Ctrl+Shift+V, for example, does not fall through to the
    // plain paste below.
    if (relevant & Qt::ShiftModifier) {
        if (key == Qt::Key_Z)
            return "redo";
        return std::nullopt;
    }
    switch (key) {
    case Qt::Key_X:
        return "cut";
    case Qt::Key_C:
        return "copy";
    case Qt::Key_V:
        return "paste";
    case Qt::Key_A:
        return "selectAll";
    case Qt::Key_Z:
        return "undo";
    default:
        return std::nullopt;
    }
}

bool EditShortcutMonitor::perform(QObject* focus, const char* action)
{
    // qobject_cast gives null for a null object, so a missing focus widget also ends here with
    // false.
    if (!qobject_cast<QLineEdit*>(focus) && !qobject_cast<QTextEdit*>(focus) && !qobject_cast<QPlainTextEdit*>(focus))
        return false;
    // The slot is found by name at run time: a misspelt action compiles, and the call then returns
    // false.
    return QMetaObject::invokeMethod(focus, action, Qt::DirectConnection);
}

bool EditShortcutMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // The application-wide filter sees a key press once per receiver up the
    // parent chain; only the focused widget's copy is acted on.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<const char*> action = editActionFor(key->key(), key->modifiers());
    if (!action)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus != watched)
        return false;
    return perform(focus, *action);
}

} // namespace pindra
