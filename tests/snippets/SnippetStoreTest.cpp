/*
 * Covers the snippet store from its JSON form to its file on disk, its list operations and the
 * checks on abbreviations. A store loads its file while it is being constructed, so a test
 * prepares the folder first and then makes the store. After that, setSnippets changes just the
 * list in memory; save queues a write on the executor, and scheduleSave waits on the scheduler
 * before doing the same. Nothing reaches the disk until a test runs the executor or calls
 * waitForWrites, and the tests look at the file after that point. A second store made on the same
 * folder serves to read back what the first one wrote.
 */
#include "snippets/SnippetStore.h"

#include "core/SecureStore.h"
#include "core/StoredRecords.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pindra {
namespace {

using test::contentsOf;
using test::LogCapture;
using test::modeOf;
using test::writePlain;

// The store's own messages (the key store logs its failures as well).
QStringList appLogMessages(const LogCapture& log)
{
    QStringList messages;
    for (const auto& entry : log.entries(QStringLiteral("com.pindra.app")))
        if (entry.message.startsWith(QStringLiteral("Snippets")))
            messages.append(entry.message);
    return messages;
}

// Ties the content to the abbreviation, so snippets with different abbreviations also differ in
// content. The creation time ends in .25, which a double holds exactly, so a snippet that went
// through JSON can be compared with ==. The id is new on each call; copy a snippet when a test
// needs the same id twice.
Snippet makeSnippet(const QString& abbreviation, const QString& name = QStringLiteral("Name"), bool enabled = true)
{
    Snippet snippet;
    snippet.name = name;
    snippet.abbreviation = abbreviation;
    snippet.content = QStringLiteral("content of ") + abbreviation;
    snippet.isEnabled = enabled;
    snippet.createdAt = Date::fromReferenceSeconds(810000000.25);
    return snippet;
}

// Leaves making the store to the test, because the file must be in place before the constructor
// loads it. makeStore can be called again on the same folder and fakes, which acts like a restart
// of the program.
class SnippetStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::unique_ptr<SnippetStore> makeStore()
    {
        return std::make_unique<SnippetStore>(
            SnippetStore::Dependencies{preferences, secureStore, scheduler, executor, clock, folder.path()});
    }
    QString filePath() const { return folder.filePath(QStringLiteral("snippets.json")); }
    // Seals with the key the stores from makeStore use, so they can open the result. This helper
    // and openedFile dereference the result without a check, so they may be called only while the
    // key can be read and the bytes are sound.
    QByteArray sealed(const QByteArray& plain) { return *secureStore.encrypt(plain); }
    QByteArray openedFile() { return *secureStore.decrypt(contentsOf(filePath())); }
    // Lists files alone. A folder that was set aside under such a name doesn't show up here and
    // has to be looked for with QDir::Dirs.
    QStringList asideFiles() const
    {
        return QDir(folder.path()).entryList({QStringLiteral("snippets.json.unreadable-*")}, QDir::Files);
    }

    // The order matters twice: secureStore and scheduler are built from secrets and clock, which
    // must come first, and a store made in a test body is gone before these members are destroyed.
    QTemporaryDir folder;
    InMemoryPreferences preferences;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    FakeClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
};

TEST(SnippetJsonTest, WritesEveryFieldAndLeavesOutAMissingLastUse)
{
    Snippet snippet = makeSnippet(QStringLiteral(";ad"), QStringLiteral("Address"));
    snippet.id = QUuid(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    snippet.useCount = 3;
    // The bytes are compared as a whole, so the order of the keys and the form of the id are part
    // of the format: upper case and without the braces that QUuid's own text has. The last use is
    // left out entirely when there is none, not written as null.
    EXPECT_EQ(encodeSnippets({snippet}),
              QByteArray(R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Address","abbreviation":";ad",)"
                         R"("content":"content of ;ad","isEnabled":true,"createdAt":810000000.25,"useCount":3}])"));
    snippet.lastUsedAt = Date::fromReferenceSeconds(820000000.5);
    const QByteArray json = encodeSnippets({snippet});
    EXPECT_TRUE(json.contains(R"("lastUsedAt":820000000.5,"useCount":3)")) << json.constData();
    auto decoded = decodeSnippets(json);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, QList<Snippet>{snippet});
}

