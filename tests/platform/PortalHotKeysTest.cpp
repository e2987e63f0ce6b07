/*
 * Runs PortalHotKeys, PortalKeyInjector and the application id functions against fake D-Bus
 * services. A test sets the interface versions and prepared answers, starts the fake, connects and
 * registers keys, then waits for desktopAnswered. Registrations are accepted at once and go out
 * together in one BindShortcuts call when the event loop runs, so only that signal tells whether
 * the keys work. The calls the fake recorded then show what was asked of the portal, and Activated
 * signals sent from it have to come back as pressed.
 */
#include "platform/linux/wayland/PortalHotKeys.h"

#include "platform/linux/wayland/PortalKeyInjector.h"
#include "platform/linux/wayland/PortalRequest.h"

#include "support/FakeDesktopPortal.h"

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using test::FakeDesktopPortal;

// An upper limit: a wait ends as soon as its signal or condition comes, so only a failing test
// takes this long.
constexpr int hotKeysWaitMs = 5000;
const QString kGlobalShortcuts = u"org.freedesktop.portal.GlobalShortcuts"_s;
// Key codes as registerHotKey() takes them: in TheUsersAnswerDecides kV is offered as "v" and k1
// as "1".
constexpr quint32 kV = 9, k1 = 18, kI = 34;

// Holds the fake portal of a test. The test's PortalHotKeys is a local variable, so it is
// destroyed before the portal it talks to.
class PortalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QtDBus can only read and write its own types until others are registered; the list needs
        // this as well as its element.
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
    }

    ::testing::AssertionResult startPortal(const FakeDesktopPortal::Answer& bind)
    {
        portal = std::make_unique<FakeDesktopPortal>();
        portal->versions.insert(kGlobalShortcuts, 1);
        portal->answers.insert(u"BindShortcuts"_s, bind);
        // An array of structs arrives as a raw QDBusArgument. It is decoded into a typed list
        // here, since bindings() takes it out with value(), which gives an empty list for any
        // other type.
        portal->decodeArray = [](const QDBusArgument& argument) {
            return QVariant::fromValue(qdbus_cast<QList<PortalShortcut>>(argument));
        };
        if (!portal->start())
            return ::testing::AssertionFailure() << "no private session bus";
        return ::testing::AssertionSuccess();
    }

    // Returns null when the portal is missing or lacks the interface, so tests check the result
    // before using it. The callback supplies the description of each shortcut, such as "action 1"
    // for identifier 1.
    std::unique_ptr<PortalHotKeys> connect()
    {
        return PortalHotKeys::connect(QDBusConnection::sessionBus(),
                                      [](quint32 identifier) { return u"action %1"_s.arg(identifier); });
    }

    // The shortcuts of each BindShortcuts call, in order.
    QList<QList<PortalShortcut>> bindings() const
    {
        // In a BindShortcuts call argument 0 is the session and argument 1 the list of shortcuts.
        QList<QList<PortalShortcut>> all;
        for (const auto& call : portal->callsOf(u"BindShortcuts"_s))
            all << call.arguments.value(1).value<QList<PortalShortcut>>();
        return all;
    }

    std::unique_ptr<FakeDesktopPortal> portal;
};

// The answer of a user who agrees: response code 0 and the bound shortcuts. Their ids are the
// identifiers in decimal, and the trigger descriptions are the desktop's own wording, which
// desktopTrigger() has to return in place of the trigger that was offered.
const FakeDesktopPortal::Answer kGranted{
    0,
    {{u"shortcuts"_s,
      QVariant::fromValue(QList<PortalShortcut>{{u"1"_s, {{u"trigger_description"_s, u"Meta+Shift+V"_s}}},
                                                {u"101"_s, {{u"trigger_description"_s, u"Ctrl+Meta+1"_s}}}})}}};

