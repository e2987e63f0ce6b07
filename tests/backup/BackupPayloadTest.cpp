/*
 * Covers the life of a backup payload: it is built from the clipboard manager, snippet store and
 * rule store, encoded as JSON, decoded again and merged into stores that already hold data. The
 * tests fill the stores, get a payload from makeBackupPayload or fill one by hand, and pass it to
 * applyBackupPayload, whose result is checked as the number of clips restored. In the merge a
 * local record wins over the backup's record with the same identity, and records known only to the
 * backup are added. Settings are taken only where they delete no more local clips than the local
 * ones do.
 */
#include "backup/BackupPayload.h"

#include "backup/BackupTestSupport.h"
#include "core/Json.h"
#include "paste/AppRuleStore.h"
#include "paste/AppRules.h"
#include "snippets/Snippet.h"
#include "snippets/SnippetStore.h"
#include "support/HistoryFixture.h"
#include "core/StoredRecords.h"

#include <QJsonDocument>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace pindra::test {
namespace {

class BackupPayloadTest : public HistoryFixture {
public:
    // The content is derived from the abbreviation, so a snippet with other content can be told
    // from the untouched one: ";sig" gives "Text of ;sig".
    static Snippet snippet(const QString& abbreviation)
    {
        Snippet s;
        s.name = abbreviation;
        s.abbreviation = abbreviation;
        s.content = "Text of " + abbreviation;
        s.createdAt = Date::fromReferenceSeconds(700000000);
        return s;
    }
    static AppRule rule(const QString& bundleID, const QString& name, bool autoPin)
    {
        AppRule r;
        r.bundleID = bundleID;
        r.appName = name;
        r.autoPin = autoPin;
        return r;
    }
    static ClipboardCollection board(const QString& name)
    {
        ClipboardCollection b;
        b.name = name;
        b.icon = "folder.fill";
        b.colorHex = "1877F2";
        return b;
    }
    // Joins abbreviation and content, so one list comparison checks which snippets exist, their
    // order and whose text survived the merge.
    static QStringList names(const QList<Snippet>& snippets)
    {
        QStringList list;
        for (const Snippet& s : snippets)
            list << s.abbreviation + "=" + s.content;
        return list;
    }
};

TEST_F(BackupPayloadTest, WritesItsKeysInOrderAndTheStoresOwnJson)
{
    auto manager = makeManager();
    ClipboardItem kept = clip("kept", 100);
    ClipboardItem trashed = clip("in the trash", 200);
    trashed.isDeleted = true;
    manager->setItems({trashed, kept});
    manager->setCollections({board("Work")});
    manager->setExcludedBundleIDs({"org.keepassxc.KeePassXC"});
    SnippetStore snippets({preferences, secureStore, scheduler, executor, clock, storeFolder()});
    snippets.setSnippets({snippet(";sig")});
    AppRuleStore rules(preferences, *manager);

    const BackupPayload payload = makeBackupPayload({manager.get(), &snippets, &rules}, clock.now());
    const QByteArray json = payload.encode();

    rapidjson::Document document;
    ASSERT_TRUE(json::parse(document, json));
    // RapidJSON iterates members in the order they were parsed, so comparing these lists checks
    // the written order as well as the presence of the keys.
    QStringList keys;
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member)
        keys << member->name.GetString();
    EXPECT_EQ(keys, QStringList({"version", "createdAt", "history", "collections", "snippets", "appRules",
                                 "excludedBundleIDs", "settings"}));
    QStringList settingKeys;
    for (auto member = document["settings"].MemberBegin(); member != document["settings"].MemberEnd(); ++member)
        settingKeys << member->name.GetString();
    EXPECT_EQ(settingKeys, QStringList({"historyLimit", "historyDays", "oneTimeCodeMinutes", "autoPurgeMinutes"}));
    EXPECT_EQ(document["version"].GetInt(), 1);
    EXPECT_DOUBLE_EQ(document["createdAt"].GetDouble(), clock.now().referenceSeconds());

    // The trash is not backed up; each array is what its store writes.
    EXPECT_EQ(payload.history, encodeClipboardItems({kept}));
    EXPECT_EQ(payload.collections, encodeClipboardCollections(manager->collections()));
    EXPECT_EQ(payload.snippets, encodeSnippets(snippets.snippets()));
    // No rule was ever merged into this store, and it still yields an empty JSON list rather than
    // empty bytes.
    EXPECT_EQ(payload.appRules, QByteArray("[]"));
    // The payload holds each store's JSON as raw bytes, but in the encoded document the history is
    // a Base64 string. Both sides are therefore compared in their Base64 form.
    EXPECT_EQ(QString::fromUtf8(document["history"].GetString()), QString::fromLatin1(payload.history.toBase64()));

