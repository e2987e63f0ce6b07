#pragma once

#include "shell/Shortcuts.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

class ClipboardManager;
class ShortcutRegistrar;

// One row of an action's shortcut menu: a choice, or the separator.
struct ShortcutMenuRow {
    QString title;
    QString tag;
    bool isSeparator = false;
    bool operator==(const ShortcutMenuRow&) const = default;
};

// The pop-up menu of one action's shortcut: presets, the current custom
// value, "None", "Restore Default (…)" and "Custom…".
struct ShortcutPickerModel {
    static inline const QString kDisabledTag = QStringLiteral("disabled");
    static inline const QString kCustomTag = QStringLiteral("__custom");
    static inline const QString kRestoreTag = QStringLiteral("__restore");

    // The preset identifiers offered for the action; the first is its default.
    static QStringList menu(ShortcutAction action);
    // The identifier shown as selected for a stored identifier.
    static QString currentIdentifier(const QString& stored, const KeyLayout* layout = nullptr);
    static QList<ShortcutMenuRow> rows(ShortcutAction action, const QString& stored, const KeyLayout* layout = nullptr);
    // What choosing a tag stores; none for "Custom…", which opens the recorder.
    static std::optional<QString> identifierToStore(ShortcutAction action, const QString& tag);
};

// A key press or a change of the held modifiers, as the recorder sees it:
// a stored key code (the code table's, or a flagged keysym) and the
// modifier mask (⌘ = Super).
struct RecorderKeyEvent {
    bool isModifierChange = false;
    quint32 keyCode = 0;
    quint32 modifiers = 0;
};

// Turns an X key press into the recorder's event: the pressed key's
// unshifted keysym looked up in the code table, X's modifier state
// (Shift, Control, Mod1 = Alt, Mod4 = Super; AltGr and locks ignored).
RecorderKeyEvent recorderKeyPress(quint32 levelZeroKeysym, quint32 x11ModifierState);
quint32 carbonModifiersFromX11(quint32 x11ModifierState);
// Without a display: the keysym of a Qt key (letters lower case), and the
// mask of Qt's modifiers (Meta = Super).
quint32 keysymForQtKey(int key);
quint32 carbonModifiersFromQt(Qt::KeyboardModifiers modifiers);

// Captures one shortcut for an action: checks each press, says whether it
// can be used, and stores it. The hot keys are unregistered while it
// records. Main thread.
class ShortcutRecorder {
public:
    struct Message {
        QString text;
        bool isProblem = false;
        bool operator==(const Message&) const = default;
    };
    struct Services {
        ClipboardManager& store;
        ShortcutRegistrar& registrar;
        std::function<void()> beep = {};
        const KeyLayout* layout = nullptr;
    };

    ShortcutRecorder(ShortcutAction action, Services services, std::function<void()> onDone);

    ShortcutAction action() const { return m_action; }
    QString title() const;
    static QString instructions();

    void startRecording();
    void stopRecording();
    bool isRecording() const { return m_recording; }

    void handleKeyEvent(const RecorderKeyEvent& event);

    const std::optional<ShortcutOption>& captured() const { return m_captured; }
    const QString& heldModifiers() const { return m_heldModifiers; }
    const std::optional<Message>& message() const { return m_message; }
    // The text of the key box.
    QString keyBoxText() const;

    bool canSave() const;
    void save();
    void clear();
    void cancel();

private:
    ShortcutAction m_action;
    Services m_services;
    std::function<void()> m_onDone;
    std::optional<ShortcutOption> m_captured;
    QString m_heldModifiers;
    std::optional<Message> m_message;
    bool m_recording = false;
};

} // namespace pindra
