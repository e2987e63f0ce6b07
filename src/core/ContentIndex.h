#pragma once

#include "platform/Date.h"

#include <QHash>
#include <QStringView>
#include <QUuid>

namespace pindra {

// Clips by a 64-bit hash of their normalised text, so finding an equal clip
// does not read the whole history. It keeps no text: a look-up gives every
// clip whose text has the same hash, and the caller compares the texts.
// Most hashes belong to one clip, kept in place; the few others share a
// second table.
class ContentIndex {
public:
    struct Entry {
        QUuid id;
        Date timestamp;
    };
    using Hash = quint64 (*)(QStringView key);

    ContentIndex();
    // The hash of indexes made from now on; nullptr: the seeded string hash.
    // Tests make texts collide with a weak one.
    static void setDefaultHash(Hash hash);

    qsizetype size() const { return m_first.size() + m_more.size(); }
    void reserve(qsizetype size) { m_first.reserve(size); }
    void clear();

    void insert(QStringView key, const Entry& entry);
    // Removes the entry of clip `id` filed under `key`, if there is one.
    void remove(QStringView key, const QUuid& id);
    // Calls `visit(Entry&)` for every entry whose key has the hash of `key`.
    template <typename Visit> void forEachCandidate(QStringView key, Visit&& visit);

private:
    quint64 hashOf(QStringView key) const;

    Hash m_hash;
    QHash<quint64, Entry> m_first;
    QMultiHash<quint64, Entry> m_more;
};

template <typename Visit> void ContentIndex::forEachCandidate(QStringView key, Visit&& visit)
{
    const quint64 hash = hashOf(key);
    const auto first = m_first.find(hash);
    if (first == m_first.end())
        return;
    visit(*first);
    for (auto [it, end] = m_more.equal_range(hash); it != end; ++it)
        visit(*it);
}

} // namespace pindra