    const Result<BackupPayload> back = BackupPayload::decode(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->history, payload.history);
    EXPECT_EQ(back->excludedBundleIDs, QStringList({"org.keepassxc.KeePassXC"}));
    EXPECT_EQ(back->settings, payload.settings);
}

TEST_F(BackupPayloadTest, ReadsTheIndependentImplementationsPayload)
{
    const Result<BackupPayload> payload = BackupPayload::decode(fixture("payload.json"));
    ASSERT_TRUE(payload);
    // Decoding the payload leaves the history as bytes. Reading the clips is a second step with
    // its own result, which is how a merge can skip one bad part and still use the others.
    const Result<QList<ClipboardItem>> clips = decodeClipboardItems(payload->history);
    ASSERT_TRUE(clips);
    ASSERT_EQ(clips->size(), 1);
    EXPECT_EQ(clips->first().content, "Copied on the other computer");
    EXPECT_EQ(payload->settings.size(), 4);
}

TEST_F(BackupPayloadTest, AllEightKeysAreRequiredAndAnyVersionIsRead)
{
    rapidjson::Document base;
    ASSERT_TRUE(json::parse(base, fixture("payload.json")));
    // Makes a fresh deep copy of the base for each call, so every case lacks exactly one key.
    // Removing the key from the base itself would pile up the losses from earlier cases.
    const auto without = [&](const char* key) {
        rapidjson::Document copy;
        copy.CopyFrom(base, copy.GetAllocator());
        copy.RemoveMember(key);
        rapidjson::StringBuffer buffer;
        JsonWriter writer(buffer);
        copy.Accept(writer);
        return QByteArray(buffer.GetString());
    };
    for (const char* key :
         {"version", "createdAt", "history", "collections", "snippets", "appRules", "excludedBundleIDs", "settings"})
        EXPECT_FALSE(BackupPayload::decode(without(key))) << key;

    // The replacements below need the fixture in compact form, with no space after the colon,
    // because replace leaves the bytes unchanged when its pattern isn't found.
    QByteArray seven = fixture("payload.json");
    seven.replace("\"version\":1", "\"version\":7");
    EXPECT_TRUE(BackupPayload::decode(seven));
    // A single setting of the wrong type refuses the whole payload; it isn't dropped on its own.
    QByteArray textSetting = fixture("payload.json");
    textSetting.replace("\"historyDays\":30", "\"historyDays\":\"30\"");
    EXPECT_FALSE(BackupPayload::decode(textSetting));
    EXPECT_FALSE(BackupPayload::decode("not json"));
}

