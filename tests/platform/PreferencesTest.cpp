/*
 * Checks the typed readers on an in-memory store, then the JSON settings file in temporary
 * folders. Many file tests write through one JsonPreferences and read through a second one opened
 * on the same path, so that the file is judged and not what the first object remembers. A fake
 * clock set to one moment makes the names of set-aside copies predictable. The last test hands the
 * writes to a SerialExecutor, so it has to hold or drain that writer before it looks at the disk.
 */
#include "platform/Preferences.h"

#include "platform/SerialExecutor.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/JsonPreferences.h"
#include "support/LogCapture.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <future>
#include <sys/stat.h>

namespace pindra {
namespace {

using test::modeOf;

// The typed readers: a value of another type reads as absent.
TEST(PreferencesTest, TypedReadersAcceptOnlyTheirOwnKindsOfValue)
{
    using Strings = std::optional<QStringList>;
    // An empty optional means that this reader must refuse the stored value.
    struct Case {
        const char* name;
        QVariant stored;
        std::optional<qint64> integer;
        std::optional<double> floating;
        std::optional<bool> boolean;
        std::optional<QString> text;
        std::optional<QByteArray> bytes;
        Strings textArray;
    };
    // Numbers cross over when nothing is lost: 5.0 reads as the integer 5, while 5.5 and 1e19,
    // which is above the qint64 maximum of about 9.2e18, do not. Integers 0 and 1 read as
    // Booleans, but the double 1.0 does not. Text is not parsed as a number, and one element that
    // is not text spoils a whole text array.
    const Case cases[] = {
        {"absent", QVariant(), {}, {}, {}, {}, {}, {}},
        {"integer", QVariant(qint64(50)), 50, 50.0, {}, {}, {}, {}},
        {"integer 1", QVariant(qint64(1)), 1, 1.0, true, {}, {}, {}},
        {"integer 0", QVariant(qint64(0)), 0, 0.0, false, {}, {}, {}},
        {"int", QVariant(int(-7)), -7, -7.0, {}, {}, {}, {}},
        {"text of digits", QVariant(QStringLiteral("50")), {}, {}, {}, QStringLiteral("50"), {}, {}},
        {"integral double", QVariant(5.0), 5, 5.0, {}, {}, {}, {}},
        {"fractional double", QVariant(5.5), {}, 5.5, {}, {}, {}, {}},
        {"double beyond qint64", QVariant(1e19), {}, 1e19, {}, {}, {}, {}},
        {"double 1.0 is no Boolean", QVariant(1.0), 1, 1.0, {}, {}, {}, {}},
        {"true", QVariant(true), 1, 1.0, true, {}, {}, {}},
        {"false", QVariant(false), 0, 0.0, false, {}, {}, {}},
        {"bytes", QVariant(QByteArray("50")), {}, {}, {}, {}, QByteArray("50"), {}},
        {"texts",
         QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")}),
         {},
         {},
         {},
         {},
         {},
         QStringList{QStringLiteral("a"), QStringLiteral("b")}},
        {"string list",
         QVariant(QStringList{QStringLiteral("a")}),
         {},
         {},
         {},
         {},
         {},
         QStringList{QStringLiteral("a")}},
        {"empty array", QVariant(QVariantList()), {}, {}, {}, {}, {}, QStringList()},
        {"array with a number", QVariant(QVariantList{QStringLiteral("a"), qint64(2)}), {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryPreferences preferences;
        // An invalid QVariant stands for a key that was not set at all, which is why contains() is
        // compared with the same test below.
        if (c.stored.isValid())
            preferences.setValue(QStringLiteral("key"), c.stored);
        const QString key = QStringLiteral("key");
        EXPECT_EQ(preferences.integer(key), c.integer);
        EXPECT_EQ(preferences.floating(key), c.floating);
        EXPECT_EQ(preferences.boolean(key), c.boolean);
        EXPECT_EQ(preferences.text(key), c.text);
        EXPECT_EQ(preferences.bytes(key), c.bytes);
        // An empty array has to come back as an empty list, which is not the same as absent.
        EXPECT_EQ(preferences.textArray(key), c.textArray);
        EXPECT_EQ(preferences.contains(key), c.stored.isValid());
    }
}

using test::contentsOf;
using test::writePlain;

// Each test gets its own folder and a clock standing at 08:15:00 UTC on 14 December 2026, which
// gives set-aside copies the suffix 20261214T081500Z.
class JsonPreferencesTest : public ::testing::Test {
protected:
    // A folder that does not exist yet, as on the first start.
    QString path() const { return m_home.path() + QStringLiteral("/config/Pindra/defaults.json"); }

    QTemporaryDir m_home;
    FakeClock m_clock{Date::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 15, 0), Qt::UTC))};
};

TEST_F(JsonPreferencesTest, EveryValueTypeSurvivesAReopenWithItsType)
{
    // The milliseconds are there to show a date format that would drop them.
    const QDateTime date(QDate(2026, 3, 1), QTime(23, 59, 58, 123), Qt::UTC);
    // Bytes, a date and an empty list inside a map: the tags that mark such types must work below
    // the top level too. The explicit length keeps the zero byte, at which a plain C string would
    // end.
    const QVariantMap nested{
        {QStringLiteral("count"), qint64(3)},
        {QStringLiteral("raw"), QByteArray("\x00\xff", 2)},
        {QStringLiteral("when"), date},
        {QStringLiteral("items"), QVariantList{true, 0.25, QStringLiteral("x"), QVariantList{}}},
    };
    // Values that a careless round trip would change. The integer is -(2^53 + 1), which a double
    // cannot hold: passed through one it would come back as -9007199254740992. The whole double
    // must not turn into an integer, and 4.9e-324 is the smallest positive double, so any rounding
    // down makes it zero.
    const QVariantMap values{
        {QStringLiteral("bool"), true},
        {QStringLiteral("integer"), qint64(-9007199254740993LL)},
        {QStringLiteral("whole double"), 5.0},
        {QStringLiteral("double"), 0.1},
        {QStringLiteral("tiny double"), 4.9e-324},
        {QStringLiteral("text"), QStringLiteral("héllo \"quoted\" 🐈")},
        {QStringLiteral("empty text"), QString()},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\x02zero", 7)},
        {QStringLiteral("empty bytes"), QByteArray()},
        {QStringLiteral("date"), date},
        {QStringLiteral("array"), QVariantList{qint64(1), QStringLiteral("two"), QByteArray("3")}},
        {QStringLiteral("map"), nested},
        // Would read back as bytes if it were written as it is.
        {QStringLiteral("lookalike map"), QVariantMap{{QStringLiteral("$data"), QStringLiteral("aGk=")}}},
    };

    {
        // The writer is gone before the reader opens, so the values can come from nowhere but the
        // file.
        JsonPreferences writer(path(), m_clock);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            writer.setValue(it.key(), it.value());
    }
    const JsonPreferences reader(path(), m_clock);

    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QVariant read = reader.value(it.key());
        // QVariant's comparison converts between number types, so the integer 5 would equal 5.0.
        // The types are therefore compared on their own.
        EXPECT_EQ(read.metaType(), it.value().metaType()) << read.metaType().name();
        EXPECT_EQ(read, it.value());
    }
    // The loop compares the type of the outer map; this looks at the type of a value inside it.
    EXPECT_EQ(reader.value(QStringLiteral("map")).toMap().value(QStringLiteral("when")).metaType().id(),
              QMetaType::QDateTime);
    EXPECT_EQ(reader.value(QStringLiteral("whole double")).metaType().id(), QMetaType::Double);
}

