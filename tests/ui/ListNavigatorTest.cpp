/*
 * Drives lists of rows by keyboard through ListNavigator and checks where the focus lands, which
 * rows are pressed and what screen readers are told. Most tests share a small sidebar whose rows
 * write presses and menu requests into two lists, so a test can tell moving the focus from
 * activating a row. Key events go straight to a named widget, and the window has to be active
 * first, since hasFocus() is false otherwise. The last test repeats the essentials with DSListRow.
 */
#include "ui/ListNavigator.h"

#include "ui/AccessibleRole.h"
#include "ui/DSSelection.h"
#include "ui/DashboardShell.h"
#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace pindra {
namespace {

// A field, a list of five sidebar rows (the middle one selected, the fourth
// hidden), and a field after it.
class Sidebar : public QWidget {
public:
    Sidebar()
    {
        auto* layout = new QVBoxLayout(this);
        before = new QLineEdit;
        layout->addWidget(before);
        list = new QWidget;
        setAccessibleRole(list, QAccessible::List);
        auto* stack = new QVBoxLayout(list);
        for (int i = 0; i < 5; ++i) {
            NavRowFields fields;
            fields.title = QStringLiteral("Row %1").arg(i);
            fields.icon = QStringLiteral("folder");
            fields.isSelected = i == 2;
            // The index is captured by value, so each row records its own number when pressed.
            auto* row = new DSNavRow(fields, [this, i] { pressed.append(i); });
            // This policy turns a context menu event into the customContextMenuRequested signal,
            // which the next line records.
            row->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(row, &QWidget::customContextMenuRequested, this, [this, i] { menus.append(i); });
            stack->addWidget(row);
            rows.append(row);
        }
        // Hidden explicitly, so showing the window later does not bring the row back.
        rows[3]->hide();
        layout->addWidget(list);
        after = new QLineEdit;
        layout->addWidget(after);
        keys = new ListNavigator(this);
        // The hidden row is handed over with the others; passing over it is left to the navigator.
        keys->setItems({rows.begin(), rows.end()});
        // Row 2 is made current to match the selected row, so Tab should land there and not on row
        // 0.
        keys->setCurrent(rows[2]);
    }

    // Gives -1 when the focus is outside the rows, or on a child inside one, so a comparison with
    // an expected row then fails.
    int focusedRow() const
    {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i]->hasFocus())
                return i;
        }
        return -1;
    }

    QLineEdit* before;
    QLineEdit* after;
    QWidget* list;
    QList<DSNavRow*> rows;
    ListNavigator* keys;
    // Both lists grow in the order things happen and are not cleared within a test. Each test gets
    // a new Sidebar, because gtest builds the fixture afresh.
    QList<int> pressed;
    QList<int> menus;
};

class ListNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sidebar.show();
        sidebar.activateWindow();
        // A fatal failure here makes gtest skip the test body, so the focus checks do not run in
        // an inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sidebar));
    }

    Sidebar sidebar;
};

// The list is one Tab stop: the selected row, then the field after it.
TEST_F(ListNavigatorTest, tabStopsOnceOnTheSelectedRow)
{
    // Starting from the field before the list, one Tab must pass rows 0 and 1 and stop at row 2.
    sidebar.before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(sidebar.before, Qt::Key_Tab);
    EXPECT_EQ(sidebar.focusedRow(), 2);
    QTest::keyClick(sidebar.rows[2], Qt::Key_Tab);
    EXPECT_TRUE(sidebar.after->hasFocus());
    QTest::keyClick(sidebar.after, Qt::Key_Backtab);
    EXPECT_EQ(sidebar.focusedRow(), 2);

    // After the arrows moved it, Tab comes back to the row left last.
    QTest::keyClick(sidebar.rows[2], Qt::Key_Up);
    // Up moved the focus from row 2 to row 1. One Tab must still leave the list, and Backtab must
    // then return to row 1, so the Tab stop follows the focus and not the selection.
    QTest::keyClick(sidebar.rows[1], Qt::Key_Tab);
    EXPECT_TRUE(sidebar.after->hasFocus());
    QTest::keyClick(sidebar.after, Qt::Key_Backtab);
    EXPECT_EQ(sidebar.focusedRow(), 1);
}

