// The rules page, the app picker and the combine sheet, offscreen: their
// pictures in both appearances, and what their controls do.

#include "paste/views/AppPickerSheet.h"
#include "paste/views/AppRuleDetail.h"
#include "paste/views/AppRulesView.h"
#include "paste/views/CombineSheet.h"
#include "paste/views/PasteViewParts.h"

#include "core/PrivacySettings.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "shell/AppIconView.h"
#include "ui/ConfirmationDriver.h"
#include "ui/DSButtons.h"
#include "ui/DSSelection.h"
#include "ui/DSSwitch.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"

#include "support/HistoryFixture.h"
#include "support/Wheel.h"
#include "support/KeyboardWalk.h"
#include "ui/Gallery.h"
#include "ui/ListNavigator.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::HistoryFixture;

namespace {

class PasteViewsTest : public HistoryFixture {
public:
    PrivacySettings privacySettings{preferences};
    std::unique_ptr<ClipboardManager> history;
    std::unique_ptr<AppRuleStore> store;
    QTemporaryDir applications;
    std::unique_ptr<DesktopEntryIndex> entries;
    std::unique_ptr<DesktopEntryAppNames> names;
    std::unique_ptr<AppIconProvider> icons;
    FakeWorkspace workspace;
    std::unique_ptr<InstalledAppsProvider> provider;
    std::unique_ptr<AppRulesPage> page;

    void SetUp() override
    {
        privacy = &privacySettings;
        history = makeManager();
        store = std::make_unique<AppRuleStore>(preferences, *history);
        // The icons of the test machine's theme where it has them.
        install("com.slack.Slack", "Slack", "user-available");
        install("org.gnome.Terminal", "Terminal", "utilities-terminal");
        install("md.obsidian.Obsidian", "Obsidian", "accessories-text-editor");
        install("firefox", "Firefox", "web-browser");
        install("org.gnome.TextEditor", "Text Editor", "accessories-text-editor");
        install("org.gnome.Calculator", "Calculator", "accessories-calculator");
        entries = std::make_unique<DesktopEntryIndex>(QStringList{applications.path()}, QString());
        names = std::make_unique<DesktopEntryAppNames>(*entries);
        icons = std::make_unique<AppIconProvider>(*entries);
        provider = std::make_unique<InstalledAppsProvider>(workspace, QStringList{applications.path()}, QString());
        page = std::make_unique<AppRulesPage>(*store, *history, preferences, names.get());
        preferences.setValue(AppRulesPage::kIntroSeenKey, true);
    }

