#pragma once

#include <QObject>

#include <optional>

namespace pindra {

// Routes the standard editing shortcuts (Ctrl+X, C, V, A, Z and
// Ctrl+Shift+Z) to the focused text field of any of the application's
// windows, the panels included.
class EditShortcutMonitor final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The text widget slot for a key with its modifiers: "cut", "copy",
    // "paste", "selectAll", "undo" or "redo"; none for any other key or
    // with Alt or Super held.
    static std::optional<const char*> editActionFor(int key, Qt::KeyboardModifiers modifiers);

    // Runs the action on the focused widget when it is a text field or text
    // view; true when it did.
    static bool perform(QObject* focus, const char* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace pindra