TEST_F(JsonPreferencesTest, FileIsPrivateSortedAndReadable)
{
    JsonPreferences preferences(path(), m_clock);
    // The keys are set out of alphabetical order, so that the sorted text below is the store's
    // doing.
    preferences.setValue(QStringLiteral("zoom"), 5.0);
    preferences.setValue(QStringLiteral("enabled"), true);
    preferences.setValue(QStringLiteral("key"), QByteArray("hi"));
    preferences.setValue(QStringLiteral("limit"), qint64(200));
    preferences.setValue(QStringLiteral("since"), QDateTime(QDate(2026, 12, 14), QTime(8, 15, 0, 5), Qt::UTC));
    preferences.setValue(QStringLiteral("gone"), QStringLiteral("soon"));
    preferences.remove(QStringLiteral("gone"));

    // The exact text matters: 200 has no decimal point and 5.0 keeps its own, which is how the two
    // number types are told apart on reading. Bytes and dates become one-key objects, and 5 ms is
    // padded to .005. The removed key leaves no trace.
    EXPECT_EQ(contentsOf(path()), "{\n"
                                  "  \"enabled\": true,\n"
                                  "  \"key\": {\n"
                                  "    \"$data\": \"aGk=\"\n"
                                  "  },\n"
                                  "  \"limit\": 200,\n"
                                  "  \"since\": {\n"
                                  "    \"$date\": \"2026-12-14T08:15:00.005Z\"\n"
                                  "  },\n"
                                  "  \"zoom\": 5.0\n"
                                  "}\n");
    // Read and write for the owner alone, and the same for the folder, which the store had to
    // create itself.
    EXPECT_EQ(modeOf(path()), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(path()).absolutePath()), mode_t(0700));
}