    void install(const QString& id, const QString& name, const QString& icon)
    {
        QFile file(QDir(applications.path()).filePath(id + ".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + id.toUtf8()
                   + "\nIcon=" + icon.toUtf8() + "\n");
    }

    void addRules()
    {
        ClipboardCollection work;
        work.name = QStringLiteral("Work");
        work.icon = QStringLiteral("folder.fill");
        history->setCollections({work});
        store->setPasteFormat(PasteFormat::plainText, "org.gnome.Terminal", "Terminal");
        store->setFlag(&AppRule::autoPin, true, "org.gnome.TextEditor", "Text Editor");
        store->setTag("notes", "org.gnome.TextEditor", "Text Editor");
        store->setEraseAfter(60, "org.gnome.TextEditor", "Text Editor");
        store->updateRule("org.gnome.TextEditor", "Text Editor", [&](AppRule& rule) { rule.boardID = work.id; });
        store->setDontSave(true, "org.keepassxc.KeePassXC", "KeePassXC");
    }

    QList<QUuid> addClips(bool secret = false)
    {
        QList<ClipboardItem> items{clip("Meeting moved to 3 pm", 30), clip("https://example.org/agenda", 20),
                                   clip("Room 4B, second floor", 10)};
        items[1].type = ClipboardType::link;
        items[1].extras.edit().linkTitle = QStringLiteral("Agenda for the planning meeting");
        if (secret) {
            items[0].content = QStringLiteral("ghp_9fJ2kLmQ81xZpW0aVbN3cD5eF7gH9iJ1kL2m");
            items[0].isSensitive = true;
        }
        history->setItems(items);
        return {items[2].id, items[1].id, items[0].id};
    }

    CombineSheetModel::Dependencies sheetDeps()
    {
        return {*history, preferences, notifications, clock, &pasteboard, &sounds, &privacySettings};
    }
};

} // namespace

TEST_F(PasteViewsTest, CombineSheetGallery)
{
    const QList<QUuid> ids = addClips();
    for (auto mode : {CombineSheetModel::Mode::stack, CombineSheetModel::Mode::merge}) {
        const QString name = mode == CombineSheetModel::Mode::stack ? "combine-stack" : "combine-merge";
        const QStringList paths = gallery::renderBoth(name, [&] { return new CombineSheet(sheetDeps(), ids, mode); });
        for (const QString& path : paths)
            EXPECT_FALSE(path.isEmpty());
    }
    // The keyboard on the chosen separator of each mode.
    for (auto mode : {CombineSheetModel::Mode::stack, CombineSheetModel::Mode::merge}) {
        const QString name = mode == CombineSheetModel::Mode::stack ? "combine-stack-separator-focused"
                                                                    : "combine-merge-join-focused";
        EXPECT_FALSE(gallery::renderBoth(
                         name, [&] { return new CombineSheet(sheetDeps(), ids, mode); }, {},
                         [mode](QWidget* w) {
                             auto* sheet = static_cast<CombineSheet*>(w);
                             QApplication::setActiveWindow(sheet->window());
                             const QList<QAbstractButton*> choices = mode == CombineSheetModel::Mode::stack
                                                                         ? sheet->stackRows()
                                                                         : sheet->mergeChips();
                             for (QAbstractButton* choice : choices) {
                                 if (choice->isChecked())
                                     choice->setFocus(Qt::TabFocusReason);
                             }
                         })
                         .contains(QString()));
    }
    SavedSeparators::save(MergeSeparator::bullets, preferences);
    privacySettings.setHideSensitiveClips(true);
    const QList<QUuid> masked = addClips(true);
    EXPECT_FALSE(gallery::renderBoth("combine-merge-masked", [&] {
                     return new CombineSheet(sheetDeps(), masked, CombineSheetModel::Mode::merge);
                 }).contains(QString()));
}

TEST_F(PasteViewsTest, CombineSheetMasksSecretsAndFollowsItsControls)
{
    privacySettings.setHideSensitiveClips(true);
    const QList<QUuid> ids = addClips(true);
    CombineSheet sheet(sheetDeps(), ids, CombineSheetModel::Mode::merge);
    EXPECT_TRUE(sheet.previewIsMasked());
    EXPECT_TRUE(sheet.preview()->toPlainText().isEmpty());
    ASSERT_EQ(sheet.orderList()->count(), 3);
    EXPECT_EQ(sheet.orderList()->item(2)->text(), sensitiveDots);
    EXPECT_FALSE(sheet.saveButton()->isHidden());

    sheet.model().revealAll();
    EXPECT_FALSE(sheet.previewIsMasked());
    EXPECT_TRUE(sheet.preview()->toPlainText().startsWith("Room 4B"));
    EXPECT_TRUE(sheet.orderList()->item(2)->text().startsWith("ghp_"));

    sheet.mergeChips()[2]->click();
    EXPECT_EQ(sheet.model().mergeSeparator(), MergeSeparator::bullets);
    // A merge choice settles in.
    EXPECT_TRUE(sheet.isSettling());
    EXPECT_TRUE(sheet.preview()->toPlainText().startsWith("- Room 4B"));
    sheet.copyButton()->click();
    EXPECT_EQ(sheet.copyButton()->text(), QStringLiteral("Copied"));

    sheet.modeControl()->setSelection(int(CombineSheetModel::Mode::stack));
    Q_EMIT sheet.modeControl()->selectionChanged(int(CombineSheetModel::Mode::stack));
    EXPECT_EQ(sheet.pasteButton()->text(), QStringLiteral("Paste 3 Clips"));
    EXPECT_TRUE(sheet.saveButton()->isHidden());
    sheet.stackRows()[1]->click();
    EXPECT_EQ(SavedSeparators::stack(preferences), StackSeparator::tab);

    sheet.reverseButton()->click();
    EXPECT_TRUE(sheet.orderList()->item(0)->text().startsWith("ghp_"));
}

// Each set of separators is one choice: one Tab stop, radio buttons to a
// screen reader, and an arrow chooses the next one.
TEST_F(PasteViewsTest, SeparatorsAreRadioGroupsWithOneTabStop)
{
    const QList<QUuid> ids = addClips(false);
    for (const auto mode : {CombineSheetModel::Mode::stack, CombineSheetModel::Mode::merge}) {
        SCOPED_TRACE(int(mode));
        CombineSheet sheet(sheetDeps(), ids, mode);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        const QList<QAbstractButton*> choices = mode == CombineSheetModel::Mode::stack ? sheet.stackRows()
                                                                                       : sheet.mergeChips();
        ASSERT_GE(choices.size(), 2);
        QAbstractButton* stop = nullptr;
        for (QAbstractButton* choice : choices) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(choice);
            ASSERT_TRUE(face);
            EXPECT_EQ(face->role(), QAccessible::RadioButton);
            EXPECT_EQ(bool(face->state().checked), choice->isChecked());
            if (choice->focusPolicy() & Qt::TabFocus) {
                EXPECT_EQ(stop, nullptr) << "a second Tab stop";
                stop = choice;
            }
        }
        ASSERT_TRUE(stop);
        EXPECT_TRUE(stop->isChecked());
        const qsizetype at = choices.indexOf(stop);
        stop->setFocus(Qt::TabFocusReason);
        QTest::keyClick(stop, Qt::Key_Right);
        QAbstractButton* next = choices.at((at + 1) % choices.size());
        EXPECT_TRUE(next->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST_F(PasteViewsTest, DraggingARowMovesItInTheOrder)
{
    const QList<QUuid> ids = addClips();
    CombineSheet sheet(sheetDeps(), ids, CombineSheetModel::Mode::merge);
    // What a drop inside the list does to its rows.
    ASSERT_TRUE(sheet.orderList()->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.model().order(), (QList<QUuid>{ids[2], ids[0], ids[1]}));
    ASSERT_EQ(sheet.orderList()->count(), 3);
    EXPECT_EQ(sheet.orderList()->item(0)->text(), QStringLiteral("Meeting moved to 3 pm"));
    EXPECT_TRUE(sheet.preview()->toPlainText().startsWith("Meeting moved"));
}

TEST_F(PasteViewsTest, RulesPageGallery)
{
    const auto render = [&](const QString& name, QSize size, std::optional<QString> selection = std::nullopt) {
        // Appearing selects the first application; the picture then shows the one asked for.
        const auto select = [&, selection](QWidget*) {
            page->setSelection(selection);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        };
        for (const QString& path : gallery::renderBoth(
                 name, [&] { return new AppRulesView(*page, *provider, *icons); }, size, select))
            EXPECT_FALSE(path.isEmpty());
    };
    render("app-rules-empty", {860, 600});
    addRules();
    render("app-rules-detail", {860, 680}, QStringLiteral("org.gnome.TextEditor"));
    render("app-rules-excluded", {860, 680}, QStringLiteral("org.keepassxc.KeePassXC"));
    render("app-rules-defaults", {860, 600});
}

TEST_F(PasteViewsTest, RulesPageShownAgainSelectsTheFirstApplicationAgain)
{
    addRules();
    AppRulesView view(*page, *provider, *icons);
    view.resize(860, 600);
    view.show();
    QCoreApplication::processEvents();
    const std::optional<QString> first = page->selection();
    ASSERT_TRUE(first);
    page->setSelection(QStringLiteral("org.gnome.TextEditor"));
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->selection(), first);
    ASSERT_TRUE(view.detail());
    EXPECT_EQ(view.detail()->rule().bundleID, *first);
}

TEST_F(PasteViewsTest, RulesPageSelectsAndRemoves)
{
    addRules();
    AppRulesView view(*page, *provider, *icons);
    view.resize(860, 600);
    view.show();
    QCoreApplication::processEvents();
    // Appearing selects the first listed application.
    EXPECT_EQ(page->selection(), QStringLiteral("org.keepassxc.KeePassXC"));
    ASSERT_TRUE(view.detail());
    EXPECT_TRUE(view.detail()->isExcluded());
    EXPECT_FALSE(view.detail()->captureGroup()->isEnabled());
    ASSERT_TRUE(view.detail()->captureSection()->footer());
    EXPECT_TRUE(view.detail()->captureSection()->footer()->isVisibleTo(view.detail()));

    // The paste side stays usable for an excluded application.
    view.detail()->snippetsSwitch()->click();
    EXPECT_EQ(store->rule(QStringLiteral("org.keepassxc.KeePassXC"))->snippetsOff, true);

    // Suggestions: Slack and Obsidian are installed without a rule.
    ASSERT_EQ(view.suggestionButtons().size(), 2);
    EXPECT_EQ(view.suggestionButtons()[0]->accessibleName(), QStringLiteral("Add Slack"));
    view.suggestionButtons()[0]->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->selection(), QStringLiteral("com.slack.Slack"));
    EXPECT_EQ(view.detail()->rule().bundleID, QStringLiteral("com.slack.Slack"));
    EXPECT_EQ(view.detail()->formatPicker()->currentText(), QStringLiteral("Plain text"));
    EXPECT_EQ(view.suggestionButtons().size(), 1);

    // The tag field writes the cleaned tag on every keystroke.
    QTest::keyClicks(view.detail()->tagField(), "#chat");
    EXPECT_EQ(store->rule(QStringLiteral("com.slack.Slack"))->tag, QStringLiteral("chat"));

    // Return keeps the rule; the destructive button removes it.
    view.detail()->confirmRemove();
    test::expectReturnCancels(view.detail()->confirmation(), QStringLiteral("Remove Rule"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->rule(QStringLiteral("com.slack.Slack")));
    view.detail()->confirmRemove();
    ASSERT_TRUE(view.detail()->confirmation());
    EXPECT_EQ(view.detail()->confirmation()->text(), QStringLiteral("Remove the rule for Slack?"));
    ASSERT_TRUE(test::answerConfirmation(view.detail()->confirmation(), QStringLiteral("Remove Rule")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->rule(QStringLiteral("com.slack.Slack")));
    EXPECT_EQ(page->selection(), std::nullopt);
    EXPECT_FALSE(view.defaultsPanel()->isHidden());
    EXPECT_TRUE(view.everyOtherAppRow()->isSelected());
}

TEST_F(PasteViewsTest, TheWheelScrollsTheRuleFormPastItsPickers)
{
    addRules();
    AppRulesView view(*page, *provider, *icons);
    view.resize(860, 360);
    view.show();
    QCoreApplication::processEvents();
    page->setSelection(QStringLiteral("org.gnome.TextEditor"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.detail());
    const AppRule before = *store->rule(QStringLiteral("org.gnome.TextEditor"));
    // Board, erase after and paste format.
    EXPECT_GE(test::expectWheelScrollsPastControls(*view.detail()), 3);
    EXPECT_EQ(*store->rule(QStringLiteral("org.gnome.TextEditor")), before);
}

TEST_F(PasteViewsTest, PickerListsWhatIsNotExcludedAndPicksOnce)
{
    QList<AppInfo> apps;
    for (const char* name : {"Calculator", "Firefox", "Text Editor"}) {
        AppInfo app;
        app.name = QString::fromUtf8(name);
        app.id = app.bundleIdentifier = app.name.toLower();
        apps.append(app);
    }
    auto visibleNames = [&](const QSet<QString>& excluded, const QString& search) {
        QStringList list;
        for (const AppInfo& app : AppPickerSheet::visibleApps(apps, excluded, search))
            list << app.name;
        return list;
    };
    EXPECT_EQ(visibleNames({"firefox"}, ""), (QStringList{"Calculator", "Text Editor"}));
    EXPECT_EQ(visibleNames({}, "TOR"), (QStringList{"Calculator", "Text Editor"}));
    EXPECT_EQ(visibleNames({}, " "), QStringList{"Text Editor"});
    EXPECT_EQ(visibleNames({}, "firefox.desktop"), QStringList{});

    QList<QString> picked;
    AppPickerSheet sheet(
        AppRulesPage::pickerTitle(), AppRulesPage::pickerSubtitle(), {"firefox"},
        [&](const AppInfo& app) { picked << app.bundleIdentifier; }, *provider);
    EXPECT_TRUE(sheet.list()->count() == 0);
    sheet.show();
    EXPECT_TRUE(sheet.showsProgress());
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->hasLoaded(); }, 5000));
    EXPECT_FALSE(sheet.showsProgress());
    EXPECT_EQ(sheet.list()->count(), 5);
    sheet.searchField()->setText("calc");
    ASSERT_EQ(sheet.list()->count(), 1);
    sheet.pick(0);
    EXPECT_EQ(picked, QList<QString>{"org.gnome.Calculator"});
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(PasteViewsTest, PickerGallery)
{
    provider->load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->hasLoaded(); }, 5000));
    for (const QString& path : gallery::renderBoth("app-picker", [&] {
             return new AppPickerSheet(AppRulesPage::pickerTitle(), AppRulesPage::pickerSubtitle(), {"firefox"}, {},
                                       *provider);
         }))
        EXPECT_FALSE(path.isEmpty());
}

