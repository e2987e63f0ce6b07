#pragma once

#include <QDBusConnection>
#include <QLockFile>
#include <QString>

namespace pindra {

// One application per user: the first start holds a lock file in the
// user's configuration folder for as long as it runs; a later start finds
// the lock held and hands over to the running one on the session bus.
class SingleInstance {
public:
    enum class Claim {
        // This process is the one application.
        acquired,
        // Another running process holds the lock.
        heldByOther,
        // The lock could not be made (unwritable folder): start anyway.
        unavailable,
    };

    explicit SingleInstance(const QString& lockPath);

    Claim claim();

    // Asks the application that owns "com.pindra.app" on `bus` to reopen;
    // true when it answered.
    static bool askRunningInstanceToReopen(QDBusConnection bus, int timeoutMilliseconds = 5000);

private:
    QLockFile m_lock;
};

} // namespace pindra
