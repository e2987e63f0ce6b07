/*
 * Covers the rule form's text helpers first, then the page and its suggestions. The form tests
 * call free functions on rules built in place. The other tests run on a fixture in which one
 * history manager and one rule store share the same preferences, because the page merges stored
 * rules with the history's excluded applications. Suggestions take a longer path: a test writes
 * desktop entry files, an index reads them, and the page's static function matches the names found
 * against its candidates and the stored rules.
 */
#include "paste/AppRuleForm.h"
#include "paste/AppRulesPage.h"

#include "platform/linux/DesktopEntryIndex.h"
#include "shell/known/KnownApplications.h"

#include "support/HistoryFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::HistoryFixture;

namespace {

// Leaves every setting unset, so the result also equals what the store holds right after pickApp.
AppRule makePageRule(const QString& bundleID, const QString& appName)
{
    AppRule rule;
    rule.bundleID = bundleID;
    rule.appName = appName;
    return rule;
}

// Keeps the row order, so a comparison with a list checks sorting as well as content.
QStringList bundleIDs(const QList<AppRuleListRow>& rows)
{
    QStringList ids;
    for (const AppRuleListRow& row : rows)
        ids << row.rule.bundleID;
    return ids;
}

class AppRulesPageTest : public HistoryFixture {
public:
    std::unique_ptr<ClipboardManager> history = makeManager();
    // Must stay below history: members are initialised in declaration order and this one
    // dereferences the manager.
    AppRuleStore store{preferences, *history};
    // Starts empty and is deleted with the fixture, so a test sees only the entries it installed
    // itself.
    QTemporaryDir applications;

    // Installed applications as desktop entry files: id and Name.
    void install(const QString& id, const QString& name)
    {
        QFile file(QDir(applications.path()).filePath(id + ".desktop"));
        // A failed assertion returns from install only; the calling test records the failure and
        // goes on. On success the file is closed when the function ends, so the text is on disk
        // before an index reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + id.toUtf8() + "\n");
    }
    QList<SuggestedApp> suggestions()
    {
        // Built anew on each call, so entries installed between two calls are picked up. It is
        // declared before names, which is built on it.
        const DesktopEntryIndex index({applications.path()}, {});
        const DesktopEntryAppNames names(index);
        return AppRulesPage::suggestedApps(store, &names);
    }
};

} // namespace

// MARK: - Summaries and form choices

TEST(AppRuleFormTest, SummaryNamesSettingsInTheirOrder)
{
    AppRule rule = makePageRule("org.gnome.Terminal", "Terminal");
    EXPECT_EQ(ruleSummary(rule, false), QStringLiteral("No settings yet"));

    // The pin is set before the tag but comes out after it, since the order belongs to the
    // summary. "Don't save clips" comes from the second argument, not from a field of the rule.
    rule.autoPin = true;
    rule.tag = QStringLiteral("work");
    EXPECT_EQ(ruleSummary(rule, true), QStringLiteral("Don't save clips \u00B7 #work \u00B7 Pin automatically"));

    AppRule all = makePageRule("x", "X");
    all.skipImages = all.keepPrivate = all.cleanLinks = all.snippetsOff = true;
    all.boardID = QUuid::createUuid();
    // 30 is not one of the picker's choices, yet the summary still has to word it.
    all.eraseAfterMinutes = 30;
    all.format = PasteFormat::markdown;
    EXPECT_EQ(ruleSummary(all, false),
              QStringLiteral("Don't save images \u00B7 Save to board \u00B7 Keep private \u00B7 Remove link tracking"
                             " \u00B7 Erase after 30 minutes \u00B7 Markdown \u00B7 Snippets off"));

    // An empty optional adds no part to the summary. The format kept as it is reads "Formatted"
    // here, shorter than its title "Keep formatting".
    const struct {
        std::optional<PasteFormat> format;
        std::optional<qint64> erase;
        const char* summary;
    } cases[] = {
        {PasteFormat::keepFormatting, std::nullopt, "Formatted"},
        {PasteFormat::plainText, 60, "Erase after 1 hour \u00B7 Plain text"},
        {std::nullopt, 10080, "Erase after 1 week"},
    };
    for (const auto& c : cases) {
        AppRule r = makePageRule("y", "Y");
        r.format = c.format;
        r.eraseAfterMinutes = c.erase;
        EXPECT_EQ(ruleSummary(r, false), QString::fromUtf8(c.summary));
    }
}

