#include "stats/StatsTracker.h"

#include "StatsTestSupport.h"

#include "platform/WorkerPool.h"
#include "stats/views/StatsView.h"
#include "ui/DSSelection.h"
#include "support/HistoryFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace pindra {
namespace {

using test::kBerlin;

using test::kNow;

// Long enough that the records are compared in several slices.
constexpr int kClips = 20000;

// Every thread of the workers' pool kept busy until let go, so that work
// handed to it waits.
class OccupiedStatsWorkers {
public:
    OccupiedStatsWorkers()
    {
        QThreadPool& pool = workerPool();
        const int threads = pool.maxThreadCount();
        m_tasks = threads;
        for (int i = 0; i < threads; ++i) {
            pool.start([this] {
                std::unique_lock lock(m_mutex);
                ++m_busy;
                m_changed.notify_all();
                m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_letGo; });
                --m_tasks;
                m_changed.notify_all();
            });
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_busy == threads; });
    }
    // Returns once every task has let go of this object.
    ~OccupiedStatsWorkers()
    {
        std::unique_lock lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_tasks == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_busy = 0; // started
    int m_tasks = 0; // not ended
    bool m_letGo = false;
};

// A page that counts from `tracker`, without application icons.
StatsViewOptions countingFrom(StatsTracker& tracker)
{
    StatsViewOptions options;
    options.tracker = &tracker;
    options.appIcons = [](const std::optional<QString>&, const QString&) { return QIcon(); };
    return options;
}

class StatsTrackerTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        clock.set(kNow);
        manager = makeManager();
        manager->setHistoryLimit(0);
        ClipboardCollection work;
        work.name = QStringLiteral("Work");
        ClipboardCollection locked;
        locked.name = QStringLiteral("Secret");
        locked.isLocked = true;
        boards = {work, locked};
        manager->setCollections(boards);
        // About six weeks of clips, some on the locked board, which the
        // figures leave out.
        manager->setItems(test::variedHistory(boards, kClips, kNow, 400));
    }

    void expectFreshFigures(const StatsSnapshot& kept, StatsRange range, const std::string& step,
                            bool countOnly = false)
    {
        StatsSnapshot fresh = StatsSnapshot::make(manager->visibleItems(), boards, range, kNow, kBerlin);
        if (countOnly)
            fresh.clips = fresh.clips.countOnly();
        test::expectSameFigures(kept, fresh, step + " / " + rawValue(range).toStdString());
    }

    std::unique_ptr<ClipboardManager> manager;
    QList<ClipboardCollection> boards;
};

// Records read on the worker give the figures of a fresh computation, and
// the main thread reads no clip again until the history changes.
TEST_F(StatsTrackerTest, RecordsBuiltOnAWorkerAgreeWithAFreshComputation)
{
    ASSERT_LT(manager->visibleItems().size(), kClips); // the locked board hides some
    StatsTracker tracker(*manager, clock, kBerlin);
    QSignalSpy built(&tracker, &StatsTracker::built);
    tracker.build();
    EXPECT_TRUE(tracker.isBuilding());
    ASSERT_TRUE(built.wait(10000));
    EXPECT_TRUE(tracker.hasRecords());
    const qint64 readOnWorker = tracker.clipsRead();
    EXPECT_EQ(readOnWorker, manager->items().size());

    for (StatsRange range : allStatsRanges)
        expectFreshFigures(tracker.snapshot(range, kNow), range, "built on the worker");
    EXPECT_EQ(tracker.clipsRead(), readOnWorker);
    EXPECT_TRUE(tracker.hasLiveClips());

    // A copy, a use and a clip to the trash: only those are read again.
    ClipboardItem copy = test::clipAt(kNow, ClipboardType::link, QStringLiteral("https://www.qt.io/"));
    manager->insertClip(copy);
    QList<ClipboardItem> items = manager->items();
    ++items[500].useCount;
    items[9000].isDeleted = !items[9000].isDeleted;
    manager->setItems(items);
    for (StatsRange range : allStatsRanges)
        expectFreshFigures(tracker.snapshot(range, kNow), range, "after changes");
    EXPECT_LE(tracker.clipsRead() - readOnWorker, 3);

    // A board locked: its clips leave the figures, with no clip read again.
    const qint64 readBefore = tracker.clipsRead();
    boards[0].isLocked = true;
    manager->setCollections(boards);
    expectFreshFigures(tracker.snapshot(StatsRange::month, kNow), StatsRange::month, "a board locked");
    EXPECT_EQ(tracker.clipsRead(), readBefore);

    // A history replaced wholesale is read again on the worker.
    manager->setItems(test::variedHistory(boards, 3000, kNow));
    EXPECT_TRUE(tracker.isBuilding());
    ASSERT_TRUE(built.wait(10000));
    expectFreshFigures(tracker.snapshot(StatsRange::month, kNow), StatsRange::month, "replaced");
}

