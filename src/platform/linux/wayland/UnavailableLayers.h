#pragma once

#include "platform/HotKeys.h"
#include "platform/KeyInjector.h"
#include "platform/Workspace.h"

namespace pindra {

// What a Wayland session does not give an ordinary client: other
// applications' windows, global key grabs and synthetic keys. Each layer
// reports it as unavailable, and the rest of Pindra keeps working.

class UnavailableKeyInjector final : public KeyInjector {
public:
    bool isAvailable() const override { return false; }
    void press(Qt::Key, Qt::KeyboardModifiers) override { }
};

class UnavailableHotKeys final : public HotKeys {
public:
    using HotKeys::HotKeys;
    bool isAvailable() const override { return false; }
    Registration registerHotKey(quint32, quint32, quint32) override { return {std::nullopt, statusUnavailable}; }
    void unregisterHotKey(Ref) override { }
    std::optional<QString> keyText(quint32) const override { return std::nullopt; }
};

class UnavailableWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
    QList<RunningApplication> runningApplications() const override { return {}; }
    bool activate(const RunningApplication&) override { return false; }
};

} // namespace pindra
