#pragma once

#include "platform/LoginItem.h"

#include <optional>

namespace pindra {

// A login item held in memory; a test sets the status and what the next
// calls answer.
class FakeLoginItem final : public LoginItem {
public:
    LoginItemStatus status() const override { return currentStatus; }
    Status registerItem() override
    {
        ++registerCalls;
        if (failure)
            return *failure;
        currentStatus = statusAfterRegister;
        return {};
    }
    Status unregisterItem() override
    {
        ++unregisterCalls;
        if (failure)
            return *failure;
        currentStatus = LoginItemStatus::NotRegistered;
        return {};
    }

    LoginItemStatus currentStatus = LoginItemStatus::NotRegistered;
    LoginItemStatus statusAfterRegister = LoginItemStatus::Enabled;
    std::optional<Error> failure;
    int registerCalls = 0;
    int unregisterCalls = 0;
};

} // namespace pindra
