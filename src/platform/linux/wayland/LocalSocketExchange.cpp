/*
 * Carries out one request and reply on a non-blocking Unix socket. Connecting, sending and
 * receiving each try the system call first and wait in poll() only when it cannot go on at once.
 * All the waits use the same deadline, so time spent connecting is taken from the reply.
 */
#include "platform/linux/wayland/LocalSocketExchange.h"

#include <chrono>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pindra {

namespace {

// Owns the descriptor, so that each early return closes the socket. Copying is ruled out because
// two owners would close the same number twice; a negative number closes nothing.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Waits for `events` until the deadline; false on a time-out or an error.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // Worked out anew in each round, so an interrupted poll does not extend the wait. Less
        // than a whole millisecond left counts as a time-out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A hang-up counts as ready: the next recv() then delivers what is left or reports the
        // end.
        return ready > 0 && (entry.revents & (events | POLLHUP)) != 0;
    }
}

} // namespace

std::optional<QByteArray> exchangeOnLocalSocket(const QByteArray& path, QByteArrayView request, int timeoutMs,
                                                qsizetype maxReply,
                                                const std::function<bool(const QByteArray&)>& isWhole)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than the field to leave room for its final zero, which the zeroed
    // structure supplies. With Linux's 108 bytes, 107 is the longest that fits.
    if (path.isEmpty() || path.contains('\0') || size_t(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);

    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return std::nullopt;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN)
            return std::nullopt;
        // After EINPROGRESS, readiness to write tells only that the attempt has ended; SO_ERROR
        // tells how.
        int error = 0;
        socklen_t length = sizeof error;
        if (!waitFor(socket.get(), POLLOUT, deadline)
            || ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return std::nullopt;
    }

    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t wrote = ::send(socket.get(), request.data() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (wrote > 0) {
            // The socket may take only part of the request, and the next round goes on from there.
            sent += wrote;
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno == EAGAIN && waitFor(socket.get(), POLLOUT, deadline))
            continue;
        return std::nullopt;
    }

    QByteArray reply;
    char buffer[16384];
    for (;;) {
        // Asked before the first read too, so `isWhole` must cope with an empty reply.
        if (isWhole && isWhole(reply))
            return reply;
        const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (got > 0) {
            // Tested before appending: a reply of exactly `maxReply` bytes still passes.
            if (reply.size() + got > maxReply)
                return std::nullopt;
            reply.append(buffer, got);
            continue;
        }
        // Without `isWhole` the close marks the end of the reply; with it, the peer closed before
        // the reply was complete.
        if (got == 0)
            return isWhole ? std::nullopt : std::optional<QByteArray>(reply);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN && waitFor(socket.get(), POLLIN, deadline))
            continue;
        return std::nullopt;
    }
}

} // namespace pindra
