/*
 * Exercises clip search from the small text helpers up to whole queries: splitting and folding
 * text, edit distance, the fields, hosts and words read from a clip, then filter chips, ranking
 * and typo tolerance. Local helpers build clips and reduce results to their content strings, so
 * expected lists check order as well as membership. Later tests reach the same answer by different
 * routes: a matcher that reads clips afresh, one that goes through a SearchTextCache, and a
 * HistoryWordIndex that can prove a query hopeless. The cache and the index carry state, so their
 * tests search or follow, edit the clips, then search or follow again.
 */
#include "search/ClipMatching.h"
#include "search/SearchTestSupport.h"

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::localDate;
using pindra::test::namedBoard;
using pindra::test::searchContextAt;

namespace {

// Fields other than the content and type keep their defaults, so a test that needs a title, tag or
// source sets it on the returned item.
ClipboardItem clip(const QString& content, ClipboardType type = ClipboardType::text)
{
    ClipboardItem item;
    item.content = content;
    item.type = type;
    return item;
}

QStringList contents(const QList<ClipboardItem>& items)
{
    QStringList list;
    for (const ClipboardItem& item : items)
        list.append(item.content);
    return list;
}

// Runs the whole filter path: typed filter words, chips, the strict pass and, if that finds
// nothing, the typo pass. The fixed date keeps results independent of the day the tests run.
QStringList filtered(const QString& text, const QList<ClipboardItem>& items, const QList<SearchToken>& tokens = {},
                     const QList<ClipboardCollection>& boards = {})
{
    return contents(SearchQuery{text, tokens}.filter(items, boards, searchContextAt(2025, 3, 14)));
}

TEST(SearchTerms, QuotedPhrasesThenWords)
{
    struct Case {
        QString text;
        QStringList phrases;
        QStringList words;
    };
    // Phrases come out last first, so "one" "two" gives two, one. Taking a phrase out joins the
    // text on either side of it, which turns x"y z"w into the single word xw. A quote without a
    // partner is dropped, an empty pair yields no phrase, and a tab does not separate words.
    const Case cases[] = {
        {R"(say "good morning" now)", {"good morning"}, {"say", "now"}},
        {R"(x"y z"w)", {"y z"}, {"xw"}},
        {R"(a " b)", {}, {"a", "b"}},
        {R"("one" "two")", {"two", "one"}, {}},
        {"tab\tinside", {}, {"tab\tinside"}},
        {R"("")", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const SearchTerms terms = searchTerms(c.text);
        EXPECT_EQ(terms.phrases, c.phrases);
        EXPECT_EQ(terms.words, c.words);
    }
}

TEST(SearchFolding, CaseAndDiacriticsFoldAway)
{
    const struct {
        QString text;
        QString folded;
    } cases[] = {
        {"Café", "cafe"},         {"CAFE", "cafe"},     {"naïve Résumé", "naive resume"},
        {"Zürich", "zurich"},     {"ﬁle", "file"},      {"ÅNGSTRÖM", "angstrom"},
        {"İstanbul", "istanbul"}, {"日本語", "日本語"}, {"plain ascii 123", "plain ascii 123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchFolded(c.text), c.folded) << c.text.toStdString();
}

// Swapping two neighbouring characters counts as one edit, so "tabel" is 1 away from "table",
// where plain insertions, deletions and substitutions would need 2. Canonically equivalent
// spellings of an accented letter are 0 apart.
TEST(EditDistance, OptimalStringAlignment)
{
    const struct {
        QString a;
        QString b;
        int distance;
    } cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"abc", "abc", 0},
        {"tabel", "table", 1},
        {"mesage", "message", 1},
        {"calender", "calendar", 1},
        {"ca", "abc", 3}, // no substring edited twice
        {"kitten", "sitting", 3},
        {"👍🏽a", "👍🏽b", 1},
        {"e\u0301", "\u00e9", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editDistance(c.a, c.b), c.distance) << c.a.toStdString() << " / " << c.b.toStdString();
}

TEST(ClipFields, PrimaryThenSecondaryFields)
{
    // Each field gets a distinct value, so the expected lists below fix both which fields are read
    // and their order.
    ClipboardItem image = clip("Image", ClipboardType::image);
    image.extras.edit().title = "Title";
    image.extras.edit().extractedText = "Recognised";
    image.tags = {ClipTag{QUuid::createUuid(), "work", "000000"}};
    image.sourceAppName = "Preview";
    image.sourceURL = "https://x.org";
    // The first list holds the content, title, recognised text and tag names. The extended list
    // starts with the same entries, then adds the source app, the source address and fixed words
    // describing an image, so an image can be found by "photo" without containing that word.
    EXPECT_EQ(searchableFields(image), (QStringList{"Image", "Title", "Recognised", "work"}));
    EXPECT_EQ(extendedSearchText(image), (QStringList{"Image", "Title", "Recognised", "work", "Preview",
                                                      "https://x.org", "image screenshot photo picture"}));

    // A colour clip gains the name of its colour as an extra field. Content that does not parse as
    // a colour adds nothing and stays searchable as typed.
    EXPECT_EQ(searchableFields(clip("#ff0000", ClipboardType::color)), (QStringList{"#ff0000", "Red"}));
    EXPECT_EQ(searchableFields(clip("not a colour", ClipboardType::color)), QStringList{"not a colour"});
}

TEST(ClipHosts, SourcePageThenLinkAddress)
{
    // The surrounding blanks, port, path, query and fragment must all go, and so must the user
    // name in the source address. Letter case survives in the result; comparing hosts without
    // regard to case is left to the site chip.
    ClipboardItem link = clip("  https://www.Docs.Example.com:8080/a?b#c\n", ClipboardType::link);
    link.sourceURL = "https://user@WWW.news.org/x";
    EXPECT_EQ(clipHosts(link), (QStringList{"WWW.news.org", "Docs.Example.com"}));
    // The content counts as an address only in a clip of type link, and only when it has a host: a
    // bare "example.com" has no scheme, and a mailto address has no host part.
    EXPECT_TRUE(clipHosts(clip("https://a.b/", ClipboardType::text)).isEmpty());
    EXPECT_TRUE(clipHosts(clip("example.com", ClipboardType::link)).isEmpty());
    EXPECT_TRUE(clipHosts(clip("mailto:me@x.org", ClipboardType::link)).isEmpty());
    EXPECT_TRUE(clipHosts(clip("not a url", ClipboardType::link)).isEmpty());
}

TEST(ClipWords, RunsOfThreeOrMoreLettersOrNumbers)
{
    // Words are folded before they are measured, and an underscore separates them like a space.
    // "Hé" and "ab" have two letters and are dropped. The second text is cut at 2000 characters,
    // so its run of 2100 letters shrinks and "tail" is never reached. The limit applies to each
    // text separately, since the first one takes nothing from the second.
    const QList<QStringList> words = clipWords({"Hé, ab 42x Ünïcode_snake", QString(2100, u'a') + " tail"});
    QStringList joined;
    // A word arrives as a list of strings, so it is joined before being compared.
    for (const QStringList& word : words)
        joined.append(word.join(QString()));
    EXPECT_EQ(joined, (QStringList{"42x", "unicode", "snake", QString(2000, u'a')}));
}

TEST(ClipFilter, BlankQueryKeepsEveryClipInOrder)
{
    const QList<ClipboardItem> items{clip("b"), clip("a"), clip("c")};
    // Blanks alone give no terms, so nothing is rejected and nothing is ranked: the clips keep the
    // order they were given in.
    EXPECT_EQ(filtered("  ", items), (QStringList{"b", "a", "c"}));
}

TEST(ClipFilter, StrictMatchingIgnoresCaseAndDiacritics)
{
    const QList<ClipboardItem> items{clip("un café noir"), clip("tea"), clip("CAFETERIA")};
    // A term may match inside a longer word, which is how "CAFE" finds "CAFETERIA".
    EXPECT_EQ(filtered("CAFE", items), (QStringList{"un café noir", "CAFETERIA"}));
    EXPECT_EQ(filtered("café noir", items), QStringList{"un café noir"});
    // A quoted phrase must occur as one run in the typed order. Both words are in the first clip,
    // but "noir" comes after "un" there, so nothing is found.
    EXPECT_EQ(filtered(R"("noir un")", items), QStringList{});
}

TEST(ClipFilter, TyposAreToleratedOnlyWhenNothingMatchesAsTyped)
{
    // "Tabel" is itself misspelt here, so that one query in the table below is a typo of "table"
    // and yet matches a clip as typed.
    const QList<ClipboardItem> items{clip("the table"),   clip("a tablespoon of salt"),
                                     clip("new message"), clip("calendar invite"),
                                     clip("cat"),         clip("Tabel")};
    struct Case {
        QString text;
        QStringList result;
    };
    // "tabl" is also found as typed, being part of "table" and "tablespoon", which is why "Tabel"
    // is missing from its result. "massagge" becomes "message" by changing a to e and dropping one
    // g, two edits. "masage" needs two as well, a changed letter and an added s, but its six
    // letters allow only one.
    const Case cases[] = {
        {"tabel", {"Tabel"}}, // found as typed: no typo pass
        {"tabl", {"the table", "a tablespoon of salt"}},
        {"mesage", {"new message"}},
        {"calender", {"calendar invite"}},
        {"cta", {}}, // three letters are never relaxed
        {"mesage invte", {}}, // every term must hold
        {"mesage new", {"new message"}},
        {"massagge", {"new message"}}, // eight letters allow two edits
        {"masage", {}}, // six letters allow one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(filtered(c.text, items), c.result);
    }
    // With no exact hit the typo pass runs. A typo is compared with the beginning of a word too,
    // so "tabel" finds "tablespoon" through its first letters, but "stable" is not found although
    // it contains "table".
    const QList<ClipboardItem> noExact{clip("the table"), clip("a tablespoon of salt"), clip("stable")};
    EXPECT_EQ(filtered("tabel", noExact), (QStringList{"the table", "a tablespoon of salt"}));
    // The typo pass works on folded text, so neither the capitals nor the accent use up the single
    // edit allowed.
    EXPECT_EQ(filtered("TABEL", {clip("TÂBLE")}), QStringList{"TÂBLE"});
}

TEST(ClipFilter, StrictAndRelaxedMatchers)
{
    const ClipboardItem table = clip("the table");
    const SearchQuery query{"tabel", {}};
    // The second argument of matcher decides whether typos are accepted. A strict matcher does not
    // fall back by itself; running a second, relaxed pass is up to the filter.
    EXPECT_FALSE(query.matcher({}, false).matches(table));
    EXPECT_TRUE(query.matcher({}, true).matches(table));

    // The image holds no such word in its content. The match comes from "screenshot" among the
    // words describing images, one missing letter away, and a text clip does not have those words.
    ClipboardItem image = clip("Image", ClipboardType::image);
    EXPECT_TRUE((SearchQuery{"screnshot", {}}).matcher({}, true).matches(image));
    EXPECT_FALSE((SearchQuery{"screnshot", {}}).matcher({}, true).matches(clip("text")));
}

TEST(ClipFilter, MainTextMatchesComeFirst)
{
    ClipboardItem byTitle = clip("unrelated");
    byTitle.sourceTitle = "Invoice archive";
    const ClipboardItem byContent = clip("Invoice 42");
    // The title match is listed first in the input, yet comes second in the result: a match in the
    // content outranks one in a source title, whatever the input order.
    EXPECT_EQ(filtered("invoice", {byTitle, byContent}), (QStringList{"Invoice 42", "unrelated"}));
}

TEST(ClipFilter, ColourClipsAreFoundByTheirColourName)
{
    // The query "red" appears in neither content. Only the colour name derived from the hex value
    // can tell the two clips apart.
    EXPECT_EQ(filtered("red", {clip("#FF0000", ClipboardType::color), clip("#0000FF", ClipboardType::color)}),
              QStringList{"#FF0000"});
}

TEST(ClipFilter, TypedFilterWordsResolveBeforeMatching)
{
    QList<ClipboardItem> items{clip("a link", ClipboardType::link), clip("a note"), clip("notes: a")};
    // A recognised filter word becomes a chip and is not searched for as text; no clip here
    // contains "type:link".
    EXPECT_EQ(filtered("type:link", items), QStringList{"a link"});
    // A filter word without a value restricts nothing, and its name is recognised in either case,
    // so a half-typed filter does not empty the list.
    EXPECT_EQ(filtered("type:", items), (QStringList{"a link", "a note", "notes: a"}));
    EXPECT_EQ(filtered("Tag:", items), (QStringList{"a link", "a note", "notes: a"}));
    // "notes" is not a filter name, so the term is ordinary text with its colon included. "a note"
    // therefore does not match.
    EXPECT_EQ(filtered("notes:", items), QStringList{"notes: a"});

    const ClipboardCollection board = namedBoard("Work");
    items[1].collectionID = board.id;
    // With a board known, a bare "board:" keeps the clip that sits on it. The next check passes no
    // boards, so there is nothing to resolve to and the whole list stays.
    EXPECT_EQ(filtered("board:", items, {}, {board}), QStringList{"a note"});
    EXPECT_EQ(filtered("board:", items), (QStringList{"a link", "a note", "notes: a"}));
    // Resolving takes the filter word out of the text along with the blank before it, so the
    // remaining "a" is matched on its own.
    EXPECT_EQ((SearchQuery{"a type:link", {}}).resolvingTypedFilters({}).text, "a");
}

TEST(ClipFilter, TokensOfOneKindAreAlternativesOfDifferentKindsAllHold)
{
    // The four clips cover the combinations that matter: "i" has a wanted type but is not pinned,
    // and "pt" is pinned but has neither wanted type. Each must fall out at a different step.
    ClipboardItem pinnedImage = clip("pi", ClipboardType::image);
    pinnedImage.isPinned = true;
    const ClipboardItem image = clip("i", ClipboardType::image);
    ClipboardItem pinnedLink = clip("pl", ClipboardType::link);
    pinnedLink.isPinned = true;
    ClipboardItem pinnedText = clip("pt");
    pinnedText.isPinned = true;
    const QList<ClipboardItem> items{pinnedImage, image, pinnedLink, pinnedText};
    const QList<SearchToken> kinds{SearchToken::type(ClipboardType::image), SearchToken::type(ClipboardType::link)};
    EXPECT_EQ(filtered("", items, kinds), (QStringList{"pi", "i", "pl"}));
    // Adding a chip of another kind narrows the result: (image or link) and pinned. If all chips
    // were alternatives "pt" would appear, and if all had to hold no clip could be both image and
    // link.
    EXPECT_EQ(filtered("", items, kinds + QList<SearchToken>{SearchToken::pinned()}), (QStringList{"pi", "pl"}));
}

TEST(SearchTokenMatching, EachKindOfChip)
{
    const auto context = searchContextAt(2025, 3, 14, 12);
    ClipboardItem item = clip("https://www.b.c/page", ClipboardType::link);
    item.sourceAppName = "Blue Studio";
    item.sourceAppBundleID = "com.blue.studio";
    item.tags = {ClipTag{QUuid::createUuid(), "work", "000000"}};
    item.collectionID = QUuid::createUuid();
    // The clip dates from 09:00 on the context's own day, whose clock stands at 12:00, so "today"
    // holds and "yesterday" does not.
    item.timestamp = localDate(context, 2025, 3, 14, 9);
    // The two copies differ from the item only in their source app: one has a name but no bundle
    // identifier, the other also has its name written as one word.
    ClipboardItem unnamedBundle = item;
    unnamedBundle.sourceAppBundleID.reset();
    ClipboardItem oneWord = unnamedBundle;
    oneWord.sourceAppName = "Bluestudio";

    struct Case {
        SearchToken token;
        const ClipboardItem* item;
        bool holds;
    };
    // When chip and clip both have a bundle identifier, it alone decides, so an equal name does
    // not help "com.other". Otherwise the name is compared from the start of a word: "studio" fits
    // "Blue Studio" but not "Bluestudio". Sites compare whole labels, so "ab.c" does not fit b.c.
    // A tag needs its full name in either case, and a board goes by its identifier, whatever name
    // the chip carries.
    const Case cases[] = {
        {SearchToken::app(QString("com.blue.studio"), "Other"), &item, true},
        {SearchToken::app(QString("com.other"), "Blue Studio"), &item, false},
        {SearchToken::app(std::nullopt, "studio"), &item, true},
        {SearchToken::app(QString("com.other"), "STUDIO"), &unnamedBundle, true},
        {SearchToken::app(std::nullopt, "studio"), &oneWord, false},
        {SearchToken::app(std::nullopt, "blue"), &oneWord, true},
        {SearchToken::site("b.c"), &item, true},
        {SearchToken::site(".B.C."), &item, true},
        {SearchToken::site("c"), &item, true},
        {SearchToken::site("ab.c"), &item, false},
        {SearchToken::site("b"), &item, true},
        {SearchToken::site("b.c.d"), &item, false},
        {SearchToken::tag("Work"), &item, true},
        {SearchToken::tag("wor"), &item, false},
        {SearchToken::board(*item.collectionID, "Renamed"), &item, true},
        {SearchToken::board(QUuid::createUuid(), "Renamed"), &item, false},
        {SearchToken::date(DateScope::of(DateScope::Kind::today)), &item, true},
        {SearchToken::date(DateScope::of(DateScope::Kind::yesterday)), &item, false},
        {SearchToken::type(ClipboardType::link), &item, true},
        {SearchToken::pinned(), &item, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.id().toStdString());
        EXPECT_EQ(c.token.matches(*c.item, context), c.holds);
        // A chip must give the same verdict when asked directly and when it is the sole condition
        // of a query without text.
        EXPECT_EQ((SearchQuery{"", {c.token}}).matcher({}, false, context).matches(*c.item), c.holds);
    }

    ClipboardItem hosts = clip("x");
    for (const char* host : {"https://a.b.c/", "https://b.c.d/", "https://www.b.c/"}) {
        hosts.sourceURL = QString::fromLatin1(host);
        EXPECT_TRUE(SearchToken::site("b.c").matches(hosts, context)) << host;
    }
}

} // namespace

namespace {

// The folding as defined, one whole text at a time.
QString referenceFold(const QString& text)
{
    // Compatibility decomposition separates accents from their letters and also expands ligatures
    // and full-width forms into plain letters. Without it the next step would find no separate
    // marks to drop in a precomposed letter.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString stripped;
    // Going by code points keeps characters outside the basic plane whole. Taken as UTF-16 units
    // they would be classified as surrogates.
    for (char32_t point : decomposed.toUcs4()) {
        if (QChar::category(point) != QChar::Mark_NonSpacing)
            stripped += QString::fromUcs4(&point, 1);
    }
    // Composing at the end rejoins what was decomposed but is not a mark, such as the parts of a
    // Hangul syllable, so such text comes back in its usual form.
    return stripped.toCaseFolded().normalized(QString::NormalizationForm_C);
}

TEST(SearchFolding, CharacterByCharacterFoldingAgreesWithTheWholeText)
{
    int checked = 0;
    // The range runs through the end of the katakana block. Unassigned code points are skipped, as
    // they have no properties to fold by.
    for (char32_t c = 0x20; c < 0x3100; ++c) {
        if (QChar::isSurrogate(c) || QChar::category(c) == QChar::Other_NotAssigned)
            continue;
        // The letters in front give a combining mark a base to attach to, and the accented letter
        // behind shows that folding carries on correctly after the character under test.
        const QString text = "Ab" + QString::fromUcs4(&c, 1) + "É";
        ASSERT_EQ(searchFolded(text), referenceFold(text)) << std::hex << uint32_t(c);
        ++checked;
    }
    // Guards against a loop that skips nearly everything and passes without testing much; the
    // range has 12512 code points.
    EXPECT_GT(checked, 10000);
    for (const QString& text : {QStringLiteral("한국어 텍스트"), QStringLiteral("emoji 🎉 ok"), QStringLiteral("𝐁old"),
                                QStringLiteral("가"), QStringLiteral("नमस्ते"), QStringLiteral("Ａｂｃ")})
        EXPECT_EQ(searchFolded(text), referenceFold(text)) << text.toStdString();
}

TEST(SearchFolding, AClipsTextFoldsWhereItIsStoredAsItsStringDoes)
{
    std::vector<char32_t> points;
    // ASCII is left out here because it surrounds each tested character anyway.
    for (char32_t c = 0x80; c < 0x3100; ++c) {
        if (!QChar::isSurrogate(c) && QChar::category(c) != QChar::Other_NotAssigned)
            points.push_back(c);
    }
    // Beyond the per-character table: kana, CJK, Hangul and its jamo,
    // full-width and mathematical letters, ligatures, emoji.
    for (char32_t c : {0x3042, 0x4E2D, 0xAC00, 0xA960, 0xD7B0, 0xFB01, 0xFF21, 0x1D401, 0x1F389, 0x20000})
        points.push_back(c);
    // Both flags must end up true, or one of the two storage forms was never folded and the
    // comparison proved only half of what it claims.
    bool sawUtf8 = false;
    bool sawUtf16 = false;
    for (char32_t c : points) {
        // The character at every offset of a block of ASCII, in text kept as
        // UTF-8 and, behind a run of CJK, as UTF-16.
        const QString character = QString::fromUcs4(&c, 1);
        // The length of the run depends on the code point: U+00E9 is 233, and 233 % 20 is 13, so
        // thirteen letters stand before it. Consecutive characters thus land on shifting offsets
        // from 0 to 19.
        const QString ascii = QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ").left(int(c % 20));
        for (const QString& text : {ascii + character + "É tail", "日本語日本語日本語" + ascii + character + "Xy"}) {
            const ClipText stored(text);
            (stored.isUtf16() ? sawUtf16 : sawUtf8) = true;
            // Starts with text already in it, because the function must append to its output and
            // leave what is there alone.
            QString folded = "kept ";
            appendSearchFolded(stored, folded);
            ASSERT_EQ(folded, "kept " + referenceFold(text)) << std::hex << uint32_t(c) << " " << stored.isUtf16();
        }
    }
    EXPECT_TRUE(sawUtf8);
    EXPECT_TRUE(sawUtf16);
}

// The search the AI tools run reads each clip afresh; the lists' search
// reads a kept folded copy. Both must select the same clips.
TEST(ClipFilter, ASearchReadingEachClipAfreshFindsWhatTheCachedOneFinds)
{
    const auto context = searchContextAt(2025, 3, 14);
    // 18 characters repeated 120 times make 2160, past the 2000 up to which words are read for
    // typos.
    const QString filler = QString("lorem ipsum dolor ").repeated(120); // over 2000 characters
    QList<ClipboardItem> items{
        clip("Zürich café at the start"),     clip("RÉSUMÉ of a naïve Päckchen"),     clip("deploy the cluster"),
        clip("日本語のテキスト、東京タワー"), clip("Straße ΣΊΣΥΦΟΣ ﬁnance Ｆｕｌｌ"), clip("emoji 🎉 party and more"),
        clip(filler + "wordafterlimit"),      clip("endword " + filler + "lastword"), clip(""),
        clip("Image", ClipboardType::image)};
    items[2].sourceAppName = "Text Editor";
    items[2].tags = {ClipTag{QUuid::createUuid(), "Work", "000000"}};
    items[3].extras.edit().title = "Tokyo notes";
    // Pins the storage forms, so that the comparison below really covers both UTF-8 and UTF-16
    // clips.
    ASSERT_TRUE(items[3].content.isUtf16());
    ASSERT_FALSE(items[1].content.isUtf16());
    struct Case {
        QString query;
        QList<qsizetype> found; // by the selection the lists make
    };
    // Exact search reads a text to its end, hence "wordafterlimit" and "endword lastword" are
    // found beyond the word limit, while the misspelt "wordafterlimt" is not. The terms of "editor
    // work" are met by two different fields, the app name and a tag. "clustr deploy" mixes a typo
    // with a word typed correctly, and "zurch qqqqjj" fails because its second term fits nothing.
    const Case cases[] = {
        {"zurich", {0}},
        {"ZÜRICH CAFE", {0}},
        {"zurch", {0}}, // a typo
        {"zurixh", {0}}, // a typo with a letter no clip holds
        {"zurch qqqqjj", {}},
        {"resume naive", {1}},
        {"packchen", {1}},
        {"日本語", {3}},
        {"東京", {3}},
        {"tokyo", {3}},
        {"STRAßE", {4}},
        {"finance", {4}},
        {"full", {4}},
        {"σίσυφος", {4}},
        {"🎉", {5}},
        {"editor work", {2}},
        {"clustr deploy", {2}},
        {"wordafterlimit", {6}},
        {"wordafterlimt", {}}, // words are read up to 2000 characters
        {"endword lastword", {7}},
        {"lastwor", {7}},
        {"screnshot", {9}},
        {"zyxwvu qqqqjj", {}},
        {"start", {0}},
    };
    SearchTextCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const SearchQuery query{c.query, {}};
        const SearchMatcher afresh = query.matcher({}, true, context);
        const SearchMatcher cached = query.matcher({}, true, context, &cache);
        // Whole outcomes are compared, not just hit or miss, so a clip that matched through
        // different means in the two matchers would show up. The cached one is also given the
        // clip's position.
        for (qsizetype i = 0; i < items.size(); ++i)
            EXPECT_EQ(afresh.evaluate(items[i], true), cached.evaluate(items[i], true, i)) << i;
        EXPECT_EQ(query.filteredIndices(items, {}, context), c.found);
    }
}

TEST(SearchTextCache, FindsWhatASearchWithoutItFinds)
{
    const auto context = searchContextAt(2025, 3, 14);
    QList<ClipboardItem> items{clip("the table"),
                               clip("a tablespoon of salt"),
                               clip("new message"),
                               clip("calendar invite"),
                               clip("Zürich café"),
                               clip("Image", ClipboardType::image),
                               clip("#FF0000", ClipboardType::color)};
    items[1].sourceTitle = "Invoice archive";
    items[2].tags = {ClipTag{QUuid::createUuid(), "Work", "000000"}};
    // One cache serves all the queries, so entries made for one text are read again for the next.
    SearchTextCache cache;
    for (const QString text : {"tabel", "tabl", "mesage", "zurich CAFE", "invoice", "screnshot", "red", "work",
                               "\"of salt\"", "calender invte", "nothing"}) {
        const SearchQuery query{text, {}};
        const QList<qsizetype> expected = query.filteredIndices(items, {}, context);
        // The second round repeats the search with the cache already filled, which must change
        // neither the clips found nor their order.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(query.filteredIndices(items, {}, context, &cache), expected) << text.toStdString() << round;
    }
    // Entries belong to clips, not to queries: after 22 searches there is still one for each clip.
    EXPECT_EQ(cache.size(), items.size());
}

TEST(SearchTextCache, FindsTermsAtEveryOffsetOfLongTexts)
{
    const auto context = searchContextAt(2025, 3, 14);
    QList<ClipboardItem> items;
    // Moves the needle through 90 starting positions, so that a search working on blocks of
    // characters meets it at each place in a block and across block borders.
    for (int offset = 0; offset < 90; ++offset) {
        // Near misses share the needle's first and last letters.
        const QString filler = QString("neeDLx nxxxle needlf ").repeated(5);
        // Every third clip gets the accented, hyphenated spelling, which gives 30 of these against
        // 60 plain ones. The filler has 105 characters, enough for both cuts, which together
        // always take 90.
        items.append(clip(filler.left(offset) + (offset % 3 ? "NEEDLE" : "Née-dle") + filler.left(90 - offset)));
    }
    SearchTextCache cache;
    for (const QString text : {"needle", "nee-dle", "neeDLx", "xneedle", "le nee", "needlf"}) {
        const SearchQuery query{text, {}};
        const QList<qsizetype> expected = query.filteredIndices(items, {}, context);
        EXPECT_EQ(query.filteredIndices(items, {}, context, &cache), expected) << text.toStdString();
    }
    // Fixed counts are needed as well, because the comparisons above would also pass if both
    // searches missed the same clips.
    EXPECT_EQ(SearchQuery({"NEEDLE", {}}).filteredIndices(items, {}, context, &cache).size(), 60);
    EXPECT_EQ(SearchQuery({"NEE-DLE", {}}).filteredIndices(items, {}, context, &cache).size(), 30);
}

TEST(SearchTextCache, AMatcherOutlivesClearingTheCache)
{
    const auto context = searchContextAt(2025, 3, 14);
    SearchTextCache cache;
    // "mesage" is not part of "message", so this matcher can succeed only by comparing words, the
    // step in which it relies on word positions in the cache.
    const SearchMatcher matcher = SearchQuery{"mesage", {}}.matcher({}, true, context, &cache);
    EXPECT_TRUE(matcher.matches(clip("new message")));
    cache.clear();
    // Word positions start again: the word at the old position is another.
    EXPECT_FALSE(matcher.matches(clip("unrelated words")));
    // After the clear, the matcher must also still recognise a fitting word, not merely stop
    // matching.
    EXPECT_TRUE(matcher.matches(clip("message again")));
}

TEST(SearchTextCache, AnEditedClipIsFoldedAgain)
{
    const auto context = searchContextAt(2025, 3, 14);
    QList<ClipboardItem> items{clip("alpha notes"), clip("other")};
    items[1].tags = {ClipTag{QUuid::createUuid(), "urgent", "000000"}};
    SearchTextCache cache;
    // Holds the clips and the cache by reference, so each call searches the clips as they are at
    // that moment with whatever the cache has kept.
    auto find = [&](const QString& text) { return SearchQuery{text, {}}.filteredIndices(items, {}, context, &cache); };
    EXPECT_EQ(find("alpha"), QList<qsizetype>{0});
    EXPECT_EQ(find("urgent"), QList<qsizetype>{1});

    // The cache is not told about either edit. It has to notice by itself that the content of one
    // clip and a tag of the other no longer agree with its entries.
    items[0].content = "gamma notes";
    items[1].tags[0].name = "later";
    EXPECT_EQ(find("alpha"), QList<qsizetype>{});
    EXPECT_EQ(find("gama"), QList<qsizetype>{0}); // the typo pass reads the new words too
    EXPECT_EQ(find("urgent"), QList<qsizetype>{});
    EXPECT_EQ(find("later"), QList<qsizetype>{1});

    // The same clips in another order still find their entries.
    std::swap(items[0], items[1]);
    // The clip now stands at 1, so an entry tied to its old position would give the other clip's
    // text.
    EXPECT_EQ(find("gamma"), QList<qsizetype>{1});
    // Keeps only the entry of the "gamma notes" clip, now second in the list.
    cache.retainOnly({items[1]});
    EXPECT_EQ(cache.size(), 1);
    // The entry of this clip was just dropped; searching must build it anew and not treat the clip
    // as empty.
    EXPECT_EQ(find("later"), QList<qsizetype>{0});
}

} // namespace

// The proof works one way only. True means that no clip can match, so the search can be skipped;
// false means merely that the clips have to be read.
TEST(HistoryWordIndex, ProvesOnlyThatWordsNoClipHoldsMatchNothing)
{
    const auto context = searchContextAt(2025, 3, 14);
    const QString filler = QString("lorem ipsum dolor ").repeated(120); // over 2000 characters
    QList<ClipboardItem> items{clip("Zürich café at the start"),
                               clip("RÉSUMÉ of a naïve Päckchen"),
                               clip("deploy the cluster"),
                               clip("日本語のテキスト、東京タワー"),
                               clip("Straße ΣΊΣΥΦΟΣ ﬁnance Ｆｕｌｌ"),
                               clip("emoji 🎉 party and more"),
                               clip(filler + "wordafterlimit"),
                               clip("Image", ClipboardType::image),
                               clip("#FF0000", ClipboardType::color)};
    items[2].sourceAppName = "Text Editor";
    items[2].tags = {ClipTag{QUuid::createUuid(), "Work", "000000"}};
    items[3].extras.edit().title = "Tokyo notes";
    HistoryWordIndex index;
    index.follow(items);
    struct Case {
        QString query;
        bool provedEmpty;
    };
    // One impossible term is enough, as in "deploy kangaroo". The quoted "cluster deploy" is ruled
    // out although both words exist, since they never stand in that order. Misspellings within
    // reach of a held word, such as "zurixh", must not be ruled out. "ab" occurs in none of these
    // texts and is still left open, which costs a search but loses no result.
    const Case cases[] = {
        {"zyxwvu qqqqjj", true},
        {"kangaroo", true},
        {"deploy kangaroo", true},
        {"\"cluster deploy\"", true},
        {"zurich", false},
        {"zurixh", false},
        {"zurch", false},
        {"clustr deploy", false},
        {"resume naive", false},
        {"東京", false},
        {"tokyo", false},
        {"STRAßE", false},
        {"σίσυφος", false},
        {"full", false},
        {"🎉", false},
        {"editor work", false},
        {"wordafterlimit", false},
        {"screnshot", false},
        {"red", false},
        {"ab", false},
        {"start", false},
        {"wordafterlimt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const SearchMatcher matcher = SearchQuery{c.query, {}}.matcher({}, true, context);
        EXPECT_EQ(matcher.provesNoMatch(index), c.provedEmpty);
        // Each claimed proof is checked against the tolerant matcher clip by clip, because a wrong
        // one would hide clips the user has.
        if (c.provedEmpty) {
            for (const ClipboardItem& item : items)
                EXPECT_FALSE(matcher.matches(item)) << item.content.toString().toStdString();
        }
    }
}

TEST(HistoryWordIndex, FollowsNewEditedAndRemovedClips)
{
    const auto context = searchContextAt(2025, 3, 14);
    // One clip for each kind of change made below, so that every field is altered in a clip of its
    // own and a missed one can be told from the failing word.
    QList<ClipboardItem> items{clip("alpha notes"), clip("other"),   clip("third"),  clip("fourth"),  clip("fifth"),
                               clip("sixth"),       clip("seventh"), clip("eighth"), clip("#FF0000"), clip("tenth")};
    // Starts with a tag, so the later change adds to an existing list, unlike the clip at 2, which
    // gets its first tag.
    items[5].tags = {ClipTag{QUuid::createUuid(), "before", "000000"}};
    items[9].content = ClipText(QStringLiteral("日本語"));
    ASSERT_TRUE(items[9].content.isUtf16());
    HistoryWordIndex index;
    index.follow(items);
    auto provedEmpty = [&](const QString& text) {
        return SearchQuery{text, {}}.matcher({}, true, context).provesNoMatch(index);
    };
    EXPECT_TRUE(provedEmpty("kangaroo"));

    items.append(clip("a kangaroo"));
    items[0].content = "gamma notes";
    items[1].extras.edit().title = "walrus";
    items[2].tags = {ClipTag{QUuid::createUuid(), "urgent", "000000"}};
    items[3].sourceTitle = "meadow";
    items[4].sourceURL = "https://heron.example/";
    items[5].tags.append(ClipTag{QUuid::createUuid(), "lantern", "000000"});
    items[6].sourceAppName = "Pelican";
    items[7].language = "haskell";
    items[8].type = ClipboardType::color;
    items[9].content = ClipText(QStringLiteral("日本語 walnut"));
    // "gama" checks that the new word "gamma" is also open to typos. "red" stems from no new text
    // at all: only the type of the "#FF0000" clip changes, and with it the derived colour name.
    const QString added[] = {"kangaroo", "gamma",   "gama",    "walrus",  "urgent", "meadow",
                             "heron",    "lantern", "pelican", "haskell", "red",    "walnut"};
    // The index still describes the history before the edits. Without this check, a word it could
    // never rule out would pass the second loop for the wrong reason.
    for (const QString& text : added)
        ASSERT_TRUE(provedEmpty(text)) << text.toStdString();
    index.follow(items);
    for (const QString& text : added)
        EXPECT_FALSE(provedEmpty(text)) << text.toStdString();

    // A clip removed may still be counted as present, never the other way.
    items.removeFirst();
    index.follow(items);
    EXPECT_TRUE(provedEmpty("zyxwvu"));
    // "walrus" is the title of the clip that moved from second to first place. The shift in
    // positions must not lose it.
    EXPECT_FALSE(provedEmpty("walrus"));
}

TEST(HistoryWordIndex, HoldsNoTextOfMegabytesAndFollowsItsEdits)
{
    const auto context = searchContextAt(2025, 3, 14);
    // 28 characters repeated 40000 times, about 1.1 million, with the only distinctive word at the
    // very end, so it is found only if the text is read through.
    const QString longText = QString("a line of a very large copy\n").repeated(40000) + "walrus";
    QList<ClipboardItem> items{clip(longText), clip("other")};
    HistoryWordIndex index;
    index.follow(items);
    auto provedEmpty = [&](const QString& text) {
        return SearchQuery{text, {}}.matcher({}, true, context).provesNoMatch(index);
    };
    EXPECT_FALSE(provedEmpty("walrus"));

    // Once the clip leaves the history, nothing but this copy holds its
    // text, before the index follows again.
    const ClipText kept = items[0].content;
    items.removeFirst();
    // The bytes count as detached only while nothing else shares them. If the index kept a
    // reference, the memory of a deleted clip would stay in use.
    EXPECT_TRUE(kept.storedBytes().isDetached());
    index.follow(items);

    // A long text seen again, or edited in place of the old one, is read as it is now.
    items.prepend(clip(longText));
    // "walrus" and "meadow" have the same length, so the edit cannot be noticed from the size of
    // the text.
    items[0].content = ClipText(QString(longText).replace("walrus", "meadow"));
    ASSERT_TRUE(provedEmpty("meadow"));
    index.follow(items);
    EXPECT_FALSE(provedEmpty("meadow"));
}

// A clip of megabytes is folded a slice at a time, cut only before an ASCII
// character: a phrase across any cut is still possibly held, and its clip
// words are still those of its beginning. A text with no such cut is
// folded whole.
TEST(HistoryWordIndex, LongClipsAreFoldedInSlicesAsTheyAreWhole)
{
    const auto context = searchContextAt(2025, 3, 14);
    constexpr qsizetype kSliceUnits = qsizetype(1) << 16;
    const QStringList phrases{"Quökka Jazz", "VEX Fjord", "ŽIVÉ wyqk", "e\u0301xqz jvq"};
    const auto withPhrasesAtCuts = [&](const QString& filler) {
        // Fills about five slices, 327680 units, rounded down to whole repeats of the filler.
        QString text = filler.repeated(5 * kSliceUnits / filler.size());
        for (qsizetype i = 0; i < phrases.size(); ++i) {
            const qsizetype at = (i + 1) * kSliceUnits - 4 - i;
            // Each phrase overwrites as many units as it has itself, so the text keeps its length
            // and the places of the later phrases do not shift.
            text.replace(at, phrases[i].size(), phrases[i]);
        }
        // This first word lies within the beginning that is read for typos. "wombatstrat" below
        // differs from it by one swap.
        return QStringLiteral("Wombatstart ") + text;
    };
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"ASCII", withPhrasesAtCuts(QStringLiteral("lorem ipsum dolor "))},
        {"accented", withPhrasesAtCuts(QStringLiteral("café naïve Ärger "))},
        {"kept in UTF-16", withPhrasesAtCuts(QStringLiteral("日本語のテキスト "))},
        {"no ASCII to cut before", withPhrasesAtCuts(QStringLiteral("日本語のテキスト"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ClipboardItem> items{clip(c.text)};
        ASSERT_TRUE(items[0].content.isLong());
        HistoryWordIndex index;
        index.follow(items);
        const auto provedEmpty = [&](const QString& text) {
            return SearchQuery{text, {}}.matcher({}, true, context).provesNoMatch(index);
        };
        // The quotes make the index account for the whole run of characters, blank included, and
        // not for the separate words.
        for (const QString& phrase : phrases)
            EXPECT_FALSE(provedEmpty(QLatin1Char('"') + phrase + QLatin1Char('"'))) << phrase.toStdString();
        EXPECT_FALSE(provedEmpty(QStringLiteral("wombatstrat")));
        // Both words are in the text, but far apart, so folding in slices must not make them seem
        // adjacent.
        EXPECT_TRUE(provedEmpty(QStringLiteral("\"quokka fjord\"")));
    }
}

// A text of `filler` repeated whose stored form (UTF-8 bytes, or UTF-16
// units) is `stored` long, with `needle` put after it.
QString longTextWithNeedleAt(const QString& filler, qsizetype stored, bool utf16, const QString& needle)
{
    // Measured in stored units, since an accented letter takes two bytes in UTF-8: "café naïve
    // Ärger " has 17 characters but 20 bytes. The filler must not be empty, as its size divides
    // below.
    const qsizetype fillerSize = utf16 ? filler.size() : filler.toUtf8().size();
    const QString text = filler.repeated(stored / fillerSize);
    // The padding letter takes one unit in either form and fills the remainder exactly. For 65533
    // bytes of the 20-byte filler that is 3276 repeats and 13 letters, so the needle starts at
    // byte 65533.
    return text + QString(stored % fillerSize, u'x') + needle;
}

// A clip of megabytes is matched a slice at a time with the outcome it has
// matched whole (as the cache folds it): a phrase at its start, across a
// cut between slices, at its very end, or nowhere; accented and UTF-16
// texts; a typo found in its first words.
TEST(SearchMatcher, LongClipsMatchInSlicesAsTheyDoWhole)
{
    using Outcome = SearchMatcher::Outcome;
    const auto context = searchContextAt(2025, 3, 14);
    constexpr qsizetype kSliceUnits = qsizetype(1) << 16;
    const QString ascii = QStringLiteral("lorem ipsum dolor ");
    const QString accented = QStringLiteral("café naïve Ärger ");
    const QString wide = QStringLiteral("日本語のテキスト ");
    const QString needle = QStringLiteral("Wombat Quökka");
    // Puts three more slices of filler after the tail, so the text is long enough to be sliced and
    // a needle placed in the tail is followed by further text.
    const auto filled = [&](const QString& filler, qsizetype stored, bool utf16, const QString& tail) {
        return longTextWithNeedleAt(filler, stored, utf16, tail)
               + longTextWithNeedleAt(filler, 3 * kSliceUnits, utf16, {});
    };
    // The two-term cases show that terms are gathered over the whole clip: "quokka" in the first
    // slice and "fjord" in the last make a match, but "quokka" alone does not. "wombta" is one
    // swap from "wombat", within the single edit six letters allow.
    const struct {
        const char* name;
        QString text;
        bool utf16;
        QString query;
        Outcome outcome;
    } cases[] = {
        {"at the start", needle + filled(ascii, 0, false, {}), false, "\"wombat quokka\"", Outcome::mainText},
        // The cut falls on the needle's fourth stored unit.
        {"across a cut", filled(ascii, kSliceUnits - 3, false, needle), false, "\"wombat quokka\"", Outcome::mainText},
        {"across a cut, accented", filled(accented, kSliceUnits - 3, false, needle), false, "\"wombat quokka\"",
         Outcome::mainText},
        {"across a cut, UTF-16", filled(wide, kSliceUnits - 3, true, needle), true, "\"wombat quokka\"",
         Outcome::mainText},
        {"at the end", filled(accented, 0, false, {}) + needle, false, "\"wombat quokka\"", Outcome::mainText},
        {"at the end, UTF-16", filled(wide, 0, true, {}) + needle, true, "\"wombat quokka\"", Outcome::mainText},
        {"nowhere", filled(ascii, kSliceUnits - 3, false, needle), false, "\"wombat jazz\"", Outcome::rejected},
        {"one term of two", filled(wide, 0, true, {}) + needle, true, "quokka fjord", Outcome::rejected},
        {"words in two slices", needle + filled(ascii, 0, false, {}) + QStringLiteral("fjord"), false, "quokka fjord",
         Outcome::mainText},
        {"a typo in its first words", needle + filled(accented, 0, false, {}), false, "wombta", Outcome::typoTolerant},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ClipboardItem> items{clip(c.text)};
        ASSERT_TRUE(items[0].content.isLong());
        // The flag also sets the units in which the needle's place was measured, so a text stored
        // in the other form would have its needle somewhere else.
        ASSERT_EQ(items[0].content.isUtf16(), c.utf16);
        const SearchQuery query{c.query, {}};
        SearchTextCache cache;
        // Having a cache makes this matcher fold the clip in one piece; the one without it takes
        // the slices.
        const SearchMatcher whole = query.matcher({}, true, context, &cache);
        const SearchMatcher sliced = query.matcher({}, true, context);
        EXPECT_EQ(sliced.evaluate(items[0], true), c.outcome);
        EXPECT_EQ(sliced.evaluate(items[0], true), whole.evaluate(items[0], true, 0));
        // Selecting from a list must agree as well as judging a single clip.
        EXPECT_EQ(sliced.select(items), whole.select(items));
    }
}
