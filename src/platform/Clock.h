#pragma once

#include "platform/Date.h"

namespace pindra {

// Where "now" comes from; tests inject a clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    static SystemClock& instance();
};

} // namespace pindra