namespace {

// Shows a widget as a window of its own with the keyboard's focus.
bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Picks the menu item named `title` of the open menu with the keys alone.
bool pickFromMenu(const QString& title)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    for (int i = 0; i < menu->actions().size(); ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() && menu->activeAction()->text() == title) {
            QTest::keyClick(menu, Qt::Key_Return);
            settle();
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(PasteViewsTest, RulesPageWalksByTabAndItsSidebarByArrows)
{
    addRules();
    AppRulesView view(*page, *provider, *icons);
    view.resize(860, 600);
    ASSERT_TRUE(showActive(view));
    settle();
    pindra::test::expectKeyboardWalk(&view);
}

TEST_F(PasteViewsTest, RulesSidebarSelectsWithArrowsAndRemovesWithTheMenuKey)
{
    addRules();
    AppRulesView view(*page, *provider, *icons);
    view.resize(860, 600);
    ASSERT_TRUE(showActive(view));
    settle();
    const QList<DSListRow*> rows = view.ruleRows();
    ASSERT_EQ(rows.size(), 3);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows[0]->parentWidget());
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(rows[0])->state().selected);

    // Down moves the focus, Return selects; the focus stays on the row.
    view.findChild<ListNavigator*>()->focusItem(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    const QString second = page->rows()[1].rule.bundleID;
    EXPECT_EQ(page->selection(), second);
    ASSERT_EQ(view.ruleRows().size(), 3);
    EXPECT_TRUE(view.ruleRows()[1]->hasFocus());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(view.ruleRows()[1])->state().selected);

