#include "ui/AppIcon.h"
#include "ui/ConfirmationDialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWidget>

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

// Windows that stand in no task switcher (tool windows, dialogs over a
// window) hand the window manager the application's icon at its small
// sizes only; others keep the whole icon, which the window manager reads
// as it maps them.
TEST(AppIconTest, OnlyWindowsOutsideTheTaskSwitcherCarryTheSmallSizes)
{
    const QIcon before = QGuiApplication::windowIcon();
    QGuiApplication::setWindowIcon(AppIcon::icon());
    const QList<QSize> small{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}};
    const QList<QSize> whole = AppIcon::icon().availableSizes();

    QWidget window;
    QWidget tool(nullptr, Qt::Tool);
    QDialog over(&window);
    QDialog alone;
    ConfirmationQuestion question;
    question.title = QStringLiteral("Empty Trash?");
    ConfirmationDialog alert(question, &window);
    struct Case {
        const char* name;
        QWidget& window;
        QList<QSize> expected;
    };
    const Case cases[] = {
        {"tool window", tool, small},
        {"dialog over a window", over, small},
        {"dialog on its own", alone, whole},
        {"an alert over a window", alert, small},
    };
    for (const Case& c : cases) {
        if (&c.window != &alert)
            AppIcon::useSmallWindowIcon(c.window);
        EXPECT_EQ(c.window.windowIcon().availableSizes(), c.expected) << c.name;
    }
    QGuiApplication::setWindowIcon(before);
}

} // namespace
