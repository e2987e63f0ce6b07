// One damaged record costs itself, never its file: the history and the
// boards are read record by record, what is repaired or left out is kept
// beside the store, and clips on a board that could not be read stay.

#include "core/ClipboardCollection.h"
#include "core/StoredRecords.h"
#include "support/HistoryFixture.h"

#include <QDateTime>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace pindra::test {
namespace {

class DamagedRecordsTest : public HistoryFixture {
public:
    // The time given to the history file: what a clip without a time gets.
    const QDateTime fileTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);

    void writeHistory(const QByteArray& json, const QString& name = QStringLiteral("history.json"))
    {
        writeSealed(name, json);
        QFile file(storePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(fileTime, QFileDevice::FileModificationTime));
    }
    QList<QByteArray> setAside(const QString& store = QStringLiteral("history.json"))
    {
        return RecordSetAside::records(secureStore, storePath(store));
    }
};

QUuid clipId(int i)
{
    return QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-%1").arg(i, 12, 10, QLatin1Char('0')));
}

// A stored clip; `key` replaced by `value` (or left out when `value` is
// empty), or added when it is not one of the clip's.
QByteArray clipRecord(int i, const QByteArray& key = {}, const QByteArray& value = {})
{
    QList<std::pair<QByteArray, QByteArray>> members = {
        {"id", '"' + uuidText(clipId(i)).toLatin1() + '"'},
        {"content", "\"clip " + QByteArray::number(i) + '"'},
        {"type", "\"text\""},
        {"timestamp", QByteArray::number(700000000 + i)},
        {"isPinned", "false"},
        {"tags", "[]"},
        {"useCount", "2"},
    };
    bool found = false;
    for (auto& member : members) {
        if (member.first == key) {
            member.second = value;
            found = true;
        }
    }
    if (!key.isEmpty() && !found)
        members.append({key, value});
    QByteArrayList text;
    for (const auto& [name, json] : members) {
        if (!json.isEmpty())
            text << '"' + name + "\":" + json;
    }
    return '{' + text.join(',') + '}';
}

QByteArray historyWith(const QByteArray& damaged, int count = 5)
{
    QByteArrayList records;
    for (int i = 0; i < count; ++i)
        records << (i == 2 ? damaged : clipRecord(i));
    return '[' + records.join(',') + ']';
}

bool sameJson(const QByteArray& a, const QByteArray& b)
{
    return QJsonDocument::fromJson(a) == QJsonDocument::fromJson(b) && !QJsonDocument::fromJson(a).isNull();
}

enum class Outcome { repaired, leftOut, carried };

struct DamageCase {
    const char* name;
    QByteArray key;
    QByteArray value;
    Outcome outcome;
    // Checks the repaired clip.
    std::function<void(const ClipboardItem&, Date fileTime)> check = {};
};

