#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>
#include <thread>

#include <sys/types.h>

namespace pindra {

// A sealed file read whole: its envelope's head and the box that follows,
// to be opened where it lies (SecureStore::decryptInPlace).
struct SealedRead {
    QByteArray head; // the mark and the nonce
    QByteArray box; // ciphertext and tag
    // Which file this was: a write replaces the file by renaming a new one
    // over it, which changes these.
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
};

// Nothing where the file is not a regular sealed file of at least an empty
// box, or changed size while being read: a plain read then says what it is.
std::optional<SealedRead> readSealedFileWhole(const QString& path);

// The history file read on a thread of its own from the first moments of the
// start, while the application sets itself up: reading a large file into
// fresh memory is a good part of what loading it costs. The store's load
// takes it, waiting for the read if need be.
class SealedFilePrefetch {
public:
    explicit SealedFilePrefetch(QString path);
    ~SealedFilePrefetch();
    SealedFilePrefetch(const SealedFilePrefetch&) = delete;
    SealedFilePrefetch& operator=(const SealedFilePrefetch&) = delete;

    // The read of `path`, once: none for another path, after it was taken,
    // or when the file there is no longer the one that was read.
    std::optional<SealedRead> take(const QString& path);

private:
    const QString m_path;
    std::optional<SealedRead> m_read;
    std::thread m_thread;
    std::mutex m_mutex;
};

} // namespace pindra
