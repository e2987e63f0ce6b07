/*
 * Replaces Qt's accessible element for list views with one that reports focus on a row only while
 * the view has it. The installed factory wraps each QListView in a list element, which creates row
 * elements on demand and also answers as a table one column wide. Rows store the view and a row
 * number, not a model index, and look the index up on every call, so they describe whatever now
 * stands at that row. Requests to select, press or toggle go to the view, its selection model or
 * its model, which hold all the state.
 */
#include "ui/ItemListAccessible.h"

#include "ui/AccessibleChildren.h"

#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>

namespace pindra {

namespace {

// The row's model index, found each time: rows come and go under a list.
QModelIndex indexOfRow(const QListView* view, int row)
{
    // A view that is gone or has no model gives an invalid index, which callers treat as a row
    // that no longer exists.
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || row < 0 || row >= model->rowCount(view->rootIndex()))
        return {};
    // The view shows one column of the children of its root index, so both must be used to reach
    // the item the user sees.
    return model->index(row, view->modelColumn(), view->rootIndex());
}

// One row of the list, valid as long as its row number exists in the model. With 3 rows, numbers 0
// to 2 are valid; after one is removed, the element for row 2 turns invalid, and an element above
// it may describe a different item than before.
class ListRowAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleTableCellInterface {
public:
    ListRowAccessible(QListView* view, int row)
        : m_view(view)
        , m_row(row)
    {
    }

