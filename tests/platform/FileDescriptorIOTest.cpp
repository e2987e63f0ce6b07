/*
 * Runs `readFully` and `writeAll` against real pipes and a socket pair. The function under test
 * runs on the test's own thread while a helper thread plays the other end of the pipe, feeding or
 * draining it at chosen moments. In the interrupted cases the helper also signals the test thread
 * while that thread is waiting, and a counter in the handler shows that signals arrived. The
 * helper is joined before the pipe and the signal handler go out of scope, because it uses both.
 */
#include "platform/FileDescriptorIO.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace pindra {
namespace {

using namespace std::chrono_literals;

// Global because a signal handler gets no context argument. Atomic because the handler and the
// checks may touch it at different moments.
std::atomic<int> g_signals = 0;

// SIGUSR1 without SA_RESTART: a blocked read or write it reaches gives EINTR
// (or a short count) instead of being restarted by the kernel.
class InterruptingSignal {
public:
    InterruptingSignal()
    {
        struct sigaction action = {};
        action.sa_handler = [](int) { g_signals.fetch_add(1); };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(SIGUSR1, &action, &m_previous);
        // Each test case starts from zero, so its count holds signals of that case alone.
        g_signals = 0;
    }
    // The object must outlive the thread that sends signals: if the previous action was the
    // default one, a late SIGUSR1 would end the process.
    ~InterruptingSignal() { ::sigaction(SIGUSR1, &m_previous, nullptr); }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

    // Signals `thread` a few times while it waits.
    static void interrupt(pthread_t thread)
    {
        // The pause before each signal gives the target time to block again, and the one after the
        // loop lets it resume waiting before the caller goes on.
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(5ms);
            ::pthread_kill(thread, SIGUSR1);
        }
        std::this_thread::sleep_for(5ms);
    }

private:
    struct sigaction m_previous = {};
};

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int end)
    {
        // The -1 left by an earlier close makes a second call do nothing, so the destructor cannot
        // close a number that has since been given to another descriptor.
        if (fds[end] >= 0)
            ::close(fds[end]);
        fds[end] = -1;
    }
    int fds[2] = {-1, -1};
};

// `i * 7` alone repeats every 256 bytes, so `i / 251` shifts the pattern as it goes: byte 0 is 0,
// byte 256 is 1 and byte 4096 is 16. A lost or swapped chunk therefore shows up in a comparison.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

