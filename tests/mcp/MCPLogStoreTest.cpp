#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"

#include "support/Files.h"
#include "support/HistoryFixture.h"

namespace pindra {
namespace {

class MCPLogStoreTest : public test::HistoryFixture {
protected:
    void SetUp() override { QDir().mkpath(storeFolder()); }

    std::unique_ptr<MCPLogStore> makeStore()
    {
        return std::make_unique<MCPLogStore>(MCPLogStore::Dependencies{secureStore, executor, clock, storeFolder()});
    }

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
    EXPECT_EQ(makeStore()->entries(), store->entries());
}

TEST_F(MCPLogStoreTest, TheOldestEntryGoesBeyondThreeHundred)
{
    auto store = makeStore();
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

TEST_F(MCPLogStoreTest, OneIncompleteEntryLoadsAnEmptyLogAndIsKeptAside)
{
    const QByteArray good
        = R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","date":1,"client":"c","request":"r","outcome":"allowed","clipCount":1})";
    const QList<QByteArray> broken{
        R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":1,"client":"c","request":"r","outcome":"allowed"})",
        R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":1,"client":"c","request":"r","outcome":"approved","clipCount":1})",
        R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEF","date":"today","client":"c","request":"r","outcome":"allowed","clipCount":1})",
    };
    for (const QByteArray& bad : broken) {
        QDir(storeFolder()).removeRecursively();
        QDir().mkpath(storeFolder());
        writeSealed(fileName, "[" + good + "," + bad + "]");
        auto store = makeStore();
        EXPECT_TRUE(store->entries().isEmpty()) << bad.constData();

        // The unreadable file is kept, not overwritten.
        store->append(entry("new"));
        executor.runAll();
        EXPECT_EQ(requests(storedEntries()), QStringList{"new"});
        EXPECT_EQ(storeEntries().size(), 2) << storeEntries().join(", ").toStdString();
    }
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
    secureStore.resetKey();
    store->clear();
    executor.runAll();
    EXPECT_FALSE(exists(fileName));
    EXPECT_EQ(secrets.secretCount(), 0) << "a stale write made a new key";

    // Writes after the clear land in order, the last one last.
    store->append(entry("four"));
    store->append(entry("five"));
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
    EXPECT_FALSE(MCPSettings(preferences).isEnabled());
    {
        MCPSettings settings(preferences);
        settings.setEnabled(true);
        EXPECT_EQ(preferences.values().value(QLatin1String(MCPSettings::kEnabledKey)), QVariant(true));
    }
    EXPECT_TRUE(MCPSettings(preferences).isEnabled());
    preferences.setValue(QLatin1String(MCPSettings::kEnabledKey), QStringLiteral("yes"));
    EXPECT_FALSE(MCPSettings(preferences).isEnabled());
}

} // namespace
} // namespace pindra
