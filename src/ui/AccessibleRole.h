#pragma once

#include <QAccessible>

#include <functional>

class QWidget;

namespace pindra {

// Gives a plain widget the role assistive technology sees (a list around
// rows, a label for painted text). Set before the widget is first asked for.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// How a row of a design-system list tells its state and acts.
struct AccessibleItemState {
    std::function<bool()> selected;
    std::function<void()> press;
};

// Makes `row` a list item for assistive technology: selectable, selected
// while `state.selected` says so, focusable, with the press action (and
// Return/Space through the navigator) calling `state.press`.
void setAccessibleListItem(QWidget* row, AccessibleItemState state);
// Calls the press of a row made a list item; false for any other widget.
bool pressAccessibleItem(QWidget* row);
// Tells assistive technology that the row's selected state changed.
void notifyAccessibleSelection(QWidget* row);

// Lists the open popovers and menus among the application's windows for
// assistive technology, as its other windows are (Qt leaves pop-ups out of
// the tree). Called before anything asks for the application's interface.
void listPopupsInAccessibleTree();

} // namespace pindra
