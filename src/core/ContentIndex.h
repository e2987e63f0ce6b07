#pragma once

#include "platform/Date.h"

#include <QHash>
#include <QStringView>
#include <QUuid>

#include <optional>
#include <utility>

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

    // The hash indexes made now use, and the one this index uses: a hash
    // taken on another thread is this index's when the two are the same.
    static Hash defaultHash();
    Hash hashFunction() const { return m_hash; }
    static quint64 hashWith(Hash hash, QStringView key);
    quint64 hashOf(QStringView key) const { return hashWith(m_hash, key); }

    void insert(QStringView key, const Entry& entry) { insert(hashOf(key), entry); }
    // `remember`: the hash is kept by the clip's id, so that a clip of a
    // long text is removed or looked up again without reading its text.
    void insert(quint64 hash, const Entry& entry, bool remember = false);
    // Removes the entry of clip `id` filed under `key`, if there is one.
    void remove(QStringView key, const QUuid& id) { remove(hashOf(key), id); }
    void remove(quint64 hash, const QUuid& id);
    // The hash a clip was inserted with when it was remembered.
    std::optional<quint64> rememberedHash(const QUuid& id) const;
    // Calls `visit(Entry&)` for every entry whose key has the hash of `key`.
    template <typename Visit> void forEachCandidate(QStringView key, Visit&& visit)
    {
        forEachCandidate(hashOf(key), std::forward<Visit>(visit));
    }
    template <typename Visit> void forEachCandidate(quint64 hash, Visit&& visit);

private:
    Hash m_hash;
    QHash<quint64, Entry> m_first;
    QMultiHash<quint64, Entry> m_more;
    QHash<QUuid, quint64> m_remembered;
};

template <typename Visit> void ContentIndex::forEachCandidate(quint64 hash, Visit&& visit)
{
    const auto first = m_first.find(hash);
    if (first == m_first.end())
        return;
    visit(*first);
    for (auto [it, end] = m_more.equal_range(hash); it != end; ++it)
        visit(*it);
}

} // namespace pindra