TEST(AppRuleFormTest, EraseOptionsAndBoardChoices)
{
    const auto erase = erasePickerItems();
    QStringList titles;
    for (const auto& item : erase)
        titles << item.title;
    EXPECT_EQ(titles, (QStringList{"Never", "After 1 minute", "After 5 minutes", "After 15 minutes", "After 1 hour",
                                   "After 1 day", "After 1 week"}));
    // "Never" carries the value 0 and sits at index 0. 1440 minutes is 24 * 60, the "After 1 day"
    // item at index 5. A stored 30 matches no item and gives no index, so it is not mistaken for
    // "Never".
    EXPECT_EQ(chosenIndex(erase, qint64(0)), 0);
    EXPECT_EQ(chosenIndex(erase, qint64(1440)), 5);
    EXPECT_EQ(chosenIndex(erase, qint64(30)), std::nullopt);

    ClipboardCollection manual;
    manual.name = QStringLiteral("Work");
    manual.icon = QStringLiteral("folder.fill");
    ClipboardCollection emoji;
    emoji.name = QStringLiteral("Design");
    emoji.icon = QStringLiteral("\U0001F3A8");
    ClipboardCollection smart;
    smart.name = QStringLiteral("Links");
    // Having rules at all, even empty ones, makes this a smart board, which the picker leaves out.
    // It stands between the other two so that the check also shows the gap closing: the emoji
    // board ends at index 2, after "No board" and "Work".
    smart.rules = BoardRules{};
    // The callback decides whether an icon can be shown as text. "folder.fill" starts with a
    // letter, so the title stays "Work"; the emoji's first UTF-16 unit is a surrogate, not a
    // letter, so it is put before "Design".
    const auto boards = boardPickerItems({manual, smart, emoji},
                                         [](const QString& icon) { return !icon.at(0).isLetter(); });
    ASSERT_EQ(boards.size(), 3);
    EXPECT_EQ(boards[0].title, QStringLiteral("No board"));
    EXPECT_EQ(boards[1].title, QStringLiteral("Work"));
    EXPECT_EQ(boards[2].title, QStringLiteral("\U0001F3A8 Design"));
    EXPECT_EQ(chosenIndex(boards, std::optional<QUuid>()), 0);
    EXPECT_EQ(chosenIndex(boards, std::optional<QUuid>(emoji.id)), 2);
    EXPECT_EQ(chosenIndex(boards, std::optional<QUuid>(smart.id)), std::nullopt);
}

TEST(AppRuleFormTest, TagFieldCleansWhatIsTyped)
{
    AppRule rule = makePageRule("a", "A");
    // The result has three meanings: text to store, an empty string to clear the tag, or no value
    // when nothing changes. "#" cleans down to nothing and the rule has no tag, so there is
    // nothing to commit. Hash signs go even inside a word, while inner spaces stay.
    EXPECT_EQ(tagToCommit(QStringLiteral(" \t#work "), rule), QStringLiteral("work"));
    EXPECT_EQ(tagToCommit(QStringLiteral("#"), rule), std::nullopt);
    EXPECT_EQ(tagToCommit(QStringLiteral("w#o rk"), rule), QStringLiteral("wo rk"));
    rule.tag = QStringLiteral("work");
    EXPECT_EQ(tagToCommit(QStringLiteral("work"), rule), std::nullopt);
    // Emptying the field of a tagged rule is a change, so the result is an empty string and not a
    // missing value.
    EXPECT_EQ(tagToCommit(QString(), rule), QString());
}

// MARK: - Suggestions

TEST_F(AppRulesPageTest, SuggestionsComeFromInstalledDesktopEntries)
{
    EXPECT_TRUE(suggestions().isEmpty());

    install("com.slack.Slack", "Slack");
    install("org.kde.konsole", "Konsole");
    install("md.obsidian.Obsidian", "Obsidian");
    install("org.gnome.TextEditor", "Text Editor");
    // Text Editor is installed too but absent here: being installed is not enough, an application
    // must also be a candidate. Each candidate brings its own suggested format.
    const QList<SuggestedApp> expected{{"com.slack.Slack", "Slack", PasteFormat::plainText},
                                       {"org.kde.konsole", "Konsole", PasteFormat::plainText},
                                       {"md.obsidian.Obsidian", "Obsidian", PasteFormat::markdown}};
    EXPECT_EQ(suggestions(), expected);

    // The usual package wins over the Flatpak when both are there.
    install("slack", "Slack");
    EXPECT_EQ(suggestions().first().bundleID, QStringLiteral("slack"));

    // A rule under any of the application's ids hides it.
    store.ensureRule("com.slack.Slack", "Slack");
    // The rule is stored under the Flatpak id although the suggestion was last offered as "slack",
    // so Slack goes and Konsole moves up.
    EXPECT_EQ(suggestions().first().bundleID, QStringLiteral("org.kde.konsole"));

    // A placeholder of an excluded application is no stored rule.
    history->setExcludedBundleIDs({"org.kde.konsole"});
    // Konsole and Obsidian remain; Slack is still hidden by its stored rule.
    EXPECT_EQ(suggestions().size(), 2);

    EXPECT_TRUE(AppRulesPage::suggestedApps(store, nullptr).isEmpty());
}

