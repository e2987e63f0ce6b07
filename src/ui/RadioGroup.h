#pragma once

#include <QAccessible>
#include <QList>

class QAbstractButton;

namespace pindra {

// Makes checkable buttons one choice among several, as the desktops' radio
// groups are: a single Tab stop (the chosen button, or the first while none
// is), the arrow keys move to the neighbour and choose it by clicking it,
// and each reads as a radio button (or, for the panes of a window, a page
// tab) to assistive technology. The buttons' owner keeps deciding which one
// is checked.
void makeRadioGroup(const QList<QAbstractButton*>& buttons, QAccessible::Role role = QAccessible::RadioButton);

} // namespace pindra
