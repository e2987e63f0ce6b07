#pragma once

#include "platform/Error.h"

#include <memory>

namespace pindra {

// Whether the application starts with the user's session.
enum class LoginItemStatus { NotRegistered, Enabled, RequiresApproval, NotFound };

// The application's own entry among the programs the session starts at login.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() const = 0;
    virtual Status registerItem() = 0;
    virtual Status unregisterItem() = 0;
};

// The XDG autostart entry of this user, starting the running executable.
std::unique_ptr<LoginItem> makeLoginItem();

} // namespace pindra
