#include "platform/linux/MemoryReturn.h"

#include <QEvent>
#include <QObject>

#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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
    , m_giveBack(giveBack ? std::move(giveBack) : [] {
        malloc_trim(0);
        unmapLibraryPages(rarelyUsedLibraries());
    })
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

qsizetype MemoryReturn::unmapLibraryPages(const std::vector<QByteArray>& names)
{
    struct Walk {
        const std::vector<QByteArray>& names;
        uintptr_t page;
        qsizetype bytes = 0;
    } walk{names, uintptr_t(sysconf(_SC_PAGESIZE))};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& walk = *static_cast<Walk*>(data);
            const char* path = info->dlpi_name;
            const char* slash = path ? std::strrchr(path, '/') : nullptr;
            const char* file = slash ? slash + 1 : path;
            if (!file || !std::any_of(walk.names.begin(), walk.names.end(), [file](const QByteArray& name) {
                    return std::strncmp(file, name.constData(), size_t(name.size())) == 0;
                }))
                return 0;
            // Relocations into read-only segments leave private copies of
            // their pages.
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_DYNAMIC)
                    continue;
                for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + segment.p_vaddr);
                     entry->d_tag != DT_NULL; ++entry) {
                    if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                        return 0;
                }
            }
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & (PF_W | PF_X)))
                    continue;
                // Only the pages wholly inside the segment's file contents:
                // an edge page may be shared with a writable neighbour.
                const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                const uintptr_t first = (start + walk.page - 1) & ~(walk.page - 1);
                const uintptr_t end = (start + segment.p_filesz) & ~(walk.page - 1);
                if (end > first && madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) == 0)
                    walk.bytes += qsizetype(end - first);
            }
            return 0;
        },
        &walk);
    return walk.bytes;
}

const std::vector<QByteArray>& MemoryReturn::rarelyUsedLibraries()
{
    static const std::vector<QByteArray> names{"libicudata.so", "libicuuc.so", "libicui18n.so"};
    return names;
}

void MemoryReturn::noteInputTo(QObject& application)
{
    m_input = std::make_unique<InputFilter>(*this);
    application.installEventFilter(m_input.get());
}

void configureHeaps()
{
    constexpr int kArenas = 8;
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
}

} // namespace pindra
