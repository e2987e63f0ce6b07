#include "DashboardFixture.h"

#include "dashboard/views/DashboardClipList.h"

#include <QSignalSpy>

using namespace pindra;
using namespace pindra::test;

namespace {

// The dashboard's list over a history as long histories are handled (made
// on a worker), followed through changes of the history: what it shows must
// be what a dashboard opened afresh shows, and a capture must be in it at
// once, without the history being listed again.
class ShownListFollowsHistoryTest : public DashboardFixture {
protected:
    ClipboardCollection notes;

    void SetUp() override
    {
        notes.name = QStringLiteral("Notes");
        manager->setCollections({notes});
        QList<ClipboardItem> items;
        for (int i = 0; i < 30; ++i) {
            ClipboardItem item = made(QStringLiteral("%1 clip %2").arg(i % 3 ? "deploy" : "lunch").arg(i),
                                      (i + 1) * 1800.0, i % 4 ? ClipboardType::text : ClipboardType::link);
            item.isPinned = i == 7;
            item.isDeleted = i == 11;
            if (i % 5 == 0)
                item.collectionID = notes.id;
            items << item;
        }
        seed(items);
    }

    std::unique_ptr<MainDashboardModel> followingModel(DashboardCategory category, const QString& search)
    {
        auto shown = makeModel(category);
        shown->setListWorkerMinimum(0);
        shown->setQuery({search, {}});
        settle(*shown);
        return shown;
    }

    // Reads the list, as the window does after each change, and takes the
    // one the worker makes.
    static void settle(MainDashboardModel& shown)
    {
        shown.filteredItems();
        shown.finishBackgroundWork();
    }

    QStringList afresh(DashboardCategory category, const SearchQuery& query)
    {
        auto fresh = makeModel(category);
        fresh->setQuery(query);
        return contents(fresh->filteredItems());
    }