TEST(SnippetJsonTest, DecodingIsStrictExceptForTheLastUse)
{
    const QByteArray full = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"n","abbreviation":"ab",)"
                            R"("content":"c","isEnabled":false,"createdAt":1.5,"useCount":2,"extra":[1]})";
    struct Case {
        const char* what;
        QByteArray from;
        QByteArray to;
        bool loads;
    };
    // Each row swaps one piece of the full object, "from", for "to"; an empty "to" takes the
    // member out, and an empty "from" leaves the object as it is. A missing or null last use is
    // accepted, but text in its place fails like any other wrong type.
    const Case cases[] = {
        {"complete, unknown key ignored", "", "", true},
        {"null last use", R"("useCount":2)", R"("useCount":2,"lastUsedAt":null)", true},
        {"no useCount", R"(,"useCount":2)", "", false},
        {"no id", R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)", "", false},
        {"no name", R"("name":"n",)", "", false},
        {"no content", R"("content":"c",)", "", false},
        {"null abbreviation", R"("abbreviation":"ab")", R"("abbreviation":null)", false},
        {"isEnabled as a number", R"("isEnabled":false)", R"("isEnabled":0)", false},
        {"createdAt as text", R"("createdAt":1.5)", R"("createdAt":"1.5")", false},
        {"fractional useCount", R"("useCount":2)", R"("useCount":2.5)", false},
        {"id that is no UUID", "0F8FAD5B-D9CB-469F-A165-70867728950E", "nope", false},
        {"last use as text", R"("useCount":2)", R"("useCount":2,"lastUsedAt":"x")", false},
    };
    for (const Case& c : cases) {
        QByteArray object = full;
        if (!c.from.isEmpty())
            object.replace(c.from, c.to);
        // A bad snippet fails the whole list, also beside a good one.
        auto decoded = decodeSnippets("[" + full + "," + object + "]");
        EXPECT_EQ(decoded.ok(), c.loads) << c.what;
        if (decoded.ok()) {
            EXPECT_EQ(decoded->size(), 2) << c.what;
            EXPECT_EQ(decoded->at(1).isEnabled, false);
            EXPECT_FALSE(decoded->at(1).lastUsedAt.has_value()) << c.what;
        }
    }
    // The top level has to be an array, and its elements have to be objects.
    EXPECT_FALSE(decodeSnippets(R"({"a":1})").ok());
    EXPECT_FALSE(decodeSnippets(R"([1])").ok());
}

TEST(SnippetJsonTest, NewSnippetGetsAFreshIdAndNoUse)
{
    const Snippet a;
    const Snippet b;
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.lastUsedAt.has_value());
    EXPECT_EQ(a.useCount, 0);
    EXPECT_TRUE(a.isEnabled);
}

TEST_F(SnippetStoreTest, MissingFileGivesAnEmptyListAndLogsNothing)
{
    LogCapture log;
    auto store = makeStore();
    EXPECT_TRUE(store->snippets().isEmpty());
    EXPECT_TRUE(appLogMessages(log).isEmpty());
    EXPECT_EQ(store->fileURL(), filePath());
}

TEST_F(SnippetStoreTest, SavesSealedWithOwnerOnlyModeAndLoadsItBack)
{
    // The second snippet has an empty name and is disabled, so the round trip also covers values
    // that differ from the defaults.
    const QList<Snippet> list = {makeSnippet(QStringLiteral(";a1")), makeSnippet(QStringLiteral(";a2"), {}, false)};
    {
        auto store = makeStore();
        store->setSnippets(list);
        store->save();
        EXPECT_FALSE(QFile::exists(filePath())) << "the write runs on the storage executor";
        // Runs the queued write. The check before it shows that save() by itself has not touched
        // the disk yet.
        store->waitForWrites();
    }
    const QByteArray bytes = contentsOf(filePath());
    // The sealed form starts with this marker and plain JSON does not, so the first bytes tell
    // which of the two is on disk.
    EXPECT_TRUE(bytes.startsWith("PNDR1"));
    EXPECT_EQ(modeOf(filePath()), mode_t(0600));
    EXPECT_EQ(openedFile(), encodeSnippets(list));
    EXPECT_EQ(makeStore()->snippets(), list);
}

