// The mouse wheel on a real desktop: notches from XTest over the settings'
// "Keep history for" and over the board editor's rule pickers scroll the page
// and change nothing; no clip is removed. Xvfb and openbox of the test's own.

#include "boards/views/BoardEditor.h"
#include "boards/views/BoardRulesSection.h"
#include "boards/views/BoardEditorControls.h"
#include "boards/views/RuleRowView.h"
#include "core/PrivacySettings.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/FeedbackSender.h"
#include "settings/views/SettingsView.h"
#include "shell/InstalledApps.h"
#include "shell/LaunchAtLoginManager.h"
#include "shell/ShortcutRegistrar.h"
#include "shell/UpdateController.h"
#include "platform/fake/FakeHotKeys.h"
#include "support/HistoryFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "x11/DesktopTestMain.h"

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Sends real wheel notches through the X server and checks that the page under the pointer moves
// while the control there keeps its value. Each test opens its own Xlib connection, shows a window
// too low for its content, scrolls one combo box into view and passes it to wheelDownOver, then
// compares the scroll position and the model with what was read before. The window has to be
// exposed and settled first, because the pointer is aimed at global coordinates. The fixture seeds
// old clips, so that a changed history limit would show as lost clips.
QByteArray displayName;

// Counts the wheel events the window system hands to the application's
// windows: each notch is one, however the widgets then handle it.
class NotchCounter : public QObject {
public:
    // A filter on the application object sees events before their receivers do. QObject's
    // destructor removes it, so a counter on the stack counts only within its scope.
    NotchCounter() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A wheel event that a widget ignores is offered to its parent and passes this filter
        // again. isWindowType() is true for a QWindow but not for a QWidget, so those repeats are
        // not counted.
        if (event->type() == QEvent::Wheel && watched->isWindowType())
            ++count;
        // Returning true would swallow the notch, and nothing would scroll.
        return false;
    }
};

// Moves the pointer to the centre of `widget` and turns the wheel down by
// `notches`, as a user scrolling the page would; returns once the
// application has handled every notch.
::testing::AssertionResult wheelDownOver(Display* x, const QWidget& widget, int notches)
{
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    // Screen -1 means the one the pointer is on. The last argument is a delay, and CurrentTime is
    // 0, so the move happens at once.
    XTestFakeMotionEvent(x, -1, centre.x(), centre.y(), CurrentTime);
    XSync(x, False);
    // Qt learns of the pointer through its own events, so the notches wait until it reports this
    // widget as the one under the mouse.
    if (!test::waitFor([&] { return widget.underMouse(); }, 3000))
        return ::testing::AssertionFailure() << "the pointer never reached the control";
    // Created only after the pointer has arrived, so it counts nothing from before the first
    // notch.
    NotchCounter notchesHandled;
    for (int i = 0; i < notches; ++i) {
        // X reports the wheel as mouse buttons. Button 5 is one step down, and a press with its
        // release makes one notch.
        XTestFakeButtonEvent(x, 5, True, CurrentTime);
        XTestFakeButtonEvent(x, 5, False, CurrentTime);
        XSync(x, False);
        // Runs the event loop, which gives the application time to take this notch before the next
        // one is sent.
        QTest::qWait(60);
    }
    if (!test::waitFor([&] { return notchesHandled.count >= notches; }, 5000))
        return ::testing::AssertionFailure()
               << "only " << notchesHandled.count << " of " << notches << " notches reached the application";
    return ::testing::AssertionSuccess();
}

void showOnDesktop(QWidget& window, QSize size)
{
    window.resize(size);
    window.move(40, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    // Being exposed does not mean that the window manager has finished placing and activating the
    // window. A later move would make the centre computed in wheelDownOver wrong.
    QTest::qWait(300);
}

BoardRule ruleOf(BoardRule::Field field, BoardRule::Op op, const QString& value)
{
    BoardRule rule;
    rule.field = field;
    rule.op = op;
    rule.value = value;
    return rule;
}

// Each rule has another field and another operator, so the editor shows four different rows.
BoardRules fourRules()
{
    BoardRules rules;
    rules.rules = {ruleOf(BoardRule::Field::content, BoardRule::Op::contains, u"invoice"_s),
                   ruleOf(BoardRule::Field::app, BoardRule::Op::equals, u"firefox"_s),
                   ruleOf(BoardRule::Field::age, BoardRule::Op::within, u"7d"_s),
                   ruleOf(BoardRule::Field::hour, BoardRule::Op::between, u"9-17"_s)};
    return rules;
}

ClipboardCollection smartBoard(const BoardRules& rules)
{
    ClipboardCollection smart;
    smart.name = u"Client Work"_s;
    smart.icon = u"sparkles"_s;
    smart.colorHex = u"8B5CF6"_s;
    smart.rules = rules;
    return smart;
}

class WheelX11Test : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        preferences.setValue(u"hasCompletedOnboarding"_s, true);
        privacy = &privacySettings;
        manager = makeManager();
        // Clips two months old: "1 Month" would delete them.
        QList<ClipboardItem> items;
        // 60 * 86400 is 5,184,000 seconds, or 60 days. Subtracting i makes each clip one second
        // older than the one before, so no two share a time.
        for (int i = 0; i < 17; ++i)
            items << clip(u"clip %1"_s.arg(i), clock.now().referenceSeconds() - 60 * 86400 - i);
        manager->setItems(items);
        // 0 means no age limit, which is why clips 60 days old are expected to outlast the purge.
        manager->setHistoryDays(0);
    }

    // Declared before the manager and so destroyed after it, since the fixture is given a pointer
    // to these settings before it makes the manager.
    PrivacySettings privacySettings{preferences};
    std::unique_ptr<ClipboardManager> manager;
};