std::vector<DamageCase> clipDamages()
{
    const auto useCount = [](qint64 expected) {
        return [expected](const ClipboardItem& item, Date) { EXPECT_EQ(item.useCount, expected); };
    };
    const auto atFileTime = [](const ClipboardItem& item, Date fileTime) { EXPECT_EQ(item.timestamp, fileTime); };
    const auto tagNames = [](QStringList expected) {
        return [expected](const ClipboardItem& item, Date) {
            QStringList names;
            for (const ClipTag& tag : item.tags)
                names << tag.name;
            EXPECT_EQ(names, expected);
        };
    };
    const auto tag = [](const char* name) {
        return QByteArray(R"({"id":"AAAAAAAA-BBBB-CCCC-DDDD-000000000001","name":")") + name
               + R"(","colorHex":"1877F2"})";
    };
    return {
        {"negative count", "useCount", "-5", Outcome::repaired, useCount(0)},
        {"fractional count", "useCount", "1.5", Outcome::repaired, useCount(1)},
        {"count as text", "useCount", "\"3\"", Outcome::repaired, useCount(3)},
        {"huge count", "useCount", "1e300", Outcome::repaired, useCount(0)},
        {"null time", "timestamp", "null", Outcome::repaired, atFileTime},
        {"time as text", "timestamp", "\"yesterday\"", Outcome::repaired, atFileTime},
        {"time far ahead", "timestamp", "1e300", Outcome::repaired, atFileTime},
        {"time far back", "timestamp", "-1e300", Outcome::repaired, atFileTime},
        {"missing time", "timestamp", "", Outcome::repaired, atFileTime},
        {"pin flag as text", "isPinned", "\"yes\"", Outcome::repaired,
         [](const ClipboardItem& item, Date) { EXPECT_FALSE(item.isPinned); }},
        {"deleted flag as number", "isDeleted", "1", Outcome::repaired,
         [](const ClipboardItem& item, Date) { EXPECT_FALSE(item.isDeleted); }},
        {"last use far back", "lastUsedAt", "-1e300", Outcome::repaired,
         [](const ClipboardItem& item, Date) { EXPECT_FALSE(item.lastUsedAt); }},
        {"application name as number", "sourceAppName", "4", Outcome::repaired,
         [](const ClipboardItem& item, Date) { EXPECT_FALSE(item.sourceAppName); }},
        {"malformed id", "id", "\"6F9619FF-8B86\"", Outcome::leftOut},
        {"missing id", "id", "", Outcome::leftOut},
        {"missing content", "content", "", Outcome::leftOut},
        {"content as number", "content", "42", Outcome::leftOut},
        // A damaged tag costs itself; the clip's other tags stay.
        {"tags as text", "tags", "\"work\"", Outcome::repaired, tagNames({})},
        {"tag as number", "tags", "[5," + tag("kept") + "]", Outcome::repaired, tagNames({"kept"})},
        {"tag without a name", "tags",
         R"([{"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","colorHex":"FF0000"},)" + tag("kept") + "]",
         Outcome::repaired, tagNames({"kept"})},
        {"tag with a malformed id", "tags", "[" + tag("kept") + R"(,{"id":"AAAA","name":"bad","colorHex":"FF0000"}])",
         Outcome::repaired, tagNames({"kept"})},
        {"tag colour as number", "tags", R"([{"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","name":"bad","colorHex":5}])",
         Outcome::repaired, tagNames({})},
        {"board as number", "collectionID", "7", Outcome::leftOut},
        {"board as a short text", "collectionID", "\"abc\"", Outcome::leftOut},
        {"type as number", "type", "3", Outcome::leftOut},
        {"kind of a newer version", "type", "\"bogus\"", Outcome::carried},
    };
}

TEST_F(DamagedRecordsTest, EachDamagedClipCostsItselfAndIsKeptAside)
{
    for (const DamageCase& c : clipDamages()) {
        SCOPED_TRACE(c.name);
        QDir(storeFolder()).removeRecursively();
        const QByteArray damaged = clipRecord(2, c.key, c.value);
        writeHistory(historyWith(damaged));

        auto manager = makeManager();
        executor.drain();
        const qsizetype kept = c.outcome == Outcome::repaired ? 5 : 4;
        ASSERT_EQ(manager->items().size(), kept);
        if (c.outcome == Outcome::carried) {
            EXPECT_TRUE(setAside().isEmpty());
        } else {
            ASSERT_EQ(setAside().size(), 1);
            EXPECT_TRUE(sameJson(setAside()[0], damaged)) << setAside()[0].toStdString();
            EXPECT_EQ(RecordSetAside::untold(secureStore, storePath("history.json")), 1);
        }
        if (c.check) {
            const QUuid id = clipId(2);
            const auto it = std::find_if(manager->items().cbegin(), manager->items().cend(),
                                         [&](const ClipboardItem& item) { return item.id == id; });
            ASSERT_NE(it, manager->items().cend());
            c.check(*it, Date::fromDateTime(fileTime));
        }

        // The file no longer holds the damage, so the next start finds
        // nothing more to set aside; a newer version's clip is still there.
        manager->saveHistory(true);
        manager.reset();
        const QByteArray stored = openFile("history.json");
        EXPECT_EQ(stored.contains(damaged), c.outcome == Outcome::carried);
        auto again = makeManager();
        EXPECT_EQ(again->items().size(), kept);
        EXPECT_EQ(setAside().size(), c.outcome == Outcome::carried ? 0 : 1);
        EXPECT_TRUE(QDir(storeFolder()).entryList({"history.json*.unreadable-*"}, QDir::Files).isEmpty());
    }
}

