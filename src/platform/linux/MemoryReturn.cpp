#include "platform/linux/MemoryReturn.h"

#include <QEvent>
#include <QObject>

#include <malloc.h>

#include <algorithm>

namespace pindra {

class MemoryReturn::InputFilter : public QObject {
public:
    explicit InputFilter(MemoryReturn& memory)
        : m_memory(memory)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Seen once, as the window system hands it to a window, not again at
        // each widget it travels through.
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease) && watched->isWindowType())
            m_memory.noteWork();
        return false;
    }

private:
    MemoryReturn& m_memory;
};

MemoryReturn::MemoryReturn(Scheduler& scheduler, Executor& worker, std::function<void()> giveBack)
    : m_scheduler(scheduler)
    , m_worker(worker)
    , m_giveBack(giveBack ? std::move(giveBack) : [] { malloc_trim(0); })
{
}

MemoryReturn::~MemoryReturn()
{
    m_input.reset();
    m_scheduler.cancel(m_pending);
    if (s_shared == this)
        s_shared = nullptr;
}

void MemoryReturn::noteWork()
{
    m_scheduler.cancel(m_pending);
    m_pending = m_scheduler.schedule(kQuietSeconds, [this] {
        m_pending = Scheduler::kNoTimer;
        std::erase_if(m_releases, [](const Release& r) { return !r.context; });
        // A copy: a release may add another.
        const std::vector<Release> releases = m_releases;
        for (const Release& r : releases) {
            if (r.context)
                r.release();
        }
        // A copy: the worker may run it after this object is gone.
        m_worker.post(m_giveBack);
    });
}

void MemoryReturn::whenQuiet(QObject& context, std::function<void()> release)
{
    m_releases.push_back({&context, std::move(release)});
}

void MemoryReturn::noteInputTo(QObject& application)
{
    m_input = std::make_unique<InputFilter>(*this);
    application.installEventFilter(m_input.get());
}

} // namespace pindra
