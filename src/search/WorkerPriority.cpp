#include "search/WorkerPriority.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pindra {

namespace {

// Five steps of niceness: about a third of the main thread's share of a
// busy core, and still the whole of an idle one.
constexpr int kNicenessSteps = 5;

thread_local bool t_lowered = false;

} // namespace

void runBelowInteractiveWork()
{
    if (t_lowered)
        return;
    t_lowered = true;
    // On Linux the niceness is each thread's own.
    const id_t thread = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, std::min(now + kNicenessSteps, 19));
}

bool runsBelowInteractiveWork()
{
    return t_lowered;
}

QThreadPool& belowInteractiveHelpers()
{
    static QThreadPool* pool = [] {
        auto* helpers = new QThreadPool;
        helpers->setMaxThreadCount(QThread::idealThreadCount());
        return helpers;
    }();
    return *pool;
}

} // namespace pindra
