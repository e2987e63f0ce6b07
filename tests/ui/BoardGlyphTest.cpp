/*
 * Checks how a board's icon text and colour text become something to draw. An icon text that names
 * a known symbol is drawn as that symbol and other text as text, while colour text that cannot be
 * read gives the accent colour. The tile's measures are then derived from its side and its tints
 * from the board colour.
 */
#include "ui/BoardGlyph.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

// One code point above U+FFFF, which a QString holds as two QChars.
const QString clipboardEmoji = QString::fromUcs4(U"\U0001F4CB", 1);
const QString fireGlyph = QString::fromUcs4(U"\U0001F525", 1);

TEST(BoardGlyphTest, SymbolNamesAreThoseThisSystemCanDraw)
{
    EXPECT_FALSE(isSystemSymbolName(""));
    EXPECT_TRUE(isSystemSymbolName("folder.fill"));
    EXPECT_FALSE(isSystemSymbolName("folder.fil"));
    EXPECT_FALSE(isSystemSymbolName("Folder.fill"));
    EXPECT_FALSE(isSystemSymbolName(fireGlyph));
}

TEST(BoardGlyphTest, ContentByIcon)
{
    EXPECT_EQ(boardGlyphContent("folder.fill", 12), (BoardGlyphContent{true, "folder.fill", 12}));
    // Text is one point larger; an empty icon shows the clipboard emoji.
    EXPECT_EQ(boardGlyphContent(fireGlyph, 12), (BoardGlyphContent{false, fireGlyph, 13}));
    EXPECT_EQ(boardGlyphContent("", 12), (BoardGlyphContent{false, clipboardEmoji, 13}));
    // A misspelt symbol name is not an error: it is shown as text, and so gets the extra point as
    // well.
    EXPECT_EQ(boardGlyphContent("folder.fil", 12), (BoardGlyphContent{false, "folder.fil", 13}));
}

TEST(BoardGlyphTest, TintReadsTheColourTextOrFallsBackToTheAccent)
{
    const QColor accent = Color::dsAccent().light();
    struct Case {
        const char* hex;
        QColor tint;
    };
    // Three digits are doubled, so f00 reads as FF0000. In eight digits the alpha comes last: the
    // 80 in FF000080 is 128. Five digits fit no form.
    const Case cases[] = {
        {"", accent},
        {"zzzzzz", accent},
        {"12345", accent},
        {"EF4444", QColor(239, 68, 68)},
        {"#ef4444", QColor(239, 68, 68)},
        {"f00", QColor(255, 0, 0)},
        {"FF000080", QColor(255, 0, 0, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(boardTint(c.hex).rgba(), c.tint.rgba());
    }
}

TEST(BoardGlyphTest, TileGeometryAndOpacities)
{
    const BoardIconTileLook look = boardIconTileLook("1877F2", 56);
    // Measures grow with the side: 0.24 * 56 = 13.44 for the corner and 0.45 * 56 = 25.2 for the
    // glyph, which becomes 26.2 when drawn as text.
    EXPECT_NEAR(look.cornerRadius, 13.44, 1e-9);
    EXPECT_NEAR(look.glyphSize, 25.2, 1e-9);
    EXPECT_NEAR(boardGlyphContent(fireGlyph, look.glyphSize).pointSize, 26.2, 1e-9);
    EXPECT_NEAR(look.fill.alphaF(), 0.16, 0.001);
    EXPECT_NEAR(look.border.alphaF(), 0.25, 0.001);
    EXPECT_EQ(look.borderWidth, 1);

    // The opacities multiply with the colour's own alpha.
    const BoardIconTileLook faint = boardIconTileLook("1877F280", 56);
    // The trailing 80 is an alpha of 128, so the fill comes to 0.16 * 128 / 255, about 0.08.
    EXPECT_NEAR(faint.fill.alphaF(), 0.16 * 128 / 255, 0.002);
    EXPECT_NEAR(faint.border.alphaF(), 0.25 * 128 / 255, 0.002);

    // The border lies inside: a tile of side 56 is exactly 56 x 56.
    BoardIconTile tile("folder.fill", "1877F2", 56);
    EXPECT_EQ(tile.sizeHint(), QSize(56, 56));
    EXPECT_EQ(tile.size(), QSize(56, 56));
}

} // namespace
} // namespace pindra
