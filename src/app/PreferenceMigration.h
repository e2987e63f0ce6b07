#pragma once

#include "platform/Paths.h"
#include "platform/Preferences.h"

#include <QStringList>

namespace pindra {

// The settings carried over from the earlier identifier, in this order.
const QStringList& legacyPreferenceKeys();

// The earlier preferences domain "com.pindra.clipboard" kept its settings the
// way ours are kept, in a domain folder of its own beside ours:
// $XDG_CONFIG_HOME/com.pindra.clipboard/defaults.json.
QString legacyPreferencesPath(const AppPaths& paths = AppPaths());

// Once per installation (guard "migration.bundleIdentifier.v1"): copies each
// legacy key that `preferences` lacks from the old file; values already set
// are kept and the old file is left as it is.
void migrateBundlePreferences(Preferences& preferences, const AppPaths& paths = AppPaths());

} // namespace pindra
