#include "core/ClockFrames.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace pindra {

ClockFrames::ClockFrames(const Clock& clock)
    : m_clock(clock)
{
    const double boot = m_clock.sinceBoot();
    // Clips from before this run are read in the first frame.
    m_frames.append(Frame{m_clock.now(), boot, -std::numeric_limits<double>::infinity(), boot});
}

bool ClockFrames::check()
{
    const Date wall = m_clock.now();
    const double boot = m_clock.sinceBoot();
    Frame& last = m_frames.last();
    if (std::abs(wall.secondsSince(last.wallAt(boot))) <= kJumpToleranceSeconds) {
        last.until = boot;
        return false;
    }
    // The jump came some time after the last reading: clips stamped since
    // may belong to either frame.
    const double from = last.until;
    last.until = boot;
    // The first frame stays: it reads every clip from before this run.
    if (m_frames.size() >= kMaxFrames)
        m_frames.removeAt(1);
    m_frames.append(Frame{wall, boot, from, boot});
    return true;
}

double ClockFrames::ageOf(Date time) const
{
    const double bootNow = m_clock.sinceBoot();
    std::optional<double> youngest;
    double youngestAnywhere = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < m_frames.size(); ++i) {
        const Frame& frame = m_frames[i];
        const double age = frame.wallAt(bootNow).secondsSince(time);
        youngestAnywhere = std::min(youngestAnywhere, age);
        // When, by the boot clock, the time was read if read in this frame.
        const double stamped = bootNow - age;
        const bool last = i == m_frames.size() - 1;
        const double until = last ? bootNow : frame.until;
        if (stamped >= frame.from - kJumpToleranceSeconds && stamped <= until + kJumpToleranceSeconds)
            youngest = std::min(youngest.value_or(age), age);
    }
    // A time no frame accounts for (a clip brought in from elsewhere) is
    // given the youngest reading.
    return youngest.value_or(youngestAnywhere);
}

} // namespace pindra
