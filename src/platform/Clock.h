#pragma once

#include "platform/Date.h"

namespace pindra {

// Where "now" comes from; tests inject a clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // Seconds since boot, suspend included (CLOCK_BOOTTIME): it never jumps,
    // so the wall clock can be checked against it.
    virtual double sinceBoot() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    double sinceBoot() const override;
    static SystemClock& instance();
};

} // namespace pindra
