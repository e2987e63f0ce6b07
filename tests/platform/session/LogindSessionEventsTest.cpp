// Session events from a private bus: main() starts a dbus-daemon of its own,
// and the cases play logind and the screen saver on it.

#include "platform/linux/LogindSessionEvents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>

#include <memory>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using Event = SessionEvents::Event;

// An upper limit for waits that end as soon as their condition holds, not a fixed delay.
constexpr int waitMs = 10000;
// Filled by main() before any case runs; connectNamed reads it.
QString busAddress;

const QString login1 = u"org.freedesktop.login1"_s;
const QString managerPath = u"/org/freedesktop/login1"_s;
const QString managerInterface = u"org.freedesktop.login1.Manager"_s;
const QString sessionInterface = u"org.freedesktop.login1.Session"_s;
const QString ownSession = u"/org/freedesktop/login1/session/_32"_s;
const QString otherSession = u"/org/freedesktop/login1/session/c9"_s;
const QString screenSaver = u"org.freedesktop.ScreenSaver"_s;
const QString screenSaverPath = u"/org/freedesktop/ScreenSaver"_s;

// logind's manager and the session: the calls the watcher makes.
class FakeLogind final : public QDBusVirtualObject {
public:
    // Kept so that SetUp can check which session the watcher asked for.
    QStringList getSessionArguments;
    bool sessionActive = true;

    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt D-Bus that the call was answered here; any other call is left
    // unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == u"GetSession") {
            getSessionArguments << message.arguments().value(0).toString();
            // The reply has to carry an object path, which is a D-Bus type of its own and not a
            // string.
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(ownSession))));
            return true;
        }
        // The property name is not looked at: every Get on the own session answers with
        // sessionActive, wrapped in a variant as the Properties interface demands.
        if (message.member() == u"Get" && message.path() == ownSession) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(sessionActive))));
            return true;
        }
        return false;
    }
};

// Qt hands back the existing connection when a name is already in use, so callers add a suffix
// that differs for each case.
QDBusConnection connectNamed(const QString& name)
{
    return QDBusConnection::connectToBus(busAddress, name);
}

class LogindSessionEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts across all cases in the process: the first uses logind1, saver1 and watcher1, the
        // second logind2 and so on.
        static int round = 0;
        m_suffix = QString::number(++round);
        m_logind = std::make_unique<QDBusConnection>(connectNamed(u"logind"_s + m_suffix));
        m_saver = std::make_unique<QDBusConnection>(connectNamed(u"saver"_s + m_suffix));
        m_watcherBus = std::make_unique<QDBusConnection>(connectNamed(u"watcher"_s + m_suffix));
        ASSERT_TRUE(m_logind->isConnected() && m_saver->isConnected() && m_watcherBus->isConnected());
        // The service and its object have to be there before the watcher is made below, or its
        // GetSession call would find nobody to answer.
        ASSERT_TRUE(m_logind->registerService(login1));
        // SubPath also sends calls for paths below the manager's to the fake, which is how it
        // answers for ownSession.
        ASSERT_TRUE(m_logind->registerVirtualObject(managerPath, &m_fake, QDBusConnection::SubPath));
        ASSERT_TRUE(m_saver->registerService(screenSaver));

        // The watcher's connection stands for both the system and the session bus.
        m_events = std::make_unique<LogindSessionEvents>(*m_watcherBus, *m_watcherBus);
        m_events->observe(&m_context, [this](Event event) { m_received << event; });
        // The path stays empty until the reply to GetSession has come in, and waiting this way
        // keeps the event loop running meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_events->sessionPath().isEmpty(); }, waitMs));
        EXPECT_EQ(m_events->sessionPath(), ownSession);
        EXPECT_EQ(m_fake.getSessionArguments, QStringList{u"auto"_s});
        // Without this a case could send its first signal before the bus knows to pass it to the
        // watcher.
        roundTrip(*m_watcherBus);
    }

    void TearDown() override
    {
        // The watcher goes first, while its connection and the list its observer writes to still
        // exist.
        m_events.reset();
        for (const QString& name : {u"logind"_s, u"saver"_s, u"watcher"_s, u"intruder"_s})
            QDBusConnection::disconnectFromBus(name + m_suffix);
    }

    // Once the bus answers, everything sent before it has been handled
    // (the watcher's match rules are in place, signals are on their way).
    static void roundTrip(const QDBusConnection& connection)
    {
        // This call blocks until the bus replies. The name asked about is the bus's own, so the
        // answer is true whenever the bus works.
        ASSERT_TRUE(connection.interface()->isServiceRegistered(u"org.freedesktop.DBus"_s).value());
    }

    static void emitSignal(const QDBusConnection& from, const QString& path, const QString& interface,
                           const QString& name, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        ASSERT_TRUE(from.send(message));
        // Waiting after each signal keeps signals from different connections in the order in which
        // a case sends them.
        roundTrip(from);
    }

    void sleepSignal(bool starting)
    {
        emitSignal(*m_logind, managerPath, managerInterface, u"PrepareForSleep"_s, {starting});
    }

    // The events up to and including the next one.
    QList<Event> eventsUntilOne()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_received.isEmpty(); }, waitMs)) << "no event arrived";
        // The extra 50 ms let an unwanted second event arrive, so that it shows up in the
        // comparison instead of being missed.
        QTest::qWait(50);
        // Leaves the list empty, so a case can call this again and see only newer events.
        return std::exchange(m_received, {});
    }

    QString m_suffix;
    FakeLogind m_fake;
    std::unique_ptr<QDBusConnection> m_logind;
    std::unique_ptr<QDBusConnection> m_saver;
    std::unique_ptr<QDBusConnection> m_watcherBus;
    std::unique_ptr<LogindSessionEvents> m_events;
    QObject m_context;
    QList<Event> m_received;
};

TEST_F(LogindSessionEventsTest, GoingToSleepSendsDisplaysAsleep)
{
    // False means waking up and must send nothing. It goes out first on the same connection, so if
    // it did cause an event, that event would be in the list along with the expected one.
    sleepSignal(false);
    sleepSignal(true);
    EXPECT_EQ(eventsUntilOne(), QList<Event>{Event::displaysAsleep});
}

TEST_F(LogindSessionEventsTest, LockingTheOwnSessionSendsScreenLocked)
{
    // Two signals that must be ignored come first: a lock of another session and an unlock of the
    // own one.
    emitSignal(*m_logind, otherSession, sessionInterface, u"Lock"_s, {});
    emitSignal(*m_logind, ownSession, sessionInterface, u"Unlock"_s, {});
    emitSignal(*m_logind, ownSession, sessionInterface, u"Lock"_s, {});
    EXPECT_EQ(eventsUntilOne(), QList<Event>{Event::screenLocked});
}

TEST_F(LogindSessionEventsTest, TheSessionBecomingInactiveSendsSessionSwitchedAway)
{
    const QString properties = u"org.freedesktop.DBus.Properties"_s;
    const auto changed = [&](const QString& interface, const QVariantMap& values, const QStringList& invalidated = {}) {
        // The arguments follow PropertiesChanged: the interface, the new values, then the names of
        // properties that changed without a value being sent. fromValue keeps the map and the
        // string list in their D-Bus types.
        emitSignal(*m_logind, ownSession, properties, u"PropertiesChanged"_s,
                   {interface, QVariant::fromValue(values), QVariant::fromValue(invalidated)});
    };
    // Four changes that must send nothing: Active turning true, another property, another
    // interface and, below, another session.
    changed(sessionInterface, {{u"Active"_s, true}});
    changed(sessionInterface, {{u"IdleHint"_s, false}});
    changed(u"org.example.Other"_s, {{u"Active"_s, false}});
    // Written out in full because the helper above sends from the own session only.
    emitSignal(
        *m_logind, otherSession, properties, u"PropertiesChanged"_s,
        {sessionInterface, QVariant::fromValue(QVariantMap{{u"Active"_s, false}}), QVariant::fromValue(QStringList())});
    changed(sessionInterface, {{u"Active"_s, false}});
    EXPECT_EQ(eventsUntilOne(), QList<Event>{Event::sessionSwitchedAway});

    // Told only that Active changed: its value is asked for.
    m_fake.sessionActive = false;
    // Active is only named here, with no value, so the fake's sessionActive has to be false before
    // this goes out.
    changed(sessionInterface, {}, {u"Active"_s});
    // The session was already inactive after the first half, and a second event is still expected:
    // the watcher reports each such change.
    EXPECT_EQ(eventsUntilOne(), QList<Event>{Event::sessionSwitchedAway});
}

