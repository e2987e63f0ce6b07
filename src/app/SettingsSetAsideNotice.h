#pragma once

#include <QStringList>

namespace pindra {

class ConfirmationDialog;
class JsonPreferences;
class SecureStore;

// Tells the user, in a box that does not block, that the settings file could
// not be read at the start and was set aside, so every setting began from its
// default; none when the file was read. Called once, after the start, when
// the first write has moved the file.
ConfirmationDialog* tellIfSettingsSetAside(const JsonPreferences& preferences);

// Tells the user, the same way, how many stored records (clips, boards,
// snippets, AI activity entries) could not be read in full and were repaired
// or left out, each kept as it was beside its store; none when none is left
// to tell. Told once: once the notice is read, the count is cleared.
ConfirmationDialog* tellIfRecordsSetAside(SecureStore& store, const QStringList& storePaths);

} // namespace pindra
