#include "mcp/MCPSettings.h"

namespace pindra {

namespace {
MCPSettings* g_shared = nullptr;
} // namespace

MCPSettings::MCPSettings(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_enabled(preferences.boolean(QLatin1String(kEnabledKey)).value_or(false))
{
}

MCPSettings::~MCPSettings()
{
    if (g_shared == this)
        g_shared = nullptr;
}

MCPSettings* MCPSettings::shared()
{
    return g_shared;
}

void MCPSettings::setShared(MCPSettings* settings)
{
    g_shared = settings;
}

void MCPSettings::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_preferences.setValue(QLatin1String(kEnabledKey), enabled);
    Q_EMIT enabledChanged(enabled);
}

} // namespace pindra
