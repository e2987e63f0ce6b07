#include "ui/AppIcon.h"

#include <gtest/gtest.h>

using namespace pindra;

namespace {

TEST(AppIconTest, TheIconIsDrawnAtEverySizeAsAnAccentTileWithAWhiteSymbol)
{
    const QIcon icon = AppIcon::icon();
    QList<int> sides;
    for (const QSize& size : icon.availableSizes())
        sides << size.width();
    EXPECT_EQ(sides, AppIcon::kSides);
    for (const int side : AppIcon::kSides) {
        const QImage picture = AppIcon::image(side);
        ASSERT_EQ(picture.size(), QSize(side, side));
        int white = 0;
        int tile = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (pixel.alpha() < 255)
                    continue;
                // The symbol's pixels, white or blended into the tile at
                // its edges, are far lighter than the blue tile.
                if (pixel.red() > 140 && pixel.green() > 160)
                    ++white;
                else if (pixel.blue() > pixel.red() + 60)
                    ++tile;
            }
        }
        // The symbol is there and the tile around it holds most of the square.
        EXPECT_GT(white, side * side / 60) << side;
        EXPECT_GT(tile, side * side / 3) << side;
        EXPECT_LT(picture.pixelColor(0, 0).alpha(), 40) << side << ": the corners are round";
    }
}

} // namespace
