/*
 * Mirrors the login item's state in one flag: toggle() changes the registration, then moves the
 * flag through setEnabled(), which signals only when the value changes.
 */
#include "shell/LaunchAtLoginManager.h"

#include "platform/Log.h"

namespace pindra {

LaunchAtLoginManager::LaunchAtLoginManager(LoginItem& loginItem, QObject* parent)
    : QObject(parent)
    , m_loginItem(loginItem)
    , m_isEnabled(loginItem.status() == LoginItemStatus::Enabled)
{
}

void LaunchAtLoginManager::setEnabled(bool enabled)
{
    if (m_isEnabled == enabled)
        return;
    m_isEnabled = enabled;
    Q_EMIT isEnabledChanged(enabled);
}

void LaunchAtLoginManager::toggle()
{
    const Status result = m_isEnabled ? m_loginItem.unregisterItem() : m_loginItem.registerItem();
    if (result) {
        // A registration that still waits for the user's approval succeeded all the same.
        setEnabled(!m_isEnabled);
        return;
    }
    logError(QStringLiteral("Launch at login toggle failed"), result.error());
    // After a failure the old flag proves nothing, so the login item's status decides.
    setEnabled(m_loginItem.status() == LoginItemStatus::Enabled);
}

} // namespace pindra
