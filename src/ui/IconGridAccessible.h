#pragma once

#include "ui/AccessibleChildren.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace pindra {

class IconGrid;

// Assistive technology sees each cell of an icon grid as a button named
// after its item (the symbol's name or the emoji), checked while selected,
// that picks the item when pressed.
class IconGridAccessible : public QAccessibleWidget {
public:
    explicit IconGridAccessible(IconGrid* grid);
    ~IconGridAccessible() override;

    static QAccessibleInterface* factory(const QString& className, QObject* object);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The cell the keyboard is on, while the grid has the focus.
    QAccessibleInterface* focusChild() const override;

    IconGrid* grid() const;
    // The cells were rebuilt: forget the old ones.
    void forgetCells();

private:
    AccessibleChildren m_cells;
};

} // namespace pindra