    // "Every other app" is the last row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_TRUE(view.everyOtherAppRow()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(page->selection(), std::nullopt);
    EXPECT_FALSE(view.defaultsPanel()->isHidden());

    // Shift+F10 on a rule opens its menu; "Remove Rule" removes it and the
    // focus goes on to the row now in its place.
    view.findChild<ListNavigator*>()->focusItem(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(pickFromMenu(QStringLiteral("Remove Rule")));
    settle();
    EXPECT_FALSE(store->rule(second));
    ASSERT_EQ(view.ruleRows().size(), 2);
    // The offscreen platform leaves the window inactive once a menu closed.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    EXPECT_TRUE(view.ruleRows()[1]->hasFocus());
}

TEST_F(PasteViewsTest, CombineSheetWalksByTabAndLeavesOutAndMovesByKeyboard)
{
    const QList<QUuid> ids = addClips();
    {
        CombineSheet sheet(sheetDeps(), ids, CombineSheetModel::Mode::merge);
        ASSERT_TRUE(showActive(sheet));
        pindra::test::expectKeyboardWalk(&sheet);
    }
    CombineSheet sheet(sheetDeps(), ids, CombineSheetModel::Mode::merge);
    ASSERT_TRUE(showActive(sheet));
    QListWidget* list = sheet.orderList();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentRow(0);
    // Alt+Down moves the clip one place later and the focus with it.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    settle();
    EXPECT_EQ(sheet.model().order(), (QList<QUuid>{ids[1], ids[0], ids[2]}));
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    settle();
    EXPECT_EQ(sheet.model().order(), ids);
    EXPECT_EQ(list->currentRow(), 0);

    // The leave-out control tells what it does.
    const QRect first = list->visualItemRect(list->item(0));
    QHelpEvent help(QEvent::ToolTip, QPoint(first.right() - 17, first.center().y()),
                    list->viewport()->mapToGlobal(QPoint(first.right() - 17, first.center().y())));
    QCoreApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Leave this clip out"));
    QToolTip::hideText();

    // Delete leaves the focused clip out; its successor takes the focus.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    EXPECT_EQ(sheet.model().order(), (QList<QUuid>{ids[0], ids[2]}));
    EXPECT_EQ(list->currentRow(), 1);
    // The row's menu names it too; with two left it may still leave one out.
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(pickFromMenu(QStringLiteral("Leave this clip out")));
    EXPECT_EQ(sheet.model().order(), QList<QUuid>{ids[0]});
    // The last clip stays.
    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    EXPECT_EQ(sheet.model().order(), QList<QUuid>{ids[0]});
}

// The minus of a row is a button of its own for the keyboard and screen
// readers: the Tab stop after the order, on the current clip, with a ring.
TEST_F(PasteViewsTest, TheLeaveOutButtonFollowsTheCurrentClipAsTheTabStopAfterTheOrder)
{
    privacySettings.setHideSensitiveClips(true);
    const QList<QUuid> ids = addClips(true);
    CombineSheet sheet(sheetDeps(), ids, CombineSheetModel::Mode::stack);
    ASSERT_TRUE(showActive(sheet));
    QListWidget* list = sheet.orderList();
    QAbstractButton* button = sheet.leaveOutButton();
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button);
    // Its ring shows: the focused button paints more than the same button
    // without the focus.
    const QImage focused = button->grab().toImage();
    list->setFocus(Qt::OtherFocusReason);
    const QImage unfocused = button->grab().toImage();
    EXPECT_NE(focused, unfocused);
    button->setFocus(Qt::TabFocusReason);
    // It sits over the current row's minus, at the row's trailing end.
    const QRect row = list->visualItemRect(list->item(1));
    const QRect place(list->viewport()->mapFrom(&sheet, button->mapTo(&sheet, QPoint(0, 0))), button->size());
    EXPECT_TRUE(row.contains(place.center())) << place.y() << " in " << row.y();
    EXPECT_GT(place.left(), row.center().x());

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    // A screen reader finds it in the sheet's tree, not only by its focus.
    const std::function<bool(QAccessibleInterface*)> listed = [&](QAccessibleInterface* node) {
        if (!node)
            return false;
        if (node->object() == button)
            return true;
        for (int i = 0; i < node->childCount(); ++i) {
            if (listed(node->child(i)))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(listed(QAccessible::queryAccessibleInterface(&sheet)));
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Leave out clip 2, Agenda for the planning meeting"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Leave this clip out"));
    ASSERT_TRUE(accessible->actionInterface());
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Space leaves that clip out; the focus stays, on the clip now in its place.
    QTest::keyClick(button, Qt::Key_Space);
    settle();
    EXPECT_EQ(sheet.model().order(), (QList<QUuid>{ids[0], ids[2]}));
    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(list->currentRow(), 1);
    // A masked clip is named by its place alone.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Leave out clip 2"));

