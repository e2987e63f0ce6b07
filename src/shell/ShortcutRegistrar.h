#pragma once

#include "shell/CompositorBindings.h"
#include "shell/Shortcuts.h"
#include "core/HistoryServices.h"
#include "platform/HotKeys.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

namespace pindra {

class ClipboardManager;
class NotificationCenter;
class Preferences;

// Registers the global hot keys of the shortcut actions and of quick paste,
// and turns their presses into command-bus notifications. Main thread only.
class ShortcutRegistrar final : public QObject, public HotKeyRegistrar {
    Q_OBJECT
public:
    // Hot-key identifiers of quick paste (position 0 to 9) and of the
    // conflict check's test registration.
    static constexpr quint32 firstQuickPasteIdentifier = 101;
    static constexpr quint32 testIdentifier = 999;
    static constexpr quint32 quickPasteModifiers = CarbonModifier::control | CarbonModifier::command;

    ShortcutRegistrar(HotKeys& hotKeys, Preferences& preferences, NotificationCenter& notifications,
                      QObject* parent = nullptr);
    ~ShortcutRegistrar() override;

    // The store whose shortcut properties are registered. Until one is set
    // (the store registers while it is being built) the same values are
    // read from the preferences the store keeps them in.
    void setStore(const ClipboardManager* store) { m_store = store; }

    void registerHotKeys() override;
    void unregisterHotKeys();

    // Why the combination cannot be used for `editing`; none when it can.
    // Callers check while the hot keys are unregistered.
    std::optional<QString> shortcutConflict(const QString& name, quint32 keyCode, quint32 modifiers,
                                            ShortcutAction editing);
    bool systemShortcutInUse(quint32 keyCode, quint32 modifiers) const;
    bool isQuickPasteEnabled() const;
    // "quickPasteEnabled", on unless set off; the D-Bus path reads it too.
    static bool isQuickPasteEnabled(const Preferences& preferences);
    // False where the desktop gives no global keys: the user binds the
    // shortcuts to D-Bus calls in the desktop instead.
    bool hotKeysAvailable() const;
    // The lines that bind the shortcuts set here (and quick paste, when on)
    // to their D-Bus calls in the desktop.
    QStringList desktopBindingLines(compositor_bindings::Desktop desktop) const;
    QString shortcut(ShortcutAction action) const;

    // What the hot key with this identifier does, for a desktop's list.
    static QString describe(quint32 identifier);
    // The keys the desktop itself bound for the action, as it describes
    // them, where the desktop binds them (the portal).
    std::optional<QString> desktopTrigger(ShortcutAction action) const;

    // Failures of the latest registration, shown next to each action's picker.
    QHash<ShortcutAction, QString> shortcutFailures() const { return m_failures; }

    // What a press of the hot key with this identifier does.
    void handleHotKeyPressed(quint32 identifier);

Q_SIGNALS:
    void shortcutFailuresChanged();

private:
    std::optional<HotKeys::Ref> registerHotKey(ShortcutAction action, QHash<QString, ShortcutAction>& taken,
                                               QHash<ShortcutAction, QString>& failures);

    HotKeys& m_hotKeys;
    Preferences& m_preferences;
    NotificationCenter& m_notifications;
    const ClipboardManager* m_store = nullptr;
    std::optional<HotKeys::Ref> m_cursorRef;
    std::optional<HotKeys::Ref> m_popoverRef;
    std::optional<HotKeys::Ref> m_incognitoRef;
    QList<HotKeys::Ref> m_quickPasteRefs;
    QHash<ShortcutAction, QString> m_failures;
};

// The stored identifier of the action's shortcut, and assigning it (which
// writes the setting and registers the hot keys again).
QString shortcut(const ClipboardManager& store, ShortcutAction action);
void setShortcut(ClipboardManager& store, const QString& id, ShortcutAction action);

} // namespace pindra
