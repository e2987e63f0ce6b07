/*
 * Finds clip entries by the 64-bit hash of their text. The first entry of a hash goes into m_first
 * and later ones into m_more, so a hash has entries in m_more only while it has one in m_first.
 * Insertion and removal keep to this, and a miss in m_first ends a look-up.
 */
#include "core/ContentIndex.h"

#include <atomic>

namespace pindra {

namespace {

std::atomic<ContentIndex::Hash> g_defaultHash{nullptr};

} // namespace

// Reads the default once, so a later setDefaultHash does not change how this index files and finds
// its entries.
ContentIndex::ContentIndex()
    : m_hash(g_defaultHash.load())
{
}

void ContentIndex::setDefaultHash(Hash hash)
{
    g_defaultHash.store(hash);
}

ContentIndex::Hash ContentIndex::defaultHash()
{
    return g_defaultHash.load();
}

quint64 ContentIndex::hashWith(Hash hash, QStringView key)
{
    // Seeded per process, so texts cannot be made to collide on purpose.
    return hash ? hash(key) : quint64(qHash(key, QHashSeed::globalSeed()));
}

void ContentIndex::clear()
{
    m_first.clear();
    m_more.clear();
    m_remembered.clear();
}

void ContentIndex::insert(quint64 hash, const Entry& entry, bool remember)
{
    if (const auto first = m_first.find(hash); first == m_first.end())
        m_first.insert(hash, entry);
    else
        m_more.insert(hash, entry);
    if (remember)
        m_remembered.insert(entry.id, hash);
}

std::optional<quint64> ContentIndex::rememberedHash(const QUuid& id) const
{
    const auto found = m_remembered.constFind(id);
    return found == m_remembered.cend() ? std::nullopt : std::optional(*found);
}

void ContentIndex::remove(quint64 hash, const QUuid& id)
{
    // A clip filed again under another hash keeps that newer remembered hash when its old entry
    // goes.
    if (const auto found = m_remembered.find(id); found != m_remembered.end() && *found == hash)
        m_remembered.erase(found);
    const auto first = m_first.find(hash);
    if (first == m_first.end())
        return;
    if (first->id != id) {
        for (auto [it, end] = m_more.equal_range(hash); it != end; ++it) {
            if (it->id == id) {
                m_more.erase(it);
                return;
            }
        }
        return;
    }
    // An entry of the second table takes the place of the one removed.
    if (const auto more = m_more.find(hash); more != m_more.end()) {
        *first = *more;
        // With A in m_first and B in m_more, removing A leaves B in m_first alone.
        m_more.erase(more);
    } else {
        m_first.erase(first);
    }
}

} // namespace pindra
