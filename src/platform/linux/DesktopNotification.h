#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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

// One notice that stays until the user closes it or it is withdrawn, for a
// state that lasts (capture paused, clips not saved). A new one replaces
// the one shown; one withdrawn before the server answered is closed as soon
// as it does. Copies share the notice.
class LastingDesktopNotice {
public:
    explicit LastingDesktopNotice(QDBusConnection bus);

    // `failed` as for `notifyDesktop`.
    void show(const QString& text, std::function<void()> failed);
    void withdraw();

private:
    struct Shown {
        quint64 generation = 0;
        std::optional<uint> id;
    };
    QDBusConnection m_bus;
    std::shared_ptr<Shown> m_shown;
};

// Whether a notification server runs on `bus` or starts when called.
bool hasNotificationServer(const QDBusConnection& bus);

} // namespace pindra
