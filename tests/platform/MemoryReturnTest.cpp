#include "platform/linux/MemoryReturn.h"

#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWindow>

#include <unicode/reldatefmt.h>
#include <unicode/ureldatefmt.h>
#include <unicode/utypes.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pindra {
namespace {

TEST(MemoryReturnTest, MemoryGoesBackOnceAfterTheLastWorkHasBeenQuiet)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    int givenBack = 0;
    MemoryReturn memory(scheduler, worker, [&] { ++givenBack; });
    const auto advance = [&](double seconds) {
        scheduler.advance(seconds);
        worker.runAll();
    };

    // A burst of work: nothing goes back while it lasts, once after it.
    memory.noteWork();
    advance(MemoryReturn::kQuietSeconds - 1);
    memory.noteWork();
    advance(MemoryReturn::kQuietSeconds - 1);
    EXPECT_EQ(givenBack, 0);
    advance(1);
    EXPECT_EQ(givenBack, 1);
    advance(60);
    EXPECT_EQ(givenBack, 1) << "went back again with no new work";

    memory.noteWork();
    advance(MemoryReturn::kQuietSeconds);
    EXPECT_EQ(givenBack, 2);
}

TEST(MemoryReturnTest, TheMemoryGoesBackOnTheWorkerNotOnTheCallingThread)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    int givenBack = 0;
    std::optional<MemoryReturn> memory(std::in_place, scheduler, worker, [&] { ++givenBack; });

    memory->noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds);
    EXPECT_EQ(givenBack, 0) << "ran on the scheduler's thread";
    ASSERT_EQ(worker.pendingCount(), 1);
    // The worker may get to it only once the return itself is gone.
    memory.reset();
    worker.runAll();
    EXPECT_EQ(givenBack, 1);
}

TEST(MemoryReturnTest, NothingRunsAfterItIsGone)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    int givenBack = 0;
    {
        MemoryReturn memory(scheduler, worker, [&] { ++givenBack; });
        memory.noteWork();
    }
    scheduler.advance(MemoryReturn::kQuietSeconds * 2);
    worker.runAll();
    EXPECT_EQ(givenBack, 0);
}

// What the main thread holds for speed goes at each quiet time, on the
// scheduler's thread and before the heap, never during work, and no longer
// once what it belongs to is gone.
TEST(MemoryReturnTest, MainThreadReleasesRunAtEachQuietTimeWhileTheirOwnerLives)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    std::vector<QString> order;
    MemoryReturn memory(scheduler, worker, [&] { order.push_back(QStringLiteral("heap")); });
    QObject kept;
    auto gone = std::make_unique<QObject>();
    memory.whenQuiet(kept, [&] { order.push_back(QStringLiteral("kept")); });
    memory.whenQuiet(*gone, [&] { order.push_back(QStringLiteral("gone")); });

    memory.noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds - 1);
    memory.noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds - 1);
    EXPECT_TRUE(order.empty()) << "released during work";
    scheduler.advance(1);
    EXPECT_EQ(order, (std::vector<QString>{"kept", "gone"})) << "not on the scheduler's thread";
    worker.runAll();
    EXPECT_EQ(order, (std::vector<QString>{"kept", "gone", "heap"}));

    order.clear();
    gone.reset();
    memory.noteWork();
    scheduler.advance(MemoryReturn::kQuietSeconds);
    worker.runAll();
    EXPECT_EQ(order, (std::vector<QString>{"kept", "heap"}));
}