TEST(FileDescriptorIOTest, ReadFullyGathersPiecesStopsAtTheEndAndReportsErrors)
{
    struct Case {
        const char* name;
        QList<QByteArray> pieces; // written apart, each after a pause
        bool writerCloses; // the writer closes its end after the pieces
        bool interrupted; // the reader is signalled while it waits
        bool readEndClosed; // read from a descriptor already closed
        qsizetype asked;
        qsizetype expected;
    };
    const Case cases[] = {
        {"all at once", {"abcdefgh"}, false, false, false, 8, 8},
        {"in pieces", {"ab", "cde", "fgh"}, false, false, false, 8, 8},
        {"more written than asked", {"abc", "defghij"}, false, false, false, 8, 8},
        {"end of file first", {"ab", "c"}, true, false, false, 8, 3},
        {"end of file before anything", {}, true, false, false, 8, 0},
        {"nothing asked", {}, false, false, false, 0, 0},
        {"interrupted while waiting", {"abc", "defgh"}, false, true, false, 8, 8},
        {"interrupted, then end of file", {"abc"}, true, true, false, 8, 3},
        {"closed descriptor", {}, false, false, true, 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterruptingSignal signal;
        Pipe pipe;
        // Copied first, since `closeEnd` overwrites the entry with -1 and the closed case needs
        // the old number.
        const int readEnd = pipe.fds[0];
        if (c.readEndClosed)
            pipe.closeEnd(0);
        // Taken here, outside the lambda, because the thread to be signalled is the one that calls
        // `readFully`.
        const pthread_t reader = ::pthread_self();
        std::thread writer([&] {
            for (const QByteArray& piece : c.pieces) {
                if (c.interrupted)
                    InterruptingSignal::interrupt(reader);
                else
                    std::this_thread::sleep_for(10ms);
                ASSERT_EQ(::write(pipe.fds[1], piece.constData(), size_t(piece.size())), piece.size());
            }
            if (c.writerCloses) {
                // A second round of signals hits the wait for end of file, when the reader already
                // holds the three bytes of "abc".
                if (c.interrupted)
                    InterruptingSignal::interrupt(reader);
                pipe.closeEnd(1);
            }
        });

        QByteArray into(c.asked, '\0');
        errno = 0;
        const qsizetype got = readFully(readEnd, into.data(), c.asked);
        // Saved at once, as the join and the checks below may change `errno`.
        const int error = errno;
        writer.join();

        EXPECT_EQ(got, c.expected);
        if (got >= 0) {
            // Cuts the joined pieces to what was read: "abc" and "defghij" make ten bytes, of
            // which the first eight must match.
            EXPECT_EQ(into.left(got), c.pieces.join().left(got));
        } else {
            EXPECT_EQ(error, EBADF);
        }
        if (c.interrupted) {
            // Without this check the case could pass with no signal ever delivered.
            EXPECT_GT(g_signals.load(), 0);
        }
    }
}

TEST(FileDescriptorIOTest, WriteAllDeliversEveryByteThroughShortAndInterruptedWrites)
{
    struct Case {
        const char* name;
        qsizetype size;
        bool interrupted; // signalled while the pipe is full and the writer waits
    };
    // A pipe holds 64 KiB: the larger sizes leave the writer waiting.
    const Case cases[] = {
        {"small", 100, false},
        {"larger than the pipe holds", 1 << 20, false},
        {"interrupted while the pipe is full", 1 << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterruptingSignal signal;
        Pipe pipe;
        const QByteArray data = patterned(c.size);
        const pthread_t writer = ::pthread_self();
        QByteArray received;
        std::thread reader([&] {
            // Nothing is drained until the signals are sent, so the 1 MiB write has filled the
            // pipe and is waiting when they arrive.
            if (c.interrupted)
                InterruptingSignal::interrupt(writer);
            char chunk[4096];
            for (;;) {
                const ssize_t got = ::read(pipe.fds[0], chunk, sizeof chunk);
                if (got <= 0)
                    break;
                received.append(chunk, got);
            }
        });

        const bool written = writeAll(pipe.fds[1], data);
        // Must come before the join: the reader leaves its loop at end of file, which needs the
        // write end closed.
        pipe.closeEnd(1);
        reader.join();

        EXPECT_TRUE(written);
        EXPECT_EQ(received.size(), data.size());
        EXPECT_TRUE(received == data);
        if (c.interrupted) {
            EXPECT_GT(g_signals.load(), 0);
        }
    }
}

TEST(FileDescriptorIOTest, WriteAllReportsAGoneSocketPeerAndAClosedDescriptorWithoutASignal)
{
    // The default action of SIGPIPE ends the process: the test would not
    // finish if a write raised it.
    struct sigaction previous = {};
    struct sigaction fallback = {};
    // Set explicitly because an ignored SIGPIPE can be inherited from the parent process, and a
    // raised signal would then go unnoticed.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGPIPE, &fallback, &previous);

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::close(pair[1]);
    errno = 0;
    EXPECT_FALSE(writeAll(pair[0], "line\n"));
    EXPECT_EQ(errno, EPIPE);
    ::close(pair[0]);

    Pipe pipe;
    const int writeEnd = pipe.fds[1];
    pipe.closeEnd(1);
    errno = 0;
    EXPECT_FALSE(writeAll(writeEnd, "line\n"));
    EXPECT_EQ(errno, EBADF);

    ::sigaction(SIGPIPE, &previous, nullptr);
}

} // namespace
} // namespace pindra
