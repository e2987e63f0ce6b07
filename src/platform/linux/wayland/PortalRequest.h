#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace pindra::portal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
// A session the portal opened for us: closed through it.
inline const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// The portal's answers to a request.
constexpr uint granted = 0, cancelled = 1, ended = 2;

using Answer = std::function<void(uint response, const QVariantMap& results)>;

// The interface's version on the bus's portal; 0 when there is no portal
// or it lacks the interface. Waits a moment for the answer.
uint interfaceVersion(const QDBusConnection& bus, const QString& interface);

// Calls a portal method that answers through a Request object's Response
// signal: `options` gets a handle token of its own and goes last among the
// arguments. `answer` runs once, with the Response of this request only,
// or with `ended` when the call itself failed; never after `owner` is gone.
// Given `unanswered`, a call that failed (no portal on the bus, or none
// with the interface) runs it instead of `answer`.
void request(QDBusConnection bus, QObject* owner, const QString& interface, const QString& method,
             QVariantList arguments, QVariantMap options, Answer answer, std::function<void()> unanswered = {});

// A request or session handle token used by nothing else in this process:
// the portal names both after our bus name and the token, so two of our
// objects with one token would get each other's answers, and a second
// session with a token in use is refused.
QString nextToken();

inline const QString applicationId = QStringLiteral("com.pindra.app");

// Makes sure the portal knows this process as "com.pindra.app" before it is
// first asked anything, so its dialogs and lists name Pindra rather than a
// session token: through the host registry where the portal has one, else
// by running in a systemd user scope named after the application, from
// which the portal reads it. Once per process; later calls do nothing.
void identifyApplication(const QDBusConnection& bus);
// The same for a process running in systemd unit `unit`, each time it is
// called; false when it could not be done. A process that runs as a
// service stays in it.
bool identifyApplication(const QDBusConnection& bus, const QString& unit);

// The application id a systemd unit name gives ("app-com.pindra.app-42.scope"
// and the like); empty for a unit no application was started in.
QString applicationIdOfUnit(const QString& unit);

// A handle the portal gives as a string or as an object path.
QString handleText(const QVariant& value);

// One pending request: its Response signal, heard once.
class PendingRequest final : public QObject {
    Q_OBJECT
public:
    PendingRequest(QDBusConnection bus, Answer answer, QObject* parent, std::function<void()> unanswered = {});
    void listen(const QString& requestPath);
    void fail();

public Q_SLOTS:
    void response(uint code, const QVariantMap& results) { finish(code, results); }

private:
    void finish(uint code, const QVariantMap& results);

    QDBusConnection m_bus;
    Answer m_answer;
    std::function<void()> m_unanswered;
    QStringList m_paths;
    bool m_done = false;
};

} // namespace pindra::portal
