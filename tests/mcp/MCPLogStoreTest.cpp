/*
 * Exercises a log of MCP requests from appending an entry to reading it back from disk, and at the
 * end the switch that turns MCP access on. A store keeps its list in memory and queues file writes
 * on the fixture's executor, so a test appends, runs the executor, and only then looks at the
 * file. Stores made in one test share the key store, queue, clock and folder, which lets a second
 * store stand for a restarted program. Several tests write the file themselves first, to see how
 * damaged, newer or unencrypted content is loaded.
 */
#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"

#include "core/StoredRecords.h"

#include "support/Files.h"
#include "support/HistoryFixture.h"

#include <QJsonDocument>

namespace pindra {
namespace {

class MCPLogStoreTest : public test::HistoryFixture {
protected:
    void SetUp() override { QDir().mkpath(storeFolder()); }

    std::unique_ptr<MCPLogStore> makeStore()
    {
        return std::make_unique<MCPLogStore>(MCPLogStore::Dependencies{secureStore, executor, clock, storeFolder()});
    }

    // The time is fixed, and its fraction .25 is exact in binary, so it can be compared as text in
    // the encoding test without rounding trouble.
    static MCPLogEntry entry(const QString& request, MCPLogEntry::Outcome outcome = MCPLogEntry::Outcome::allowed,
                             qint64 clips = 1)
    {
        MCPLogEntry e;
        e.date = Date::fromReferenceSeconds(800000000.25);
        e.client = QStringLiteral("Claude");
        e.request = request;
        e.outcome = outcome;
        e.clipCount = clips;
        return e;
    }

    static QStringList requests(const QList<MCPLogEntry>& entries)
    {
        QStringList list;
        for (const MCPLogEntry& e : entries)
            list << e.request;
        return list;
    }

    // Reads the file instead of a store's list, so it shows only what the executor has already
    // written. Content that fails to decode comes back as an empty list.
    QList<MCPLogEntry> storedEntries()
    {
        auto decoded = decodeMCPLogEntries(openFile(QLatin1String(MCPLogStore::kFileName)));
        return decoded.ok() ? *decoded : QList<MCPLogEntry>();
    }

