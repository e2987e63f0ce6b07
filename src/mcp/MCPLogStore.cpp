#include "mcp/MCPLogStore.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>

namespace pindra {

namespace {
MCPLogStore* g_shared = nullptr;
} // namespace

struct MCPLogStore::FileState {
    // Bumped on the main thread by every clear; a write queued under an
    // older value is dropped.
    std::atomic<quint64> generation{0};
    // Storage executor only: the file found at load could not be read or
    // decoded and goes aside before anything is written in its place.
    bool setAsideBeforeWrite = false;
};

MCPLogStore::MCPLogStore(Dependencies deps, QObject* parent)
    : QObject(parent),
      m_secureStore(deps.secureStore),
      m_storageExecutor(deps.storageExecutor),
      m_clock(deps.clock),
      m_fileURL(QDir(deps.storeFolder).filePath(QLatin1String(kFileName))),
      m_fileState(std::make_shared<FileState>())
{
    load();
}

MCPLogStore::~MCPLogStore()
{
    if (g_shared == this)
        g_shared = nullptr;
}

MCPLogStore* MCPLogStore::shared()
{
    return g_shared;
}

void MCPLogStore::setShared(MCPLogStore* store)
{
    g_shared = store;
}

void MCPLogStore::load()
{
    auto bytes = readFileContents(m_fileURL);
    if (!bytes) {
        if (bytes.error().domain == QLatin1String(kFileErrorDomain) && bytes.error().code == ENOENT)
            return;
        logError(QStringLiteral("AI activity log load failed"), bytes.error());
        m_fileState->setAsideBeforeWrite = true;
        return;
    }
    QByteArray plain = std::move(*bytes);
    if (SecureStore::isEncrypted(plain)) {
        auto opened = m_secureStore.decrypt(plain);
        if (!opened) {
            logError(QStringLiteral("AI activity log load failed"), opened.error());
            if (opened.error() == SecureStore::error(SecureStore::StoreError::keyUnavailable))
                m_blocked = true;
            else
                m_fileState->setAsideBeforeWrite = true;
            return;
        }
        plain = std::move(*opened);
    }
    auto decoded = decodeMCPLogEntries(plain);
    if (!decoded) {
        logError(QStringLiteral("AI activity log load failed"), decoded.error());
        m_fileState->setAsideBeforeWrite = true;
        return;
    }
    // As stored: neither sorted again nor cut to the limit.
    m_entries = std::move(*decoded);
}

void MCPLogStore::append(const MCPLogEntry& entry)
{
    m_entries.prepend(entry);
    if (m_entries.size() > kLimit)
        m_entries.resize(kLimit);
    Q_EMIT entriesChanged();
    save();
}

void MCPLogStore::save()
{
    if (m_blocked) {
        logError(QStringLiteral("AI activity log save failed"),
                 SecureStore::error(SecureStore::StoreError::keyUnavailable));
        return;
    }
    m_storageExecutor.post([entries = m_entries, path = m_fileURL, state = m_fileState,
                            generation = m_fileState->generation.load(), secureStore = &m_secureStore,
                            now = m_clock.now()] {
        // Cleared since: this list is gone, and so may be the key it would be
        // sealed with.
        if (state->generation.load() != generation)
            return;
        if (state->setAsideBeforeWrite) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
                auto aside = setFileAside(path, now);
                if (!aside) {
                    logError(QStringLiteral("AI activity log save failed"), aside.error());
                    return;
                }
                logInfo(QStringLiteral("Kept the unreadable AI activity log as \"%1\"").arg(*aside));
            }
            state->setAsideBeforeWrite = false;
        }
        auto sealed = secureStore->encrypt(encodeMCPLogEntries(entries));
        if (!sealed) {
            logError(QStringLiteral("AI activity log save failed"), sealed.error());
            return;
        }
        if (Status written = writeFileAtomically(path, *sealed, 0600); !written) {
            logError(QStringLiteral("AI activity log save failed"), written.error());
            return;
        }
        // An existing file kept by a link is tightened here, failures ignored.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
}

void MCPLogStore::clear()
{
    m_fileState->generation.fetch_add(1);
    // The file is gone, so there is nothing left to keep from being overwritten.
    m_blocked = false;
    m_entries.clear();
    Q_EMIT entriesChanged();
    // After a write that may be running now, so it cannot land after the delete.
    m_storageExecutor.post([path = m_fileURL, state = m_fileState] {
        QFile::remove(path);
        state->setAsideBeforeWrite = false;
    });
}

void MCPLogStore::waitForWrites()
{
    m_storageExecutor.drain();
}

} // namespace pindra
