#include "platform/linux/wayland/PortalRequest.h"

#include "platform/Log.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace pindra::portal {

using namespace Qt::StringLiterals;

namespace {

constexpr int kVersionWaitMs = 1000;
const QString kRequestInterface = u"org.freedesktop.portal.Request"_s;

} // namespace

uint interfaceVersion(const QDBusConnection& bus, const QString& interface)
{
    if (!bus.isConnected())
        return 0;
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << interface << u"version"_s;
    const QDBusMessage reply = bus.call(get, QDBus::Block, kVersionWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().first().value<QDBusVariant>().variant().toUInt();
}

QString nextToken(quint64& lastToken)
{
    return u"pindra%1"_s.arg(++lastToken);
}

QString handleText(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

PendingRequest::PendingRequest(QDBusConnection bus, Answer answer, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_answer(std::move(answer))
{
}

void PendingRequest::listen(const QString& requestPath)
{
    if (m_done || m_paths.contains(requestPath))
        return;
    m_paths << requestPath;
    m_bus.connect(service, requestPath, kRequestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
}

void PendingRequest::finish(uint code, const QVariantMap& results)
{
    if (m_done)
        return;
    m_done = true;
    for (const QString& requestPath : std::as_const(m_paths))
        m_bus.disconnect(service, requestPath, kRequestInterface, u"Response"_s, this,
                         SLOT(response(uint, QVariantMap)));
    deleteLater();
    m_answer(code, results);
}

void request(QDBusConnection bus, QObject* owner, quint64& lastToken, const QString& interface, const QString& method,
             QVariantList arguments, QVariantMap options, Answer answer)
{
    const QString token = nextToken(lastToken);
    options.insert(u"handle_token"_s, token);
    arguments << options;
    auto* pending = new PendingRequest(bus, std::move(answer), owner);
    // The portal names the request after our name on the bus and the token;
    // listening before the call hears an answer that comes at once.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    pending->listen(path + u"/request/"_s + sender + u'/' + token);

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), pending);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, pending, [pending, watcher, method] {
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        watcher->deleteLater();
        if (reply.isError()) {
            logError(u"The desktop portal refused %1: %2"_s.arg(method, reply.error().message()));
            pending->fail();
            return;
        }
        // Older portals name the request otherwise.
        pending->listen(reply.value().path());
    });
}

} // namespace pindra::portal
