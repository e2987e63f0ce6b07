/*
 * Drives the update controller with a fake updater and checks which checks it asks for, which
 * addresses it opens and what it logs. The fixture hands the controller two callbacks: one records
 * URLs in place of opening them, the other builds the fake and counts how often it is asked to. A
 * usable key in the bundle decides between the updater and the web site as the way to answer a
 * check. Reported results are applied later from the event queue, so the tests call
 * processEvents() before they read them.
 */
#include "shell/UpdateController.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

class FakeUpdater final : public Updater {
public:
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void checkForUpdates() override { ++manualChecks; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }

    bool canCheck = true;
    bool automatic = true;
    int manualChecks = 0;
    int backgroundChecks = 0;
};

// Keeps the messages of one category, so comparing with a one-element list also proves that
// nothing else was logged there.
QStringList appLog(const test::LogCapture& log)
{
    QStringList messages;
    for (const auto& entry : log.entries(u"com.pindra.app"_s))
        messages << entry.message;
    return messages;
}

class UpdateControllerTest : public ::testing::Test {
protected:
    std::unique_ptr<UpdateController> makeController(BundleInfo info)
    {
        return std::make_unique<UpdateController>(
            std::move(info),
            [this](const QUrl& url) {
                opened << url;
                return true;
            },
            [this](UpdateController&) -> std::unique_ptr<Updater> {
                ++updatersMade;
                auto updater = std::make_unique<FakeUpdater>();
                // The flags are copied when the updater is made, so a test must set them before
                // start(); a later change does not reach the fake.
                updater->automatic = automatic;
                updater->canCheck = canCheck;
                // The raw pointer is taken before ownership leaves with the return. It stays null
                // until this factory has run, so tests start a keyed controller before they use
                // it.
                lastUpdater = updater.get();
                return updater;
            });
    }

    BundleInfo keyed() const { return {{kUpdateKeyEntry, u"bWFkZS11cCBrZXk="_s}}; }

    QList<QUrl> opened;
    int updatersMade = 0;
    bool automatic = true;
    bool canCheck = true;
    FakeUpdater* lastUpdater = nullptr;
};

TEST_F(UpdateControllerTest, UsableKeyIsANonEmptyTextWithoutPlaceholder)
{
    // The number 42 is refused because it is not text, and lower-case "replace_me" passes because
    // the placeholder is matched with its case.
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(), false},           {QVariant(u""_s), false},          {QVariant(u"REPLACE_ME_WITH_KEY"_s), false},
        {QVariant(qint64(42)), false}, {QVariant(u"replace_me"_s), true}, {QVariant(u"bWFkZS11cCBrZXk="_s), true},
    };
    for (const auto& [entry, usable] : cases) {
        BundleInfo info;
        // An invalid QVariant stands for a missing entry, so the key is left out of the map.
        if (entry.isValid())
            info.insert(kUpdateKeyEntry, entry);
        EXPECT_EQ(UpdateController::hasUpdateKey(info), usable) << entry.toString().toStdString();
    }
}

TEST_F(UpdateControllerTest, VersionTextLeavesOutAMissingBuildNumber)
{
    // A build number counts when it is text: "87" gives "1.4.2 (87)", while the integer 87 is
    // treated like a missing one. A missing version shows as "?".
    const std::pair<BundleInfo, QString> cases[] = {
        {{{kShortVersionEntry, u"1.4.2"_s}, {kBuildNumberEntry, u"87"_s}}, u"1.4.2 (87)"_s},
        {{{kShortVersionEntry, u"1.4.2"_s}}, u"1.4.2"_s},
        {{{kShortVersionEntry, u"1.4.2"_s}, {kBuildNumberEntry, u""_s}}, u"1.4.2"_s},
        {{{kShortVersionEntry, u"1.4.2"_s}, {kBuildNumberEntry, qint64(87)}}, u"1.4.2"_s},
        {{{kBuildNumberEntry, u"87"_s}}, u"? (87)"_s},
        {{}, u"?"_s},
    };
    for (const auto& [info, text] : cases)
        EXPECT_EQ(UpdateController::currentVersionText(info), text);
}

TEST_F(UpdateControllerTest, WithoutAKeyItStaysDormantAndOpensTheWebSite)
{
    for (const BundleInfo& info : {BundleInfo{}, BundleInfo{{kUpdateKeyEntry, u"REPLACE_ME"_s}}}) {
        // Both rounds share the fixture, so the addresses are emptied here; updatersMade is not,
        // and has to stay 0 across both.
        opened.clear();
        auto controller = makeController(info);
        test::LogCapture log;
        controller->start();
        EXPECT_EQ(updatersMade, 0);
        EXPECT_FALSE(controller->canCheckForUpdates());
        EXPECT_EQ(appLog(log), QStringList{u"Updater dormant: no PINDRA_UPDATE_PUBLIC_KEY configured yet"_s});

        controller->checkForUpdates();
        EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://pindra.com"_s)});
    }
}

