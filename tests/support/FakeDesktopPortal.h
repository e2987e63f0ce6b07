#pragma once

// A desktop portal on the test's private session bus, on a connection and a
// thread of its own (the layers wait for some answers on the main thread):
// it answers the portal's calls from a table (each request's Response, each
// interface's version) and records them, so the portal layers are tested
// against the real D-Bus conversation. Set the tables before start().

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace pindra::test {

class FakeDesktopPortal final : public QDBusVirtualObject {
public:
    static inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString portalRoot = QStringLiteral("/org/freedesktop/portal/desktop");

    struct Answer {
        uint response = 0;
        QVariantMap results;
    };
    struct Call {
        QString path;
        QString interface;
        QString method;
        QVariantList arguments; // a{sv} arguments as QVariantMap
    };

    const QString service;
    const QString root;

    // Interfaces offered, with their version; any other is unknown.
    QHash<QString, uint> versions;
    // The Response of each request method; granted with no results when absent.
    QHash<QString, Answer> answers;
    // How long the user takes to answer a request method, in milliseconds.
    QHash<QString, int> delays;
    // What a method that is no request answers; nothing when absent.
    QHash<QString, QVariantList> replies;
    // How long such a method takes to answer, in milliseconds (the real
    // portal handles each call on a thread of its own).
    QHash<QString, int> replyDelays;
    // Runs on the portal's thread after each call is recorded, before it is
    // answered (a stand-in that acts on a call).
    std::function<void(const Call&)> onCall;
    // Reads array arguments of a type the portal defines (a list of structures).
    std::function<QVariant(const QDBusArgument&)> decodeArray;

    // Another desktop service that answers in the same way (the notification
    // server) can take the portal's place.
    explicit FakeDesktopPortal(QString service = portalService, QString root = portalRoot)
        : service(std::move(service))
        , root(std::move(root))
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("fake-portal-") + QUuid::createUuid().toString()))
    {
    }

    ~FakeDesktopPortal() override
    {
        m_bus.unregisterService(service);
        m_bus.unregisterObject(root, QDBusConnection::UnregisterTree);
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    bool start()
    {
        if (!m_bus.isConnected() || !m_bus.registerVirtualObject(root, this, QDBusConnection::SubPath))
            return false;
        m_thread.start();
        moveToThread(&m_thread);
        return m_bus.registerService(service);
    }

    QList<Call> callsOf(const QString& method) const
    {
        const QMutexLocker lock(&m_mutex);
        QList<Call> found;
        for (const Call& call : m_calls) {
            if (call.method == method)
                found << call;
        }
        return found;
    }

    // The most calls of `method` still unanswered when another one came.
    int mostUnanswered(const QString& method) const
    {
        const QMutexLocker lock(&m_mutex);
        return m_mostUnanswered.value(method);
    }

    // Calls a method of another client from the portal's connection,
    // without waiting for the answer.
    void callClient(const QString& service, const QString& path, const QString& interface, const QString& method,
                    const QVariantList& args)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
        call.setArguments(args);
        m_bus.send(call);
    }

    // Sends a signal from the portal.
    void emitSignal(const QString& path, const QString& interface, const QString& name, const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(args);
        m_bus.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QVariantList arguments;
        for (const QVariant& argument : message.arguments())
            arguments << plain(argument);
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            const QString interface = arguments.value(0).toString();
            if (!versions.contains(interface) || arguments.value(1).toString() != QLatin1String("version")) {
                connection.send(message.createErrorReply(QDBusError::UnknownInterface, interface));
                return true;
            }
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(versions.value(interface)))));
            return true;
        }
        {
            const QMutexLocker lock(&m_mutex);
            m_calls << Call{message.path(), message.interface(), message.member(), arguments};
        }
        if (onCall)
            onCall(Call{message.path(), message.interface(), message.member(), arguments});
        if (message.path() == root && !versions.contains(message.interface())) {
            connection.send(message.createErrorReply(QDBusError::UnknownInterface, message.interface()));
            return true;
        }
        const QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.last().toMap();
        if (!options.contains(QStringLiteral("handle_token"))) {
            const QString method = message.member();
            {
                const QMutexLocker lock(&m_mutex);
                m_mostUnanswered[method] = std::max(m_mostUnanswered.value(method), m_unanswered.value(method));
            }
            const QDBusMessage reply = message.createReply(replies.value(method));
            if (replyDelays.value(method) <= 0) {
                connection.send(reply);
                return true;
            }
            ++m_unanswered[method];
            QTimer::singleShot(replyDelays.value(method), this, [this, connection, reply, method] {
                --m_unanswered[method];
                connection.send(reply);
            });
            return true;
        }
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = root + QStringLiteral("/request/") + sender + QLatin1Char('/')
                                + options.value("handle_token").toString();
        // As the real portal: a request or session path in use is refused.
        if (m_paths.contains(request)) {
            connection.send(message.createErrorReply(QDBusError::AccessDenied, request));
            return true;
        }
        m_paths.insert(request);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        Answer answer = answers.value(message.member());
        if (message.member() == QLatin1String("CreateSession") && !answer.results.contains("session_handle")) {
            const QString session = root + QStringLiteral("/session/") + sender + QLatin1Char('/')
                                    + options.value("session_handle_token").toString();
            if (m_paths.contains(session))
                answer = {2, {}};
            else
                answer.results.insert(QStringLiteral("session_handle"), session);
            m_paths.insert(session);
        }
        QTimer::singleShot(delays.value(message.member()), this, [this, request, answer] {
            emitSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                       {answer.response, answer.results});
        });
        return true;
    }

private:
    QVariant plain(const QVariant& value) const
    {
        if (value.metaType() != QMetaType::fromType<QDBusArgument>())
            return value;
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::MapType)
            return qdbus_cast<QVariantMap>(argument);
        if (argument.currentType() == QDBusArgument::ArrayType && decodeArray)
            return decodeArray(argument);
        return value;
    }

    QDBusConnection m_bus;
    QThread m_thread;
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    // Request and session paths handed out, on the portal's thread.
    QSet<QString> m_paths;
    // Calls not yet answered, by method, on the portal's thread.
    QHash<QString, int> m_unanswered;
    QHash<QString, int> m_mostUnanswered;
};

} // namespace pindra::test
