/*
 * Finds and opens a desktop's accessibility settings panel by trying known desktop entry ids in
 * order, after a short delay when permission is requested; the trust check is passed straight on.
 */
#include "app/AccessibilityManager.h"

namespace pindra {

using namespace Qt::StringLiterals;

AccessibilityManager::AccessibilityManager(Accessibility& accessibility, Opener& opener, Scheduler& scheduler)
    : m_accessibility(accessibility)
    , m_opener(opener)
    , m_scheduler(scheduler)
{
}

const QStringList& AccessibilityManager::settingsEntryIDs()
{
    static const QStringList ids{
        u"gnome-universal-access-panel"_s, // GNOME
        u"kcm_access"_s, // KDE Plasma
        u"xfce4-accessibility-settings"_s, // Xfce
        u"mate-at-properties"_s, // MATE
    };
    return ids;
}

bool AccessibilityManager::isAccessibilityTrusted() const
{
    return m_accessibility.isTrusted();
}

void AccessibilityManager::requestAccessibilityPermission()
{
    // The callback holds a plain pointer to this object, which must still exist when the delay
    // ends.
    m_scheduler.schedule(kSettingsDelaySeconds, [this] { openAccessibilitySettings(); });
}

void AccessibilityManager::openAccessibilitySettings()
{
    for (const QString& id : settingsEntryIDs()) {
        if (const std::optional<QString> location = m_opener.applicationLocation(id)) {
            // Stops at the first match, so only one panel opens when several are installed.
            m_opener.openApplication(*location);
            return;
        }
    }
}

} // namespace pindra
