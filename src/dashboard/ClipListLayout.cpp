/*
 * Groups the visible clips by capture date and works out where each header, row and card goes.
 * clipSections cuts the list into titled sections through DateBuckets, ClipRows turns the sections
 * into a mapping from row to list position, and ClipListGeometry places rows from the section
 * sizes alone. A row therefore has to go through ClipRows before it names a clip. The geometry is
 * computed once in its constructor and only read afterwards, so another width, mode or set of
 * sizes needs a new object.
 */
#include "dashboard/ClipListLayout.h"

#include <algorithm>
#include <array>

namespace pindra {

DateBuckets::DateBuckets(const SearchContext& context)
{
    const QDate today = context.today();
    // Each bound is asked for by calendar date instead of adding 24 hours, so a day that a clock
    // change makes shorter or longer keeps its own start.
    m_startOfTomorrow = context.startOf(today.addDays(1));
    m_startOfToday = context.startOf(today);
    m_startOfYesterday = context.startOf(today.addDays(-1));
    // Seven calendar days back at the same wall-clock time: a capture after
    // it is fewer than seven whole days old.
    m_weekAgo = Date::fromDateTime(context.local(context.now).addDays(-7));
}

// A future time fails both day tests and comes out as thisWeek, being later than m_weekAgo. A time
// exactly at m_weekAgo is earlier.
DateBuckets::Bucket DateBuckets::bucket(Date timestamp) const
{
    const double t = timestamp.referenceSeconds();
    if (t >= m_startOfToday.referenceSeconds() && t < m_startOfTomorrow.referenceSeconds())
        return today;
    if (t >= m_startOfYesterday.referenceSeconds() && t < m_startOfToday.referenceSeconds())
        return yesterday;
    return t > m_weekAgo.referenceSeconds() ? thisWeek : earlier;
}

int DateBuckets::run(double t) const
{
    // The bounds must rise, or the tests below could disagree with bucket(). Negating the whole
    // condition makes a bound that is not a number give -1 too.
    if (!(m_weekAgo.referenceSeconds() < m_startOfYesterday.referenceSeconds()
          && m_startOfYesterday.referenceSeconds() <= m_startOfToday.referenceSeconds()
          && m_startOfToday.referenceSeconds() <= m_startOfTomorrow.referenceSeconds()))
        return -1;
    if (t >= m_startOfTomorrow.referenceSeconds())
        return 4;
    if (t >= m_startOfToday.referenceSeconds())
        return 3;
    if (t >= m_startOfYesterday.referenceSeconds())
        return 2;
    return t > m_weekAgo.referenceSeconds() ? 1 : 0;
}

DateBuckets::Bucket DateBuckets::bucketOfRun(int run)
{
    // Indexed by run, from 0 for the oldest times to 4 for the future. The -1 of run() must be
    // sorted out before calling this.
    static constexpr std::array<Bucket, 5> buckets{earlier, thisWeek, yesterday, today, thisWeek};
    return buckets[size_t(run)];
}

QString DateBuckets::title(Bucket bucket)
{
    switch (bucket) {
    case today:
        return QStringLiteral("Today");
    case yesterday:
        return QStringLiteral("Yesterday");
    case thisWeek:
        return QStringLiteral("This Week");
    case earlier:
        break;
    }
    return QStringLiteral("Earlier");
}

QList<ClipSection> clipSections(const VisibleClips& clips, const SearchContext& context)
{
    const DateBuckets buckets(context);
    std::array<int, 4> sectionOf{-1, -1, -1, -1};
    QList<ClipSection> sections;
    // A list in date order holds each run of times in one stretch: the
    // stretches are found by halving, without reading every clip. A
    // bucket met again (a time in the future, then this week) lists both
    // stretches' positions.
    if (clips.newestFirst && buckets.run(0) >= 0) {
        // The run(0) above only asks whether the bounds are usable, as -1 does not depend on the
        // time. Newest first, run numbers can only fall along the list, so equal ones are
        // neighbours.
        const auto runAt = [&](qsizetype i) { return buckets.run(clips.at(i).timestamp.referenceSeconds()); };
        for (qsizetype i = 0; i < clips.size();) {
            const int run = runAt(i);
            // Positions i to low - 1 are known to share the run, those from high on not to. With
            // runs 3 3 3 2 2 0 0 0 and i = 0, middle goes 4, 2, 3 and low ends at 3: the stretch
            // is 0..2.
            qsizetype low = i + 1;
            qsizetype high = clips.size();
            while (low < high) {
                const qsizetype middle = low + (high - low) / 2;
                if (runAt(middle) == run)
                    low = middle + 1;
                else
                    high = middle;
            }
            const DateBuckets::Bucket bucket = DateBuckets::bucketOfRun(run);
            int& section = sectionOf[bucket];
            if (section < 0) {
                section = int(sections.size());
                sections.append({DateBuckets::title(bucket), i, low - i, {}});
            } else {
                ClipSection& again = sections[section];
                if (again.isStretch()) {
                    // Once positions holds anything, position() ignores first, so the earlier
                    // stretch is written out before the new one is added, and before count grows.
                    // Future clips 0..1 and week clips 5..6 give 0, 1, 5, 6.
                    again.positions.reserve(again.count + low - i);
                    for (qsizetype k = 0; k < again.count; ++k)
                        again.positions.append(again.first + k);
                }
                for (qsizetype k = i; k < low; ++k)
                    again.positions.append(k);
                again.count += low - i;
            }
            i = low;
        }
        return sections;
    }
    // Without a usable order every clip is read. Sections come out in the order their buckets are
    // first met, as they do above.
    for (qsizetype i = 0; i < clips.size(); ++i) {
        const DateBuckets::Bucket bucket = buckets.bucket(clips.at(i).timestamp);
        int& section = sectionOf[bucket];
        if (section < 0) {
            section = int(sections.size());
            sections.append({DateBuckets::title(bucket), 0, 0, {}});
            sections.last().positions.reserve(clips.size() - i);
        }
        sections[section].positions.append(i);
    }
    for (ClipSection& section : sections) {
        section.positions.squeeze();
        section.count = section.positions.size();
        section.first = section.positions.value(0);
    }
    return sections;
}

ClipRows::ClipRows(const QList<ClipSection>& sections)
{
    // Sections that each hold one stretch, one after the other from the
    // list's start, are the list's own order.
    bool inOrder = true;
    for (const ClipSection& section : sections) {
        if (section.count == 0)
            continue;
        // Comparing the two ends is enough while positions rise within a section, as clipSections
        // makes them. Positions 0, 1, 5, 6 start at 0 but end at 6 instead of 3, so the rows must
        // be written out.
        if (section.position(0) != m_count || section.position(section.count - 1) != m_count + section.count - 1)
            inOrder = false;
        m_count += section.count;
    }
    if (inOrder)
        return;
    m_positions.reserve(m_count);
    for (const ClipSection& section : sections) {
        if (section.isStretch()) {
            for (qsizetype k = 0; k < section.count; ++k)
                m_positions.append(section.first + k);
        } else {
            m_positions.append(section.positions);
        }
    }
}

ClipRows ClipRows::inListOrder(qsizetype count)
{
    ClipRows rows;
    rows.m_count = count;
    return rows;
}

// ---- Geometry

ClipListGeometry::ClipListGeometry(const QList<qsizetype>& sectionSizes, bool grid, int width)
    : m_grid(grid)
    , m_width(width)
{
    const int inner = std::max(0, width - 2 * kSideInset);
    if (grid) {
        // n cards need n * 230 + (n - 1) * 14 points, hence the spacing added on both sides of the
        // division. Width 800 leaves 772: 3 columns of 248. Width 450 gives one card, capped at
        // 340 and centred at x = 55.
        m_columns = std::max(1, (inner + kCardSpacing) / (kCardMinWidth + kCardSpacing));
        m_cardWidth = std::min(kCardMaxWidth, (inner - (m_columns - 1) * kCardSpacing) / m_columns);
        m_cardWidth = std::max(m_cardWidth, 1);
        const int used = m_columns * m_cardWidth + (m_columns - 1) * kCardSpacing;
        m_gridLeft = kSideInset + std::max(0, (inner - used) / 2);
    }
    int y = grid ? 0 : kColumnHeaderHeight;
    int row = 0;
    // perLine() and lineHeight() read the mode and the columns, so both must be set by now. Lines
    // round up: 5 cards in 3 columns take 2 lines, 2 * 204 - 14 = 394 points. An empty section
    // still takes its header.
    for (qsizetype size : sectionSizes) {
        Section section{y, row, int(size)};
        m_sections.append(section);
        const int lines = (section.count + perLine() - 1) / perLine();
        y = itemsTop(section) + lines * lineHeight() - (grid && lines > 0 ? kCardSpacing : 0);
        row += section.count;
    }
    m_rows = row;
    m_height = y + kBottomInset;
}

QRect ClipListGeometry::columnHeaderRect() const
{
    if (m_grid)
        return {};
    return {kSideInset, 0, std::max(0, m_width - 2 * kSideInset), kColumnHeaderHeight};
}

QRect ClipListGeometry::sectionHeaderRect(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return {};
    return {kSideInset, m_sections[section].top, std::max(0, m_width - 2 * kSideInset), kSectionHeaderHeight};
}

int ClipListGeometry::sectionOfRow(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    // An empty section shares its firstRow with the next one; taking the last section that starts
    // at or before the row skips it. With sizes 2, 0, 3, row 2 is in section 2.
    const auto after = std::upper_bound(m_sections.cbegin(), m_sections.cend(), row,
                                        [](int r, const Section& section) { return r < section.firstRow; });
    return int(after - m_sections.cbegin()) - 1;
}

int ClipListGeometry::firstRowOfSection(int section) const
{
    return section >= 0 && section < m_sections.size() ? m_sections[section].firstRow : -1;
}

QRect ClipListGeometry::itemRect(int row) const
{
    const int index = sectionOfRow(row);
    if (index < 0)
        return {};
    const Section& section = m_sections[index];
    const int k = row - section.firstRow;
    const int line = k / perLine();
    const int top = itemsTop(section) + line * lineHeight();
    if (!m_grid)
        return {kSideInset, top, std::max(0, m_width - 2 * kSideInset), kRowHeight};
    const int column = k % perLine();
    return {m_gridLeft + column * (m_cardWidth + kCardSpacing), top, m_cardWidth, kCardHeight};
}

int ClipListGeometry::rowAt(QPoint point) const
{
    if (m_sections.isEmpty() || point.y() < 0 || point.y() >= m_height)
        return -1;
    const auto after = std::upper_bound(m_sections.cbegin(), m_sections.cend(), point.y(),
                                        [](int y, const Section& section) { return y < section.top; });
    if (after == m_sections.cbegin())
        return -1;
    const Section& section = *(after - 1);
    const int dy = point.y() - itemsTop(section);
    if (dy < 0)
        return -1;
    const int line = dy / lineHeight();
    if (m_grid && dy % lineHeight() >= kCardHeight)
        return -1;
    int column = 0;
    if (m_grid) {
        const int dx = point.x() - m_gridLeft;
        // Tested before dividing, because integer division rounds toward zero and a point just
        // left of the cards would land in column 0.
        if (dx < 0)
            return -1;
        column = dx / (m_cardWidth + kCardSpacing);
        if (column >= m_columns || dx % (m_cardWidth + kCardSpacing) >= m_cardWidth)
            return -1;
    } else if (point.x() < kSideInset || point.x() >= m_width - kSideInset) {
        return -1;
    }
    const int k = line * perLine() + column;
    // Catches the free places of an unfilled last line and the inset below the last section.
    if (k >= section.count)
        return -1;
    return section.firstRow + k;
}

std::pair<int, int> ClipListGeometry::rowsIn(int top, int bottom) const
{
    int first = -1;
    int last = -1;
    for (const Section& section : m_sections) {
        if (section.count == 0)
            continue;
        const int lines = (section.count + perLine() - 1) / perLine();
        const int start = itemsTop(section);
        int firstLine = top <= start ? 0 : (top - start) / lineHeight();
        // A band that starts in the gap under a line of cards misses it.
        if (top > start && (top - start) % lineHeight() >= (m_grid ? kCardHeight : kRowHeight))
            ++firstLine;
        const int lastLine = std::min(lines - 1, (bottom - 1 - start) / lineHeight());
        if (bottom <= start || lastLine < 0 || firstLine > lastLine)
            continue;
        const int from = section.firstRow + firstLine * perLine();
        const int to = std::min(section.firstRow + section.count - 1,
                                section.firstRow + (lastLine + 1) * perLine() - 1);
        if (first < 0)
            first = from;
        last = to;
    }
    // With these bounds a loop from first to last runs no times.
    if (first < 0)
        return {0, -1};
    return {first, last};
}

} // namespace pindra
