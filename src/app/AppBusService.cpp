/*
 * Puts the clip history, the text services and the shell commands on D-Bus as three objects under
 * one service name. Each call is handed on to AppIntents, PindraServices, the notification centre
 * or the reopen handler, and clips come back as dictionaries, failures as named errors. A slot
 * that knows its answer at once returns it. One that must wait for a search, the user or the
 * selected text marks its reply as delayed, keeps copies of the connection and the call message,
 * and sends the reply from a callback. AppBusService owns the objects, registers them before the
 * name and takes both away when destroyed.
 */
#include "app/AppBusService.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <algorithm>

namespace pindra {

// These names are what callers match on, so they stay fixed even if the wording of a message
// changes. The switch has no default, which lets the compiler warn about an enumerator without a
// name; a value outside the enumeration gives an empty string.
QString AppBus::errorName(PindraIntentError error)
{
    switch (error) {
    case PindraIntentError::notRunning:
        return QStringLiteral("com.pindra.app.Error.NotRunning");
    case PindraIntentError::clipNotFound:
        return QStringLiteral("com.pindra.app.Error.ClipNotFound");
    case PindraIntentError::emptyText:
        return QStringLiteral("com.pindra.app.Error.EmptyText");
    case PindraIntentError::textTooLong:
        return QStringLiteral("com.pindra.app.Error.TextTooLong");
    }
    return {};
}

// Single clips and lists of clips both go through here, so a key added or renamed changes every
// reply that carries a clip.
QVariantMap AppBus::entityMap(const ClipEntity& entity)
{
    return {
        {QStringLiteral("id"), uuidText(entity.id)},
        {QStringLiteral("content"), entity.content},
        {QStringLiteral("kind"), entity.kind},
        {QStringLiteral("sourceApp"), entity.sourceApp},
        {QStringLiteral("copiedAt"), entity.copiedAt.toDateTime().toString(Qt::ISODateWithMs)},
        {QStringLiteral("title"), entity.title()},
        {QStringLiteral("subtitle"), entity.subtitle()},
    };
}

namespace {

QList<QVariantMap> entityMaps(const QList<ClipEntity>& entities)
{
    QList<QVariantMap> maps;
    maps.reserve(entities.size());
    for (const auto& entity : entities)
        maps.append(AppBus::entityMap(entity));
    return maps;
}

// For answers sent after the slot has returned. QDBusContext's own sendErrorReply() works only
// while the call is being handled, so the connection and the message are passed in.
void sendError(const QDBusConnection& bus, const QDBusMessage& call, PindraIntentError error)
{
    bus.send(call.createErrorReply(AppBus::errorName(error), message(error)));
}

// The limits the parameters are offered with.
int clampedCount(int count)
{
    // Only the upper end is limited: a count above kMaxCount becomes kMaxCount, while zero or a
    // negative count goes on to AppIntents as it came.
    return std::min(count, AppIntents::kMaxCount);
}

} // namespace

// MARK: - Intents

IntentsBusObject::IntentsBusObject(IntentConfirmation& confirmation, QObject* parent)
    : QObject(parent)
    , m_confirmation(confirmation)
{
}

// Works only inside a slot called over the bus. Qt ignores a slot's return value once an error has
// been sent, so callers return an empty value straight after it.
void IntentsBusObject::replyError(PindraIntentError error)
{
    // The namespace is spelled out because QDBusContext::message() would otherwise hide the free
    // function.
    sendErrorReply(AppBus::errorName(error), pindra::message(error));
}

QList<QVariantMap> IntentsBusObject::Clips(const QStringList& ids)
{
    QList<QUuid> uuids;
    // Malformed ids are dropped here without an error: of "abc" and one well-formed UUID, the
    // query gets the UUID alone.
    for (const QString& id : ids) {
        const QUuid uuid(id);
        if (!uuid.isNull())
            uuids.append(uuid);
    }
    return entityMaps(ClipQuery::entities(uuids));
}

QList<QVariantMap> IntentsBusObject::SuggestedClips()
{
    return entityMaps(ClipQuery::suggestedEntities());
}

QList<QVariantMap> IntentsBusObject::ClipKinds()
{
    QList<QVariantMap> kinds;
    for (const auto& kind : clipKindCases())
        kinds.append({{QStringLiteral("id"), rawValue(kind.type)}, {QStringLiteral("title"), kind.title}});
    return kinds;
}

QList<QVariantMap> IntentsBusObject::GetRecentClips(int count, const QString& kind)
{
    // Stays empty for an empty `kind`, which asks for every kind. A name that matches no kind is
    // refused as an invalid argument, so that a misspelling is not taken for "no filter".
    std::optional<ClipboardType> type;
    if (!kind.isEmpty()) {
        type = clipboardTypeFromRawValue(kind);
        if (!type) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Unknown kind: %1").arg(kind));
            return {};
        }
    }
    auto result = AppIntents::getRecentClips(clampedCount(count), type);
    if (const auto* error = std::get_if<PindraIntentError>(&result)) {
        replyError(*error);
        return {};
    }
    return entityMaps(std::get<QList<ClipEntity>>(result));
}