// A key or click released in a window is work; what only passes through
// (a key pressed, a key handed on inside the window, other events) is not, and nothing
// is noted once the return is gone.
TEST(MemoryReturnTest, KeysAndClicksReleasedInAWindowCountAsWork)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    ManualExecutor worker;
    int givenBack = 0;
    QWindow window;
    QObject widget;
    auto memory = std::make_unique<MemoryReturn>(scheduler, worker, [&] { ++givenBack; });
    memory->noteInputTo(*QCoreApplication::instance());

    struct Case {
        const char* name;
        QObject* to;
        std::function<std::unique_ptr<QEvent>()> event;
        int givenBack;
    };
    auto key = [](QEvent::Type type) {
        return [type] { return std::make_unique<QKeyEvent>(type, Qt::Key_A, Qt::NoModifier, "a"); };
    };
    auto click = [](QEvent::Type type) {
        return [type] {
            return std::make_unique<QMouseEvent>(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                                                 Qt::NoModifier);
        };
    };
    const Case cases[] = {
        {"key released in a window", &window, key(QEvent::KeyRelease), 1},
        {"click released in a window", &window, click(QEvent::MouseButtonRelease), 1},
        {"key pressed", &window, key(QEvent::KeyPress), 0},
        {"key handed on inside the window", &widget, key(QEvent::KeyRelease), 0},
        {"another event", &window, [] { return std::make_unique<QEvent>(QEvent::User); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenBack = 0;
        std::unique_ptr<QEvent> event = c.event();
        QCoreApplication::sendEvent(c.to, event.get());
        scheduler.advance(MemoryReturn::kQuietSeconds);
        worker.runAll();
        EXPECT_EQ(givenBack, c.givenBack);
    }

    memory.reset();
    givenBack = 0;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&window, &release);
    scheduler.advance(MemoryReturn::kQuietSeconds);
    worker.runAll();
    EXPECT_EQ(givenBack, 0);
}

extern "C" const char U_ICUDATA_ENTRY_POINT[];

// From this process's smaps: the pages of the mapping holding `address`,
// and the private (relocated, written) pages of all of a library's mappings.
struct Pages {
    long mappingKB = 0;
    long libraryPrivateKB = 0;
};

Pages pagesAt(const void* address, const std::string& library)
{
    std::ifstream smaps("/proc/self/smaps");
    Pages pages;
    bool holds = false, inLibrary = false;
    for (std::string line; std::getline(smaps, line);) {
        // A mapping's line starts with its address range, a field's with its name.
        const std::string first = line.substr(0, line.find(' '));
        if (const auto dash = first.find('-'); dash != std::string::npos) {
            const auto start = std::stoull(first.substr(0, dash), nullptr, 16);
            const auto end = std::stoull(first.substr(dash + 1), nullptr, 16);
            holds = reinterpret_cast<uintptr_t>(address) >= start && reinterpret_cast<uintptr_t>(address) < end;
            inLibrary = line.find("/" + library) != std::string::npos;
        } else if (holds && first == "Rss:") {
            pages.mappingKB = std::stol(line.substr(first.size()));
        } else if (inLibrary && first == "Anonymous:") {
            pages.libraryPrivateKB += std::stol(line.substr(first.size()));
        }
    }
    return pages;
}

QString relativeAge(const char* locale, double minutes)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale(locale), nullptr, UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    formatter.formatNumeric(-minutes, UDAT_REL_UNIT_MINUTE, text, status);
    EXPECT_TRUE(U_SUCCESS(status)) << locale;
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// ICU's data pages go, its code and relocated pages stay, and it formats
// the same afterwards, there and in locales it had not read yet.
TEST(MemoryReturnTest, RarelyUsedLibrariesLetTheirDataPagesGoAndStillWork)
{
    const std::pair<const char*, double> ages[] = {{"en_US", 5}, {"de", 5}, {"ar_EG", 12}, {"ja", 3}};
    const QString before = relativeAge("en_US", 5);
    ASSERT_EQ(before, QStringLiteral("5 min. ago"));

    struct Place {
        const void* address;
        std::string library;
        bool goes;
    };
    const Place places[] = {
        {U_ICUDATA_ENTRY_POINT, "libicudata.so", true},
        {reinterpret_cast<const void*>(&u_errorName), "libicuuc.so", false},
        {reinterpret_cast<const void*>(&ureldatefmt_open), "libicui18n.so", false},
    };
    std::vector<Pages> touched;
    for (const Place& place : places) {
        touched.push_back(pagesAt(place.address, place.library));
        EXPECT_GT(touched.back().mappingKB, 16) << place.library;
    }
    EXPECT_EQ(MemoryReturn::unmapLibraryPages({"libnothing-by-this-name.so"}), 0);
    EXPECT_EQ(pagesAt(places[0].address, places[0].library).mappingKB, touched[0].mappingKB);

    EXPECT_GT(MemoryReturn::unmapLibraryPages(MemoryReturn::rarelyUsedLibraries()), 30 * 1024 * 1024);
    for (size_t i = 0; i < std::size(places); ++i) {
        const Pages left = pagesAt(places[i].address, places[i].library);
        if (places[i].goes) {
            // At most the two edge pages, which the segment may share.
            EXPECT_LE(left.mappingKB, 8) << places[i].library;
        } else {
            EXPECT_GE(left.mappingKB, touched[i].mappingKB) << places[i].library;
        }
        EXPECT_EQ(left.libraryPrivateKB, touched[i].libraryPrivateKB) << places[i].library;
    }

    EXPECT_EQ(relativeAge("en_US", 5), before);
    for (const auto& [locale, minutes] : ages) {
        const QString first = relativeAge(locale, minutes);
        MemoryReturn::unmapLibraryPages(MemoryReturn::rarelyUsedLibraries());
        EXPECT_FALSE(first.isEmpty()) << locale;
        EXPECT_EQ(relativeAge(locale, minutes), first) << locale;
    }
}