TEST_F(PortalHotKeysTest, TheUsersAnswerDecides)
{
    struct Case {
        const char* name;
        FakeDesktopPortal::Answer bind;
        bool granted;
    };
    const std::vector<Case> cases{
        {"granted", kGranted, true}, {"denied", {2, {}}, false}, {"cancelled", {1, {}}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // startPortal() makes the new fake before its assignment destroys the old one, so the old
        // one is removed first to keep two from existing at once.
        portal.reset();
        ASSERT_TRUE(startPortal(c.bind));
        const auto keys = connect();
        ASSERT_TRUE(keys);
        // Watches from before the first registration, so the answer cannot be missed.
        QSignalSpy answered(keys.get(), &HotKeys::desktopAnswered);
        // Accepted before the user has answered, even in the cases that end in a refusal. The
        // modifiers show up in the offered triggers below: 0x300 becomes SHIFT+LOGO and 0x1100
        // becomes CTRL+LOGO, the bit they share, 0x100, being LOGO.
        EXPECT_EQ(keys->registerHotKey(kV, 0x300, 1).status, HotKeys::statusOk);
        EXPECT_EQ(keys->registerHotKey(k1, 0x1100, 101).status, HotKeys::statusOk);
        ASSERT_TRUE(answered.wait(hotKeysWaitMs));

        // The stored keys were offered as the preferred triggers, in one call.
        const QList<PortalShortcut> offered{
            {u"1"_s, {{u"description"_s, u"action 1"_s}, {u"preferred_trigger"_s, u"SHIFT+LOGO+v"_s}}},
            {u"101"_s, {{u"description"_s, u"action 101"_s}, {u"preferred_trigger"_s, u"CTRL+LOGO+1"_s}}}};
        // Two registrations but a single entry in bindings(): both went out in one call.
        EXPECT_EQ(bindings(), QList<QList<PortalShortcut>>{offered});
        EXPECT_EQ(keys->isAvailable(), c.granted);
        EXPECT_EQ(keys->desktopTrigger(1), c.granted ? std::optional<QString>(u"Meta+Shift+V"_s) : std::nullopt);
        if (!c.granted) {
            // Once the desktop has refused, a new key is turned down at once instead of being
            // offered again.
            EXPECT_EQ(keys->registerHotKey(kI, 0xA00, 4).status, HotKeys::statusUnavailable);
        }
    }
}

// Plasma 5.27's portal answers success and binds nothing: no key would
// work, so the desktop's own bindings are needed, as with no portal.
TEST_F(PortalHotKeysTest, AnAnswerThatBindsNothingIsNoPortal)
{
    // The list may be missing from the answer or be there and empty; both have to count as nothing
    // bound.
    for (const QVariantMap& results :
         {QVariantMap{}, QVariantMap{{u"shortcuts"_s, QVariant::fromValue(QList<PortalShortcut>{})}}}) {
        SCOPED_TRACE(results.isEmpty() ? "no list" : "an empty list");
        portal.reset();
        ASSERT_TRUE(startPortal({0, results}));
        const auto keys = connect();
        ASSERT_TRUE(keys);
        QSignalSpy answered(keys.get(), &HotKeys::desktopAnswered);
        EXPECT_EQ(keys->registerHotKey(kV, 0x300, 1).status, HotKeys::statusOk);
        ASSERT_TRUE(answered.wait(hotKeysWaitMs));
        EXPECT_FALSE(keys->isAvailable());
        EXPECT_EQ(keys->desktopTrigger(1), std::nullopt);
        EXPECT_EQ(keys->registerHotKey(kI, 0xA00, 4).status, HotKeys::statusUnavailable);
        // The call to close the session reaches the fake some time after the signal, so it is
        // waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !portal->callsOf(u"Close"_s).isEmpty(); }, hotKeysWaitMs))
            << "the useless session is closed";
    }
}

// Where the portal offers both interfaces (Plasma, GNOME 48, Hyprland) the
// hot keys and the keyboard each get sessions and requests of their own:
// the portal refuses a session whose token is in use.
TEST_F(PortalHotKeysTest, HotKeysAndTheKeyboardShareOnePortal)
{
    // Set up by hand because startPortal() offers only the shortcuts interface.
    portal = std::make_unique<FakeDesktopPortal>();
    portal->versions.insert(kGlobalShortcuts, 1);
    portal->versions.insert(PortalKeyInjector::interface, 2);
    portal->answers.insert(u"BindShortcuts"_s, kGranted);
    portal->answers.insert(u"Start"_s, {0, {{u"devices"_s, 1u}}});
    portal->decodeArray = [](const QDBusArgument& argument) {
        return QVariant::fromValue(qdbus_cast<QList<PortalShortcut>>(argument));
    };
    ASSERT_TRUE(portal->start());

    const auto keys = connect();
    ASSERT_TRUE(keys);
    QSignalSpy answered(keys.get(), &HotKeys::desktopAnswered);
    keys->registerHotKey(kV, 0x300, 1);
    ASSERT_TRUE(answered.wait(hotKeysWaitMs));
    int refusals = 0;
    const auto injector = PortalKeyInjector::connect(QDBusConnection::sessionBus(), {});
    ASSERT_TRUE(injector);
    // A refusal also ends the wait below, so a failing run does not use up the whole time limit.
    injector->setRefusedHandler([&] { ++refusals; });
    injector->press(Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V takes four notifications: a press and a release for each of the two keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->callsOf(u"NotifyKeyboardKeycode"_s).size() == 4 || refusals > 0; },
                                hotKeysWaitMs));
    EXPECT_EQ(refusals, 0);
    EXPECT_TRUE(keys->isAvailable());
    EXPECT_EQ(keys->desktopTrigger(1), std::optional<QString>(u"Meta+Shift+V"_s));

    QStringList tokens;
    for (const QString& method : {u"CreateSession"_s, u"BindShortcuts"_s, u"SelectDevices"_s, u"Start"_s}) {
        for (const auto& call : portal->callsOf(method)) {
            // The options are the last argument of all four methods, whatever comes before them.
            const QVariantMap options = call.arguments.last().toMap();
            tokens << options.value(u"handle_token"_s).toString();
            if (options.contains(u"session_handle_token"_s))
                tokens << u"session "_s + options.value(u"session_handle_token"_s).toString();
        }
    }
    // CreateSession is called twice, once for the hot keys and once for the keyboard, with a
    // request and a session token each, which makes four. BindShortcuts, SelectDevices and Start
    // add one request token each: 4 + 3 = 7. A set of the same size means that none was used
    // twice.
    EXPECT_EQ(tokens.size(), 7);
    EXPECT_EQ(QSet<QString>(tokens.cbegin(), tokens.cend()).size(), tokens.size()) << tokens.join(u' ').toStdString();
}

