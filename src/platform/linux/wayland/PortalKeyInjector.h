#pragma once

#include "platform/KeyInjector.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>

namespace pindra {

class Preferences;
class SecretStore;

// Keys sent through the desktop portal's RemoteDesktop interface (keyboard
// only), for Wayland compositors without a virtual keyboard (KDE Plasma,
// GNOME). The first press opens a session: the portal asks the user once,
// and the restore token it gives back lets later sessions start without
// asking. Presses wait in order until the session runs, but a few seconds
// at most: by then the focus may be anywhere, so they are dropped and
// reported through setRefusedHandler (the session still starts, for later
// presses). A refusal (denied, cancelled, no keyboard granted) drops them,
// reports itself the same way, and makes the injector unavailable for the
// rest of the run. Main thread only.
class PortalKeyInjector final : public QObject, public KeyInjector {
    Q_OBJECT
public:
    // Where the restore token is kept between runs.
    struct TokenStore {
        std::function<QString()> load;
        std::function<void(const QString&)> save;
    };

    static inline const QString interface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
    // How long presses wait for the session to run.
    static constexpr int kWaitLimitMs = 3000;

    // The token is a standing consent to send keys: it is kept in the
    // keyring beside the storage key, never in the settings file. A token
    // an older version left in the settings moves to the keyring on the
    // first load and leaves the file once it is there.
    static inline const QString kTokenService = QStringLiteral("com.pindra.app.storage");
    static inline const QString kTokenAccount = QStringLiteral("wayland.remoteDesktopRestoreToken");
    static inline const QString kLegacyTokenKey = QStringLiteral("wayland.remoteDesktopRestoreToken");
    static TokenStore keyringTokens(SecretStore& secrets, Preferences& preferences);

    // None when the bus has no portal with the RemoteDesktop interface.
    static std::unique_ptr<PortalKeyInjector> connect(QDBusConnection bus, TokenStore tokens);

    bool isAvailable() const override { return m_state != State::refused; }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) override;
    bool isReady() const override { return m_state == State::running; }
    void dropWaiting() override;
    // For tests: a shorter wait than kWaitLimitMs.
    void setWaitLimit(int milliseconds) { m_waitLimit.setInterval(milliseconds); }

private Q_SLOTS:
    void sessionClosed();

private:
    enum class State { idle, starting, running, refused };
    struct Key {
        quint32 code;
        bool pressed;
    };
    using Answer = std::function<void(uint response, const QVariantMap& results)>;

    PortalKeyInjector(QDBusConnection bus, TokenStore tokens, uint version);

    void startSession();
    void selectDevices();
    void startDevices();
    void sendKeys();
    void sendNextKey();
    void refuse(const QString& why);
    void waitedTooLong();
    // Calls a portal method that answers through a Request object's
    // Response signal; `options` gets the request's handle token.
    void request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer);

    QDBusConnection m_bus;
    TokenStore m_tokens;
    uint m_version;
    State m_state = State::idle;
    QString m_session;
    std::deque<Key> m_keys;
    // Keys of the running session on their way, each sent once the portal
    // answered the one before.
    std::deque<Key> m_sending;
    bool m_keyUnanswered = false;
    // Runs from the first press that waits.
    QTimer m_waitLimit;
};

} // namespace pindra
