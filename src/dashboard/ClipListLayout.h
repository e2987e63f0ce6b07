#pragma once

#include "core/ClipboardItem.h"
#include "dashboard/VisibleClipList.h"
#include "search/SearchContext.h"

#include <QList>
#include <QRect>
#include <QString>

#include <utility>

namespace pindra {

// Which date group a capture time falls in, decided with four comparisons
// so a long history is grouped without converting each time to a calendar
// date: "Today", "Yesterday", then "This Week" while fewer than seven whole
// days have passed (a time in the future included), else "Earlier".
class DateBuckets {
public:
    enum Bucket { today, yesterday, thisWeek, earlier };

    explicit DateBuckets(const SearchContext& context);

    Bucket bucket(Date timestamp) const;
    static QString title(Bucket bucket);
    // Times cut into runs that rise with the time, each in one bucket (a
    // future time is "This Week" again): -1 when the bounds do not allow it.
    int run(double seconds) const;
    static Bucket bucketOfRun(int run);

private:
    Date m_startOfTomorrow;
    Date m_startOfToday;
    Date m_startOfYesterday;
    Date m_weekAgo;
};

// The list's date groups over its display order: each group is a title and
// the positions (into the visible clips) of its clips, in list order. A list
// in date order holds each group in one stretch, kept as its bounds alone:
// 100,000 positions are not written out on each delivery of a list.
struct ClipSection {
    QString title;
    // The stretch first..first+count-1 of the list, or when `positions`
    // holds any, those positions.
    qsizetype first = 0;
    qsizetype count = 0;
    QList<qsizetype> positions;

    qsizetype size() const { return count; }
    qsizetype position(qsizetype k) const { return positions.isEmpty() ? first + k : positions[k]; }
    bool isStretch() const { return positions.isEmpty(); }
};
QList<ClipSection> clipSections(const VisibleClips& clips, const SearchContext& context);

// The rows of a list shown in sections: the clips in section order, each
// row naming its position in the list. Sections that follow the list's own
// order one after the other make row i position i, and no row is held.
class ClipRows {
public:
    ClipRows() = default;
    explicit ClipRows(const QList<ClipSection>& sections);
    // Rows 0..count-1 on positions 0..count-1.
    static ClipRows inListOrder(qsizetype count);

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    qsizetype position(qsizetype row) const { return m_positions.isEmpty() ? row : m_positions[row]; }
    // Whether row i is position i for every row.
    bool isListOrder() const { return m_positions.isEmpty(); }

private:
    qsizetype m_count = 0;
    QList<qsizetype> m_positions; // empty: row i is position i
};

// Where everything of the clip list goes, in points, from the top of the
// scrolled content: the column header (list mode only), then per date group
// its header and its rows or cards. Rows of the view's model are the clips
// in section order, so a section holds consecutive rows.
class ClipListGeometry {
public:
    // The list's stack: its side and bottom insets.
    static constexpr int kSideInset = 14;
    static constexpr int kBottomInset = 24;
    static constexpr int kColumnHeaderHeight = 31; // 10 + text + 6, and its 1-point rule
    static constexpr int kSectionHeaderHeight = 34; // 14 + text + 6
    static constexpr int kRowHeight = 52;
    static constexpr int kCardHeight = 190;
    static constexpr int kCardMinWidth = 230;
    static constexpr int kCardMaxWidth = 340;
    static constexpr int kCardSpacing = 14;

    ClipListGeometry() = default;
    ClipListGeometry(const QList<qsizetype>& sectionSizes, bool grid, int width);

    bool isGrid() const { return m_grid; }
    int width() const { return m_width; }
    int contentHeight() const { return m_height; }
    int rowCount() const { return m_rows; }
    int columns() const { return m_columns; }
    int cardWidth() const { return m_cardWidth; }

    // The column header row (empty in grid mode).
    QRect columnHeaderRect() const;
    QRect sectionHeaderRect(int section) const;
    int sectionOfRow(int row) const;
    int firstRowOfSection(int section) const;
    QRect itemRect(int row) const;
    // The row under a point, or -1 (headers and gaps between cards are no
    // row).
    int rowAt(QPoint point) const;
    // The first and last rows that meet the band [top, bottom); (0, -1)
    // when none does.
    std::pair<int, int> rowsIn(int top, int bottom) const;

private:
    struct Section {
        int top = 0; // of its header
        int firstRow = 0;
        int count = 0;
    };
    int itemsTop(const Section& section) const { return section.top + kSectionHeaderHeight; }
    int lineHeight() const { return m_grid ? kCardHeight + kCardSpacing : kRowHeight; }
    int perLine() const { return m_grid ? m_columns : 1; }

    QList<Section> m_sections;
    bool m_grid = false;
    int m_width = 0;
    int m_height = 0;
    int m_rows = 0;
    int m_columns = 1;
    int m_cardWidth = kCardMinWidth;
    int m_gridLeft = kSideInset;
};

} // namespace pindra
