#pragma once

#include <QtGlobal>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pindra::test {

struct ThreadPriority {
    int niceness = 0;
    // The scheduling slice in nanoseconds; 0 where the kernel does not
    // report it (before 6.12).
    quint64 slice = 0;
};

inline ThreadPriority priorityOfThisThread()
{
    const id_t thread = id_t(::syscall(SYS_gettid));
    ThreadPriority priority;
    priority.niceness = ::getpriority(PRIO_PROCESS, thread);
    // The kernel's struct sched_attr, first version.
    struct {
        quint32 size, policy;
        quint64 flags;
        qint32 nice;
        quint32 priority;
        quint64 runtime, deadline, period;
    } attributes{};
    if (::syscall(SYS_sched_getattr, thread, &attributes, unsigned(sizeof attributes), 0u) == 0)
        priority.slice = attributes.runtime;
    return priority;
}

} // namespace pindra::test