TEST_F(PortalHotKeysTest, PressesOfTheSessionsShortcutsArePassedOn)
{
    ASSERT_TRUE(startPortal(kGranted));
    const auto keys = connect();
    ASSERT_TRUE(keys);
    QSignalSpy answered(keys.get(), &HotKeys::desktopAnswered);
    QSignalSpy pressed(keys.get(), &HotKeys::pressed);
    keys->registerHotKey(kV, 0x300, 1);
    ASSERT_TRUE(answered.wait(hotKeysWaitMs));
    // The fake chose the session's path, so it is read back from the call that used it.
    const auto session = portal->callsOf(u"BindShortcuts"_s).value(0).arguments.value(0).value<QDBusObjectPath>();
    ASSERT_FALSE(session.path().isEmpty());

    const auto activate = [&](const QDBusObjectPath& from, const QString& id) {
        portal->emitSignal(FakeDesktopPortal::portalRoot, kGlobalShortcuts, u"Activated"_s,
                           {QVariant::fromValue(from), id, qulonglong(1), QVariantMap()});
    };
    // The two signals to be ignored go first: a known id from a foreign session, then an unknown
    // id from our own. D-Bus keeps their order, so when the third one arrives as a press, the
    // others have been handled already.
    activate(QDBusObjectPath(u"/org/freedesktop/portal/desktop/session/other/x"_s), u"1"_s);
    activate(session, u"7"_s);
    activate(session, u"1"_s);
    ASSERT_TRUE(pressed.wait(hotKeysWaitMs));
    // Leaves time for a press too many to show up before they are counted.
    QTest::qWait(100);
    ASSERT_EQ(pressed.size(), 1) << "only our session's known shortcuts count";
    EXPECT_EQ(pressed.first().first().toUInt(), 1u);
}

TEST_F(PortalHotKeysTest, OnlyAChangedSetIsBoundAgainInANewSession)
{
    ASSERT_TRUE(startPortal(kGranted));
    const auto keys = connect();
    ASSERT_TRUE(keys);
    QSignalSpy answered(keys.get(), &HotKeys::desktopAnswered);
    const auto cursor = keys->registerHotKey(kV, 0x300, 1);
    ASSERT_TRUE(answered.wait(hotKeysWaitMs));

    // A conflict check: registered and let go before the loop turns.
    EXPECT_EQ(keys->registerHotKey(kV, 0x300, 999).status, HotKeys::statusTaken);
    // This combination is free, so a ref comes back, and it is given up again before any call to
    // the portal.
    const auto check = keys->registerHotKey(kI, 0x1100, 999);
    ASSERT_TRUE(check.ref);
    keys->unregisterHotKey(*check.ref);
    // Long enough for a needless second binding to reach the fake; the set is the same as before
    // the check, so there must be none.
    QTest::qWait(200);
    EXPECT_EQ(bindings().size(), 1);

    // Both changes happen before the loop turns, so they lead to one new binding that holds only
    // identifier 4.
    keys->unregisterHotKey(*cursor.ref);
    keys->registerHotKey(kI, 0xA00, 4);
    ASSERT_TRUE(answered.wait(hotKeysWaitMs));
    ASSERT_EQ(bindings().size(), 2);
    EXPECT_EQ(bindings().last().size(), 1);
    EXPECT_EQ(bindings().last().first().id, u"4"_s);
    // Two sessions were made and one closed, so the current one is still open.
    EXPECT_EQ(portal->callsOf(u"CreateSession"_s).size(), 2);
    EXPECT_EQ(portal->callsOf(u"Close"_s).size(), 1) << "the old session is closed";
}

