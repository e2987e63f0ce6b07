#pragma once

// A private X server (Xvfb) on a free display, and a window manager
// (openbox) on it, for tests that need a real desktop. Both are children
// that die with the test process.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pindra::test {

inline pid_t spawnDetachedChild(const char* program, const std::vector<QByteArray>& arguments,
                                const QByteArray& display, int keepFd = -1)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (keepFd >= 0)
            ::fcntl(keepFd, F_SETFD, 0);
        if (!display.isEmpty())
            ::setenv("DISPLAY", display.constData(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const QByteArray& argument : arguments)
            argv.push_back(const_cast<char*>(argument.constData()));
        argv.push_back(nullptr);
        ::execvp(program, argv.data());
        ::_exit(127);
    }
    return child;
}

inline void endChild(pid_t& pid)
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// Xvfb on the first free display from `first` up.
struct PrivateXServer {
    pid_t pid = -1;
    int display = -1;

    QByteArray name() const { return ':' + QByteArray::number(display); }

    // `screen` is Xvfb's "<width>x<height>x<depth>".
    bool start(int first = 140, const QByteArray& screen = "800x600x24")
    {
        for (int n = first; n < first + 60; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
                || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            if (startOn(n, screen))
                return true;
        }
        return false;
    }

    // Xvfb writes the display number to -displayfd once it accepts clients;
    // end of file instead means it gave up (another server won the race).
    bool startOn(int n, const QByteArray& screen = "800x600x24")
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return false;
        const pid_t child = spawnDetachedChild("Xvfb",
                                               {':' + QByteArray::number(n), "-nolisten", "tcp", "-screen", "0", screen,
                                                "-displayfd", QByteArray::number(ready[1])},
                                               {}, ready[1]);
        ::close(ready[1]);
        if (child < 0) {
            ::close(ready[0]);
            return false;
        }
        // The whole line: closing the pipe early kills the server with EPIPE.
        QByteArray answer;
        pollfd readyPoll{ready[0], POLLIN, 0};
        while (!answer.endsWith('\n') && ::poll(&readyPoll, 1, 15000) == 1) {
            char chunk[16];
            const ssize_t got = ::read(ready[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            answer.append(chunk, got);
        }
        ::close(ready[0]);
        if (!answer.endsWith('\n') || !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return false;
        }
        pid = child;
        display = n;
        return true;
    }

    ~PrivateXServer() { endChild(pid); }
};

// X reports a clipboard change some time after it happened, so a report left
// over from one case could pass for a copy in the next: without a filter,
// every case runs alone, in a child process with its own server.
inline int runEachCaseAlone(const char* programName)
{
    QStringList failed;
    int cases = 0;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const QByteArray name = QByteArray(suite.name()) + '.' + suite.GetTestInfo(t)->name();
            const QByteArray filter = "--gtest_filter=" + name;
            fflush(stdout);
            const pid_t child = ::fork();
            if (child == 0) {
                ::execl("/proc/self/exe", programName, filter.constData(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            int status = 0;
            if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failed << QString::fromLatin1(name);
            ++cases;
        }
    }
    printf("\n%d cases, each in its own server; failed: %s\n", cases,
           failed.isEmpty() ? "none" : qPrintable(failed.join(u", ")));
    return failed.isEmpty() && cases > 0 ? 0 : 1;
}

} // namespace pindra::test
