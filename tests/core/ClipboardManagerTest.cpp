#include "support/HistoryFixture.h"
#include "support/LogCapture.h"
#include "core/HistoryLease.h"
#include "core/SealedFileRead.h"
#include "platform/AtomicFile.h"
#include "platform/SerialExecutor.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace pindra;
using namespace pindra::test;

namespace {

QStringList appLogMessages(const LogCapture& log)
{
    QStringList messages;
    for (const auto& entry : log.entries(QStringLiteral("com.pindra.app")))
        messages << entry.message;
    return messages;
}

} // namespace

class ClipboardManagerTest : public HistoryFixture { };

TEST_F(ClipboardManagerTest, FirstRunCreatesFoldersAndUsesDefaults)
{
    LogCapture log;
    auto manager = makeManager();
    EXPECT_TRUE(QFileInfo(storePath("Media")).isDir());
    EXPECT_EQ(QFileInfo(storeFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_TRUE(manager->items().isEmpty());
    EXPECT_TRUE(manager->collections().isEmpty());
    EXPECT_EQ(manager->historyLimit(), 100);
    EXPECT_EQ(manager->historyDays(), 0);
    EXPECT_TRUE(manager->autoBlacklistPasswordManagers());
    EXPECT_EQ(manager->autoPurgeMinutes(), 0);
    EXPECT_EQ(manager->oneTimeCodeMinutes(), 5);
    EXPECT_TRUE(manager->showMenuBarIcon());
    EXPECT_TRUE(manager->excludedBundleIDs().isEmpty());
    EXPECT_EQ(manager->cursorShortcut(), "cmd_shift_v");
    EXPECT_EQ(manager->popoverShortcut(), "cmd_opt_v");
    EXPECT_EQ(manager->shelfShortcut(), "opt_space");
    EXPECT_EQ(manager->searchShortcut(), "cmd_shift_space");
    EXPECT_EQ(manager->incognitoShortcut(), "shift_opt_i");
    EXPECT_EQ(storeEntries(), QStringList());
    EXPECT_TRUE(appLogMessages(log).isEmpty());
    EXPECT_EQ(preferences.writeCount(), 0);
    EXPECT_EQ(recorder.calls, QStringList{"registerHotKeys"});
}

TEST_F(ClipboardManagerTest, LegacyFolderMoves)
{
    struct Case {
        const char* name;
        bool store, torve, bramwel;
        const char* storeMarker; // which folder's marker ends up in the store folder
        bool torveLeft, bramwelLeft;
    };
    const Case cases[] = {
        {"nothing", false, false, false, nullptr, false, false},
        {"torve moves", false, true, false, "Torve", false, false},
        {"bramwel moves", false, false, true, "Bramwel", false, false},
        {"torve wins, bramwel stays", false, true, true, "Torve", false, true},
        {"store present: nothing moves", true, true, true, "Pindra", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        for (auto [present, folder] : {std::pair{c.store, "Pindra"}, {c.torve, "Torve"}, {c.bramwel, "Bramwel"}}) {
            if (!present)
                continue;
            QDir(home.path()).mkpath(folder);
            QFile marker(home.filePath(QString(folder) + "/marker"));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
            marker.write(folder);
        }
        ClipboardManager manager({preferences, secureStore, clock, scheduler, executor, notifications, home.path()});
        QFile marker(home.filePath("Pindra/marker"));
        if (c.storeMarker) {
            ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
            EXPECT_EQ(marker.readAll(), c.storeMarker);
        } else {
            EXPECT_FALSE(marker.exists());
        }
        EXPECT_TRUE(QFileInfo(home.filePath("Pindra/Media")).isDir());
        EXPECT_EQ(QFileInfo::exists(home.filePath("Torve")), c.torveLeft);
        EXPECT_EQ(QFileInfo::exists(home.filePath("Bramwel")), c.bramwelLeft);
    }
}

TEST_F(ClipboardManagerTest, SettingsOfAnotherTypeReadAsDefaults)
{
    preferences.setValue("historyLimit", QStringLiteral("50"));
    preferences.setValue("historyDays", QVariant::fromValue<qint64>(7));
    preferences.setValue("showMenuBarIcon", false);
    preferences.setValue("excludedBundleIDs", QVariantList{QStringLiteral("firefox"), QVariant::fromValue<qint64>(3)});
    preferences.setValue("cursorShortcut", QVariant::fromValue<qint64>(1));
    preferences.setValue("popoverShortcut", QStringLiteral("cmd_shift_c"));
    const int writesBefore = preferences.writeCount();

    auto manager = makeManager();
    // A count written as a text is read as the number it says.
    EXPECT_EQ(manager->historyLimit(), 50);
    EXPECT_EQ(manager->historyDays(), 7);
    EXPECT_FALSE(manager->showMenuBarIcon());
    EXPECT_TRUE(manager->excludedBundleIDs().isEmpty());
    EXPECT_EQ(manager->cursorShortcut(), "cmd_shift_v");
    EXPECT_EQ(manager->popoverShortcut(), "cmd_shift_c");
    // Nothing is written back until the setting is next assigned.
    EXPECT_EQ(preferences.writeCount(), writesBefore);
    EXPECT_EQ(preferences.value("historyLimit"), QStringLiteral("50"));

    preferences.setValue("excludedBundleIDs",
                         QVariantList{QStringLiteral("firefox"), QStringLiteral("org.gnome.Terminal")});
    auto second = makeManager();
    EXPECT_EQ(second->excludedBundleIDs(), (QSet<QString>{"firefox", "org.gnome.Terminal"}));
}

TEST_F(ClipboardManagerTest, AssignmentsWriteAtOnceAndRunTheirEffect)
{
    auto manager = makeManager();
    QStringList posted;
    QObject::connect(&notifications, &NotificationCenter::posted,
                     [&](const QString& name, const QVariant&, const QVariantMap&) { posted << name; });
    recorder.calls.clear();

    // The same value again still writes and re-registers the hot keys.
    manager->setCursorShortcut("cmd_shift_v");
    EXPECT_EQ(preferences.value("cursorShortcut"), "cmd_shift_v");
    manager->setIncognitoShortcut("none");
    EXPECT_EQ(preferences.value("incognitoShortcut"), "none");
    EXPECT_EQ(recorder.calls, (QStringList{"registerHotKeys", "registerHotKeys"}));

    manager->setShowMenuBarIcon(true);
    EXPECT_EQ(preferences.value("showMenuBarIcon"), true);
    EXPECT_EQ(posted, QStringList{"MenuBarVisibilityChanged"});

    manager->setExcludedBundleIDs({"b.app", "a.app"});
    EXPECT_EQ(preferences.textArray("excludedBundleIDs"), (QStringList{"a.app", "b.app"}));

    manager->setAutoPurgeMinutes(15);
    EXPECT_EQ(preferences.integer("autoPurgeMinutes"), 15);
}

TEST_F(ClipboardManagerTest, HistoryLimitAssignmentTrims)
{
    auto manager = makeManager();
    QList<ClipboardItem> items;
    for (int i = 0; i < 5; ++i)
        items << clip(QString::number(i), 100 - i);
    manager->setItems(items);
    manager->setHistoryLimit(3);
    EXPECT_EQ(contents(manager->items()), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(preferences.integer("historyLimit"), 3);
    // Assigning the same value writes again and trims again.
    manager->setItems(items);
    const int writes = preferences.writeCount();
    manager->setHistoryLimit(3);
    EXPECT_EQ(preferences.writeCount(), writes + 1);
    EXPECT_EQ(manager->items().size(), 3);
}

TEST_F(ClipboardManagerTest, HistoryLimitCountsOnlyUnpinnedClipsOffKeepingBoards)
{
    ClipboardCollection keeps;
    keeps.name = "Keeps";
    ClipboardCollection loose;
    loose.name = "Loose";
    loose.keepsClips = false;

    auto manager = makeManager();
    manager->setCollections({keeps, loose});
    QList<ClipboardItem> items;
    items << clip("pinned", 1, true);
    for (int i = 0; i < 6; ++i)
        items << clip(QString("c%1").arg(i), 100 - i);
    items[3].collectionID = keeps.id; // c2: spared
    items[4].collectionID = loose.id; // c3: counted
    items[5].isDeleted = true; // c4: in the trash, counted
    items[6].collectionID = QUuid::createUuid(); // c5 on a board that does not exist: counted
    ClipboardItem image = clip("Image Content", 10);
    image.type = ClipboardType::image;
    items << image;

    writeFile("Media/" + *image.imageFileName(), "png");
    manager->setItems(items);
    recorder.calls.clear();
    manager->enforceHistoryLimit(); // limit 100: nothing
    EXPECT_EQ(manager->items().size(), 8);

    manager->setHistoryLimit(2);
    EXPECT_EQ(contents(manager->items()), (QStringList{"pinned", "c0", "c1", "c2"}));
    EXPECT_FALSE(exists("Media/" + *image.imageFileName()));
    EXPECT_TRUE(recorder.calls.contains("removeClip Image Content"));
    EXPECT_TRUE(recorder.calls.contains("removeClip c5"));
    EXPECT_FALSE(manager->hasPendingSave()); // callers save
}

TEST_F(ClipboardManagerTest, MediaFileNamesAreOnlyTheStoresOwn)
{
    const QString uuid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const struct {
        QString name;
        bool accepted;
    } cases[] = {
        {uuid + ".png", true},
        {uuid.toLower() + ".png", true},
        {"meta_" + uuid + ".png", true},
        {"icon_" + uuid + ".png", true},
        {"flavors_" + uuid + ".bin", true},
        {"flavors_" + uuid + ".png", false},
        {"meta_" + uuid + ".bin", false},
        {".", false},
        {"..", false},
        {"", false},
        {"../" + uuid + ".png", false},
        {"/etc/" + uuid + ".png", false},
        {uuid + ".png/..", false},
        {uuid + ".png\n", false},
        {"https://example.com/" + uuid + ".png", false},
        {"x" + uuid + ".png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardManager::isStoredMediaFileName(c.name), c.accepted) << c.name.toStdString();
}

TEST_F(ClipboardManagerTest, SavesAreDebouncedAndRunOnTheStorageExecutor)
{
    auto manager = makeManager();
    manager->setItems({clip("a", 1)});
    manager->scheduleSave();
    scheduler.advance(0.1);
    manager->scheduleSave();
    scheduler.advance(0.1);
    manager->scheduleSave();
    scheduler.advance(0.39);
    EXPECT_EQ(executor.pendingCount(), 0);
    scheduler.advance(0.01);
    EXPECT_EQ(executor.pendingCount(), 1);
    scheduler.advance(5);
    EXPECT_EQ(executor.pendingCount(), 1);
    EXPECT_FALSE(exists("history.json")); // not before the executor runs
    executor.runAll();
    EXPECT_EQ(contents(storedItems()), QStringList{"a"});
}

TEST_F(ClipboardManagerTest, SecondWriteKeepsThePreviousFileAsBackup)
{
    auto manager = makeManager();
    manager->setItems({clip("first", 1)});
    manager->saveHistory(true);
    EXPECT_FALSE(exists("history.json.bak"));
    const QByteArray first = readFile("history.json");
    EXPECT_EQ(QFileInfo(storePath("history.json")).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);

    manager->setItems({clip("second", 2)});
    manager->saveHistory(false);
    executor.runAll();
    EXPECT_EQ(readFile("history.json.bak"), first);
    EXPECT_EQ(contents(storedItems()), QStringList{"second"});
    EXPECT_EQ(QFileInfo(storePath("history.json.bak")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(ClipboardManagerTest, SnapshotIsTakenWhenTheSaveIsCalled)
{
    auto manager = makeManager();
    manager->setItems({clip("saved", 1)});
    manager->saveHistory(false);
    manager->setItems({clip("later", 2)});
    executor.runAll();
    EXPECT_EQ(contents(storedItems()), QStringList{"saved"});
    EXPECT_TRUE(recorder.calls.contains("semantic 1"));
}

// A change while a save still waits to read the history gives that save up
// rather than copying every clip (a list replaced whole is simply left to
// it): the file keeps the history as it was when the save was asked for,
// and the next save writes the change, byte for byte what it encodes to.
TEST_F(ClipboardManagerTest, AChangeBeforeASaveHasReadTheHistoryIsSavedAfterIt)
{
    const struct {
        const char* name;
        std::function<void(ClipboardManager&)> change;
        QStringList expected;
    } cases[] = {
        {"made by hand", [](ClipboardManager& m) { m.insertClip(clip("new", 9)); }, {"new", "c", "b", "a"}},
        {"trimmed", [](ClipboardManager& m) { m.setHistoryLimit(2); }, {"c", "b"}},
        {"pinned", [](ClipboardManager& m) { m.togglePin(m.items()[2].id); }, {"a", "c", "b"}},
        {"removed", [](ClipboardManager& m) { m.removeItemsPermanently({m.items()[1].id}); }, {"c", "a"}},
        {"used", [](ClipboardManager& m) { m.recordUse(m.items()[1].id); }, {"c", "b", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        preferences.setValue(QStringLiteral("historyLimit"), QVariant::fromValue<qint64>(0));
        ClipboardManager manager({preferences, secureStore, clock, scheduler, executor, notifications, home.path()});
        manager.setItems({clip("c", 3), clip("b", 2), clip("a", 1)});
        manager.saveHistory(true);
        const QString path = manager.storageURL();
        const auto fileBytes = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto stored = [&] {
            auto plain = secureStore.decrypt(fileBytes());
            return plain.ok() ? contents(*decodeClipboardItems(*plain)) : QStringList();
        };

        manager.saveHistory(false);
        c.change(manager);
        executor.runAll();
        EXPECT_EQ(stored(), (QStringList{"c", "b", "a"})) << "the file holds a state after the save was asked for";
        EXPECT_TRUE(manager.hasPendingSave());

        scheduler.advance(ClipboardManager::kSaveDelaySeconds);
        executor.runAll();
        EXPECT_EQ(contents(manager.items()), c.expected);
        auto plain = secureStore.decrypt(fileBytes());
        ASSERT_TRUE(plain.ok());
        EXPECT_EQ(*plain, encodeClipboardItems(manager.items()));
        EXPECT_FALSE(manager.hasPendingSave());
    }
}

// A loaded history at its limit: each new clip goes in front and the oldest
// goes, and the clips kept stay where they are in memory rather than the
// whole history shifting by one for every copy.
TEST_F(ClipboardManagerTest, NewClipsAtTheLimitKeepTheNewestInOrderWithoutShiftingTheRest)
{
    constexpr int kClips = 300;
    QList<ClipboardItem> items;
    for (int i = kClips; i > 0; --i)
        items.append(clip(QString::number(i), i));
    preferences.setValue(QStringLiteral("historyLimit"), QVariant::fromValue<qint64>(kClips));
    {
        auto writer = makeManager();
        writer->setItems(items);
        writer->saveHistory(true);
    }
    auto manager = makeManager();
    ASSERT_EQ(manager->items().size(), kClips);
    const ClipboardItem* newest = &manager->items()[0];

    QStringList expected = contents(items);
    for (int copy = 1; copy <= 3; ++copy) {
        manager->insertClip(clip(QStringLiteral("new %1").arg(copy), kClips + copy));
        expected.prepend(QStringLiteral("new %1").arg(copy));
        expected.removeLast();
        EXPECT_EQ(contents(manager->items()), expected);
        EXPECT_EQ(&manager->items()[copy], newest) << "the history shifted at copy " << copy;
    }
}

// Saves given up for a long stretch of changes: the next one keeps its
// snapshot through a change, so the file never falls far behind.
TEST_F(ClipboardManagerTest, SavesAreNotGivenUpForLongerThanAStretch)
{
    auto manager = makeManager();
    manager->setItems({clip("b", 2), clip("a", 1)});
    manager->saveHistory(false);
    manager->togglePin(manager->items()[1].id); // gives the save up
    executor.runAll();
    EXPECT_TRUE(storedItems().isEmpty());

    clock.advance(ClipboardManager::kLongestGivenUpSeconds);
    manager->saveHistory(false);
    const QList<ClipboardItem> snapshot = manager->items();
    manager->togglePin(manager->items()[0].id);
    executor.runAll();
    EXPECT_EQ(storedItems(), snapshot) << "the save was given up again";

    // The stretch starts again: the next change may give a save up.
    scheduler.advance(ClipboardManager::kSaveDelaySeconds);
    manager->recordUse(manager->items()[0].id);
    executor.runAll();
    EXPECT_EQ(storedItems(), snapshot);
    scheduler.advance(ClipboardManager::kSaveDelaySeconds);
    executor.runAll();
    EXPECT_EQ(storedItems(), manager->items());
}

// A save that keeps its snapshot through changes reads a copy of its own,
// made off the main thread: a change while it waits or writes changes the
// store's list in place instead of copying every clip, and the file still
// gets the snapshot.
TEST_F(ClipboardManagerTest, ASaveThatKeepsItsSnapshotLeavesTheListToBeChangedInPlace)
{
    const struct {
        const char* name;
        std::function<void(ClipboardManager&)> change;
    } cases[] = {
        {"renamed", [](ClipboardManager& m) { m.updateTitle(QStringLiteral("named"), m.items()[1].id); }},
        {"used", [](ClipboardManager& m) { m.recordUse(m.items()[1].id); }},
        {"trashed", [](ClipboardManager& m) { m.deleteItem(m.items()[1].id); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        manager->setItems({clip("c", 3), clip("b", 2), clip("a", 1)});
        manager->saveHistory(false);
        manager->togglePin(manager->items()[2].id); // gives the save up
        executor.runAll();
        clock.advance(ClipboardManager::kLongestGivenUpSeconds);

        manager->saveHistory(false);
        const QList<ClipboardItem> snapshot(manager->items().cbegin(), manager->items().cend());
        const ClipboardItem* before = manager->items().constData();
        c.change(*manager);
        EXPECT_EQ(manager->items().constData(), before) << "the change copied the list";
        executor.runAll();
        EXPECT_EQ(storedItems(), snapshot);
    }
}

// Removing clips for good copies only the clips removed: a removal that
// finds none leaves a reader's share of the list shared, and one that finds
// some changes the list in place.
TEST_F(ClipboardManagerTest, RemovingForGoodCopiesNoClipItKeeps)
{
    const struct {
        const char* name;
        std::function<void(ClipboardManager&)> remove;
        qsizetype left;
    } cases[] = {
        {"an unknown clip", [](ClipboardManager& m) { m.removeItemsPermanently({QUuid::createUuid()}); }, 3},
        {"an empty trash", [](ClipboardManager& m) { m.emptyTrash(); }, 3},
        {"a clip not in the trash", [](ClipboardManager& m) { m.removeTrashedItemsPermanently({m.items()[1].id}); }, 3},
        {"the newest clip", [](ClipboardManager& m) { m.removeItemsPermanently({m.items()[0].id}); }, 2},
        {"the oldest clip", [](ClipboardManager& m) { m.removeItemsPermanently({m.items()[2].id}); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        manager->setItems({clip("c", 3), clip("b", 2), clip("a", 1)});
        if (c.left == 3) {
            const QList<ClipboardItem> reader = manager->items();
            c.remove(*manager);
            EXPECT_TRUE(manager->items().isSharedWith(reader)) << "the removal copied the list";
        } else {
            const ClipboardItem* before = manager->items().constData();
            c.remove(*manager);
            EXPECT_EQ(manager->items().constData(), before) << "the removal made a new list";
        }
        EXPECT_EQ(manager->items().size(), c.left);
    }
}

// A reader off the main thread holds a lease of the history while the store
// changes it: the store tells the reader to stop, waits for it to leave the
// clip it reads, and changes its own list in place instead of copying it.
// A reader that stopped, or had not begun, learns its result is not the
// history's; one that read through first keeps it.
TEST_F(ClipboardManagerTest, AChangeTakesTheHistoryBackFromItsReaderWithoutCopyingIt)
{
    enum class Reader { reading, notBegun, done };
    const struct {
        const char* name;
        Reader reader;
    } cases[] = {
        {"a reader inside the list", Reader::reading},
        {"a reader not begun", Reader::notBegun},
        {"a reader done before the change", Reader::done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        manager->setItems({clip("c", 3), clip("b", 2), clip("a", 1)});
        const std::shared_ptr<HistoryLease> lease = manager->leaseItems();
        std::atomic<bool> inside = false;
        bool whole = false;
        qint64 uses = 0;
        const auto read = [&] {
            whole = lease->read([&](const QList<ClipboardItem>& items, const std::atomic<bool>& stop) {
                inside = true;
                // One still reading goes round the clips until told to stop,
                // as a long history would keep it; the bound only keeps a
                // fault from hanging the test.
                QElapsedTimer bound;
                bound.start();
                for (qsizetype i = 0; c.reader == Reader::reading && !stop && bound.elapsed() < 10000;
                     i = (i + 1) % items.size())
                    uses += items[i].useCount;
            });
        };
        std::thread reader;
        if (c.reader == Reader::reading) {
            reader = std::thread(read);
            while (!inside)
                std::this_thread::yield();
        } else if (c.reader == Reader::done) {
            read();
        }
        const ClipboardItem* before = manager->items().constData();
        manager->recordUse(manager->items()[1].id);
        EXPECT_EQ(manager->items().constData(), before) << "the change copied the list";
        EXPECT_TRUE(lease->isReleased());
        if (reader.joinable())
            reader.join();
        if (c.reader == Reader::notBegun)
            read();
        EXPECT_EQ(whole, c.reader == Reader::done) << "a read the change cut short counted as whole";
        EXPECT_EQ(inside.load(), c.reader != Reader::notBegun) << "a list taken back was read";
        EXPECT_EQ(manager->items()[1].useCount, 1);
    }
}

// Saves on the real storage thread, with changes made while the history is
// being encoded: whichever comes first, the file ends up as the history.
TEST_F(ClipboardManagerTest, ChangesWhileASaveIsEncodingEndUpInTheFile)
{
    SerialExecutor storage(QStringLiteral("test.storage"));
    QTemporaryDir home;
    preferences.setValue(QStringLiteral("historyLimit"), QVariant::fromValue<qint64>(0));
    ClipboardManager manager({preferences, secureStore, clock, scheduler, storage, notifications, home.path()});
    QList<ClipboardItem> items;
    for (int i = 20000; i > 0; --i)
        items.append(clip(QStringLiteral("clip %1 with some words to encode").arg(i), i));
    manager.setItems(items);
    for (int round = 0; round < 4; ++round) {
        manager.saveHistory(false);
        QThread::msleep(15 * round);
        manager.togglePin(manager.items()[round].id);
        manager.insertClip(clip(QStringLiteral("new %1").arg(round), 30000 + round));
    }
    storage.drain();
    scheduler.advance(ClipboardManager::kSaveDelaySeconds);
    storage.drain();
    QFile file(manager.storageURL());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto plain = secureStore.decrypt(file.readAll());
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(*plain, encodeClipboardItems(manager.items()));
}

// Without a model the meaning index is handed no texts: a save of a long
// history would read every clip out for nothing.
TEST_F(ClipboardManagerTest, SavesHandNoTextsToAMeaningIndexWithoutAModel)
{
    auto manager = makeManager();
    recorder.semanticUnavailable = true;
    manager->setItems({clip("saved", 1)});
    manager->saveHistory(false);
    executor.runAll();
    EXPECT_EQ(contents(storedItems()), QStringList{"saved"});
    EXPECT_FALSE(recorder.calls.join(u',').contains(QStringLiteral("semantic")));
}

TEST_F(ClipboardManagerTest, HistoryAndBoardsRoundTrip)
{
    ClipboardCollection board;
    board.name = "Work";
    board.icon = "briefcase";
    board.colorHex = "1877F2";
    QList<ClipboardItem> items{clip("b", 5), clip("pinned", 1, true), clip("a", 9)};
    items[0].collectionID = board.id;
    {
        auto manager = makeManager();
        manager->setCollections({board});
        manager->saveCollections(true);
        manager->setItems(items);
        manager->saveHistory(true);
    }
    auto reloaded = makeManager();
    EXPECT_EQ(reloaded->collections(), QList<ClipboardCollection>{board});
    EXPECT_EQ(contents(reloaded->items()), (QStringList{"pinned", "a", "b"}));
    EXPECT_EQ(reloaded->items()[2], items[0]);
    // The load's repairs make no record of the rarely set members for clips
    // that have none.
    for (const ClipboardItem& item : reloaded->items())
        EXPECT_FALSE(item.extras.isAllocated()) << item.content.toString().toStdString();
}

TEST_F(ClipboardManagerTest, LoadingRepairsAndSortsTheHistory)
{
    ClipboardItem link = clip("example.com/docs/start", 50);
    link.type = ClipboardType::link;
    link.extras.edit().linkMetadataData = QByteArray("bytes");
    link.extras.edit().linkDescription = "old";
    ClipboardItem titled = clip("https://titled.example", 40);
    titled.type = ClipboardType::link;
    titled.extras.edit().linkTitle = "Kept";
    titled.extras.edit().linkDescription = "Kept too";
    ClipboardItem js = clip("not code any more", 30);
    js.type = ClipboardType::code;
    js.language = "javascript";
    ClipboardItem css = clip("a { color: red }", 29);
    css.type = ClipboardType::code;
    css.language = "css";
    ClipboardItem upper = clip("JS", 28);
    upper.type = ClipboardType::code;
    upper.language = "JavaScript";
    ClipboardItem duplicate = js;
    duplicate.content = "duplicate";
    ClipboardItem pinned = clip("pinned", 1, true);
    writeSealed("history.json", encodeClipboardItems({link, titled, js, css, upper, duplicate, pinned}));

    struct Content : ClipContentServices {
        std::optional<LinkText> offlineLinkText(const QString& url) override
        {
            if (url.startsWith("example.com"))
                return LinkText{"Start", "example.com › docs › start"};
            return std::nullopt;
        }
        std::optional<QString> detectCodeLanguage(const QString& text) override
        {
            if (text.contains('{'))
                return QStringLiteral("scss");
            return std::nullopt;
        }
    } services;
    content = &services;

    auto manager = makeManager();
    const auto& loaded = manager->items();
    ASSERT_EQ(contents(loaded), (QStringList{"pinned", "example.com/docs/start", "https://titled.example",
                                             "not code any more", "a { color: red }", "JS"}));
    EXPECT_FALSE(loaded[1].extras->linkMetadataData.has_value());
    EXPECT_EQ(loaded[1].extras->linkTitle, "Start");
    EXPECT_EQ(loaded[1].extras->linkDescription, "example.com › docs › start");
    EXPECT_EQ(loaded[2].extras->linkTitle, "Kept");
    EXPECT_EQ(loaded[2].extras->linkDescription, "Kept too");
    EXPECT_EQ(loaded[3].type, ClipboardType::text);
    EXPECT_FALSE(loaded[3].language.has_value());
    EXPECT_EQ(loaded[4].language, "scss");
    EXPECT_EQ(loaded[5].language, "JavaScript");
    // Repairs reach the disk with the next write only.
    EXPECT_TRUE(storedItems()[0].extras->linkMetadataData.has_value());
}

TEST_F(ClipboardManagerTest, HistoryLoadCases)
{
    const QByteArray good = encodeClipboardItems({clip("from backup", 1)});
    const QByteArray primary = encodeClipboardItems({clip("primary", 2)});
    // Not a list of clips: a file whose shape is broken is unusable whole.
    const QByteArray undecodable = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","content":"x","type":"text"})";

    struct Case {
        const char* name;
        std::function<void(HistoryFixture&)> arrange;
        QStringList expected;
        QStringList log;
        bool historyRewritten; // history.json now holds `expected`, sealed
        bool backupLeft;
    };
    auto sealedUnderOtherKey = [](const QByteArray& json) {
        FakeSecretStore otherSecrets;
        SecureStore other(otherSecrets);
        return *other.encrypt(json);
    };
    const Case cases[] = {
        {"plain file is migrated",
         [&](HistoryFixture& f) { f.writeFile("history.json", primary); },
         {"primary"},
         {"Migrating plaintext history to encrypted storage"},
         true,
         false},
        {"missing primary: sealed backup is read, nothing written",
         [&](HistoryFixture& f) { f.writeSealed("history.json.bak", good); },
         {"from backup"},
         {"Primary history file missing, restoring from backup"},
         false,
         true},
        {"undecodable primary: backup is used and written back",
         [&](HistoryFixture& f) {
             f.writeSealed("history.json", undecodable);
             f.writeSealed("history.json.bak", good);
         },
         {"from backup"},
         {"Primary history decode failed, attempting backup: *", "Migrating plaintext history to encrypted storage"},
         true,
         true},
        {"undecodable primary without backup",
         [&](HistoryFixture& f) { f.writeSealed("history.json", undecodable); },
         {},
         {"Primary history decode failed, attempting backup: *", "History load failed: *"},
         false,
         false},
        {"primary under another key: the backup is tried",
         [&](HistoryFixture& f) {
             f.writeFile("history.json", sealedUnderOtherKey(primary));
             f.writeSealed("history.json.bak", good);
         },
         {"from backup"},
         {"Primary history unreadable, attempting backup: The sealed data could not be authenticated.",
          "Migrating plaintext history to encrypted storage"},
         true,
         true},
        // Sealed envelopes at the edges of the in-place read: too short for
        // a box is read whole, an empty box is opened where it lies.
        {"sealed mark with too short a box: the backup is tried",
         [&](HistoryFixture& f) {
             f.writeFile("history.json", QByteArray("PNDR1") + QByteArray(27, 'a'));
             f.writeSealed("history.json.bak", good);
         },
         {"from backup"},
         {"Primary history unreadable, attempting backup: The sealed data is too short (incorrect parameter size).",
          "Migrating plaintext history to encrypted storage"},
         true,
         true},
        {"empty box with a wrong tag: the backup is tried",
         [&](HistoryFixture& f) {
             f.writeFile("history.json", QByteArray("PNDR1") + QByteArray(28, 'a'));
             f.writeSealed("history.json.bak", good);
         },
         {"from backup"},
         {"Primary history unreadable, attempting backup: The sealed data could not be authenticated.",
          "Migrating plaintext history to encrypted storage"},
         true,
         true},
        {"empty history sealed: nothing from the backup",
         [&](HistoryFixture& f) {
             f.writeSealed("history.json", "[]");
             f.writeSealed("history.json.bak", good);
         },
         {},
         {},
         false,
         true},
        {"both under another key (the key was lost): nothing loads, nothing is written",
         [&](HistoryFixture& f) {
             f.writeFile("history.json", sealedUnderOtherKey(primary));
             f.writeFile("history.json.bak", sealedUnderOtherKey(good));
         },
         {},
         {"Primary history unreadable, attempting backup: *",
          "History load failed: The sealed data could not be authenticated."},
         false,
         true},
    };
    // The same with the history file read ahead, and opened beside the read,
    // as the application starts.
    enum class Ahead { none, read, readAndOpened };
    for (const Ahead ahead : {Ahead::none, Ahead::read, Ahead::readAndOpened})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name)
                         + (ahead == Ahead::read            ? ", read ahead"
                            : ahead == Ahead::readAndOpened ? ", read and opened ahead"
                                                            : ""));
            QDir(storeFolder()).removeRecursively();
            ASSERT_TRUE(secureStore.encryptionKey().ok());
            c.arrange(*this);
            LogCapture log;
            std::optional<SealedFilePrefetch> prefetch;
            if (ahead != Ahead::none)
                prefetch.emplace(ClipboardManager::historyFile(dataHome()));
            if (ahead == Ahead::readAndOpened)
                prefetch->openWith(secureStore);
            auto manager = makeManager(prefetch ? &*prefetch : nullptr);
            EXPECT_EQ(contents(manager->items()), c.expected);
            const QStringList messages = appLogMessages(log);
            ASSERT_EQ(messages.size(), c.log.size()) << messages.join(" | ").toStdString();
            for (int i = 0; i < messages.size(); ++i) {
                if (c.log[i].endsWith('*'))
                    EXPECT_TRUE(messages[i].startsWith(c.log[i].chopped(1))) << messages[i].toStdString();
                else
                    EXPECT_EQ(messages[i], c.log[i]);
            }
            if (c.historyRewritten) {
                EXPECT_EQ(contents(storedItems()), c.expected);
            }
            EXPECT_EQ(exists("history.json.bak"), c.backupLeft);
            EXPECT_EQ(executor.pendingCount(), 0);
        }
}

// The history file read ahead stands in for the load's own read only while
// the file there is the one it read: what the load finds is what it keeps.
TEST_F(ClipboardManagerTest, ReadAheadHistoryIsUsedOnlyWhileTheFileIsTheOneRead)
{
    struct Case {
        const char* name;
        std::function<void(HistoryFixture&)> afterReading;
        QStringList expected;
    };
    const Case cases[] = {
        {"unchanged", [](HistoryFixture&) {}, {"as read"}},
        {"replaced as a save replaces it",
         [](HistoryFixture& f) {
             f.writeSealed("history.json.new", encodeClipboardItems({clip("written after the read", 2)}));
             ASSERT_EQ(::rename(QFile::encodeName(f.storePath("history.json.new")).constData(),
                                QFile::encodeName(f.storePath("history.json")).constData()),
                       0);
         },
         {"written after the read"}},
        {"removed, the backup copy left",
         [](HistoryFixture& f) {
             f.writeSealed("history.json.bak", encodeClipboardItems({clip("the backup copy", 3)}));
             QFile::remove(f.storePath("history.json"));
         },
         {"the backup copy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(storeFolder()).removeRecursively();
        writeSealed("history.json", encodeClipboardItems({clip("as read", 1)}));
        SealedFilePrefetch prefetch(ClipboardManager::historyFile(dataHome()));
        // Waits for the read; a read of another file is never handed out.
        EXPECT_FALSE(prefetch.take(storePath("history.json.bak")).has_value());
        c.afterReading(*this);
        auto manager = makeManager(&prefetch);
        EXPECT_EQ(contents(manager->items()), c.expected);
        // Taken once: a later load reads the file again.
        EXPECT_FALSE(prefetch.take(ClipboardManager::historyFile(dataHome())).has_value());
    }
}

// A read ahead opened under another store's key is no use to this store's
// load, which reads and opens the file itself.
TEST_F(ClipboardManagerTest, ReadAheadOpenedByAnotherStoreIsNotUsed)
{
    writeSealed("history.json", encodeClipboardItems({clip("as written", 1)}));
    FakeSecretStore otherSecrets;
    SecureStore other(otherSecrets);
    SealedFilePrefetch prefetch(ClipboardManager::historyFile(dataHome()));
    prefetch.openWith(other);
    auto manager = makeManager(&prefetch);
    EXPECT_EQ(contents(manager->items()), QStringList{"as written"});
    EXPECT_FALSE(manager->isKeyUnavailable());
}

TEST_F(ClipboardManagerTest, RepeatedIdentifiersKeepTheFirst)
{
    ClipboardItem first = clip("first", 1);
    ClipboardItem second = first;
    second.content = "second";
    second.timestamp = Date::fromReferenceSeconds(9);
    writeSealed("history.json", encodeClipboardItems({first, second}));
    auto manager = makeManager();
    EXPECT_EQ(contents(manager->items()), QStringList{"first"});
}

// A file that cannot be opened or decoded is kept aside, never overwritten.
TEST_F(ClipboardManagerTest, UnreadableHistoryIsSetAsideBeforeTheFirstWrite)
{
    FakeSecretStore otherSecrets;
    SecureStore other(otherSecrets);
    const QByteArray foreign = *other.encrypt(encodeClipboardItems({clip("lost key", 1)}));
    writeFile("history.json", foreign);
    ASSERT_TRUE(secureStore.encryptionKey().ok());

    auto manager = makeManager();
    EXPECT_TRUE(manager->items().isEmpty());
    EXPECT_EQ(readFile("history.json"), foreign); // untouched until a write

    manager->setItems({clip("new", 2)});
    manager->saveHistory(true);
    manager->setItems({clip("newer", 3)});
    manager->saveHistory(true);

    QStringList aside = QDir(storeFolder()).entryList({"history.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(aside[0]), foreign);
    EXPECT_EQ(contents(storedItems()), QStringList{"newer"});
    EXPECT_EQ(contents(storedItems("history.json.bak")), QStringList{"new"});
}

TEST_F(ClipboardManagerTest, UndecodablePrimaryIsKeptAsideWhenTheBackupReplacesIt)
{
    const QByteArray undecodable = *secureStore.encrypt(R"([{"content":"no id"})");
    writeFile("history.json", undecodable);
    writeSealed("history.json.bak", encodeClipboardItems({clip("backup", 1)}));
    auto manager = makeManager();
    EXPECT_EQ(contents(manager->items()), QStringList{"backup"});
    QStringList aside = QDir(storeFolder()).entryList({"history.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(aside[0]), undecodable);
    EXPECT_EQ(contents(storedItems()), QStringList{"backup"});
    // The last good copy stays until a readable history has replaced it.
    EXPECT_EQ(contents(storedItems("history.json.bak")), QStringList{"backup"});
}

// A kill during a write leaves the writer's temporary file behind.
TEST_F(ClipboardManagerTest, StartRemovesTemporaryFilesLeftByAnInterruptedWrite)
{
    QDir().mkpath(storePath("Media"));
    writeFile(".history.json.tmp-Ab12Cd", QByteArray(4096, 'x'));
    writeFile("Media/.preview.png.tmp-Zz99yy", "x");
    writeFile("notes.tmp-Ab12Cd", "not ours");
    writeSealed("history.json", encodeClipboardItems({clip("kept", 1)}));

    auto manager = makeManager();

    EXPECT_FALSE(exists(".history.json.tmp-Ab12Cd"));
    EXPECT_FALSE(exists("Media/.preview.png.tmp-Zz99yy"));
    EXPECT_TRUE(exists("notes.tmp-Ab12Cd"));
    EXPECT_EQ(contents(manager->items()), QStringList{"kept"});
}

// The ways a sealed file can be damaged (sealed is its good form): cut
// short, a flipped byte, a bad tag, garbage, or no file at all.
struct Damage {
    const char* name;
    std::function<void(const QString& path)> apply;
};
std::vector<Damage> damagesOf(const QByteArray& sealed)
{
    auto flipped = [&](qsizetype at) {
        QByteArray bytes = sealed;
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    auto write = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
    };
    return {
        {"truncated in the body", write(sealed.left(sealed.size() / 2))},
        {"truncated before the tag", write(sealed.left(5 + 20))},
        {"only the magic", write("PNDR1")},
        {"empty", write("")},
        {"a flipped byte in the ciphertext", write(flipped(5 + 12 + 3))},
        {"a flipped byte in the nonce", write(flipped(5))},
        {"a bad tag", write(flipped(sealed.size() - 1))},
        {"plain garbage", write("\x89PNG not a history")},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
        // Opening a FIFO for reading would wait for a writer.
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
    };
}

// Whatever keeps "history.json" from opening, the backup copy's clips load,
// the damaged file is set aside, and the backup copy survives the saves
// that follow (each keeps the file it replaces).
TEST_F(ClipboardManagerTest, DamagedHistoryFallsBackToTheBackupCopy)
{
    const QByteArray sealed = *secureStore.encrypt(encodeClipboardItems({clip("lost", 5), clip("lost too", 4)}));
    for (const Damage& c : damagesOf(sealed)) {
        SCOPED_TRACE(c.name);
        QDir(storeFolder()).removeRecursively();
        QDir().mkpath(storeFolder());
        c.apply(storePath("history.json"));
        writeSealed("history.json.bak", encodeClipboardItems({clip("backup", 1), clip("backup too", 2)}));

        auto manager = makeManager();
        EXPECT_EQ(contents(manager->items()), (QStringList{"backup too", "backup"}));
        const QStringList aside = QDir(storeFolder())
                                      .entryList({"history.json.unreadable-*"}, QDir::AllEntries | QDir::System);
        EXPECT_EQ(aside.size(), 1);

        double time = 10;
        for (const char* text : {"first save", "second save"}) {
            QList<ClipboardItem> items = manager->items();
            items.prepend(clip(text, ++time));
            manager->setItems(items);
            manager->saveHistory(true);
        }
        EXPECT_EQ(contents(storedItems()), (QStringList{"second save", "first save", "backup too", "backup"}));
        EXPECT_EQ(contents(storedItems("history.json.bak")), (QStringList{"first save", "backup too", "backup"}));
    }
}

TEST_F(ClipboardManagerTest, BackupOfAPlainFileStaysWhenTheSealedWriteFails)
{
    const QByteArray plain = encodeClipboardItems({clip("plain", 1)});
    writeFile("history.json", plain);
    secrets.failStores = true; // no key can be made
    LogCapture log;
    auto manager = makeManager();
    EXPECT_EQ(contents(manager->items()), QStringList{"plain"});
    EXPECT_EQ(readFile("history.json"), plain);
    EXPECT_EQ(readFile("history.json.bak"), plain);
    EXPECT_TRUE(appLogMessages(log).contains(
        "History save failed: Pindra could not access its encryption key in the keyring."));
}

// A key that cannot be read is not "no key": nothing is made, deleted or
// written until it can be read, and then nothing captured meanwhile is lost.
// A locked keyring at start: the key is found but cannot be read. Nothing is
// made, replaced or written; once the user unlocks the keyring the files
// load by themselves, with what was captured meanwhile on top.
TEST_F(ClipboardManagerTest, LockedKeyringKeepsTheKeyAndLoadsOnceUnlocked)
{
    {
        auto manager = makeManager();
        manager->setItems({clip("stored", 1)});
        manager->saveHistory(true);
    }
    const QByteArray history = readFile("history.json");
    const auto key = secrets.secret(SecureStore::kService, SecureStore::kAccount);
    ASSERT_TRUE(key.has_value());

    secrets.lock();
    secrets.clearCalls();
    SecureStore freshProcess(secrets);
    HistoryServices services = recorder.services();
    ClipboardManager manager(
        {preferences, freshProcess, clock, scheduler, executor, notifications, dataHome(), services});
    EXPECT_TRUE(manager.isKeyUnavailable());
    EXPECT_TRUE(manager.items().isEmpty());
    EXPECT_GE(secrets.unlockRequests, 1);

    manager.setItems({clip("captured meanwhile", 5)});
    manager.scheduleSave();
    scheduler.advance(1);
    executor.runAll();
    EXPECT_EQ(readFile("history.json"), history);
    EXPECT_EQ(secrets.secret(SecureStore::kService, SecureStore::kAccount), key);
    EXPECT_EQ(secrets.secretCount(), 1);
    for (const QString& call : secrets.calls())
        EXPECT_TRUE(call.startsWith("read ")) << call.toStdString();

    secrets.unlock();
    QCoreApplication::processEvents();
    executor.runAll();
    EXPECT_FALSE(manager.isKeyUnavailable());
    EXPECT_EQ(contents(manager.items()), (QStringList{"captured meanwhile", "stored"}));
    scheduler.advance(1);
    executor.runAll();
    EXPECT_EQ(contents(storedItems()), (QStringList{"captured meanwhile", "stored"}));
    EXPECT_EQ(secrets.secret(SecureStore::kService, SecureStore::kAccount), key);
}

TEST_F(ClipboardManagerTest, KeyUnavailableBlocksTheHistoryUntilTheKeyIsBack)
{
    ClipboardCollection board;
    board.name = "Board";
    {
        auto manager = makeManager();
        manager->setCollections({board});
        manager->saveCollections(true);
        manager->setItems({clip("stored", 1)});
        manager->saveHistory(true);
    }
    const QByteArray history = readFile("history.json");
    const QByteArray boards = readFile("collections.json");
    const auto key = secrets.secret(SecureStore::kService, SecureStore::kAccount);

    SecureStore freshProcess(secrets);
    secrets.failReads = true;
    HistoryServices services = recorder.services();
    ClipboardManager manager(
        {preferences, freshProcess, clock, scheduler, executor, notifications, dataHome(), services});
    EXPECT_TRUE(manager.isKeyUnavailable());
    EXPECT_TRUE(manager.items().isEmpty());

    ClipboardCollection created;
    created.name = "Created meanwhile";
    manager.setCollections({created});
    manager.saveCollections(false);
    manager.setItems({clip("captured meanwhile", 5)});
    manager.scheduleSave();
    scheduler.advance(1);
    executor.runAll();
    EXPECT_EQ(readFile("history.json"), history);
    EXPECT_EQ(readFile("collections.json"), boards);
    EXPECT_EQ(secrets.secret(SecureStore::kService, SecureStore::kAccount), key);
    EXPECT_EQ(QDir(storeFolder()).entryList({"*.unreadable-*"}, QDir::Files), QStringList());

    secrets.failReads = false;
    QSignalSpy spy(&manager, &ClipboardManager::keyUnavailableChanged);
    manager.scheduleSave();
    scheduler.advance(1);
    executor.runAll();
    EXPECT_FALSE(manager.isKeyUnavailable());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(contents(manager.items()), (QStringList{"captured meanwhile", "stored"}));
    EXPECT_EQ(contents(storedItems()), (QStringList{"captured meanwhile", "stored"}));

    manager.saveCollections(true);
    auto storedBoards = decodeClipboardCollections(openFile("collections.json"));
    ASSERT_TRUE(storedBoards.ok());
    ASSERT_EQ(storedBoards->size(), 2);
    EXPECT_EQ((*storedBoards)[0], board);
    EXPECT_EQ((*storedBoards)[1], created);
}

// Clips that cannot be saved are told at once, tried again, and never count
// as saved: quit writes them once it can.
TEST_F(ClipboardManagerTest, ASaveThatFailsIsToldRetriedAndNotCountedAsSaved)
{
    {
        auto manager = makeManager();
        manager->setItems({clip("stored", 1)});
        manager->saveHistory(true);
    }
    SecureStore freshProcess(secrets);
    secrets.failReads = true;
    HistoryServices services = recorder.services();
    ClipboardManager manager(
        {preferences, freshProcess, clock, scheduler, executor, notifications, dataHome(), services});
    QSignalSpy told(&manager, &ClipboardManager::saveProblemChanged);
    EXPECT_EQ(manager.saveProblem(), ClipboardManager::SaveProblem::none);

    manager.setItems({clip("captured meanwhile", 5)});
    manager.scheduleSave();
    scheduler.advance(1);
    executor.runAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.saveProblem(), ClipboardManager::SaveProblem::keyLocked);
    EXPECT_EQ(told.count(), 1);
    // Tried again, still locked: told once only.
    scheduler.advance(ClipboardManager::kSaveRetrySeconds);
    executor.runAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(told.count(), 1);

    // Unlocked: the quit's write saves what was not saved.
    secrets.failReads = false;
    manager.saveChangesNow();
    EXPECT_EQ(contents(storedItems()), (QStringList{"captured meanwhile", "stored"}));
    EXPECT_EQ(manager.saveProblem(), ClipboardManager::SaveProblem::none);
    EXPECT_EQ(told.count(), 2);
}

TEST_F(ClipboardManagerTest, SaveProblemsByError)
{
    const struct {
        Error error;
        ClipboardManager::SaveProblem problem;
    } cases[] = {
        {{kFileErrorDomain, ENOSPC, {}}, ClipboardManager::SaveProblem::diskFull},
        {{kFileErrorDomain, EDQUOT, {}}, ClipboardManager::SaveProblem::diskFull},
        {{kFileErrorDomain, EACCES, {}}, ClipboardManager::SaveProblem::other},
        {SecureStore::error(SecureStore::StoreError::keyUnavailable), ClipboardManager::SaveProblem::keyLocked},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardManager::saveProblemOf(c.error), c.problem) << c.error.code;
}

// A backup copy that already is the history file (none written since, as
// when writes fail on a full disk) leaves no temporary name behind.
TEST_F(ClipboardManagerTest, BackupCopyOfTheSameFileLeavesNoTemporaryFile)
{
    auto manager = makeManager();
    manager->setItems({clip("stored", 1)});
    manager->saveHistory(true);
    QFile::remove(storePath("history.json.bak"));
    ASSERT_EQ(::link(QFile::encodeName(storePath("history.json")).constData(),
                     QFile::encodeName(storePath("history.json.bak")).constData()),
              0);
    manager->setItems({clip("newer", 0), clip("stored", 1)});
    manager->saveHistory(true);
    EXPECT_EQ(QDir(storeFolder()).entryList({"*.tmp-*"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(contents(storedItems()), (QStringList{"newer", "stored"}));
}

TEST_F(ClipboardManagerTest, CollectionsLoadCases)
{
    ClipboardCollection board;
    board.name = "Plain";
    writeFile("collections.json", encodeClipboardCollections({board}));
    {
        LogCapture log;
        auto manager = makeManager();
        EXPECT_EQ(manager->collections(), QList<ClipboardCollection>{board});
        EXPECT_TRUE(appLogMessages(log).isEmpty());
        EXPECT_TRUE(SecureStore::isEncrypted(readFile("collections.json")));
    }
    const QByteArray broken = *secureStore.encrypt(R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E"})");
    writeFile("collections.json", broken);
    LogCapture log;
    auto manager = makeManager();
    EXPECT_TRUE(manager->collections().isEmpty());
    ASSERT_EQ(appLogMessages(log).size(), 1);
    EXPECT_TRUE(appLogMessages(log)[0].startsWith("Collections load failed: "));
    // Not replaced while there is no board to write in its place.
    manager->saveCollections(true);
    EXPECT_EQ(readFile("collections.json"), broken);
    manager->setCollections({board});
    manager->saveCollections(true);
    QStringList aside = QDir(storeFolder()).entryList({"collections.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(aside[0]), broken);
}

// A history file damaged while the application runs never takes the
// backup copy's place: the copy keeps the last good history.
TEST_F(ClipboardManagerTest, AHistoryFileDamagedSinceItWasWrittenIsNotKeptAsTheBackup)
{
    auto manager = makeManager();
    manager->setItems({clip("first", 1)});
    manager->saveHistory(true);
    manager->setItems({clip("second", 2), clip("first", 1)});
    manager->saveHistory(true);
    ASSERT_EQ(contents(storedItems("history.json.bak")), QStringList{"first"});

    QByteArray damaged = readFile("history.json");
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x01);
    writeFile("history.json", damaged);
    manager->setItems({clip("third", 3), clip("second", 2), clip("first", 1)});
    manager->saveHistory(true);

    EXPECT_EQ(contents(storedItems()), (QStringList{"third", "second", "first"}));
    EXPECT_EQ(contents(storedItems("history.json.bak")), QStringList{"first"});
    const QStringList aside = QDir(storeFolder()).entryList({"history.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(aside[0]), damaged);
}

// A boards file damaged in any way loads no boards and is set aside, never
// written over, by the next save of the boards.
TEST_F(ClipboardManagerTest, DamagedBoardsFileIsSetAsideNotOverwritten)
{
    ClipboardCollection board;
    board.name = "Kept";
    const QByteArray sealed = *secureStore.encrypt(encodeClipboardCollections({board}));
    for (const Damage& c : damagesOf(sealed)) {
        SCOPED_TRACE(c.name);
        QDir(storeFolder()).removeRecursively();
        QDir().mkpath(storeFolder());
        c.apply(storePath("collections.json"));

        auto manager = makeManager();
        EXPECT_TRUE(manager->collections().isEmpty());
        ClipboardCollection created;
        created.name = "Made afterwards";
        manager->setCollections({created});
        manager->saveCollections(true);
        EXPECT_EQ(
            QDir(storeFolder()).entryList({"collections.json.unreadable-*"}, QDir::AllEntries | QDir::System).size(),
            1);
        auto stored = decodeClipboardCollections(openFile("collections.json"));
        ASSERT_TRUE(stored.ok());
        EXPECT_EQ(*stored, QList<ClipboardCollection>{created});
    }
}

// Without the boards, any clip on a board may be kept by it: no trimming of
// those clips.
TEST_F(ClipboardManagerTest, UnreadableBoardsStopTheLoadFromTrimming)
{
    const QUuid boardID = QUuid::createUuid();
    QList<ClipboardItem> items;
    for (int i = 0; i < 5; ++i) {
        items << clip(QString("kept %1").arg(i), 100 - i);
        items.last().collectionID = boardID;
    }
    items << clip("loose 1", 50) << clip("loose 2", 49) << clip("loose 3", 48);
    writeSealed("history.json", encodeClipboardItems(items));
    writeFile("collections.json", "PNDR1 damaged beyond repair");
    preferences.setValue("historyLimit", QVariant::fromValue<qint64>(2));

    // Only clips on no board count; the limit trims those already at the load.
    auto manager = makeManager();
    EXPECT_EQ(manager->items().size(), 7);
    manager->enforceHistoryLimit();
    EXPECT_EQ(contents(manager->items()),
              (QStringList{"kept 0", "kept 1", "kept 2", "kept 3", "kept 4", "loose 1", "loose 2"}));
}

TEST_F(ClipboardManagerTest, ReadableBoardsLetTheLoadTrim)
{
    ClipboardCollection keeps;
    keeps.name = "Keeps";
    writeSealed("collections.json", encodeClipboardCollections({keeps}));
    QList<ClipboardItem> items;
    for (int i = 0; i < 4; ++i) {
        items << clip(QString("kept %1").arg(i), 100 - i);
        items.last().collectionID = keeps.id;
    }
    items << clip("loose 1", 50) << clip("loose 2", 49) << clip("loose 3", 48);
    writeSealed("history.json", encodeClipboardItems(items));
    preferences.setValue("historyLimit", QVariant::fromValue<qint64>(1));
    auto manager = makeManager();
    EXPECT_EQ(contents(manager->items()), (QStringList{"kept 0", "kept 1", "kept 2", "kept 3", "loose 1"}));
}

TEST_F(ClipboardManagerTest, HistoryOrderIsPinnedFirstThenNewestAndStable)
{
    QList<ClipboardItem> items{clip("old", 1),  clip("tie A", 5), clip("pinned old", 0, true),
                               clip("new", 9),  clip("tie B", 5), clip("pinned new", 3, true),
                               clip("tie C", 5)};
    ClipboardManager::sortIntoHistoryOrder(items);
    EXPECT_EQ(contents(items), (QStringList{"pinned new", "pinned old", "new", "tie A", "tie B", "tie C", "old"}));
    ClipboardManager::sortIntoHistoryOrder(items);
    EXPECT_EQ(contents(items), (QStringList{"pinned new", "pinned old", "new", "tie A", "tie B", "tie C", "old"}));
}

// The newest clips by capture time, as read from the history in place:
// pinned clips lead the list but take their turn by time here.
TEST_F(ClipboardManagerTest, NewestItemsMergePinnedAndUnpinnedByTime)
{
    auto manager = makeManager();
    const auto contents = [](const QList<ClipboardItem>& items) {
        QStringList list;
        for (const ClipboardItem& item : items)
            list << item.content;
        return list;
    };
    const auto all = [](const ClipboardItem&) { return true; };
    const auto noOdd = [](const ClipboardItem& item) { return !item.content.startsWith(QLatin1String("odd")); };

    // In history order: pinned first, each part newest first; "tie" shares
    // the time of "pinned new" and comes after it, as the list has them.
    manager->setItems({clip("pinned new", 900, true), clip("odd pinned", 700, true), clip("pinned old", 100, true),
                       clip("tie", 900), clip("odd", 800), clip("mid", 500), clip("old", 50)});
    EXPECT_EQ(contents(manager->newestItems(10, all)),
              QStringList({"pinned new", "tie", "odd", "odd pinned", "mid", "pinned old", "old"}));
    EXPECT_EQ(contents(manager->newestItems(3, noOdd)), QStringList({"pinned new", "tie", "mid"}));
    EXPECT_EQ(contents(manager->newestItems(1, all)), QStringList({"pinned new"}));
    EXPECT_TRUE(manager->newestItems(0, all).isEmpty());

    // Out of history order, every clip is looked at.
    manager->setItems({clip("b", 200), clip("a", 300), clip("c", 100, true)});
    EXPECT_EQ(contents(manager->newestItems(2, all)), QStringList({"a", "b"}));
}

// Quitting writes only what changed since the files were read or written.
TEST_F(ClipboardManagerTest, SaveChangesNowWritesOnlyWhatChanged)
{
    {
        auto first = makeManager();
        first->setItems({clip("kept", 100)});
        first->addCollection("Work", "star", "F59E0B");
        first->saveChangesNow();
        EXPECT_TRUE(QFileInfo::exists(first->storageURL()));
        EXPECT_TRUE(QFileInfo::exists(first->collectionsURL()));
    }
    auto manager = makeManager();
    ASSERT_EQ(manager->items().size(), 1);
    // Removed behind its back: a write would bring the files back.
    QFile::remove(manager->storageURL());
    QFile::remove(manager->collectionsURL());
    manager->saveChangesNow();
    EXPECT_FALSE(QFileInfo::exists(manager->storageURL()));
    EXPECT_FALSE(QFileInfo::exists(manager->collectionsURL()));

    manager->togglePin(manager->items().first().id);
    manager->saveChangesNow();
    EXPECT_TRUE(QFileInfo::exists(manager->storageURL()));
    EXPECT_FALSE(QFileInfo::exists(manager->collectionsURL()));

    manager->addCollection("Home", "house", "10B981");
    manager->saveChangesNow();
    EXPECT_TRUE(QFileInfo::exists(manager->collectionsURL()));
}

// One revision serves the readers that keep what they made from the list and
// the quit-time save: a change moves it and is written, a save asked for
// with the list untouched is written without moving it.
TEST_F(ClipboardManagerTest, ItemsRevisionMovesWithEveryChangeAndQuittingWritesIt)
{
    struct Case {
        const char* name;
        std::function<void(ClipboardManager&)> change;
        bool moves;
        bool written;
    };
    const auto first = [](ClipboardManager& manager) { return manager.items().first().id; };
    // The limit stays with the preferences: its case comes last.
    const Case cases[] = {
        {"pin", [&](ClipboardManager& m) { m.togglePin(first(m)); }, true, true},
        {"title", [&](ClipboardManager& m) { m.updateTitle(QStringLiteral("Named"), first(m)); }, true, true},
        {"to the trash", [&](ClipboardManager& m) { m.deleteItem(first(m)); }, true, true},
        {"use", [&](ClipboardManager& m) { m.recordUse(first(m)); }, true, true},
        {"new clip", [](ClipboardManager& m) { m.insertClip(clip("new", 300)); }, true, true},
        {"removed for good", [&](ClipboardManager& m) { m.removeItemsPermanently({first(m)}); }, true, true},
        {"unknown clip", [](ClipboardManager& m) { m.deleteItem(QUuid::createUuid()); }, false, false},
        {"limit not reached", [](ClipboardManager& m) { m.enforceHistoryLimit(); }, false, false},
        {"save asked, list untouched", [](ClipboardManager& m) { m.scheduleSave(); }, false, true},
        {"limit trims", [](ClipboardManager& m) { m.setHistoryLimit(1); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto seed = makeManager();
            seed->setItems({clip("newer", 200), clip("older", 100)});
            seed->saveChangesNow();
        }
        auto manager = makeManager();
        ASSERT_EQ(manager->items().size(), 2);
        QFile::remove(manager->storageURL());
        const quint64 before = manager->itemsRevision();

        c.change(*manager);

        EXPECT_EQ(manager->itemsRevision() != before, c.moves);
        manager->saveChangesNow();
        EXPECT_EQ(QFileInfo::exists(manager->storageURL()), c.written);
    }
}

// The edits the store describes, made on the list as it was, give the list
// as it is; a change it does not describe leaves the account empty, so no
// reader follows a list it no longer has.
TEST_F(ClipboardManagerTest, DescribedEditsReplayedGiveTheListAsItIs)
{
    const auto first = [](ClipboardManager& manager) { return manager.items().first().id; };
    const struct {
        const char* name;
        std::function<void(ClipboardManager&)> change;
        bool described;
    } cases[] = {
        {"new clip after the pinned one", [](ClipboardManager& m) { m.insertClip(clip("new", 300)); }, true},
        {"new clip at the limit",
         [](ClipboardManager& m) {
             m.setHistoryLimit(3);
             m.insertClip(clip("new", 300));
         },
         true},
        {"pin", [&](ClipboardManager& m) { m.togglePin(first(m)); }, false},
        {"removed for good", [&](ClipboardManager& m) { m.removeItemsPermanently({first(m)}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        manager->setItems({clip("pinned", 50, true), clip("newer", 200), clip("older", 100), clip("oldest", 90)});
        QList<QUuid> ids;
        for (const ClipboardItem& item : manager->items())
            ids << item.id;
        const quint64 revision = manager->itemsRevision();

        c.change(*manager);

        const auto edits = manager->itemsEditsSince(revision);
        ASSERT_EQ(edits.has_value(), c.described);
        if (!edits)
            continue;
        EXPECT_FALSE(edits->empty());
        QList<QUuid> now;
        for (const ClipboardItem& item : manager->items())
            now << item.id;
        for (const HistoryEdit& edit : *edits) {
            if (edit.kind == HistoryEdit::Kind::inserted)
                ids.insert(edit.position, edit.count, QUuid());
            else if (edit.kind == HistoryEdit::Kind::removed)
                ids.remove(edit.position, edit.count);
            else
                ids.move(edit.position, edit.to);
        }
        // New clips are unknown to the list before: only their places count.
        for (qsizetype i = 0; i < ids.size() && i < now.size(); ++i) {
            if (ids[i].isNull())
                ids[i] = now[i];
        }
        EXPECT_EQ(ids, now);
    }
}
