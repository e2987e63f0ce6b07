// History and boards files that once crashed the application at every start:
// deep nesting and crafted numbers. They are set aside like any unreadable
// file, and the backup copy stands in where there is one.

#include "core/StoredRecords.h"
#include "support/HistoryFixture.h"
#include "support/LogCapture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace pindra::test {
namespace {

class HostileHistoryTest : public HistoryFixture { };

QByteArray deepValue(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

TEST_F(HostileHistoryTest, CraftedFilesAreSetAsideAndTheBackupLoads)
{
    const QByteArray record = R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","content":"a","type":"text",)"
                              R"("isPinned":false,"timestamp":)";
    const QList<QByteArray> files = {
        record + "1,\"x\":" + deepValue(100000) + "}]",
        "[" + deepValue(18752) + "]",
        record + "0.1234567890123456789e-330}]",
    };
    for (const QByteArray& plain : files) {
        SCOPED_TRACE(plain.left(40).toStdString());
        for (const bool sealed : {false, true}) {
            QDir(storeFolder()).removeRecursively();
            if (sealed)
                writeSealed("history.json", plain);
            else
                writeFile("history.json", plain);
            writeSealed("history.json.bak", encodeClipboardItems({clip("backup", 1)}));
            auto manager = makeManager();
            EXPECT_EQ(contents(manager->items()), QStringList{"backup"});
            manager->saveHistory(true);
            EXPECT_EQ(QDir(storeFolder()).entryList({"history.json.unreadable-*"}, QDir::Files).size(), 1);
            EXPECT_EQ(contents(storedItems()), QStringList{"backup"});
        }
    }
}

// A time far beyond any date is one bad value of one clip: repaired to the
// file's time, the clip stays and the file is not set aside.
TEST_F(HostileHistoryTest, AHugeTimeIsRepairedInItsClipAlone)
{
    const QByteArray record = R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","content":"a","type":"text",)"
                              R"("isPinned":false,"timestamp":75786666666666663})";
    writeSealed("history.json", "[" + record + "]");
    writeSealed("history.json.bak", encodeClipboardItems({clip("backup", 1)}));
    auto manager = makeManager();
    ASSERT_EQ(contents(manager->items()), QStringList{"a"});
    EXPECT_LT(manager->items()[0].timestamp.referenceSeconds(), 1e10);
    manager->saveHistory(true);
    EXPECT_TRUE(QDir(storeFolder()).entryList({"history.json.unreadable-*"}, QDir::Files).isEmpty());
    EXPECT_EQ(RecordSetAside::records(secureStore, storePath("history.json")).size(), 1);
}

TEST_F(HostileHistoryTest, DeepBoardsFileLeavesNoBoardsAndIsSetAside)
{
    writeSealed("collections.json", "[" + deepValue(100000) + "]");
    LogCapture log;
    auto manager = makeManager();
    EXPECT_TRUE(manager->collections().isEmpty());
    // Kept where it is until a board takes its place, then set aside.
    manager->saveCollections(true);
    EXPECT_TRUE(QDir(storeFolder()).entryList({"collections.json.unreadable-*"}, QDir::Files).isEmpty());
    ClipboardCollection board;
    board.name = QStringLiteral("New");
    manager->setCollections({board});
    manager->saveCollections(true);
    EXPECT_EQ(QDir(storeFolder()).entryList({"collections.json.unreadable-*"}, QDir::Files).size(), 1);
}

} // namespace
} // namespace pindra::test
