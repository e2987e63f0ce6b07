/*
 * Keeps the AI access switch in memory, read from the preferences once at construction with a
 * missing value taken as off; setEnabled updates the member before it stores and signals, so a
 * listener already sees the new state.
 */
#include "mcp/MCPSettings.h"

namespace pindra {

namespace {
MCPSettings* g_sharedSettings = nullptr;
} // namespace

MCPSettings::MCPSettings(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_enabled(preferences.boolean(QLatin1String(kEnabledKey)).value_or(false))
{
}

MCPSettings::~MCPSettings()
{
    if (g_sharedSettings == this)
        g_sharedSettings = nullptr;
}

MCPSettings* MCPSettings::shared()
{
    return g_sharedSettings;
}

void MCPSettings::setShared(MCPSettings* settings)
{
    g_sharedSettings = settings;
}

void MCPSettings::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_preferences.setValue(QLatin1String(kEnabledKey), enabled);
    Q_EMIT enabledChanged(enabled);
}

} // namespace pindra
