#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/types.h>

namespace pindra {

class SecureStore;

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
    // Set once the box was opened where it lies: what the opening gave, and
    // the store whose key it used. The box then holds the plain text, or
    // bytes of no meaning after a failure.
    std::optional<Status> opened;
    const SecureStore* openedWith = nullptr;
};

// Nothing where the file is not a regular sealed file of at least an empty
// box, or changed size while being read: a plain read then says what it is.
// A box of several `chunk`s is read by as many threads at once, each into
// its own slice of the buffer: the first writes into fresh memory are what
// reading a large file costs, and they go faster side by side.
constexpr qsizetype kSealedReadChunk = qsizetype(16) << 20;
std::optional<SealedRead> readSealedFileWhole(const QString& path, qsizetype chunk = kSealedReadChunk);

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

    // Opens the box on the read's thread under `store`'s key once it is
    // read, so the load finds the plain text; the store must stay until
    // finish() or take() returns.
    void openWith(SecureStore& store);

    // The read of `path`, once: none for another path, after it was taken,
    // when the file there is no longer the one that was read, or when it was
    // opened with a store other than `opener`.
    std::optional<SealedRead> take(const QString& path, const SecureStore* opener = nullptr);

    // Waits for the read (and its opening, if a store was given): the store
    // is not used after this. What was read is still there to take.
    void finish();

private:
    void readAndOpen();

    const QString m_path;
    std::optional<SealedRead> m_read;
    std::mutex m_mutex;
    std::mutex m_joinMutex; // one caller at a time joins the thread
    std::condition_variable m_changed;
    SecureStore* m_opener = nullptr;
    bool m_finishing = false;
    std::thread m_thread;
};

} // namespace pindra
