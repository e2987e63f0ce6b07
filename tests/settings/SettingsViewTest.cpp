/*
 * Drives the real settings widgets with clicks, keys and wheel turns, and checks what reaches the
 * preferences, the clipboard manager and the hot keys. SettingsViewTest owns the services, mostly
 * fakes, and makeView() hands them to a new view, as a window or embedded. A view reads the stored
 * pane when it is built, so tests write "settings.tab" first. Panes can be rebuilt after a change,
 * so widgets are often looked up again, and waits let queued work finish. Several tests also
 * render pictures through the gallery helpers.
 */
#include "settings/views/SettingsView.h"

#include "shell/InstalledApps.h"
#include "backup/BackupPrompts.h"
#include "backup/CloudBackup.h"
#include "backup/views/CloudBackupSection.h"
#include "paste/AppRuleStore.h"
#include "snippets/SnippetStore.h"
#include "shell/LaunchAtLoginManager.h"
#include "shell/ShortcutRegistrar.h"
#include "shell/UpdateController.h"
#include "core/PrivacySettings.h"
#include "settings/EraseAllData.h"
#include "settings/FeedbackForm.h"
#include "settings/FeedbackSender.h"
#include "ui/AppIcon.h"
#include "settings/views/AppearanceCard.h"
#include "ui/SharedAppearanceGuard.h"
#include "ui/ConfirmationDriver.h"
#include "ui/DSButtons.h"
#include "ui/DSDropDown.h"
#include "settings/views/FeedbackSections.h"
#include "settings/views/HistoryLimitControl.h"
#include "settings/views/IgnoreAppsDialog.h"
#include "settings/views/SettingsSidebar.h"
#include "settings/views/ShortcutRecorderDialog.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/HistoryFixture.h"
#include "support/KeyboardWalk.h"
#include "ui/Gallery.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include "support/Wheel.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Holds the services a view works with, so they outlive the views that the tests create as locals.
// Members are built in declaration order, and some need an earlier one: registrar takes keys,
// launch takes loginItem, and apps takes workspace and the path of appsFolder.
class SettingsViewTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        preferences.setValue(u"hasCompletedOnboarding"_s, true);
        privacy = &privacySettings;
        manager = makeManager();
        registrar.setStore(manager.get());
        registrar.registerHotKeys();
    }

    // Returns a new view that the caller has to own. Services are filled in at each call, so a
    // test that changes a field such as desktop must do so before calling. With embedded false the
    // view acts as a window of its own.
    SettingsView* makeView(bool embedded = true)
    {
        SettingsView::Services services{*manager, preferences, notifications, privacySettings, registrar,
                                        launch,   apps,        updates,       feedback,        clock};
        services.authenticator = &authenticator;
        services.hotKeys = &keys;
        services.keyboardSettings = KeyboardSettingsCommand{u"/usr/bin/gnome-control-center"_s, {u"keyboard"_s}};
        // Records the program's name where the application would start it, so no test opens the
        // desktop's real settings.
        services.startProgram = [this](const KeyboardSettingsCommand& command) { started << command.program; };
        services.desktop = desktop;
        return new SettingsView(std::move(services), embedded);
    }

    // Finds a descendant of root by the name a screen reader would give it, and so checks that
    // name along the way. The first match wins and a missing one gives null. It is static so that
    // lambdas without a capture can use it.
    template <typename T> static T* findNamed(QWidget* root, const QString& accessibleName)
    {
        for (T* widget : root->findChildren<T*>()) {
            if (widget->accessibleName() == accessibleName)
                return widget;
        }
        return nullptr;
    }

    PrivacySettings privacySettings{preferences};
    FakeHotKeys keys;
    ShortcutRegistrar registrar{keys, preferences, notifications};
    FakeLoginItem loginItem;
    LaunchAtLoginManager launch{loginItem};
    FakeWorkspace workspace;
    // Empty unless a test writes an application's entry into it.
    QTemporaryDir appsFolder;
    InstalledAppsProvider apps{workspace, {appsFolder.path()}, u"en"_s};
    UpdateController updates;
    FeedbackSender feedback{preferences, {QUrl(u"https://backend.invalid/"_s), {}}, u"2.4"_s, u"12.0.0"_s};
    std::unique_ptr<ClipboardManager> manager;
    QStringList started;
    compositor_bindings::Desktop desktop = compositor_bindings::Desktop::other;
};

TEST_F(SettingsViewTest, TheStoredPaneOpensAndChoosingAnotherStoresIt)
{
    // The pane is written before the view exists, because the view opens on what is stored.
    preferences.setValue(u"settings.tab"_s, u"feedback"_s);
    std::unique_ptr<SettingsView> view(makeView());
    EXPECT_TRUE(view->paneContent()->findChild<FeedbackSections*>());
    auto* sidebar = static_cast<SettingsSidebar*>(view->sidebar());
    EXPECT_TRUE(sidebar->row(SettingsPane::feedback)->isChecked());

    // The click goes through the sidebar row, so this covers the whole path: row, stored pane,
    // then the new content.
    QTest::mouseClick(sidebar->row(SettingsPane::history), Qt::LeftButton);
    EXPECT_EQ(preferences.text(u"settings.tab"_s), u"history"_s);
    EXPECT_TRUE(view->paneContent()->findChild<HistoryLimitControl*>());
    // Clicking the selected row keeps it selected.
    QTest::mouseClick(sidebar->row(SettingsPane::history), Qt::LeftButton);
    EXPECT_TRUE(sidebar->row(SettingsPane::history)->isChecked());
}

// Nothing is waited for between the write and the checks. The view has to follow the preference
// within setValue() itself, without being activated again or the event loop running.
TEST_F(SettingsViewTest, APaneChosenElsewhereShowsAtOnceInAnActiveWindow)
{
    std::unique_ptr<SettingsView> view(makeView(false));
    view->show();
    QApplication::setActiveWindow(view.get());
    // "Send Feedback…" from the tray writes the pane while the window is in front.
    preferences.setValue(u"settings.tab"_s, u"feedback"_s);
    EXPECT_EQ(view->pane(), SettingsPane::feedback);
    EXPECT_TRUE(view->paneContent()->findChild<FeedbackSections*>());
    EXPECT_TRUE(static_cast<SettingsSidebar*>(view->sidebar())->row(SettingsPane::feedback)->isChecked());
}

