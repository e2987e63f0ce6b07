#include "platform/Clock.h"

#include <chrono>

namespace pindra {

Date SystemClock::now() const
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<duration<double>>(system_clock::now().time_since_epoch());
    return Date::fromUnixSeconds(sinceEpoch.count());
}

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

} // namespace pindra
