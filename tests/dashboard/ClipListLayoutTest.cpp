// Where the clip list puts its headers, rows and cards, and the short texts
// its rows and cards show, without a display.

#include "DashboardFixture.h"

#include "content/Graphemes.h"
#include "dashboard/ClipDisplayTexts.h"
#include "dashboard/ClipListLayout.h"
#include "dashboard/ClipListTexts.h"

#include <algorithm>
#include <numeric>

using namespace pindra;
using namespace pindra::test;

namespace {

// One layout to check. The name becomes the last part of the test's name, so it must be unique and
// hold only letters and digits. Sections holds the number of clips under each header, and rows are
// numbered through all of them: with {3, 1, 5} the second section is row 3 alone and the third
// starts at row 4.
struct GeometryCase {
    const char* name;
    bool grid;
    int width;
    QList<qsizetype> sections;
};

class ClipListGeometryTest : public ::testing::TestWithParam<GeometryCase> { };

// Every row is found where it is drawn, no row overlaps a header or another
// row, and a band of the content meets exactly the rows drawn in it.
TEST_P(ClipListGeometryTest, FindsEveryRowWhereItIsDrawn)
{
    const GeometryCase& c = GetParam();
    const ClipListGeometry geometry(c.sections, c.grid, c.width);
    QList<QRect> rects;
    for (int row = 0; row < geometry.rowCount(); ++row) {
        const QRect rect = geometry.itemRect(row);
        // An assertion that ends the test, because the points probed below would lie outside an
        // empty rectangle.
        ASSERT_FALSE(rect.isEmpty()) << row;
        EXPECT_EQ(geometry.rowAt(rect.center()), row) << row;
        EXPECT_EQ(geometry.rowAt(rect.topLeft()), row) << row;
        // QRect counts its right and bottom edges as inside, so bottomRight() is the last pixel of
        // the row and not the first one past it. Together with topLeft() this pins rowAt() to the
        // exact edges.
        EXPECT_EQ(geometry.rowAt(rect.bottomRight()), row) << row;
        EXPECT_EQ(rect.height(), c.grid ? ClipListGeometry::kCardHeight : ClipListGeometry::kRowHeight);
        EXPECT_GE(rect.left(), ClipListGeometry::kSideInset);
        EXPECT_LE(rect.right(), c.width - ClipListGeometry::kSideInset);
        // Every header is compared, not just the one of the row's own section, so a section that
        // runs into the header after it is caught too.
        for (int section = 0; section < c.sections.size(); ++section)
            EXPECT_FALSE(rect.intersects(geometry.sectionHeaderRect(section))) << row << " in header " << section;
        EXPECT_FALSE(rect.intersects(geometry.columnHeaderRect())) << row;
        // The row joins the list only after this loop, so each pair of rows is compared once and
        // no row is compared with itself.
        for (const QRect& other : std::as_const(rects))
            EXPECT_FALSE(rect.intersects(other)) << row;
        rects << rect;
    }
    // Without rows there is no lowest edge to measure from, so the empty list skips the height
    // check. The lowest edge is searched for instead of taken from the last row, and the 1 is
    // added because bottom() is the last pixel inside.
    if (!rects.isEmpty()) {
        int bottom = 0;
        for (const QRect& rect : std::as_const(rects))
            bottom = std::max(bottom, rect.bottom() + 1);
        EXPECT_EQ(geometry.contentHeight(), bottom + ClipListGeometry::kBottomInset);
    }
    // Headers and the gaps between cards are no row.
    for (int section = 0; section < c.sections.size(); ++section)
        EXPECT_EQ(geometry.rowAt(geometry.sectionHeaderRect(section).center()), -1);
    // The content covers 0 up to but not including contentHeight(), so these two points are the
    // nearest ones outside it.
    EXPECT_EQ(geometry.rowAt(QPoint(c.width / 2, -1)), -1);
    EXPECT_EQ(geometry.rowAt(QPoint(c.width / 2, geometry.contentHeight())), -1);

    // The bands are 300 high and start above the content, and the later ones reach past its end.
    // The step of 97 moves their edges to different places within the rows, so partly covered rows
    // are tested as well.
    for (int top = -40; top < geometry.contentHeight(); top += 97) {
        const int bottom = top + 300;
        int first = -1;
        int last = -1;
        for (int row = 0; row < rects.size(); ++row) {
            // The plain search that rowsIn() is measured against. The band includes top and
            // excludes bottom: for the first band, -40 to 260, a row starting at 259 belongs to it
            // and one starting at 260 does not.
            if (rects[row].bottom() >= top && rects[row].top() < bottom) {
                if (first < 0)
                    first = row;
                last = row;
            }
        }
        // Both ends of the returned range are rows inside it, so a band that meets no row can only
        // be told by a first row greater than the last.
        const auto [from, to] = geometry.rowsIn(top, bottom);
        // Rows of a grid line come whole: the band's rows are the lines it
        // meets.
        if (first < 0) {
            EXPECT_GT(from, to) << top;
        } else {
            EXPECT_EQ(from, first) << top;
            EXPECT_EQ(to, last) << top;
        }
    }
}

// The grid cases leave lines partly filled. At width 1000 there are four columns, so 7 clips make
// lines of 4 and 3, and 9 clips make 4, 4 and 1; the next header has to clear the whole line even
// when it holds one card.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ClipListGeometryTest,
    ::testing::Values(GeometryCase{"list", false, 800, {3, 1, 5}}, GeometryCase{"listOneSection", false, 500, {12}},
                      GeometryCase{"listEmpty", false, 800, {}}, GeometryCase{"gridFour", true, 1000, {7, 2, 9}},
                      GeometryCase{"gridTwo", true, 700, {1, 4}}, GeometryCase{"gridNarrow", true, 250, {3, 3}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

TEST(ClipListGeometry, GridColumnsAreAtLeast230AndAtMost340PointsWideAndCentred)
{
    // The numbers follow from insets and gaps of 14. At 1000, four cards and three gaps share 972:
    // (972 - 42) / 4 is 232 rounded down, and half of the 2 left over moves the first card from 14
    // to 15. Five cards of 230 would need 1206. At 400 two cards would need 474 but 372 is there,
    // so one card stops at 340 and half of the spare 32 puts it at 30.
    const struct {
        int width;
        int columns;
        int cardWidth;
        int left;
    } cases[] = {
        {1000, 4, 232, 15}, // 972 inside the insets, 970 used
        {700, 2, 329, 14},
        {400, 1, 340, 30}, // one card at its widest, centred
        {250, 1, 222, 14}, // narrower than a card: the one column shrinks
    };
    for (const auto& c : cases) {
        // One card more than a line holds, so the row numbered c.columns is the first card of the
        // second line.
        const ClipListGeometry geometry({c.columns + 1}, true, c.width);
        EXPECT_EQ(geometry.columns(), c.columns) << c.width;
        EXPECT_EQ(geometry.cardWidth(), c.cardWidth) << c.width;
        EXPECT_EQ(geometry.itemRect(0).left(), c.left) << c.width;
        // The next line starts under the first card.
        EXPECT_EQ(geometry.itemRect(c.columns).left(), c.left) << c.width;
        EXPECT_EQ(geometry.itemRect(c.columns).top(),
                  geometry.itemRect(0).top() + ClipListGeometry::kCardHeight + ClipListGeometry::kCardSpacing);
    }
}

TEST(ClipListGeometry, ListModeStartsWithTheColumnHeaderAndGridModeWithoutIt)
{
    const ClipListGeometry list({2}, false, 600);
    EXPECT_EQ(list.columnHeaderRect().top(), 0);
    EXPECT_EQ(list.sectionHeaderRect(0).top(), ClipListGeometry::kColumnHeaderHeight);
    const ClipListGeometry grid({2}, true, 600);
    // The empty rectangle takes no height, which is why the first section header moves up to 0
    // here.
    EXPECT_TRUE(grid.columnHeaderRect().isEmpty());
    EXPECT_EQ(grid.sectionHeaderRect(0).top(), 0);
}

// Each section as "Title: positions".
QStringList sectionLines(const VisibleClips& clips, const SearchContext& context)
{
    QStringList lines;
    for (const ClipSection& section : clipSections(clips, context)) {
        QStringList positions;
        // k counts within the section, while position(k) is the clip's place in the whole list;
        // the expected strings in the tests hold the latter.
        for (qsizetype k = 0; k < section.size(); ++k)
            positions << QString::number(section.position(k));
        lines << section.title + ": " + positions.join(',');
    }
    return lines;
}

// A list of clips captured at `times`, in that order.
VisibleClips clipsAt(const QList<QDateTime>& times)
{
    VisibleClips clips;
    for (const QDateTime& time : times) {
        ClipboardItem item;
        item.timestamp = Date::fromDateTime(time);
        // The size is read before the clip is appended, so it is the index that clip is about to
        // get. Swapping the two lines would make each entry point one past its clip. The order
        // comes out as 0, 1, 2 and so on. Whether the list is in date order is not stated here;
        // tests that need it set newestFirst themselves.
        clips.order.append(clips.source.size());
        clips.source.append(item);
    }
    return clips;
}

// The sections of the list keep the order in which their titles first come
// and each keeps its clips in list order, so an alphabetical list can jump
// back to "Today".
TEST(ClipSections, FollowTheListOrder)
{
    const QTimeZone zone("Europe/Berlin");
    const QDateTime noon(QDate(2026, 3, 18), QTime(12, 0), zone);
    // The context carries its own "now", zone and locale, so the day titles do not depend on when
    // or where the test runs.
    const SearchContext context{Date::fromDateTime(noon), QLocale("en_US"), zone, QCalendar()};
    QList<QDateTime> times;
    // Ages in days, deliberately out of order. The 10 at places 0 and 4 gives "Earlier", which
    // comes first because its first clip does, and the 3 at the end opens "This Week" last. The
    // minute taken off keeps the clips of today before "now".
    for (int days : {10, 0, 1, 0, 10, 3})
        times << noon.addDays(-days).addSecs(-60);
    EXPECT_EQ(sectionLines(clipsAt(times), context),
              (QStringList{"Earlier: 0,4", "Today: 1,3", "Yesterday: 2", "This Week: 5"}));
}

// A list known to be in date order is cut by halving; its sections are the
// ones a clip-by-clip pass gives, with the edges of each day, a time in the
// future ("This Week" again) and either direction.
TEST(ClipSections, DateOrderedListsGroupAsEveryClipRead)
{
    const QTimeZone zone("Europe/Berlin");
    const QDateTime noon(QDate(2026, 3, 18), QTime(12, 0), zone);
    const SearchContext context{Date::fromDateTime(noon), QLocale("en_US"), zone, QCalendar()};
    const QDateTime midnight(QDate(2026, 3, 18), QTime(0, 0), zone);
    // Newest first, with pairs one second apart on either side of an edge. 23:59:59 today is still
    // "Today" although it lies after "now", and the midnight after it is already the future. The
    // week is measured from the current time, not from midnight: exactly seven days ago is
    // "Earlier", and one second later than that is "This Week".
    const QList<QDateTime> times{noon.addDays(2),
                                 midnight.addDays(1),
                                 midnight.addDays(1).addSecs(-1),
                                 noon,
                                 midnight,
                                 midnight.addSecs(-1),
                                 midnight.addDays(-1),
                                 midnight.addDays(-1).addSecs(-1),
                                 noon.addDays(-7).addSecs(1),
                                 noon.addDays(-7),
                                 noon.addDays(-7).addSecs(-1),
                                 noon.addDays(-400)};
    for (const bool newestFirst : {true, false}) {
        // Every length from none to all twelve is tried in both directions, so the halving meets
        // each edge at the end of a list as well as inside one.
        for (qsizetype count = 0; count <= times.size(); ++count) {
            QList<QDateTime> listed = times.first(count);
            // The flag set below must match the real order of the clips, since halving relies on
            // it.
            if (!newestFirst)
                std::reverse(listed.begin(), listed.end());
            VisibleClips clips = clipsAt(listed);
            // Copied before newestFirst is set, so this list takes the clip-by-clip pass and
            // serves as the reference.
            VisibleClips unordered = clips;
            clips.newestFirst = newestFirst;
            EXPECT_EQ(sectionLines(clips, context), sectionLines(unordered, context)) << newestFirst << " " << count;
        }
    }
    // The comparison above would also hold if both ways were wrong alike, so the full list is
    // checked against written-out sections too.
    VisibleClips all = clipsAt(times);
    all.newestFirst = true;
    EXPECT_EQ(sectionLines(all, context),
              (QStringList{"This Week: 0,1,7,8", "Today: 2,3,4", "Yesterday: 5,6", "Earlier: 9,10,11"}));
}

// The rows of sections are their positions one section after the other,
// whether a section is kept as a stretch or as positions; only rows that
// are the list's own order hold none.
TEST(ClipRows, AreTheSectionsPositionsInSectionOrder)
{
    const QTimeZone zone("Europe/Berlin");
    const QDateTime noon(QDate(2026, 3, 18), QTime(12, 0), zone);
    const SearchContext context{Date::fromDateTime(noon), QLocale("en_US"), zone, QCalendar()};
    // List order means that the positions, read section by section, run 0, 1, 2 and so on. That
    // can hold without a known date order, as in the fourth case. It can fail with one: ages {-2,
    // 0, 0, 3, 10} put places 0 and 3 in "This Week", so the rows read 0, 3, 1, 2, 4.
    const struct {
        QList<int> daysAgo; // each clip's age in days, in list order (-2: the future)
        std::optional<bool> newestFirst;
        bool listOrder;
    } cases[] = {
        {{}, true, true},
        {{0, 0, 1, 3, 10, 10}, true, true},
        {{10, 10, 3, 1, 0}, false, true},
        {{0, 0, 1, 3, 10, 10}, std::nullopt, true},
        {{10, 0, 1, 0, 10, 3}, std::nullopt, false}, // an alphabetical list
        {{-2, 0, 0, 3, 10}, true, false}, // the future is "This Week" again
        {{10, 3, 0, -2}, false, false},
    };
    for (const auto& c : cases) {
        QList<QDateTime> times;
        // A negative age is turned round into days after "now"; -2 becomes noon two days later.
        for (const int days : c.daysAgo)
            times << (days < 0 ? noon.addDays(-days) : noon.addDays(-days).addSecs(-60));
        VisibleClips clips = clipsAt(times);
        clips.newestFirst = c.newestFirst;
        const QList<ClipSection> sections = clipSections(clips, context);
        QList<qsizetype> expected;
        for (const ClipSection& section : sections) {
            for (qsizetype k = 0; k < section.size(); ++k)
                expected << section.position(k);
        }
        const ClipRows rows(sections);
        QList<qsizetype> found;
        for (qsizetype row = 0; row < rows.size(); ++row)
            found << rows.position(row);
        EXPECT_EQ(found, expected) << c.daysAgo.size();
        EXPECT_EQ(rows.isListOrder(), c.listOrder) << c.daysAgo.size();
        // The same question asked of the sections directly; it must agree with the answer of the
        // rows built from them.
        EXPECT_EQ(sectionsFollowTheList(sections), c.listOrder) << c.daysAgo.size();
        // Every clip is in one section once.
        QList<qsizetype> sorted = found;
        std::sort(sorted.begin(), sorted.end());
        // After sorting, the positions must equal 0 to size - 1, which rules out both a missing
        // clip and one listed twice.
        QList<qsizetype> all(clips.size());
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(sorted, all);
    }
}

// ---- Texts

class ClipListTextsTest : public DashboardFixture { };

TEST_F(ClipListTextsTest, KindTiles)
{
    // The content can outweigh the stored type: an address kept as text and a mailto link both get
    // the email tile. Code takes its label from the language and falls back to "Code" when none is
    // set.
    const struct {
        ClipboardType type;
        const char* content;
        std::optional<QString> language;
        const char* symbol;
        QRgb tint;
        const char* label;
    } cases[] = {
        {ClipboardType::text, "hello", {}, "doc.text", 0x1877F2, "Text"},
        {ClipboardType::text, "ada@example.com", {}, "envelope.fill", 0x8B5CF6, "Email"},
        {ClipboardType::link, "mailto:ada@example.com", {}, "envelope.fill", 0x8B5CF6, "Email"},
        {ClipboardType::image, "Image", {}, "photo", 0x38BDF8, "Image"},
        {ClipboardType::color, "#FF0000", {}, "drop.fill", 0xF59E0B, "Color"},
        {ClipboardType::link, "https://example.com", {}, "link", 0x10B981, "Link"},
        {ClipboardType::code, "let x = 1", QString("swift"), "chevron.left.forwardslash.chevron.right", 0x6366F1,
         "Swift"},
        {ClipboardType::code, "x = 1", {}, "chevron.left.forwardslash.chevron.right", 0x6366F1, "Code"},
        {ClipboardType::file, "/tmp/a.txt", {}, "folder.fill", 0x10B981, "File"},
    };
    for (const auto& c : cases) {
        ClipboardItem item = made(c.content, 0, c.type);
        item.language = c.language;
        const KindTileStyle style = kindTileStyle(item);
        EXPECT_EQ(style.symbol, c.symbol) << c.content;
        // rgb() returns the colour with a full alpha byte, which the tints in the table leave out,
        // so it is masked off.
        EXPECT_EQ(style.tint.rgb() & 0xFFFFFF, c.tint) << c.content;
        EXPECT_EQ(style.accessibilityLabel, c.label) << c.content;
    }
}

TEST_F(ClipListTextsTest, TextCardsShowTheFirstLineAndWhatFollows)
{
    const QString seventy(70, u'a');
    const QString seventyOne = QString(35, u'b') + ' ' + QString(35, u'c');
    // A first line of up to 70 characters is the headline alone. At 71 (35 + 1 + 35) the body
    // repeats it from the start. Blank lines around the first line are skipped, and the body loses
    // its leading spaces but keeps the trailing ones of its lines.
    const struct {
        QString content;
        TextCardPreview preview;
    } cases[] = {
        {seventy, {seventy, ""}},
        {seventyOne, {seventyOne, seventyOne}},
        {"  first line\n\n   second line  \nthird", {"first line", "second line  \nthird"}},
        {"\n\nonly\n", {"only", ""}},
        {"", {"", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textCardPreview(c.content), c.preview) << c.content.toStdString();
    // Nothing past the first 800 characters is looked at.
    const TextCardPreview longOne = textCardPreview(QString(900, u'x') + "\nhidden");
    EXPECT_EQ(longOne.headline.size(), 800);
    EXPECT_FALSE(longOne.body.contains("hidden"));
    EXPECT_EQ(codeCardExcerpt(QString(900, u'y')).size(), 500);
}

// A row cuts its subtitle to fit (the second line to 300 characters, a
// piece from the middle of one long line); what a screen reader hears as the
// row's description is never cut.
TEST_F(ClipListTextsTest, RowDescriptionsAreWhole)
{
    const QString longLine = "The quarterly report is due on Friday and " + QString(400, u'x') + " end";
    const QString oneLine = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor";
    struct Case {
        const char* name;
        QString content;
        QString shown;
        QString heard;
    };
    // The second line that has text is used, without its outer spaces or the carriage return of a
    // Windows line break; the third is left out even of the heard text. The single line has 78
    // characters, so the piece from 25 on holds the remaining 53 and needs no mark at its end. Its
    // description gives the counts instead of the piece.
    const Case cases[] = {
        {"a long second line", "Agenda\n\n  " + longLine + "  \nthird", leadingGraphemes(longLine, 300), longLine},
        {"one long line", oneLine, "…" + oneLine.mid(25, 65), "12 words \u00B7 78 characters"},
        {"a short text", "Two words", "2 words \u00B7 9 characters", "2 words \u00B7 9 characters"},
        {"two short lines", "Agenda\r\nBudget", "Budget", "Budget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number given to made() acts as the clip's age in seconds: 120 is heard as "2m ago".
        const ClipboardItem item = made(c.content, 120);
        EXPECT_EQ(listRowSubtitle(item, false), c.shown);
        const QString description = clipAccessibleTexts(item, false, clock.now()).description;
        EXPECT_EQ(description, c.heard + ", 2m ago");
        EXPECT_FALSE(description.contains(u'…'));
    }
}

TEST_F(ClipListTextsTest, FileCardsNameTheFolderOfOneFileOrCountThem)
{
    ClipboardItem one = made("/home/ada/Pictures/screenshot.png", 0, ClipboardType::file);
    EXPECT_EQ(fileCardDetail(one), "/home/ada/Pictures");
    // Two of the three files share a folder, yet no folder is named once there is more than one
    // file.
    ClipboardItem three = made("/a/1.txt\n/a/2.txt\n/b/3.txt", 0, ClipboardType::file);
    EXPECT_EQ(fileCardDetail(three), "3 files");
}

TEST_F(ClipListTextsTest, RowLinesAndDragTexts)
{
    ClipboardItem code = made("428913", 300);
    code.isOneTimeCode = true;
    EXPECT_EQ(dateCellText(code, clock.now()), "Code \u00B7 5m ago");
    EXPECT_EQ(dateCellText(made("hello", 300), clock.now()), "5m ago");

    ClipboardItem fromPage = made("Two words", 0);
    fromPage.sourceURL = "https://www.example.org/article";
    fromPage.sourceAppName = "Firefox";
    EXPECT_EQ(clipSourceLabel(fromPage), "example.org");
    EXPECT_EQ(listRowSubtitle(fromPage, false), "example.org \u00B7 2 words \u00B7 9 characters");
    ClipboardItem fromFile = fromPage;
    fromFile.sourceURL = "file:///home/ada/notes.md";
    EXPECT_EQ(clipSourceLabel(fromFile), "notes.md");

    ClipboardItem secret = made("sk-live-123456789", 0);
    secret.sourceURL = "https://dashboard.example.com";
    // Masking is decided by the caller through the flag. Only the end is compared, which leaves
    // room for a source label in front of the mask, while a character count would give away the
    // length of the hidden text.
    const QString masked = listRowSubtitle(secret, true);
    EXPECT_FALSE(masked.contains("characters")) << "the subtitle of a masked clip is its mask";
    EXPECT_TRUE(masked.endsWith(QString::fromUtf8(kMaskedText)));

    // Neither text adds anything to the mask, not even the clip's age.
    const ClipAccessibleTexts hidden = clipAccessibleTexts(secret, true, clock.now());
    EXPECT_EQ(hidden.name, QString::fromUtf8(kMaskedText));
    EXPECT_EQ(hidden.description, QString::fromUtf8(kMaskedText));
    ClipboardItem pinned = made("Meeting room", 120);
    pinned.isPinned = true;
    const ClipAccessibleTexts shown = clipAccessibleTexts(pinned, false, clock.now());
    // The pinned state is spoken with the name, while counts and age stay in the description.
    EXPECT_EQ(shown.name, "Meeting room, Pinned");
    EXPECT_EQ(shown.description, "2 words \u00B7 12 characters, 2m ago");

    EXPECT_EQ(dragText(made("hello", 0), false), "hello");
    // With the flag set there is no text to drag at all, rather than the mask. Images give none
    // either, though their content is a string, and file lists lose their blank lines so that each
    // line is a path.
    EXPECT_EQ(dragText(made("hello", 0), true), std::nullopt);
    EXPECT_EQ(dragText(made("/a/1.txt\n\n/a/2.txt", 0, ClipboardType::file), false), "/a/1.txt\n/a/2.txt");
    EXPECT_EQ(dragText(made("Image", 0, ClipboardType::image), false), std::nullopt);
}

} // namespace
