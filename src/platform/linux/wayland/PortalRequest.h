#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace pindra::portal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

// The portal's answers to a request.
constexpr uint granted = 0, cancelled = 1, ended = 2;

using Answer = std::function<void(uint response, const QVariantMap& results)>;

// The interface's version on the bus's portal; 0 when there is no portal
// or it lacks the interface. Waits a moment for the answer.
uint interfaceVersion(const QDBusConnection& bus, const QString& interface);

// Calls a portal method that answers through a Request object's Response
// signal: `options` gets the request's handle token (from `lastToken`) and
// goes last among the arguments. `answer` runs once, with `ended` when the
// call itself failed; never after `owner` is gone.
void request(QDBusConnection bus, QObject* owner, quint64& lastToken, const QString& interface, const QString& method,
             QVariantList arguments, QVariantMap options, Answer answer);

// A session handle token of ours, from `lastToken`.
QString nextToken(quint64& lastToken);

// A handle the portal gives as a string or as an object path.
QString handleText(const QVariant& value);

// One pending request: its Response signal, heard once.
class PendingRequest final : public QObject {
    Q_OBJECT
public:
    PendingRequest(QDBusConnection bus, Answer answer, QObject* parent);
    void listen(const QString& requestPath);
    void fail() { finish(ended, {}); }

public Q_SLOTS:
    void response(uint code, const QVariantMap& results) { finish(code, results); }

private:
    void finish(uint code, const QVariantMap& results);

    QDBusConnection m_bus;
    Answer m_answer;
    QStringList m_paths;
    bool m_done = false;
};

} // namespace pindra::portal