TEST_F(SnippetStoreTest, PlainFileLoadsAndIsSealedAtTheNextSave)
{
    const QList<Snippet> list = {makeSnippet(QStringLiteral("sig"))};
    writePlain(filePath(), encodeSnippets(list));
    auto store = makeStore();
    EXPECT_EQ(store->snippets(), list);
    // The list has not changed since loading, yet save() writes all the same, and that is what
    // turns the plain file into a sealed one. A plain file counts as sound, so nothing is set
    // aside.
    store->save();
    store->waitForWrites();
    EXPECT_TRUE(contentsOf(filePath()).startsWith("PNDR1"));
    EXPECT_TRUE(asideFiles().isEmpty());
}

// A file that cannot be read or decoded loads as an empty list, is logged,
// and is renamed aside before the first save, never overwritten.
TEST_F(SnippetStoreTest, UnreadableFileIsSetAsideNotOverwritten)
{
    const Snippet good = makeSnippet(QStringLiteral(";ok"));
    FakeSecretStore otherSecrets;
    SecureStore otherKey(otherSecrets);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The rows fail at different stages. Some bytes can't be opened at all: another key, or a
    // marker followed by filler. Others open but hold the wrong thing: an object instead of an
    // array, or a list whose last two characters, "}]", were cut off. The two unsealed rows are
    // read as plain text and fail as JSON.
    const Case cases[] = {
        {"not JSON", "{{{ not json"},
        {"not an array", sealed("{\"snippets\":[]}")},
        {"cut short", sealed(encodeSnippets({good}).chopped(2))},
        {"sealed under another key", *otherKey.encrypt(encodeSnippets({good}))},
        {"damaged envelope", "PNDR1" + QByteArray(40, 'x')},
        {"invalid UTF-8", "[\"\xff\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is shared by all rows, so the files of the row before must go; otherwise the
        // count of files set aside would grow from row to row.
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
        writePlain(filePath(), c.bytes);
        LogCapture log;
        auto store = makeStore();
        EXPECT_TRUE(store->snippets().isEmpty());
        ASSERT_EQ(appLogMessages(log).size(), 1);
        EXPECT_TRUE(appLogMessages(log).first().startsWith(QStringLiteral("Snippets load failed: ")));
        EXPECT_EQ(contentsOf(filePath()), c.bytes) << "loading leaves the file alone";

        store->setSnippets({good});
        store->save();
        // The first save moves the damaged file away and puts a good one in its place. The second
        // must recognise that the file is now the store's own and overwrite it, or the good list
        // would be set aside too.
        store->save();
        store->waitForWrites();
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1) << "set aside once, not again by the second save";
        EXPECT_EQ(contentsOf(folder.filePath(aside.first())), c.bytes);
        EXPECT_EQ(openedFile(), encodeSnippets({good}));
    }
}

