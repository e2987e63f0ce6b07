/*
 * Checks the fixed data and pure functions behind choosing a board icon: the symbol, swatch and
 * emoji lists, the names emoji are searched by, the two searches, and the reading and writing of
 * colour text. The emoji catalogue puts the featured list ahead of a scan of Unicode blocks, and
 * searches keep that order. Several tests rely on positions in these lists, so reordering or
 * resizing a list means changing the expectations here too.
 */
#include "ui/BoardIconCatalog.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace BoardIconCatalog;

// Builds text from code points, so that joiners and variation selectors, which cannot be seen in
// source text, are spelled out in the expectations.
QString scalars(std::initializer_list<char32_t> list)
{
    QString text;
    for (char32_t c : list)
        text += QString::fromUcs4(&c, 1);
    return text;
}

const QString fire = scalars({0x1F525});

TEST(BoardIconCatalogTest, FixedListsHaveTheirSizesAndOrder)
{
    // The length matters beyond this test: the icon picker's test expects one accessible cell for
    // each of the 64 symbols.
    EXPECT_EQ(symbolNames().size(), 64);
    EXPECT_EQ(symbolNames().first(), "folder.fill");
    EXPECT_EQ(symbolNames().last(), "gamecontroller.fill");
    EXPECT_EQ(swatches().size(), 12);
    EXPECT_EQ(swatches().first(), "1877F2");
    EXPECT_EQ(swatches().last(), "6B7280");
    EXPECT_EQ(featuredEmoji().size(), 64);
    EXPECT_EQ(featuredEmoji().first(), scalars({0x1F4CB}));
    EXPECT_EQ(featuredEmoji().last(), scalars({0x1F393}));
}

TEST(BoardIconCatalogTest, ScalarNamesKeepJoinersAndSelectors)
{
    EXPECT_EQ(unicodeScalarNames(fire), QStringList{"FIRE"});
    // A joined emoji is named scalar by scalar, so the invisible joiner adds a name of its own.
    EXPECT_EQ(unicodeScalarNames(scalars({0x1F9D1, 0x200D, 0x1F4BB})),
              (QStringList{"ADULT", "ZERO WIDTH JOINER", "PERSONAL COMPUTER"}));
    // An unassigned scalar has no name and is left out.
    EXPECT_EQ(unicodeScalarNames(scalars({0x1F525, 0x10FFFD})), QStringList{"FIRE"});
    EXPECT_TRUE(unicodeScalarNames(QString()).isEmpty());
}

TEST(BoardIconCatalogTest, CatalogueStartsWithTheFeaturedEmojiThenTheScan)
{
    const QList<EmojiEntry>& catalog = emojiCatalog();
    ASSERT_GT(catalog.size(), 1000);
    EXPECT_EQ(catalog.at(0), (EmojiEntry{scalars({0x1F4CB}), "clipboard"}));
    // The search name is the scalar names in lower case, joined by spaces; the trailing U+FE0F
    // supplies "variation selector-16".
    EXPECT_EQ(catalog.at(3), (EmojiEntry{scalars({0x1F5C2, 0xFE0F}), "card index dividers variation selector-16"}));
    EXPECT_EQ(catalog.at(43).name, "adult zero width joiner personal computer");
    // The first scanned entry follows the featured ones, in block order.
    EXPECT_EQ(catalog.at(64).emoji, scalars({0x1F300}));

    // Plain string equality: the featured form with U+FE0F and the bare
    // scalar of the scan are both listed; a featured bare scalar only once.
    const auto count = [&](const QString& emoji) {
        return std::count_if(catalog.cbegin(), catalog.cend(), [&](const EmojiEntry& e) { return e.emoji == emoji; });
    };
    for (char32_t scalar : {0x26A1, 0x2615}) {
        EXPECT_EQ(count(scalars({scalar, 0xFE0F})), 1);
        EXPECT_EQ(count(scalars({scalar})), 1);
    }
    // The scan meets this scalar again, but an equal string is already featured, so it is not
    // added twice.
    EXPECT_EQ(count(fire), 1);
    // Scalars without the emoji presentation are skipped (U+2600 sun is text).
    EXPECT_EQ(count(scalars({0x2600})), 0);
}

TEST(BoardIconCatalogTest, InitialKindFollowsTheIcon)
{
    EXPECT_EQ(initialKind(""), BoardIconKind::symbols);
    EXPECT_EQ(initialKind("folder.fill"), BoardIconKind::symbols);
    EXPECT_EQ(initialKind(fire), BoardIconKind::emoji);
    // Text that is neither empty nor a known symbol counts as emoji, even plain words.
    EXPECT_EQ(initialKind("no.such.symbol.anywhere"), BoardIconKind::emoji);
    EXPECT_EQ(searchPlaceholder(BoardIconKind::symbols), "Search symbols");
    EXPECT_EQ(searchPlaceholder(BoardIconKind::emoji), QString::fromUtf8("Search emoji, like “fire”"));
}

