// The dashboard window by keyboard alone: the Tab order through the window,
// the rail and the Clips column moved with the arrow keys, and the new-clip
// card taking the typed text.

#include "DashboardFixture.h"

#include "dashboard/views/DashboardClipsColumn.h"
#include "dashboard/views/DashboardRail.h"
#include "dashboard/views/MainDashboardView.h"
#include "support/KeyboardWalk.h"
#include "ui/DashboardShell.h"
#include "ui/ListNavigator.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace pindra;
using namespace pindra::test;

namespace {

// A card whose first field takes the focus as it shows, as the real one's does.
class FieldCard : public QWidget {
public:
    QLineEdit* field = new QLineEdit(this);

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        field->setFocus();
    }
};

class DashboardKeyboardTest : public DashboardFixture {
protected:
    ClipboardCollection work, receipts;
    std::unique_ptr<MainDashboardView> view;
    MainDashboardView::Sheets sheets;

    void SetUp() override
    {
        work.name = "Work";
        work.icon = "briefcase.fill";
        receipts.name = "Receipts";
        receipts.icon = "doc.text";
        manager->setCollections({work, receipts});
        ClipboardItem onWork = made("Standup notes", 300);
        onWork.collectionID = work.id;
        ClipboardItem gone = made("Old draft", 86400);
        gone.isDeleted = true;
        seed({made("Quarterly report", 30), made("https://example.com", 60, ClipboardType::link), onWork, gone});
    }

    void TearDown() override
    {
        view.reset();
        QCoreApplication::processEvents();
    }

    void makeView()
    {
        MainDashboardView::Services services{*manager, preferences, clock, scheduler};
        services.notifications = &notifications;
        services.semanticSearch = &semantic;
        services.sheets = sheets;
        view = std::make_unique<MainDashboardView>(services, DashboardCategory::all);
        view->resize(1200, 760);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settleView();
    }

    void settleView()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        view->refresh();
        QCoreApplication::processEvents();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : view.get(), key, modifiers);
        settleView();
    }
};

TEST_F(DashboardKeyboardTest, TabReachesEveryControlOfTheWindowEachNamedAndActing)
{
    makeView();
    expectKeyboardWalk(view.get());
}

// Every Tab stop of the window shows where the keyboard is, and is in view.
TEST_F(DashboardKeyboardTest, EveryTabStopShowsTheFocusInView)
{
    makeView();
    const QList<QWidget*> order = tabOrder(view.get());
    ASSERT_GE(order.size(), 3);
    for (qsizetype i = 0; i < order.size(); ++i) {
        QWidget* control = order.at(i);
        SCOPED_TRACE(::testing::Message()
                     << control->metaObject()->className() << " " << control->accessibleName().toStdString());
        EXPECT_TRUE(showsFocusWhenTabbedTo(control, order.at((i + 1) % order.size())));
    }
}

// The second table: the rail and the Clips column move with the arrows and
// act on Return.
TEST_F(DashboardKeyboardTest, TheRailAndTheClipsColumnMoveWithTheArrowKeys)
{
    makeView();
    const auto focusedIndex = [](ListNavigator* keys) {
        return int(keys->items().indexOf(QApplication::focusWidget()));
    };
    ListNavigator* rail = view->rail()->findChild<ListNavigator*>();
    ListNavigator* column = view->clipsColumn()->findChild<ListNavigator*>();
    const struct {
        ListNavigator* list;
        int from;
        Qt::Key key;
        int to;
    } moves[] = {
        {rail, 0, Qt::Key_Down, 1},   {rail, 1, Qt::Key_End, 6},        {rail, 6, Qt::Key_Up, 5},
        {rail, 5, Qt::Key_Home, 0},   {column, 0, Qt::Key_Down, 1},     {column, 6, Qt::Key_Down, 7},
        {column, 8, Qt::Key_Down, 8}, {column, 3, Qt::Key_PageDown, 8}, {column, 8, Qt::Key_Home, 0},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(::testing::Message() << (move.list == rail ? "rail " : "column ") << move.from << " " << move.key);
        move.list->focusItem(move.from);
        press(move.key);
        EXPECT_EQ(focusedIndex(move.list), move.to);
    }
    // The focus moves; only Return picks.
    EXPECT_EQ(view->model().selectedCategory, DashboardCategory::all);

    // The Trash from the rail, then back to the clips and a board.
    rail->focusItem(0);
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), view->rail()->button("Trash"));
    press(Qt::Key_Return);
    EXPECT_EQ(view->model().selectedCategory, DashboardCategory::trash);
    QAccessibleInterface* trash = QAccessible::queryAccessibleInterface(view->rail()->button("Trash"));
    EXPECT_EQ(trash->role(), QAccessible::ListItem);
    EXPECT_TRUE(trash->state().selected);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view->rail())->role(), QAccessible::List);

    view->rail()->button("Clips")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_EQ(view->model().selectedCategory, DashboardCategory::all);
    column->focusItem(7);
    ASSERT_EQ(QApplication::focusWidget(), view->clipsColumn()->boardRow(work.id));
    press(Qt::Key_Return);
    ASSERT_TRUE(view->model().selectedBoard);
    EXPECT_EQ(view->model().selectedBoard->id, work.id);
    // Tab comes back to the selected board from outside the column.
    EXPECT_EQ(column->current(), view->clipsColumn()->boardRow(work.id));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(column->current())->state().selected);
}

// Ctrl+N opens the card with the cursor in its field: typed text lands
// there, and the focus comes back where it was when the card goes.
TEST_F(DashboardKeyboardTest, TheNewClipCardTakesTheTypedTextAndGivesTheFocusBack)
{
    std::function<void()> dismiss;
    QPointer<QLineEdit> field;
    sheets.newClip = [&](const std::optional<QUuid>&, std::function<void()> done) -> QWidget* {
        dismiss = done;
        auto* card = new FieldCard;
        card->setFixedSize(300, 200);
        field = card->field;
        return card;
    };
    makeView();
    view->rail()->button("Clips")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(field);
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    EXPECT_EQ(field->text(), "typed");
    dismiss();
    settleView();
    EXPECT_EQ(QApplication::focusWidget(), view->rail()->button("Clips"));
}

} // namespace