TEST_F(SettingsViewTest, ThePrivacyPaneFollowsTheScanAndTheIgnoredAppsChangedElsewhere)
{
    // The entry must be complete and closed before the window is shown, since showing it starts
    // the scan. The file name without ".desktop" is the identifier that gets ignored below.
    QFile entry(appsFolder.filePath(u"org.example.Notes.desktop"_s));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Notes\n");
    entry.close();
    manager->setExcludedBundleIDs({u"org.example.Notes"_s});
    preferences.setValue(u"settings.tab"_s, u"privacy"_s);
    std::unique_ptr<SettingsView> view(makeView(false));
    view->show();
    // The scan the window starts names the application when it ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return findNamed<QWidget>(view->paneContent(), u"Notes"_s) != nullptr; }, 5000));
    // Once the name is known, the row must no longer be called by its identifier.
    EXPECT_EQ(findNamed<QWidget>(view->paneContent(), u"org.example.Notes"_s), nullptr);
    // Ignored from another place (the rules page): listed at once.
    manager->setExcludedBundleIDs({u"org.example.Notes"_s, u"org.example.Other"_s});
    // No entry exists for this second application, so its row carries the identifier as its name.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return findNamed<QWidget>(view->paneContent(), u"org.example.Other"_s) != nullptr; }, 2000));
}

// A window and an embedded page are open on the same manager and preferences. A change made in
// one, or directly in the manager, has to show in the other.
TEST_F(SettingsViewTest, PickersFollowValuesChangedInTheOtherSettingsView)
{
    preferences.setValue(u"settings.tab"_s, u"history"_s);
    std::unique_ptr<SettingsView> window(makeView(false));
    std::unique_ptr<SettingsView> page(makeView(true));
    window->show();
    page->show();
    auto* control = page->paneContent()->findChild<HistoryLimitControl*>();
    ASSERT_TRUE(control);
    // Index 3 of the slider is the step of 1000 clips.
    control->slider()->setValue(3);
    ASSERT_EQ(manager->historyLimit(), 1000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up on each try, as following the change may replace the pane and with it the
            // control.
            auto* followed = window->paneContent()->findChild<HistoryLimitControl*>();
            return followed && followed->slider()->value() == 3;
        },
        2000));

    window->selectPane(SettingsPane::shortcuts);
    page->selectPane(SettingsPane::shortcuts);
    const auto pickerText = [](SettingsView* view) {
        auto* picker = findNamed<QComboBox>(view->paneContent(), u"Cursor popup"_s);
        return picker ? picker->currentText() : QString();
    };
    // pickerText() gives an empty string when the picker is missing. Checking that first separates
    // a wrong name from a picker that does not follow.
    ASSERT_FALSE(pickerText(window.get()).isEmpty());
    pindra::setShortcut(*manager, u"cmd_opt_v"_s, ShortcutAction::cursorHUD);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pickerText(window.get()) == u"Alt+Super+V"_s; }, 2000));
    // Not waited for: the wait on the window ran the event loop, so the page has had its turn as
    // well.
    EXPECT_EQ(pickerText(page.get()), u"Alt+Super+V"_s);
}

// A hidden pane is built again for a change it shows, and only then: the
// dashboard's own bookkeeping (an introduction seen, list or grid) keeps it.
TEST_F(SettingsViewTest, AHiddenPaneIsBuiltAgainOnlyForAChangeItShows)
{
    preferences.setValue(u"settings.tab"_s, u"general"_s);
    std::unique_ptr<SettingsView> view(makeView());
    view->show();
    const auto soundsOn = [&] {
        auto* toggle = findNamed<QAbstractButton>(view->paneContent(), u"Play sound effects"_s);
        return toggle && toggle->isChecked();
    };
    // The sounds are on without a stored value, so storing false further down is a real change.
    ASSERT_TRUE(soundsOn());

    view->hide();
    // A QPointer turns null when its widget is deleted. A rebuilt pane that happened to get the
    // same address would pass a plain pointer comparison, but not this one.
    const QPointer<QWidget> built = view->paneContent();
    preferences.setValue(u"featureIntro.seen.snippets"_s, true);
    preferences.setValue(u"isGridView"_s, true);
    view->show();
    // Gives a rebuild that was merely queued the chance to happen, so that it cannot slip past the
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(built && view->paneContent() == built);

    view->hide();
    preferences.setValue(u"playSounds"_s, false);
    view->show();
    // Checked straight after show(), so the rebuild has to be done by then and the old state is
    // never seen.
    EXPECT_FALSE(soundsOn());
}

