/*
 * Offers global shortcuts through the desktop portal. Registering or letting go only changes
 * m_held and starts a zero timer; bindIfChanged() then compares the full list with the last one
 * asked for, and bind() opens a new session for it. The portal's replies arrive later and count
 * only while their generation is the current one. answered() stores the triggers the desktop chose
 * or marks the portal as refused, and activated() turns its signals into pressed().
 */
#include "platform/linux/wayland/PortalHotKeys.h"

#include "platform/Log.h"
#include "platform/linux/wayland/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace pindra {

using namespace Qt::StringLiterals;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    // The order of the fields is the wire format, a string and then a map, and must stay the same
    // in the reading operator below.
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

QString portalTrigger(quint32 keyCode, quint32 modifiers)
{
    const std::optional<QString> key = keyCodeName(keyCode);
    // A key without a name gives an empty string, which registerHotKey() takes as a key it cannot
    // offer.
    if (!key)
        return {};
    // With the names CTRL and SHIFT and the key p, the result is "CTRL+SHIFT+p".
    return (modifierNames(modifiers, {u"CTRL"_s, u"ALT"_s, u"SHIFT"_s, u"LOGO"_s}) << *key).join(u'+');
}

std::unique_ptr<PortalHotKeys> PortalHotKeys::connect(QDBusConnection bus, std::function<QString(quint32)> describe)
{
    // Version 0 is taken to mean that the portal does not offer this interface, and the caller
    // gets null.
    if (portal::interfaceVersion(bus, interface) == 0)
        return nullptr;
    portal::identifyApplication(bus);
    return std::unique_ptr<PortalHotKeys>(new PortalHotKeys(std::move(bus), std::move(describe)));
}

PortalHotKeys::PortalHotKeys(QDBusConnection bus, std::function<QString(quint32)> describe)
    : m_bus(std::move(bus))
    , m_describe(std::move(describe))
{
    // Both the structure and its list must be registered before a bind call can carry them or a
    // reply can be read back.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    m_bindSoon.setSingleShot(true);
    // Fires once control returns to the event loop, so a run of registrations and removals in one
    // go ends in a single bind.
    m_bindSoon.setInterval(0);
    QObject::connect(&m_bindSoon, &QTimer::timeout, this, &PortalHotKeys::bindIfChanged);
    // The slot's types are looked up by name, which needs them registered.
    qRegisterMetaType<QDBusObjectPath>();
    if (!m_bus.connect(portal::service, portal::path, interface, u"Activated"_s, this,
                       SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap))))
        logError(u"Could not listen to the desktop portal's global shortcuts"_s);
}

HotKeys::Registration PortalHotKeys::registerHotKey(quint32 keyCode, quint32 modifiers, quint32 identifier)
{
    // Once the desktop has refused, further registrations fail here at once instead of appearing
    // to work.
    if (m_refused || portalTrigger(keyCode, modifiers).isEmpty())
        return {std::nullopt, statusUnavailable};
    // Finds only conflicts among the shortcuts held here. statusOk below means that the shortcut
    // is queued for binding; the desktop's own answer comes later through desktopAnswered().
    for (const Held& held : std::as_const(m_held)) {
        if (held.keyCode == keyCode && held.modifiers == modifiers)
            return {std::nullopt, statusTaken};
    }
    // Counts up, so a ref that was let go does not point at a later shortcut.
    const Ref ref = ++m_lastRef;
    m_held.insert(ref, {keyCode, modifiers, identifier});
    m_bindSoon.start();
    return {ref, statusOk};
}

void PortalHotKeys::unregisterHotKey(Ref ref)
{
    if (m_held.remove(ref) > 0)
        m_bindSoon.start();
}

std::optional<QString> PortalHotKeys::keyText(quint32 keyCode) const
{
    const std::optional<quint32> keysym = keysymForKeyCode(keyCode);
    if (!keysym)
        return std::nullopt;
    char text[16] = {};
    // The length returned includes the final zero: "a" gives 2, while 1 is an empty text, and 0 or
    // less means no text or no room.
    if (xkb_keysym_to_utf8(*keysym, text, sizeof text) <= 1)
        return std::nullopt;
    return QString::fromUtf8(text);
}

std::optional<QString> PortalHotKeys::desktopTrigger(quint32 identifier) const
{
    const auto found = m_triggers.constFind(identifier);
    // An empty description counts as none, the same as a shortcut the desktop did not report.
    return found == m_triggers.constEnd() || found->isEmpty() ? std::nullopt : std::optional<QString>(*found);
}

