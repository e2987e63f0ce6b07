#include "core/SealedFileRead.h"

#include "core/SecureStore.h"
#include "platform/FileDescriptorIO.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pindra {

namespace {

qint64 modifiedNs(const struct stat& info)
{
    return qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
}

// At most this many threads: the machine's memory, not its cores, limits
// what more of them would gain.
constexpr qsizetype kMostReaders = 4;

bool readBox(int fd, char* into, qsizetype count, off_t offset, qsizetype chunk)
{
    const qsizetype readers = std::clamp<qsizetype>(count / std::max<qsizetype>(chunk, 1), 1, kMostReaders);
    const qsizetype slice = count / readers;
    std::vector<char> done(size_t(readers), 0);
    {
        std::vector<std::jthread> helpers;
        for (qsizetype i = 1; i < readers; ++i) {
            const qsizetype begin = i * slice;
            const qsizetype size = i + 1 == readers ? count - begin : slice;
            helpers.emplace_back([&done, fd, into, begin, size, offset, i] {
                done[size_t(i)] = readFullyAt(fd, into + begin, size, offset + off_t(begin));
            });
        }
        done[0] = readFullyAt(fd, into, readers == 1 ? count : slice, offset);
    }
    return std::all_of(done.begin(), done.end(), [](char ok) { return ok != 0; });
}

} // namespace

std::optional<SealedRead> readSealedFileWhole(const QString& path, qsizetype chunk)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<SealedRead> read;
    struct stat info = {};
    constexpr qsizetype kHeadSize = SecureStore::kMagicSize + SecureStore::kNonceSize;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= kHeadSize + SecureStore::kTagSize) {
        SealedRead sealed;
        sealed.device = info.st_dev;
        sealed.inode = info.st_ino;
        sealed.size = qint64(info.st_size);
        sealed.modifiedNs = modifiedNs(info);
        sealed.head = QByteArray(kHeadSize, Qt::Uninitialized);
        if (readFully(fd, sealed.head.data(), kHeadSize) == kHeadSize && SecureStore::isEncrypted(sealed.head)) {
            sealed.box = QByteArray(qsizetype(info.st_size) - kHeadSize, Qt::Uninitialized);
            // Not in huge pages: the load gives the text back a megabyte at a
            // time as it decodes, and splitting huge pages for that costs
            // more than the faults they save.
            char probe = 0;
            if (readBox(fd, sealed.box.data(), sealed.box.size(), off_t(kHeadSize), chunk)
                && ::pread(fd, &probe, 1, off_t(info.st_size)) == 0)
                read = std::move(sealed);
        }
    }
    ::close(fd);
    return read;
}

SealedFilePrefetch::SealedFilePrefetch(QString path)
    : m_path(std::move(path))
{
    m_thread = std::thread([this] { readAndOpen(); });
}

void SealedFilePrefetch::readAndOpen()
{
    std::optional<SealedRead> read = readSealedFileWhole(m_path);
    std::unique_lock lock(m_mutex);
    // Until a store is given or the read is asked for, whichever is first:
    // unopened, the load opens it as it would a file it read itself.
    m_changed.wait(lock, [this] { return m_opener || m_finishing; });
    SecureStore* opener = m_opener;
    lock.unlock();
    if (read && opener) {
        Status status = opener->decryptInPlace(QByteArrayView(read->head).sliced(SecureStore::kMagicSize), read->box);
        read->opened = std::move(status);
        read->openedWith = opener;
    }
    lock.lock();
    m_read = std::move(read);
}

void SealedFilePrefetch::openWith(SecureStore& store)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_opener)
            m_opener = &store;
    }
    m_changed.notify_all();
}

SealedFilePrefetch::~SealedFilePrefetch()
{
    finish();
}

void SealedFilePrefetch::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_changed.notify_all();
    std::lock_guard joining(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<SealedRead> SealedFilePrefetch::take(const QString& path, const SecureStore* opener)
{
    finish();
    std::unique_lock lock(m_mutex);
    if (path != m_path || !m_read || (m_read->opened && m_read->openedWith != opener))
        return std::nullopt;
    std::optional<SealedRead> read = std::exchange(m_read, std::nullopt);
    lock.unlock();
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || info.st_dev != read->device
        || info.st_ino != read->inode || qint64(info.st_size) != read->size || modifiedNs(info) != read->modifiedNs)
        return std::nullopt;
    return read;
}

} // namespace pindra