// The Keyboard Shortcuts pickers are the design system's drop-downs: named
// by their row's label with the shortcut as their value, showing a ring
// when tabbed to, opened and chosen from the keyboard. "Custom…" opens the
// recorder and the shortcut shown stays until one is saved.
TEST_F(SettingsViewTest, ShortcutPickersAreDropDownsChosenFromTheKeyboard)
{
    const struct {
        const char* label;
        ShortcutAction action;
    } rows[] = {
        {"Cursor popup", ShortcutAction::cursorHUD},
        {"Tray popover", ShortcutAction::menuBarPopover},
        {"Pause capture", ShortcutAction::incognito},
    };
    preferences.setValue(u"settings.tab"_s, u"shortcuts"_s);
    std::unique_ptr<SettingsView> view(makeView(false));
    view->show();
    // Keyboard focus needs an active window. The test waits for it here, or the focus checks in
    // the loop would fail for the wrong reason.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Another control in the same pane, for the focus to be on when the picker does not have it.
    // It is a lookup because the pane may be made again between uses.
    const auto away = [&] {
        return findNamed<QAbstractButton>(view->paneContent(), u"Paste recent clips by number"_s);
    };
    for (const auto& row : rows) {
        const QString label = QString::fromLatin1(row.label);
        SCOPED_TRACE(row.label);
        QCoreApplication::processEvents();
        // Found again after each choice: the pane may be made again.
        const auto picker = [&] { return findNamed<DSDropDown>(view->paneContent(), label); };
        ASSERT_TRUE(picker()) << "no drop-down named by its label";
        const QString shown = picker()->currentText();
        ASSERT_FALSE(shown.isEmpty());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(picker());
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::ComboBox);
        EXPECT_EQ(face->text(QAccessible::Name), label);
        // The value read aloud must be the text shown, while the name stays the row's label.
        // Otherwise the three pickers could not be told apart by ear.
        EXPECT_EQ(face->text(QAccessible::Value), shown);
        ASSERT_TRUE(away());
        EXPECT_TRUE(test::showsFocusWhenTabbedTo(picker(), away()));

        // Typing opens the menu on the matching item; Return takes it.
        picker()->setFocus(Qt::TabFocusReason);
        // "No" is enough to match "None", so Return stores "disabled", the identifier behind that
        // row.
        QTest::keyClicks(picker(), u"No"_s);
        ASSERT_TRUE(picker()->view()->isVisible()) << "the menu did not open";
        QTest::keyClick(picker()->view(), Qt::Key_Return);
        // The check is on the manager and not on the picker's own text, which could change without
        // the choice being stored.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pindra::shortcut(*manager, row.action) == u"disabled"_s; }, 2000));
        QCoreApplication::processEvents();
        ASSERT_TRUE(picker());
        EXPECT_EQ(picker()->currentText(), u"None"_s);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(picker())->text(QAccessible::Value), u"None"_s);

        // "Custom…", the last item, opens the recorder; nothing is stored.
        picker()->setFocus(Qt::TabFocusReason);
        // Down opens the menu, End goes to the last row whatever the number of presets, and Return
        // takes it.
        QTest::keyClick(picker(), Qt::Key_Down);
        ASSERT_TRUE(picker()->view()->isVisible());
        QTest::keyClick(picker()->view(), Qt::Key_End);
        QTest::keyClick(picker()->view(), Qt::Key_Return);
        ShortcutRecorderDialog* recorder = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The dialog is searched for among the view's children until it exists, since it
                // need not be open when the key press returns.
                recorder = view->findChild<ShortcutRecorderDialog*>();
                return recorder != nullptr;
            },
            2000));
        EXPECT_EQ(pindra::shortcut(*manager, row.action), u"disabled"_s);
        // "Custom…" is a command and not a value, so the picker has to go back to the current
        // shortcut and not keep showing the row just taken.
        EXPECT_EQ(picker()->currentText(), u"None"_s);
        // The recorder is closed and the view made active again, because the next row sends its
        // keys to a focused picker in this window.
        recorder->reject();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
}

TEST_F(SettingsViewTest, TheHistoryLimitControlWritesTheStoreAndFollowsIt)
{
    preferences.setValue(u"settings.tab"_s, u"history"_s);
    std::unique_ptr<SettingsView> view(makeView());
    auto* control = view->paneContent()->findChild<HistoryLimitControl*>();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->slider()->value(), 0);
    control->slider()->setValue(3);
    EXPECT_EQ(manager->historyLimit(), 1000);
    // The last chip is the unlimited one. It stores 0, and the slider has to move to index 6,
    // where 0 sits in the steps, not to index 0.
    control->chips().last()->click();
    EXPECT_EQ(manager->historyLimit(), 0);
    EXPECT_EQ(control->slider()->value(), 6);
    auto* keep = findNamed<QComboBox>(view.get(), u"Keep history for"_s);
    ASSERT_TRUE(keep);
    EXPECT_EQ(keep->currentText(), u"Unlimited"_s);
}

// Choosing an appearance card or a history-limit chip moves the rings, the
// fills and the title weights in a spring (the quick ease-out under reduced
// motion) to the new choice; a value set elsewhere, or by the slider, shows
// at once.
TEST_F(SettingsViewTest, ThemeCardsAndLimitChipsMoveToAChoiceInTheSpring)
{
    test::SharedAppearanceGuard shared;
    // True while a choice's look is under way with the expected timing. Checking isRunning() as
    // well matters, since a finished animation keeps its timing.
    const auto moving = [](ChoiceButton* choice, bool reduce) {
        const Animation& timing = choice->chosenLook().timing();
        return choice->chosenLook().isRunning() && (reduce ? test::isQuickEaseOut(timing) : test::isSpring(timing));
    };
    // Acts as a mouse user would: the window is active and the button focused for a mouse reason
    // before the click. Events are processed so that the animation has started when it is looked
    // at.
    const auto choose = [](ChoiceButton* choice) {
        QApplication::setActiveWindow(choice->window());
        choice->setFocus(Qt::MouseFocusReason);
        choice->click();
        QCoreApplication::processEvents();
    };
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "spring");
        shared.appearance.setReduceMotion(reduce);
        // The first round ends with the dark theme stored, so the starting choices are written
        // again for the second.
        preferences.setValue(u"themeMode"_s, u"system"_s);
        preferences.setValue(u"settings.tab"_s, u"general"_s);
        manager->setHistoryLimit(100);
        std::unique_ptr<SettingsView> view(makeView(false));
        view->show();
        QHash<QString, AppearanceCard*> cards;
        for (AppearanceCard* card : view->paneContent()->findChildren<AppearanceCard*>())
            cards.insert(card->mode(), card);
        ASSERT_EQ(cards.size(), 3);
        // chosenAmount() runs from 0 for a card not chosen to 1 for the chosen one.
        EXPECT_EQ(cards[u"system"_s]->chosenAmount(), 1);

        choose(cards[u"light"_s]);
        EXPECT_EQ(preferences.text(u"themeMode"_s), u"light"_s);
        EXPECT_TRUE(moving(cards[u"light"_s], reduce)) << "the new ring came in at once";
        EXPECT_TRUE(moving(cards[u"system"_s], reduce)) << "the old ring went at once";
        EXPECT_FALSE(cards[u"dark"_s]->chosenLook().isRunning());
        // finish() jumps to the end, so the final amounts can be checked without waiting for the
        // animation.
        for (AppearanceCard* card : cards)
            card->chosenLook().finish();
        EXPECT_EQ(cards[u"light"_s]->chosenAmount(), 1);
        EXPECT_EQ(cards[u"system"_s]->chosenAmount(), 0);
        EXPECT_TRUE(cards[u"light"_s]->isChecked());
        EXPECT_FALSE(cards[u"system"_s]->isChecked());
        // A second click on the chosen card keeps it chosen.
        choose(cards[u"light"_s]);
        EXPECT_TRUE(cards[u"light"_s]->isChecked());
        // A toggle would head for 0 on the second click. The target staying at 1 shows that the
        // look does not start to leave.
        EXPECT_EQ(cards[u"light"_s]->chosenLook().target(), 1);

        // A mode stored elsewhere shows at once.
        preferences.setValue(u"themeMode"_s, u"dark"_s);
        view->state().reload();
        QCoreApplication::processEvents();
        // The cards are collected again instead of using the hash from before, as the reload may
        // have replaced them.
        for (AppearanceCard* card : view->paneContent()->findChildren<AppearanceCard*>()) {
            EXPECT_FALSE(card->chosenLook().isRunning()) << card->mode().toStdString();
            EXPECT_EQ(card->chosenAmount(), card->mode() == u"dark"_s ? 1 : 0) << card->mode().toStdString();
        }

        view->selectPane(SettingsPane::history);
        QCoreApplication::processEvents();
        auto* control = view->paneContent()->findChild<HistoryLimitControl*>();
        ASSERT_TRUE(control);
        // The chips stand for 100, 500, 1000, 5000 and unlimited, so index 2 is 1000. The text is
        // checked next, which would show a change in that order.
        ChoiceButton* hundred = control->chips().first();
        ChoiceButton* thousand = control->chips().at(2);
        ASSERT_EQ(thousand->text(), u"1000"_s);
        choose(thousand);
        EXPECT_EQ(manager->historyLimit(), 1000);
        EXPECT_TRUE(moving(thousand, reduce));
        EXPECT_TRUE(moving(hundred, reduce));
        thousand->chosenLook().finish();
        hundred->chosenLook().finish();
        EXPECT_EQ(thousand->chosenAmount(), 1);
        EXPECT_EQ(hundred->chosenAmount(), 0);
        // The slider sets the limit without a spring.
        control->slider()->setValue(0);
        EXPECT_EQ(manager->historyLimit(), 100);
        EXPECT_FALSE(thousand->chosenLook().isRunning());
        EXPECT_FALSE(hundred->chosenLook().isRunning());
        EXPECT_EQ(hundred->chosenAmount(), 1);
        EXPECT_EQ(thousand->chosenAmount(), 0);
    }
}

