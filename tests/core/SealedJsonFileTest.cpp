/*
 * Checks how SealedJsonFile loads, writes, sets aside and removes one document in a temporary
 * folder. Writes are queued on a manual executor, so a test can look at the disk before they run
 * and again after waitForWrites() or runAll(). What load() finds decides what later writes may do:
 * an unreadable file is moved aside before it is replaced, while a key that cannot be read blocks
 * writing altogether. The tests therefore load before they write wherever a file already exists
 * that this instance did not make.
 */
#include "core/SealedJsonFile.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pindra {
namespace {

using test::contentsOf;
using test::LogCapture;
using test::modeOf;
using test::writePlain;

// Returned by the decoder in load() to refuse a document; the tests need it only to be an error.
const Error kUnusable{QStringLiteral("com.pindra.test"), 1, QString()};

// The file's own log lines (the key store logs its failures as well).
QStringList fileLogMessages(const LogCapture& log)
{
    QStringList messages;
    // "Data" is the name makeFile() passes in, and "Kept" opens the message about a file set
    // aside.
    for (const auto& entry : log.entries(QStringLiteral("com.pindra.app")))
        if (entry.message.startsWith(QStringLiteral("Data")) || entry.message.startsWith(QStringLiteral("Kept")))
            messages.append(entry.message);
    return messages;
}

class SealedJsonFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::unique_ptr<SealedJsonFile> makeFile(SecureStore& store)
    {
        // The two names end up in the log: "Data load failed: " and "Kept the unreadable data file
        // as".
        return std::make_unique<SealedJsonFile>(SealedJsonFile::Dependencies{
            store, executor, clock, path(), QStringLiteral("Data"), QStringLiteral("data file")});
    }
    std::unique_ptr<SealedJsonFile> makeFile() { return makeFile(secureStore); }

    // Loads the file; what was decoded, or nothing when decode was not
    // called. Documents other than "[...]" are refused.
    std::optional<QByteArray> load(SealedJsonFile& file)
    {
        // Filled before the document is judged, so a refused document still counts as seen.
        std::optional<QByteArray> seen;
        file.load([&](const QByteArray& json) -> Status {
            seen = json;
            if (!json.startsWith('['))
                return kUnusable;
            return {};
        });
        return seen;
    }

    QString path() const { return folder.filePath(QStringLiteral("data.json")); }
    // The result is dereferenced unchecked, so the file must exist and be sealed under the key of
    // secureStore.
    QByteArray opened() { return *secureStore.decrypt(contentsOf(path())); }
    QStringList asideFiles() const
    {
        return QDir(folder.path()).entryList({QStringLiteral("data.json.unreadable-*")}, QDir::Files);
    }
    // write() takes a function that it runs later, so the document is captured by copy and does
    // not depend on the caller's argument.
    static std::function<QByteArray()> json(const QByteArray& document)
    {
        return [document] { return document; };
    }

    QTemporaryDir folder;
    FakeSecretStore secrets;
    // Built from secrets, which must be declared first because members are initialised in
    // declaration order.
    SecureStore secureStore{secrets};
    FakeClock clock;
    // Holds the queued work, which lets a test check that nothing has reached the disk yet.
    ManualExecutor executor;
};

