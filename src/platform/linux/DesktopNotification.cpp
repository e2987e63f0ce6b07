/*
 * Sends notifications to the desktop's notification server over D-Bus without waiting for the
 * answer. Short and lasting notices share one helper, which builds the call and hands the server's
 * answer to a callback. LastingDesktopNotice adds a generation count that it shares with its
 * callbacks, so an answer that comes after a withdrawal or a newer notice closes its own
 * notification instead of being recorded.
 */
#include "platform/linux/DesktopNotification.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;

// At most one of the callbacks runs, later, from the event loop of the calling thread; either may
// be empty.
void notify(QDBusConnection bus, const QString& text, bool lasting, std::function<void(uint)> shown,
            std::function<void()> failed)
{
    constexpr int kShownMs = 4000;
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kService, u"Notify"_s);
    // Gone by itself and kept out of the server's history, or kept up
    // until the state it tells of ends.
    const QVariantMap hints = lasting
                                  ? QVariantMap{{u"resident"_s, true}, {u"urgency"_s, QVariant::fromValue(uchar(1))}}
                                  : QVariantMap{{u"transient"_s, true}, {u"urgency"_s, QVariant::fromValue(uchar(1))}};
    // The order and the C++ types form the D-Bus signature of Notify, so the casts matter. Id 0
    // replaces no earlier notification, and a timeout of 0 means that it does not expire.
    notify << u"Pindra"_s << uint(0) << u"com.pindra.app"_s << text << QString() << QStringList() << hints
           << int(lasting ? 0 : kShownMs);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, shown = std::move(shown), failed = std::move(failed)] {
                         // The watcher has no parent, so it has to dispose of itself; deleteLater
                         // keeps it alive until this handler is done.
                         watcher->deleteLater();
                         const QDBusPendingReply<uint> reply(*watcher);
                         if (reply.isError()) {
                             if (failed)
                                 failed();
                         } else if (shown) {
                             shown(reply.value());
                         }
                     });
}

} // namespace

bool hasNotificationServer(const QDBusConnection& bus)
{
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return false;
    // Both questions wait for the bus to answer. A failed one gives false or an empty list, so it
    // reads as no server.
    return names->isServiceRegistered(kService).value() || names->activatableServiceNames().value().contains(kService);
}

void notifyDesktop(QDBusConnection bus, const QString& text, std::function<void()> failed)
{
    notify(std::move(bus), text, false, {}, std::move(failed));
}

void notifyDesktopUntilClosed(QDBusConnection bus, const QString& text, std::function<void(uint id)> shown,
                              std::function<void()> failed)
{
    notify(std::move(bus), text, true, std::move(shown), std::move(failed));
}

void closeDesktopNotification(QDBusConnection bus, uint id)
{
    QDBusMessage close = QDBusMessage::createMethodCall(kService, kPath, kService, u"CloseNotification"_s);
    close << id;
    // The answer is ignored, so an error for a notification that is already gone has no effect
    // here.
    bus.asyncCall(close);
}

LastingDesktopNotice::LastingDesktopNotice(QDBusConnection bus)
    : m_bus(std::move(bus))
    , m_shown(std::make_shared<Shown>())
{
}

void LastingDesktopNotice::show(const QString& text, std::function<void()> failed)
{
    // Must come before the generation is read: it raises the count, which makes the callbacks of
    // any earlier show outdated.
    withdraw();
    const quint64 generation = m_shown->generation;
    // The callbacks hold the bus and the shared state, not this object, so they may run after it
    // is gone.
    notifyDesktopUntilClosed(
        m_bus, text,
        [bus = m_bus, shown = m_shown, generation](uint id) {
            // Withdrawn or replaced while the server was still answering.
            if (shown->generation != generation)
                closeDesktopNotification(bus, id);
            else
                shown->id = id;
        },
        [shown = m_shown, generation, failed = std::move(failed)] {
            // A state that ended meanwhile is not told elsewhere either.
            if (shown->generation == generation && failed)
                failed();
        });
}

void LastingDesktopNotice::withdraw()
{
    // A first show gets generation 1. If it is withdrawn before the answer, the count becomes 2,
    // and the late callback sees that 2 is not 1 and closes the notification.
    ++m_shown->generation;
    // Taking the id out means a second withdraw sends no second close.
    if (const auto id = std::exchange(m_shown->id, std::nullopt))
        closeDesktopNotification(m_bus, *id);
}

} // namespace pindra