// The three appearance cards are one radio group: one Tab stop (the chosen
// card), arrows move to the neighbour and choose it, and each reads as a
// radio button that is checked while chosen.
TEST_F(SettingsViewTest, AppearanceCardsAreOneRadioGroupForTheKeyboardAndScreenReaders)
{
    test::SharedAppearanceGuard shared;
    struct Case {
        const char* start;
        Qt::Key key;
        const char* chosen;
    };
    // The cards run system, light, dark and wrap at both ends: Right from dark gives system, and
    // Left from system gives dark. Down acts like Right, and Up like Left.
    const Case cases[] = {
        {"system", Qt::Key_Right, "light"}, {"light", Qt::Key_Right, "dark"}, {"dark", Qt::Key_Right, "system"},
        {"system", Qt::Key_Left, "dark"},   {"dark", Qt::Key_Left, "light"},  {"light", Qt::Key_Down, "dark"},
        {"light", Qt::Key_Up, "system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + QKeySequence(c.key).toString().toStdString());
        preferences.setValue(u"themeMode"_s, QString::fromLatin1(c.start));
        preferences.setValue(u"settings.tab"_s, u"general"_s);
        std::unique_ptr<SettingsView> view(makeView(false));
        view->show();
        QApplication::setActiveWindow(view.get());
        QHash<QString, AppearanceCard*> cards;
        for (AppearanceCard* card : view->paneContent()->findChildren<AppearanceCard*>())
            cards.insert(card->mode(), card);
        ASSERT_EQ(cards.size(), 3);
        // The first Tab stop after the cards, used to enter the group backwards and to see where
        // Tab leaves it.
        auto* tray = findNamed<QAbstractButton>(view.get(), u"Show in tray"_s);
        ASSERT_TRUE(tray);

        // Shift+Tab from the first control after the cards lands on the
        // chosen card; Tab from there leaves the group.
        tray->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tray, Qt::Key_Backtab, Qt::ShiftModifier);
        AppearanceCard* start = cards[QString::fromLatin1(c.start)];
        // Had every card been a Tab stop, Shift+Tab would land on the last card, dark, whichever
        // one is chosen.
        ASSERT_EQ(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), tray);
        QTest::keyClick(tray, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), start);

        QTest::keyClick(start, c.key);
        QCoreApplication::processEvents();
        AppearanceCard* chosen = cards[QString::fromLatin1(c.chosen)];
        EXPECT_EQ(preferences.text(u"themeMode"_s), QString::fromLatin1(c.chosen));
        // An arrow key moves the focus along with the choice, and both are checked, since either
        // could change without the other.
        EXPECT_EQ(QApplication::focusWidget(), chosen);
        // Counts the cards that accept Tab focus after the move. The old card has to give it up as
        // the new one takes it, or the count would be 2.
        int stops = 0;
        for (AppearanceCard* card : cards) {
            stops += (card->focusPolicy() & Qt::TabFocus) ? 1 : 0;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
            ASSERT_TRUE(face);
            EXPECT_EQ(face->role(), QAccessible::RadioButton);
            EXPECT_EQ(face->text(QAccessible::Name), card->text() + u" appearance"_s);
            EXPECT_TRUE(face->state().checkable);
            EXPECT_EQ(bool(face->state().checked), card == chosen) << card->mode().toStdString();
        }
        EXPECT_EQ(stops, 1) << "the group is one Tab stop";
        QTest::keyClick(chosen, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), tray) << "Tab leaves the group from the newly chosen card";
    }
}

TEST_F(SettingsViewTest, TheWheelScrollsEveryPanePastItsPickersAndSliders)
{
    // "Keep history for" turned to a month by a passing wheel deletes clips.
    manager->setHistoryDays(0);
    manager->setHistoryLimit(0);
    std::unique_ptr<SettingsView> view(makeView());
    // Short enough that every pane scrolls.
    view->resize(720, 300);
    view->show();
    int tried = 0;
    // The same view goes through all panes, with the zero values set at the start still in place
    // for the checks at the end.
    for (const SettingsPane pane : settings_pane::allCases()) {
        SCOPED_TRACE(settings_pane::rawValue(pane).toStdString());
        view->selectPane(pane);
        QCoreApplication::processEvents();
        // Returns how many controls it tried. The sum guards against a search that finds none, in
        // which case the loop would pass without testing a thing.
        tried += test::expectWheelScrollsPastControls(*view->paneContent());
    }
    // The history pane's two pickers and slider, the feedback category.
    EXPECT_GE(tried, 4);
    // Zero is unlimited for both settings, so a wheel turn that reached a picker or the slider
    // would have stored another value here.
    EXPECT_EQ(manager->historyDays(), 0);
    EXPECT_EQ(manager->historyLimit(), 0);
}

