/*
 * Drives the Wayland key injector against a fake desktop portal on the session bus, and its token
 * store against fakes of the keyring and the settings. A test gives the fake its interface
 * version, answers and delays, starts it, then connects an injector, presses keys and reads back
 * the calls the fake recorded. The injector works asynchronously, so the tests spin the Qt event
 * loop until a recorded effect shows, and add a short fixed wait where they must show that nothing
 * more comes. Saved tokens and refusals reach the fixture through the callbacks it hands to the
 * injector.
 */
#include "platform/linux/wayland/PortalKeyInjector.h"

#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "support/FakeDesktopPortal.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using test::FakeDesktopPortal;

// An upper bound, not a delay: qWaitFor returns as soon as its condition holds, so the full time
// is spent when a condition stays false.
constexpr int injectorWaitMs = 5000;
const QString kRemoteDesktop = u"org.freedesktop.portal.RemoteDesktop"_s;

// The evdev codes and states the portal was asked to press, in order.
QList<std::pair<int, uint>> keycodes(const FakeDesktopPortal& portal)
{
    QList<std::pair<int, uint>> keys;
    // The session and the options come first in this call, so the code is argument 2 and the state
    // argument 3. A call with too few arguments reads as zeros, because value() gives an invalid
    // QVariant past the end.
    for (const auto& call : portal.callsOf(u"NotifyKeyboardKeycode"_s))
        keys << std::pair{call.arguments.value(2).toInt(), call.arguments.value(3).toUInt()};
    return keys;
}

// The injector's callbacks capture this fixture, so an injector must not outlive it. The tests
// keep theirs in local variables, which go first.
class PortalKeyInjectorTest : public ::testing::Test {
protected:
    // A RemoteDesktop portal whose Start answers `start`.
    ::testing::AssertionResult startPortal(const FakeDesktopPortal::Answer& start)
    {
        // The old fake goes before the new one is built. Assigning alone would construct the
        // second while the first still exists.
        portal.reset();
        portal = std::make_unique<FakeDesktopPortal>();
        // Without this entry the fake stands for a portal that has no RemoteDesktop interface, and
        // connect() gives null.
        portal->versions.insert(kRemoteDesktop, 2);
        portal->answers.insert(u"Start"_s, start);
        if (!portal->start())
            return ::testing::AssertionFailure() << "no private session bus";
        return ::testing::AssertionSuccess();
    }

    // Gives null when no usable portal is there, so the handlers are set behind a check. The two
    // lambdas are the load and save halves of the token store; both work on storedToken, which
    // lets a second connect() in one test find what the first injector saved.
    std::unique_ptr<PortalKeyInjector> connect(int waitLimitMs = PortalKeyInjector::kWaitLimitMs)
    {
        auto injector = PortalKeyInjector::connect(
            QDBusConnection::sessionBus(),
            {[this] { return storedToken; }, [this](const QString& token) { storedToken = token; }});
        if (injector) {
            injector->setRefusedHandler([this] { ++refusals; });
            injector->setWaitLimit(waitLimitMs);
        }
        return injector;
    }

    std::unique_ptr<FakeDesktopPortal> portal;
    QString storedToken;
    int refusals = 0;
};

using Keycodes = QList<std::pair<int, uint>>;
// The modifier goes down first and comes up last, so one Ctrl+V makes four calls. The waits below
// count on that number.
const Keycodes kCtrlV{{29, 1}, {47, 1}, {47, 0}, {29, 0}};