// A build gives the heap back once, on the worker, after it has read the
// history and before its records reach the main thread.
TEST_F(StatsTrackerTest, BuildGivesTheHeapBackOnTheWorkerBeforeHandingOver)
{
    StatsTracker tracker(*manager, clock, kBerlin);
    std::atomic<int> givenBack = 0;
    std::atomic<bool> onMainThread = false;
    std::atomic<bool> recordsHandedOver = false;
    QThread* const mainThread = QThread::currentThread();
    tracker.setGiveBack([&] {
        onMainThread = QThread::currentThread() == mainThread;
        recordsHandedOver = tracker.hasRecords();
        ++givenBack;
    });
    QSignalSpy built(&tracker, &StatsTracker::built);
    tracker.build();
    ASSERT_TRUE(built.wait(10000));
    EXPECT_EQ(givenBack, 1);
    EXPECT_FALSE(onMainThread);
    EXPECT_FALSE(recordsHandedOver);
    expectFreshFigures(tracker.snapshot(StatsRange::week, kNow), StatsRange::week, "after giving back");
}

// Once a changed history rests, the records follow it on the worker: the
// page opened then reads no clip on the main thread.
TEST_F(StatsTrackerTest, RecordsFollowAChangedHistoryOnTheWorker)
{
    StatsTracker tracker(*manager, clock, kBerlin);
    QSignalSpy built(&tracker, &StatsTracker::built);
    tracker.build();
    ASSERT_TRUE(built.wait(10000));

    ClipboardItem copy = test::clipAt(kNow, ClipboardType::link, QStringLiteral("https://www.qt.io/"));
    manager->insertClip(copy);
    QList<ClipboardItem> items = manager->items();
    items[9000].isDeleted = !items[9000].isDeleted;
    manager->setItems(items);
    ASSERT_TRUE(built.wait(10000)) << "the changes were left for the page to read";
    const qint64 read = tracker.clipsRead();
    const qint64 counted = tracker.textsCountedAtSnapshots();
    for (StatsRange range : allStatsRanges)
        expectFreshFigures(tracker.snapshot(range, kNow), range, "followed on the worker");
    EXPECT_EQ(tracker.clipsRead(), read);
    EXPECT_EQ(tracker.textsCountedAtSnapshots(), counted) << "the new clip's characters were left to the page";
}

