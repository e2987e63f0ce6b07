/*
 * Checks how per-application rules are loaded from the preferences, changed, merged, removed and
 * applied to new clips. Tests that need stored data write it under the rule keys first and build
 * the store afterwards, because the store reads the keys during construction. Results are often
 * compared twice, through the store's accessors and through the bytes left in the preferences, so
 * that a change reaching only one side is noticed. The history manager is shared with the store:
 * it holds the excluded set and the clips whose tag colours are reused, and in the last test it
 * takes erase times from the store.
 */
#include "paste/AppRuleStore.h"

#include "support/HistoryFixture.h"

#include <QMap>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::HistoryFixture;

namespace {

const QString kRules = AppRuleStore::kRulesKey;
const QString kLegacy = AppRuleStore::kLegacyRulesKey;

// Sets only the two names, so comparing a rule with the result also checks that no other setting
// was left on it.
AppRule makeRule(const QString& bundleID, const QString& appName)
{
    AppRule rule;
    rule.bundleID = bundleID;
    rule.appName = appName;
    return rule;
}

// Keeps list order and duplicates, so one comparison checks both which rules exist and how they
// are ordered.
QStringList bundleIDs(const QList<AppRule>& rules)
{
    QStringList ids;
    for (const AppRule& rule : rules)
        ids << rule.bundleID;
    return ids;
}

// Answers from a map the test fills, so results do not depend on what is installed on the machine.
// An identifier missing from the map gives nullopt.
class FakeAppNames final : public InstalledAppNames {
public:
    QMap<QString, QString> names;
    std::optional<QString> displayName(const QString& bundleID) const override
    {
        auto it = names.find(bundleID);
        // The second branch has to be an optional: nullopt converts to an optional text but not to
        // a plain QString, so the two branches would otherwise have no common type.
        return it == names.end() ? std::nullopt : std::optional(*it);
    }
};

class AppRuleStoreTest : public HistoryFixture {
public:
    // Built together with the fixture, so it already exists when a test body writes its first
    // preference; only the store is built later.
    std::unique_ptr<ClipboardManager> history = makeManager();
    FakeAppNames appNames;
    int sweeps = 0;

    // The store must not outlive the fixture, because the callback captures it. The callback is
    // set after construction, so the count covers only sweeps caused by later calls.
    std::unique_ptr<AppRuleStore> makeStore()
    {
        auto store = std::make_unique<AppRuleStore>(preferences, *history, &appNames);
        store->setExpirySweep([this] { ++sweeps; });
        return store;
    }
    // The conversion hides whether a text or a data value was stored, since a QString variant also
    // converts to bytes. Tests where that matters compare the variant itself.
    QByteArray stored(const QString& key = AppRuleStore::kRulesKey) const
    {
        return preferences.value(key).toByteArray();
    }
    // Reads the saved bytes rather than the store's memory. Failed decoding looks the same as an
    // empty list, so a comparison proves something only when rules are expected.
    QList<AppRule> storedRules() const
    {
        auto decoded = decodeAppRules(stored());
        return decoded.ok() ? *decoded : QList<AppRule>();
    }
};

} // namespace

// MARK: - Loading

TEST_F(AppRuleStoreTest, LoadKeepsStoredOrderAndIgnoresLegacyKey)
{
    // This order is sorted neither by identifier nor by name, so a load that sorted by either
    // would fail.
    preferences.setValue(kRules, encodeAppRules({makeRule("b", "Zed"), makeRule("a", "Alpha")}));
    preferences.setValue(kLegacy, encodeAppRules({makeRule("c", "Legacy")}));
    auto store = makeStore();
    EXPECT_EQ(bundleIDs(store->rules()), (QStringList{"b", "a"}));
    EXPECT_TRUE(preferences.contains(kLegacy));
}

// No setter is called here: construction alone writes the rules under the current key, in their
// old order, and removes the legacy key.
TEST_F(AppRuleStoreTest, LegacyRulesAreMovedOnce)
{
    const QList<AppRule> legacy{makeRule("com.apple.Terminal", "Terminal"), makeRule("firefox", "Firefox")};
    preferences.setValue(kLegacy, encodeAppRules(legacy));
    auto store = makeStore();
    EXPECT_EQ(store->rules(), legacy);
    EXPECT_EQ(storedRules(), legacy);
    EXPECT_FALSE(preferences.contains(kLegacy));
}