TEST_F(PortalKeyInjectorTest, TheUsersAnswerDecides)
{
    struct Case {
        const char* name;
        FakeDesktopPortal::Answer start;
        bool granted;
    };
    // A case is granted when the response code is 0 and the devices include bit 1. In the last
    // case the code is 0 but devices is 2, and 2 & 1 is 0, so it counts as a refusal.
    const std::vector<Case> cases{
        {"granted", {0, {{u"devices"_s, 1u}, {u"restore_token"_s, u"token-1"_s}}}, true},
        {"denied", {2, {}}, false},
        {"cancelled", {1, {}}, false},
        {"granted without the keyboard", {0, {{u"devices"_s, 2u}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startPortal(c.start));
        // The portal is new for each case, but the token and the count belong to the fixture and
        // would carry over from the case before.
        storedToken.clear();
        refusals = 0;
        const auto injector = connect();
        ASSERT_TRUE(injector);
        EXPECT_TRUE(injector->isAvailable());
        injector->press(Qt::Key_V, Qt::ControlModifier);
        // Either outcome ends the wait, so a wrong one fails on the expectations below and not on
        // a timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return keycodes(*portal).size() == 4 || refusals > 0; }, injectorWaitMs));
        EXPECT_EQ(keycodes(*portal), c.granted ? kCtrlV : Keycodes());
        EXPECT_EQ(refusals, c.granted ? 0 : 1);
        EXPECT_EQ(injector->isAvailable(), c.granted);
        EXPECT_EQ(storedToken, c.granted ? u"token-1"_s : QString());
        // Waiting for Close first lets the refused session end, so a second CreateSession could
        // come from nothing but the press that follows.
        if (!c.granted) {
            // Refused for the run: the user is not asked again at each paste.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !portal->callsOf(u"Close"_s).isEmpty(); }, injectorWaitMs));
            injector->press(Qt::Key_V, Qt::ControlModifier);
            QTest::qWait(100);
            EXPECT_EQ(portal->callsOf(u"CreateSession"_s).size(), 1);
        }
    }
}

// The user answers the portal's question late: by then the focus may be
// anywhere, so the keys of that paste are not sent (the clip stays on the
// clipboard and the user is told); the session serves the pastes after it.
TEST_F(PortalKeyInjectorTest, KeysThatWaitTooLongAreNotSentLater)
{
    portal = std::make_unique<FakeDesktopPortal>();
    portal->versions.insert(kRemoteDesktop, 2);
    portal->answers.insert(u"Start"_s, {0, {{u"devices"_s, 1u}}});
    portal->delays.insert(u"Start"_s, 800);
    ASSERT_TRUE(portal->start());
    // The limit of 200 ms runs out long before Start answers at 800 ms, so the refusal is reported
    // first and the session becomes ready after it.
    const auto injector = connect(200);
    ASSERT_TRUE(injector);
    injector->press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(injector->isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return refusals > 0; }, injectorWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return injector->isReady(); }, injectorWaitMs));
    // Readiness is the moment at which waiting keys would go out; this gives stale ones time to
    // arrive.
    QTest::qWait(100);
    EXPECT_EQ(keycodes(*portal), Keycodes());
    EXPECT_EQ(refusals, 1);
    // A timeout counts as one refusal, but unlike a denial it leaves the injector usable.
    EXPECT_TRUE(injector->isAvailable());

    injector->press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keycodes(*portal).size() == 4; }, injectorWaitMs));
    EXPECT_EQ(keycodes(*portal), kCtrlV);
    EXPECT_EQ(refusals, 1);
}

// A newer paste drops the keys an older one left waiting.
TEST_F(PortalKeyInjectorTest, OnlyTheCurrentPastesKeysAreSent)
{
    portal = std::make_unique<FakeDesktopPortal>();
    portal->versions.insert(kRemoteDesktop, 2);
    portal->answers.insert(u"Start"_s, {0, {{u"devices"_s, 1u}}});
    // Keeps the session pending while the three calls below run back to back, so Ctrl+V is still
    // waiting when it is dropped.
    portal->delays.insert(u"Start"_s, 300);
    ASSERT_TRUE(portal->start());
    const auto injector = connect();
    ASSERT_TRUE(injector);
    injector->press(Qt::Key_V, Qt::ControlModifier);
    injector->dropWaiting();
    injector->press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keycodes(*portal).isEmpty(); }, injectorWaitMs));
    // The wait above ends at the first key. The release of Return, and any key wrongly left over,
    // needs this extra time.
    QTest::qWait(100);
    EXPECT_EQ(keycodes(*portal), (Keycodes{{28, 1}, {28, 0}}));
    EXPECT_EQ(refusals, 0);
}

