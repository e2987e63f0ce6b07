// The dashboard's pages and sheets as the application hands them over:
// each rail item gets its page, the pages' intros open, the sheets get
// what their requests ask for, and every destructive question of the
// application is asked alike.

#include "dashboard/DashboardFixture.h"

#include "app/AppIntents.h"
#include "app/DashboardContent.h"
#include "app/IntentConfirmationDialog.h"
#include "backup/views/DialogBackupPrompts.h"
#include "boards/views/BoardEditor.h"
#include "boards/views/BoardEditorControls.h"
#include "content/views/ClipEditSheet.h"
#include "content/views/CreateClipModalView.h"
#include "content/views/QRCodeSheet.h"
#include "core/PrivacySettings.h"
#include "dashboard/ClipActions.h"
#include "dashboard/views/DashboardRail.h"
#include "ui/DashboardShell.h"
#include "mcp/MCPApprovalCenter.h"
#include "mcp/MCPClientSetup.h"
#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"
#include "mcp/views/AIToolsView.h"
#include "mcp/views/CodeBlock.h"
#include "onboarding/FeatureIntro.h"
#include "onboarding/views/FeatureIntroViews.h"
#include "paste/AppRuleStore.h"
#include "paste/AppRulesPage.h"
#include "paste/views/AppRuleDetail.h"
#include "paste/views/AppRulesView.h"
#include "paste/views/CombineSheet.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeKeyMonitor.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingOpener.h"
#include "platform/fake/ScriptedLanguageModel.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "platform/linux/MemoryReturn.h"
#include "settings/EraseAllData.h"
#include "settings/FeedbackSender.h"
#include "settings/views/SettingsView.h"
#include "shell/LaunchAtLoginManager.h"
#include "shell/ShortcutRegistrar.h"
#include "shell/UpdateController.h"
#include "shell/InstalledApps.h"
#include "snippets/SnippetStore.h"
#include "snippets/views/SnippetsView.h"
#include "support/Wheel.h"
#include "ui/ConfirmationDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBackingStore>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace pindra;
using namespace pindra::test;

namespace {

class DashboardContentTest : public DashboardFixture {
protected:
    QTemporaryDir home;
    AppRuleStore rules{preferences, *manager};
    SnippetStore snippets{{preferences, secureStore, scheduler, executor, clock, storeFolder()}};
    FakeKeyMonitor keyMonitor;
    FakeWorkspace workspace;
    DesktopEntryIndex entries{QStringList{home.path()}, QString()};
    DesktopEntryAppNames names{entries};
    InstalledAppsProvider installedApps{workspace, QStringList{home.path()}, QString()};
    AppIconProvider icons{entries};
    ScriptedLanguageModel languageModel;
    MCPSettings mcpSettings{preferences};
    MCPLogStore mcpLog{{secureStore, executor, clock, storeFolder()}};
    MCPApprovalCenter approvals{{preferences, clock, scheduler, nullptr}};
    MCPClientSetup mcpSetup{{home.path(), QStringLiteral("/usr/bin/pindra"), [](const QString&) { return false; }}};
    AIToolsModel::ConnectionCache connections;
    PrivacySettings privacy{preferences};
    RecordingOpener opener;
    std::unique_ptr<MainDashboardView> view;

    DashboardContent content()
    {
        DashboardContent made{*manager,    rules,      snippets,   preferences,   scheduler,  notifications,
                              clock,       pasteboard, keyMonitor, installedApps, icons,      languageModel,
                              mcpSettings, mcpLog,     approvals,  mcpSetup,      connections};
        made.installedNames = &names;
        made.privacy = &privacy;
        made.reduceMotion = [] { return true; };
        made.settings = [] { return new QLabel(QStringLiteral("the settings page")); };
        return made;
    }

    void makeView()
    {
        MainDashboardView::Services services{*manager, preferences, clock, scheduler};
        services.notifications = &notifications;
        services.pages = dashboardPages(content());
        services.sheets = dashboardSheets(content());
        services.privacy = &privacy;
        DashboardContent withOpener = content();
        withOpener.opener = &opener;
        services.clipActions = dashboardClipActions(withOpener);
        services.detailPane = dashboardDetailPane(withOpener);
        view = std::make_unique<MainDashboardView>(services);
        view->resize(1200, 760);
        view->show();
        settle();
    }

