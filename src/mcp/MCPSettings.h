#pragma once

#include "platform/Preferences.h"

#include <QObject>

namespace pindra {

// The master switch of AI access. Main thread only; every assignment is
// written to the preferences at once.
class MCPSettings : public QObject {
    Q_OBJECT
public:
    static constexpr auto kEnabledKey = "mcp.enabled";

    explicit MCPSettings(Preferences& preferences, QObject* parent = nullptr);
    ~MCPSettings() override;

    // The instance the application registered; null before that.
    static MCPSettings* shared();
    static void setShared(MCPSettings* settings);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void enabledChanged(bool enabled);

private:
    Preferences& m_preferences;
    bool m_enabled = false;
};

} // namespace pindra