// The portal handles each call on a thread of its own, so keys sent at once
// can reach the desktop out of order (Plasma typed a bare "v" for Ctrl+V):
// each key goes once the one before it was answered.
TEST_F(PortalKeyInjectorTest, EachKeyWaitsForTheAnswerToTheOneBefore)
{
    portal = std::make_unique<FakeDesktopPortal>();
    portal->versions.insert(kRemoteDesktop, 2);
    portal->answers.insert(u"Start"_s, {0, {{u"devices"_s, 1u}}});
    // With instant answers, keys sent all at once could look the same as keys sent one by one.
    portal->replyDelays.insert(u"NotifyKeyboardKeycode"_s, 30);
    ASSERT_TRUE(portal->start());
    const auto injector = connect();
    ASSERT_TRUE(injector);
    injector->press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return injector->isReady(); }, injectorWaitMs));
    // The first press waited for the session; this one finds it ready, perhaps with earlier keys
    // still unanswered. It must queue behind them, so the result is two whole sequences and no
    // mix.
    injector->press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keycodes(*portal).size() == 8; }, injectorWaitMs));
    EXPECT_EQ(keycodes(*portal), kCtrlV + kCtrlV);
    EXPECT_EQ(portal->mostUnanswered(u"NotifyKeyboardKeycode"_s), 0);
}

TEST_F(PortalKeyInjectorTest, NoPortalIsNoInjector)
{
    // No fake has been started in this test yet, so nothing offers the portal.
    EXPECT_FALSE(connect());
    // A portal without the RemoteDesktop interface is none either.
    portal = std::make_unique<FakeDesktopPortal>();
    ASSERT_TRUE(portal->start());
    EXPECT_FALSE(connect());
}

TEST_F(PortalKeyInjectorTest, OneSessionServesLaterPressesAndTheNextRunIsNotAskedAgain)
{
    ASSERT_TRUE(startPortal({0, {{u"devices"_s, 1u}, {u"restore_token"_s, u"token-1"_s}}}));
    {
        // The end of this block destroys the injector and so ends the first run, while the fake
        // portal and storedToken live on for the second.
        const auto injector = connect();
        ASSERT_TRUE(injector);
        // Presses made while the session starts wait for it, in order.
        injector->press(Qt::Key_V, Qt::ControlModifier);
        injector->press(Qt::Key_Return);
        // Four calls for Ctrl+V and two for Return make 6; Left then adds two more for 8.
        ASSERT_TRUE(QTest::qWaitFor([&] { return keycodes(*portal).size() == 6; }, injectorWaitMs));
        injector->press(Qt::Key_Left);
        ASSERT_TRUE(QTest::qWaitFor([&] { return keycodes(*portal).size() == 8; }, injectorWaitMs));
        const Keycodes rest{{28, 1}, {28, 0}, {105, 1}, {105, 0}};
        EXPECT_EQ(keycodes(*portal), kCtrlV + rest);
        EXPECT_EQ(portal->callsOf(u"CreateSession"_s).size(), 1);
    }
    const QVariantMap first = portal->callsOf(u"SelectDevices"_s).value(0).arguments.last().toMap();
    EXPECT_EQ(first.value(u"types"_s).toUInt(), 1u);
    EXPECT_EQ(first.value(u"persist_mode"_s).toUInt(), 2u);
    // Nothing was stored when the first injector connected, so the option is left out and not sent
    // empty.
    EXPECT_FALSE(first.contains(u"restore_token"_s));

    const auto again = connect();
    ASSERT_TRUE(again);
    again->press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->callsOf(u"SelectDevices"_s).size() == 2; }, injectorWaitMs));
    // Index 1 is the second run's request. Its token came with the first Start answer, went
    // through the save callback and was loaded again.
    const QVariantMap second = portal->callsOf(u"SelectDevices"_s).value(1).arguments.last().toMap();
    EXPECT_EQ(second.value(u"restore_token"_s).toString(), u"token-1"_s);
}

