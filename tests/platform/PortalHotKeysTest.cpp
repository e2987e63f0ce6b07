#include "platform/linux/wayland/PortalHotKeys.h"

#include "support/FakeDesktopPortal.h"

#include <QDBusMetaType>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using test::FakeDesktopPortal;

constexpr int kWaitMs = 5000;
const QString kGlobalShortcuts = u"org.freedesktop.portal.GlobalShortcuts"_s;
constexpr quint32 kV = 9, k1 = 18, kI = 34;

class PortalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
    }

    ::testing::AssertionResult startPortal(const FakeDesktopPortal::Answer& bind)
    {
        portal = std::make_unique<FakeDesktopPortal>();
        portal->versions.insert(kGlobalShortcuts, 1);
        portal->answers.insert(u"BindShortcuts"_s, bind);
        portal->decodeArray = [](const QDBusArgument& argument) {
            return QVariant::fromValue(qdbus_cast<QList<PortalShortcut>>(argument));
        };
        if (!portal->start())
            return ::testing::AssertionFailure() << "no private session bus";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<PortalHotKeys> connect()
    {
        return PortalHotKeys::connect(QDBusConnection::sessionBus(),
                                      [](quint32 identifier) { return u"action %1"_s.arg(identifier); });
    }

    // The shortcuts of each BindShortcuts call, in order.
    QList<QList<PortalShortcut>> bindings() const
    {
        QList<QList<PortalShortcut>> all;
        for (const auto& call : portal->callsOf(u"BindShortcuts"_s))
            all << call.arguments.value(1).value<QList<PortalShortcut>>();
        return all;
    }

    std::unique_ptr<FakeDesktopPortal> portal;
};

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
        portal.reset();
        ASSERT_TRUE(startPortal(c.bind));
        const auto keys = connect();
        ASSERT_TRUE(keys);
        QSignalSpy answered(keys.get(), &HotKeys::desktopAnswered);
        EXPECT_EQ(keys->registerHotKey(kV, 0x300, 1).status, HotKeys::statusOk);
        EXPECT_EQ(keys->registerHotKey(k1, 0x1100, 101).status, HotKeys::statusOk);
        ASSERT_TRUE(answered.wait(kWaitMs));

        // The stored keys were offered as the preferred triggers, in one call.
        const QList<PortalShortcut> offered{
            {u"1"_s, {{u"description"_s, u"action 1"_s}, {u"preferred_trigger"_s, u"SHIFT+LOGO+v"_s}}},
            {u"101"_s, {{u"description"_s, u"action 101"_s}, {u"preferred_trigger"_s, u"CTRL+LOGO+1"_s}}}};
        EXPECT_EQ(bindings(), QList<QList<PortalShortcut>>{offered});
        EXPECT_EQ(keys->isAvailable(), c.granted);
        EXPECT_EQ(keys->desktopTrigger(1), c.granted ? std::optional<QString>(u"Meta+Shift+V"_s) : std::nullopt);
        if (!c.granted) {
            EXPECT_EQ(keys->registerHotKey(kI, 0xA00, 4).status, HotKeys::statusUnavailable);
        }
    }
}

TEST_F(PortalHotKeysTest, PressesOfTheSessionsShortcutsArePassedOn)
{
    ASSERT_TRUE(startPortal(kGranted));
    const auto keys = connect();
    ASSERT_TRUE(keys);
    QSignalSpy answered(keys.get(), &HotKeys::desktopAnswered);
    QSignalSpy pressed(keys.get(), &HotKeys::pressed);
    keys->registerHotKey(kV, 0x300, 1);
    ASSERT_TRUE(answered.wait(kWaitMs));
    const auto session = portal->callsOf(u"BindShortcuts"_s).value(0).arguments.value(0).value<QDBusObjectPath>();
    ASSERT_FALSE(session.path().isEmpty());

    const auto activate = [&](const QDBusObjectPath& from, const QString& id) {
        portal->emitSignal(FakeDesktopPortal::root, kGlobalShortcuts, u"Activated"_s,
                           {QVariant::fromValue(from), id, qulonglong(1), QVariantMap()});
    };
    activate(QDBusObjectPath(u"/org/freedesktop/portal/desktop/session/other/x"_s), u"1"_s);
    activate(session, u"7"_s);
    activate(session, u"1"_s);
    ASSERT_TRUE(pressed.wait(kWaitMs));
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
    ASSERT_TRUE(answered.wait(kWaitMs));

    // A conflict check: registered and let go before the loop turns.
    EXPECT_EQ(keys->registerHotKey(kV, 0x300, 999).status, HotKeys::statusTaken);
    const auto check = keys->registerHotKey(kI, 0x1100, 999);
    ASSERT_TRUE(check.ref);
    keys->unregisterHotKey(*check.ref);
    QTest::qWait(200);
    EXPECT_EQ(bindings().size(), 1);

    keys->unregisterHotKey(*cursor.ref);
    keys->registerHotKey(kI, 0xA00, 4);
    ASSERT_TRUE(answered.wait(kWaitMs));
    ASSERT_EQ(bindings().size(), 2);
    EXPECT_EQ(bindings().last().size(), 1);
    EXPECT_EQ(bindings().last().first().id, u"4"_s);
    EXPECT_EQ(portal->callsOf(u"CreateSession"_s).size(), 2);
    EXPECT_EQ(portal->callsOf(u"Close"_s).size(), 1) << "the old session is closed";
}

TEST_F(PortalHotKeysTest, NoPortalIsNoHotKeys)
{
    EXPECT_FALSE(connect());
    portal = std::make_unique<FakeDesktopPortal>();
    ASSERT_TRUE(portal->start());
    EXPECT_FALSE(connect());
}

} // namespace
} // namespace pindra
