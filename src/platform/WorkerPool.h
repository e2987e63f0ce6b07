#pragma once

class QThreadPool;

namespace pindra {

// The threads of the application's own background work. Qt's global pool
// is left to Qt: its raster engine splits long fills over that pool and
// waits for them while it paints, so a task of ours running there would
// hold up a frame.
QThreadPool& workerPool();

} // namespace pindra