// The connection and message are copied into the callback because QDBusContext offers them only
// while the slot runs. The list returned at the end is never sent, since the reply is delayed;
// every path through the callback sends exactly one reply instead.
QList<QVariantMap> IntentsBusObject::SearchClips(const QString& query, int limit)
{
    // The meaning search answers later.
    setDelayedReply(true);
    AppIntents::searchClips(query, clampedCount(limit),
                            [bus = connection(), call = message()](IntentResult<QList<ClipEntity>> result) {
                                if (const auto* error = std::get_if<PindraIntentError>(&result)) {
                                    sendError(bus, call, *error);
                                    return;
                                }
                                const auto maps = entityMaps(std::get<QList<ClipEntity>>(result));
                                bus.send(call.createReply(QVariant::fromValue(maps)));
                            });
    return {};
}

void IntentsBusObject::CopyClip(const QString& id, bool asPlainText)
{
    // A malformed id names no clip.
    auto result = AppIntents::copyClip(QUuid(id), asPlainText);
    if (const auto* error = std::get_if<PindraIntentError>(&result))
        replyError(*error);
}

// An error reply replaces the empty map returned after it, so a caller does not receive that map
// as a saved clip.
QVariantMap IntentsBusObject::SaveClip(const QString& text)
{
    auto result = AppIntents::saveClip(text);
    if (const auto* error = std::get_if<PindraIntentError>(&result)) {
        replyError(*error);
        return {};
    }
    return AppBus::entityMap(std::get<ClipEntity>(result));
}

void IntentsBusObject::SetIncognito(bool enabled)
{
    auto result = AppIntents::setIncognito(enabled);
    if (const auto* error = std::get_if<PindraIntentError>(&result))
        replyError(*error);
}

// One of three replies follows: the intent's error, the cancelled error when the result is false,
// or an empty reply when it is true. Declining is thus an error to the caller, who can tell it
// from a cleared history.
void IntentsBusObject::ClearHistory()
{
    // The user answers later.
    setDelayedReply(true);
    AppIntents::clearHistory(m_confirmation, [bus = connection(), call = message()](IntentResult<bool> result) {
        if (const auto* error = std::get_if<PindraIntentError>(&result)) {
            sendError(bus, call, *error);
        } else if (!std::get<bool>(result)) {
            bus.send(call.createErrorReply(QString::fromLatin1(AppBus::kCancelledError),
                                           QStringLiteral("The request was cancelled.")));
        } else {
            bus.send(call.createReply());
        }
    });
}

// MARK: - Services

ServicesBusObject::ServicesBusObject(NotificationCenter& notifications, Pasteboard* selection, QObject* parent)
    : QObject(parent)
    , m_services(notifications, selection)
{
}

// With a text the call is answered as soon as the slot returns. Without one the reply waits for
// the callback, which carries no result, so the caller learns only that the work has ended.
void ServicesBusObject::saveToPindra(const QString& text)
{
    if (!text.isEmpty()) {
        m_services.saveToPindra(text);
        return;
    }
    setDelayedReply(true);
    m_services.saveToPindra({}, [bus = connection(), call = message()] { bus.send(call.createReply()); });
}

void ServicesBusObject::pasteFromPindra()
{
    m_services.pasteFromPindra();
}

