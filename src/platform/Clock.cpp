/*
 * Reads wall time and time since boot from the system, both as seconds in a double with the
 * fraction kept; one shared instance, built on first use, serves the process.
 */
#include "platform/Clock.h"

#include <chrono>

#include <time.h>

namespace pindra {

Date SystemClock::now() const
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<duration<double>>(system_clock::now().time_since_epoch());
    return Date::fromUnixSeconds(sinceEpoch.count());
}

double SystemClock::sinceBoot() const
{
    timespec spec{};
    clock_gettime(CLOCK_BOOTTIME, &spec);
    return double(spec.tv_sec) + double(spec.tv_nsec) / 1e9;
}

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

} // namespace pindra
