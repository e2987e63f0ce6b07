#pragma once

#include "core/SecureStore.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Executor.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace pindra {

// One JSON document kept sealed in a file of its own. load() and the calls
// that queue work belong to the main thread; the work runs on the storage
// executor, one task after the other, so writes land in the order they were
// made. A file that cannot be opened or decoded is renamed aside
// ("<name>.unreadable-<UTC time>") before the first write, never written
// over; one that cannot be opened because the key is unavailable blocks
// every write, so what it holds is still there once the key is back.
class SealedJsonFile {
public:
    struct Dependencies {
        SecureStore& secureStore;
        Executor& storageExecutor;
        const Clock& clock;
        QString path;
        // Starts the log lines, e.g. "Snippets" in "Snippets save failed".
        QString subject;
        // Names the file in the note about keeping it aside, e.g. "snippets file".
        QString description;
    };

    explicit SealedJsonFile(Dependencies deps);

    const QString& path() const { return m_path; }
    // The file could not be opened for want of the key; nothing is written.
    bool isBlocked() const { return m_blocked; }

    // Reads the file, opens it when sealed (a plain document is read as it
    // is) and hands the JSON to `decode`, whose error marks the file
    // unreadable. A missing file is no error and `decode` is not called.
    void load(const std::function<Status(const QByteArray& json)>& decode);
    // The time the file read by load() was last written: what a record
    // missing its own time is given.
    Date loadedFileTime() const { return m_loadedFileTime; }

    // Keeps damaged records met by `decode` in the store's set-aside file
    // (core/StoredRecords.h), before anything is written over them; should
    // that fail, the whole file goes aside before the first write instead.
    void keepSetAsideRecords(const QList<QByteArray>& records);

    // Queues sealing what `encode` gives and writing it atomically with mode
    // 0600. `encode` runs on the storage executor. Refused, with a log line,
    // while blocked.
    void write(std::function<QByteArray()> encode);

    enum class Removal {
        // Writes already queued still run; the file goes after them, and a
        // block stays.
        afterQueuedWrites,
        // Writes still queued are dropped and the block is lifted: nothing
        // meant for the old document lands after the delete, nor is sealed
        // with a key that may be gone by then.
        discardingQueuedWrites,
    };
    // Queues deleting the file and the copies of it set aside as unreadable,
    // after any write already running.
    void remove(Removal removal);

    // Waits until every queued write (and delete) has finished.
    void waitForWrites();

private:
    struct State;

    SecureStore& m_secureStore;
    Executor& m_storageExecutor;
    const Clock& m_clock;
    QString m_path;
    bool m_blocked = false;
    Date m_loadedFileTime;
    // Shared with the tasks on the storage executor.
    std::shared_ptr<State> m_state;
};

} // namespace pindra