TEST_F(SealedJsonFileTest, WritesLandSealedAndPrivateInOrderAndLoadBack)
{
    LogCapture log;
    auto file = makeFile();
    EXPECT_FALSE(load(*file)) << "a missing file is not decoded";
    EXPECT_FALSE(file->isBlocked());

    file->write(json("[1]"));
    file->write(json("[2]"));
    EXPECT_FALSE(QFileInfo::exists(path())) << "writes wait for the storage executor";
    file->waitForWrites();
    EXPECT_TRUE(contentsOf(path()).startsWith("PNDR1"));
    EXPECT_EQ(opened(), "[2]");
    // Only the owner may read or write the file.
    EXPECT_EQ(modeOf(path()), 0600);
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_TRUE(fileLogMessages(log).isEmpty());

    // A fresh instance has nothing in memory, so the document must come from the disk.
    EXPECT_EQ(load(*makeFile()), QByteArray("[2]"));

    // A plain document is read as it is and sealed by the next write.
    writePlain(path(), "[3]");
    auto plain = makeFile();
    EXPECT_EQ(load(*plain), QByteArray("[3]"));
    plain->write(json("[3]"));
    plain->waitForWrites();
    EXPECT_EQ(opened(), "[3]");
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(SealedJsonFileTest, AnUnreadableFileGoesAsideBeforeTheFirstWriteOnly)
{
    FakeSecretStore otherSecrets;
    SecureStore otherKey(otherSecrets);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The first two can be read but are refused by the decoder; the last two cannot be opened at
    // all. All four must end the same way, with the original bytes kept.
    const QList<Case> cases{
        {"refused by the decoder", "{}"},
        {"sealed, refused by the decoder", *secureStore.encrypt("{}")},
        {"sealed under another key", *otherKey.encrypt("[1]")},
        {"damaged envelope", "PNDR1" + QByteArray(40, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is shared by the cases, and a copy left by the previous one would make the
        // count below 2 instead of 1.
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
        writePlain(path(), c.bytes);
        LogCapture log;
        auto file = makeFile();
        // What was decoded differs between the cases, so the result is not compared; the load is
        // needed for the file to be found unreadable.
        load(*file);
        EXPECT_FALSE(file->isBlocked());
        EXPECT_EQ(contentsOf(path()), c.bytes) << "loading leaves the file alone";

        file->write(json("[7]"));
        file->write(json("[8]"));
        file->waitForWrites();
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1) << "set aside once, not again by the second write";
        EXPECT_EQ(contentsOf(folder.filePath(aside.first())), c.bytes);
        EXPECT_EQ(opened(), "[8]");

        const QStringList messages = fileLogMessages(log);
        // One line for the failed load and one for the copy; the second write adds none.
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Data load failed: ")));
        EXPECT_EQ(messages[1],
                  QStringLiteral("Kept the unreadable data file as \"%1\"").arg(folder.filePath(aside.first())));
    }
}

// Without the key the file may well be sound: nothing is written over it.
TEST_F(SealedJsonFileTest, AnUnavailableKeyBlocksEveryWrite)
{
    const QByteArray sealed = *secureStore.encrypt("[1]");
    writePlain(path(), sealed);
    FakeSecretStore lockedSecrets;
    // The key exists in no readable form for this store, so the load cannot tell a sound file from
    // a damaged one.
    lockedSecrets.failReads = true;
    SecureStore lockedStore(lockedSecrets);
    LogCapture log;
    auto file = makeFile(lockedStore);
    EXPECT_FALSE(load(*file));
    EXPECT_TRUE(file->isBlocked());

    file->write(json("[2]"));
    // The write is turned away when it is called, before anything is queued.
    EXPECT_EQ(executor.pendingCount(), 0);
    file->waitForWrites();
    EXPECT_EQ(contentsOf(path()), sealed);
    EXPECT_TRUE(asideFiles().isEmpty());
    const QStringList messages = fileLogMessages(log);
    // The refused write is logged as a failed save, so the lost change leaves a trace.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Data load failed: ")));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Data save failed: ")));
}

TEST_F(SealedJsonFileTest, RemovalAfterQueuedWritesLetsThemRunAndKeepsTheBlock)
{
    auto file = makeFile();
    file->write(json("[1]"));
    // Counts the encoder's runs. The missing file alone would not show whether the queued write
    // ran before the removal or was dropped.
    int encoded = 0;
    file->write([&] {
        ++encoded;
        return QByteArray("[2]");
    });
    // Copies set aside as unreadable go too; another file's stay.
    writePlain(path() + ".unreadable-2026-01-02T03-04-05", "old");
    writePlain(path() + ".unreadable-2026-01-02T03-04-05-1", "older");
    writePlain(folder.filePath("other.json.unreadable-2026-01-02T03-04-05"), "not ours");
    file->remove(SealedJsonFile::Removal::afterQueuedWrites);
    file->waitForWrites();
    EXPECT_EQ(encoded, 1);
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("other.json.unreadable-2026-01-02T03-04-05")));
    file->remove(SealedJsonFile::Removal::afterQueuedWrites); // nothing to delete: ignored
    file->waitForWrites();

    writePlain(path(), *secureStore.encrypt("[1]"));
    FakeSecretStore lockedSecrets;
    lockedSecrets.failReads = true;
    SecureStore lockedStore(lockedSecrets);
    auto blocked = makeFile(lockedStore);
    load(*blocked);
    // Deleting needs no key, so removal works even on a blocked file.
    blocked->remove(SealedJsonFile::Removal::afterQueuedWrites);
    blocked->waitForWrites();
    EXPECT_FALSE(QFileInfo::exists(path()));
    // This kind of removal leaves the block in place, unlike the one that discards queued writes.
    EXPECT_TRUE(blocked->isBlocked());
}

TEST_F(SealedJsonFileTest, RemovalDiscardingQueuedWritesWinsOverThem)
{
    auto file = makeFile();
    file->write(json("[1]"));
    // Puts a real file on disk, so that the removal below has something to delete.
    executor.runAll();
    ASSERT_TRUE(QFileInfo::exists(path()));

    int encoded = 0;
    file->write([&] {
        ++encoded;
        return QByteArray("[2]");
    });
    // Reset while "[2]" is still queued: if that write ran, sealing it would create a new key,
    // which the secret count below would reveal.
    secureStore.resetKey();
    file->remove(SealedJsonFile::Removal::discardingQueuedWrites);
    executor.runAll();
    EXPECT_EQ(encoded, 0) << "a dropped write is not even encoded";
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_EQ(secrets.secretCount(), 0) << "a stale write made a new key";

    // Writes after the removal land, the last one last.
    file->write(json("[3]"));
    file->write(json("[4]"));
    executor.runAll();
    EXPECT_EQ(opened(), "[4]");

    // The file it protected is gone, so the block is lifted.
    FakeSecretStore lockedSecrets;
    lockedSecrets.failReads = true;
    SecureStore lockedStore(lockedSecrets);
    auto blocked = makeFile(lockedStore);
    load(*blocked);
    ASSERT_TRUE(blocked->isBlocked());
    blocked->remove(SealedJsonFile::Removal::discardingQueuedWrites);
    // The block is already lifted when remove() returns, before the executor is run.
    EXPECT_FALSE(blocked->isBlocked());
    executor.runAll();
    EXPECT_FALSE(QFileInfo::exists(path()));
}

} // namespace
} // namespace pindra
