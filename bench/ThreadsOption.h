#pragma once

#include <QByteArray>
#include <QThreadPool>

#include <algorithm>

namespace pindra::bench {

// Takes "--threads=N" out of the arguments and caps the global thread pool
// at N threads in all (1: the work runs on the calling thread), to see the
// time on a machine with fewer cores.
inline void takeThreadsOption(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--threads="))
            QThreadPool::globalInstance()->setMaxThreadCount(std::max(1, argument.mid(10).toInt()));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace pindra::bench