TEST_F(PortalHotKeysTest, NoPortalIsNoHotKeys)
{
    EXPECT_FALSE(connect());
    // This portal is running but has no GlobalShortcuts version, which has to count the same as no
    // portal.
    portal = std::make_unique<FakeDesktopPortal>();
    ASSERT_TRUE(portal->start());
    EXPECT_FALSE(connect());
}

// The portal (1.16) reads the application id of a host program from the
// systemd unit it runs in.
TEST(PortalApplicationIdTest, ReadFromTheUnitAsThePortalDoes)
{
    // The id is what remains without "app-", a launcher's name such as "gnome-" or "flatpak-", and
    // the ending "-4242.scope" or "@autostart.service". The other units give no id, among them
    // "app-pindra-1.scope", which has the right form but no dotted name in it.
    const std::vector<std::pair<QString, QString>> cases{
        {u"app-com.pindra.app-4242.scope"_s, u"com.pindra.app"_s},
        {u"app-gnome-com.pindra.app-4242.scope"_s, u"com.pindra.app"_s},
        {u"app-com.pindra.app@autostart.service"_s, u"com.pindra.app"_s},
        {u"app-flatpak-org.gnome.Builder-77.scope"_s, u"org.gnome.Builder"_s},
        {u"session-2.scope"_s, QString()},
        {u"vte-spawn-0b1c.scope"_s, QString()},
        {u"app-pindra-1.scope"_s, QString()},
        {QString(), QString()},
    };
    for (const auto& [unit, id] : cases)
        EXPECT_EQ(portal::applicationIdOfUnit(unit), id) << unit.toStdString();
}

// Outside a unit of its own, Pindra asks the systemd user manager for one
// before the portal first hears from it; a portal with the host registry is
// told the id instead.
TEST(PortalApplicationIdTest, AProcessOutsideItsOwnUnitGetsOne)
{
    // unit is the one the process is said to run in; scopes and registrations are how many calls
    // the fake systemd and the fake portal should receive.
    struct Case {
        const char* name;
        QString unit;
        bool registry;
        int scopes;
        int registrations;
    };
    const std::vector<Case> cases{
        {"a terminal's scope", u"vte-spawn-0b1c.scope"_s, false, 1, 0},
        {"its own scope", u"app-com.pindra.app-12.scope"_s, false, 0, 0},
        {"a service of the user's", u"pindra.service"_s, false, 0, 0},
        {"a portal with the registry", u"vte-spawn-0b1c.scope"_s, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same fake class under another service name and path plays the systemd user manager.
        FakeDesktopPortal systemd(u"org.freedesktop.systemd1"_s, u"/org/freedesktop/systemd1"_s);
        systemd.versions.insert(u"org.freedesktop.systemd1.Manager"_s, 1);
        systemd.replies.insert(u"StartTransientUnit"_s,
                               {QVariant::fromValue(QDBusObjectPath(u"/org/freedesktop/systemd1/job/1"_s))});
        ASSERT_TRUE(systemd.start());
        FakeDesktopPortal desktop;
        if (c.registry)
            desktop.versions.insert(u"org.freedesktop.host.portal.Registry"_s, 1);
        ASSERT_TRUE(desktop.start());

        // True means that the portal can tell the application's id, also when nothing had to be
        // done because the scope was right already. In the service case it is false, and neither a
        // scope nor a registration is asked for.
        EXPECT_EQ(portal::identifyApplication(QDBusConnection::sessionBus(), c.unit), !c.unit.endsWith(u".service"_s));
        const auto scopes = systemd.callsOf(u"StartTransientUnit"_s);
        ASSERT_EQ(scopes.size(), c.scopes);
        if (!scopes.isEmpty()) {
            // With process id 4242 the name is "app-com.pindra.app-4242.scope". The next check
            // reads the id back out of it, so the name made here and the parser have to change
            // together.
            EXPECT_EQ(scopes[0].arguments.value(0).toString(),
                      u"app-com.pindra.app-%1.scope"_s.arg(QCoreApplication::applicationPid()));
            EXPECT_EQ(portal::applicationIdOfUnit(scopes[0].arguments.value(0).toString()), u"com.pindra.app"_s);
        }
        const auto registrations = desktop.callsOf(u"Register"_s);
        ASSERT_EQ(registrations.size(), c.registrations);
        if (!registrations.isEmpty()) {
            EXPECT_EQ(registrations[0].arguments.value(0).toString(), u"com.pindra.app"_s);
        }
    }
}

} // namespace
} // namespace pindra
