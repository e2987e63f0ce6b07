/*
 * Runs a Unix-domain stream server on its own thread, so that a test can play the application's
 * side of the socket protocol. The constructor binds and listens before it starts the thread, so a
 * client can connect as soon as listening() is true. The thread serves one connection at a time,
 * cuts the incoming bytes into lines and takes one scripted reply for each line. The test and the
 * server thread share the replies, the request log and the connection state under one mutex. A
 * reply has to be queued before the request it is meant for arrives.
 */
#pragma once

#include "mcp/MCPSocketProtocol.h"
#include "platform/FileDescriptorIO.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace pindra::test {

// A stand-in for the running application: listens on a socket path, records
// every request line and answers each with the next scripted reply, written
// as given (several lines, a broken line or nothing at all). The reply
// kCloseConnection hangs up instead.
class FakeAppSocket {
public:
    static inline const QByteArray kCloseConnection = QByteArrayLiteral("<close>");

    explicit FakeAppSocket(const QString& path)
        : m_path(path)
    {
        const std::optional<sockaddr_un> address = mcpSocketAddress(path);
        m_listenFD = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (!address || ::bind(m_listenFD, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0
            || ::listen(m_listenFD, 4) != 0) {
            ::close(m_listenFD);
            m_listenFD = -1;
            return;
        }
        m_thread = std::thread([this] { serve(); });
    }

    ~FakeAppSocket()
    {
        // The thread may be blocked in accept() or read(), and the two shutdowns are there to wake
        // it; without them join() could wait for ever. The listening descriptor is closed only
        // after the join, when the thread no longer uses it.
        if (m_listenFD >= 0) {
            ::shutdown(m_listenFD, SHUT_RDWR);
            {
                std::lock_guard lock(m_mutex);
                if (m_connectionFD >= 0)
                    ::shutdown(m_connectionFD, SHUT_RDWR);
            }
            m_thread.join();
            ::close(m_listenFD);
        }
        ::unlink(QFile::encodeName(m_path).constData());
    }

    bool listening() const { return m_listenFD >= 0; }

    void reply(const QByteArray& bytes)
    {
        std::lock_guard lock(m_mutex);
        m_replies.append(bytes);
    }

    QList<QByteArray> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    int connections() const
    {
        std::lock_guard lock(m_mutex);
        return m_connectionCount;
    }

private:
    void serve()
    {
        for (;;) {
            const int fd = ::accept(m_listenFD, nullptr, nullptr);
            if (fd < 0)
                return;
            {
                std::lock_guard lock(m_mutex);
                m_connectionFD = fd;
                ++m_connectionCount;
            }
            serveConnection(fd);
            {
                // Cleared before the close, so the destructor cannot shut down a descriptor number
                // that is no longer this connection.
                std::lock_guard lock(m_mutex);
                m_connectionFD = -1;
            }
            ::close(fd);
        }
    }

    void serveConnection(int fd)
    {
        QByteArray pending;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count <= 0)
                return;
            pending.append(buffer, count);
            qsizetype end;
            // One read can bring several lines or part of one: "a\nb" records "a" and keeps "b"
            // until its newline comes.
            while ((end = pending.indexOf('\n')) >= 0) {
                QByteArray reply;
                {
                    std::lock_guard lock(m_mutex);
                    m_requests.append(pending.left(end));
                    // With no reply left the request is still recorded, but nothing is written and
                    // the connection stays open.
                    reply = m_replies.isEmpty() ? QByteArray() : m_replies.takeFirst();
                }
                pending.remove(0, end + 1);
                // Returning lets serve() close the descriptor and accept the next client; lines
                // still pending on this connection are dropped.
                if (reply == kCloseConnection)
                    return;
                if (!reply.isEmpty())
                    writeAll(fd, reply);
            }
        }
    }

    QString m_path;
    int m_listenFD = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    int m_connectionFD = -1;
    int m_connectionCount = 0;
    QList<QByteArray> m_replies;
    QList<QByteArray> m_requests;
};

} // namespace pindra::test