// The panes scroll under the design system's slim bar, not the style's
// bar with arrow buttons.
TEST_F(SettingsViewTest, PanesScrollUnderTheSlimBar)
{
    std::unique_ptr<SettingsView> view(makeView());
    view->resize(720, 300);
    view->show();
    QCoreApplication::processEvents();
    // Found by object name, because a pane may contain scroll areas of its own.
    auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("SettingsPaneScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The style is asked for the arrow buttons' rectangles with the bar's own state. An empty
    // rectangle means that the style leaves no room for the button, which is stricter than not
    // seeing it drawn.
    QStyleOptionSlider option;
    option.initFrom(bar);
    for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
        EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
    EXPECT_LE(bar->width(), 10);
}

// Goes through the dialogs twice: once cancelled with Return, so no password is asked for, and
// once confirmed but refused by the authenticator. The limit of 500 must survive both.
TEST_F(SettingsViewTest, EraseAllDataAsksThenErasesOnlyWithThePassword)
{
    preferences.setValue(u"settings.tab"_s, u"history"_s);
    manager->setHistoryLimit(500);
    std::unique_ptr<SettingsView> view(makeView());
    // Return cancels: nothing is asked for, nothing erased.
    view->eraseFlow().requestConfirmation();
    test::expectReturnCancels(view->alert(), u"Erase All Data"_s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->eraseFlow().isConfirming());
    EXPECT_TRUE(authenticator.reasons.isEmpty());
    EXPECT_EQ(manager->historyLimit(), 500);

    view->eraseFlow().requestConfirmation();
    ASSERT_TRUE(view->alert());
    EXPECT_EQ(view->alert()->text(), u"Reset All Pindra Data?"_s);
    // The answer is prepared before the confirmation is accepted, since accepting it leads
    // straight to the password request.
    authenticator.nextAnswer = FakeAuthenticator::failure(Authenticator::cancelled);
    ASSERT_TRUE(test::answerConfirmation(view->alert(), u"Erase All Data"_s));
    // The failure is shown in a new alert that takes the place of the confirmation. alert() may be
    // null for a moment in between, so it is tested before its text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->alert() && view->alert()->text() == u"Reset Failed"_s; }, 2000));
    EXPECT_EQ(manager->historyLimit(), 500);
    EXPECT_EQ(view->alert()->informativeText(), u"not authenticated"_s);
}

// Follows a combination through the dialog, from the key event to the registered hot key. Code 40
// is given the letter K here, so Ctrl+Alt+K is stored as custom_40_6144, where 6144 is 4096 for
// Ctrl plus 2048 for Alt.
TEST_F(SettingsViewTest, RecorderSavesAPressedCombination)
{
    keys.layout = {{40, u"k"_s}};
    ShortcutRecorderDialog dialog(ShortcutAction::incognito, {*manager, registrar, {}, &keys}, &keys);
    dialog.show();
    // Showing the dialog starts the recording, which has already released the hot keys.
    EXPECT_TRUE(keys.held().isEmpty());
    QTest::keyClick(&dialog, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dialog.keyBoxText(), u"Ctrl+Alt+K"_s);
    ASSERT_TRUE(dialog.saveButton()->isEnabled());
    // A screen reader finds the focused box with the keys and the hint.
    QApplication::setActiveWindow(&dialog);
    QWidget* focused = QApplication::focusWidget();
    // The focus must be inside the dialog and on something a screen reader can read, or the
    // captured keys would go unannounced.
    ASSERT_TRUE(focused && dialog.isAncestorOf(focused));
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(focused);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->state().focused);
    EXPECT_EQ(box->text(QAccessible::Name), u"Ctrl+Alt+K"_s);
    EXPECT_TRUE(box->text(QAccessible::Description).contains(ShortcutRecorder::instructions()));
    // Return goes to the recorder, not to "Save": a press without a modifier.
    QTest::keyClick(&dialog, Qt::Key_Return);
    // The stored default shows that Return did not press "Save". It also counted as a refused
    // press, which is why the button is disabled and the combination has to be pressed again
    // below.
    EXPECT_EQ(pindra::shortcut(*manager, ShortcutAction::incognito), u"shift_opt_i"_s);
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    dialog.saveButton()->click();
    EXPECT_EQ(pindra::shortcut(*manager, ShortcutAction::incognito), u"custom_40_6144"_s);
    EXPECT_FALSE(dialog.isVisible());
    // Closing the dialog must register the hot keys again, or the shortcuts would stay dead after
    // recording.
    EXPECT_FALSE(keys.held().isEmpty());
}

// An empty message cannot be sent, so the button starts disabled and typing enables it. The result
// comes in later, and the message stays in the editor after the failure so that the user can still
// copy it.
TEST_F(SettingsViewTest, FeedbackWithoutABackendShowsTheNotSetUpMessage)
{
    preferences.setValue(u"settings.tab"_s, u"feedback"_s);
    std::unique_ptr<SettingsView> view(makeView());
    auto* sections = view->paneContent()->findChild<FeedbackSections*>();
    ASSERT_TRUE(sections);
    EXPECT_FALSE(sections->sendButton()->isEnabled());
    sections->messageEditor()->setPlainText(u"Lovely app"_s);
    ASSERT_TRUE(sections->sendButton()->isEnabled());
    sections->sendButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sections->form().result().has_value(); }, 2000));
    EXPECT_EQ(sections->form().result()->text, u"Feedback can’t be received right now. Please email us instead."_s);
    EXPECT_EQ(sections->messageEditor()->toPlainText(), u"Lovely app"_s);
}

// Answers the backup's questions without a dialog: the same password whatever is asked, and no to
// a deletion.
class OnePassword final : public BackupPrompts {
public:
    std::optional<QString> askBackupPassword(const QString&, const QString&, bool) override
    {
        return u"a long enough password"_s;
    }
    bool confirmBackupDeletion(const QString&, const QString&) override { return false; }
};