    void TearDown() override
    {
        view.reset();
        QCoreApplication::processEvents();
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    QWidget* open(const QString& railTitle)
    {
        QWidget* button = view->rail()->button(railTitle);
        EXPECT_NE(button, nullptr) << railTitle.toStdString();
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
        return view->currentPage();
    }
};

TEST_F(DashboardContentTest, EveryRailItemOpensItsOwnPage)
{
    // Seen already: no intro sheet gets in the way here.
    for (const FeatureIntro intro : feature_intro::allCases())
        feature_intro::markSeen(intro, preferences);
    makeView();
    EXPECT_TRUE(qobject_cast<AppRulesView*>(open(QStringLiteral("Rules"))));
    EXPECT_TRUE(qobject_cast<SnippetsView*>(open(QStringLiteral("Snippets"))));
    EXPECT_TRUE(qobject_cast<AIToolsView*>(open(QStringLiteral("AI"))));
    // The dashboard makes the statistics page itself (its header and the
    // onboarding views' name the icon lookup differently).
    QWidget* stats = open(QStringLiteral("Stats"));
    ASSERT_TRUE(stats);
    EXPECT_STREQ(stats->metaObject()->className(), "pindra::StatsView");
    auto* settings = qobject_cast<QLabel*>(open(QStringLiteral("Settings")));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->text(), "the settings page");
    // Going back shows the same page, alive.
    auto* rulesPage = qobject_cast<AppRulesView*>(open(QStringLiteral("Rules")));
    ASSERT_TRUE(rulesPage);
    // The rules page's model lives and dies with it.
    EXPECT_EQ(rulesPage->page().parent(), rulesPage);
}

TEST_F(DashboardContentTest, TheWheelScrollsEveryPagePastItsPickers)
{
    for (const FeatureIntro intro : feature_intro::allCases())
        feature_intro::markSeen(intro, preferences);
    rules.setPasteFormat(PasteFormat::plainText, "org.gnome.Terminal", "Terminal");
    makeView();
    view->resize(1000, 380);
    settle();
    for (const QString& page :
         {QStringLiteral("Rules"), QStringLiteral("Snippets"), QStringLiteral("AI"), QStringLiteral("Stats")}) {
        SCOPED_TRACE(page.toStdString());
        QWidget* shown = open(page);
        ASSERT_TRUE(shown);
        const int tried = test::expectWheelScrollsPastControls(*shown);
        // The rule form's board, erase and format pickers.
        if (page == QStringLiteral("Rules")) {
            EXPECT_GE(tried, 3);
        }
    }
    EXPECT_EQ(rules.rule(QStringLiteral("org.gnome.Terminal"))->format, PasteFormat::plainText);

    std::unique_ptr<QWidget> newClip(dashboardSheets(content()).newClip(std::nullopt, [] {}));
    newClip->show();
    settle();
    EXPECT_GE(test::expectWheelScrollsPastControls(*newClip), 1);
}

// Every destructive question opens the one confirmation dialog: the
// destructive button drawn destructive, Cancel focused, and Return cancels
// with nothing deleted.
TEST_F(DashboardContentTest, EveryDestructiveQuestionCancelsOnReturn)
{
    for (const FeatureIntro intro : feature_intro::allCases())
        feature_intro::markSeen(intro, preferences);
    ClipboardCollection work;
    work.name = "Work";
    manager->setCollections({work});
    ClipboardItem kept = made("kept clip", 60);
    ClipboardItem onBoard = made("on the board", 90);
    onBoard.collectionID = work.id;
    ClipboardItem trashed = made("trashed clip", 120);
    trashed.isDeleted = true;
    seed({kept, onBoard, trashed});
    rules.setPasteFormat(PasteFormat::plainText, "org.gnome.Terminal", "Terminal");
    Snippet address;
    address.name = "Home address";
    address.abbreviation = ";addr";
    address.content = "1 Main Street";
    snippets.setSnippets({address});
    MCPLogEntry request;
    request.client = "Claude";
    request.request = "search";
    request.date = clock.now();
    mcpLog.append(request);
    makeView();

    FakeHotKeys keys;
    ShortcutRegistrar registrar{keys, preferences, notifications};
    FakeLoginItem loginItem;
    LaunchAtLoginManager launch{loginItem};
    UpdateController updates;
    FeedbackSender feedback{preferences, {QUrl("https://backend.invalid/"), {}}, "2.4", "12.0.0"};
    SettingsView settings(
        {*manager, preferences, notifications, privacy, registrar, launch, installedApps, updates, feedback, clock},
        true);
    settings.show();
    ClipboardManager::setShared(manager.get());
    const auto resetShared = qScopeGuard([] { ClipboardManager::setShared(nullptr); });
    IntentConfirmationDialog intentDialog;

    const auto items = [&] { return manager->items().size(); };
    // Return on the one question shown, which then leaves.
    const auto returnCancels = [](const QString& destructiveTitle) {
        EXPECT_TRUE(QTest::qWaitFor([] { return !test::shownConfirmations().isEmpty(); }, 5000));
        const QList<ConfirmationDialog*> shown = test::shownConfirmations();
        ASSERT_EQ(shown.size(), 1);
        QPointer<ConfirmationDialog> dialog = shown.first();
        test::expectReturnCancels(dialog, destructiveTitle);
        if (dialog && dialog->isVisible())
            dialog->reject();
    };
    struct Question {
        const char* name;
        QString destructiveTitle;
        std::function<void()> ask;
        std::function<bool()> nothingDeleted;
        // It waits for its answer, so it answers itself from the event loop.
        bool waits = false;
    };
    const QList<Question> questions{
        {"Empty Trash", "Empty Trash",
         [&] {
             view->model().selectCategory(DashboardCategory::trash);
             view->model().confirmEmptyTrash();
         },
         [&] { return items() == 3; }},
        {"Delete Forever", "Delete Forever", [&] { view->model().requestDeleteForever(stored("trashed clip")); },
         [&] { return items() == 3; }},
        {"Delete Board", "Delete Board",
         [&] {
             view->model().selectCategory(DashboardCategory::all);
             view->model().editBoard(work);
             settle();
             ASSERT_NE(view->sheet(), nullptr);
             auto* editor = view->sheet()->findChild<BoardEditor*>();
             ASSERT_NE(editor, nullptr);
             editor->deleteButton()->click();
         },
         [&] {
             if (QDialog* sheet = view->sheet())
                 sheet->reject();
             settle();
             return manager->collections().size() == 1 && items() == 3;
         }},
        {"Delete snippet", "Delete",
         [&] { qobject_cast<SnippetsView*>(open("Snippets"))->model().requestDelete(snippets.snippets().first()); },
         [&] { return snippets.snippets().size() == 1; }},
        {"Remove Rule", "Remove Rule",
         [&] {
             auto* page = qobject_cast<AppRulesView*>(open("Rules"));
             ASSERT_NE(page, nullptr);
             page->page().setSelection(QStringLiteral("org.gnome.Terminal"));
             settle();
             page->detail()->confirmRemove();
         },
         [&] { return rules.rule(QStringLiteral("org.gnome.Terminal")).has_value(); }},
        {"Clear AI activity", "Clear", [&] { qobject_cast<AIToolsView*>(open("AI"))->model().askToClear(); },
         [&] { return mcpLog.entries().size() == 1; }},
        {"Erase All Data", "Erase All Data", [&] { settings.eraseFlow().requestConfirmation(); },
         [&] { return items() == 3 && snippets.snippets().size() == 1; }},
        {"Delete Backup", "Delete Backup",
         [&] {
             QTimer::singleShot(0, [&] { returnCancels("Delete Backup"); });
             DialogBackupPrompts prompts;
             EXPECT_FALSE(prompts.confirmBackupDeletion("Delete the backup?", "It cannot be restored afterwards."));
         },
         [] { return true; }, true},
        {"Clear history over D-Bus", "Continue",
         [&] {
             AppIntents::clearHistory(intentDialog,
                                      [](IntentResult<bool> cleared) { EXPECT_EQ(std::get<bool>(cleared), false); });
         },
         [&] { return items() == 3; }},
    };
    for (const Question& question : questions) {
        SCOPED_TRACE(question.name);
        question.ask();
        if (!question.waits)
            returnCancels(question.destructiveTitle);
        settle();
        EXPECT_TRUE(test::shownConfirmations().isEmpty());
        EXPECT_TRUE(question.nothingDeleted());
    }
}

TEST_F(DashboardContentTest, PagesOpenTheirIntroFirstByThemselvesThenOnRequest)
{
    feature_intro::markSeen(FeatureIntro::pasteRules, preferences);
    makeView();

    // Not seen yet: the snippets intro opens by itself, once.
    QWidget* snippetsPage = open(QStringLiteral("Snippets"));
    auto* snippetsHost = snippetsPage->findChild<FeatureIntroHost*>();
    ASSERT_TRUE(snippetsHost);
    scheduler.advance(FeatureIntroPresenter::kAutomaticDelaySeconds + 2 * FeatureIntroHost::kStepSeconds);
    settle();
    ASSERT_TRUE(snippetsHost->sheet());
    EXPECT_TRUE(snippetsHost->sheet()->isVisible());
    EXPECT_EQ(snippetsHost->sheet()->intro(), FeatureIntro::snippets);
    snippetsHost->sheet()->reject();
    settle();
    EXPECT_TRUE(feature_intro::isSeen(FeatureIntro::snippets, preferences));

    // Seen: the rules intro waits for "How it works".
    QWidget* rulesPage = open(QStringLiteral("Rules"));
    auto* rulesHost = rulesPage->findChild<FeatureIntroHost*>();
    ASSERT_TRUE(rulesHost);
    scheduler.advance(1);
    settle();
    EXPECT_FALSE(rulesHost->sheet());
    QAbstractButton* howItWorks = nullptr;
    for (auto* button : rulesPage->findChildren<QAbstractButton*>()) {
        if (button->text() == "How it works")
            howItWorks = button;
    }
    ASSERT_TRUE(howItWorks);
    howItWorks->click();
    settle();
    ASSERT_TRUE(rulesHost->sheet());
    EXPECT_EQ(rulesHost->sheet()->intro(), FeatureIntro::pasteRules);
    rulesHost->sheet()->reject();
    settle();

    // The AI tools page too.
    QWidget* aiPage = open(QStringLiteral("AI"));
    auto* aiHost = aiPage->findChild<FeatureIntroHost*>();
    ASSERT_TRUE(aiHost);
    EXPECT_EQ(aiHost->presenter().intro(), FeatureIntro::aiTools);
    EXPECT_TRUE(aiHost->presenter().automatic());
}

TEST_F(DashboardContentTest, PindrasOwnCopiesAreTakenAsItsOwnOrSkippedNeverAsTheFrontApplications)
{
    for (const FeatureIntro intro : feature_intro::allCases())
        feature_intro::markSeen(intro, preferences);
    // Whatever we copy, another application is in front, with a rule that
    // pins its copies.
    desktop.front = fakeApplication(QStringLiteral("org.gnome.Evolution"), QStringLiteral("Evolution"));
    rules.setFlag(&AppRule::autoPin, true, QStringLiteral("org.gnome.Evolution"), QStringLiteral("Evolution"));
    manager->setAppRuleLookup(&rules);
    seed({made(QStringLiteral("https://example.com/a?utm_source=news"), 20), made(QStringLiteral("first of two"), 30),
          made(QStringLiteral("second of two"), 40)});
    makeView();
    const MainDashboardView::Sheets sheets = dashboardSheets(content());
    const auto poll = [&] {
        manager->checkPasteboard();
        manager->waitForBackgroundWork();
        QCoreApplication::sendPostedEvents();
        settle();
    };
    poll();

    enum class Expect { theirs, ours, skipped };
    struct Case {
        const char* place;
        std::function<void()> write;
        Expect expect;
    };
    const std::vector<Case> cases{
        {"a copy in another application", [&] { pasteboard.copyString(QStringLiteral("from the mail")); },
         Expect::theirs},
        {"QR code sheet, Copy Image",
         [&] {
             std::unique_ptr<QWidget> widget(sheets.qrCode(
                 QRCodeRequest{QUuid::createUuid(), QStringLiteral("https://example.com/qr"), std::nullopt}, [] {}));
             auto* sheet = qobject_cast<QRCodeSheet*>(widget.get());
             ASSERT_TRUE(sheet);
             sheet->copyButton()->click();
         },
         Expect::ours},
        {"snippets page, Copy Text",
         [&] {
             auto* page = qobject_cast<SnippetsView*>(open(QStringLiteral("Snippets")));
             ASSERT_TRUE(page);
             Snippet snippet;
             snippet.content = QStringLiteral("221B Baker Street");
             page->model().copyText(snippet);
         },
         Expect::ours},
        {"AI tools page, code block",
         [&] {
             QWidget* page = open(QStringLiteral("AI"));
             ASSERT_TRUE(page);
             auto* block = page->findChild<CodeBlock*>();
             ASSERT_TRUE(block);
             block->copy();
         },
         Expect::skipped},
        {"detail pane, Copy", [&] { view->clipActions()->copyClip(stored(QStringLiteral("first of two")), false); },
         Expect::skipped},
        {"detail pane, a text it shows", [&] { view->clipActions()->copyText(QStringLiteral("#1877F2")); },
         Expect::ours},
        {"clip menu, a derived copy",
         [&] { view->clipActions()->copyCleanURL(stored(QStringLiteral("https://example.com/a?utm_source=news"))); },
         Expect::ours},
        {"combine sheet, Copy",
         [&] {
             CombineRequest request;
             request.itemIDs = {stored(QStringLiteral("first of two")).id, stored(QStringLiteral("second of two")).id};
             request.mode = CombineRequest::Mode::merge;
             std::unique_ptr<QWidget> widget(sheets.combine(request, [] {}));
             auto* sheet = qobject_cast<CombineSheet*>(widget.get());
             ASSERT_TRUE(sheet);
             sheet->copyButton()->click();
         },
         Expect::skipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        QSet<QUuid> before;
        for (const ClipboardItem& item : manager->items())
            before.insert(item.id);
        const qint64 changes = pasteboard.changeCount();
        c.write();
        ASSERT_GT(pasteboard.changeCount(), changes) << "the clipboard was written";
        poll();
        QList<ClipboardItem> added;
        for (const ClipboardItem& item : manager->items()) {
            if (!before.contains(item.id))
                added << item;
        }
        if (c.expect == Expect::skipped) {
            EXPECT_TRUE(added.isEmpty());
            continue;
        }
        ASSERT_EQ(added.size(), 1);
        const ClipboardItem& captured = added.first();
        const bool ours = c.expect == Expect::ours;
        EXPECT_EQ(captured.sourceAppBundleID,
                  ours ? QStringLiteral("com.pindra.app") : QStringLiteral("org.gnome.Evolution"));
        EXPECT_EQ(captured.sourceAppName, ours ? QStringLiteral("Pindra") : QStringLiteral("Evolution"));
        EXPECT_EQ(captured.isPinned, !ours) << "only the front application's own copies get its rule";
    }
    manager->setAppRuleLookup(nullptr);
}

TEST_F(DashboardContentTest, SheetsGetWhatTheirRequestsAsk)
{
    seed({made(QStringLiteral("first"), 20), made(QStringLiteral("second"), 10)});
    const QList<QUuid> ids{stored(QStringLiteral("first")).id, stored(QStringLiteral("second")).id};
    const MainDashboardView::Sheets sheets = dashboardSheets(content());

    for (const auto mode : {CombineRequest::Mode::stack, CombineRequest::Mode::merge}) {
        CombineRequest request;
        request.itemIDs = ids;
        request.mode = mode;
        std::unique_ptr<QWidget> widget(sheets.combine(request, [] {}));
        auto* combine = qobject_cast<CombineSheet*>(widget.get());
        ASSERT_TRUE(combine);
        EXPECT_EQ(combine->model().mode(), mode == CombineRequest::Mode::merge ? CombineSheetModel::Mode::merge
                                                                               : CombineSheetModel::Mode::stack);
    }

    int closed = 0;
    std::unique_ptr<QWidget> edit(sheets.clipEdit(stored(QStringLiteral("first")), [&closed] { ++closed; }));
    auto* editSheet = qobject_cast<ClipEditSheet*>(edit.get());
    ASSERT_TRUE(editSheet);
    editSheet->cancelButton()->click();
    EXPECT_EQ(closed, 1);

    std::unique_ptr<QWidget> qr(sheets.qrCode(QRCodeRequest{QUuid::createUuid(), QStringLiteral("hello"), std::nullopt},
                                              [&closed] { ++closed; }));
    auto* qrSheet = qobject_cast<QRCodeSheet*>(qr.get());
    ASSERT_TRUE(qrSheet);
    qrSheet->doneButton()->click();
    EXPECT_EQ(closed, 2);

    // A code of a sensitive clip shows only its mask.
    ClipboardItem secret = stored(QStringLiteral("second"));
    secret.isSensitive = true;
    seed({made(QStringLiteral("first"), 20), secret});
    std::unique_ptr<QWidget> masked(
        sheets.qrCode(QRCodeRequest{QUuid::createUuid(), QStringLiteral("second"), secret.id}, [] {}));
    auto* maskedSheet = qobject_cast<QRCodeSheet*>(masked.get());
    ASSERT_TRUE(maskedSheet);
    EXPECT_TRUE(maskedSheet->model().isMasked());
    EXPECT_FALSE(maskedSheet->model().canExport());

    std::unique_ptr<QWidget> newClip(sheets.newClip(std::nullopt, [&closed] { ++closed; }));
    auto* modal = qobject_cast<CreateClipModalView*>(newClip.get());
    ASSERT_TRUE(modal);
    modal->cancelButton()->click();
    EXPECT_EQ(closed, 3);

    // The boards intro is marked seen however it closes.
    std::unique_ptr<QWidget> intro(sheets.boardsIntro([] {}));
    auto* introSheet = qobject_cast<FeatureIntroSheet*>(intro.get());
    ASSERT_TRUE(introSheet);
    EXPECT_EQ(introSheet->intro(), FeatureIntro::boards);
    EXPECT_FALSE(feature_intro::isSeen(FeatureIntro::boards, preferences));
    introSheet->reject();
    EXPECT_TRUE(feature_intro::isSeen(FeatureIntro::boards, preferences));
}

} // namespace

namespace {

// Every text the pane offers to screen readers: its accessibility tree,
// hidden parts included, as the accessibility bus walks it.
void collectTexts(QAccessibleInterface* node, QStringList& texts)
{
    if (!node)
        return;
    texts << node->text(QAccessible::Name) << node->text(QAccessible::Value) << node->text(QAccessible::Description);
    for (int i = 0; i < node->childCount(); ++i)
        collectTexts(node->child(i), texts);
}

QStringList accessibleTexts(QWidget* root)
{
    QStringList texts;
    collectTexts(QAccessible::queryAccessibleInterface(root), texts);
    return texts;
}

} // namespace

TEST_F(DashboardContentTest, TheDetailPaneHoldsTheClipsActionsBoardAndTags)
{
    for (const FeatureIntro intro : feature_intro::allCases())
        feature_intro::markSeen(intro, preferences);
    ClipboardItem link = made(QStringLiteral("https://www.example.com/pricing?utm_source=news"), 60,
                              ClipboardType::link);
    link.sourceAppName = QStringLiteral("Firefox");
    // A language with keywords, so the picture shows them picked out.
    ClipboardItem code = made(QStringLiteral("const large = orders.filter((order) => order.total > 100);\n"
                                             "return large.length;"),
                              120, ClipboardType::code);
    code.language = QStringLiteral("javascript");
    ClipboardItem secret = made(QStringLiteral("ghp_1234567890abcdefghijklmnopqrstuvwxyz"), 180);
    secret.isSensitive = true;
    seed({link, code, secret});
    QDir().mkpath(PINDRA_GALLERY_DIR);
    for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        preferences.setValue("themeMode", theme);
        makeView();
        for (const auto& [name, clip] : {std::pair{QStringLiteral("link"), stored(link.content)},
                                         std::pair{QStringLiteral("code"), stored(code.content)},
                                         std::pair{QStringLiteral("masked"), stored(secret.content)}}) {
            view->model().selectItem(clip);
            view->refresh();
            QTest::qWait(200);
            auto* scroll = qobject_cast<QScrollArea*>(view->detailColumn());
            ASSERT_TRUE(scroll && scroll->widget()) << name.toStdString();
            const QStringList texts = accessibleTexts(scroll->widget());
            // The action row, the actions card, the board block and the tags.
            for (const QString& expected : {QStringLiteral("Paste"), QStringLiteral("Copy"), QStringLiteral("Actions"),
                                            QStringLiteral("Board"), QStringLiteral("Tags")})
                EXPECT_TRUE(texts.contains(expected)) << name.toStdString() << " lacks " << expected.toStdString();
            if (name == QStringLiteral("masked")) {
                for (const QString& text : texts)
                    EXPECT_FALSE(text.contains(QStringLiteral("ghp_"))) << text.toStdString();
            }
            EXPECT_TRUE(view->grab().save(QStringLiteral(PINDRA_GALLERY_DIR "/dashboard-detail-wired-") + name + u'-'
                                          + theme + QStringLiteral(".png")));
        }
        view.reset();
    }
}

