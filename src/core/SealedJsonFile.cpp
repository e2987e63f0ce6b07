#include "core/SealedJsonFile.h"

#include "core/StoredRecords.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>

namespace pindra {

struct SealedJsonFile::State {
    QString subject;
    QString description;
    // Bumped on the main thread by a removal that drops queued writes; a
    // write queued under an older value is dropped.
    std::atomic<quint64> generation{0};
    // Set by load before any task is queued, then storage executor only: the
    // file found at load could not be read or decoded and goes aside before
    // anything is written in its place.
    bool setAsideBeforeWrite = false;
};

SealedJsonFile::SealedJsonFile(Dependencies deps)
    : m_secureStore(deps.secureStore)
    , m_storageExecutor(deps.storageExecutor)
    , m_clock(deps.clock)
    , m_path(std::move(deps.path))
    , m_state(std::make_shared<State>())
{
    m_state->subject = std::move(deps.subject);
    m_state->description = std::move(deps.description);
}

void SealedJsonFile::load(const std::function<Status(const QByteArray& json)>& decode)
{
    const QString failed = m_state->subject + QStringLiteral(" load failed");
    auto bytes = readFileContents(m_path);
    if (!bytes) {
        if (bytes.error().domain == QLatin1String(kFileErrorDomain) && bytes.error().code == ENOENT)
            return;
        logError(failed, bytes.error());
        m_state->setAsideBeforeWrite = true;
        return;
    }
    m_loadedFileTime = Date::fromDateTime(QFileInfo(m_path).lastModified());
    QByteArray plain = std::move(*bytes);
    if (SecureStore::isEncrypted(plain)) {
        auto opened = m_secureStore.decrypt(plain);
        if (!opened) {
            logError(failed, opened.error());
            if (opened.error() == SecureStore::error(SecureStore::StoreError::keyUnavailable))
                m_blocked = true;
            else
                m_state->setAsideBeforeWrite = true;
            return;
        }
        plain = std::move(*opened);
    }
    if (Status decoded = decode(plain); !decoded) {
        logError(failed, decoded.error());
        m_state->setAsideBeforeWrite = true;
    }
}

void SealedJsonFile::keepSetAsideRecords(const QList<QByteArray>& records)
{
    if (records.isEmpty())
        return;
    if (!RecordSetAside::keep(m_secureStore, m_path, records, m_clock.now()).ok())
        m_state->setAsideBeforeWrite = true;
}

void SealedJsonFile::write(std::function<QByteArray()> encode)
{
    if (m_blocked) {
        logError(m_state->subject + QStringLiteral(" save failed"),
                 SecureStore::error(SecureStore::StoreError::keyUnavailable));
        return;
    }
    m_storageExecutor.post([encode = std::move(encode), path = m_path, state = m_state,
                            generation = m_state->generation.load(), secureStore = &m_secureStore,
                            now = m_clock.now()] {
        if (state->generation.load() != generation)
            return;
        const QString failed = state->subject + QStringLiteral(" save failed");
        if (state->setAsideBeforeWrite) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
                auto aside = setFileAside(path, now);
                if (!aside) {
                    logError(failed, aside.error());
                    return;
                }
                logInfo(QStringLiteral("Kept the unreadable %1 as \"%2\"").arg(state->description, *aside));
            }
            state->setAsideBeforeWrite = false;
        }
        auto sealed = secureStore->encrypt(encode());
        if (!sealed) {
            logError(failed, sealed.error());
            return;
        }
        if (Status written = writeFileAtomically(path, *sealed, 0600); !written) {
            logError(failed, written.error());
            return;
        }
        // The temporary file is made with 0600; an existing file kept by a
        // link is tightened here, failures ignored.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
}

void SealedJsonFile::remove(Removal removal)
{
    if (removal == Removal::discardingQueuedWrites) {
        m_state->generation.fetch_add(1);
        // The file is gone, so there is nothing left to keep from being overwritten.
        m_blocked = false;
    }
    // After a write that may be running now, so it cannot land after the delete.
    m_storageExecutor.post([path = m_path, state = m_state] {
        QFile::remove(path);
        const QFileInfo file(path);
        const QDir folder = file.dir();
        for (const QString& name : folder.entryList({file.fileName() + QStringLiteral(".unreadable-*")},
                                                    QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder.filePath(name));
        RecordSetAside::remove(path);
        state->setAsideBeforeWrite = false;
    });
}

void SealedJsonFile::waitForWrites()
{
    m_storageExecutor.drain();
}

} // namespace pindra