// One damaged snippet costs itself: a bad flag, count or time is repaired,
// anything else leaves it out; either way it is kept as it was beside the
// store, and the file is written again without it.
TEST_F(SnippetStoreTest, ADamagedSnippetCostsItselfAndIsKeptAside)
{
    const Snippet good = makeSnippet(QStringLiteral(";ok"));
    // Stands in for a creation time that can't be read: the store falls back on the file's
    // modification time, which the loop sets to this value.
    const QDateTime fileTime(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
    // Builds a snippet whose id and texts are sound, so that whatever is wrong lies in the members
    // passed in. They have to start with a comma, as they follow the content member directly.
    const auto with = [](const QByteArray& members) {
        return R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","name":"N","abbreviation":";x","content":"c")" + members
               + "}";
    };
    struct Case {
        const char* what;
        QByteArray bad;
        // Counts the good snippet as well: 2 means the damaged one was repaired and stayed, 1
        // means it was left out. In the second case there is nothing to check and the function is
        // empty.
        qsizetype kept;
        std::function<void(const Snippet&)> check;
    };
    // A repair picks the cautious value: a missing or negative count becomes 0, 2.5 is cut to 2, a
    // flag that isn't a boolean turns the snippet off, and an impossible last use is dropped.
    // Texts and the id have no such substitute, so a snippet with a wrong one is left out.
    // decodeSnippets would refuse the whole list in these cases; the store's own loading is more
    // forgiving.
    const Case cases[] = {
        {"missing count", with(R"(,"isEnabled":true,"createdAt":1)"), 2,
         [](const Snippet& s) { EXPECT_EQ(s.useCount, 0); }},
        {"negative count", with(R"(,"isEnabled":true,"createdAt":1,"useCount":-5)"), 2,
         [](const Snippet& s) { EXPECT_EQ(s.useCount, 0); }},
        {"fractional count", with(R"(,"isEnabled":true,"createdAt":1,"useCount":2.5)"), 2,
         [](const Snippet& s) { EXPECT_EQ(s.useCount, 2); }},
        {"flag as text", with(R"(,"isEnabled":"yes","createdAt":1,"useCount":1)"), 2,
         [](const Snippet& s) { EXPECT_FALSE(s.isEnabled); }},
        {"time as text", with(R"(,"isEnabled":true,"createdAt":"now","useCount":1)"), 2,
         [&](const Snippet& s) { EXPECT_EQ(s.createdAt, Date::fromDateTime(fileTime)); }},
        {"last use far ahead", with(R"(,"isEnabled":true,"createdAt":1,"useCount":1,"lastUsedAt":1e300)"), 2,
         [](const Snippet& s) { EXPECT_FALSE(s.lastUsedAt); }},
        {"content as number",
         R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","name":"N","abbreviation":";x","content":5,"isEnabled":true,"createdAt":1,"useCount":1})",
         1,
         {}},
        {"malformed id",
         R"({"id":"A","name":"N","abbreviation":";x","content":"c","isEnabled":true,"createdAt":1,"useCount":1})",
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(name));
        QByteArray json = encodeSnippets({good});
        // Goes in before the closing bracket, so "[A]" becomes "[A,B]" with the damaged snippet
        // last. That is why first() is the good one below and last() the repaired one.
        json.insert(json.size() - 1, "," + c.bad);
        writePlain(filePath(), sealed(json));
        {
            QFile file(filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(fileTime, QFileDevice::FileModificationTime));
        }
        auto store = makeStore();
        ASSERT_EQ(store->snippets().size(), c.kept);
        EXPECT_EQ(store->snippets().first(), good);
        if (c.check)
            c.check(store->snippets().last());
        const QList<QByteArray> aside = RecordSetAside::records(secureStore, filePath());
        ASSERT_EQ(aside.size(), 1);
        // Both sides are parsed before comparing, so spacing and the order of keys don't count,
        // while wrong values such as -5 or "yes" must have been kept as they were. The brackets
        // are there because the comparison is between whole documents.
        EXPECT_EQ(QJsonDocument::fromJson("[" + aside[0] + "]"), QJsonDocument::fromJson("[" + c.bad + "]"));
        // No save was asked for: loading a list with a damaged snippet queues the rewrite itself.
        // The result must pass the strict decodeSnippets, so repaired values are stored in proper
        // form.
        store->waitForWrites();
        auto stored = decodeSnippets(openedFile());
        ASSERT_TRUE(stored.ok());
        EXPECT_EQ(stored->size(), c.kept);
        // Single records are kept in a place of their own; the file as a whole is not renamed when
        // just one snippet in it is damaged.
        EXPECT_TRUE(asideFiles().isEmpty());
    }
}

// Members a newer version wrote are kept and written back unchanged.
TEST_F(SnippetStoreTest, MembersOfANewerVersionAreWrittenBack)
{
    const QByteArray future = R"({"folder":"work","tags":["a"]})";
    QByteArray json = encodeSnippets({makeSnippet(QStringLiteral(";ok"))});
    // The list ends in "}]", so two characters from the end is still inside the snippet's object,
    // and the unknown member becomes its last one.
    json.insert(json.size() - 2, ",\"group\":" + future);
    writePlain(filePath(), sealed(json));
    auto store = makeStore();
    ASSERT_EQ(store->snippets().size(), 1);
    store->save();
    store->waitForWrites();
    EXPECT_TRUE(openedFile().contains("\"group\":" + future));
    EXPECT_EQ(decodeSnippets(openedFile())->first(), store->snippets().first());
}

TEST_F(SnippetStoreTest, FileThatCannotBeReadAtAllIsSetAsideToo)
{
    // A folder under the file's name makes opening fail whatever rights the test runs with. The
    // save must move it away as well, because the new file needs that name.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("snippets.json")));
    LogCapture log;
    auto store = makeStore();
    EXPECT_TRUE(store->snippets().isEmpty());
    EXPECT_TRUE(appLogMessages(log).first().startsWith(QStringLiteral("Snippets load failed")));
    store->save();
    store->waitForWrites();
    EXPECT_EQ(asideFiles().size(), 0) << "folders are not files";
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("snippets.json.unreadable-*")}, QDir::Dirs).size(), 1);
    EXPECT_TRUE(contentsOf(filePath()).startsWith("PNDR1"));
}

