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

// Whether a notification server runs on `bus` or starts when called.
bool hasNotificationServer(const QDBusConnection& bus);

} // namespace pindra