// Where the dynamic symbol table of the loaded object named `file` is, and
// how many bytes of it the test compares (up to its string table's size).
struct SymbolTable {
    const char* address = nullptr;
    size_t bytes = 0;
};

SymbolTable symbolTableOf(const char* file)
{
    struct Find {
        const char* file;
        SymbolTable table;
    } find{file, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& find = *static_cast<Find*>(data);
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, find.file))
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
                    continue;
                auto address = [info](ElfW(Addr) value) {
                    return reinterpret_cast<const char*>(value >= info->dlpi_addr ? value : info->dlpi_addr + value);
                };
                for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                     entry->d_tag != DT_NULL; ++entry) {
                    if (entry->d_tag == DT_SYMTAB)
                        find.table.address = address(entry->d_un.d_ptr);
                    else if (entry->d_tag == DT_STRSZ)
                        find.table.bytes = entry->d_un.d_val;
                }
            }
            return 1;
        },
        &find);
    return find.table;
}

// The loader's tables of the program and its libraries go once they have
// been bound; what they held reads the same afterwards, and the loader still
// finds symbols and loads new libraries with them.
TEST(MemoryReturnTest, LinkingTablesLetTheirPagesGoAndTheLoaderStillWorks)
{
    const SymbolTable table = symbolTableOf("libQt6Core.so");
    ASSERT_NE(table.address, nullptr);
    ASSERT_GT(table.bytes, 64u * 1024);
    const std::string before(table.address, table.bytes);
    const Pages touched = pagesAt(table.address, "libQt6Core.so");
    ASSERT_GT(touched.mappingKB, 64);

    EXPECT_GT(MemoryReturn::unmapLinkingTables(), 1024 * 1024);
    const Pages left = pagesAt(table.address, "libQt6Core.so");
    EXPECT_LT(left.mappingKB, touched.mappingKB / 2);
    EXPECT_EQ(left.libraryPrivateKB, touched.libraryPrivateKB) << "relocated pages were dropped";

    EXPECT_TRUE(std::string(table.address, table.bytes) == before) << "the table read back differs";
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "qVersion"), reinterpret_cast<void*>(&qVersion));
    EXPECT_STREQ(qVersion(), QT_VERSION_STR);
    // A library this process has not loaded yet, bound against the others'
    // tables.
    const std::pair<const char*, const char*> others[] = {{"libtinfo.so.6", "curses_version"},
                                                          {"libbz2.so.1.0", "BZ2_bzlibVersion"},
                                                          {"liblzma.so.5", "lzma_version_string"}};
    bool loaded = false;
    for (const auto& [library, function] : others) {
        if (dlopen(library, RTLD_NOW | RTLD_NOLOAD))
            continue;
        MemoryReturn::unmapLinkingTables();
        void* handle = dlopen(library, RTLD_NOW);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto* version = reinterpret_cast<const char* (*)()>(dlsym(handle, function));
        ASSERT_NE(version, nullptr) << library;
        EXPECT_GT(std::strlen(version()), 0u) << library;
        loaded = true;
        break;
    }
    EXPECT_TRUE(loaded) << "every library to load was loaded already";
    // Unwinding reads the tables of the frames it passes.
    MemoryReturn::unmapLinkingTables();
    EXPECT_THROW(throw std::runtime_error("unwound"), std::runtime_error);
}

} // namespace
} // namespace pindra