// The restore token is a standing consent to send keys: it lives in the
// keyring, and one an older version left in the settings file moves there.
TEST(PortalRestoreTokenTest, KeptInTheKeyringAndMovedOutOfTheSettings)
{
    struct Case {
        const char* name;
        std::optional<QString> inKeyring;
        std::optional<QString> inSettings;
        bool failReads = false;
        bool failStores = false;
        QString loaded;
        std::optional<QString> keyringAfter;
        std::optional<QString> settingsAfter;
    };
    // The keyring's copy wins: with "k" there and "old" in the settings, load() gives "k" and the
    // old copy goes. The settings copy is deleted once the keyring holds a token; if reading or
    // storing fails it stays, and load() still returns it.
    const QList<Case> cases{
        {"in the keyring", u"k"_s, std::nullopt, false, false, u"k"_s, u"k"_s, std::nullopt},
        {"in the keyring, an old copy in the settings", u"k"_s, u"old"_s, false, false, u"k"_s, u"k"_s, std::nullopt},
        {"only in the settings: moved", std::nullopt, u"old"_s, false, false, u"old"_s, u"old"_s, std::nullopt},
        {"keyring unreadable: left where it is", std::nullopt, u"old"_s, true, false, u"old"_s, std::nullopt, u"old"_s},
        {"keyring refuses it: left where it is", std::nullopt, u"old"_s, false, true, u"old"_s, std::nullopt, u"old"_s},
        {"none", std::nullopt, std::nullopt, false, false, QString(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeSecretStore secrets;
        InMemoryPreferences preferences;
        if (c.inKeyring)
            secrets.put(PortalKeyInjector::kTokenService, PortalKeyInjector::kTokenAccount, c.inKeyring->toUtf8());
        if (c.inSettings)
            preferences.setValue(PortalKeyInjector::kLegacyTokenKey, *c.inSettings);
        // Set after the seeding above, so the failures meet the token store's own calls.
        secrets.failReads = c.failReads;
        secrets.failStores = c.failStores;
        const PortalKeyInjector::TokenStore tokens = PortalKeyInjector::keyringTokens(secrets, preferences);
        EXPECT_EQ(tokens.load(), c.loaded) << c.name;
        // With reads still failing, the check below could not tell an empty keyring from an
        // unreadable one.
        secrets.failReads = false;
        const auto kept = secrets.secret(PortalKeyInjector::kTokenService, PortalKeyInjector::kTokenAccount);
        EXPECT_EQ(kept ? std::optional(QString::fromUtf8(*kept)) : std::nullopt, c.keyringAfter) << c.name;
        EXPECT_EQ(preferences.text(PortalKeyInjector::kLegacyTokenKey), c.settingsAfter) << c.name;
    }

    // A new token from the portal goes to the keyring and never to the file.
    FakeSecretStore secrets;
    InMemoryPreferences preferences;
    preferences.setValue(PortalKeyInjector::kLegacyTokenKey, u"old"_s);
    const PortalKeyInjector::TokenStore tokens = PortalKeyInjector::keyringTokens(secrets, preferences);
    // Called without load() before it, so save() itself has to clear the settings copy.
    tokens.save(u"new"_s);
    EXPECT_EQ(secrets.secret(PortalKeyInjector::kTokenService, PortalKeyInjector::kTokenAccount), "new");
    EXPECT_FALSE(preferences.contains(PortalKeyInjector::kLegacyTokenKey));
    // When the keyring refuses the newer token, the one before it stays, and the settings are not
    // used as a fallback.
    secrets.failStores = true;
    tokens.save(u"newer"_s);
    EXPECT_EQ(secrets.secret(PortalKeyInjector::kTokenService, PortalKeyInjector::kTokenAccount), "new");
    EXPECT_FALSE(preferences.contains(PortalKeyInjector::kLegacyTokenKey));
}

} // namespace
} // namespace pindra
