#pragma once

#include "platform/HotKeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QMetaType>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace pindra {

// One shortcut as the GlobalShortcuts portal passes it: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
    bool operator==(const PortalShortcut&) const = default;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// The shortcut's keys in the notation of the portal's preferred triggers
// ("LOGO+SHIFT+v"); empty for a key without a name.
QString portalTrigger(quint32 keyCode, quint32 modifiers);

// Global hot keys through the desktop portal's GlobalShortcuts interface
// (KDE Plasma, GNOME 48 and later, Hyprland): the registered keys are
// offered as the preferred triggers, the desktop binds them (it may ask the
// user, who may pick other keys) and tells of presses. Registrations are
// taken at once and bound together on the next turn of the event loop; the
// portal's answer arrives later through desktopAnswered(). When the user
// declines, or the desktop binds none of them, the hot keys are unavailable
// for the rest of the run. Main thread only.
class PortalHotKeys final : public HotKeys {
    Q_OBJECT
public:
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

    // `describe` names what a hot key does, for the desktop's list. None
    // when the bus has no portal with the GlobalShortcuts interface.
    static std::unique_ptr<PortalHotKeys> connect(QDBusConnection bus, std::function<QString(quint32)> describe);

    bool isAvailable() const override { return !m_refused; }
    Registration registerHotKey(quint32 keyCode, quint32 modifiers, quint32 identifier) override;
    void unregisterHotKey(Ref ref) override;
    std::optional<QString> keyText(quint32 keyCode) const override;
    std::optional<QString> desktopTrigger(quint32 identifier) const override;

private Q_SLOTS:
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);

private:
    struct Held {
        quint32 keyCode;
        quint32 modifiers;
        quint32 identifier;
        bool operator==(const Held&) const = default;
    };

    PortalHotKeys(QDBusConnection bus, std::function<QString(quint32)> describe);
    void bindIfChanged();
    void bind(const QList<PortalShortcut>& shortcuts);
    void answered(uint response, const QVariantMap& results);

    QDBusConnection m_bus;
    std::function<QString(quint32)> m_describe;
    QHash<Ref, Held> m_held;
    Ref m_lastRef = 0;
    QTimer m_bindSoon;
    QList<PortalShortcut> m_bound;
    QString m_session;
    QHash<quint32, QString> m_triggers;
    // Grows with each bind: answers to an older one are dropped.
    quint64 m_generation = 0;
    bool m_refused = false;
};

} // namespace pindra

Q_DECLARE_METATYPE(pindra::PortalShortcut)
