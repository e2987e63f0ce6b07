#pragma once

namespace pindra {

class ConfirmationDialog;
class JsonPreferences;

// Tells the user, in a box that does not block, that the settings file could
// not be read at the start and was set aside, so every setting began from its
// default; none when the file was read. Called once, after the start, when
// the first write has moved the file.
ConfirmationDialog* tellIfSettingsSetAside(const JsonPreferences& preferences);

} // namespace pindra