// Loading unreadable data yields no rules but must not touch the value. The first change would
// overwrite it, so the raw value is copied to a second key before the new rules are saved.
TEST_F(AppRuleStoreTest, UnreadableRulesAreKeptUntilTheNextChangeThenSetAside)
{
    // The first value is well-formed JSON with a format that is not accepted, which makes the
    // whole list unreadable. The last would decode as bytes and is refused only for its type.
    const QVariant cases[] = {
        QByteArray(R"([{"bundleID":"a","appName":"A","format":"rtf"}])"), QByteArray("not json"),
        QStringLiteral(R"([{"bundleID":"a","appName":"A"}])"), // a text, not a data value
    };
    for (const QVariant& bad : cases) {
        SCOPED_TRACE(bad.toString().toStdString());
        // All cases share one fixture. Without this, the copy set aside by the previous case would
        // still be there and the check that none exists yet would fail.
        for (const QString& key : preferences.values().keys())
            preferences.remove(key);
        preferences.setValue(kRules, bad);
        auto store = makeStore();
        EXPECT_TRUE(store->rules().isEmpty());
        EXPECT_EQ(preferences.value(kRules), bad);
        EXPECT_FALSE(preferences.contains(kRules + ".unreadable"));

        store->setTag("Work", "firefox", "Firefox");
        EXPECT_EQ(preferences.value(kRules + ".unreadable"), bad);
        EXPECT_EQ(bundleIDs(storedRules()), QStringList{"firefox"});

        // Set aside once: later saves leave the copy alone.
        store->setTag("Home", "firefox", "Firefox");
        EXPECT_EQ(preferences.value(kRules + ".unreadable"), bad);
        EXPECT_FALSE(preferences.contains(kRules + ".unreadable-1"));
    }
}

// The plain suffix is already taken, so the second value gets a numbered one. Adding a rule is
// enough of a change to trigger the copy.
TEST_F(AppRuleStoreTest, AnEarlierSetAsideValueIsNeverOverwritten)
{
    preferences.setValue(kRules + ".unreadable", QByteArray("first"));
    preferences.setValue(kRules, QByteArray("second"));
    auto store = makeStore();
    store->ensureRule("firefox", "Firefox");
    EXPECT_EQ(stored(kRules + ".unreadable"), QByteArray("first"));
    EXPECT_EQ(stored(kRules + ".unreadable-1"), QByteArray("second"));
}

// Moving legacy rules writes the current key during construction, so here the copy is made without
// any setter call. In the reverse order the copy would hold the moved rules and the unreadable
// bytes would be lost.
TEST_F(AppRuleStoreTest, UnreadableRulesAreSetAsideBeforeLegacyRulesReplaceThem)
{
    preferences.setValue(kRules, QByteArray("[{]"));
    preferences.setValue(kLegacy, encodeAppRules({makeRule("firefox", "Firefox")}));
    auto store = makeStore();
    EXPECT_EQ(bundleIDs(store->rules()), QStringList{"firefox"});
    EXPECT_EQ(stored(kRules + ".unreadable"), QByteArray("[{]"));
    EXPECT_EQ(bundleIDs(storedRules()), QStringList{"firefox"});
    EXPECT_FALSE(preferences.contains(kLegacy));
}

TEST_F(AppRuleStoreTest, UnreadableLegacyRulesLeaveBothKeysAlone)
{
    preferences.setValue(kLegacy, QByteArray(R"([{"appName":"A"}])"));
    // Taken after the test's own write, so the later comparison covers construction alone. The
    // legacy entry has no bundleID and therefore cannot be decoded.
    const int writes = preferences.writeCount();
    auto store = makeStore();
    EXPECT_TRUE(store->rules().isEmpty());
    EXPECT_EQ(preferences.writeCount(), writes);
    EXPECT_EQ(stored(kLegacy), QByteArray(R"([{"appName":"A"}])"));
}

// MARK: - Setters

