/*
 * Turns system calls that may move fewer bytes than asked into loops that go on to the whole
 * count. EINTR repeats the same call, since nothing was moved; after a short transfer the position
 * and the remaining count advance together.
 */
#include "platform/FileDescriptorIO.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pindra {

qsizetype readFully(int fd, char* into, qsizetype count)
{
    qsizetype done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, into + done, size_t(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool readFullyAt(int fd, char* into, qsizetype count, off_t offset)
{
    while (count > 0) {
        const ssize_t got = ::pread(fd, into, size_t(count), offset);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended too soon; pread() sets no errno then, only on a real error.
        if (got <= 0)
            return false;
        into += got;
        count -= got;
        offset += got;
    }
    return true;
}

bool writeAll(int fd, QByteArrayView data)
{
    struct stat info;
    // MSG_NOSIGNAL belongs to send(), which works on sockets alone, so the descriptor's type is
    // looked up first; when fstat() fails, plain write() is used.
    const bool socket = ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
    const char* next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = socket ? ::send(fd, next, size_t(left), MSG_NOSIGNAL) : ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            // Nothing taken and no reason given: trying again could spin.
            errno = EIO;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

} // namespace pindra