TEST_F(DashboardContentTest, EveryRowOfTheAssembledPaneRunsItsOperation)
{
    ClipboardItem text = made(QStringLiteral("Meet at noon"), 60);
    ClipboardItem link = made(QStringLiteral("https://www.example.com/pricing?utm_source=news"), 120,
                              ClipboardType::link);
    seed({text, link});
    QList<std::pair<QString, QVariantMap>> posted;
    QObject::connect(&notifications, &NotificationCenter::posted,
                     [&](const QString& name, const QVariant&, const QVariantMap& info) {
                         posted.append({name, info});
                     });
    makeView();

    // What each row leaves behind: on the clipboard, with the desktop, on
    // the command bus or in the dashboard's state.
    struct Case {
        QString clip;
        QString row;
        std::function<QString()> effect;
        QString expected;
    };
    const auto clipboard = [this] { return pasteboard.string().value_or(QString()); };
    const auto lastOpened = [this] { return opener.opened.value(opener.opened.size() - 1); };
    const auto lastPosted = [&] { return posted.isEmpty() ? QString() : posted.last().first; };
    MainDashboardModel& model = view->model();
    const QList<Case> cases{
        {text.content, "Copy in UPPERCASE", clipboard, "MEET AT NOON"},
        {text.content, "Copy in lowercase", clipboard, "meet at noon"},
        {text.content, "Copy in Title Case", clipboard, "Meet At Noon"},
        // The action row's copy writes the clip itself.
        {text.content, "Copy", clipboard, text.content},
        {text.content, "Paste into Current App", lastPosted, "PasteToActiveAppNotification"},
        {text.content, "Show QR Code", [&] { return model.qrRequest ? model.qrRequest->text : QString(); },
         text.content},
        {text.content, "Write with AI…",
         [&] { return model.editingItem ? model.editingItem->content.toString() : QString(); }, text.content},
        {link.content, "Open in Browser", lastOpened, "url " + link.content},
        {link.content, "Copy Clean URL", clipboard, "https://www.example.com/pricing"},
        {link.content, "Copy Markdown Link", clipboard, "[Link](https://www.example.com/pricing)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        // No sheet left from the row before; the clip is the detail clip.
        model.qrRequest.reset();
        model.editingItem.reset();
        if (model.selectedItemID != stored(c.clip).id)
            model.selectItem(stored(c.clip));
        view->refresh();
        settle();
        auto* scroll = qobject_cast<QScrollArea*>(view->detailColumn());
        ASSERT_TRUE(scroll && scroll->widget());
        QAbstractButton* row = nullptr;
        for (auto* button : scroll->widget()->findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == c.row && button->isVisible())
                row = button;
        }
        ASSERT_NE(row, nullptr);
        row->click();
        settle();
        EXPECT_EQ(c.effect(), c.expected);
    }
}

