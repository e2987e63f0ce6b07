#pragma once

#include "platform/Preferences.h"

#include <QString>

#include <optional>

namespace pindra {

// The secret that ties a remembered permission to the AI application it was
// given to. Setting an application up writes a fresh secret into its MCP
// configuration; the bridge that application starts presents it with every
// request. Anything else the application (or any program) starts, and any
// bridge started by hand, has none and is asked each time. Only a digest of
// each secret is kept here, under "mcpClientSecrets". Main thread.
class MCPClientSecrets {
public:
    static constexpr auto kPreferenceKey = "mcpClientSecrets";
    // Where the configuration hands the secret to the bridge.
    static constexpr auto kEnvironmentName = "PINDRA_MCP_SECRET";

    explicit MCPClientSecrets(Preferences& preferences);

    // A new secret for the client (an `MCPClient` id); the one it had before
    // stops working.
    QString issue(const QString& clientID);
    // The client whose secret this is; none for an empty or unknown one.
    std::optional<QString> clientOf(const QString& secret) const;
    // Erasing all data.
    void forgetAll();

private:
    Preferences& m_preferences;
};

} // namespace pindra