// The History & Storage pane hosts the backup section only in builds
// configured with PINDRA_CLOUD_BACKUP=ON, and there the section runs the flows.
TEST_F(SettingsViewTest, HistoryPaneOffersTheBackupOnlyWhenTheBuildSwitchesItOn)
{
    SnippetStore snippets({preferences, secureStore, scheduler, executor, clock, storeFolder()});
    AppRuleStore rules(preferences, *manager);
    QTemporaryDir cloud;
    OnePassword prompts;
    // Backup work queued on this executor stays there until runAll(), so the test decides when it
    // happens.
    ManualExecutor worker;
    CloudBackup backup({.preferences = preferences,
                        .secrets = secrets,
                        .prompts = prompts,
                        .clock = clock,
                        .worker = worker,
                        .stores = {manager.get(), &snippets, &rules},
                        .secureStore = &secureStore,
                        .cloudFolder = cloud.path(),
                        .deriveKey = [](const QString& password, const QByteArray& salt) {
                            // PBKDF2 with two rounds, so that deriving a key takes next to no
                            // time. The length is still the one BackupFiles uses.
                            return BackupFiles::pbkdf2Sha256(password.toUtf8(), salt, 2, BackupFiles::kKeySize);
                        }});
    preferences.setValue(u"settings.tab"_s, u"history"_s);
    // Filled in by hand because makeView() sets no cloudBackup. The view is a local declared after
    // the backup, so it is destroyed before the backup it refers to.
    SettingsView::Services services{*manager, preferences, notifications, privacySettings, registrar,
                                    launch,   apps,        updates,       feedback,        clock};
    services.cloudBackup = &backup;
    SettingsView view(std::move(services), true);
    auto* section = view.paneContent()->findChild<CloudBackupSection*>();
    // With the feature off, the section must be missing even though a backup was handed in, and
    // the rest of the test has nothing to work on.
    if (!CloudBackup::isFeatureEnabled) {
        EXPECT_EQ(section, nullptr);
        return;
    }
    ASSERT_NE(section, nullptr);
    gallery::renderBoth(
        u"settings-history-backup"_s,
        [&] {
            // The gallery needs views of its own, so the factory fills in the services again on
            // each call. The first set was moved into the view above.
            SettingsView::Services withBackup{*manager, preferences, notifications, privacySettings, registrar,
                                              launch,   apps,        updates,       feedback,        clock};
            withBackup.cloudBackup = &backup;
            return new SettingsView(std::move(withBackup), true);
        },
        QSize(760, 820), [](QWidget*) { QTest::qWait(50); }, gallery::Settle::byPrepare);
    section->backupSwitch()->click();
    // The flow passes between the worker, the event loop and the executor, each step queuing the
    // next. Several rounds let it reach the end, and the fixed number keeps a stuck flow from
    // hanging the test.
    for (int round = 0; round < 5; ++round) {
        worker.runAll();
        QCoreApplication::processEvents();
        executor.runAll();
    }
    EXPECT_TRUE(backup.isEnabled());
    EXPECT_TRUE(section->hasBackup());
}

// Desktop entries of three applications in a folder of the test's own.
class IgnoreAppsTest : public SettingsViewTest {
protected:
    // The base SetUp comes first, as it makes the manager that the dialogs need. Loading runs in
    // the background, so the wait makes sure that the tests start with a full list.
    void SetUp() override
    {
        SettingsViewTest::SetUp();
        const std::pair<const char*, const char*> entries[] = {{"org.mozilla.firefox", "Firefox"},
                                                               {"org.gnome.TextEditor", "Text Editor"},
                                                               {"org.keepassxc.KeePassXC", "KeePassXC"}};
        for (const auto& [id, name] : entries) {
            QFile file(folder.filePath(QString::fromLatin1(id) + u".desktop"_s));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + "\nExec=true\n");
        }
        scanned.load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return scanned.hasLoaded(); }, 5000));
    }

    // The names in the order of the rows, and so after sorting and filtering.
    QStringList listed(IgnoreAppsDialog& dialog)
    {
        QStringList names;
        for (int i = 0; i < dialog.list()->count(); ++i)
            names << dialog.list()->item(i)->text();
        return names;
    }

    QTemporaryDir folder;
    // A provider separate from the base's apps, whose folder stays empty here. folder must stay
    // above it, because its path is read when this member is built.
    InstalledAppsProvider scanned{workspace, {folder.path()}, u"en"_s};
    // The dialog writes its search text back here, so a dialog opened later starts with the same
    // filter. It has to outlive the dialogs.
    QString search;
};

TEST_F(IgnoreAppsTest, SheetListsSearchesAndIgnoresApps)
{
    manager->setExcludedBundleIDs({u"org.keepassxc.KeePassXC"_s});
    IgnoreAppsDialog dialog(*manager, scanned, search, {});
    // Sorted by name: the entries were written with Text Editor before KeePassXC.
    EXPECT_EQ(listed(dialog), (QStringList{u"Firefox"_s, u"KeePassXC"_s, u"Text Editor"_s}));
    EXPECT_EQ(dialog.list()->item(1)->checkState(), Qt::Checked);
    // Ticking a row changes the manager at once, with no button to confirm.
    dialog.list()->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(manager->excludedBundleIDs().contains(u"org.mozilla.firefox"_s));
    // The match is in the identifier, org.gnome.TextEditor, and ignores case. The name "Text
    // Editor" does not contain the text.
    dialog.searchField()->setText(u"GNOME"_s);
    EXPECT_EQ(listed(dialog), (QStringList{u"Text Editor"_s}));
    EXPECT_EQ(search, u"GNOME"_s);
    // No application matches, and the text carries over through search, so the new dialogs made
    // for the picture open on the empty list.
    dialog.searchField()->setText(u"zzz"_s);
    gallery::renderBoth(
        u"settings-ignore-apps-empty"_s, [&] { return new IgnoreAppsDialog(*manager, scanned, search, {}); }, {}, {},
        gallery::Settle::byPrepare);
    search.clear();
    gallery::renderBoth(
        u"settings-ignore-apps"_s, [&] { return new IgnoreAppsDialog(*manager, scanned, search, {}); }, {}, {},
        gallery::Settle::byPrepare);
}

