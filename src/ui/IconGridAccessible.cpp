/*
 * Presents the cells of an icon grid, which have no QObject of their own here, as separate
 * accessible elements. Qt calls the factory, which wraps a grid in a list element; that element
 * hands out cells built by the function given to m_cells. A cell holds just the grid and an index
 * and asks the grid for text, place and state on every call, and a press goes back to the grid
 * through pick().
 */
#include "ui/IconGridAccessible.h"

#include "ui/BoardIconPicker.h"

namespace pindra {

namespace {

class IconCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    IconCellAccessible(IconGrid* grid, int index)
        : m_grid(grid)
        , m_index(index)
    {
    }

    // A cell element can outlast its item: when the grid shrinks to 5 items, the element for index
    // 5 turns invalid and answers with empty values.
    bool isValid() const override { return m_grid && m_index < m_grid->items().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        // Label and tooltip are both the item itself.
        if (t == QAccessible::Name || t == QAccessible::Description)
            return m_grid->items().at(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The cell's rectangle is in grid coordinates, while accessibility clients expect screen
        // coordinates.
        const QRect cell = m_grid->cellRect(m_index);
        return QRect(m_grid->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.checkable = true;
        state.checked = isValid() && m_grid->items().at(m_index) == m_grid->selectedItem();
        state.selected = state.checked;
        state.focusable = true;
        // The grid has a current index even without the keyboard, so both conditions are needed
        // for a cell to read as focused.
        state.focused = isValid() && m_grid->hasFocus() && m_grid->currentIndex() == m_index;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid())
            m_grid->pick(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Clears itself when the grid is destroyed, so an element still held by a client sees null.
    QPointer<IconGrid> m_grid;
    int m_index;
};

} // namespace

IconGridAccessible::IconGridAccessible(IconGrid* grid)
    : QAccessibleWidget(grid, QAccessible::List)
    , m_cells([grid](int index) { return new IconCellAccessible(grid, index); })
{
}

IconGridAccessible::~IconGridAccessible() = default;

QAccessibleInterface* IconGridAccessible::factory(const QString& className, QObject* object)
{
    // The static_cast below checks nothing itself and rests on this exact class name.
    if (className == QLatin1String("pindra::IconGrid") && object && object->isWidgetType())
        return new IconGridAccessible(static_cast<IconGrid*>(object));
    return nullptr;
}

IconGrid* IconGridAccessible::grid() const
{
    return static_cast<IconGrid*>(widget());
}

int IconGridAccessible::childCount() const
{
    return int(grid()->items().size());
}

QAccessibleInterface* IconGridAccessible::child(int index) const
{
    return index >= 0 && index < childCount() ? m_cells.child(index) : nullptr;
}

int IconGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return m_cells.indexOf(child);
}

QAccessibleInterface* IconGridAccessible::focusChild() const
{
    // A current index outside the items yields null through the range check in child().
    return grid()->hasFocus() ? child(grid()->currentIndex()) : nullptr;
}

QAccessibleInterface* IconGridAccessible::childAt(int x, int y) const
{
    // A negative index means the point lies on no cell.
    const int index = grid()->indexAt(grid()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
}

void IconGridAccessible::forgetCells()
{
    m_cells.clear();
}

} // namespace pindra