// Of a clip and of a tag on it.
TEST_F(DamagedRecordsTest, MembersOfANewerVersionAreWrittenBackUnchanged)
{
    const QByteArray future = R"({"shelf":[1,{"x":"y"}],"note":"n"})";
    const QByteArray tagWithFuture = R"({"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","name":"work",)"
                                     R"("colorHex":"1877F2","fromTheFuture":)"
                                     + future + "}";
    const struct {
        const char* name;
        QByteArray record;
        QByteArray written;
    } cases[] = {
        {"clip", clipRecord(2, "fromTheFuture", future), "\"fromTheFuture\":" + future},
        {"tag", clipRecord(2, "tags", "[" + tagWithFuture + "]"), "\"tags\":[" + tagWithFuture + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(storeFolder()).removeRecursively();
        writeHistory(historyWith(c.record));
        auto manager = makeManager();
        ASSERT_EQ(manager->items().size(), 5);
        EXPECT_TRUE(setAside().isEmpty());
        // A change rewrites the history, the unknown member with it.
        manager->setItems(manager->items());
        manager->saveHistory(true);
        manager.reset();
        const QByteArray stored = openFile("history.json");
        EXPECT_TRUE(stored.contains(c.written)) << stored.toStdString();
        // And again after a start that reads the written file.
        auto again = makeManager();
        again->setItems(again->items());
        again->saveHistory(true);
        EXPECT_TRUE(openFile("history.json").contains(c.written));
    }
}

TEST_F(DamagedRecordsTest, BoardMembersOfANewerVersionAreWrittenBackUnchanged)
{
    const QByteArray future = R"({"sortKey":[2,{"by":"name"}]})";
    ClipboardCollection board;
    board.name = QStringLiteral("Work");
    QByteArray boards = encodeClipboardCollections({board});
    boards.insert(boards.size() - 2, ",\"layout\":" + future);
    writeSealed("collections.json", boards);
    auto manager = makeManager();
    ASSERT_EQ(manager->collections().size(), 1);
    EXPECT_TRUE(setAside("collections.json").isEmpty());
    // A change of the board rewrites the file, the unknown member with it.
    ClipboardCollection renamed = manager->collections().first();
    renamed.name = QStringLiteral("Projects");
    manager->updateCollection(renamed);
    manager->saveChangesNow();
    const QByteArray stored = openFile("collections.json");
    EXPECT_TRUE(stored.contains("\"layout\":" + future)) << stored.toStdString();
    EXPECT_TRUE(stored.contains("\"Projects\""));
}

// The backup copy is read record by record too when the history file's
// syntax is broken.
TEST_F(DamagedRecordsTest, ABrokenHistoryFallsBackToTheBackupReadRecordByRecord)
{
    writeHistory("[{\"id\":");
    const QByteArray damaged = clipRecord(2, "useCount", "\"many\"");
    writeHistory(historyWith(damaged), "history.json.bak");
    auto manager = makeManager();
    EXPECT_EQ(manager->items().size(), 5);
    ASSERT_EQ(setAside().size(), 1);
    EXPECT_TRUE(sameJson(setAside()[0], damaged));
    manager->saveHistory(true);
    EXPECT_EQ(QDir(storeFolder()).entryList({"history.json.unreadable-*"}, QDir::Files).size(), 1);
}

// The same records met again (the backup copy still holds them) are kept
// aside once, and told once.
TEST_F(DamagedRecordsTest, RecordsSetAsideAreKeptAndToldOnce)
{
    const QByteArray damaged = clipRecord(2, "id", "\"x\"");
    const QString history = storePath("history.json");
    QDir().mkpath(storeFolder());
    ASSERT_TRUE(RecordSetAside::keep(secureStore, history, {damaged}, clock.now()).ok());
    ASSERT_TRUE(RecordSetAside::keep(secureStore, history, {damaged, clipRecord(3, "id", "1")}, clock.now()).ok());
    EXPECT_EQ(RecordSetAside::records(secureStore, history).size(), 2);
    EXPECT_EQ(RecordSetAside::untold(secureStore, history), 2);
    RecordSetAside::markTold(secureStore, history);
    EXPECT_EQ(RecordSetAside::untold(secureStore, history), 0);
    ASSERT_TRUE(RecordSetAside::keep(secureStore, history, {damaged}, clock.now()).ok());
    EXPECT_EQ(RecordSetAside::untold(secureStore, history), 0);
    EXPECT_EQ(RecordSetAside::records(secureStore, history).size(), 2);
}

// History limit 100; a board that keeps its clips holds 300 of them; a second
// board's record is damaged. The damaged board costs itself alone, and its
// clips stay through restarts until a board of its id is read again.
TEST_F(DamagedRecordsTest, ADamagedBoardCostsItselfAndTheClipsOfUnknownBoardsStay)
{
    ClipboardCollection keeping;
    keeping.name = QStringLiteral("Keeps");
    keeping.keepsClips = true;
    const QUuid damagedID = QUuid::createUuid();
    QByteArray damagedBoard = R"({"id":")" + uuidText(damagedID).toLatin1()
                              + R"(","name":"Other","icon":"star","colorHex":5,"keepsClips":false})";
    QByteArray boards = encodeClipboardCollections({keeping});
    boards.insert(boards.size() - 1, "," + damagedBoard);
    writeSealed("collections.json", boards);

    QList<ClipboardItem> items;
    for (int i = 0; i < 300; ++i) {
        items << clip(QString("kept %1").arg(i), 10000 - i);
        items.last().collectionID = keeping.id;
    }
    for (int i = 0; i < 20; ++i) {
        items << clip(QString("on the damaged board %1").arg(i), 5000 - i);
        items.last().collectionID = damagedID;
    }
    for (int i = 0; i < 150; ++i)
        items << clip(QString("loose %1").arg(i), 1000 - i);
    writeSealed("history.json", encodeClipboardItems(items));
    preferences.setValue("historyLimit", QVariant::fromValue<qint64>(100));

    const auto countOf = [](const ClipboardManager& manager, const QString& prefix) {
        return std::count_if(manager.items().cbegin(), manager.items().cend(),
                             [&](const ClipboardItem& item) { return item.content.startsWith(prefix); });
    };
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        auto manager = makeManager();
        manager->enforceHistoryLimit();
        clock.advance(1e9);
        manager->sweepExpiredClips();
        EXPECT_EQ(manager->collections().size(), 1);
        EXPECT_EQ(countOf(*manager, "kept "), 300);
        EXPECT_EQ(countOf(*manager, "on the damaged board "), 20);
        manager->saveChangesNow();
        ASSERT_EQ(setAside("collections.json").size(), 1);
        EXPECT_TRUE(sameJson(setAside("collections.json")[0], damagedBoard));
        // The boards file is written without the damaged board, never empty.
        auto stored = decodeClipboardCollections(openFile("collections.json"));
        ASSERT_TRUE(stored.ok());
        EXPECT_EQ(stored->size(), 1);
    }

    // Read again (a newer version wrote it back, or the user mended it): its
    // own rules apply once more.
    ClipboardCollection mended;
    mended.id = damagedID;
    mended.name = QStringLiteral("Other");
    mended.keepsClips = false;
    writeSealed("collections.json", encodeClipboardCollections({keeping, mended}));
    auto manager = makeManager();
    manager->enforceHistoryLimit();
    EXPECT_EQ(countOf(*manager, "kept "), 300);
    EXPECT_EQ(countOf(*manager, "on the damaged board ") + countOf(*manager, "loose "), 100);
}

