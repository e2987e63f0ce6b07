// The statistics index kept across changes of the history against one
// built afresh: a history made and changed step by step from the input
// (any use counts, dates in the future and far back, the trash, moves),
// and after every step the figures of each range must agree, the bars must
// add up to the total and no sum may wrap around.
#include "FuzzTarget.h"

#include "stats/StatsIndex.h"
#include "stats/StatsSnapshot.h"

#include <QTimeZone>

#include <cstring>

namespace {

using namespace pindra;

// Cuts the fuzz bytes into values from front to back, so the input alone fixes the sequence of
// steps; the bytes are borrowed and must outlive it.
class Input {
public:
    Input(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool done() const { return m_at >= m_size; }
    template <typename T> T take()
    {
        T value{};
        // Copies no more than what is left and keeps the rest of the value zero: with one byte
        // left, an int32_t gets that byte and three zero bytes. The position therefore never
        // passes the end, and used-up input gives 0.
        const size_t n = std::min(sizeof(T), m_size - std::min(m_at, m_size));
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

bool sameFigures(const StatsSnapshot& kept, const StatsSnapshot& fresh)
{
    // Plain equality with no tolerance, the average included, so both ways of building must give
    // identical results.
    return kept.clips.toList() == fresh.clips.toList() && kept.previousCount == fresh.previousCount
           && kept.buckets == fresh.buckets && kept.bucketUnit == fresh.bucketUnit
           && kept.dailyAverage == fresh.dailyAverage && kept.currentStreak == fresh.currentStreak
           && kept.longestStreak == fresh.longestStreak && kept.reuses == fresh.reuses
           && kept.characters == fresh.characters && kept.heatmap == fresh.heatmap
           && kept.busiestHour == fresh.busiestHour && kept.busiestWeekday == fresh.busiestWeekday
           && kept.types == fresh.types && kept.apps == fresh.apps && kept.appBundleIDs == fresh.appBundleIDs
           && kept.sites == fresh.sites && kept.languages == fresh.languages && kept.boards == fresh.boards
           && kept.sensitive == fresh.sensitive && kept.oneTimeCodes == fresh.oneTimeCodes;
}

} // namespace

PINDRA_FUZZ_TARGET(stats, data, size)
{
    pindra::fuzz::ensureApplication();
    static const QTimeZone zone("Europe/Berlin");
    const Date now = Date::fromReferenceSeconds(800000000);
    const QString texts[] = {QStringLiteral("hello"), QStringLiteral("https://www.example.com/a"),
                             QStringLiteral("e\u0301 🎉"), QStringLiteral("fn main() {}"), QString()};
    const QString apps[] = {QStringLiteral("Editor"), QStringLiteral("Terminal")};
    ClipboardCollection board;
    board.name = QStringLiteral("Work");
    const QList<ClipboardCollection> boards{board};

    Input input(data, size);
    QList<ClipboardItem> items;
    StatsIndex index(zone);
    // Stops when the input runs out or after 64 steps; the limit bounds the cost, as each step
    // builds the figures of the ranges afresh.
    for (int step = 0; step < 64 && !input.done(); ++step) {
        const uint8_t op = input.take<uint8_t>();
        // The remainder keeps the position within the list, and an empty list takes no bytes for
        // it. An insertion thus lands before an existing clip, or at 0 in an empty list.
        const qsizetype at = items.isEmpty() ? 0 : qsizetype(input.take<uint16_t>()) % items.size();
        switch (op % 5) {
        case 0: {
            ClipboardItem item;
            // Signed seconds reach about 68 years to either side of the fixed moment.
            item.timestamp = now.addingSeconds(double(input.take<int32_t>()));
            item.useCount = input.take<int64_t>();
            // One byte drives several fields, and their bits overlap. With 0xB2 the clip is
            // deleted, on the board and not sensitive, comes from "Editor" as bit 0 is clear, and
            // takes text 2, since 0xB2 >> 3 is 22 and 22 % 5 is 2.
            const uint8_t flags = input.take<uint8_t>();
            item.type = allClipboardTypes[flags % allClipboardTypes.size()];
            item.content = texts[(flags >> 3) % 5];
            item.isDeleted = flags & 0x80;
            item.isSensitive = flags & 0x40;
            if (flags & 0x20)
                item.collectionID = board.id;
            if (flags & 0x10)
                item.sourceAppName = apps[flags & 1];
            items.insert(at, item);
            break;
        }
        case 1:
            if (!items.isEmpty())
                items.removeAt(at);
            break;
        case 2:
            if (!items.isEmpty())
                items[at].useCount = input.take<int64_t>();
            break;
        case 3:
            if (!items.isEmpty())
                items.move(at, qsizetype(input.take<uint16_t>()) % items.size());
            break;
        default:
            if (!items.isEmpty())
                items[at].timestamp = now.addingSeconds(double(input.take<int32_t>()));
            break;
        }

        // Runs after each step, also one that changed nothing, so the index carries its state
        // through the whole sequence and matches the list that snapshot is given.
        index.update(items);
        for (StatsRange range : allStatsRanges) {
            const StatsSnapshot kept = index.snapshot(items, boards, range, now);
            const StatsSnapshot fresh = StatsSnapshot::make(items, boards, range, now, zone);
            qint64 bars = 0;
            for (const auto& bucket : kept.buckets)
                bars += bucket.count;
            // Use counts here span all of int64_t, negative ones too, yet neither sum may come out
            // below zero.
            if (!sameFigures(kept, fresh) || bars != kept.clips.size() || kept.reuses < 0 || kept.characters < 0) {
                fprintf(stderr, "step %d: the kept statistics differ from a fresh build, or do not add up\n", step);
                abort();
            }
        }
    }
    return 0;
}
