/*
 * Turns D-Bus signals from logind and the screen saver into events for the registered observers.
 * The constructor subscribes to sleep and screen saver signals directly, while the session's own
 * signals wait for watchSession(), which needs a path that is either passed in or fetched by an
 * asynchronous GetSession call. The slots filter what arrives and pass it to send(). Only going
 * away is reported: waking, unlocking and switching back send nothing.
 */
#include "platform/linux/LogindSessionEvents.h"

#include "platform/Log.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace pindra {

namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

LogindSessionEvents::LogindSessionEvents(QDBusConnection systemBus, QDBusConnection sessionBus,
                                         const QString& sessionPath)
    : m_system(std::move(systemBus))
    , m_session(std::move(sessionBus))
{
    if (m_system.isConnected()) {
        // The slot is matched by its signature text at run time, so renaming it or changing its
        // parameters still compiles but ends the delivery.
        m_system.connect(login1Service, login1Path, managerInterface, QStringLiteral("PrepareForSleep"), this,
                         SLOT(onPrepareForSleep(bool)));
        if (!sessionPath.isEmpty()) {
            watchSession(sessionPath);
        } else {
            // "auto": the caller's session, else the user's graphical one.
            QDBusMessage call = QDBusMessage::createMethodCall(login1Service, login1Path, managerInterface,
                                                               QStringLiteral("GetSession"));
            call << QStringLiteral("auto");
            // Asynchronous, so construction does not wait for logind; the session path stays empty
            // until the reply. As a child of this object the watcher goes with it, so no reply
            // arrives afterwards.
            auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
            connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                // Without a session, sleep and screen saver signals still work.
                if (reply.isError()) {
                    logInfo(QStringLiteral("No login session to watch for locking: %1").arg(reply.error().message()));
                    return;
                }
                watchSession(reply.value().path());
            });
        }
    }
    if (m_session.isConnected()) {
        m_session.connect(screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("ActiveChanged"),
                          this, SLOT(onScreenSaverActiveChanged(bool)));
    }
}

void LogindSessionEvents::watchSession(const QString& path)
{
    // Kept because onSessionPropertiesChanged() needs it to ask for the value of Active.
    m_sessionPath = path;
    m_system.connect(login1Service, path, sessionInterface, QStringLiteral("Lock"), this, SLOT(onSessionLock()));
    m_system.connect(login1Service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LogindSessionEvents::observe(QObject* context, std::function<void(Event)> handler)
{
    m_observers.append({QPointer<QObject>(context), std::move(handler)});
}

void LogindSessionEvents::send(Event event)
{
    // Observers whose context is gone are dropped here. The loop then runs over a copy, since a
    // handler may call observe() and change the list.
    m_observers.removeIf([](const auto& observer) { return observer.first.isNull(); });
    const auto observers = m_observers;
    for (const auto& [context, handler] : observers) {
        // Checked again because an earlier handler in this same round may have destroyed a later
        // observer's context.
        if (context)
            handler(event);
    }
}

void LogindSessionEvents::onPrepareForSleep(bool starting)
{
    // logind sends true before sleeping and false after waking.
    if (starting)
        send(Event::displaysAsleep);
}

void LogindSessionEvents::onSessionLock()
{
    send(Event::screenLocked);
}

void LogindSessionEvents::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                     const QStringList& invalidated)
{
    // PropertiesChanged is shared by every interface of the session object; its first argument
    // tells whose properties changed.
    if (interface != sessionInterface)
        return;
    const auto active = changed.constFind(QStringLiteral("Active"));
    // When the new value comes with the signal it settles the matter: false sends the event, true
    // sends nothing, and neither needs a further call.
    if (active != changed.cend()) {
        if (!active->toBool())
            send(Event::sessionSwitchedAway);
        return;
    }
    if (!invalidated.contains(QStringLiteral("Active")))
        return;
    // Told only that it changed: ask for the new value.
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service, m_sessionPath, propertiesInterface,
                                                       QStringLiteral("Get"));
    call << sessionInterface << QStringLiteral("Active");
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // The error check must come first: a failed reply holds an empty variant, whose toBool()
        // is false and would pass for a switch away.
        if (!reply.isError() && !reply.value().variant().toBool())
            send(Event::sessionSwitchedAway);
    });
}

void LogindSessionEvents::onScreenSaverActiveChanged(bool active)
{
    // One lock can reach observers twice, through this signal and through logind's Lock, as
    // nothing merges the two.
    if (active)
        send(Event::screenLocked);
}

std::unique_ptr<SessionEvents> makeSessionEvents()
{
    return std::make_unique<LogindSessionEvents>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

} // namespace pindra