// A change while the records are read on the worker, built or brought in
// line, takes the history back from the worker rather than copy every clip:
// what the worker read is dropped, and the records are read again once the
// history rests.
TEST_F(StatsTrackerTest, AChangeWhileTheRecordsAreReadIsNotCopiedAndIsReadLater)
{
    const struct {
        const char* name;
        bool firstBuild;
    } cases[] = {
        {"the first build", true},
        {"records following a copy", false},
    };
    // The store's own index of texts, built on a worker once the list was
    // set, shares the list until it is done: a clip added waits for it.
    manager->insertClip(test::clipAt(kNow, ClipboardType::text, QStringLiteral("settled")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatsTracker tracker(*manager, clock, kBerlin);
        QSignalSpy built(&tracker, &StatsTracker::built);
        qint64 builtBefore = 0;
        qint64 readBefore = 0;
        auto workers = std::make_unique<OccupiedStatsWorkers>();
        QElapsedTimer waited;
        if (c.firstBuild) {
            tracker.build();
        } else {
            workers.reset();
            tracker.build();
            ASSERT_TRUE(built.wait(10000));
            builtBefore = built.count();
            readBefore = tracker.clipsRead();
            workers = std::make_unique<OccupiedStatsWorkers>();
            manager->insertClip(test::clipAt(kNow, ClipboardType::link, QStringLiteral("https://www.qt.io/")));
            waited.start();
            while (!tracker.isBuilding() && waited.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        ASSERT_TRUE(tracker.isBuilding());

        const ClipboardItem* before = manager->items().constData();
        manager->recordUse(manager->items()[kClips / 2].id);
        EXPECT_EQ(manager->items().constData(), before) << "the change copied the history";

        workers.reset();
        waited.restart();
        while (tracker.isBuilding() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_FALSE(tracker.isBuilding());
        EXPECT_EQ(built.count(), builtBefore) << "records read from a history taken back were kept";
        EXPECT_EQ(tracker.hasRecords(), !c.firstBuild);

        ASSERT_TRUE(built.wait(10000)) << "the records were not read again once the history rested";
        // Read once each: the copy (a use changes no record), or every clip.
        EXPECT_EQ(tracker.clipsRead() - readBefore, c.firstBuild ? manager->items().size() : 1);
        const qint64 read = tracker.clipsRead();
        for (StatsRange range : allStatsRanges)
            expectFreshFigures(tracker.snapshot(range, kNow), range, "read after the change");
        EXPECT_EQ(tracker.clipsRead(), read);
    }
}

// A page opened while the worker still reads, over a history that changed
// since the worker took its copy, shows the figures of the history now.
TEST_F(StatsTrackerTest, APageOpenedBeforeTheBuildFinishesShowsTheFiguresOfNow)
{
    StatsTracker tracker(*manager, clock, kBerlin);
    tracker.buildLater(std::chrono::milliseconds(0));
    QCoreApplication::processEvents(); // the build starts
    ASSERT_TRUE(tracker.isBuilding());
    ClipboardItem copy = test::clipAt(kNow, ClipboardType::code, QStringLiteral("x = 1"));
    manager->insertClip(copy);
    QList<ClipboardItem> items = manager->items();
    items[1].collectionID = boards[1].id; // onto the locked board: hidden now
    items[2].content = QStringLiteral("edited while the records were read");
    manager->setItems(items);

    storeStatsRange(preferences, StatsRange::week);
    const StatsViewOptions options = countingFrom(tracker);
    StatsView view(*manager, preferences, clock, options);
    EXPECT_FALSE(tracker.isBuilding());
    EXPECT_FALSE(view.showsEmptyState());
    expectFreshFigures(view.snapshot(), StatsRange::week, "page opened during the build", /*countOnly=*/true);

    // Pages made later share the same records.
    const qint64 read = tracker.clipsRead();
    StatsView again(*manager, preferences, clock, options);
    EXPECT_EQ(tracker.clipsRead(), read);
    expectFreshFigures(again.snapshot(), StatsRange::week, "second page", /*countOnly=*/true);
}

// Records no shown page holds are let go of, by a page made away as soon
// as it has counted and at a quiet time; a page made or shown meanwhile
// shows the last figures at once, and counts again once a worker has read
// the records back, never reading the history itself.
TEST_F(StatsTrackerTest, RecordsLetGoOfAreReadAgainOnAWorkerWhileTheLastFiguresShow)
{
    StatsTracker tracker(*manager, clock, kBerlin);
    tracker.build();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.hasRecords() && !tracker.isBuilding(); }, 10000));
    tracker.letGoOfRecords();
    EXPECT_TRUE(tracker.hasRecords()) << "no figures yet to show in their place";

    storeStatsRange(preferences, StatsRange::week);
    const StatsViewOptions options = countingFrom(tracker);
    StatsView view(*manager, preferences, clock, options);
    EXPECT_FALSE(tracker.hasRecords()) << "a page made away lets go once it has counted";
    expectFreshFigures(view.snapshot(), StatsRange::week, "made away", /*countOnly=*/true);
    view.resize(1000, 800);
    view.show();
    {
        OccupiedStatsWorkers busy;
        const StatsSnapshot before = view.snapshot();
        manager->insertClip(test::clipAt(kNow, ClipboardType::text, QStringLiteral("seen while shown")));
        QTest::qWait(100);
        EXPECT_TRUE(view.snapshot() == before) << "a change while shown waits for the worker";
        EXPECT_TRUE(tracker.isBuilding());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.hasRecords() && !tracker.isBuilding(); }, 10000));
    expectFreshFigures(view.snapshot(), StatsRange::week, "counted while shown", /*countOnly=*/true);
    tracker.letGoOfRecords();
    EXPECT_TRUE(tracker.hasRecords()) << "held by the page shown";
    const QByteArray& text = manager->items().front().content.storedBytes();
    EXPECT_FALSE(text.isDetached()) << "the records share the clips' texts";
    view.hide();
    tracker.letGoOfRecords();
    ASSERT_FALSE(tracker.hasRecords());
    EXPECT_TRUE(text.isDetached()) << "nothing holds the records let go of";
    const StatsSnapshot last = view.snapshot();

    manager->insertClip(test::clipAt(kNow, ClipboardType::code, QStringLiteral("x = 1")));
    {
        OccupiedStatsWorkers busy;
        StatsView made(*manager, preferences, clock, options);
        EXPECT_TRUE(made.snapshot() == last) << "a page made meanwhile";
        EXPECT_FALSE(made.showsEmptyState());
        view.show();
        QTest::qWait(300); // past the count after the first frame
        EXPECT_TRUE(view.snapshot() == last) << "the visit";
        EXPECT_TRUE(tracker.isBuilding());
        EXPECT_FALSE(tracker.hasRecords());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(view.snapshot() == last); }, 10000));
    EXPECT_TRUE(tracker.hasRecords());
    expectFreshFigures(view.snapshot(), StatsRange::week, "counted once read back", /*countOnly=*/true);
}

