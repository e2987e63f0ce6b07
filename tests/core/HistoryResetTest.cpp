/*
 * Checks how a manager takes in a backup and how it erases everything it holds. Each test gives a
 * manager clips and boards, acts once or twice, then looks at the manager's lists, the files in
 * the store folder and the calls noted in `recorder`. Queued writes wait in `executor` and delayed
 * saves in `scheduler`, so a test decides what is still outstanding when the erase begins. The
 * erase does its file and key work before it returns; the other stores and the notification follow
 * only when the event loop runs.
 */
#include "support/HistoryFixture.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace pindra;
using namespace pindra::test;

class HistoryResetTest : public HistoryFixture { };

TEST_F(HistoryResetTest, MergeAddsOnlyWhatIsNew)
{
    ClipboardCollection existing;
    existing.name = "Mine";
    // A copy keeps the id, so this is the same board under another name. The merge goes by id, and
    // the board already held wins: "Mine" stays.
    ClipboardCollection renamed = existing;
    renamed.name = "Theirs";
    ClipboardCollection incoming;
    incoming.name = "New";

    auto manager = makeManager();
    ClipboardItem mine = clip("mine", 10);
    manager->setItems({mine});
    manager->setCollections({existing});

    ClipboardItem changedMine = mine;
    changedMine.content = "changed in backup";
    ClipboardItem pinned = clip("pinned in backup", 1, true);
    ClipboardItem trashed = clip("trashed in backup", 20);
    trashed.isDeleted = true;
    recorder.calls.clear();

    // The result counts clips, not boards: two of the three clips are new, and the added board
    // "New" does not make it 3.
    EXPECT_EQ(manager->mergeBackup({changedMine, pinned, trashed}, {renamed, incoming}), 2);
    // The pinned clip leads in spite of its low number 1; the rest follow from high to low, 20
    // before 10.
    EXPECT_EQ(contents(manager->items()), (QStringList{"pinned in backup", "trashed in backup", "mine"}));
    EXPECT_TRUE(manager->items()[1].isDeleted);
    ASSERT_EQ(manager->collections().size(), 2);
    EXPECT_EQ(manager->collections()[0].name, "Mine");
    EXPECT_EQ(manager->collections()[1].name, "New");
    // The trashed clip is not searched by meaning.
    EXPECT_EQ(recorder.calls, (QStringList{"rebuildIndex 3", "semantic 2"}));
    EXPECT_EQ(executor.pendingCount(), 1); // the boards write
    EXPECT_TRUE(manager->hasPendingSave());

    // Again: nothing added, but still saved and re-indexed; the meaning
    // index hears only of changes, and there are none.
    recorder.calls.clear();
    EXPECT_EQ(manager->mergeBackup({changedMine, pinned, trashed}, {renamed, incoming}), 0);
    EXPECT_EQ(recorder.calls, (QStringList{"rebuildIndex 3"}));
    // Nothing has run the executor since the first merge, so its boards write still waits beside
    // the second one.
    EXPECT_EQ(executor.pendingCount(), 2);
}

