#pragma once

#include <cstdint>

class QThreadPool;

namespace pindra {

// Searches of a long history keep every core busy for a moment. Left at
// the priority of the thread that draws the windows, they take turns with
// it, and a key typed meanwhile waits for its frame. Their threads run a
// little below it instead.

// The scheduling slice of a lowered thread, in nanoseconds: longer than
// the kernel's default (at most 3 ms), which interactive threads keep.
inline constexpr std::uint64_t kBelowInteractiveSliceNs = 4'000'000;

// Lowers the calling thread's priority, once: the thread runs only
// background work from then on (a worker thread of its own).
void runBelowInteractiveWork();
// Whether the calling thread was lowered.
bool runsBelowInteractiveWork();
// Helper threads for the parallel chunks of a lowered thread, lowered
// themselves, so that the shared pool's threads keep their priority for
// the work the main thread waits on. With the lowered thread itself they
// take half the cores (belowInteractiveThreadCount). A long task nobody
// waits for runs here too, lowered (a lowered thread cannot be raised
// again); chunks then find fewer helpers meanwhile.
QThreadPool& belowInteractiveHelpers();
// How many threads lowered work runs on at once, with `cores` cores: half
// of them, and at least one. A search on every core left the windows'
// thread, the display server and the bus to share cores with it, and the
// kernel lets a lowered thread that gets a core keep it to its next tick
// (4 ms at 250 Hz); on half of them the others find a free core. At
// 100,000 clips on eight cores a search took 25 ms on four threads and
// 18 ms on eight.
int belowInteractiveThreadCount(int cores);

} // namespace pindra