TEST_F(BackupPayloadTest, MergeTableWhichSideWins)
{
    auto manager = makeManager();
    ClipboardItem shared = clip("edited here after the backup", 300);
    manager->setItems({shared, clip("only here", 100)});
    ClipboardCollection work = board("Work");
    manager->setCollections({work});
    manager->setExcludedBundleIDs({"a", "b"});
    SnippetStore snippets({preferences, secureStore, scheduler, executor, clock, storeFolder()});
    Snippet localSnippet = snippet(";sig");
    snippets.setSnippets({localSnippet});
    AppRuleStore rules(preferences, *manager);
    rules.mergeRules({rule("org.gnome.TextEditor", "Text Editor", true)});

    // The backup: the same clip with its old text, a new clip on a new board,
    // the same board renamed, snippets and rules old and new, settings.
    ClipboardItem old = shared;
    old.content = "text at backup time";
    ClipboardCollection travel = board("Travel");
    ClipboardItem fresh = clip("only in the backup", 200);
    // This board exists only in the backup, so the clip's link holds after the merge only if the
    // board is added under the same id.
    fresh.collectionID = travel.id;
    ClipboardCollection renamed = work;
    renamed.name = "Renamed in the backup";
    Snippet changedSnippet = localSnippet;
    changedSnippet.content = "changed in the backup";
    BackupPayload payload;
    payload.history = encodeClipboardItems({old, fresh});
    payload.collections = encodeClipboardCollections({renamed, travel});
    payload.snippets = encodeSnippets({changedSnippet, snippet(";addr")});
    // Rules meet by bundle id. The first contradicts the local autoPin of true and has to lose;
    // the second is unknown here and is added.
    payload.appRules = encodeAppRules(
        {rule("org.gnome.TextEditor", "Text Editor", false), rule("firefox", "Firefox", true)});
    payload.excludedBundleIDs = {"b", "c", "d"};
    payload.settings = {
        {"historyLimit", 500}, {"historyDays", 0}, {"oneTimeCodeMinutes", 15}, {"autoPurgeMinutes", 60}};

    // Two clips go in and one is counted: the other matches a local clip. The added board, snippet
    // and rule don't count either.
    EXPECT_EQ(applyBackupPayload(payload, {manager.get(), &snippets, &rules}), 1);

    // The restored clip is placed by its time, 200, between the local clips at 300 and 100, and
    // isn't put at either end.
    EXPECT_EQ(contents(manager->items()),
              QStringList({"edited here after the backup", "only in the backup", "only here"}));
    ASSERT_EQ(manager->collections().size(), 2);
    EXPECT_EQ(manager->collections()[0].name, "Work");
    EXPECT_EQ(manager->collections()[1].name, "Travel");
    EXPECT_EQ(manager->items()[1].collectionID, travel.id);
    EXPECT_EQ(names(snippets.snippets()), QStringList({";sig=Text of ;sig", ";addr=Text of ;addr"}));
    ASSERT_EQ(rules.rules().size(), 2);
    // Firefox was merged after Text Editor and still comes first, so the rules aren't kept in the
    // order they were added.
    EXPECT_EQ(rules.rules()[0].appName, "Firefox");
    EXPECT_EQ(rules.rule(QStringLiteral("org.gnome.TextEditor"))->autoPin, true);
    EXPECT_EQ(manager->excludedBundleIDs(), QSet<QString>({"a", "b", "c", "d"}));
    EXPECT_EQ(manager->historyLimit(), 500);
    EXPECT_EQ(manager->oneTimeCodeMinutes(), 15);
    // The merged limit must also reach the preferences, not just the manager's own value.
    EXPECT_EQ(preferences.integer("historyLimit"), 500);
    // Erasing sensitive clips after an hour would delete local clips: off stays.
    EXPECT_EQ(manager->autoPurgeMinutes(), 0);

    // The same backup again adds nothing, and takes only the settings that
    // delete no more than the local ones.
    manager->setHistoryLimit(1000);
    manager->setOneTimeCodeMinutes(1);
    EXPECT_EQ(applyBackupPayload(payload, {manager.get(), &snippets, &rules}), 0);
    EXPECT_EQ(manager->historyLimit(), 1000);
    EXPECT_EQ(manager->oneTimeCodeMinutes(), 15);
}

TEST_F(BackupPayloadTest, ARestoreNeverRemovesAClip)
{
    auto manager = makeManager();
    QList<ClipboardItem> local;
    // Clip i is 40 days and i seconds before reference second 800000000, so the list runs from
    // newest to oldest and each clip is far older than the backup's one day.
    for (int i = 0; i < 300; ++i)
        local << clip(QStringLiteral("local %1").arg(i), 800000000.0 - 86400.0 * 40 - i);
    // Zero means no limit. It is set before the clips go in, so that no limit in force can trim
    // the 300.
    manager->setHistoryLimit(0);
    manager->setItems(local);
    BackupPayload payload;
    payload.history = encodeClipboardItems({clip("restored, older than a day", 1000)});
    // Each part is a valid empty list, so the history is the only part with anything to merge.
    payload.collections = payload.snippets = payload.appRules = "[]";
    payload.settings = {{"historyLimit", 100}, {"historyDays", 1}};

    // The snippet store and the rule store may be null; the history is merged all the same.
    EXPECT_EQ(applyBackupPayload(payload, {manager.get(), nullptr, nullptr}), 1);
    // 300 local clips and the restored one. Taking the backup's limit of 100 would have cut the
    // list, and its single day would have removed clips 40 days old.
    EXPECT_EQ(manager->items().size(), 301);
    EXPECT_EQ(manager->historyLimit(), 0);
    EXPECT_EQ(manager->historyDays(), 0);
    EXPECT_EQ(preferences.integer("historyLimit"), 0);
    EXPECT_EQ(manager->oneTimeCodeMinutes(), 5); // absent: left alone
}

