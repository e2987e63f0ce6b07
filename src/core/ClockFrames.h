#pragma once

#include "platform/Clock.h"

#include <QList>

namespace pindra {

// The ages of clips as time really passed, against a wall clock that can
// jump (a wrong time server, a dual-boot clock, the user fixing the date).
// Each jump seen starts a new frame: the wall clock's reading together with
// the boot clock's, which counts suspend and never jumps. A clip's age is
// read in the frames its time fits and the youngest reading wins, so a jump
// never ages a clip, while a suspended machine ages them all.
class ClockFrames {
public:
    // Larger moves of the wall clock against the boot clock are jumps.
    static constexpr double kJumpToleranceSeconds = 60;

    explicit ClockFrames(const Clock& clock);

    // Reads both clocks; true when the wall clock jumped since last read.
    bool check();
    // Seconds since `time` by the frames seen (negative: in the future).
    double ageOf(Date time) const;

private:
    struct Frame {
        Date wall; // a wall reading of this frame
        double boot = 0; // the boot clock at that reading
        double from = 0; // boot clock since which the frame may have held
        double until = 0; // boot clock when it was last seen to hold
        // The wall time "now" in this frame.
        Date wallAt(double bootNow) const { return wall.addingSeconds(bootNow - boot); }
    };

    static constexpr qsizetype kMaxFrames = 16;

    const Clock& m_clock;
    QList<Frame> m_frames;
};

} // namespace pindra
