/*
 * Checks how a clip's picture is chosen, placed and played. The placement arithmetic is tested
 * alone, then clips are stored with chosen bytes and a view is built on each. The bytes decide the
 * path: none, still or animated, and only the animated one brings a badge and a movie view. The
 * Reduce Motion setting then starts and stops playback in views that already exist. The last test
 * uses the movie view directly to count its loads.
 */
#include "ui/ClipImage.h"

#include "SharedAppearanceGuard.h"
#include "support/HistoryFixture.h"
#include "support/Images.h"

#include <QTest>

namespace pindra {
namespace {

using namespace pindra::test;

class ClipImageTest : public HistoryFixture {
protected:
    // Built after the fixture base and destroyed before it, so makeManager() can rely on the base.
    // Each test gets a manager of its own.
    std::unique_ptr<ClipboardManager> manager = makeManager();

    ClipboardItem imageClip(const QByteArray& bytes) { return storedImage("Image", 1, bytes); }
};

TEST(ContentRectTest, FitStaysInsideFillCovers)
{
    const QRectF bounds(0, 0, 200, 100);
    // Fit takes the smaller scale, min(200/400, 100/400) = 0.25, which gives 100 by 100, centred
    // at x 50. Fill takes the larger, 0.5, which gives 200 by 200 and starts 50 above the bounds.
    EXPECT_EQ(contentRect(QSizeF(400, 400), bounds, ContentMode::fit), QRectF(50, 0, 100, 100));
    EXPECT_EQ(contentRect(QSizeF(400, 400), bounds, ContentMode::fill), QRectF(0, -50, 200, 200));
    // Small pictures are enlarged: 10 by 5 grows twentyfold to fill the bounds exactly.
    EXPECT_EQ(contentRect(QSizeF(10, 5), bounds, ContentMode::fit), bounds);
    // A size with a zero side has no scale, so the result is an empty rectangle.
    EXPECT_TRUE(contentRect(QSizeF(0, 5), bounds, ContentMode::fit).isEmpty());
}

TEST_F(ClipImageTest, ClipsWithoutAReadablePictureDrawNothing)
{
    ClipboardItem text = clip("just text", 1);
    const ClipboardItem missing = imageClip({});
    const ClipboardItem broken = imageClip("not a picture");
    // Starting like a GIF is not enough: without a frame to read it counts as no picture, not as
    // an animated one.
    const ClipboardItem brokenGIF = imageClip("GIF89a and nothing more");
    for (const ClipboardItem& item : {text, missing, broken, brokenGIF}) {
        ClipImage view(*manager, item);
        EXPECT_EQ(view.path(), ClipImageChoice::Path::none);
        EXPECT_EQ(view.sizeHint(), QSize(0, 0));
        EXPECT_EQ(view.badge(), nullptr);
        EXPECT_EQ(view.animatedView(), nullptr);
        EXPECT_TRUE(view.accessibleName().isEmpty());
    }
}

TEST_F(ClipImageTest, StillPicturesHaveNoBadge)
{
    const ClipboardItem item = imageClip(png(80, 40));
    ClipImage view(*manager, item, ContentMode::fit);
    EXPECT_EQ(view.path(), ClipImageChoice::Path::still);
    EXPECT_EQ(view.badge(), nullptr);
    EXPECT_EQ(view.heightForWidth(200), 100);
    view.resize(100, 100);
    view.show();
    EXPECT_EQ(view.pictureRect(), QRectF(0, 25, 100, 50));
    view.setContentMode(ContentMode::fill);
    // Changing the mode places the picture again without a resize. The scale goes from 100/80 to
    // 100/40 = 2.5, so it is 200 wide and hangs over by 50 on each side.
    EXPECT_EQ(view.pictureRect(), QRectF(-50, 0, 200, 100));
}

TEST_F(ClipImageTest, GIFsPlayWithABadgeAndStandStillUnderReduceMotion)
{
    SharedAppearanceGuard shared;
    const ClipboardItem item = imageClip(twoFrameGIF());
    ClipImage view(*manager, item);
    // These three stop the test on failure, since the lines below use both pointers.
    ASSERT_EQ(view.path(), ClipImageChoice::Path::animated);
    ASSERT_NE(view.animatedView(), nullptr);
    ASSERT_NE(view.badge(), nullptr);
    EXPECT_EQ(view.accessibleName(), "Animated GIF");
    view.resize(120, 60);
    view.show();
    // The picture is square, so in a view of 120 by 60 it is 60 wide and starts at x 30.
    EXPECT_EQ(view.badge()->pos(), QPoint(30 + 6, 6)); // 6 in from the picture's corner
    view.setContentMode(ContentMode::fill);
    // Filled, the square is 120 high and starts at y -30. Six in from that corner would be -24,
    // out of sight, so the badge is held to the view's own corner.
    EXPECT_EQ(view.badge()->pos(), QPoint(6, 6)); // an overflowing picture keeps its badge in sight
    // GIF bytes under the ".png" name play all the same.
    EXPECT_EQ(view.animatedView()->movie()->frameCount(), 2);
    EXPECT_TRUE(view.animatedView()->isPlaying());

    shared.appearance.setReduceMotion(true);
    EXPECT_FALSE(view.animatedView()->isPlaying());
    // Playback returns to the first frame instead of freezing wherever it was.
    EXPECT_EQ(view.animatedView()->movie()->currentFrameNumber(), 0);
    EXPECT_NE(view.badge(), nullptr);
    EXPECT_EQ(view.accessibleName(), "Animated GIF");

    // Shown later under Reduce Motion, a GIF starts still.
    ClipImage later(*manager, item);
    EXPECT_FALSE(later.animatedView()->isPlaying());
    shared.appearance.setReduceMotion(false);
    // The setting alone starts it; show() was not called on this view.
    EXPECT_TRUE(later.animatedView()->isPlaying());
}

TEST_F(ClipImageTest, AnimatedViewReloadsOnlyForANewAddress)
{
    const ClipboardItem first = imageClip(twoFrameGIF());
    // The same bytes under another address: it is the address that decides about loading, not the
    // content.
    const ClipboardItem second = imageClip(twoFrameGIF());
    AnimatedImageView view(*manager->imageFileURL(first));
    EXPECT_EQ(view.loadCount(), 1);
    view.setFileURL(*manager->imageFileURL(first));
    view.refresh();
    // Neither setting the same address again nor a refresh loads a picture that is already there.
    EXPECT_EQ(view.loadCount(), 1);
    view.setFileURL(*manager->imageFileURL(second));
    EXPECT_EQ(view.loadCount(), 2);
    EXPECT_EQ(view.movie()->fileName(), *manager->imageFileURL(second));

    // Nothing shown yet (the file was missing): each update tries again.
    const ClipboardItem late = imageClip({});
    view.setFileURL(*manager->imageFileURL(late));
    // A failed attempt counts as a load too, so the count rises although nothing can be shown.
    EXPECT_EQ(view.loadCount(), 3);
    writeFile("Media/" + *late.imageFileName(), twoFrameGIF());
    view.refresh();
    EXPECT_EQ(view.loadCount(), 4);
    EXPECT_EQ(view.movie()->frameCount(), 2);
}

} // namespace
} // namespace pindra
