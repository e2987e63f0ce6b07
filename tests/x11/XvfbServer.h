#pragma once

// A private X server per test process, and a runner that gives every test
// case a process (and so a server) of its own.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pindra::x11 {

// A private X server on the first free display from :90 up. It is told to
// die with us, so a crashed test leaves no server behind.
struct Xvfb {
    pid_t pid = -1;
    int display = -1;

    bool start()
    {
        for (int n = 90; n < 140; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            if (startOn(n))
                return true;
        }
        return false;
    }

    // Xvfb writes the display number to -displayfd once it accepts clients;
    // end of file instead means it gave up (e.g. another server won the race).
    bool startOn(int n)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return false;
        const QByteArray displayArg = ':' + QByteArray::number(n);
        const QByteArray fdArg = QByteArray::number(ready[1]);
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::fcntl(ready[1], F_SETFD, 0);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", displayArg.constData(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                     "-displayfd", fdArg.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        if (child < 0) {
            ::close(ready[0]);
            return false;
        }
        // Read the whole line: closing the pipe early kills the server with
        // EPIPE on its second write.
        QByteArray answer;
        pollfd readyPoll{ready[0], POLLIN, 0};
        while (!answer.endsWith('\n') && ::poll(&readyPoll, 1, 15000) == 1) {
            char chunk[16];
            const ssize_t got = ::read(ready[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            answer.append(chunk, got);
        }
        const bool answered = answer.endsWith('\n');
        ::close(ready[0]);
        if (!answered || !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return false;
        }
        pid = child;
        display = n;
        return true;
    }

    ~Xvfb()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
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

} // namespace pindra::x11
