#pragma once

namespace pindra {

// Makes the design system's drop-downs read as the desktops' do: named by
// their label, with the chosen item as their value (Qt on Linux gives the
// chosen item as the name too). Installed once, by the first drop-down.
void installDropDownAccessible();

} // namespace pindra
