#pragma once

#include "platform/linux/DesktopEntryIndex.h"

#include <QString>

namespace pindra {

// Whether the application with this desktop entry id is a terminal emulator
// (category "TerminalEmulator"); they paste with Ctrl+Shift+V, since Ctrl+V
// belongs to the program running inside.
bool isTerminalEmulator(const DesktopEntryIndex& index, const QString& desktopID);

} // namespace pindra
