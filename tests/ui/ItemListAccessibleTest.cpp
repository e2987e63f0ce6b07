// Screen readers hear the stock list views as lists of their rows, and only
// the element with the keyboard focus as focused: a list's current row
// stops reading as focused once the focus has gone elsewhere.

#include "ui/DSDropDown.h"
#include "ui/ItemListAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// One way of making a list. Each maker must give three rows, Alpha, Beta and Gamma, and put the
// list or its drop-down in the column, because the test checks all cases against the same rows.
struct ListCase {
    const char* name;
    // Makes the list in `window`'s column, its second row current.
    std::function<QListView*(QWidget& window, QVBoxLayout& column)> make;
};

QListView* plainList(QWidget& window, QVBoxLayout& column)
{
    // A view does not own its model, so the window is made the model's parent and deletes it.
    auto* model = new QStringListModel({u"Alpha"_s, u"Beta"_s, u"Gamma"_s}, &window);
    auto* list = new QListView;
    list->setModel(model);
    column.addWidget(list);
    // This comes after setModel, which gives the view a new selection model and would drop an
    // earlier current row.
    list->setCurrentIndex(model->index(1, 0));
    return list;
}

QListView* widgetList(QWidget&, QVBoxLayout& column)
{
    auto* list = new QListWidget;
    // Extended selection is what the extSelectable check in the second test rests on.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const QString& title : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s}) {
        auto* row = new QListWidgetItem(title, list);
        row->setData(Qt::AccessibleDescriptionRole, title + u", a row"_s);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // A row has a tick to report only once its check state is set; starting unchecked lets the
        // tests tell ticked rows from the rest.
        row->setCheckState(Qt::Unchecked);
    }
    column.addWidget(list);
    list->setCurrentRow(1);
    return list;
}

// A drop-down's pop-up list, open: it has the focus while it shows.
QListView* dropDownList(QWidget&, QVBoxLayout& column)
{
    auto* box = new DSDropDown(u"Keep history for"_s);
    box->addItems({u"Alpha"_s, u"Beta"_s, u"Gamma"_s});
    box->setCurrentIndex(1);
    column.addWidget(box);
    // The box must be in the shown window before it takes the focus and opens its list.
    box->setFocus();
    box->showPopup();
    // The cast gives null if the view is of another class, which the caller's ASSERT_TRUE(list)
    // catches.
    return qobject_cast<QListView*>(box->view());
}

TEST(ItemListAccessibleTest, OnlyAFocusedListsCurrentRowReadsAsFocused)
{
    // Qt keeps the interface it first makes for an object, so this has to run before a list is
    // queried.
    installItemListAccessible();
    const ListCase cases[] = {{"list view", plainList}, {"list widget", widgetList}, {"drop-down menu", dropDownList}};
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Somewhere for the focus to go later in the same window.
        auto* button = new QPushButton(u"Elsewhere"_s);
        column->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QListView* list = c.make(window, *column);
        ASSERT_TRUE(list);
        list->setFocus(Qt::TabFocusReason);
        // Focus may arrive only after events are handled, so the test runs the event loop for up
        // to two seconds instead of checking at once.
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }, 2000));

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::List);
        ASSERT_EQ(face->childCount(), 3);
        QAccessibleInterface* current = face->child(1);
        ASSERT_TRUE(current);
        EXPECT_EQ(current->role(), QAccessible::ListItem);
        EXPECT_EQ(current->text(QAccessible::Name), u"Beta"_s);
        // Row, parent and index must agree both ways: child 1 names the list as its parent, and
        // the list finds that child at 1.
        EXPECT_EQ(current->parent(), face);
        EXPECT_EQ(face->indexOfChild(current), 1);
        EXPECT_TRUE(current->state().focused);
        EXPECT_FALSE(face->child(0)->state().focused);
        EXPECT_EQ(face->focusChild(), current);
        ASSERT_TRUE(face->tableInterface());
        // The pointers are compared, so a row must give the same interface whether it is reached
        // as child, focus child or table cell.
        EXPECT_EQ(face->tableInterface()->cellAt(1, 0), current);

        // The focus leaves: the row stays current, no longer focused.
        if (auto* popup = QApplication::activePopupWidget())
            popup->close();
        // An open pop-up would hold the focus, so it is closed and the window made active again
        // before the button asks for it.
        QApplication::setActiveWindow(&window);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->hasFocus(); }, 2000));
        ASSERT_FALSE(list->hasFocus());
        EXPECT_EQ(list->currentIndex().row(), 1);
        // The interface was fetched while the list had the focus. It must work out its state at
        // each call, not keep what it saw then.
        EXPECT_FALSE(current->state().focused);
        EXPECT_EQ(face->focusChild(), nullptr);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(button)->state().focused);
    }
}

TEST(ItemListAccessibleTest, RowsReadTheirTextsTicksAndSelection)
{
    installItemListAccessible();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // The cast holds because widgetList always makes a QListWidget, whatever its return type says.
    auto* list = static_cast<QListWidget*>(widgetList(window, *column));
    window.show();
    list->item(2)->setCheckState(Qt::Checked);
    // setCurrentRow(1) in widgetList also selected Beta. Without clearing, selectedRows() would
    // report more than row 0.
    list->clearSelection();
    list->item(0)->setSelected(true);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(face);
    QAccessibleInterface* first = face->child(0);
    QAccessibleInterface* last = face->child(2);
    EXPECT_EQ(first->text(QAccessible::Description), u"Alpha, a row"_s);
    EXPECT_TRUE(first->state().selected);
    EXPECT_TRUE(first->state().extSelectable);
    EXPECT_TRUE(last->state().checkable);
    EXPECT_TRUE(last->state().checked);
    EXPECT_FALSE(first->state().checked);
    EXPECT_EQ(face->tableInterface()->selectedRows(), QList<int>{0});
    // A screen reader's toggle ticks the row, as Space does.
    first->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    // An index past the three rows must give null, not a stray interface.
    EXPECT_EQ(face->child(5), nullptr);
}

} // namespace
} // namespace pindra