// Without the key the file may well be sound: nothing is written over it.
TEST_F(SnippetStoreTest, UnavailableKeyBlocksEveryWrite)
{
    // Sealed with the working key, so the file itself is sound and the store under test merely
    // can't open it. Setting it aside, as for a damaged file, would hide good data.
    const QByteArray file = sealed(encodeSnippets({makeSnippet(QStringLiteral(";k"))}));
    writePlain(filePath(), file);
    FakeSecretStore lockedSecrets;
    lockedSecrets.failReads = true;
    SecureStore lockedStore(lockedSecrets);
    LogCapture log;
    SnippetStore store(SnippetStore::Dependencies{preferences, lockedStore, scheduler, executor, clock, folder.path()});
    EXPECT_TRUE(store.isBlocked());
    EXPECT_TRUE(store.snippets().isEmpty());
    store.setSnippets({makeSnippet(QStringLiteral(";new"))});
    store.save();
    store.waitForWrites();
    EXPECT_EQ(contentsOf(filePath()), file);
    EXPECT_TRUE(asideFiles().isEmpty());
    const QStringList messages = appLogMessages(log);
    // One message for the load and one for the refused save. The save has to report its failure,
    // since the new snippet exists in memory alone.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Snippets load failed: ")));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Snippets save failed: ")));
}

TEST_F(SnippetStoreTest, SaveFailuresAreLoggedAndLeaveTheFile)
{
    const QByteArray file = sealed(encodeSnippets({makeSnippet(QStringLiteral(";k"))}));
    writePlain(filePath(), file);
    auto store = makeStore();
    // Comes after the store has loaded, so this store isn't blocked and the failure hits the save
    // alone. The log is captured later still, which leaves the save's message as the one expected.
    secureStore.resetKey();
    secrets.failReads = true;
    LogCapture log;
    // An empty list differs from what is on disk, so a write that slipped through would show in
    // the comparison of the bytes.
    store->setSnippets({});
    store->save();
    store->waitForWrites();
    EXPECT_EQ(contentsOf(filePath()), file);
    ASSERT_EQ(appLogMessages(log).size(), 1);
    EXPECT_TRUE(appLogMessages(log).first().startsWith(QStringLiteral("Snippets save failed: ")));
}

TEST_F(SnippetStoreTest, MissingFolderFailsTheSaveWithoutCreatingIt)
{
    const QString gone = folder.filePath(QStringLiteral("gone"));
    SnippetStore store(SnippetStore::Dependencies{preferences, secureStore, scheduler, executor, clock, gone});
    LogCapture log;
    store.setSnippets({makeSnippet(QStringLiteral(";a"))});
    store.save();
    store.waitForWrites();
    EXPECT_FALSE(QFileInfo::exists(gone));
    ASSERT_EQ(appLogMessages(log).size(), 1);
    EXPECT_TRUE(appLogMessages(log).first().startsWith(QStringLiteral("Snippets save failed")));
}