// An ignored app's row ticks the design system's accent box; the others
// show an empty one, in either appearance.
TEST_F(IgnoreAppsTest, RowsTickTheDesignSystemsCheckBox)
{
    manager->setExcludedBundleIDs({u"org.keepassxc.KeePassXC"_s});
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        SCOPED_TRACE(appearance.toStdString());
        IgnoreAppsDialog dialog(*manager, scanned, search, {});
        setWidgetAppearance(dialog, appearance);
        dialog.resize(480, 420);
        dialog.show();
        QCoreApplication::processEvents();
        QListWidget* list = dialog.list();
        const QImage picture = list->viewport()->grab().toImage();
        // Resolved for the appearance under test, as the comparison below needs the exact colour
        // that was painted.
        const QColor accent = Color::dsAccent().resolved(appearance);
        // Counts exact accent pixels in the first 40 columns of a row, where the box is. Blended
        // edge pixels do not count, so the check asks for more than 100 and not for an exact area.
        const auto accentPixels = [&](int row) {
            const QRect rect = list->visualItemRect(list->item(row));
            int count = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x < rect.left() + 40; ++x)
                    count += picture.pixelColor(x, y) == accent;
            }
            return count;
        };
        ASSERT_EQ(listed(dialog), (QStringList{u"Firefox"_s, u"KeePassXC"_s, u"Text Editor"_s}));
        EXPECT_GT(accentPixels(1), 100);
        // Zero also rules out an outline or a highlight in the accent colour on the rows that are
        // not ignored.
        EXPECT_EQ(accentPixels(0), 0);
        EXPECT_EQ(accentPixels(2), 0);
    }
}

// The window follows the stored theme from the moment it is built and changes within
// applyThemeMode(). It also sets a minimum size of 720 by 520, while the embedded view leaves the
// size to its host.
TEST_F(SettingsViewTest, TheWindowTakesItsAppearanceFromThemeModeAndTheEmbeddedViewDoesNot)
{
    preferences.setValue(u"themeMode"_s, u"dark"_s);
    std::unique_ptr<SettingsView> window(makeView(false));
    EXPECT_EQ(appearanceName(window.get()), darkAppearanceName);
    EXPECT_EQ(window->minimumSize(), QSize(720, 520));
    window->state().applyThemeMode(u"light"_s);
    EXPECT_EQ(appearanceName(window.get()), lightAppearanceName);
    std::unique_ptr<SettingsView> embedded(makeView(true));
    EXPECT_EQ(embedded->minimumSize(), QSize(0, 0));
}

TEST_F(SettingsViewTest, AFoundUpdateBadgesTheSidebarAndOffersUpdateNow)
{
    preferences.setValue(u"settings.tab"_s, u"about"_s);
    std::unique_ptr<SettingsView> view(makeView());
    auto* sidebar = static_cast<SettingsSidebar*>(view->sidebar());
    EXPECT_EQ(sidebar->row(SettingsPane::about)->badge(), std::nullopt);
    updates.didFindValidUpdate(u"2.0"_s);
    // The version is not there as soon as the update is reported, so the badge is read after the
    // wait. It is checked on the same sidebar row as before, which has to change in place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates.availableVersion().has_value(); }, 2000));
    EXPECT_EQ(sidebar->row(SettingsPane::about)->badge(), u"1"_s);
    EXPECT_EQ(sidebar->row(SettingsPane::general)->badge(), std::nullopt);
    bool updateNow = false;
    for (QAbstractButton* button : view->paneContent()->findChildren<QAbstractButton*>())
        updateNow |= button->text() == u"Update Now"_s;
    EXPECT_TRUE(updateNow);
    gallery::renderBoth(
        u"settings-about-update"_s, [this] { return makeView(); }, QSize(760, 560), [](QWidget*) { QTest::qWait(50); },
        gallery::Settle::byPrepare);
}

// Where the desktop gives no global keys, the shortcuts pane shows the lines
// that bind them in the desktop found, and no shortcut as taken.
TEST_F(SettingsViewTest, WithoutGlobalKeysTheShortcutsPaneShowsTheDesktopsBindings)
{
    preferences.setValue(u"settings.tab"_s, u"shortcuts"_s);
    keys.available = false;
    // SetUp has already registered the keys while they were available. Registering again is what
    // makes the registrar notice that they are not.
    registrar.registerHotKeys();
    // Set before makeView(), which copies it into the services.
    desktop = compositor_bindings::Desktop::sway;
    std::unique_ptr<SettingsView> view(makeView());
    auto* lines = view->paneContent()->findChild<QPlainTextEdit*>(u"desktopBindingLines"_s);
    ASSERT_TRUE(lines);
    const QString text = lines->toPlainText();
    EXPECT_EQ(text, registrar.desktopBindingLines(desktop).join(u'\n'));
    // These are sway's words for the cursor popup's default: Mod4 is Super, so cmd_shift_v becomes
    // Shift+Mod4+v.
    EXPECT_TRUE(text.startsWith(u"bindsym Shift+Mod4+v exec gdbus call"_s)) << text.toStdString();
    EXPECT_TRUE(lines->isReadOnly());
    // Read-only text still has to take the focus, or it could not be selected and copied from the
    // keyboard.
    EXPECT_NE(lines->focusPolicy(), Qt::NoFocus);
    for (QLabel* label : view->paneContent()->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(u"taken"_s)) << label->text().toStdString();

    keys.available = true;
    registrar.registerHotKeys();
    std::unique_ptr<SettingsView> withKeys(makeView());
    EXPECT_FALSE(withKeys->paneContent()->findChild<QPlainTextEdit*>(u"desktopBindingLines"_s));

    // The actions on selected text are bound in the desktop either way.
    for (SettingsView* shown : {view.get(), withKeys.get()}) {
        auto* services = shown->paneContent()->findChild<QPlainTextEdit*>(u"serviceBindingLines"_s);
        ASSERT_TRUE(services);
        // Compared for both views, as the lines for selected text must not depend on whether
        // global keys are available. KEYS is left in them for the user to replace.
        EXPECT_EQ(services->toPlainText(), compositor_bindings::serviceLines(desktop).join(u'\n'));
        EXPECT_EQ(services->toPlainText().count(u"bindsym KEYS exec gdbus call"_s), 3);
        EXPECT_TRUE(services->isReadOnly());
    }

    // A desktop that binds the keys itself (the portal) says which it chose.
    keys.desktopTriggers.insert(1, u"Meta+Alt+V"_s);
    Q_EMIT keys.desktopAnswered();
    std::unique_ptr<SettingsView> bound(makeView());
    bool shown = false;
    for (QWidget* widget : bound->paneContent()->findChildren<QWidget*>())
        shown |= widget->accessibleName().contains(u"Cursor popup: the desktop runs it with Meta+Alt+V."_s);
    EXPECT_TRUE(shown);
}

