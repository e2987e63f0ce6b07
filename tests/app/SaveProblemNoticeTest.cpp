/*
 * Checks how the user is told that clips cannot be saved, and later that they can. The fixture
 * builds a manager whose key reads fail; saveFails() and saveSucceeds() drive it through both
 * states, and tellSaveProblems() connects it to a presenter. One test records the presenter's
 * calls directly, the other follows them over D-Bus to a fake notification server.
 * tellSaveProblems() has to be called before the first failing save.
 */
#include "app/SaveProblemNotice.h"

#include "support/FakeDesktopPortal.h"
#include "support/HistoryFixture.h"

#include <QTest>

using namespace pindra;
using namespace pindra::test;
using namespace Qt::StringLiterals;

namespace {

// Clips that cannot be saved for want of the key: a store over a history
// saved before, in a process whose keyring stays locked.
class SaveProblemNoticeTest : public HistoryFixture {
protected:
    // Declared before the manager built on it, so that it outlives the manager.
    std::unique_ptr<SecureStore> lockedStore;
    std::unique_ptr<ClipboardManager> manager;

    void SetUp() override
    {
        makeManager()->setItems({clip("stored", 1)});
        makeManager()->saveHistory(true);
        lockedStore = std::make_unique<SecureStore>(secrets);
        // Set before the manager is built, so that any key read it makes fails from the start.
        secrets.failReads = true;
        HistoryServices services = recorder.services();
        manager = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, *lockedStore, clock, scheduler, executor, notifications, dataHome(), services});
    }

    void saveFails()
    {
        manager->setItems({clip("captured meanwhile", 5)});
        manager->scheduleSave();
        // Saving takes three steps: the scheduled delay passes, the executor does the work, and
        // the event loop delivers the outcome.
        scheduler.advance(1);
        executor.runAll();
        QCoreApplication::processEvents();
    }
    void saveSucceeds()
    {
        secrets.failReads = false;
        // Saves at once, without the delay that scheduleSave() brings.
        manager->saveChangesNow();
        QCoreApplication::processEvents();
    }
};

// The notice stays until read or until a save succeeds again, which
// withdraws it and says so briefly; a retry that fails again adds nothing.
TEST_F(SaveProblemNoticeTest, TheNoticeStaysUntilASaveSucceeds)
{
    QStringList shown;
    int withdrawn = 0;
    NoticePresenter presenter;
    // The lasting flag is folded into the text, so one list checks wording, order and duration
    // together.
    presenter.show = [&](const QString& text, bool lasting) { shown << text + (lasting ? " [lasting]" : ""); };
    presenter.withdraw = [&] { ++withdrawn; };
    tellSaveProblems(*manager, presenter);

    saveFails();
    EXPECT_EQ(shown, QStringList{saveProblemText(ClipboardManager::SaveProblem::keyLocked) + " [lasting]"});
    EXPECT_EQ(withdrawn, 0);
    // Reads still fail, so the retry due now fails as well; the counts of 1 and 0 show that it
    // neither repeats nor withdraws the notice.
    scheduler.advance(ClipboardManager::kSaveRetrySeconds);
    executor.runAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(withdrawn, 0);

    saveSucceeds();
    EXPECT_EQ(withdrawn, 1);
    // No "[lasting]" follows the text, so this notice is a brief one. value(1) gives an empty
    // string if it is missing, where an index would abort.
    EXPECT_EQ(shown.value(1), u"Pindra saved your clips again."_s);
    EXPECT_EQ(shown.size(), 2);
}

// Through the desktop's notification server: a notice that never expires,
// closed by its id once the clips are saved.
TEST_F(SaveProblemNoticeTest, TheDesktopNoticeIsResidentAndClosedWhenSaved)
{
    FakeDesktopPortal server(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s);
    server.versions.insert(u"org.freedesktop.Notifications"_s, 1);
    // The id the server hands out for each notice; closing has to name the same number.
    server.replies.insert(u"Notify"_s, {uint(21)});
    ASSERT_TRUE(server.start());
    tellSaveProblems(*manager, desktopNoticePresenter(QDBusConnection::sessionBus(), {}));

    saveFails();
    // Calls over the bus are asynchronous, so the test waits up to five seconds for them to
    // arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.callsOf(u"Notify"_s).size() == 1; }, 5000));
    const QVariantList notice = server.callsOf(u"Notify"_s).first().arguments;
    // Notify takes eight arguments: index 3 is the summary, 6 the map of hints and 7 the timeout,
    // where 0 means that the notice never expires.
    ASSERT_EQ(notice.size(), 8);
    EXPECT_EQ(notice[3].toString(), saveProblemText(ClipboardManager::SaveProblem::keyLocked));
    EXPECT_TRUE(notice[6].toMap().value(u"resident"_s).toBool());
    EXPECT_EQ(notice[7].toInt(), 0);
    // Gives an unwanted close call time to arrive; checking at once would pass even if one were on
    // its way.
    QTest::qWait(100);
    EXPECT_TRUE(server.callsOf(u"CloseNotification"_s).isEmpty());

    saveSucceeds();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.callsOf(u"CloseNotification"_s).isEmpty(); }, 5000));
    EXPECT_EQ(server.callsOf(u"CloseNotification"_s).first().arguments.value(0).toUInt(), 21u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.callsOf(u"Notify"_s).size() == 2; }, 5000));
    const QVariantList saved = server.callsOf(u"Notify"_s).last().arguments;
    EXPECT_EQ(saved.value(3).toString(), u"Pindra saved your clips again."_s);
    // The success notice is transient where the problem was resident, so the server need not keep
    // it.
    EXPECT_TRUE(saved.value(6).toMap().value(u"transient"_s).toBool());
}

} // namespace