TEST_F(LogindSessionEventsTest, TheScreenSaverStartingSendsScreenLocked)
{
    // The saver stopping comes first and must send nothing; only its start counts as a lock.
    emitSignal(*m_saver, screenSaverPath, screenSaver, u"ActiveChanged"_s, {false});
    emitSignal(*m_saver, screenSaverPath, screenSaver, u"ActiveChanged"_s, {true});
    EXPECT_EQ(eventsUntilOne(), QList<Event>{Event::screenLocked});
}

TEST_F(LogindSessionEventsTest, SignalsFromOthersThanTheServicesAreIgnored)
{
    // This connection owns neither service name. Paths, interfaces and members below are the real
    // ones, so the sender is all that tells them apart.
    const QDBusConnection intruder = connectNamed(u"intruder"_s + m_suffix);
    ASSERT_TRUE(intruder.isConnected());
    emitSignal(intruder, managerPath, managerInterface, u"PrepareForSleep"_s, {true});
    emitSignal(intruder, ownSession, sessionInterface, u"Lock"_s, {});
    emitSignal(intruder, screenSaverPath, screenSaver, u"ActiveChanged"_s, {true});
    // The screen saver's name is on another connection: the intruder's
    // signals were routed before this one.
    roundTrip(*m_watcherBus);
    sleepSignal(true);
    // An accepted sleep signal from the intruder would give this same event, so it would show as a
    // second entry in the list.
    EXPECT_EQ(eventsUntilOne(), QList<Event>{Event::displaysAsleep});
}

TEST_F(LogindSessionEventsTest, ObserversEndWithTheirContext)
{
    QList<Event> late;
    {
        QObject shortLived;
        // The context is destroyed at the end of this block, before the signal is sent.
        m_events->observe(&shortLived, [&](Event event) { late << event; });
    }
    sleepSignal(true);
    EXPECT_EQ(eventsUntilOne(), QList<Event>{Event::displaysAsleep});
    // The fixture's own observer got the event above, so the empty list means this observer was
    // gone, not that no signal came through.
    EXPECT_TRUE(late.isEmpty());
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    // A bus of our own: its address is unique, so parallel runs never meet.
    QProcess daemon;
    // With --nofork the daemon stays the process that terminate() reaches, and --print-address=1
    // makes it write its address to standard output, where it is read below.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" PINDRA_TEST_BUS_CONFIG),
                                                 QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // The address line is also the sign that the bus is ready, so a started process alone is not
    // enough.
    if (!daemon.waitForStarted(10000) || !QTest::qWaitFor([&] { return daemon.canReadLine(); }, 10000)) {
        fprintf(stderr, "Could not start dbus-daemon (is the dbus package installed?)\n");
        return 1;
    }
    pindra::busAddress = QString::fromUtf8(daemon.readLine().trimmed());
    // The result is kept so that the daemon can be stopped before main returns it.
    const int result = RUN_ALL_TESTS();
    daemon.terminate();
    daemon.waitForFinished(10000);
    return result;
}
