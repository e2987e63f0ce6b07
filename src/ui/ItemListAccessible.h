#pragma once

namespace pindra {

// What screen readers hear of every stock list view of the application (a
// QListView, a QListWidget, a drop-down's or completer's pop-up list): a
// list of its rows, as Qt gives it, except that the current row reads as
// focused only while the list itself has the keyboard focus. Qt's own keeps
// it focused after the focus has gone elsewhere, so two elements of the
// window would claim the focus. Installed once, before the first list is
// asked for; later calls do nothing.
void installItemListAccessible();

} // namespace pindra
