#pragma once

#include "platform/WorkerPool.h"

#include <QByteArray>
#include <QThreadPool>

#include <algorithm>

namespace pindra::bench {

// Takes "--threads=N" out of the arguments: long lists are matched on the
// worker pool, capped at N threads in all (1: one pass on the
// calling thread), to see the time on a machine with fewer cores.
inline void takeThreadsOption(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--threads="))
            workerPool().setMaxThreadCount(std::max(1, argument.mid(10).toInt()));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace pindra::bench
