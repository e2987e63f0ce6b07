#pragma once

#include "platform/Accessibility.h"
#include "platform/Opener.h"
#include "platform/Scheduler.h"

#include <QStringList>

namespace pindra {

// The accessibility permission as onboarding sees it. On this desktop
// "trusted" means the accessibility bus answers; there is no prompt, so
// asking for it opens the desktop's accessibility settings, where the
// assistive technologies are switched on.
class AccessibilityManager {
public:
    static constexpr double kSettingsDelaySeconds = 0.35;

    AccessibilityManager(Accessibility& accessibility, Opener& opener, Scheduler& scheduler);

    bool isAccessibilityTrusted() const;
    // Opens the settings a moment later, on the main thread.
    void requestAccessibilityPermission();
    // The first installed accessibility settings panel of the known desktops;
    // nothing when none is installed.
    void openAccessibilitySettings();

    // Desktop entry ids of the panels, in the order they are tried.
    static const QStringList& settingsEntryIDs();

private:
    Accessibility& m_accessibility;
    Opener& m_opener;
    Scheduler& m_scheduler;
};

} // namespace pindra
