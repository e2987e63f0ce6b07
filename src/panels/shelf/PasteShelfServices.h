#pragma once

#include "platform/Clock.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

class Pasteboard;
class Preferences;
class PrivacySettings;
class Sounds;

// The application's services the shelf's views use besides the history
// store; the host passes its own, tests pass fakes.
struct PasteShelfServices {
    Clock& clock;
    // Masks sensitive clips until they are revealed.
    PrivacySettings& privacy;
    // Read for the feedback-sound switch.
    const Preferences& preferences;
    // The clipboard an image's recognised text is written to; none: that
    // copy does nothing.
    Pasteboard* pasteboard = nullptr;
    Sounds* sounds = nullptr;
    // An application's icon by desktop entry id, then name; none or a null
    // icon: the icon theme's, else the grey placeholder.
    std::function<QIcon(const std::optional<QString>& bundleID, const QString& name)> appIcons;
};

} // namespace pindra