TEST_F(AppRuleStoreTest, SettersStoreSwitchesAndDefaultsSparsely)
{
    // Each setter runs once on an empty store, and defaults are left out of the JSON. The two
    // format setters differ: setFormat stores keepFormatting as an explicit choice, while
    // setPasteFormat treats it as the default and stores nothing. Snippet expansion is stored
    // inverted, so only switching it off leaves a member.
    const struct {
        const char* name;
        std::function<void(AppRuleStore&)> set;
        const char* json; // members after the two names
    } cases[] = {
        {"format as given", [](AppRuleStore& s) { s.setFormat(PasteFormat::keepFormatting, "x", "X"); },
         R"(,"format":"keepFormatting")"},
        {"format cleared", [](AppRuleStore& s) { s.setFormat(std::nullopt, "x", "X"); }, ""},
        {"paste format default", [](AppRuleStore& s) { s.setPasteFormat(PasteFormat::keepFormatting, "x", "X"); }, ""},
        {"paste format", [](AppRuleStore& s) { s.setPasteFormat(PasteFormat::markdown, "x", "X"); },
         R"(,"format":"markdown")"},
        {"empty tag", [](AppRuleStore& s) { s.setTag("", "x", "X"); }, ""},
        {"tag untrimmed", [](AppRuleStore& s) { s.setTag(" Work ", "x", "X"); }, R"(,"tag":" Work ")"},
        {"erase 0", [](AppRuleStore& s) { s.setEraseAfter(0, "x", "X"); }, ""},
        {"erase 15", [](AppRuleStore& s) { s.setEraseAfter(15, "x", "X"); }, R"(,"eraseAfterMinutes":15)"},
        {"snippets expand", [](AppRuleStore& s) { s.setExpandSnippets(true, "x", "X"); }, ""},
        {"snippets off", [](AppRuleStore& s) { s.setExpandSnippets(false, "x", "X"); }, R"(,"snippetsOff":true)"},
        {"flag on", [](AppRuleStore& s) { s.setFlag(&AppRule::cleanLinks, true, "x", "X"); }, R"(,"cleanLinks":true)"},
        {"flag off", [](AppRuleStore& s) { s.setFlag(&AppRule::keepPrivate, false, "x", "X"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& key : preferences.values().keys())
            preferences.remove(key);
        auto store = makeStore();
        c.set(*store);
        // Compares exact bytes, so member order and spacing count too. For "erase 15" the expected
        // text is [{"bundleID":"x","appName":"X","eraseAfterMinutes":15}].
        EXPECT_EQ(stored().toStdString(), std::string(R"([{"bundleID":"x","appName":"X")") + c.json + "}]");
        // A rule is created even when the setter was given a default and stored nothing beyond the
        // names.
        EXPECT_EQ(store->rules().size(), 1);
    }
}

// Switching a setting off again must empty the field, not store false: a stored false would break
// both the comparison with a bare rule and the exact bytes.
TEST_F(AppRuleStoreTest, ClearingASettingLeavesTheFieldOut)
{
    auto store = makeStore();
    store->setFlag(&AppRule::autoPin, true, "x", "X");
    store->setExpandSnippets(false, "x", "X");
    store->setFlag(&AppRule::autoPin, false, "x", "X");
    store->setExpandSnippets(true, "x", "X");
    EXPECT_EQ(store->rule(QStringLiteral("x")), makeRule("x", "X"));
    EXPECT_EQ(stored(), QByteArray(R"([{"bundleID":"x","appName":"X"}])"));
}

TEST_F(AppRuleStoreTest, NewRulesAreSortedByNameAndChangedRulesStayInPlace)
{
    preferences.setValue(kRules, encodeAppRules({makeRule("z", "zebra"), makeRule("a", "apple")}));
    auto store = makeStore();
    QSignalSpy changed(store.get(), &AppRuleStore::rulesChanged);

    // Changing an existing rule neither sorts the list nor takes over the name passed in.
    store->setTag("t", "z", "ignored");
    EXPECT_EQ(bundleIDs(store->rules()), (QStringList{"z", "a"}));
    EXPECT_EQ(store->rule(QStringLiteral("z"))->appName, QStringLiteral("zebra"));

    // Adding a rule sorts the whole list, so the loaded order z, a becomes a, m, z. Ordering by
    // character code would put "Mango" before "apple".
    store->ensureRule("m", "Mango"); // letter case does not order
    EXPECT_EQ(bundleIDs(store->rules()), (QStringList{"a", "m", "z"}));
    EXPECT_EQ(bundleIDs(storedRules()), (QStringList{"a", "m", "z"}));
    EXPECT_EQ(changed.count(), 2);
}

// Stored data may hold two rules for one identifier, and the first one wins. A different letter
// case or a missing identifier finds nothing.
TEST_F(AppRuleStoreTest, LookupIsExactAndFindsTheFirstRule)
{
    AppRule first = makeRule("firefox", "Firefox");
    first.autoPin = true;
    preferences.setValue(kRules, encodeAppRules({first, makeRule("firefox", "Firefox 2")}));
    auto store = makeStore();
    EXPECT_EQ(store->rule(QStringLiteral("firefox")), first);
    EXPECT_FALSE(store->rule(QStringLiteral("Firefox")).has_value());
    EXPECT_FALSE(store->rule(std::nullopt).has_value());
}

// What counts is the rule's state after the update, not which setting changed. The count goes 0
// without an erase time, 1 when 15 is set, 2 when only the format changes, and stays at 2 when the
// erase time is cleared.
TEST_F(AppRuleStoreTest, ExpirySweepRunsAfterEveryUpdateOfARuleWithAnEraseTime)
{
    auto store = makeStore();
    store->setPasteFormat(PasteFormat::plainText, "x", "X");
    EXPECT_EQ(sweeps, 0);
    store->setEraseAfter(15, "x", "X");
    EXPECT_EQ(sweeps, 1);
    EXPECT_EQ(store->rule(QStringLiteral("x"))->eraseAfterMinutes, 15);
    store->setPasteFormat(PasteFormat::markdown, "x", "X");
    EXPECT_EQ(sweeps, 2);
    store->setEraseAfter(0, "x", "X");
    EXPECT_EQ(sweeps, 2);
    EXPECT_FALSE(store->rule(QStringLiteral("x"))->eraseAfterMinutes.has_value());
}

// MARK: - Don't save, remove, merge, reset

TEST_F(AppRuleStoreTest, DontSaveChangesTheExcludedSetAndKeepsTheRule)
{
    auto store = makeStore();
    QSignalSpy changed(store.get(), &AppRuleStore::rulesChanged);

    // The choice is kept in the history manager's excluded set and saved there. The rule is
    // created as well but stays bare, with no field for it.
    store->setDontSave(true, "org.keepassxc.KeePassXC", "KeePassXC");
    EXPECT_TRUE(history->excludedBundleIDs().contains("org.keepassxc.KeePassXC"));
    EXPECT_EQ(store->rule(QStringLiteral("org.keepassxc.KeePassXC")), makeRule("org.keepassxc.KeePassXC", "KeePassXC"));
    EXPECT_EQ(preferences.textArray("excludedBundleIDs"), QStringList{"org.keepassxc.KeePassXC"});

    store->setDontSave(false, "org.keepassxc.KeePassXC", "KeePassXC");
    EXPECT_FALSE(history->excludedBundleIDs().contains("org.keepassxc.KeePassXC"));
    EXPECT_TRUE(store->rule(QStringLiteral("org.keepassxc.KeePassXC")).has_value());
    // A lower bound, so a call that signals more than once still passes.
    EXPECT_GE(changed.count(), 2);
}

// If the exclusion stayed behind, the application would come back in the listed rules as a
// placeholder. The "other" entry shows that only the removed application's exclusion is lifted.
TEST_F(AppRuleStoreTest, RemovingARuleAlsoEndsDontSave)
{
    auto store = makeStore();
    history->setExcludedBundleIDs({"secret", "other"});
    store->ensureRule("secret", "Secret");
    store->ensureRule("keep", "Keep");
    store->removeRule("secret");
    EXPECT_EQ(bundleIDs(store->rules()), QStringList{"keep"});
    EXPECT_EQ(bundleIDs(storedRules()), QStringList{"keep"});
    EXPECT_EQ(history->excludedBundleIDs(), QSet<QString>{"other"});
}

TEST_F(AppRuleStoreTest, MergeAddsOneRulePerNewApplicationAndExistingRulesWin)
{
    auto store = makeStore();
    store->setTag("mine", "a", "Alpha");
    AppRule incomingA = makeRule("a", "Alpha");
    incomingA.autoPin = true;
    AppRule firstB = makeRule("b", "Beta");
    firstB.tag = QStringLiteral("first");
    AppRule secondB = makeRule("b", "Beta");
    secondB.tag = QStringLiteral("second");

    // "a" already has a rule, so the incoming one is dropped whole and its autoPin is not merged
    // in. Of the two rules for "b" the first is taken. The result is sorted by name without regard
    // to case: Alpha, Beta, gamma.
    store->mergeRules({makeRule("c", "gamma"), incomingA, firstB, secondB});
    EXPECT_EQ(bundleIDs(store->rules()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(store->rule(QStringLiteral("a"))->tag, QStringLiteral("mine"));
    EXPECT_FALSE(store->rule(QStringLiteral("a"))->autoPin.has_value());
    EXPECT_EQ(store->rule(QStringLiteral("b"))->tag, QStringLiteral("first"));
    EXPECT_EQ(storedRules(), store->rules());
    EXPECT_EQ(sweeps, 0);
}

TEST_F(AppRuleStoreTest, MergeWithNothingNewDoesNotSave)
{
    auto store = makeStore();
    store->ensureRule("a", "Alpha");
    const int writes = preferences.writeCount();
    // A different name for a known identifier does not count as new, so nothing is written.
    store->mergeRules({makeRule("a", "Other")});
    store->mergeRules({});
    EXPECT_EQ(preferences.writeCount(), writes);
}

TEST_F(AppRuleStoreTest, ResetForgetsRulesAndBothKeysButNotTheExcludedSet)
{
    // Loading leaves an unreadable legacy value in place, so it is still there for reset to
    // remove.
    preferences.setValue(kLegacy, QByteArray("[{]"));
    auto store = makeStore();
    store->setDontSave(true, "x", "X");
    store->reset();
    EXPECT_TRUE(store->rules().isEmpty());
    EXPECT_FALSE(preferences.contains(kRules));
    EXPECT_FALSE(preferences.contains(kLegacy));
    EXPECT_TRUE(history->excludedBundleIDs().contains("x"));
}

// MARK: - Listed rules

TEST_F(AppRuleStoreTest, ExcludedApplicationsWithoutRuleAreListedAsPlaceholders)
{
    appNames.names.insert("org.gnome.Calculator", "Calculator.app");
    auto store = makeStore();
    store->ensureRule("b", "beta");
    // Covers three cases: an excluded application with a known name, one without, and one that
    // already has a rule and must be listed only once.
    history->setExcludedBundleIDs({"org.gnome.Calculator", "zz.not.installed", "b"});

    const QList<AppRule> listed = store->listedRules();
    EXPECT_EQ(bundleIDs(listed), (QStringList{"b", "org.gnome.Calculator", "zz.not.installed"}));
    // The ".app" ending is dropped from the looked-up name. When no name is found, the identifier
    // serves as the name.
    EXPECT_EQ(listed[1], makeRule("org.gnome.Calculator", "Calculator"));
    EXPECT_EQ(listed[2], makeRule("zz.not.installed", "zz.not.installed"));
    // Placeholders exist only in the returned list and are not added to the store's rules.
    EXPECT_FALSE(store->rule(QStringLiteral("org.gnome.Calculator")).has_value());
    EXPECT_EQ(store->rules().size(), 1);
}

// MARK: - Applying a rule to a new clip

TEST_F(AppRuleStoreTest, RuleMarksPinsAndPutsNewClipOnExistingBoard)
{
    ClipboardCollection board;
    auto store = makeStore();
    store->setFlag(&AppRule::keepPrivate, true, "app", "App");
    store->setFlag(&AppRule::autoPin, true, "app", "App");
    store->updateRule("app", "App", [&](AppRule& rule) { rule.boardID = board.id; });

    ClipboardItem item = clip("secret", 100);
    item.sourceAppBundleID = QStringLiteral("app");
    store->applyRule(item, {board});
    EXPECT_TRUE(item.isSensitive);
    EXPECT_TRUE(item.isPinned);
    EXPECT_EQ(item.collectionID, board.id);

    // A clip that is already on a board stays there, whatever board the rule names.
    ClipboardItem elsewhere = clip("kept", 100);
    elsewhere.sourceAppBundleID = QStringLiteral("app");
    const QUuid otherBoard = QUuid::createUuid();
    elsewhere.collectionID = otherBoard;
    store->applyRule(elsewhere, {board});
    EXPECT_EQ(elsewhere.collectionID, otherBoard);

    // The rule still names the board, but the list passed in no longer contains it, so the clip is
    // left without one.
    ClipboardItem boardGone = clip("gone", 100);
    boardGone.sourceAppBundleID = QStringLiteral("app");
    store->applyRule(boardGone, {});
    EXPECT_FALSE(boardGone.collectionID.has_value());

    // Differs from the rule's identifier only in letter case, so no rule applies and the whole
    // clip must be unchanged.
    ClipboardItem otherApp = clip("plain", 100);
    otherApp.sourceAppBundleID = QStringLiteral("App");
    const ClipboardItem before = otherApp;
    store->applyRule(otherApp, {board});
    EXPECT_EQ(otherApp, before);
}

// The tag is stored as typed and trimmed only when applied, so " \tWork " becomes "Work". Its
// colour comes from a history clip whose tag matches regardless of case: 1877F2 from the newer
// clip, not FF0000 from the older.
TEST_F(AppRuleStoreTest, RuleTagIsTrimmedTakesAKnownColourAndIsNotDoubled)
{
    ClipboardItem older = clip("older", 10);
    older.tags = {ClipTag{QUuid::createUuid(), "work", "1877F2"}};
    ClipboardItem oldest = clip("oldest", 5);
    oldest.tags = {ClipTag{QUuid::createUuid(), "WORK", "FF0000"}};
    history->setItems({older, oldest});
    auto store = makeStore();
    store->setTag(" \tWork ", "app", "App");

    ClipboardItem item = clip("new", 100);
    item.sourceAppBundleID = QStringLiteral("app");
    store->applyRule(item, {});
    ASSERT_EQ(item.tags.size(), 1);
    EXPECT_EQ(item.tags[0].name, QStringLiteral("Work"));
    EXPECT_EQ(item.tags[0].colorHex, QStringLiteral("1877F2"));
    // Only the colour is reused; the new tag gets its own identifier and the rule's spelling.
    EXPECT_NE(item.tags[0].id, older.tags[0].id);

    // Already carries the tag in another letter case, so no second one is added.
    ClipboardItem tagged = clip("tagged", 100);
    tagged.sourceAppBundleID = QStringLiteral("app");
    tagged.tags = {ClipTag{QUuid::createUuid(), "WORK", "00FF00"}};
    store->applyRule(tagged, {});
    EXPECT_EQ(tagged.tags.size(), 1);
}

TEST_F(AppRuleStoreTest, RuleTagWithoutKnownColourOrOnlyBlanks)
{
    auto store = makeStore();
    store->setTag("Fresh", "app", "App");
    store->setTag(" \t ", "blank", "Blank");
    store->setTag("\nLine", "line", "Line");

    // Trimming removes spaces and tabs but not line breaks, so "\nLine" stays whole, while a tag
    // of blanks only adds nothing. The test puts no clips in the history, so the default colour is
    // used.
    const struct {
        const char* app;
        QStringList names;
    } cases[] = {{"app", {"Fresh"}}, {"blank", {}}, {"line", {"\nLine"}}};
    for (const auto& c : cases) {
        ClipboardItem item = clip("x", 100);
        item.sourceAppBundleID = QString::fromUtf8(c.app);
        store->applyRule(item, {});
        QStringList names;
        for (const ClipTag& tag : item.tags) {
            names << tag.name;
            EXPECT_EQ(tag.colorHex, AppRuleStore::kDefaultTagColor);
        }
        EXPECT_EQ(names, c.names) << c.app;
    }
}

namespace {

// Uses the plain history fixture, since its test connects the manager and the store itself and
// needs neither application names nor the sweep counter.
class RuleExpiryTest : public pindra::test::HistoryFixture { };

} // namespace

TEST_F(RuleExpiryTest, EraseTimeOfTheFirstRuleRemovesThatApplicationsClips)
{
    auto manager = makeManager();
    pindra::AppRuleStore store(preferences, *manager);
    // The manager takes erase times from this lookup, so the connection has to be made before the
    // purge.
    manager->setAppRuleLookup(&store);
    store.setEraseAfter(5, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"));

    // Both clips are 360 seconds old by the fixture's clock, past the rule's limit of 5 minutes or
    // 300 seconds. Only the source application differs, so the rule alone decides which clip goes.
    pindra::ClipboardItem fromTerminal = clip("ls -la", clock.now().referenceSeconds() - 6 * 60);
    fromTerminal.sourceAppBundleID = QStringLiteral("org.gnome.Terminal");
    pindra::ClipboardItem fromEditor = clip("notes", clock.now().referenceSeconds() - 6 * 60);
    fromEditor.sourceAppBundleID = QStringLiteral("org.gnome.TextEditor");
    manager->setItems({fromTerminal, fromEditor});
    manager->purgeExpiredItems();
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_EQ(manager->items()[0].content, QStringLiteral("notes"));
}
