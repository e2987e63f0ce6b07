#include "platform/WorkerPriority.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pindra {

namespace {

// Five steps of niceness: about a third of the main thread's share of a
// busy core, and still the whole of an idle one.
constexpr int kNicenessSteps = 5;

// The kernel's struct sched_attr, first version.
struct SchedulingAttributes {
    std::uint32_t size = sizeof(SchedulingAttributes);
    std::uint32_t policy = SCHED_OTHER;
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    std::uint64_t runtime = 0; // the slice, for SCHED_OTHER
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
};
constexpr std::uint64_t kKeepPolicy = 0x08; // SCHED_FLAG_KEEP_POLICY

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
    if (errno != 0)
        return;
    const int lowered = std::min(now + kNicenessSteps, 19);
    // Niceness alone still lets a worker that just got a core keep it for
    // the kernel's whole slice, about 3 ms, before a woken thread of the
    // windows, the bus or the X server may run there; each hop of a key's
    // way waited so. A slice longer than theirs lets a woken thread with
    // the default one take the core at once (kernels from 6.12; older ones
    // take the niceness and ignore the slice). Not much longer: search
    // threads sharing a core take turns by it, and the search waits for
    // its last one.
    SchedulingAttributes attributes;
    attributes.flags = kKeepPolicy;
    attributes.nice = lowered;
    attributes.runtime = kBelowInteractiveSliceNs;
    if (::syscall(SYS_sched_setattr, thread, &attributes, 0) != 0)
        ::setpriority(PRIO_PROCESS, thread, lowered);
}

bool runsBelowInteractiveWork()
{
    return t_lowered;
}

int belowInteractiveThreadCount(int cores)
{
    return std::max(1, cores / 2);
}

QThreadPool& belowInteractiveHelpers()
{
    static QThreadPool* pool = [] {
        auto* helpers = new QThreadPool;
        helpers->setMaxThreadCount(belowInteractiveThreadCount(QThread::idealThreadCount()));
        // A task still running when the application ends finishes first,
        // as the worker pool's do.
        qAddPostRoutine([] { belowInteractiveHelpers().waitForDone(); });
        return helpers;
    }();
    return *pool;
}

} // namespace pindra
