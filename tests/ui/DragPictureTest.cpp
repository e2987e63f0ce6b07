/*
 * Measures the pictures made for a short and a long clip title against the limits for size and
 * distance from the pointer, and has the gallery render a sample drawn by Pill.
 */
#include "ui/DragPicture.h"

#include "ui/Gallery.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

// The picture as it is drawn in the appearance of the widget it starts on.
class Pill : public QWidget {
public:
    QSize sizeHint() const override { return {DragPicture::kMaximumWidth, 28}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(
            0, 0, DragPicture::forClip("link", QColor(0x18, 0x77, 0xF2), "https://example.org/reading-list", this));
    }
};

TEST(DragPictureTest, AClipDragShowsASmallPillBesideThePointer)
{
    QWidget on;
    const QPixmap shortTitle = DragPicture::forClip("doc.text", Qt::blue, "Alpha note", &on);
    const QPixmap longTitle = DragPicture::forClip(
        "doc.text", Qt::blue, "A very long clip title that would run far past the picture's widest size", &on);
    const qreal ratio = on.devicePixelRatioF();
    for (const QPixmap& picture : {shortTitle, longTitle}) {
        // A pixmap's size is in device pixels while the limits are logical ones: at a ratio of 2,
        // 400 pixels count as 200.
        const QSizeF size = QSizeF(picture.size()) / ratio;
        EXPECT_LE(size.width(), DragPicture::kMaximumWidth);
        EXPECT_LE(size.height(), 32);
        // The point under the pointer lies outside the picture.
        EXPECT_FALSE(QRectF(QPointF(0, 0), size).contains(QPointF(DragPicture::kHotSpot)));
    }
    EXPECT_LT(shortTitle.width(), longTitle.width());
    // With the upper bound checked in the loop, the long title must end within 30 of the widest
    // size, so cutting it far too early fails as well.
    EXPECT_GT(longTitle.width() / ratio, DragPicture::kMaximumWidth - 30);

    const QStringList paths = gallery::renderBoth("drag-picture", [] { return new Pill; });
    EXPECT_TRUE(gallery::checkPictures(paths));
}

} // namespace