namespace {

// What an opened sheet shows: its window's title, place and size, every
// text of its accessibility tree, each shown widget's kind and place, and
// where the focus goes. A board editor's live count is let finish first.
QStringList shownSheet(QDialog* sheet)
{
    if (auto* editor = sheet->findChild<BoardEditor*>()) {
        EXPECT_TRUE(QTest::qWaitFor([editor] { return !editor->model().isMatchingHeld(); }));
        editor->model().finishMatching();
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    auto place = [sheet](QWidget* widget) {
        const QRect at(widget->mapTo(sheet, QPoint()), widget->size());
        return QStringLiteral("%1 %2,%3 %4x%5")
            .arg(QString::fromLatin1(widget->metaObject()->className()))
            .arg(at.x())
            .arg(at.y())
            .arg(at.width())
            .arg(at.height());
    };
    QStringList shown{
        sheet->windowTitle(), sheet->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
        QStringLiteral("window %1,%2 %3x%4").arg(sheet->x()).arg(sheet->y()).arg(sheet->width()).arg(sheet->height()),
        QStringLiteral("least %1x%2 most %3x%4")
            .arg(sheet->minimumWidth())
            .arg(sheet->minimumHeight())
            .arg(sheet->maximumWidth())
            .arg(sheet->maximumHeight())};
    shown << accessibleTexts(sheet);
    for (QWidget* widget : sheet->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(sheet))
            shown << place(widget);
    }
    QWidget* focus = sheet->focusWidget();
    shown << QStringLiteral("focus ") + (focus ? place(focus) + QLatin1Char(' ') + focus->accessibleName() : QString());
    return shown;
}

} // namespace

