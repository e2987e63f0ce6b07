#include "platform/linux/MemoryReturn.h"

#include <QEvent>
#include <QObject>

#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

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
        letGoOfLibraryPages();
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

void MemoryReturn::giveBackHeap()
{
    malloc_trim(0);
}

void MemoryReturn::letGoOfLibraryPages(bool withToolkit)
{
    unmapLibraryPages(rarelyUsedLibraries());
    if (withToolkit)
        unmapLibraryPages(toolkitLibraries());
    unmapLibraryPages(laterFeatureLibraries(), /*withCode=*/true);
    unmapLinkingTables();
}

namespace {

// Relocations into read-only segments leave private copies of their pages.
bool hasTextRelocations(const dl_phdr_info& info)
{
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info.dlpi_phdr[i];
        if (segment.p_type != PT_DYNAMIC)
            continue;
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + segment.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                return true;
        }
    }
    return false;
}

// The span of an object's dynamic linking tables: from the lowest to the end
// of the last whose size the dynamic section gives. Empty when there are none.
std::pair<uintptr_t, uintptr_t> linkingTables(const dl_phdr_info& info)
{
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info.dlpi_phdr[i];
        if (segment.p_type != PT_DYNAMIC)
            continue;
        const auto* first = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + segment.p_vaddr);
        // The loader rewrites the addresses to where the object is loaded on
        // some systems and not on others.
        auto address = [&info](ElfW(Addr) value) {
            return value >= info.dlpi_addr ? uintptr_t(value) : uintptr_t(info.dlpi_addr + value);
        };
        auto sizeOf = [first](ElfW(Sxword) tag) -> uintptr_t {
            for (const auto* entry = first; entry->d_tag != DT_NULL; ++entry) {
                if (entry->d_tag == tag)
                    return uintptr_t(entry->d_un.d_val);
            }
            return 0;
        };
        for (const auto* entry = first; entry->d_tag != DT_NULL; ++entry) {
            ElfW(Sxword) sizeTag = 0;
            switch (entry->d_tag) {
            case DT_STRTAB:
                sizeTag = DT_STRSZ;
                break;
            case DT_RELA:
                sizeTag = DT_RELASZ;
                break;
            case DT_REL:
                sizeTag = DT_RELSZ;
                break;
            case DT_JMPREL:
                sizeTag = DT_PLTRELSZ;
                break;
            case DT_SYMTAB:
            case DT_HASH:
            case DT_GNU_HASH:
            case DT_VERSYM:
            case DT_VERDEF:
            case DT_VERNEED:
                break;
            default:
                continue;
            }
            const uintptr_t start = address(entry->d_un.d_ptr);
            low = std::min(low, start);
            high = std::max(high, start + (sizeTag ? sizeOf(sizeTag) : 0));
        }
    }
    return low < high ? std::pair{low, high} : std::pair{uintptr_t(0), uintptr_t(0)};
}

} // namespace

qsizetype MemoryReturn::unmapLibraryPages(const std::vector<QByteArray>& names, bool withCode)
{
    struct Walk {
        const std::vector<QByteArray>& names;
        ElfW(Word) keptFlags;
        uintptr_t page;
        qsizetype bytes = 0;
    } walk{names, ElfW(Word)(withCode ? PF_W : PF_W | PF_X), uintptr_t(sysconf(_SC_PAGESIZE))};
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
            if (hasTextRelocations(*info))
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & walk.keptFlags))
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

qsizetype MemoryReturn::unmapLinkingTables()
{
    struct Walk {
        uintptr_t page;
        qsizetype bytes = 0;
    } walk{uintptr_t(sysconf(_SC_PAGESIZE))};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& walk = *static_cast<Walk*>(data);
            // The program (no name) and the libraries loaded from files;
            // not the kernel's own object, which no file backs.
            const char* path = info->dlpi_name;
            if (!path || (*path && !std::strchr(path, '/')) || hasTextRelocations(*info))
                return 0;
            const auto [low, high] = linkingTables(*info);
            if (low >= high)
                return 0;
            // Only tables wholly inside one read-only segment's file
            // contents, and only the pages wholly inside the tables: constant
            // data may share the edge pages.
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & (PF_W | PF_X)))
                    continue;
                const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (low < start || high > start + segment.p_filesz)
                    continue;
                const uintptr_t first = (low + walk.page - 1) & ~(walk.page - 1);
                const uintptr_t end = high & ~(walk.page - 1);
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

const std::vector<QByteArray>& MemoryReturn::toolkitLibraries()
{
    static const std::vector<QByteArray> names{"libQt6Core.so", "libQt6Gui.so", "libQt6Widgets.so"};
    return names;
}

const std::vector<QByteArray>& MemoryReturn::laterFeatureLibraries()
{
    static const std::vector<QByteArray> names{
        // Text and codes in pictures, and the network and archive libraries
        // the recognition library is linked with.
        "libtesseract.so", "liblept.so", "libzbar.so", "libv4l2.so", "libv4lconvert.so", "libarchive.so", "libcurl.so",
        "librtmp.so", "libgnutls.so", "libp11-kit.so", "libhogweed.so", "libnettle.so", "libgmp.so", "libtasn1.so",
        "libssh2.so", "libldap-", "liblber-", "libsasl2.so", "libxml2.so", "libnghttp2.so", "libpsl.so", "libidn2.so",
        "libunistring.so", "libopenjp2.so", "libLerc.so", "libjbig.so",
        // Phone numbers in board rules.
        "libphonenumber.so", "libprotobuf.so", "libabsl_",
        // The cipher of the stores: the start opens them all, and then only
        // a save seals one, on the storage worker.
        "libcrypto.so",
        // The AI tools' socket and link previews; the recognition's threads;
        // OpenGL, which the raster windows never call; patterns of board
        // rules and detectors, a few pages at their next use.
        "libQt6Network.so", "libgomp.so", "libGLdispatch.so", "libGLX.so", "libOpenGL.so", "libpcre2-16.so"};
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