TEST_F(AppRulesPageTest, EverySuggestionIsAKnownApplication)
{
    for (const SuggestedAppCandidate& candidate : AppRulesPage::suggestedAppCandidates()) {
        const auto app = KnownApplications::byKey(candidate.knownApp);
        // Stops before the dereference below and prints the key that has no known application.
        ASSERT_TRUE(app) << candidate.knownApp.toStdString();
        EXPECT_FALSE(app->desktopIDs.isEmpty());
    }
    // Spaces around the name are ignored. "Xcode" contains "code" but finds nothing, so part of a
    // name is not enough for a match.
    EXPECT_EQ(KnownApplications::desktopIDsForName(QStringLiteral(" VS Code ")).first(), QStringLiteral("code"));
    EXPECT_TRUE(KnownApplications::desktopIDsForName(QStringLiteral("Xcode")).isEmpty());
}

// MARK: - Page

TEST_F(AppRulesPageTest, AppearingSelectsTheFirstListedApplication)
{
    AppRulesPage page(store, *history, preferences, nullptr);
    page.appear();
    // With no rows to choose from, appearing leaves the selection empty.
    EXPECT_EQ(page.selection(), std::nullopt);
    EXPECT_EQ(page.selectedRule(), std::nullopt);

    store.ensureRule("zed", "Zed");
    history->setExcludedBundleIDs({"firefox"});
    // An excluded application without a stored rule still gets a row, with its id serving as its
    // name. It comes first here although "zed" was added earlier.
    EXPECT_EQ(bundleIDs(page.rows()), (QStringList{"firefox", "zed"}));
    EXPECT_EQ(page.rows().first().summary, QStringLiteral("Don't save clips"));
    EXPECT_EQ(page.pickerExcluded(), (QSet<QString>{"firefox", "zed"}));
    page.appear();
    EXPECT_EQ(page.selection(), QStringLiteral("firefox"));
    EXPECT_EQ(page.selectedRule()->appName, QStringLiteral("firefox"));

    // A selection that names no listed application shows the defaults.
    page.setSelection(QStringLiteral("gone"));
    EXPECT_EQ(page.selectedRule(), std::nullopt);
    // Appearing fills only an empty selection; one already made stays, even when it names no row.
    page.appear();
    EXPECT_EQ(page.selection(), QStringLiteral("gone"));
}

TEST_F(AppRulesPageTest, RemovingFromTheSidebarKeepsAnotherSelection)
{
    AppRulesPage page(store, *history, preferences, nullptr);
    // Has to exist before the first pick, since a spy counts only what is emitted after its
    // creation.
    QSignalSpy changed(&page, &AppRulesPage::changed);
    page.pickApp("a", "Alpha");
    page.addSuggestion({"b", "Beta", PasteFormat::markdown});
    EXPECT_EQ(page.selection(), QStringLiteral("b"));
    EXPECT_EQ(store.rule(QStringLiteral("b"))->format, PasteFormat::markdown);
    EXPECT_EQ(store.rule(QStringLiteral("a")), makePageRule("a", "Alpha"));
    // A lower bound, so one action may emit the signal more than once.
    EXPECT_GE(changed.count(), 2);

    // The sidebar can remove a row that is not selected, so the selection is cleared only when it
    // names the removed application.
    page.removeFromSidebar("a");
    EXPECT_EQ(page.selection(), QStringLiteral("b"));
    page.removeFromSidebar("b");
    EXPECT_EQ(page.selection(), std::nullopt);

    page.pickApp("c", "Gamma");
    page.pickApp("d", "Delta");
    // Unlike the sidebar, the form clears the selection whichever id it is given: "c" is removed
    // here and "d" stays listed, yet nothing is selected.
    page.removeFromForm("c");
    EXPECT_EQ(page.selection(), std::nullopt);
    EXPECT_FALSE(store.rule(QStringLiteral("c")));

    // Removing an excluded application's placeholder saves its clips again.
    history->setExcludedBundleIDs({"e"});
    page.removeFromSidebar("e");
    EXPECT_TRUE(history->excludedBundleIDs().isEmpty());
    EXPECT_EQ(bundleIDs(page.rows()), QStringList{"d"});
}

TEST_F(AppRulesPageTest, DefaultsPanelFollowsTheLinkSwitchAndIntroOnce)
{
    AppRulesPage page(store, *history, preferences, nullptr);
    EXPECT_EQ(page.linksDefault(), QStringLiteral("Tracking removed"));
    // The page was built before this change, so the label has to be read from the preferences on
    // each call.
    preferences.setValue(QStringLiteral("privacy.cleanLinks"), false);
    EXPECT_EQ(page.linksDefault(), QStringLiteral("Kept as copied"));

    EXPECT_TRUE(page.introIsDue());
    // The test stores the flag itself; asking whether the intro is due only reads it.
    preferences.setValue(AppRulesPage::kIntroSeenKey, true);
    EXPECT_FALSE(page.introIsDue());
}
