#include "mcp/MCPLogStore.h"

#include <QDir>

namespace pindra {

namespace {
MCPLogStore* g_sharedLog = nullptr;
} // namespace

MCPLogStore::MCPLogStore(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_file({deps.secureStore, deps.storageExecutor, deps.clock,
              QDir(deps.storeFolder).filePath(QLatin1String(kFileName)), QStringLiteral("AI activity log"),
              QStringLiteral("AI activity log")})
{
    load();
}

MCPLogStore::~MCPLogStore()
{
    if (g_sharedLog == this)
        g_sharedLog = nullptr;
}

MCPLogStore* MCPLogStore::shared()
{
    return g_sharedLog;
}

void MCPLogStore::setShared(MCPLogStore* store)
{
    g_sharedLog = store;
}

void MCPLogStore::load()
{
    bool damaged = false;
    m_file.load([this, &damaged](const QByteArray& json) -> Status {
        auto decoded = readMCPLogEntries(json, m_file.loadedFileTime());
        if (!decoded)
            return decoded.error();
        // As stored: neither sorted again nor cut to the limit.
        m_entries = std::move((*decoded).records);
        m_file.keepSetAsideRecords(decoded->setAside);
        damaged = !decoded->setAside.isEmpty();
        return {};
    });
    // The file then holds no record that was set aside.
    if (damaged)
        save();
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
    m_file.write([entries = m_entries] { return encodeMCPLogEntries(entries); });
}

void MCPLogStore::clear()
{
    m_entries.clear();
    Q_EMIT entriesChanged();
    // Clearing wins over writes still queued: nothing of the old list lands
    // after the delete.
    m_file.remove(SealedJsonFile::Removal::discardingQueuedWrites);
}

void MCPLogStore::waitForWrites()
{
    m_file.waitForWrites();
}

} // namespace pindra