TEST_F(ListNavigatorTest, arrowsHomeEndAndPagesMoveTheFocus)
{
    // The ends do not wrap: Up on row 0 and Down on row 4 stay put. Paging from row 1 or row 4
    // goes straight to the far end, since the list is short. Down from row 2 gives 4 because row 3
    // is hidden.
    const struct {
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {2, Qt::Key_Down, 4}, // the hidden row is passed over
        {4, Qt::Key_Up, 2},   {0, Qt::Key_Up, 0},       {4, Qt::Key_Down, 4},   {2, Qt::Key_Home, 0},
        {0, Qt::Key_End, 4},  {1, Qt::Key_PageDown, 4}, {4, Qt::Key_PageUp, 0}, {1, Qt::Key_Down, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        // The focus is set on the row itself, not through the navigator, so the key has to act
        // from the row that has the focus and not from where the last case ended.
        sidebar.rows[c.from]->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(sidebar.rows[c.from], c.key);
        EXPECT_EQ(sidebar.focusedRow(), c.to);
    }
    // Moving the focus picks nothing.
    EXPECT_TRUE(sidebar.pressed.isEmpty());
}

TEST_F(ListNavigatorTest, returnAndSpacePressTheFocusedRowAndShiftF10OpensItsMenu)
{
    sidebar.rows[0]->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(sidebar.rows[0], Qt::Key_Return);
    QTest::keyClick(sidebar.rows[0], Qt::Key_Down);
    QTest::keyClick(sidebar.rows[1], Qt::Key_Space);
    // Return pressed row 0 and Space row 1; the Down between them added nothing.
    EXPECT_EQ(sidebar.pressed, (QList<int>{0, 1}));

    QTest::keyClick(sidebar.rows[1], Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(sidebar.menus, (QList<int>{1}));
    // The Menu key comes to the focused row as a keyboard context menu event.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), sidebar.rows[1]->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers at once, so the second entry for row 1 is there on the next line.
    QCoreApplication::sendEvent(sidebar.rows[1], &menuKey);
    EXPECT_EQ(sidebar.menus, (QList<int>{1, 1}));
}

TEST_F(ListNavigatorTest, screenReadersSeeAListOfSelectableItems)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    // One unselected row and the selected one, so that the selected state is seen both false and
    // true.
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(sidebar.rows[i]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        // The list must be the row's direct parent, with no layout or plain widget reported in
        // between.
        EXPECT_EQ(row->parent()->object(), sidebar.list);
        EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Row %1").arg(i));
        EXPECT_TRUE(row->state().selectable);
        EXPECT_TRUE(row->state().focusable);
        EXPECT_EQ(bool(row->state().selected), i == 2);
    }
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(sidebar.rows[0]);
    ASSERT_NE(first->actionInterface(), nullptr);
    EXPECT_TRUE(first->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // A press asked for by a screen reader has to reach the same callback as Return and Space.
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(sidebar.pressed, (QList<int>{0}));
}

// The rows of a rules sidebar: a plain row container answers the same keys.
TEST(ListNavigatorRowsTest, listRowsPressAndReportTheirSelection)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QList<QWidget*> rows;
    QList<int> clicked;
    for (int i = 0; i < 3; ++i) {
        // Only row 1 starts selected. The row is given a function that builds its content, and
        // this one ignores the flag it is passed.
        auto* row = new DSListRow(i == 1, false, 8, [i](bool) {
            return new DSText(QStringLiteral("App %1").arg(i), systemFont(13), Color::labelColor());
        });
        QObject::connect(row, &DSListRow::clicked, [&clicked, i] { clicked.append(i); });
        layout->addWidget(row);
        rows.append(row);
    }
    // Declared after the window, so it is destroyed first and takes itself off its parent; the
    // window then does not try to delete an object on the stack.
    ListNavigator keys(&window);
    keys.setItems(rows);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The window is already active here, so the row really gets the focus that End then moves on.
    keys.focusItem(0);
    QTest::keyClick(rows[0], Qt::Key_End);
    ASSERT_TRUE(rows[2]->hasFocus());
    QTest::keyClick(rows[2], Qt::Key_Return);
    // Only the Return on row 2 counts as a click; focusing row 0 and moving by End do not.
    EXPECT_EQ(clicked, (QList<int>{2}));

    QAccessibleInterface* selected = QAccessible::queryAccessibleInterface(rows[1]);
    EXPECT_EQ(selected->role(), QAccessible::ListItem);
    EXPECT_TRUE(selected->state().selected);
    // The interface fetched earlier is read again after the change, so its selected state must
    // come from the row at each call.
    static_cast<DSListRow*>(rows[1])->setSelected(false);
    EXPECT_FALSE(selected->state().selected);
}

} // namespace
} // namespace pindra