TEST_F(HistoryResetTest, EraseLeavesEmptyFilesUnderANewKey)
{
    // Of these five settings four must be gone after the erase, while `privacy.cleanLinks` must
    // still read false.
    preferences.setValue("privacy.cleanLinks", false);
    preferences.setValue("privacy.recordClipSources", true);
    preferences.setValue("historyLimit", QVariant::fromValue<qint64>(20));
    preferences.setValue("featureIntro.seen.pasteRules.v2", true);
    preferences.setValue("cloudBackup.restoreOffered", true);

    auto manager = makeManager();
    ClipboardCollection board;
    board.name = "Board";
    manager->setCollections({board});
    manager->saveCollections(true);
    ClipboardItem image = clip("Image Content", 1);
    image.type = ClipboardType::image;
    manager->setItems({clip("one", 2), image});
    manager->saveHistory(true);
    manager->saveHistory(true); // makes a backup copy
    writeFile("Media/" + *image.imageFileName(), "png");
    // A file in a subfolder fails the test if the erase clears only the top level of Media.
    writeFile("Media/Sub/nested.png", "png");
    const auto oldKey = secrets.secret(SecureStore::kService, SecureStore::kAccount);
    // A key under the legacy service as well: the erase must remove it and put none in its place.
    secrets.put(SecureStore::kLegacyService, SecureStore::kAccount, QByteArray(32, 'o'));
    ASSERT_TRUE(exists("history.json.bak"));

    manager->resetAllData();

    EXPECT_TRUE(manager->items().isEmpty());
    EXPECT_TRUE(manager->collections().isEmpty());
    // The whole listing is compared, so a leftover `history.json.bak` fails here.
    EXPECT_EQ(storeEntries(), (QStringList{"collections.json", "history.json"}));
    EXPECT_EQ(QDir(storePath("Media")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    const auto newKey = secrets.secret(SecureStore::kService, SecureStore::kAccount);
    ASSERT_TRUE(newKey.has_value());
    EXPECT_NE(newKey, oldKey);
    EXPECT_FALSE(secrets.secret(SecureStore::kLegacyService, SecureStore::kAccount).has_value());
    EXPECT_EQ(openFile("history.json"), "[]");
    EXPECT_EQ(openFile("collections.json"), "[]");

    EXPECT_FALSE(preferences.contains("privacy.recordClipSources"));
    EXPECT_FALSE(preferences.contains("historyLimit"));
    EXPECT_FALSE(preferences.contains("featureIntro.seen.pasteRules.v2"));
    EXPECT_FALSE(preferences.contains("cloudBackup.restoreOffered"));
    EXPECT_EQ(preferences.boolean("privacy.cleanLinks"), false);
    // The in-memory settings keep their values for the rest of the run.
    EXPECT_EQ(manager->historyLimit(), 20);
}

TEST_F(HistoryResetTest, EraseCallsTheOtherStoresThenPostsTheNotificationLast)
{
    auto manager = makeManager();
    QStringList posted;
    QObject::connect(&notifications, &NotificationCenter::posted,
                     [&](const QString& name, const QVariant&, const QVariantMap&) {
                         posted << name;
                         // Noted in the same list as the store calls, so that one comparison
                         // covers the order of both.
                         recorder.calls << "posted " + name;
                     });
    // Clearing the search index is made to fail. The erase must log that and still go through its
    // remaining steps.
    recorder.clearError = Error{"index", 1, "index unavailable"};
    manager->setItems({clip("searched by meaning", 1)});
    // The meaning index hears only of changes, so it has to hold a clip before the erase can send
    // it "semantic 0".
    manager->refreshSemanticIndex();
    recorder.calls.clear();
    LogCapture log;

    manager->resetAllData();
    // The other stores and the notification follow once the erase returned.
    EXPECT_EQ(recorder.calls, (QStringList{"deleteAllItems", "semantic 0"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.calls, (QStringList{"deleteAllItems", "semantic 0", "eraseSnippets", "resetAppRules",
                                           "deleteBackupKey", "clearAIActivityLog", "resetAIApprovals",
                                           "disableAIAccess", "posted ResetAllDataTriggered"}));
    ASSERT_FALSE(log.entries("com.pindra.app").isEmpty());
    EXPECT_EQ(log.entries("com.pindra.app")[0].message, "Spotlight index clear failed: index unavailable");
}

TEST_F(HistoryResetTest, ChangeJustBeforeEraseIsNeverWritten)
{
    auto manager = makeManager();
    manager->setItems({clip("typed a moment ago", 1)});
    manager->scheduleSave();
    manager->resetAllData();
    // Time moves on and the queue is emptied, so a delayed save that outlived the erase would run
    // now and put the clip back.
    scheduler.advance(5);
    executor.runAll();
    EXPECT_EQ(openFile("history.json"), "[]");
    EXPECT_FALSE(exists("history.json.bak"));
}

// A write queued before the erase must land before the key is thrown away,
// not afterwards sealed under the new key.
TEST_F(HistoryResetTest, EraseDrainsQueuedWritesFirst)
{
    auto manager = makeManager();
    manager->setItems({clip("first", 1)});
    manager->saveHistory(true);
    manager->setItems({clip("secret", 2)});
    // With `true` the save is done on return; with `false` it is left to the executor. Hence two
    // writes wait below, one for clips and one for boards.
    manager->saveHistory(false);
    manager->setCollections({ClipboardCollection{}});
    manager->saveCollections(false);
    ASSERT_EQ(executor.pendingCount(), 2);

    manager->resetAllData();
    executor.runAll();
    EXPECT_EQ(storeEntries(), (QStringList{"collections.json", "history.json"}));
    EXPECT_EQ(openFile("history.json"), "[]");
    EXPECT_EQ(openFile("collections.json"), "[]");
}

TEST_F(HistoryResetTest, EraseRemovesFilesKeptAsideAndLeavesOtherFiles)
{
    writeFile("history.json.unreadable-20261201T000000Z", "old");
    writeFile("collections.json.unreadable-20261201T000000Z", "old");
    // Snippets belong to another store, which is told separately through `eraseSnippets`.
    writeFile("snippets.json", "not ours to delete here");
    auto manager = makeManager();
    manager->resetAllData();
    EXPECT_EQ(storeEntries(), (QStringList{"collections.json", "history.json", "snippets.json"}));
}

TEST_F(HistoryResetTest, MediaSymlinkIsUnlinkedNotFollowed)
{
    QTemporaryDir elsewhere;
    QFile precious(elsewhere.filePath("precious.png"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    auto manager = makeManager();
    // `QFile::link` does not replace an existing name, so the folder has to go before the link can
    // take its place.
    QDir(storePath("Media")).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere.path(), storePath("Media")));

    manager->resetAllData();
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("precious.png")));
    EXPECT_TRUE(QFileInfo(storePath("Media")).isDir());
    // `isDir` follows links and would hold for the old link too; only this line shows that a real
    // folder replaced it.
    EXPECT_FALSE(QFileInfo(storePath("Media")).isSymLink());
}