TEST_F(WheelX11Test, ScrollingTheHistoryPaneOverKeepHistoryForChangesNothing)
{
    Display* x = XOpenDisplay(displayName.constData());
    ASSERT_NE(x, nullptr);
    FakeHotKeys keys;
    ShortcutRegistrar registrar(keys, preferences, notifications);
    FakeLoginItem loginItem;
    LaunchAtLoginManager launch(loginItem);
    FakeWorkspace workspace;
    InstalledAppsProvider apps(workspace, {}, u"en"_s);
    UpdateController updates;
    // The .invalid domain is reserved and never resolves, so no feedback could leave the machine.
    FeedbackSender feedback(preferences, {QUrl(u"https://backend.invalid/"_s), {}}, u"1"_s, u"0.0.0"_s);
    // Stored before the view is built, so that it opens on the history pane without a click.
    preferences.setValue(u"settings.tab"_s, u"history"_s);
    SettingsView view(
        {*manager, preferences, notifications, privacySettings, registrar, launch, apps, updates, feedback, clock},
        true);
    showOnDesktop(view, {760, 360});

    QComboBox* keep = nullptr;
    for (auto* box : view.findChildren<QComboBox*>()) {
        if (box->accessibleName() == u"Keep history for"_s)
            keep = box;
    }
    ASSERT_NE(keep, nullptr);
    auto* area = view.findChild<QScrollArea*>(u"SettingsPaneScroll"_s);
    ASSERT_NE(area, nullptr);
    area->ensureWidgetVisible(keep, 0, 0);
    QTest::qWait(100);
    const int scrolled = area->verticalScrollBar()->value();
    // With the bar already at its end the page could not move, and the scroll check below would
    // prove nothing.
    ASSERT_LT(scrolled, area->verticalScrollBar()->maximum()) << "the pane has no room to scroll";
    // The first half covers the box without focus, the second half the box with it.
    ASSERT_FALSE(keep->hasFocus());
    const QString shown = keep->currentText();
    const qint64 limit = manager->historyLimit();

    ASSERT_TRUE(wheelDownOver(x, *keep, 4));
    EXPECT_GT(area->verticalScrollBar()->value(), scrolled) << "the page did not scroll";
    EXPECT_EQ(keep->currentText(), shown);
    EXPECT_EQ(manager->historyDays(), 0);
    EXPECT_EQ(manager->historyLimit(), limit);
    // The sweep runs now, with whatever limit the notches left.
    manager->purgeExpiredItems();
    EXPECT_EQ(manager->items().size(), 17) << "clips were removed";

    // Focused, as after a click that closed its menu, it still lets the
    // wheel pass: one notch once turned Unlimited into 1 Year.
    area->ensureWidgetVisible(keep, 0, 0);
    // A widget has the focus only while its window is the active one, so setFocus() alone would
    // not be enough.
    view.activateWindow();
    keep->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return keep->hasFocus(); }, 3000));
    QTest::qWait(100);
    wheelDownOver(x, *keep, 1);
    QTest::qWait(300);
    EXPECT_EQ(keep->currentText(), shown);
    EXPECT_EQ(manager->historyDays(), 0);
    // Here the purge is left to whatever falls due on the fixture's scheduler, while the first
    // half calls it directly.
    scheduler.advance(60);
    EXPECT_EQ(manager->items().size(), 17) << "clips were removed";
    XCloseDisplay(x);
}

TEST_F(WheelX11Test, ScrollingTheBoardEditorOverARulePickerChangesNoRule)
{
    Display* x = XOpenDisplay(displayName.constData());
    ASSERT_NE(x, nullptr);
    const BoardRules rules = fourRules();
    ClipboardCollection smart = smartBoard(rules);
    manager->setCollections({smart});
    // The callback does nothing because the test never finishes the edit. It reads the draft
    // through editor.model() instead.
    BoardEditor editor(*manager, BoardDraft{smart, false}, [](const std::optional<ClipboardCollection>&) {});
    showOnDesktop(editor, {BoardEditor::kWidth, 460});

    QComboBox* picker = nullptr;
    for (RuleRowView* row : editor.rulesSection()->rows(BoardEditorModel::RuleList::rules)) {
        // Hidden comparison pickers are passed over, and the test on picker keeps the first
        // visible one while the loop runs on.
        if (!picker && row->comparisonPicker()->isVisible())
            picker = row->comparisonPicker();
    }
    ASSERT_NE(picker, nullptr);
    QScrollArea* area = editor.scrollArea();
    area->ensureWidgetVisible(picker, 0, 0);
    QTest::qWait(100);
    const int scrolled = area->verticalScrollBar()->value();
    ASSERT_LT(scrolled, area->verticalScrollBar()->maximum()) << "the editor has no room to scroll";
    ASSERT_FALSE(picker->hasFocus());

    ASSERT_TRUE(wheelDownOver(x, *picker, 4));
    EXPECT_GT(area->verticalScrollBar()->value(), scrolled) << "the editor did not scroll";
    // Compared with the rules built above and not with the stored board, so that a change still
    // waiting in the draft is noticed.
    EXPECT_EQ(editor.model().ruleSet(), rules);
    EXPECT_EQ(manager->items().size(), 17);
    XCloseDisplay(x);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    // The screen is 1366 by 768. The settings window, 760 by 360 at 40,40, ends near 800,400, so
    // the pointer can reach all of it.
    return pindra::test::desktopTestMain(argc, argv, 480, pindra::displayName, "1366x768x24");
}