TEST_F(JsonPreferencesTest, HandWrittenFileReadsWithJsonTypes)
{
    writePlain(path(), R"({
        "limit": 50,
        "limitText": "50",
        "ratio": 5.0,
        "big": 1e3,
        "on": false,
        "apps": ["com.example.a", "org.b"],
        "mixed": ["a", 1],
        "key": {"$data": "AAEC"},
        "since": {"$date": "2026-01-02T03:04:05.678Z"},
        "badKey": {"$data": "not base64!"},
        "nothing": null
    })");

    const JsonPreferences preferences(path(), m_clock);

    // The spelling decides the number type, not the value: 50 is an integer, while 5.0 and 1e3 are
    // doubles although both are whole.
    EXPECT_EQ(preferences.value(QStringLiteral("limit")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(preferences.integer(QStringLiteral("limit")), 50);
    EXPECT_EQ(preferences.integer(QStringLiteral("limitText")), std::nullopt);
    EXPECT_EQ(preferences.value(QStringLiteral("ratio")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(preferences.value(QStringLiteral("big")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(preferences.boolean(QStringLiteral("on")), false);
    EXPECT_EQ(preferences.textArray(QStringLiteral("apps")),
              (QStringList{QStringLiteral("com.example.a"), QStringLiteral("org.b")}));
    // One number among the texts makes the whole array unreadable as texts; the good element is
    // not returned alone.
    EXPECT_EQ(preferences.textArray(QStringLiteral("mixed")), std::nullopt);
    EXPECT_EQ(preferences.bytes(QStringLiteral("key")), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(preferences.value(QStringLiteral("since")),
              QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC)));
    // A malformed tag is just an object, not bytes.
    EXPECT_EQ(preferences.bytes(QStringLiteral("badKey")), std::nullopt);
    // The object itself is kept as a map, so a bad tag does not lose what was written there.
    EXPECT_EQ(preferences.value(QStringLiteral("badKey")).metaType().id(), QMetaType::QVariantMap);
    // A JSON null counts as no value, so the key is absent.
    EXPECT_FALSE(preferences.contains(QStringLiteral("nothing")));
}

TEST_F(JsonPreferencesTest, UnreadableFileIsSetAsideBeforeTheFirstWrite)
{
    const QByteArray cases[] = {
        "{\"limit\": 50,", // cut short
        "[\"not\", \"an object\"]", // wrong top level
        "", // empty
    };
    for (const QByteArray& original : cases) {
        SCOPED_TRACE(original.toStdString());
        // A folder for each case, because the number of files in it is checked below.
        QTemporaryDir home;
        const QString file = home.path() + QStringLiteral("/defaults.json");
        writePlain(file, original);

        test::LogCapture log;
        JsonPreferences preferences(file, m_clock);
        EXPECT_FALSE(preferences.contains(QStringLiteral("limit")));
        EXPECT_EQ(contentsOf(file), original) << "opening alone changes nothing";
        EXPECT_TRUE(preferences.startedUnreadable());
        // The file has not been moved yet, so there is no copy to name.
        EXPECT_FALSE(preferences.keptAsidePath());

        // The first write moves the broken file away and starts a new one; the second shows that
        // this does not happen again.
        preferences.setValue(QStringLiteral("limit"), qint64(10));
        preferences.setValue(QStringLiteral("other"), qint64(11));

        EXPECT_EQ(contentsOf(file + QStringLiteral(".unreadable-20261214T081500Z")), original);
        EXPECT_EQ(preferences.keptAsidePath(), file + QStringLiteral(".unreadable-20261214T081500Z"));
        EXPECT_TRUE(preferences.startedUnreadable()) << "still, for the notice after the start";
        // The two files are the new defaults.json and one copy.
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "set aside once";
        EXPECT_EQ(JsonPreferences(file, m_clock).integer(QStringLiteral("limit")), 10);
        // Counts the critical entries: one for the broken file, however many writes follow.
        int errors = 0;
        for (const auto& entry : log.entries(QStringLiteral("com.pindra.app")))
            errors += entry.type == QtCriticalMsg;
        EXPECT_EQ(errors, 1);
    }
}

TEST_F(JsonPreferencesTest, ValueThatCannotBeStoredIsRefusedAndTheFileKept)
{
    JsonPreferences preferences(path(), m_clock);
    // A good value first, so that the refused write below has something it could damage.
    preferences.setValue(QStringLiteral("limit"), qint64(10));
    const QByteArray before = contentsOf(path());

    test::LogCapture log;
    // A QUrl is not among the types the store can write, and JSON has no number for NaN. The
    // refused limit keeps its 10, and the refused ratio does not appear at all.
    preferences.setValue(QStringLiteral("limit"), QUrl(QStringLiteral("https://example.com")));
    preferences.setValue(QStringLiteral("ratio"), std::nan(""));

    EXPECT_EQ(preferences.integer(QStringLiteral("limit")), 10);
    EXPECT_FALSE(preferences.contains(QStringLiteral("ratio")));
    EXPECT_EQ(contentsOf(path()), before);
    // One entry for each refused value.
    EXPECT_EQ(log.entries(QStringLiteral("com.pindra.app")).size(), 2);
}

TEST_F(JsonPreferencesTest, RemoveAndAnInvalidValueDeleteTheKeyOnDisk)
{
    JsonPreferences preferences(path(), m_clock);
    preferences.setValue(QStringLiteral("a"), qint64(1));
    preferences.setValue(QStringLiteral("b"), qint64(2));
    preferences.remove(QStringLiteral("a"));
    // Setting an invalid QVariant has the same effect as remove().
    preferences.setValue(QStringLiteral("b"), QVariant());

    const JsonPreferences reopened(path(), m_clock);
    EXPECT_FALSE(reopened.contains(QStringLiteral("a")));
    EXPECT_FALSE(reopened.contains(QStringLiteral("b")));
}

// A byte-order mark is skipped; a key whose text is not UTF-8 costs itself
// alone, and the file that holds it is set aside before the first write.
TEST_F(JsonPreferencesTest, ByteOrderMarkAndOneBadValueCostNoOtherKey)
{
    // setAside tells whether the first write must leave a copy of the original file.
    struct Case {
        const char* name;
        QByteArray contents;
        bool setAside;
    };
    // The damage costs the whole top-level key: the array loses its good "ok" as well, and the
    // nested map goes because of one text inside it. A lone \xc3 is bad because it starts a
    // two-byte character that is not finished. When adding cases, mind that a hex escape swallows
    // any hex digits right after it, so a letter from a to f there would change the byte.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF{\"limit\": 50, \"name\": \"a\"}", false},
        {"bad text value", "{\"limit\": 50, \"name\": \"\xff\xfe\"}", true},
        {"bad text in an array", "{\"limit\": 50, \"name\": [\"ok\", \"\xc3\"]}", true},
        {"bad key", "{\"limit\": 50, \"\xffname\": 1}", true},
        {"mark and a bad value", "\xEF\xBB\xBF{\"limit\": 50, \"name\": {\"x\": \"\xfe\"}}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString file = home.path() + QStringLiteral("/defaults.json");
        writePlain(file, c.contents);

        JsonPreferences preferences(file, m_clock);
        // The file as a whole could be read, so this is not the unreadable start of the test
        // above, even where a copy will be made.
        EXPECT_FALSE(preferences.startedUnreadable());
        EXPECT_EQ(preferences.integer(QStringLiteral("limit")), 50);
        if (c.setAside) {
            EXPECT_FALSE(preferences.contains(QStringLiteral("name")));
        } else {
            EXPECT_EQ(preferences.text(QStringLiteral("name")), QStringLiteral("a"));
        }

        preferences.setValue(QStringLiteral("other"), qint64(11));
        // The rewritten file holds the good old key and the new one, so the repair loses nothing
        // that could be read.
        const JsonPreferences reopened(file, m_clock);
        EXPECT_EQ(reopened.integer(QStringLiteral("limit")), 50);
        EXPECT_EQ(reopened.integer(QStringLiteral("other")), 11);
        const QString aside = file + QStringLiteral(".unreadable-20261214T081500Z");
        EXPECT_EQ(QFile::exists(aside), c.setAside);
        if (c.setAside) {
            // Compared byte for byte, including the byte-order mark where there is one.
            EXPECT_EQ(contentsOf(aside), c.contents) << "the bad value is kept aside";
        }
    }
}

// Another program (or the user, by hand) changes the file while it is open:
// the next write keeps its changes, and the key written here wins for
// itself alone.
TEST_F(JsonPreferencesTest, ChangesMadeElsewhereAreKeptByTheNextWrite)
{
    JsonPreferences preferences(path(), m_clock);
    preferences.setValue(QStringLiteral("limit"), qint64(1));
    preferences.setValue(QStringLiteral("dropped"), qint64(2));
    preferences.setValue(QStringLiteral("kept"), qint64(3));
    QStringList announced;
    // Connected after the three first writes, so the list holds what the later calls announce.
    QObject::connect(&preferences.changes(), &PreferenceChanges::changed, &preferences.changes(),
                     [&](const QString& key) { announced << key; });

    writePlain(path(), R"({"limit": 7, "kept": 30, "added": "by hand", "other": true})");
    // This one write first takes in the file as it is now. The limit becomes 5 and not the file's
    // 7, because it is the key being written; kept becomes 30, and added and other are new.
    preferences.setValue(QStringLiteral("limit"), qint64(5));

    const JsonPreferences reopened(path(), m_clock);
    EXPECT_EQ(reopened.integer(QStringLiteral("limit")), 5);
    EXPECT_EQ(reopened.integer(QStringLiteral("kept")), 30);
    EXPECT_EQ(reopened.text(QStringLiteral("added")), QStringLiteral("by hand"));
    EXPECT_EQ(reopened.boolean(QStringLiteral("other")), true);
    // This object still knew the key, but it was gone from the file, so the write must not bring
    // it back.
    EXPECT_FALSE(reopened.contains(QStringLiteral("dropped")));
    // The open object takes over the outside changes as well, not just the file.
    EXPECT_EQ(preferences.integer(QStringLiteral("kept")), 30);
    // Sorted because the order of the signals is not what is tested. Each of the five keys that
    // changed is announced once, including the dropped one.
    announced.sort();
    EXPECT_EQ(announced, (QStringList{QStringLiteral("added"), QStringLiteral("dropped"), QStringLiteral("kept"),
                                      QStringLiteral("limit"), QStringLiteral("other")}));

    // Broken by hand meanwhile: set aside, and what is known here written.
    writePlain(path(), "{\"limit\": ");
    // Nothing can be merged from a broken file, so the values in memory are written instead,
    // without the key removed here. That is why 5 and 30 are still there below.
    preferences.remove(QStringLiteral("other"));
    EXPECT_EQ(contentsOf(path() + QStringLiteral(".unreadable-20261214T081500Z")), QByteArray("{\"limit\": "));
    const JsonPreferences afterBreak(path(), m_clock);
    EXPECT_EQ(afterBreak.integer(QStringLiteral("limit")), 5);
    EXPECT_EQ(afterBreak.integer(QStringLiteral("kept")), 30);
    EXPECT_FALSE(afterBreak.contains(QStringLiteral("other")));
}

// Erase all data takes every set-aside copy of the file, and nothing else.
TEST_F(JsonPreferencesTest, SetAsideCopiesAreRemovedOnRequest)
{
    QTemporaryDir home;
    const QString file = home.path() + QStringLiteral("/defaults.json");
    // A copy from an earlier day, one that belongs to a file of another name, and a broken
    // settings file that will give a copy of its own.
    writePlain(file + QStringLiteral(".unreadable-20261201T000000Z"), "{");
    writePlain(home.path() + QStringLiteral("/other.json.unreadable-20261201T000000Z"), "{");
    writePlain(file, "{");
    JsonPreferences preferences(file, m_clock);
    preferences.setValue(QStringLiteral("limit"), qint64(1));
    // Makes sure that a fresh copy exists next to the older one, so the removal has two to take.
    ASSERT_TRUE(preferences.keptAsidePath());

    preferences.removeSetAsideCopies();
    // QDir lists the names in sorted order, so the expected list has to keep it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("defaults.json"), QStringLiteral("other.json.unreadable-20261201T000000Z")}));
    EXPECT_EQ(JsonPreferences(file, m_clock).integer(QStringLiteral("limit")), 1);
}

// With a writer, a change is there at once and lands on disk later, in the
// order made, also after the settings object is gone; what another program
// wrote is still kept by the next write once ours have landed.
TEST_F(JsonPreferencesTest, ChangesWrittenOnAWriterLandInOrder)
{
    SerialExecutor writer(QStringLiteral("preferences test"));
    // Declared after the writer, so it is destroyed first; that too would end the wait of the job
    // below.
    std::promise<void> letGo;
    {
        // The first job blocks the writer until the promise is set, and the writes made below
        // queue behind it. share() gives a future that can be copied, which a plain std::future
        // cannot.
        writer.post([gate = letGo.get_future().share()] { gate.wait(); });
        JsonPreferences preferences(path(), m_clock, &writer);
        preferences.setValue(QStringLiteral("limit"), qint64(1));
        preferences.setValue(QStringLiteral("limit"), qint64(2));
        preferences.setValue(QStringLiteral("sound"), true);
        preferences.remove(QStringLiteral("sound"));
        // The value comes from memory, where both changes have been made, while the disk has none
        // of them.
        EXPECT_EQ(preferences.integer(QStringLiteral("limit")), 2);
        EXPECT_FALSE(QFile::exists(path())) << "written while the writer was held";
    }
    // Released after the settings object is destroyed, so the queued writes must not depend on it.
    // drain() then waits for them to finish.
    letGo.set_value();
    writer.drain();
    const JsonPreferences written(path(), m_clock);
    // Run the other way round, the two writes would leave 1 here, and the removed sound would be
    // back.
    EXPECT_EQ(written.integer(QStringLiteral("limit")), 2);
    EXPECT_FALSE(written.contains(QStringLiteral("sound")));

    // The queue is empty now, so the file on disk is newer than anything of ours and its changes
    // can be taken in.
    JsonPreferences preferences(path(), m_clock, &writer);
    writePlain(path(), R"({"limit": 2, "added": "by hand"})");
    preferences.setValue(QStringLiteral("theme"), QStringLiteral("dark"));
    // Checked before the drain: the merge belongs to setValue() and does not wait for the queued
    // write.
    EXPECT_EQ(preferences.text(QStringLiteral("added")), QStringLiteral("by hand"));
    writer.drain();
    const JsonPreferences merged(path(), m_clock);
    EXPECT_EQ(merged.text(QStringLiteral("added")), QStringLiteral("by hand"));
    EXPECT_EQ(merged.text(QStringLiteral("theme")), QStringLiteral("dark"));
    // A write made on the writer has to leave the file as private as a direct one.
    EXPECT_EQ(modeOf(path()), mode_t(0600));

    // Broken by hand: the next change sets it aside before anything is
    // written over it, with the copy's name known at once.
    writePlain(path(), "{\"limit\": ");
    preferences.setValue(QStringLiteral("limit"), qint64(3));
    ASSERT_TRUE(preferences.keptAsidePath());
    // Also before the drain: the broken text must be in the copy before the queued write can
    // replace the file.
    EXPECT_EQ(contentsOf(*preferences.keptAsidePath()), QByteArray("{\"limit\": "));
    writer.drain();
    const JsonPreferences afterBreak(path(), m_clock);
    EXPECT_EQ(afterBreak.integer(QStringLiteral("limit")), 3);
    // The broken file no longer had the theme; it comes from what this object still held in
    // memory.
    EXPECT_EQ(afterBreak.text(QStringLiteral("theme")), QStringLiteral("dark"));
}

} // namespace
} // namespace pindra
