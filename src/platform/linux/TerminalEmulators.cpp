/*
 * Looks an application up by its desktop entry id and tests its categories; an id without an entry
 * gives false.
 */
#include "platform/linux/TerminalEmulators.h"

namespace pindra {

bool isTerminalEmulator(const DesktopEntryIndex& index, const QString& desktopID)
{
    const DesktopEntry* entry = index.entry(desktopID);
    return entry && entry->categories.contains(QStringLiteral("TerminalEmulator"));
}

} // namespace pindra
