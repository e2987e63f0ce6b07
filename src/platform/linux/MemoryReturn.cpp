#include "platform/linux/MemoryReturn.h"

#include <malloc.h>

namespace pindra {

MemoryReturn::MemoryReturn(Scheduler& scheduler, Executor& worker, std::function<void()> giveBack)
    : m_scheduler(scheduler)
    , m_worker(worker)
    , m_giveBack(giveBack ? std::move(giveBack) : [] { malloc_trim(0); })
{
}

MemoryReturn::~MemoryReturn()
{
    m_scheduler.cancel(m_pending);
}

void MemoryReturn::noteWork()
{
    m_scheduler.cancel(m_pending);
    m_pending = m_scheduler.schedule(kQuietSeconds, [this] {
        m_pending = Scheduler::kNoTimer;
        // A copy: the worker may run it after this object is gone.
        m_worker.post(m_giveBack);
    });
}

} // namespace pindra
