#pragma once

#include "platform/SessionEvents.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace pindra {

// Session events from logind on the system bus (sleep, the own session's
// lock request and its switch away) and from the screen saver on the
// session bus. Signals are taken only from the owners of the well-known
// names "org.freedesktop.login1" and "org.freedesktop.ScreenSaver". A bus
// that is not connected simply sends nothing.
class LogindSessionEvents final : public QObject, public SessionEvents {
    Q_OBJECT
public:
    // `sessionPath` empty: the own session, asked of logind.
    LogindSessionEvents(QDBusConnection systemBus, QDBusConnection sessionBus, const QString& sessionPath = {});

    void observe(QObject* context, std::function<void(Event)> handler) override;

    // The logind session object watched for Lock and Active; empty while
    // unknown.
    QString sessionPath() const { return m_sessionPath; }

private Q_SLOTS:
    void onPrepareForSleep(bool starting);
    void onSessionLock();
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);
    void onScreenSaverActiveChanged(bool active);

private:
    void watchSession(const QString& path);
    void send(Event event);

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionPath;
    QList<std::pair<QPointer<QObject>, std::function<void(Event)>>> m_observers;
};

} // namespace pindra
