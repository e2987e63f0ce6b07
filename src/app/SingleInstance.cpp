/*
 * Decides by a lock file whether this process is the one application, and lets a later start,
 * after claim returned heldByOther, ask the running one over D-Bus to reopen.
 */
#include "app/SingleInstance.h"

#include "app/AppBusService.h"
#include "platform/Log.h"

#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>

namespace pindra {

SingleInstance::SingleInstance(const QString& lockPath)
    : m_lock(lockPath)
{
    // Held for as long as the application runs; a lock left by a process
    // that died is recognised by its process id.
    m_lock.setStaleLockTime(0);
}

SingleInstance::Claim SingleInstance::claim()
{
    // The lock file cannot be created in a folder that does not exist, as on a first start.
    QDir().mkpath(QFileInfo(m_lock.fileName()).absolutePath());
    if (m_lock.tryLock(0))
        return Claim::acquired;
    if (m_lock.error() == QLockFile::LockFailedError)
        return Claim::heldByOther;
    logError(QStringLiteral("Could not make the instance lock"),
             Error{QStringLiteral("QLockFile"), int(m_lock.error()), m_lock.fileName()});
    return Claim::unavailable;
}

bool SingleInstance::askRunningInstanceToReopen(QDBusConnection bus, int timeoutMilliseconds)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(AppBus::kServiceName), QString::fromLatin1(AppBus::kShellPath),
        QString::fromLatin1(AppBus::kShellInterface), QStringLiteral("Reopen"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMilliseconds);
    // An error reply, which a missing service or a timeout also produces, counts as no answer.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace pindra
