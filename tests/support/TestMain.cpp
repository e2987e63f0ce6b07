#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The cases of one executable share a process (a shard of them per ctest
// test), so a case that crashes or hangs would otherwise take the rest of
// the shard with it unnamed: the one running is named on the way out.
char g_running[512] = "";

void writeError(const char* text)
{
    if (::write(STDERR_FILENO, text, std::strlen(text)) < 0)
        return;
}

struct sigaction g_previous[NSIG];

void onFatalSignal(int signal)
{
    if (g_running[0]) {
        writeError("\n[  CRASHED ] ");
        writeError(g_running);
        writeError(" (");
        writeError(strsignal(signal));
        writeError(")\n");
    }
    // The sanitizers' or the default handler reports and ends the process.
    sigaction(signal, &g_previous[signal], nullptr);
    raise(signal);
}

class CaseGuard : public ::testing::EmptyTestEventListener {
public:
    explicit CaseGuard(std::chrono::seconds limit)
        : m_limit(limit)
        , m_watchdog([this] { watch(); })
    {
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            struct sigaction action { };
            action.sa_handler = onFatalSignal;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, &g_previous[signal]);
        }
    }

    ~CaseGuard() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_watchdog.join();
    }

    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        // The shard is chosen by now; a process a case starts of this
        // executable runs the cases it asks for, not a shard of them.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard lock(m_mutex);
        const std::string name = std::string(info.test_suite_name()) + "." + info.name();
        std::strncpy(g_running, name.c_str(), sizeof g_running - 1);
        m_deadline = std::chrono::steady_clock::now() + m_limit;
        ++m_case;
        m_changed.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard lock(m_mutex);
        g_running[0] = '\0';
        ++m_case;
        m_changed.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (!g_running[0]) {
                m_changed.wait(lock);
                continue;
            }
            const int watched = m_case;
            if (m_changed.wait_until(lock, m_deadline, [&] { return m_stopping || m_case != watched; }))
                continue;
            const std::string message = "\n[  TIMEOUT ] " + std::string(g_running) + " ran longer than "
                                        + std::to_string(m_limit.count()) + " s\n";
            writeError(message.c_str());
            std::_Exit(124);
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_deadline;
    int m_case = 0;
    bool m_stopping = false;
    std::thread m_watchdog;
};

} // namespace

// Every test binary gets an application object, so timers, queued calls and
// (offscreen) widgets behave as they do in the real program.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // One case may take this long (PINDRA_CASE_TIMEOUT seconds, 120 unless set).
    const int limit = qEnvironmentVariableIsSet("PINDRA_CASE_TIMEOUT")
                          ? qEnvironmentVariableIntValue("PINDRA_CASE_TIMEOUT")
                          : 120;
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new CaseGuard(std::chrono::seconds(limit > 0 ? limit : 120)));
    return RUN_ALL_TESTS();
}