TEST_F(SnippetStoreTest, ScheduledSavesAreDebouncedToOneWriteAfterTheLast)
{
    auto store = makeStore();
    store->setSnippets({makeSnippet(QStringLiteral(";a"))});
    store->scheduleSave();
    // The second request at 0.3 s starts the wait anew. At 0.79 s, 0.49 after it, nothing has been
    // queued; at 0.81 s the one write is. With the wait counted from the first request it would
    // have come at about 0.5 s, still holding ";a" if the list hadn't changed.
    scheduler.advance(0.3);
    store->setSnippets({makeSnippet(QStringLiteral(";b"))});
    store->scheduleSave();
    scheduler.advance(0.49);
    EXPECT_EQ(executor.pendingCount(), 0);
    EXPECT_TRUE(store->isSavePending());
    scheduler.advance(0.02);
    EXPECT_EQ(executor.pendingCount(), 1);
    // Pending refers to the timer alone: once the write has been handed to the executor this is
    // false, although the file isn't written yet.
    EXPECT_FALSE(store->isSavePending());
    scheduler.advance(5);
    EXPECT_EQ(executor.pendingCount(), 1);
    executor.runAll();
    EXPECT_EQ(makeStore()->snippets().first().abbreviation, QStringLiteral(";b"));
}

TEST_F(SnippetStoreTest, EraseAllDropsThePendingSaveAndDeletesTheFile)
{
    auto store = makeStore();
    store->setSnippets({makeSnippet(QStringLiteral(";a"))});
    store->save();
    // At this point one write sits in the executor and another waits on the timer. Neither may
    // bring the file back after eraseAll, so the test lets the time pass and runs everything that
    // was queued before it looks.
    store->scheduleSave();
    store->eraseAll();
    scheduler.advance(2);
    executor.runAll();
    EXPECT_TRUE(store->snippets().isEmpty());
    EXPECT_FALSE(QFile::exists(filePath()));
    store->eraseAll(); // nothing to delete: ignored
    executor.runAll();
    EXPECT_FALSE(QFile::exists(filePath()));
}