// The sheet's window is kept between openings: a sheet opened after another
// (the same board, another board, another kind of sheet) shows exactly what
// it shows when it is the first, with nothing typed into the one before.
TEST_F(DashboardContentTest, ASheetOpenedAfterAnotherShowsWhatAFirstOpeningShows)
{
    for (const FeatureIntro intro : feature_intro::allCases())
        feature_intro::markSeen(intro, preferences);
    ClipboardCollection work;
    work.name = QStringLiteral("Work");
    ClipboardCollection receipts;
    receipts.name = QStringLiteral("Receipts");
    receipts.rules = defaultSmartRules();
    manager->setCollections({work, receipts});
    seed({made(QStringLiteral("first"), 20), made(QStringLiteral("https://example.com/pay"), 10)});
    const QList<ClipboardCollection> boardsBefore = manager->collections();
    const ClipboardItem firstBefore = stored(QStringLiteral("first"));

    enum class Sheet { receipts, work, newSmart, clipEdit, qrCode };
    auto open = [&](Sheet sheet) {
        MainDashboardModel& model = view->model();
        switch (sheet) {
        case Sheet::receipts:
            model.editBoard(manager->collections().at(1));
            break;
        case Sheet::work:
            model.editBoard(manager->collections().at(0));
            break;
        case Sheet::newSmart:
            model.startNewBoard(true);
            break;
        case Sheet::clipEdit:
            model.editClip(stored(QStringLiteral("first")));
            break;
        case Sheet::qrCode:
            model.qrRequest = QRCodeRequest{QUuid::createUuid(), QStringLiteral("hello"), std::nullopt};
            Q_EMIT model.changed();
            break;
        }
        view->refresh();
        settle();
        return view->sheet();
    };
    struct Case {
        const char* name;
        Sheet before;
        bool byEscape;
        Sheet then;
    };
    const Case cases[] = {
        {"the same board again", Sheet::receipts, true, Sheet::receipts},
        {"another board", Sheet::receipts, false, Sheet::work},
        {"a new board after an edited one", Sheet::work, true, Sheet::newSmart},
        {"a clip's edit sheet after the board editor", Sheet::receipts, true, Sheet::clipEdit},
        {"the board editor after a clip's edit sheet", Sheet::clipEdit, false, Sheet::receipts},
        {"the board editor after a QR code", Sheet::qrCode, false, Sheet::work},
    };
    FakeClock memoryClock;
    ManualScheduler memoryScheduler(memoryClock);
    ManualExecutor memoryWorker;
    MemoryReturn memory(memoryScheduler, memoryWorker, [] {});
    MemoryReturn::setShared(&memory);
    const auto quiet = [&] {
        memory.noteWork();
        memoryScheduler.advance(MemoryReturn::kQuietSeconds);
        memoryWorker.runAll();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeView();
        QPointer<QDialog> before = open(c.before);
        ASSERT_TRUE(before);
        // Something typed into its first field, then closed with nothing kept.
        if (QWidget* field = before->focusWidget(); qobject_cast<QLineEdit*>(field))
            QTest::keyClicks(field, QStringLiteral("left over"));
        if (c.byEscape)
            QTest::keyClick(before->focusWidget(), Qt::Key_Escape);
        else
            before->reject();
        settle();
        ASSERT_EQ(view->sheet(), nullptr);
        EXPECT_FALSE(view->model().boardDraft || view->model().editingItem || view->model().qrRequest);
        // Hidden, the kept window holds its picture while the application is
        // in use and lets it go once it is quiet.
        if (before && before->backingStore()) {
            const auto held = [&] { return before->backingStore()->size(); };
            EXPECT_EQ(held(), before->size());
            quiet();
            EXPECT_LE(held().width() * held().height(), 1)
                << "the quiet application keeps a " << held().width() << "x" << held().height() << " backing store";
        }

        QDialog* reopened = open(c.then);
        ASSERT_TRUE(reopened);
        const QStringList again = shownSheet(reopened);
        // Reopened, it is painted whole again: its backing store holds what
        // it draws afresh.
        ASSERT_TRUE(reopened->backingStore());
        QPaintDevice* device = reopened->backingStore()->paintDevice();
        ASSERT_TRUE(device && device->devType() == QInternal::Image);
        const QImage painted = *static_cast<QImage*>(device);
        EXPECT_EQ(painted.size(), reopened->size());
        EXPECT_EQ(painted, reopened->grab().toImage().convertToFormat(painted.format()));
        if (c.then == Sheet::receipts || c.then == Sheet::work || c.then == Sheet::newSmart) {
            auto* editor = reopened->findChild<BoardEditor*>();
            ASSERT_TRUE(editor);
            EXPECT_EQ(reopened->focusWidget(), static_cast<QWidget*>(editor->nameField()));
        }
        reopened->reject();
        settle();

        // The same sheet in a dashboard that opened none before.
        makeView();
        QDialog* first = open(c.then);
        ASSERT_TRUE(first);
        EXPECT_EQ(again, shownSheet(first));
        first->reject();
        settle();
        EXPECT_EQ(manager->collections(), boardsBefore);
        EXPECT_EQ(stored(QStringLiteral("first")), firstBefore);
    }
}