TEST(BoardIconCatalogTest, SymbolSearch)
{
    struct Case {
        const char* search;
        QStringList found;
    };
    // The search is trimmed and lowercased, its spaces become dots, and the result is looked for
    // inside the names. So "doc text" turns into "doc.text", which is part of "doc.text.fill".
    // Several hits come in list order.
    const Case cases[] = {
        {"doc text", {"doc.text.fill"}},
        {"  star \t", {"star.fill"}},
        {"STAR", {"star.fill"}},
        {"doc  text", {}}, // two spaces become two dots
        {"camera", {"camera.fill", "camera.viewfinder"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(filterSymbols(c.search), c.found);
    }
    EXPECT_EQ(filterSymbols(""), symbolNames());
    // Nothing is left after trimming, so this equals an empty search and gives the whole list.
    EXPECT_EQ(filterSymbols(" \t "), symbolNames());
    // Only spaces and tabs are trimmed.
    EXPECT_TRUE(filterSymbols("star\n").isEmpty());
}

TEST(BoardIconCatalogTest, EmojiSearchLooksAtNamesOnly)
{
    const QStringList fires = filterEmoji("fire");
    ASSERT_GE(fires.size(), 2);
    EXPECT_EQ(fires.first(), fire);
    // U+1F386 is named FIREWORKS; it is found because part of a name is enough.
    const QString fireworks = scalars({0x1F386});
    EXPECT_TRUE(fires.contains(fireworks));
    EXPECT_EQ(fires.count(fire), 1);
    EXPECT_EQ(filterEmoji("  FIRE "), fires);

    // Typing the emoji itself finds nothing, since its name holds words and not the character.
    EXPECT_TRUE(filterEmoji(fire).isEmpty());
    EXPECT_EQ(noMatchMessage(BoardIconKind::emoji, fire), QString::fromUtf8("No emoji match “") + fire + "”.");
    // The message quotes the search untrimmed, although matching trims it.
    EXPECT_EQ(noMatchMessage(BoardIconKind::symbols, " zz "), QString::fromUtf8("No symbols match “ zz ”."));

    // Every featured emoji stored with U+FE0F carries that scalar's name.
    const QStringList variation = filterEmoji("variation");
    int withSelector = 0;
    for (const QString& emoji : featuredEmoji()) {
        // U+FE0F fits in a single QChar, so comparing the last one is enough.
        if (emoji.endsWith(QChar(0xFE0F))) {
            ++withSelector;
            EXPECT_TRUE(variation.contains(emoji)) << emoji.toStdString();
        }
    }
    // Pinning the count keeps the loop from passing just because it met no selector at all.
    EXPECT_EQ(withSelector, 14);
    EXPECT_EQ(filterEmoji("").size(), emojiCatalog().size());
}

TEST(BoardIconCatalogTest, SwatchAndCustomSelection)
{
    // Letter case is ignored but a leading # is not, so "#1877F2" counts as a custom colour though
    // it means the same colour as the first swatch.
    EXPECT_TRUE(isSwatchSelected("1877F2", "1877f2"));
    EXPECT_FALSE(isCustomColor("1877f2"));
    EXPECT_FALSE(isSwatchSelected("1877F2", "#1877F2"));
    EXPECT_TRUE(isCustomColor("#1877F2"));
    EXPECT_TRUE(isCustomColor(""));
    EXPECT_TRUE(isCustomColor("123456"));
}

TEST(BoardIconCatalogTest, ColourHexIsRoundedAndClamped)
{
    // Channels are scaled to 255 and rounded: 0.5 gives 127.5, then 128, which is 80 in hex; 0.25
    // gives 63.75, then 64, which is 40.
    EXPECT_EQ(boardColorHex(0.5, 0.25, 1.0), "8040FF");
    EXPECT_EQ(boardColorHex(QColor::fromRgbF(0.5f, 0.25f, 1.0f)), "8040FF");
    EXPECT_EQ(boardColorHex(QColor(24, 119, 242)), "1877F2");
    EXPECT_EQ(boardColorHex(QColor::fromHsv(0, 255, 255)), "FF0000");
    // Values below 0 become 00, values above 1 become FF, and NaN, which no plain comparison would
    // catch, becomes 00.
    EXPECT_EQ(boardColorHex(-0.2, 1.7, std::nan("")), "00FF00");
    // The extended format keeps channels outside 0 to 1, so the clamping is also tried through a
    // QColor.
    EXPECT_EQ(boardColorHex(QColor::fromRgbF(1.5f, -0.5f, 0.0f, 1.0f).toExtendedRgb()), "FF0000");
    // An invalid QColor would read as black, so it has to give no text instead of 000000.
    EXPECT_EQ(boardColorHex(QColor()), std::nullopt);
}

} // namespace
} // namespace pindra