// A visit over records let go of gets its figures counted on the worker
// with the records; a change to the history or its boards while the worker
// is away makes the page count them itself, so it never shows figures of
// before the change.
TEST_F(StatsTrackerTest, AVisitsFiguresComeFromTheWorkerUnlessTheHistoryChangedMeanwhile)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        bool countedOnWorker;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, true},
        {"a board renamed",
         [this] {
             boards[0].name = QStringLiteral("Work, renamed");
             manager->setCollections(boards);
         },
         false},
        {"a clip copied",
         [this] { manager->insertClip(test::clipAt(kNow, ClipboardType::text, QStringLiteral("new"))); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StatsTracker tracker(*manager, clock, kBerlin);
        storeStatsRange(preferences, StatsRange::month);
        StatsView view(*manager, preferences, clock, countingFrom(tracker));
        ASSERT_FALSE(tracker.hasRecords()) << "let go of by the page made away";
        view.resize(1000, 800);
        {
            OccupiedStatsWorkers busy;
            // Shown a while after it was made, so that it counts again.
            clock.set(kNow.addingSeconds(5));
            view.show();
            clock.set(kNow);
            ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.isBuilding(); }, 5000));
            c.change();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.hasRecords() && !tracker.isBuilding(); }, 10000));
        QTest::qWait(50);
        EXPECT_EQ(tracker.countedOnWorker(), c.countedOnWorker ? 1 : 0);
        expectFreshFigures(view.snapshot(), StatsRange::month, c.name, /*countOnly=*/true);
    }
}

// From the keyboard, on a page whose records are still being read back:
// Tab reaches the range picker, the arrows pick another range at once, and
// its figures follow once the worker is done, never read on the main
// thread meanwhile.
TEST_F(StatsTrackerTest, TheRangeIsPickedByKeysWhileTheRecordsAreReadBack)
{
    StatsTracker tracker(*manager, clock, kBerlin);
    storeStatsRange(preferences, StatsRange::day);
    const StatsViewOptions options = countingFrom(tracker);
    StatsView view(*manager, preferences, clock, options);
    ASSERT_FALSE(tracker.hasRecords()) << "let go of by the page made away";
    view.resize(1000, 800);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    {
        OccupiedStatsWorkers busy;
        manager->insertClip(test::clipAt(kNow, ClipboardType::text, QStringLiteral("read back")));
        QTest::qWait(50);
        const StatsSnapshot before = view.snapshot();
        QTest::keyClick(&view, Qt::Key_Tab);
        ASSERT_TRUE(view.rangePicker()->hasFocus());
        QTest::keyClick(view.rangePicker(), Qt::Key_Right);
        EXPECT_EQ(view.range(), StatsRange::week);
        EXPECT_EQ(view.rangePicker()->selection(), QVariant(int(StatsRange::week)));
        EXPECT_TRUE(view.snapshot() == before) << "counted once the records are back";
        EXPECT_FALSE(tracker.hasRecords());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.hasRecords() && !tracker.isBuilding(); }, 10000));
    QTest::qWait(50);
    expectFreshFigures(view.snapshot(), StatsRange::week, "picked by keys", /*countOnly=*/true);
}

} // namespace
} // namespace pindra
