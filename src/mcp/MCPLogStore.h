#pragma once

#include "mcp/MCPLogEntry.h"

#include "core/SealedJsonFile.h"
#include "core/SecureStore.h"
#include "platform/Clock.h"
#include "platform/Executor.h"

#include <QList>
#include <QObject>
#include <QString>

namespace pindra {

// The record of AI requests, newest first, at most 300. Main thread only.
// The list lives sealed in "ai-activity.json" in the store folder; each
// change queues a write of the whole list on the storage executor, so the
// writes land in the order they were made. Clearing drops the writes still
// queued and deletes the file after any write already running, so nothing
// written before a clear turns up after it. A file that cannot be opened or
// decoded is renamed aside before the first write; one that cannot be opened
// because the key is unavailable is never written over.
class MCPLogStore : public QObject {
    Q_OBJECT
public:
    static constexpr auto kFileName = "ai-activity.json";
    static constexpr qsizetype kLimit = 300;

    struct Dependencies {
        SecureStore& secureStore;
        Executor& storageExecutor;
        const Clock& clock;
        // Must exist already; the store never creates it.
        QString storeFolder;
    };

    explicit MCPLogStore(Dependencies deps, QObject* parent = nullptr);
    ~MCPLogStore() override;

    // The instance the application registered; null before that.
    static MCPLogStore* shared();
    static void setShared(MCPLogStore* store);

    const QList<MCPLogEntry>& entries() const { return m_entries; }
    const QString& fileURL() const { return m_file.path(); }
    qsizetype limit() const { return kLimit; }
    // The file could not be opened for want of the key; nothing is written.
    bool isBlocked() const { return m_file.isBlocked(); }

    // Puts the entry first, drops the oldest beyond the limit, and saves.
    void append(const MCPLogEntry& entry);
    // Queues a write of the list as it is now.
    void save();
    // Empties the list and deletes the file; also what erasing all data does.
    void clear();
    // Waits until every queued write (and delete) has finished.
    void waitForWrites();

Q_SIGNALS:
    void entriesChanged();

private:
    void load();

    SealedJsonFile m_file;
    QList<MCPLogEntry> m_entries;
};

} // namespace pindra
