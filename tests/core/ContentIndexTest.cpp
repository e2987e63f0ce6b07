#include "core/ContentIndex.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace pindra;

namespace {

QSet<QUuid> candidates(ContentIndex& index, QStringView key)
{
    QSet<QUuid> ids;
    index.forEachCandidate(key, [&](const ContentIndex::Entry& entry) { ids.insert(entry.id); });
    return ids;
}

} // namespace

// Under a hash that files every text together, entries come and go one by
// one, whichever of them was filed first, and timestamps changed through a
// look-up stay.
TEST(ContentIndexTest, CollidingTextsAreKeptApartByTheirIds)
{
    ContentIndex::setDefaultHash([](QStringView) { return quint64(1); });
    ContentIndex index;
    ContentIndex::setDefaultHash(nullptr);
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    index.insert(u"alpha", {a, Date::fromReferenceSeconds(1)});
    index.insert(u"beta", {b, Date::fromReferenceSeconds(2)});
    index.insert(u"alpha", {c, Date::fromReferenceSeconds(3)});
    EXPECT_EQ(index.size(), 3);
    EXPECT_EQ(candidates(index, u"anything"), (QSet<QUuid>{a, b, c}));

    index.remove(u"alpha", QUuid::createUuid()); // not there: nothing changes
    EXPECT_EQ(index.size(), 3);
    index.remove(u"alpha", a); // the first filed: another takes its place
    EXPECT_EQ(candidates(index, u"beta"), (QSet<QUuid>{b, c}));

    index.forEachCandidate(u"beta",
                           [](ContentIndex::Entry& entry) { entry.timestamp = Date::fromReferenceSeconds(9); });
    index.forEachCandidate(u"beta",
                           [](const ContentIndex::Entry& entry) { EXPECT_EQ(entry.timestamp.referenceSeconds(), 9); });

    index.remove(u"beta", c);
    index.remove(u"beta", b);
    EXPECT_EQ(index.size(), 0);
    EXPECT_TRUE(candidates(index, u"beta").isEmpty());
}

// With the real hash, a text finds its own clips and no others.
TEST(ContentIndexTest, TextsFindTheirOwnEntries)
{
    ContentIndex index;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    index.insert(u"same", {a, {}});
    index.insert(u"same", {b, {}});
    index.insert(u"other", {c, {}});
    EXPECT_EQ(candidates(index, u"same"), (QSet<QUuid>{a, b}));
    EXPECT_EQ(candidates(index, u"other"), QSet<QUuid>{c});
    EXPECT_TRUE(candidates(index, u"missing").isEmpty());
    index.remove(u"other", a); // filed under another text: stays
    EXPECT_EQ(candidates(index, u"same"), (QSet<QUuid>{a, b}));
}