// A boards file whose syntax is broken is never replaced by an empty one, and
// the clips on its boards stay across restarts.
TEST_F(DamagedRecordsTest, AnUnreadableBoardsFileIsNotReplacedByAnEmptyOne)
{
    const QUuid boardID = QUuid::createUuid();
    QList<ClipboardItem> items;
    for (int i = 0; i < 5; ++i) {
        items << clip(QString("boarded %1").arg(i), 100 - i);
        items.last().collectionID = boardID;
    }
    items << clip("loose 1", 50) << clip("loose 2", 49) << clip("loose 3", 48);
    writeSealed("history.json", encodeClipboardItems(items));
    const QByteArray broken = *secureStore.encrypt("[{\"id\":");
    writeFile("collections.json", broken);
    preferences.setValue("historyLimit", QVariant::fromValue<qint64>(2));

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto manager = makeManager();
        manager->saveCollections(true);
        manager->saveChangesNow();
        EXPECT_EQ(readFile("collections.json"), broken);
        EXPECT_EQ(manager->items().size(), 7);
    }

    // A board made afterwards takes the file's place; the unreadable one is
    // kept aside, and clips on boards not known still stay.
    auto manager = makeManager();
    ClipboardCollection created;
    created.name = QStringLiteral("New");
    manager->setCollections({created});
    manager->saveCollections(true);
    EXPECT_EQ(QDir(storeFolder()).entryList({"collections.json.unreadable-*"}, QDir::Files).size(), 1);
    manager.reset();
    auto next = makeManager();
    next->enforceHistoryLimit();
    EXPECT_EQ(next->items().size(), 7);
}

// Erasing all data removes what was set aside.
TEST_F(DamagedRecordsTest, EraseAllDataRemovesRecordsSetAside)
{
    writeHistory(historyWith(clipRecord(2, "content", "1")));
    auto manager = makeManager();
    ASSERT_EQ(setAside().size(), 1);
    manager->resetAllData();
    executor.drain();
    EXPECT_FALSE(exists("history.json.set-aside-records"));
}

} // namespace
} // namespace pindra::test