TEST_F(UpdateControllerTest, TheLinuxControllerHasNoFrameworkEvenWithAKey)
{
    // A usable key is not enough: when the factory returns null, a check falls back to opening an
    // address, as it does without a key.
    UpdateController controller(
        keyed(),
        [this](const QUrl& url) {
            opened << url;
            return true;
        },
        [](UpdateController&) { return nullptr; });
    controller.start();
    EXPECT_FALSE(controller.isRunning());
    EXPECT_FALSE(controller.canCheckForUpdates());
    controller.checkForUpdates();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(UpdateControllerTest, StartsOnceAndFollowsTheUpdater)
{
    auto controller = makeController(keyed());
    controller->start();
    // The second start() must neither make another updater nor ask for another background check,
    // so both counts below stay at 1.
    controller->start();
    EXPECT_EQ(updatersMade, 1);
    EXPECT_TRUE(controller->canCheckForUpdates());
    EXPECT_EQ(lastUpdater->backgroundChecks, 1);

    Q_EMIT lastUpdater->canCheckForUpdatesChanged(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->canCheckForUpdates());

    // The request still goes to the updater although it has just reported that it cannot check;
    // the web site is for having no updater.
    controller->checkForUpdates();
    EXPECT_EQ(lastUpdater->manualChecks, 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(controller->feedURLString(), u"https://pindra.com/appcast.xml"_s);
}

TEST_F(UpdateControllerTest, NoBackgroundCheckWhenAutomaticChecksAreOff)
{
    automatic = false;
    auto controller = makeController(keyed());
    controller->start();
    EXPECT_EQ(lastUpdater->backgroundChecks, 0);
}

TEST_F(UpdateControllerTest, OfferedVersionIsSetAndClearedOnTheMainThread)
{
    auto controller = makeController(keyed());
    controller->start();

    controller->didFindValidUpdate(u"2.0"_s);
    EXPECT_FALSE(controller->availableVersion()); // handed over, not yet applied
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->availableVersion(), u"2.0"_s);

    // Dismissing or installing keeps the offered version; skipping it, or a check that finds
    // nothing, clears it.
    controller->didMakeChoice(UpdateChoice::Dismiss);
    controller->didMakeChoice(UpdateChoice::Install);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->availableVersion(), u"2.0"_s);

    controller->didMakeChoice(UpdateChoice::Skip);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->availableVersion());

    controller->willHandleShowingUpdate(u"2.1"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->availableVersion(), u"2.1"_s);
    controller->didNotFindUpdate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->availableVersion());
}

TEST_F(UpdateControllerTest, AbortIsLoggedUnlessNoUpdateWasFound)
{
    auto controller = makeController(keyed());
    test::LogCapture log;
    controller->didAbort(Error{u"updater"_s, UpdateController::kNoUpdateErrorCode, u"up to date"_s});
    EXPECT_TRUE(appLog(log).isEmpty());
    // The log capture still covers the first call, so a list of one message also shows that "no
    // update" stayed silent.
    controller->didAbort(Error{u"updater"_s, 2001, u"feed unreachable"_s});
    EXPECT_EQ(appLog(log), QStringList{u"Update check failed: feed unreachable"_s});
}

TEST_F(UpdateControllerTest, AnswersTheUserDriversQuestions)
{
    auto controller = makeController(keyed());
    EXPECT_TRUE(controller->supportsGentleScheduledUpdateReminders());
    EXPECT_TRUE(controller->shouldHandleShowingScheduledUpdate(true));
    EXPECT_FALSE(controller->shouldHandleShowingScheduledUpdate(false));
}

TEST(OpenAddressTest, InvalidAddressOpensNothing)
{
    QList<QUrl> opened;
    // The opener reports success each time, so a false result comes from openAddress() itself. A
    // space in the host makes the URL invalid, and a null string gives an empty URL, which is not
    // valid either.
    const UrlOpener opener = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    EXPECT_TRUE(openAddress(opener, u"mailto:support@pindra.com"_s));
    EXPECT_FALSE(openAddress(opener, u"http://exa mple.com/%zz"_s));
    EXPECT_FALSE(openAddress(opener, QString()));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"mailto:support@pindra.com"_s)});
}

} // namespace
} // namespace pindra