    const QString fileName = QLatin1String(MCPLogStore::kFileName);
};

TEST_F(MCPLogStoreTest, EntriesAreSealedNewestFirstAndReadBack)
{
    auto store = makeStore();
    store->append(entry("first", MCPLogEntry::Outcome::denied, 0));
    store->append(entry("second", MCPLogEntry::Outcome::allowedByGrant, 3));
    executor.runAll();

    EXPECT_TRUE(SecureStore::isEncrypted(readFile(fileName)));
    EXPECT_EQ(test::modeOf(storePath(fileName)), mode_t(0600));
    EXPECT_EQ(requests(storedEntries()), QStringList({"second", "first"}));
    // A fresh store has nothing but the file to load from, so equality here means the entries
    // survive the round trip.
    EXPECT_EQ(makeStore()->entries(), store->entries());
}

TEST_F(MCPLogStoreTest, TheOldestEntryGoesBeyondThreeHundred)
{
    auto store = makeStore();
    // Requests run from "0" to "300", one more than the limit. Dropping the oldest, "0", leaves
    // "300" first and "1" last.
    for (int i = 0; i < 301; ++i)
        store->append(entry(QString::number(i)));
    executor.runAll();
    ASSERT_EQ(store->entries().size(), 300);
    EXPECT_EQ(store->entries().first().request, "300");
    EXPECT_EQ(store->entries().last().request, "1");
    EXPECT_EQ(storedEntries().size(), 300);
}

TEST_F(MCPLogStoreTest, TheCodingHasEveryKeyWithRawOutcomes)
{
    MCPLogEntry e = entry("Read one clip in full", MCPLogEntry::Outcome::timedOut, 0);
    e.id = QUuid::fromString(QStringLiteral("{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}"));
    // The whole text is compared, which pins key order, spacing, the number format of the date and
    // the id in upper case without braces, although it was parsed from lower case with them.
    EXPECT_EQ(
        encodeMCPLogEntries({e}),
        QByteArrayLiteral(R"([{"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","date":800000000.25,"client":"Claude",)"
                          R"("request":"Read one clip in full","outcome":"timedOut","clipCount":0}])"));
    const QList<std::pair<MCPLogEntry::Outcome, bool>> outcomes{
        {MCPLogEntry::Outcome::allowed, true},     {MCPLogEntry::Outcome::allowedByGrant, true},
        {MCPLogEntry::Outcome::denied, false},     {MCPLogEntry::Outcome::timedOut, false},
        {MCPLogEntry::Outcome::blockedOff, false}, {MCPLogEntry::Outcome::failed, false}};
    for (const auto& [outcome, allowed] : outcomes) {
        EXPECT_EQ(mcpLogOutcomeFromRawValue(rawValue(outcome)), outcome);
        EXPECT_EQ(MCPLogEntry::wasAllowed(outcome), allowed) << rawValue(outcome).toStdString();
    }
}

// One damaged entry costs itself: a bad count or time is repaired, anything
// else leaves the entry out; either way it is kept as it was beside the log.
TEST_F(MCPLogStoreTest, ADamagedEntryCostsItselfAndIsKeptAside)
{
    const QByteArray good
        = R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","date":1,"client":"c","request":"good","outcome":"allowed","clipCount":1})";
    // A date that can't be used is replaced by the file's modification time, so that time is set
    // to a known value here.
    const QDateTime fileTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    struct Case {
        QByteArray bad;
        // Counts the good entry too: 2 means the bad one was repaired, 1 means it was left out and
        // there is nothing for check to look at.
        qsizetype kept;
        std::function<void(const MCPLogEntry&)> check;
    };
    // A missing or negative count becomes 0 and the text "3" becomes 3. The bad ids end in F where
    // the good one ends in E, so no case is a duplicate id.
    const Case cases[] = {
        {R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":1,"client":"c","request":"r","outcome":"allowed"})", 2,
         [](const MCPLogEntry& e) { EXPECT_EQ(e.clipCount, 0); }},
        {R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":1,"client":"c","request":"r","outcome":"allowed","clipCount":-5})",
         2, [](const MCPLogEntry& e) { EXPECT_EQ(e.clipCount, 0); }},
        {R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":1,"client":"c","request":"r","outcome":"allowed","clipCount":"3"})",
         2, [](const MCPLogEntry& e) { EXPECT_EQ(e.clipCount, 3); }},
        {R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":"today","client":"c","request":"r","outcome":"allowed","clipCount":1})",
         2, [&](const MCPLogEntry& e) { EXPECT_EQ(e.date, Date::fromDateTime(fileTime)); }},
        {R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":-1e300,"client":"c","request":"r","outcome":"allowed","clipCount":1})",
         2, [&](const MCPLogEntry& e) { EXPECT_EQ(e.date, Date::fromDateTime(fileTime)); }},
        {R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":1,"client":"c","request":"r","outcome":"approved","clipCount":1})",
         1,
         {}},
        {R"({"id":"AAAAAAAA","date":1,"client":"c","request":"r","outcome":"allowed","clipCount":1})", 1, {}},
        {R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":1,"client":5,"request":"r","outcome":"allowed","clipCount":1})",
         1,
         {}},
        {R"("just text")", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad.constData());
        // Each case needs an empty folder, since records set aside by the previous case would
        // upset the counts below.
        QDir(storeFolder()).removeRecursively();
        QDir().mkpath(storeFolder());
        writeSealed(fileName, "[" + good + "," + c.bad + "]");
        {
            // The time is set after the content is written, because writing would change it again.
            // The block closes the file before the store opens it.
            QFile file(storePath(fileName));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(fileTime, QFileDevice::FileModificationTime));
        }
        auto store = makeStore();
        ASSERT_EQ(store->entries().size(), c.kept);
        EXPECT_EQ(store->entries().first().request, QStringLiteral("good"));
        if (c.check)
            c.check(store->entries().last());
        const QList<QByteArray> aside = RecordSetAside::records(secureStore, storePath(fileName));
        ASSERT_EQ(aside.size(), 1);
        // Both sides are wrapped in an array so that the bare string case parses as well, and
        // comparing parsed values ignores spacing and key order.
        EXPECT_EQ(QJsonDocument::fromJson("[" + aside[0] + "]"), QJsonDocument::fromJson("[" + c.bad + "]"));
        EXPECT_EQ(RecordSetAside::untold(secureStore, storePath(fileName)), 1);

        // The log is written again without the damage; no file goes aside whole.
        executor.runAll();
        EXPECT_EQ(storedEntries().size(), c.kept);
        // The two are the log and the records kept beside it; a whole copy would make three.
        EXPECT_EQ(storeEntries().size(), 2) << storeEntries().join(", ").toStdString();
    }
}

// Members a newer version wrote are kept and written back unchanged.
TEST_F(MCPLogStoreTest, MembersOfANewerVersionAreWrittenBack)
{
    // "tool" stands before "args" on purpose of the check: a QJsonObject sorts its keys, so a
    // rewrite through one would swap them and fail the byte comparison below.
    const QByteArray future = R"({"tool":"search","args":[1,"two"]})";
    writeSealed(fileName, R"([{"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","date":1,"client":"c","request":"old",)"
                          R"("outcome":"allowed","clipCount":1,"detail":)"
                              + future + "}]");
    auto store = makeStore();
    ASSERT_EQ(store->entries().size(), 1);
    store->append(entry("new"));
    executor.runAll();
    EXPECT_TRUE(openFile(fileName).contains("\"detail\":" + future));
    EXPECT_TRUE(RecordSetAside::records(secureStore, storePath(fileName)).isEmpty());
}

// Only a file whose syntax is broken is kept aside whole.
TEST_F(MCPLogStoreTest, ALogWithBrokenSyntaxIsKeptAsideWhole)
{
    // The encryption is intact and only the JSON inside is cut short, so the failure comes from
    // parsing, not from the key.
    const QByteArray broken = *secureStore.encrypt(R"([{"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","date":1,)");
    writeFile(fileName, broken);
    auto store = makeStore();
    EXPECT_TRUE(store->entries().isEmpty());
    store->append(entry("new"));
    executor.runAll();
    EXPECT_EQ(requests(storedEntries()), QStringList{"new"});
    const QStringList aside = QDir(storeFolder()).entryList({fileName + ".unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The copy holds the original sealed bytes, so nothing is decrypted onto the disk.
    EXPECT_EQ(readFile(aside[0]), broken);
}

TEST_F(MCPLogStoreTest, APlainArrayIsReadAndSealedOnTheNextAppend)
{
    writeFile(fileName, encodeMCPLogEntries({entry("old")}));
    auto store = makeStore();
    EXPECT_EQ(requests(store->entries()), QStringList{"old"});
    store->append(entry("new"));
    executor.runAll();
    EXPECT_TRUE(SecureStore::isEncrypted(readFile(fileName)));
    EXPECT_EQ(requests(storedEntries()), QStringList({"new", "old"}));
}

TEST_F(MCPLogStoreTest, ClearingWithoutAFileEmptiesTheList)
{
    auto store = makeStore();
    store->append(entry("one"));
    // The append's write is still queued here, so when it runs it must not create the file.
    store->clear();
    executor.runAll();
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_FALSE(exists(fileName));
    EXPECT_TRUE(storeEntries().isEmpty());
}

// Writes queued before a clear must not bring the log back afterwards, nor
// seal it under a key that erasing all data has just thrown away.
TEST_F(MCPLogStoreTest, AClearWinsOverWritesStillQueued)
{
    auto store = makeStore();
    store->append(entry("one"));
    executor.runAll();
    ASSERT_TRUE(exists(fileName));

    store->append(entry("two"));
    store->append(entry("three"));
    // The key goes before the clear, so a leftover write that tried to seal anything would have to
    // make a new one, which the secret count would reveal.
    secureStore.resetKey();
    store->clear();
    executor.runAll();
    EXPECT_FALSE(exists(fileName));
    EXPECT_EQ(secrets.secretCount(), 0) << "a stale write made a new key";

    // Writes after the clear land in order, the last one last.
    store->append(entry("four"));
    store->append(entry("five"));
    // Each append queues its own write; they aren't merged.
    EXPECT_EQ(executor.pendingCount(), 2);
    executor.runAll();
    EXPECT_EQ(requests(storedEntries()), QStringList({"five", "four"}));
}

TEST_F(MCPLogStoreTest, AFileThatNeedsAMissingKeyIsNeverOverwritten)
{
    auto store = makeStore();
    store->append(entry("kept"));
    executor.runAll();
    const QByteArray sealed = readFile(fileName);

    // With secrets unreadable and the key reset, the second store can't open the log. It must
    // report itself blocked and leave the file alone, since overwriting would lose entries that
    // may become readable again.
    secrets.failReads = true;
    secureStore.resetKey();
    auto blocked = makeStore();
    EXPECT_TRUE(blocked->isBlocked());
    blocked->append(entry("lost"));
    executor.runAll();
    EXPECT_EQ(readFile(fileName), sealed);
}

TEST(MCPSettingsTest, AccessIsOffUntilSwitchedOnAndStaysOn)
{
    InMemoryPreferences preferences;
    // Each check builds a new object over the same preferences, so the answer has to come from the
    // stored value.
    EXPECT_FALSE(MCPSettings(preferences).isEnabled());
    {
        MCPSettings settings(preferences);
        settings.setEnabled(true);
        EXPECT_EQ(preferences.values().value(QLatin1String(MCPSettings::kEnabledKey)), QVariant(true));
    }
    EXPECT_TRUE(MCPSettings(preferences).isEnabled());
    // QVariant would convert the text "yes" to true, so this holds only if the setting insists on
    // a real boolean and treats other types as off.
    preferences.setValue(QLatin1String(MCPSettings::kEnabledKey), QStringLiteral("yes"));
    EXPECT_FALSE(MCPSettings(preferences).isEnabled());
}

} // namespace
} // namespace pindra