TEST_F(SnippetStoreTest, OperationsChangeTheListAndScheduleSavesAsTheyShould)
{
    const Snippet a = makeSnippet(QStringLiteral(";a"));
    const Snippet b = makeSnippet(QStringLiteral(";b"));
    const Snippet c = makeSnippet(QStringLiteral(";c"));
    // A copy keeps the id, and that is how update finds the snippet to replace. bOther below
    // shares b's id in the same way but carries different content, to show whose version wins in
    // an import.
    Snippet aEdited = a;
    aEdited.content = QStringLiteral("edited");
    Snippet unknown = makeSnippet(QStringLiteral(";u"));
    Snippet bOther = b;
    bOther.content = QStringLiteral("from backup");
    Snippet d = makeSnippet(QStringLiteral(";d"));
    Snippet e = makeSnippet(QStringLiteral(";e"));

    struct Case {
        const char* what;
        std::function<void(SnippetStore&)> run;
        QList<Snippet> expected;
        bool saves;
    };
    // An import leaves known ids untouched, so b keeps its own content and bOther is skipped,
    // while e and d are appended in the order given. Updating or recording an unknown id changes
    // nothing and schedules nothing, but a removal schedules a save even if it matched nothing.
    const Case cases[] = {
        {"update in place", [&](SnippetStore& s) { s.update(aEdited); }, {aEdited, b, c}, true},
        {"update unknown id", [&](SnippetStore& s) { s.update(unknown); }, {a, b, c}, false},
        {"delete keeps order", [&](SnippetStore& s) { s.remove(b.id); }, {a, c}, true},
        {"delete unknown id still saves", [&](SnippetStore& s) { s.remove(unknown.id); }, {a, b, c}, true},
        {"import only known ids",
         [&](SnippetStore& s) {
             s.importSnippets({bOther, a});
         },
         {a, b, c},
         false},
        {"import appends new in order",
         [&](SnippetStore& s) {
             s.importSnippets({e, bOther, d});
         },
         {a, b, c, e, d},
         true},
        {"record use of unknown id", [&](SnippetStore& s) { s.recordUse(unknown.id); }, {a, b, c}, false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        auto store = makeStore();
        // Setting the list must not schedule a save by itself, or the rows that expect none would
        // fail.
        store->setSnippets({a, b, c});
        cs.run(*store);
        EXPECT_EQ(store->snippets(), cs.expected);
        EXPECT_EQ(store->isSavePending(), cs.saves);
    }
}

TEST_F(SnippetStoreTest, RecordUseCountsAndStampsTheFirstMatch)
{
    Snippet a = makeSnippet(QStringLiteral(";a"));
    a.useCount = 4;
    // A copy with the same id, as a damaged or hand-edited file might hold. The use is counted on
    // the first match and the second stays as it was.
    Snippet twin = a;
    auto store = makeStore();
    store->setSnippets({a, twin});
    clock.set(Date::fromReferenceSeconds(830000000.0));
    store->recordUse(a.id);
    EXPECT_EQ(store->snippets()[0].useCount, 5);
    EXPECT_EQ(store->snippets()[0].lastUsedAt, clock.now());
    EXPECT_EQ(store->snippets()[1], twin);
    EXPECT_TRUE(store->isSavePending());
}

TEST_F(SnippetStoreTest, ExpansionSwitchReadsItsPreferenceAndWritesEveryAssignment)
{
    struct Case {
        QVariant stored;
        bool expected;
    };
    // Only a stored boolean is believed. The text "false" and the number 0 are not booleans, so
    // they give the default, which is on, just like a preference that was never set.
    const Case cases[] = {{QVariant(), true},
                          {QVariant(false), false},
                          {QVariant(true), true},
                          {QVariant(QStringLiteral("false")), true},
                          {QVariant(0), true}};
    for (const Case& c : cases) {
        InMemoryPreferences prefs;
        if (c.stored.isValid())
            prefs.setValue(QLatin1String(SnippetStore::kExpansionEnabledKey), c.stored);
        // Taken after the row's own setValue, so the comparison below counts just the writes made
        // by the store.
        const int writes = prefs.writeCount();
        SnippetStore store(SnippetStore::Dependencies{prefs, secureStore, scheduler, executor, clock, folder.path()});
        EXPECT_EQ(store.expansionEnabled(), c.expected) << c.stored.toString().toStdString();
        EXPECT_EQ(prefs.writeCount(), writes) << "reading writes nothing";
    }

    auto store = makeStore();
    QSignalSpy changed(store.get(), &SnippetStore::expansionEnabledChanged);
    // The second call repeats the value and must still write and signal, so three calls give three
    // of each. Skipping equal values in the setter would break this.
    store->setExpansionEnabled(true);
    store->setExpansionEnabled(true);
    store->setExpansionEnabled(false);
    EXPECT_EQ(changed.count(), 3) << "the same value still refreshes the expander";
    EXPECT_EQ(preferences.writeCount(), 3);
    EXPECT_EQ(preferences.value(QLatin1String(SnippetStore::kExpansionEnabledKey)), QVariant(false));
}

TEST_F(SnippetStoreTest, SharedInstanceIsTheRegisteredOne)
{
    EXPECT_EQ(SnippetStore::shared(), nullptr);
    {
        auto store = makeStore();
        // Registering doesn't pass ownership: the unique_ptr still destroys the store at the end
        // of the block, and the shared pointer must then be null again rather than dangle.
        SnippetStore::setShared(store.get());
        EXPECT_EQ(SnippetStore::shared(), store.get());
    }
    EXPECT_EQ(SnippetStore::shared(), nullptr);
}

// Adds a store with one disabled snippet, ";ad", and one enabled, "addr". The disabled one still
// reserves its exact abbreviation but takes no part in overlaps. The base SetUp has to run first,
// as it checks the folder that makeStore uses.
class SnippetValidationTest : public SnippetStoreTest {
protected:
    void SetUp() override
    {
        SnippetStoreTest::SetUp();
        store = makeStore();
        home = makeSnippet(QStringLiteral("addr"), QStringLiteral("Home"));
        off = makeSnippet(QStringLiteral(";ad"), QStringLiteral("Old"), false);
        store->setSnippets({off, home});
    }
    std::unique_ptr<SnippetStore> store;
    Snippet home;
    Snippet off;
};

TEST_F(SnippetValidationTest, MessagesInTheirOrder)
{
    struct Case {
        QString input;
        std::optional<QString> message;
    };
    const auto none = std::nullopt;
    // Spaces and tabs around the input are dropped first, but a newline at the end counts as a
    // space inside. Length is measured in visible characters, so a thumb with a skin tone is 1.
    // Matching heeds case. An overlap is refused when one abbreviation ends with the other: "addr"
    // ends with "dr", and "xaddr" with "addr". A shared beginning, as with "ad" or "addrx", is
    // allowed here and leads to a notice instead.
    const Case cases[] = {
        {QString(), QStringLiteral("Add an abbreviation to type")},
        {QStringLiteral(" \t "), QStringLiteral("Add an abbreviation to type")},
        {QStringLiteral("\u00A0\u3000"), QStringLiteral("Add an abbreviation to type")},
        {QStringLiteral(" ;x "), none},
        {QStringLiteral("x"), QStringLiteral("Use at least 2 characters")},
        {QStringLiteral("\u00e9"), QStringLiteral("Use at least 2 characters")},
        {QStringLiteral("e\u0301"), QStringLiteral("Use at least 2 characters")},
        {QStringLiteral("\U0001F44D\U0001F3FD"), QStringLiteral("Use at least 2 characters")},
        {QStringLiteral("; x"), QStringLiteral("Abbreviations can't contain spaces")},
        {QStringLiteral(";x\n"), QStringLiteral("Abbreviations can't contain spaces")},
        {QStringLiteral(";\u2003x"), QStringLiteral("Abbreviations can't contain spaces")},
        {QStringLiteral(" ;ad "), QStringLiteral("Already used by \u201COld\u201D")},
        {QStringLiteral("x;ad"), none},
        {QStringLiteral("addr"), QStringLiteral("Already used by \u201CHome\u201D")},
        {QStringLiteral("Addr"), none},
        {QStringLiteral("dr"), QStringLiteral("Overlaps \u201Caddr\u201D (Home)")},
        {QStringLiteral("xaddr"), QStringLiteral("Overlaps \u201Caddr\u201D (Home)")},
        {QStringLiteral("ad"), none},
        {QStringLiteral("addrx"), none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->validationMessage(c.input), c.message) << c.input.toStdString();
}

TEST_F(SnippetValidationTest, TheEditedSnippetIsLeftOut)
{
    // Passing the snippet's own id keeps it from clashing with itself when its abbreviation is
    // left unchanged or shortened.
    EXPECT_EQ(store->validationMessage(QStringLiteral("addr"), home.id), std::nullopt);
    EXPECT_EQ(store->validationMessage(QStringLiteral("dr"), home.id), std::nullopt);
    EXPECT_EQ(store->validationMessage(QStringLiteral(";ad"), off.id), std::nullopt);
    EXPECT_EQ(store->overlapNotice(QStringLiteral("ad"), home.id), std::nullopt);
}

TEST_F(SnippetValidationTest, OverlapNotices)
{
    Snippet single = makeSnippet(QStringLiteral("a"), QStringLiteral("One"));
    Snippet longer = makeSnippet(QStringLiteral("addrbook"), QStringLiteral("Book"));
    // The order decides which snippet a notice names: "ad" begins both "addr" and "addrbook", and
    // the one listed first is used.
    store->setSnippets({off, single, home, longer});
    struct Case {
        QString input;
        std::optional<QString> notice;
    };
    // The wording depends on which side is longer. If the input begins another abbreviation, the
    // input is the one that needs a space or Return; if another begins the input, as "addr" does
    // with "addrx", that other one does. The one-letter "a" also begins "addrx" and comes earlier
    // in the list, yet it is passed over as too short. An equal abbreviation gives no notice, so
    // "addr" is matched with "addrbook".
    const Case cases[] = {
        {QStringLiteral(" ad "), QStringLiteral("You also have \u201Caddr\u201D, so type a space or Return after ad to "
                                                "expand this one.")},
        {QStringLiteral("addrx"), QStringLiteral("You also have \u201Caddr\u201D. Both still work: that one now "
                                                 "expands after a space or Return.")},
        {QStringLiteral("addr"), QStringLiteral("You also have \u201Caddrbook\u201D, so type a space or Return after "
                                                "addr to expand this one.")},
        {QStringLiteral(";a"), std::nullopt}, // ";ad" is disabled
        {QStringLiteral("a"), std::nullopt}, // too short
        {QStringLiteral("xyz"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->overlapNotice(c.input), c.notice) << c.input.toStdString();
}

} // namespace
} // namespace pindra