    QModelIndex index() const { return indexOfRow(m_view, m_row); }
    bool isValid() const override { return index().isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text kind) const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        switch (kind) {
        case QAccessible::Name: {
            // Text the model supplies for assistive tools wins over the displayed text, which is
            // the fallback when it is empty.
            const QString told = at.data(Qt::AccessibleTextRole).toString();
            return told.isEmpty() ? at.data(Qt::DisplayRole).toString() : told;
        }
        case QAccessible::Description:
            return at.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        // visualRect() is in viewport coordinates, so the viewport does the mapping; mapping from
        // the view itself would be off by its frame.
        const QRect local = m_view->visualRect(at);
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex at = index();
        if (!at.isValid()) {
            state.invalid = true;
            return state;
        }
        const Qt::ItemFlags flags = at.flags();
        const QItemSelectionModel* selection = m_view->selectionModel();
        state.disabled = !(flags & Qt::ItemIsEnabled);
        // A row that cannot be selected is not offered as focusable either.
        if (flags & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        state.selected = selection && selection->isSelected(at);
        // The current row is the focused element only while its list is.
        state.focused = selection && selection->currentIndex() == at && m_view->hasFocus();
        if (flags & Qt::ItemIsUserCheckable) {
            state.checkable = true;
            // A partly checked row reads as not checked, and toggling it therefore checks it.
            state.checked = at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        const QRect shown = m_view->visualRect(at);
        // A row scrolled out of sight counts as invisible as well as a hidden one: in a viewport
        // 200 pixels high, a row starting at y = 240 does not intersect it.
        state.invisible = m_view->isRowHidden(m_row) || !m_view->viewport()->rect().intersects(shown);
        state.offscreen = state.invisible;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter because the result is a void pointer: each base class sits at its own
        // address within the object, and the caller takes the pointer for exactly the interface it
        // asked for.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // Choosing a row as a click does; a tick box's row also toggles.
    QStringList actionNames() const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        QStringList names{pressAction(), setFocusAction()};
        if (at.flags() & Qt::ItemIsUserCheckable)
            names << toggleAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        const QModelIndex at = index();
        // A disabled row still lists its actions but performs none of them.
        if (!at.isValid() || !(at.flags() & Qt::ItemIsEnabled))
            return;
        if (name == setFocusAction()) {
            // Only this action moves the keyboard focus to the list; a press changes the current
            // row and leaves the focus where it is.
            m_view->setFocus(Qt::OtherFocusReason);
            m_view->setCurrentIndex(at);
        } else if (name == pressAction()) {
            m_view->setCurrentIndex(at);
        } else if (name == toggleAction() && (at.flags() & Qt::ItemIsUserCheckable)) {
            const bool checked = at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            // The change goes through the model, so the model decides whether to accept it and its
            // views are told in the usual way.
            m_view->model()->setData(at, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The table side, one column wide, as assistive tools read lists.
    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Becomes null when the view is destroyed, which makes index() invalid and so guards the other
    // methods.
    QPointer<QListView> m_view;
    int m_row;
};

// The list itself, as a widget element and as a table whose only column is 0. Its row count is
// that of the view's root index, and every row it hands out comes from m_children, so the list and
// table sides give the same elements.
class ItemListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ItemListAccessible(QListView* view)
        : QAccessibleWidget(view, QAccessible::List)
        , m_children([view](int row) { return new ListRowAccessible(view, row); })
    {
    }

    // The cast holds because the constructor takes nothing but a list view.
    QListView* view() const { return static_cast<QListView*>(widget()); }
    QAbstractItemModel* model() const { return view()->model(); }

    // Without a model the list is empty, so child() returns null for any index.
    int childCount() const override { return model() ? model()->rowCount(view()->rootIndex()) : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < childCount() ? m_children.child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_children.indexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The view's indexAt() expects viewport coordinates, hence the mapping through the
        // viewport.
        const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        // Other interfaces still come from the base class, so the widget's own actions stay
        // available.
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return column == 0 ? child(row) : nullptr; }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (const QItemSelectionModel* selection = view()->selectionModel()) {
            for (const QModelIndex& at : selection->selectedIndexes()) {
                // The selection may hold several columns of one row. If row 4 is selected across
                // three columns, only the index in the shown column passes, and 4 is listed once.
                if (at.parent() == view()->rootIndex() && at.column() == view()->modelColumn())
                    rows << at.row();
            }
        }
        // The selection model gives its indexes in no promised row order.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QList<int> selectedColumns() const override { return selectedRows().isEmpty() ? QList<int>() : QList<int>{0}; }
    int selectedCellCount() const override { return int(selectedRows().size()); }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const int row : selectedRows())
            cells << child(row);
        return cells;
    }
    bool isColumnSelected(int column) const override
    {
        // An empty list has no selected column, although 0 selected rows would equal 0 rows.
        return column == 0 && rowCount() > 0 && selectedRowCount() == rowCount();
    }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    bool selectRow(int row) override
    {
        const QModelIndex at = indexOfRow(view(), row);
        if (!at.isValid() || view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // Single selection drops the previous row first; the other modes add this row to those
        // already selected. Working on the selection model leaves the current row, and so the
        // focused element, unchanged.
        const auto mode = view()->selectionMode() == QAbstractItemView::SingleSelection
                              ? QItemSelectionModel::ClearAndSelect
                              : QItemSelectionModel::Select;
        view()->selectionModel()->select(at, mode);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        const QModelIndex at = indexOfRow(view(), row);
        if (!at.isValid())
            return false;
        view()->selectionModel()->select(at, QItemSelectionModel::Deselect);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // Rows that moved make their elements again.
    void modelChange(QAccessibleTableModelChangeEvent*) override { m_children.clear(); }

private:
    AccessibleChildren m_children;
};

QAccessibleInterface* itemListFactory(const QString&, QObject* object)
{
    // The class name is ignored: the cast also accepts subclasses such as QListWidget. Null leaves
    // the object to Qt's other factories.
    if (auto* view = qobject_cast<QListView*>(object))
        return new ItemListAccessible(view);
    return nullptr;
}

} // namespace

void installItemListAccessible()
{
    // The static's initializer runs once, which keeps later calls from registering the factory
    // again; the comma expression only gives it a value to store.
    static const bool installed = (QAccessible::installFactory(itemListFactory), true);
    (void)installed;
}

} // namespace pindra