    void capture(const QString& text)
    {
        manager->captureText(text);
        manager->waitForBackgroundWork();
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(ShownListFollowsHistoryTest, ChangesOfTheHistoryGiveTheListADashboardOpenedAfreshShows)
{
    const auto trashEverything = [&] {
        QSet<QUuid> ids;
        for (const ClipboardItem& item : manager->items())
            ids.insert(item.id);
        manager->deleteItems(ids);
    };
    const struct {
        const char* name;
        DashboardCategory category;
        const char* search;
        std::function<void()> change;
        // In the list at once; otherwise the list may be made again on the
        // worker first.
        bool atOnce;
    } cases[] = {
        {"a new clip", DashboardCategory::all, "", [&] { capture("fresh words"); }, true},
        {"a new clip the search does not find", DashboardCategory::all, "deploy", [&] { capture("fresh words"); },
         true},
        {"a new clip the search finds", DashboardCategory::all, "deploy", [&] { capture("deploy fresh"); }, false},
        {"a new clip of another category", DashboardCategory::links, "", [&] { capture("fresh words"); }, true},
        {"a new clip of the category", DashboardCategory::links, "", [&] { capture("https://example.com/new"); }, true},
        {"a long clip the search does not find", DashboardCategory::all, "deploy",
         [&] { capture(QStringLiteral("lunch ") + QString(ClipText::kLongTextBytes, u'x')); }, false},
        {"a long clip the search finds", DashboardCategory::all, "deploy",
         [&] { capture(QStringLiteral("deploy ") + QString(ClipText::kLongTextBytes, u'x')); }, false},
        {"a copy of an older clip moves to the top", DashboardCategory::all, "", [&] { capture("deploy clip 14"); },
         true},
        {"the same in the search", DashboardCategory::all, "deploy", [&] { capture("deploy clip 14"); }, false},
        {"a clip pinned", DashboardCategory::pinned, "",
         [&] { manager->togglePin(stored(QStringLiteral("deploy clip 20")).id); }, true},
        {"a clip trashed", DashboardCategory::all, "",
         [&] { manager->deleteItem(stored(QStringLiteral("deploy clip 2")).id); }, true},
        {"the same seen from the Trash", DashboardCategory::trash, "",
         [&] { manager->deleteItem(stored(QStringLiteral("deploy clip 2")).id); }, true},
        {"a clip trashed while searching", DashboardCategory::all, "deploy",
         [&] { manager->deleteItem(stored(QStringLiteral("deploy clip 2")).id); }, false},
        {"a new clip at the limit drops the oldest", DashboardCategory::all, "",
         [&] {
             manager->setHistoryLimit(manager->items().size() - 1);
             capture("fresh words");
         },
         true},
        {"a clip edited in place", DashboardCategory::all, "",
         [&] { manager->updateContent(QStringLiteral("lunch edited"), stored(QStringLiteral("deploy clip 4")).id); },
         true},
        {"the same while searching", DashboardCategory::all, "deploy",
         [&] { manager->updateContent(QStringLiteral("lunch edited"), stored(QStringLiteral("deploy clip 4")).id); },
         false},
        {"a clip moved to a board", DashboardCategory::all, "",
         [&] { manager->setCollection(notes.id, stored(QStringLiteral("deploy clip 8")).id); }, true},
        {"a clip taken off its board", DashboardCategory::all, "",
         [&] { manager->setCollection(std::nullopt, stored(QStringLiteral("deploy clip 10")).id); }, true},
        {"a clip deleted for good", DashboardCategory::all, "",
         [&] { manager->removeItemsPermanently({stored(QStringLiteral("deploy clip 13")).id}); }, true},
        {"many clips trashed at once", DashboardCategory::all, "", trashEverything, false},
        {"many clips trashed, seen from the Trash", DashboardCategory::trash, "", trashEverything, false},
    };
    // What the Clips column counts and which clip the detail shows, as a
    // dashboard opened afresh has them.
    auto sidebar = [](const MainDashboardModel& model) {
        const SidebarCounts counts = model.sidebarCounts();
        return std::make_tuple(counts.all, counts.pinned, counts.trash, counts.byType, counts.byBoard);
    };
    auto selected = [](const MainDashboardModel& model) {
        const std::optional<ClipboardItem> item = model.selectedItem();
        return item ? item->content.toString() : QStringLiteral("none");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto shown = followingModel(c.category, QString::fromUtf8(c.search));
        shown->selectedItemID = stored(QStringLiteral("deploy clip 14")).id;
        ASSERT_EQ(contents(shown->filteredItems()), afresh(c.category, shown->query));
        sidebar(*shown);
        c.change();
        auto fresh = makeModel(c.category, shown->selectedItemID);
        if (c.atOnce) {
            EXPECT_EQ(contents(shown->filteredItems()), afresh(c.category, shown->query)) << "at once";
            EXPECT_EQ(sidebar(*shown), sidebar(*fresh)) << "at once";
            EXPECT_EQ(selected(*shown), selected(*fresh)) << "at once";
        }
        settle(*shown);
        EXPECT_EQ(contents(shown->filteredItems()), afresh(c.category, shown->query));
        EXPECT_EQ(sidebar(*shown), sidebar(*fresh));
        EXPECT_EQ(selected(*shown), selected(*fresh));
        manager->setHistoryLimit(0);
    }
}

// A long text is searched on a worker, also in a history short enough to
// be listed on the main thread otherwise.
TEST_F(ShownListFollowsHistoryTest, AShortHistoryHoldingALongTextIsListedOnAWorker)
{
    auto shown = makeModel(DashboardCategory::all);
    const QStringList before = contents(shown->filteredItems());
    capture(QStringLiteral("long ") + QString(ClipText::kLongTextBytes, u'x'));
    shown->setQuery({QStringLiteral("lunch"), {}});
    // The list before, until the worker's is there.
    EXPECT_EQ(contents(shown->filteredItems()).size(), before.size() + 1);
    settle(*shown);
    EXPECT_EQ(contents(shown->filteredItems()), afresh(DashboardCategory::all, shown->query));
    EXPECT_EQ(contents(shown->filteredItems()).size(), 10);
}

// The list's rows follow a capture row by row, and nothing the dashboard
// keeps shares the store's list: a share would make the store copy every
// clip at its next change.
TEST_F(ShownListFollowsHistoryTest, ACaptureInsertsItsRowAndTheHistoryIsNotHeld)
{
    auto shown = followingModel(DashboardCategory::all, QString());
    DashboardClipListModel rows(*shown, clock, nullptr);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    const int before = rows.rowCount();
    EXPECT_TRUE(manager->items().isDetached());

    capture("fresh words");
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(rows.rowCount(), before + 1);
    EXPECT_EQ(rows.item(0).content, "fresh words");
    EXPECT_TRUE(manager->items().isDetached());

    // A search the clip does not meet: no row changes, the list is not made
    // again.
    shown->setQuery({QStringLiteral("lunch"), {}});
    settle(*shown);
    rows.reload();
    const QStringList found = contents(shown->filteredItems());
    resets.clear();
    inserted.clear();
    capture("more fresh words");
    EXPECT_EQ(contents(shown->filteredItems()), found);
    EXPECT_EQ(resets.count() + inserted.count(), 0);
    QStringList listed;
    for (int row = 0; row < rows.rowCount(); ++row)
        listed << rows.item(row).content;
    EXPECT_EQ(listed, found);
    EXPECT_TRUE(manager->items().isDetached());
}

} // namespace