// Local limit and age against the backup's: after the restore, a capture and
// a purge tick, every local clip is still there.
TEST_F(BackupPayloadTest, RestoredSettingsNeverDeleteLocalClips)
{
    // In each field 0 means that nothing is deleted for that reason. The backups below also try
    // negative values, which must not delete anything either.
    struct Settings {
        qint64 limit, days, oneTimeCode, autoPurge;
    };
    // None of these may delete a test clip by itself, or the test would blame the restore. The
    // tightest limit, 25, has room for 22 local clips, the restored one and the captured one, 24
    // in all. The oldest clip is 19 days and an hour old, under 30 days, and the code and the
    // secret are ten minutes old, under 30 minutes.
    const QList<Settings> locals = {{0, 0, 0, 0}, {0, 30, 0, 0}, {40, 0, 0, 0}, {40, 30, 0, 0}, {25, 60, 30, 30}};
    const QList<Settings> backups = {{100, 0, 5, 0},      {0, 1, 0, 1}, {10, 7, 1, 1},
                                     {1000, 365, 60, 60}, {0, 0, 0, 0}, {-5, -1, -1, -1}};
    for (const Settings& local : locals) {
        for (const Settings& backup : backups) {
            SCOPED_TRACE(QStringLiteral("local %1/%2/%3/%4, backup %5/%6/%7/%8")
                             .arg(local.limit)
                             .arg(local.days)
                             .arg(local.oneTimeCode)
                             .arg(local.autoPurge)
                             .arg(backup.limit)
                             .arg(backup.days)
                             .arg(backup.oneTimeCode)
                             .arg(backup.autoPurge)
                             .toStdString());
            auto manager = makeManager();
            manager->setHistoryLimit(local.limit);
            manager->setHistoryDays(local.days);
            manager->setOneTimeCodeMinutes(local.oneTimeCode);
            manager->setAutoPurgeMinutes(local.autoPurge);
            // Twenty clips up to twenty days old, a code and a secret ten minutes old.
            const double now = clock.now().referenceSeconds();
            // This list hides the loop's settings of the same name, so the local settings have to
            // be read above this line.
            QList<ClipboardItem> local;
            for (int i = 0; i < 20; ++i)
                local << clip(QStringLiteral("local %1").arg(i), now - 3600.0 - 86400.0 * i);
            ClipboardItem code = clip("local code", now - 600);
            code.isOneTimeCode = true;
            ClipboardItem secret = clip("local secret", now - 600);
            secret.isSensitive = true;
            local << code << secret;
            manager->setItems(local);
            // Read back from the manager once the local settings are in force, so the later
            // comparison covers just what was there before the restore.
            const QStringList before = contents(manager->items());

            BackupPayload payload;
            // At 400 days this clip is older than any age limit in the tables and may be removed
            // by a local one, so its survival isn't checked.
            payload.history = encodeClipboardItems({clip("restored", now - 86400.0 * 400)});
            payload.collections = payload.snippets = payload.appRules = "[]";
            payload.settings = {{"historyLimit", backup.limit},
                                {"historyDays", backup.days},
                                {"oneTimeCodeMinutes", backup.oneTimeCode},
                                {"autoPurgeMinutes", backup.autoPurge}};
            applyBackupPayload(payload, {manager.get(), nullptr, nullptr});
            // The order matters: the capture's background work has to finish and its posted events
            // be delivered before the scheduler moves on, so that the purge sees the complete
            // list.
            manager->captureText("copied after the restore");
            manager->waitForBackgroundWork();
            QCoreApplication::sendPostedEvents();
            scheduler.advance(30);

            const QStringList after = contents(manager->items());
            // Looks for each text instead of comparing the lists, because the captured clip, and
            // perhaps the restored one, are in the list as well.
            for (const QString& text : before)
                EXPECT_TRUE(after.contains(text)) << text.toStdString();
            EXPECT_TRUE(after.contains("copied after the restore"));
        }
    }
}

TEST_F(BackupPayloadTest, UndecodablePartsAreSkippedAndTheRestIsMerged)
{
    auto manager = makeManager();
    SnippetStore snippets({preferences, secureStore, scheduler, executor, clock, storeFolder()});
    AppRuleStore rules(preferences, *manager);
    BackupPayload payload;
    payload.history = encodeClipboardItems({clip("restored", 100)});
    // Valid JSON of the wrong shape: an object where a list is expected here, and below a list
    // whose record has a number as its id.
    payload.collections = "{\"not\":\"a list\"}";
    payload.snippets = "[{\"id\":42}]";
    payload.appRules = encodeAppRules({rule("firefox", "Firefox", true)});

    EXPECT_EQ(applyBackupPayload(payload, {manager.get(), &snippets, &rules}), 1);
    EXPECT_EQ(contents(manager->items()), QStringList({"restored"}));
    EXPECT_TRUE(snippets.snippets().isEmpty());
    // The rules are merged although the boards and snippets couldn't be decoded, so a bad part
    // doesn't end the merge.
    EXPECT_EQ(rules.rules().size(), 1);

    // Without a history nothing is merged.
    EXPECT_EQ(applyBackupPayload(payload, {nullptr, &snippets, &rules}), 0);
}

