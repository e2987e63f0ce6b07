#include "core/ContentIndex.h"

#include <atomic>

namespace pindra {

namespace {

std::atomic<ContentIndex::Hash> g_defaultHash{nullptr};

} // namespace

ContentIndex::ContentIndex()
    : m_hash(g_defaultHash.load())
{
}

void ContentIndex::setDefaultHash(Hash hash)
{
    g_defaultHash.store(hash);
}

quint64 ContentIndex::hashOf(QStringView key) const
{
    // Seeded per process, so texts cannot be made to collide on purpose.
    return m_hash ? m_hash(key) : quint64(qHash(key, QHashSeed::globalSeed()));
}

void ContentIndex::clear()
{
    m_first.clear();
    m_more.clear();
}

void ContentIndex::insert(QStringView key, const Entry& entry)
{
    const quint64 hash = hashOf(key);
    if (const auto first = m_first.find(hash); first == m_first.end())
        m_first.insert(hash, entry);
    else
        m_more.insert(hash, entry);
}

void ContentIndex::remove(QStringView key, const QUuid& id)
{
    const quint64 hash = hashOf(key);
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
        m_more.erase(more);
    } else {
        m_first.erase(first);
    }
}

} // namespace pindra
