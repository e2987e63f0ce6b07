/*
 * Carries calls to the desktop portal over D-Bus: blocking ones to read an interface's version and
 * to make the application known, asynchronous ones for methods whose result comes later as a
 * signal. request() creates a PendingRequest, lets it listen on the path worked out from the bus
 * name and a fresh token, and only then sends the call. The Response signal and a failed call both
 * end in finish(), which lets a single answer through and has the object deleted.
 * identifyApplication() tries the registry, then the present unit's name, then a new systemd
 * scope.
 */
#include "platform/linux/wayland/PortalRequest.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QRegularExpression>

#include <atomic>

namespace pindra::portal {

using namespace Qt::StringLiterals;

namespace {

// Limits each blocking call here, not just the version query: identifyApplication() can make two
// in a row and so hold its thread for about 2 seconds.
constexpr int kVersionWaitMs = 1000;
const QString kRequestInterface = u"org.freedesktop.portal.Request"_s;
const QString kRegistryInterface = u"org.freedesktop.host.portal.Registry"_s;

// One property of a systemd unit, (sv), and the auxiliary units of
// StartTransientUnit, (sa(sv)), of which none are passed.
struct UnitProperty {
    QString name;
    QDBusVariant value;
};
struct AuxiliaryUnit {
    QString name;
    QList<UnitProperty> properties;
};

// The order of the fields written here gives the D-Bus signature (sv), so it must match what
// systemd expects and what the reading operator takes out.
QDBusArgument& operator<<(QDBusArgument& argument, const UnitProperty& property)
{
    argument.beginStructure();
    argument << property.name << property.value;
    argument.endStructure();
    return argument;
}

// Needed even though units are only sent: qDBusRegisterMetaType() requires both directions.
const QDBusArgument& operator>>(const QDBusArgument& argument, UnitProperty& property)
{
    argument.beginStructure();
    argument >> property.name >> property.value;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const AuxiliaryUnit& unit)
{
    argument.beginStructure();
    argument << unit.name << unit.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AuxiliaryUnit& unit)
{
    argument.beginStructure();
    argument >> unit.name >> unit.properties;
    argument.endStructure();
    return argument;
}

// The systemd unit this process runs in, from its cgroup; empty outside
// systemd.
QString currentUnit()
{
    // Read whole below: files in /proc report size 0, so a loop until atEnd() would stop before
    // the first line.
    QFile file(u"/proc/self/cgroup"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The cgroup v2 entry. "0::/user.slice/app-com.pindra.app-42.scope" loses its first three
        // characters, and the part after the last slash, "app-com.pindra.app-42.scope", is the
        // unit.
        if (line.startsWith("0::"))
            return QString::fromUtf8(line.mid(3)).section(u'/', -1);
    }
    return {};
}

} // namespace

// Reads the `version` property. No connection, an error, a timeout or a value that is not a number
// all give 0, which callers take as "not there".
uint interfaceVersion(const QDBusConnection& bus, const QString& interface)
{
    if (!bus.isConnected())
        return 0;
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << interface << u"version"_s;
    const QDBusMessage reply = bus.call(get, QDBus::Block, kVersionWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    // Properties.Get wraps its result in a D-Bus variant, hence the two steps to the number.
    return reply.arguments().first().value<QDBusVariant>().variant().toUInt();
}

// One counter serves session and request tokens alike: "pindra1", "pindra2" and so on. The atomic
// increment keeps them distinct across threads.
QString nextToken()
{
    static std::atomic<quint64> last = 0;
    return u"pindra%1"_s.arg(++last);
}

QString applicationIdOfUnit(const QString& unit)
{
    // As the portal itself reads it: "app-", an optional launcher name, the
    // id (three dotted parts at least), an optional instance or random part.
    static const QRegularExpression pattern(
        u"^app-(?:[[:alnum:]]+-)?(.+?\\..+?\\..+?)(?:[@-][[:alnum:]]*)?(?:-autostart)?(?:\\.scope|\\.service|\\.slice)$"_s);
    // For "app-com.pindra.app-42.scope" the id is captured as "com.pindra.app", with "-42" taken
    // as the random part; "app-gnome-com.pindra.app-42.scope" gives the same, "gnome-" being the
    // launcher. "app-foo.scope" has too few dots and gives an empty string.
    const QRegularExpressionMatch match = pattern.match(unit);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool identifyApplication(const QDBusConnection& bus, const QString& unit)
{
    if (!bus.isConnected())
        return false;
    // Where the registry exists its answer is final: a failed Register does not fall through to
    // the scope.
    if (interfaceVersion(bus, kRegistryInterface) > 0) {
        QDBusMessage registration = QDBusMessage::createMethodCall(service, path, kRegistryInterface, u"Register"_s);
        registration << applicationId << QVariantMap();
        return bus.call(registration, QDBus::Block, kVersionWaitMs).type() == QDBusMessage::ReplyMessage;
    }
    if (applicationIdOfUnit(unit) == applicationId)
        return true;
    // A service's main process that left it would look to systemd as if it
    // had ended, which a service set to restart answers with another Pindra.
    if (unit.endsWith(u".service")) {
        logInfo(u"The desktop portal may not know Pindra by its name: it runs as the service %1"_s.arg(unit));
        return false;
    }
    // QtDBus can marshal these types only once they are registered, so this comes before the call
    // is sent.
    qDBusRegisterMetaType<UnitProperty>();
    qDBusRegisterMetaType<QList<UnitProperty>>();
    qDBusRegisterMetaType<AuxiliaryUnit>();
    qDBusRegisterMetaType<QList<AuxiliaryUnit>>();
    // Unsigned, because PIDs is sent as a list of 32-bit unsigned numbers.
    const auto pid = uint(QCoreApplication::applicationPid());
    const QList<UnitProperty> properties{
        {u"Description"_s, QDBusVariant(u"Pindra"_s)},
        {u"PIDs"_s, QDBusVariant(QVariant::fromValue(QList<uint>{pid}))},
    };
    QDBusMessage start = QDBusMessage::createMethodCall(u"org.freedesktop.systemd1"_s, u"/org/freedesktop/systemd1"_s,
                                                        u"org.freedesktop.systemd1.Manager"_s, u"StartTransientUnit"_s);
    // Process 42 asks for "app-com.pindra.app-42.scope", a name applicationIdOfUnit() reads back
    // as the application id. The mode "fail" has systemd refuse the job rather than replace a
    // conflicting one already queued.
    start << u"app-%1-%2.scope"_s.arg(applicationId).arg(pid) << u"fail"_s << QVariant::fromValue(properties)
          << QVariant::fromValue(QList<AuxiliaryUnit>());
    const QDBusMessage reply = bus.call(start, QDBus::Block, kVersionWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        logInfo(u"The desktop portal may not know Pindra by its name: no scope of its own (%1)"_s.arg(
            reply.errorMessage()));
        return false;
    }
    return true;
}

void identifyApplication(const QDBusConnection& bus)
{
    static bool done = false;
    if (done)
        return;
    // Set before the attempt, so a failed one is not repeated and its blocking calls are not paid
    // for again.
    done = true;
    identifyApplication(bus, currentUnit());
}

// A missing value gives an empty string, which callers can test as "no handle".
QString handleText(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

PendingRequest::PendingRequest(QDBusConnection bus, Answer answer, QObject* parent, std::function<void()> unanswered)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_answer(std::move(answer))
    , m_unanswered(std::move(unanswered))
{
}

// Ends the request without a Response. With `unanswered` given, it takes the place of the answer
// and finish() runs it; otherwise the answer gets `ended`. Once the request is done, nothing is
// swapped or run.
void PendingRequest::fail()
{
    if (m_unanswered && !m_done)
        m_answer = [unanswered = std::move(m_unanswered)](uint, const QVariantMap&) { unanswered(); };
    finish(ended, {});
}

// Called before the call with the expected path and again with the path the portal returned.
// Usually they are equal, and the second call must do nothing, or the signal would be connected
// twice.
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
    // Set before the answer runs, so that a second Response or a later fail() is ignored.
    m_done = true;
    for (const QString& requestPath : std::as_const(m_paths))
        m_bus.disconnect(service, requestPath, kRequestInterface, u"Response"_s, this,
                         SLOT(response(uint, QVariantMap)));
    // Not deleted at once, since this can run inside the object's own slot or a signal of its
    // child watcher.
    deleteLater();
    m_answer(code, results);
}

void request(QDBusConnection bus, QObject* owner, const QString& interface, const QString& method,
             QVariantList arguments, QVariantMap options, Answer answer, std::function<void()> unanswered)
{
    const QString token = nextToken();
    options.insert(u"handle_token"_s, token);
    arguments << options;
    // Owned by `owner` and otherwise deleted by finish(). No time limit is set on the Response, as
    // the user may take long over a dialog.
    auto* pending = new PendingRequest(bus, std::move(answer), owner, std::move(unanswered));
    // The portal names the request after our name on the bus and the token;
    // listening before the call hears an answer that comes at once.
    QString sender = bus.baseService().mid(1);
    // The bus name ":1.42" has lost its colon and now becomes "1_42", so with token "pindra7" the
    // path ends in "/request/1_42/pindra7".
    sender.replace(u'.', u'_');
    pending->listen(path + u"/request/"_s + sender + u'/' + token);

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    // A child of `pending`: if the Response comes first and the request is deleted, the watcher
    // goes with it and its handler does not touch a dead object.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), pending);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, pending, [pending, watcher, method] {
        // Success here means just that the portal took the request; the outcome still comes
        // through Response.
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