// Renders the panes and several special states. Besides needing them to build and settle, it
// checks that the pictures of the panes got a path. States are changed step by step on one
// fixture, so the order of the blocks matters.
TEST_F(SettingsViewTest, GalleryOfEveryPane)
{
    // No desktop entries are written in this test, so both applications are shown by identifier.
    manager->setExcludedBundleIDs({u"org.keepassxc.KeePassXC"_s, u"com.example.Unknown"_s});
    // Gives code 8 its letter, which the recorder picture near the end needs to show Ctrl+C.
    keys.layout = {{8, u"c"_s}};
    // Pindra's own icon, as the application sets it, in the Updates card.
    const QIcon previousIcon = QGuiApplication::windowIcon();
    QGuiApplication::setWindowIcon(AppIcon::icon());
    // The window icon belongs to the whole process, so it is put back however the test ends, or
    // later tests would see it.
    const auto restoreIcon = qScopeGuard([&] { QGuiApplication::setWindowIcon(previousIcon); });
    // The form lays itself out once shown; the picture waits for that.
    const auto settle = [](QWidget*) { QTest::qWait(50); };
    for (const SettingsPane pane : settings_pane::allCases()) {
        preferences.setValue(u"settings.tab"_s, settings_pane::rawValue(pane));
        const QStringList written = gallery::renderBoth(
            u"settings-"_s + settings_pane::rawValue(pane), [this] { return makeView(); }, QSize(760, 640), settle,
            gallery::Settle::byPrepare);
        for (const QString& path : written)
            EXPECT_FALSE(path.isEmpty());
    }
    // The keyboard on the appearance cards and on a history limit chip.
    const auto focusedBy = [settle](auto pick) {
        return [settle, pick](QWidget* view) {
            QApplication::setActiveWindow(view->window());
            if (QWidget* target = pick(view))
                target->setFocus(Qt::TabFocusReason);
            settle(view);
        };
    };
    preferences.setValue(u"settings.tab"_s, u"general"_s);
    preferences.setValue(u"themeMode"_s, u"light"_s);
    gallery::renderBoth(
        u"settings-general-card-focused"_s, [this] { return makeView(); }, QSize(760, 400),
        focusedBy([](QWidget* view) -> QWidget* {
            for (AppearanceCard* card : view->findChildren<AppearanceCard*>()) {
                if (card->isChecked())
                    return card;
            }
            return nullptr;
        }),
        gallery::Settle::byPrepare);
    // Back to the system theme, so that the pictures that follow are not tied to light.
    preferences.setValue(u"themeMode"_s, u"system"_s);
    preferences.setValue(u"settings.tab"_s, u"history"_s);
    gallery::renderBoth(
        u"settings-history-chip-focused"_s, [this] { return makeView(); }, QSize(760, 400),
        focusedBy([](QWidget* view) -> QWidget* {
            auto* control = view->findChild<HistoryLimitControl*>();
            return control ? control->chips().first() : nullptr;
        }),
        gallery::Settle::byPrepare);
    preferences.setValue(u"settings.tab"_s, u"shortcuts"_s);
    gallery::renderBoth(
        u"settings-shortcuts-picker-focused"_s, [this] { return makeView(); }, QSize(760, 400),
        focusedBy([](QWidget* view) { return findNamed<DSDropDown>(view, u"Tray popover"_s); }),
        gallery::Settle::byPrepare);
    // Pause capture now asks for the cursor popup's default combination. Registering again makes
    // the two collide, which is the failure pictured here.
    pindra::setShortcut(*manager, u"cmd_shift_v"_s, ShortcutAction::incognito);
    registrar.registerHotKeys();
    gallery::renderBoth(
        u"settings-shortcuts-failure"_s, [this] { return makeView(); }, QSize(760, 560), settle,
        gallery::Settle::byPrepare);
    // A desktop without global keys: no "taken", the sway lines instead.
    desktop = compositor_bindings::Desktop::sway;
    keys.available = false;
    registrar.registerHotKeys();
    gallery::renderBoth(
        u"settings-shortcuts-sway"_s, [this] { return makeView(); }, QSize(760, 760), settle,
        gallery::Settle::byPrepare);
    // The keys are made available again before the recorder is rendered, as it works on the
    // registered hot keys.
    keys.available = true;
    registrar.registerHotKeys();
    gallery::renderBoth(
        u"settings-recorder"_s,
        [this] {
            auto* dialog = new ShortcutRecorderDialog(ShortcutAction::cursorHUD, {*manager, registrar, {}, &keys},
                                                      &keys);
            return dialog;
        },
        {},
        [](QWidget* dialog) {
            // Code 8 with 0x1000 is Ctrl+C, so the picture shows the message for a standard
            // shortcut and a disabled "Save".
            static_cast<ShortcutRecorderDialog*>(dialog)->press({false, 8, 0x1000});
        },
        gallery::Settle::byPrepare);
    gallery::renderBoth(
        u"settings-recorder-free"_s,
        [this] {
            return new ShortcutRecorderDialog(ShortcutAction::cursorHUD, {*manager, registrar, {}, &keys}, &keys);
        },
        {},
        [](QWidget* dialog) {
            // Code 96 without modifiers is F5, which needs none and is free, so this picture shows
            // the opposite state.
            static_cast<ShortcutRecorderDialog*>(dialog)->press({false, 96, 0});
        },
        gallery::Settle::byPrepare);
    gallery::renderBoth(
        u"history-limit-control-unlimited"_s, [] { return new HistoryLimitControl(0, {}); }, QSize(480, 120));
    // 300 lies between two steps: the slider rests at 250, the nearest, and no chip stands for the
    // value.
    gallery::renderBoth(
        u"history-limit-control-300"_s, [] { return new HistoryLimitControl(300, {}); }, QSize(480, 120));
}

} // namespace
} // namespace pindra