void PortalHotKeys::bindIfChanged()
{
    QList<Held> held = m_held.values();
    // Sorted by identifier so that the comparison with m_bound does not depend on the order of
    // registration. A shortcut let go and registered again has a new ref but yields the same list,
    // and no new session is opened.
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.identifier < b.identifier; });
    QList<PortalShortcut> shortcuts;
    for (const Held& h : std::as_const(held))
        shortcuts << PortalShortcut{QString::number(h.identifier),
                                    {{u"description"_s, m_describe ? m_describe(h.identifier) : QString()},
                                     {u"preferred_trigger"_s, portalTrigger(h.keyCode, h.modifiers)}}};
    // A conflict check registers and lets go at once: nothing to bind.
    if (shortcuts == m_bound || m_refused)
        return;
    // Records what was asked for, not what was granted, so the same list is not sent again while
    // its answer is pending.
    m_bound = shortcuts;
    bind(shortcuts);
}

void PortalHotKeys::bind(const QList<PortalShortcut>& shortcuts)
{
    // A session binds once: other shortcuts need a new one.
    if (!m_session.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(portal::service, m_session, portal::sessionInterface, u"Close"_s));
    // With no session stored, activated() drops every signal until the new session is there.
    m_session.clear();
    m_triggers.clear();
    // Marks the replies of earlier binds as stale. If a second bind starts while the first still
    // waits for its session, the first reply carries 1 against a current 2 and is not used.
    const quint64 generation = ++m_generation;
    portal::request(
        m_bus, this, interface, u"CreateSession"_s, {}, {{u"session_handle_token"_s, portal::nextToken()}},
        [this, generation, shortcuts](uint response, const QVariantMap& results) {
            const QString session = portal::handleText(results.value(u"session_handle"_s));
            if (generation != m_generation) {
                // The late session belongs to no one here; without this Close it would stay open
                // at the portal.
                if (!session.isEmpty())
                    m_bus.send(
                        QDBusMessage::createMethodCall(portal::service, session, portal::sessionInterface, u"Close"_s));
                return;
            }
            if (response != portal::granted || session.isEmpty()) {
                // The empty map sends answered() down its refusal path, even when the response was
                // granted but named no session.
                answered(response, {});
                return;
            }
            m_session = session;
            portal::request(m_bus, this, interface, u"BindShortcuts"_s,
                            {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts), QString()},
                            {}, [this, generation](uint bound, const QVariantMap& answer) {
                                // A newer bind may have started between the two requests, so the
                                // generation is tested again.
                                if (generation == m_generation)
                                    answered(bound, answer);
                            });
        });
}

void PortalHotKeys::answered(uint response, const QVariantMap& results)
{
    const QVariant list = results.value(u"shortcuts"_s);
    QList<PortalShortcut> bound;
    // A nested D-Bus list normally arrives still packed in a QDBusArgument and must be unpacked;
    // the other branch takes a list that is already converted.
    if (list.metaType() == QMetaType::fromType<QDBusArgument>())
        bound = qdbus_cast<QList<PortalShortcut>>(list.value<QDBusArgument>());
    else
        bound = list.value<QList<PortalShortcut>>();
    // Some portals (Plasma 5.27) answer success and bind nothing: no key
    // would ever work, so that is no portal either.
    if (response != portal::granted || bound.isEmpty()) {
        logInfo(response == portal::granted
                    ? u"The desktop portal bound none of Pindra's global shortcuts: bind them in the desktop's "
                      u"settings to Pindra's D-Bus calls"_s
                    : u"The desktop declined Pindra's global shortcuts: bind them in its settings to Pindra's D-Bus "
                      u"calls"_s);
        // Set before the signal, so a listener that registers again in response already gets
        // statusUnavailable.
        m_refused = true;
        if (!m_session.isEmpty())
            m_bus.send(
                QDBusMessage::createMethodCall(portal::service, m_session, portal::sessionInterface, u"Close"_s));
        m_session.clear();
        Q_EMIT desktopAnswered();
        return;
    }
    for (const PortalShortcut& shortcut : std::as_const(bound)) {
        bool ok = false;
        const quint32 identifier = shortcut.id.toUInt(&ok);
        // Identifiers that are not numbers are skipped, as bindIfChanged() writes them in decimal.
        // A missing description is stored empty, which desktopTrigger() reports as none.
        if (ok)
            m_triggers.insert(identifier, shortcut.properties.value(u"trigger_description"_s).toString());
    }
    Q_EMIT desktopAnswered();
}

void PortalHotKeys::activated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    // The signal can also concern a session already replaced, whose presses must not count.
    if (m_session.isEmpty() || session.path() != m_session)
        return;
    bool ok = false;
    const quint32 identifier = id.toUInt(&ok);
    if (!ok)
        return;
    // The desktop may still hold a shortcut that was let go here until the next bind, so a press
    // counts only while its identifier is held.
    for (const Held& held : std::as_const(m_held)) {
        if (held.identifier == identifier) {
            Q_EMIT pressed(identifier);
            return;
        }
    }
}

} // namespace pindra
