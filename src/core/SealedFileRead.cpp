#include "core/SealedFileRead.h"

#include "core/SecureStore.h"
#include "platform/FileDescriptorIO.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pindra {

namespace {

qint64 modifiedNs(const struct stat& info)
{
    return qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
}

} // namespace

std::optional<SealedRead> readSealedFileWhole(const QString& path)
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
            // Each page of a large buffer costs a fault when first written;
            // huge pages make those few.
            constexpr quintptr kHugePage = quintptr(2) << 20;
            const auto first = (quintptr(sealed.box.data()) + kHugePage - 1) & ~(kHugePage - 1);
            const auto last = (quintptr(sealed.box.data()) + quintptr(sealed.box.size())) & ~(kHugePage - 1);
            if (last > first)
                ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
            char probe = 0;
            if (readFully(fd, sealed.box.data(), sealed.box.size()) == sealed.box.size() && ::read(fd, &probe, 1) == 0)
                read = std::move(sealed);
        }
    }
    ::close(fd);
    return read;
}

SealedFilePrefetch::SealedFilePrefetch(QString path)
    : m_path(std::move(path))
{
    m_thread = std::thread([this] { m_read = readSealedFileWhole(m_path); });
}

SealedFilePrefetch::~SealedFilePrefetch()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<SealedRead> SealedFilePrefetch::take(const QString& path)
{
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable())
        m_thread.join();
    if (path != m_path || !m_read)
        return std::nullopt;
    std::optional<SealedRead> read = std::exchange(m_read, std::nullopt);
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || info.st_dev != read->device
        || info.st_ino != read->inode || qint64(info.st_size) != read->size || modifiedNs(info) != read->modifiedNs)
        return std::nullopt;
    return read;
}

} // namespace pindra
