#include "platform/linux/DesktopNotification.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace pindra {

using namespace Qt::StringLiterals;

bool hasNotificationServer(const QDBusConnection& bus)
{
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return false;
    const QString server = u"org.freedesktop.Notifications"_s;
    return names->isServiceRegistered(server).value() || names->activatableServiceNames().value().contains(server);
}

void notifyDesktop(QDBusConnection bus, const QString& text, std::function<void()> failed)
{
    constexpr int kShownMs = 4000;
    QDBusMessage notify = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
                                                         u"/org/freedesktop/Notifications"_s,
                                                         u"org.freedesktop.Notifications"_s, u"Notify"_s);
    // Gone by itself and kept out of the server's history.
    const QVariantMap hints{{u"transient"_s, true}, {u"urgency"_s, QVariant::fromValue(uchar(1))}};
    notify << u"Pindra"_s << uint(0) << u"com.pindra.app"_s << text << QString() << QStringList() << hints
           << int(kShownMs);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, failed = std::move(failed)] {
        watcher->deleteLater();
        if (QDBusPendingReply<uint>(*watcher).isError() && failed)
            failed();
    });
}

} // namespace pindra