// A restore reads the backup's clips and boards record by record: a damaged
// one costs itself, and is kept beside the store it would have gone to.
TEST_F(BackupPayloadTest, ADamagedClipOrBoardInABackupCostsItselfAlone)
{
    // A list of one encodes as "[{…}]". Cutting one character from each end leaves the bare
    // record, which is joined with a damaged one further down.
    const QByteArray goodClip = encodeClipboardItems({clip("restored", 100)}).chopped(1).sliced(1);
    const QByteArray goodBoard = encodeClipboardCollections({board("Kept")}).chopped(1).sliced(1);
    // Left open after a comma: each case adds the remaining fields and the closing brace.
    const QByteArray clipBase = R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","type":"text","isPinned":false,)";
    // An empty clip or board means that no damaged record is added. The expected numbers include
    // the good record, so 2 says the damaged one was restored too and 1 says it was dropped.
    struct Case {
        const char* what;
        QByteArray clip;
        qsizetype clipsRestored;
        QByteArray board;
        qsizetype boardsRestored;
    };
    // A count, time or pin of the wrong type doesn't cost the clip, whereas missing content or a
    // malformed board id does. Among boards, a colour given as a number loses the board and a flag
    // given as text doesn't.
    const Case cases[] = {
        {"count as text", clipBase + R"("content":"second","timestamp":5,"useCount":"3"})", 2, {}, 1},
        {"time as text", clipBase + R"("content":"second","timestamp":"later"})", 2, {}, 1},
        {"pin as text",
         R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","type":"text","isPinned":"yes",)"
         R"("content":"second","timestamp":5})",
         2,
         {},
         1},
        {"content missing", clipBase + R"("timestamp":5})", 1, {}, 1},
        {"board of the wrong shape", clipBase + R"("content":"second","timestamp":5,"collectionID":[1]})", 1, {}, 1},
        {"board colour as number",
         {},
         1,
         R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"B","icon":"i","colorHex":5})",
         1},
        {"board flag as text",
         {},
         1,
         R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"B","icon":"i","colorHex":"FFFFFF","keepsClips":"no"})",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Records set aside by the previous case lie in this folder and would be counted again, so
        // it is emptied before the next manager is made.
        QDir(storeFolder()).removeRecursively();
        auto manager = makeManager();
        BackupPayload payload;
        payload.createdAt = Date::fromReferenceSeconds(750000000);
        payload.history = "[" + goodClip + (c.clip.isEmpty() ? QByteArray() : "," + c.clip) + "]";
        payload.collections = "[" + goodBoard + (c.board.isEmpty() ? QByteArray() : "," + c.board) + "]";
        payload.snippets = payload.appRules = "[]";

        EXPECT_EQ(applyBackupPayload(payload, {manager.get(), nullptr, nullptr}), c.clipsRestored);
        EXPECT_EQ(manager->collections().size(), c.boardsRestored);
        const QList<QByteArray> clipsAside = RecordSetAside::records(secureStore, storePath("history.json"));
        const QList<QByteArray> boardsAside = RecordSetAside::records(secureStore, storePath("collections.json"));
        // A damaged record is set aside even if it could be restored: "count as text" gives two
        // clips and still one record here.
        EXPECT_EQ(clipsAside.size(), c.clip.isEmpty() ? 0 : 1);
        EXPECT_EQ(boardsAside.size(), c.board.isEmpty() ? 0 : 1);
        if (!c.clip.isEmpty()) {
            // Compared as parsed JSON, so spacing and key order don't matter. If nothing was set
            // aside, value(0) gives empty bytes and the comparison fails without reading out of
            // range.
            EXPECT_EQ(QJsonDocument::fromJson("[" + clipsAside.value(0) + "]"),
                      QJsonDocument::fromJson("[" + c.clip + "]"));
        }
    }
}

} // namespace
} // namespace pindra::test
