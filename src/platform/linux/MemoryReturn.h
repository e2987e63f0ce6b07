#pragma once

#include "platform/Executor.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace pindra {

// Gives the heap's free pages back to the system once the application has
// been quiet for a while after big transient work (a long history read,
// saved, searched or listed again). The C library keeps freed memory for
// reuse, so without this the resident size stays at each peak.
class MemoryReturn {
public:
    static constexpr double kQuietSeconds = 4.0;

    // `giveBack` (by default the C library's malloc_trim, then
    // letGoOfLibraryPages) runs on `worker`: walking a large heap
    // takes tens of milliseconds.
    MemoryReturn(Scheduler& scheduler, Executor& worker, std::function<void()> giveBack = {});
    ~MemoryReturn();
    MemoryReturn(const MemoryReturn&) = delete;
    MemoryReturn& operator=(const MemoryReturn&) = delete;

    // Big work just happened: memory goes back kQuietSeconds after the last
    // such note.
    void noteWork();
    // Typing and clicking in the application's windows (a search, a list
    // switched) leave transient work behind without a window opening or the
    // history changing: each key or click released counts as work.
    void noteInputTo(QObject& application);
    // What the main thread holds for speed while the application is in use
    // (a hidden window's backing store): `release` runs on the scheduler's
    // thread at each quiet time, before the heap goes back, while `context`
    // lives.
    void whenQuiet(QObject& context, std::function<void()> release);

    // Gives the heap's free pages back at once, on the calling thread: for a
    // worker that has just let go of the temporaries of a big piece of
    // work, before the main thread goes on with its results, so that the
    // two do not add up to a peak.
    static void giveBackHeap();
    // Drops this process's mappings of the pages of the constant data
    // segments (read-only, not code) of the loaded libraries whose file
    // names start with one of `names`; the pages come back from the file at
    // their next use. Code stays mapped: faulting it back in costs the next
    // use about a millisecond. Writable segments, and the relocated
    // constants in them, are never touched. Returns the bytes of address
    // space it went over. `withCode`: their code pages go as well.
    static qsizetype unmapLibraryPages(const std::vector<QByteArray>& names, bool withCode = false);
    // ICU's: its 30 MB data file is faulted in 64 KB at a time by a few
    // lookups (the relative ages of the board editor, dates), whose
    // formatters keep copies of what they read, and its symbol tables are
    // read once as it is loaded.
    static const std::vector<QByteArray>& rarelyUsedLibraries();
    // Qt's: the start reads much of their constant data (tables of every
    // style, format and script it sets up once) that windows in use do not
    // read again; what they do read comes back page by page.
    static const std::vector<QByteArray>& toolkitLibraries();
    // Those only a feature used now and then calls (reading text and codes
    // in pictures, finding phone numbers, sealing a store) and what they
    // load with them: the loader and their constructors (and the start's
    // reading of the stores) touch them at start, and nothing else until
    // that feature runs, mostly on a worker, where faulting their code back
    // in is lost in its own time. Their code goes too.
    static const std::vector<QByteArray>& laterFeatureLibraries();
    // The library pages the quiet time lets go of (those of the rarely and
    // later used libraries, Qt's constant data, and the linking tables), at
    // once: the loader touched them all at start, before the first quiet
    // time. Without `withToolkit` Qt's constant data stays, for a start
    // that is still building its windows from them.
    static void letGoOfLibraryPages(bool withToolkit = true);
    // Drops this process's mappings of the pages of the dynamic linking
    // tables (symbols, their names and hashes, versions, relocations) of the
    // program and of every loaded library: the loader reads them all while
    // it binds at start, and afterwards only to load or look up something
    // new, where the pages come back from the file. Constant data beside
    // them in the same segment, code and writable segments stay. Returns the
    // bytes of address space it went over.
    static qsizetype unmapLinkingTables();

    // The application's, made at start; none where nothing made one.
    static MemoryReturn* shared() { return s_shared; }
    static void setShared(MemoryReturn* memory) { s_shared = memory; }

private:
    struct Release {
        QPointer<QObject> context;
        std::function<void()> release;
    };
    static inline MemoryReturn* s_shared = nullptr;
    class InputFilter;
    Scheduler& m_scheduler;
    Executor& m_worker;
    std::function<void()> m_giveBack;
    Scheduler::TimerId m_pending = Scheduler::kNoTimer;
    std::unique_ptr<InputFilter> m_input;
    std::vector<Release> m_releases;
};

// The C library's heaps as the application sets them before its first
// thread starts: a few arenas, so that the threads decoding a long history
// at start do not wait on each other's allocations, while the search and
// index workers share them rather than each keeping a heap of its own. The
// top of every arena goes back to the system once a megabyte is free there,
// and blocks of 32 MB or more are mapped apart: a thread's arena is never
// trimmed otherwise, and the limits the library raises by itself after a
// large block let each arena keep tens of megabytes it no longer uses.
void configureHeaps();

} // namespace pindra
