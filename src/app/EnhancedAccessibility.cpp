/*
 * Records each process id once and asks its application for manual accessibility, trying the
 * enhanced user interface only if that is refused.
 */
#include "app/EnhancedAccessibility.h"

namespace pindra {

EnhancedAccessibilityRequests& EnhancedAccessibilityRequests::shared()
{
    static EnhancedAccessibilityRequests requests;
    return requests;
}

bool EnhancedAccessibilityRequests::enableEnhancedAccessibility(AccessibleElement& application, qint64 processID)
{
    {
        // The id is recorded before the request, and the lock is released before it, so a slow
        // application does not block the other thread and is not asked twice.
        std::lock_guard lock(m_mutex);
        if (m_asked.contains(processID))
            return false;
        m_asked.insert(processID);
    }
    if (application.setManualAccessibility())
        return true;
    return application.setEnhancedUserInterface();
}

} // namespace pindra