// A given text is cleaned and returned directly, without touching the selection. With an empty
// text the value returned at the end is ignored and the callback sends the real result.
QString ServicesBusObject::removeLinkTracking(const QString& text)
{
    if (!text.isEmpty())
        return PindraServices::removeLinkTracking(text);
    setDelayedReply(true);
    m_services.removeLinkTrackingInSelection(
        [bus = connection(), call = message()](const QString& result) { bus.send(call.createReply(result)); });
    return {};
}

// MARK: - Shell

ShellBusObject::ShellBusObject(NotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
{
}

void ShellBusObject::ToggleShelf()
{
    m_notifications.post(QStringLiteral("ToggleShelf"));
}

void ShellBusObject::ShowShelf()
{
    m_notifications.post(QStringLiteral("ShowShelf"));
}

void ShellBusObject::ToggleCursorPopup()
{
    m_notifications.post(QStringLiteral("ToggleCursorPopup"));
}

void ShellBusObject::TogglePopover()
{
    m_notifications.post(QStringLiteral("TogglePopover"));
}

void ShellBusObject::ToggleIncognito()
{
    m_notifications.post(QStringLiteral("ToggleIncognito"));
}

void ShellBusObject::ToggleQuickSearch()
{
    m_notifications.post(QStringLiteral("ToggleQuickSearch"));
}

// Position 1 is posted as 0 and position 10 as 9; 0 or 11 posts nothing, and the caller still gets
// a normal reply. The "fromBus" mark lets the receiver apply stricter rules than to a hot key, so
// it must stay with the post.
void ShellBusObject::QuickPasteRecent(int position)
{
    // The hot keys' notification counts from 0; a position out of range is no key.
    if (position >= 1 && position <= 10)
        m_notifications.post(QStringLiteral("QuickPasteRecent"), QVariant::fromValue(position - 1),
                             {{QStringLiteral("fromBus"), true}});
}

// Until setReopenHandler() has been called this does nothing and still answers normally.
void ShellBusObject::Reopen()
{
    if (m_reopen)
        m_reopen();
}

// MARK: - Service

AppBusService::AppBusService(NotificationCenter& notifications, IntentConfirmation& confirmation, Pasteboard* selection,
                             QObject* parent)
    : QObject(parent)
    , m_intents(new IntentsBusObject(confirmation, this))
    , m_services(new ServicesBusObject(notifications, selection, this))
    , m_shell(new ShellBusObject(notifications, this))
{
    // Qt D-Bus cannot send a list of maps until the type is registered, so this comes before any
    // object can be called.
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

AppBusService::~AppBusService()
{
    // Set once all three objects are on the bus, even if taking the name then failed, so the
    // objects are removed in that case too. The name goes first, so that no new caller finds the
    // service while its objects disappear.
    if (m_bus) {
        m_bus->unregisterService(QString::fromLatin1(AppBus::kServiceName));
        for (const char* path : {AppBus::kIntentsPath, AppBus::kServicesPath, AppBus::kShellPath})
            m_bus->unregisterObject(QString::fromLatin1(path));
    }
}

void AppBusService::setReopenHandler(std::function<void()> handler)
{
    m_shell->setReopenHandler(std::move(handler));
}

bool AppBusService::registerOn(QDBusConnection bus)
{
    // Exports the slots alone. setReopenHandler() is public but no slot, and so cannot be called
    // from the bus.
    const auto options = QDBusConnection::ExportAllSlots;
    const bool objects = bus.registerObject(QString::fromLatin1(AppBus::kIntentsPath), m_intents, options)
                         && bus.registerObject(QString::fromLatin1(AppBus::kServicesPath), m_services, options)
                         && bus.registerObject(QString::fromLatin1(AppBus::kShellPath), m_shell, options);
    if (!objects) {
        logError(QStringLiteral("Could not put the application's objects on the bus"),
                 Error{QStringLiteral("QDBusError"), 0, bus.lastError().message()});
        return false;
    }
    m_bus = bus;
    // Asked for last: a program that waits for the name to appear may call at once, and must find
    // the objects there.
    if (!bus.registerService(QString::fromLatin1(AppBus::kServiceName))) {
        logError(QStringLiteral("Could not take the application's bus name"),
                 Error{QStringLiteral("QDBusError"), 0, bus.lastError().message()});
        return false;
    }
    return true;
}

} // namespace pindra