    // A screen reader's press does what a click does; with one clip left
    // the button is off and the focus is back on the order.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press shows the button down for a moment first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.model().order().size() == 1; }, 5000));
    EXPECT_EQ(sheet.model().order(), QList<QUuid>{ids[0]});
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), button);
}

TEST_F(PasteViewsTest, CombineSheetGalleryWithTheLeaveOutButtonFocused)
{
    const QList<QUuid> ids = addClips();
    const QStringList paths = gallery::renderFocusedBoth(
        QStringLiteral("combine-leave-out-focused"),
        [&] { return new CombineSheet(sheetDeps(), ids, CombineSheetModel::Mode::stack); },
        [](QWidget* window) {
            auto* sheet = static_cast<CombineSheet*>(window);
            sheet->orderList()->setCurrentRow(1);
            return sheet->leaveOutButton();
        });
    EXPECT_TRUE(gallery::checkPictures(paths));
}

TEST_F(PasteViewsTest, PickerOpensWithTheCursorInItsSearch)
{
    AppPickerSheet sheet(AppRulesPage::pickerTitle(), AppRulesPage::pickerSubtitle(), {}, {}, *provider);
    ASSERT_TRUE(showActive(sheet));
    EXPECT_EQ(QApplication::focusWidget(), sheet.searchField());
    QTest::keyClicks(QApplication::focusWidget(), "calc");
    EXPECT_EQ(sheet.searchField()->text(), QStringLiteral("calc"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->hasLoaded(); }, 5000));
    settle();
    pindra::test::expectKeyboardWalk(&sheet);
}
