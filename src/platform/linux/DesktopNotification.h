#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

namespace pindra {

// Shows `text` as a short, transient notification of the desktop's
// notification server (org.freedesktop.Notifications), which takes the
// keyboard focus from no window. `failed` runs on the calling thread when
// no server took it. Does not wait.
void notifyDesktop(QDBusConnection bus, const QString& text, std::function<void()> failed);

// The same, but it stays until closed; `shown` gets the server's id for
// `closeDesktopNotification`.
void notifyDesktopUntilClosed(QDBusConnection bus, const QString& text, std::function<void(uint id)> shown,
                              std::function<void()> failed);
void closeDesktopNotification(QDBusConnection bus, uint id);

// Whether a notification server runs on `bus` or starts when called.
bool hasNotificationServer(const QDBusConnection& bus);

} // namespace pindra
