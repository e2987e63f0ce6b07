// A picture drawn in bands lands exactly as one drawImage call puts it,
// whatever clip it is drawn under and wherever it falls within a pixel.

#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <functional>

namespace pindra {
namespace {

using Draw = std::function<void(QPainter&, const QPointF&, const QImage&)>;

// The reference: one plain drawImage call. It shares its signature with the banded version, so the
// same scene code can run either one.
const Draw whole = [](QPainter& painter, const QPointF& at, const QImage& image) { painter.drawImage(at, image); };
const Draw banded = [](QPainter& painter, const QPointF& at, const QImage& image) {
    drawImageInBands(painter, at, image);
};

// Every pixel different, translucent where the format allows.
QImage picture(QImage::Format format, QSize size)
{
    QImage image(size, format);
    for (int y = 0; y < image.height(); ++y) {
        // Alpha runs from 40 to 239, so a row blended twice or left out changes the result. At
        // (10, 20) it is 40 + 200 % 200 = 40. RGB32 stores no alpha, which makes the same picture
        // opaque.
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 5) % 256, (y * 3) % 256, (x + y) % 256, 40 + (x * y) % 200));
    }
    return image;
}

// An opaque backdrop, larger than the 230 by 280 picture and with a different pattern, so that a
// shifted or missing band shows against it.
QImage background()
{
    QImage image(260, 320, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 11) % 256, (x * y) % 256, 255));
    }
    return image;
}

// Stripes one row apart: a hundred and fifty rows of two rectangles each.
QRegion stripes()
{
    QRegion region;
    // Each pass adds columns 0 to 119 and 150 to 249 of one even row. The odd rows and the columns
    // between stay clipped out.
    for (int y = 0; y < 300; y += 2)
        region += QRegion(0, y, 120, 1).united(QRegion(150, y, 100, 1));
    return region;
}

struct BandsCase {
    const char* name;
    QPointF at;
    QImage::Format format;
    // With nullopt, setClipRegion is not called at all and the painter stays unclipped.
    std::optional<QRegion> clip;
    QTransform transform;
    qreal opacity = 1;
    // False where the clip lies wholly outside the picture, so that even the reference must leave
    // the background as it was.
    bool reachesTheClip = true;
};

QImage painted(const Draw& draw, const BandsCase& c)
{
    QImage image = background();
    QPainter painter(&image);
    // The transform is set before the clip, so the clip region is read in the transformed
    // coordinates and moves or scales together with the picture.
    painter.setTransform(c.transform);
    painter.setOpacity(c.opacity);
    if (c.clip)
        painter.setClipRegion(*c.clip);
    draw(painter, c.at, picture(c.format, QSize(230, 280)));
    return image;
}

TEST(ImageBandsTest, BandsPaintWhatOneDrawPaints)
{
    // Cutting the middle out leaves a clip of several rectangles around a 90 by 200 hole.
    const QRegion holed = QRegion(0, 0, 260, 320) - QRegion(60, 40, 90, 200);
    const QList<BandsCase> cases{
        {"no clip", QPointF(10, 12), QImage::Format_ARGB32_Premultiplied, std::nullopt, {}},
        {"a rectangle", QPointF(10, 12), QImage::Format_ARGB32_Premultiplied, QRegion(20, 30, 150, 240), {}},
        {"a hole", QPointF(10, 12), QImage::Format_ARGB32_Premultiplied, holed, {}},
        {"a hole, opaque picture", QPointF(3, 7), QImage::Format_RGB32, holed, {}},
        {"half pixels", QPointF(10.5, 12.5), QImage::Format_ARGB32_Premultiplied, holed, {}},
        {"odd fractions", QPointF(4.3, 17.8), QImage::Format_ARGB32_Premultiplied, holed, {}},
        {"stripes", QPointF(6, 4), QImage::Format_ARGB32_Premultiplied, stripes(), {}},
        {"moved by the painter", QPointF(2, 3), QImage::Format_ARGB32_Premultiplied, holed,
         QTransform::fromTranslate(9.25, 21.5)},
        {"faded", QPointF(10, 12), QImage::Format_ARGB32_Premultiplied, holed, {}, 0.5},
        {"scaled: drawn whole", QPointF(2, 3), QImage::Format_ARGB32_Premultiplied, holed,
         QTransform::fromScale(1.1, 1.1)},
        {"outside the clip",
         QPointF(10, 12),
         QImage::Format_ARGB32_Premultiplied,
         QRegion(250, 300, 5, 5),
         {},
         1,
         false},
    };
    for (const BandsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = painted(whole, c);
        // Guards against an empty comparison: if neither version drew, both images would match. In
        // the last case the picture at (10, 12) ends at column 239 and row 291, short of the clip
        // that starts at (250, 300).
        EXPECT_EQ(expected != background(), c.reachesTheClip);
        EXPECT_EQ(painted(banded, c), expected);
    }
}

// A child widget with a mask paints under a clip of many rectangles, in its
// window's picture.
class Framed : public QWidget {
public:
    Framed(Draw draw, QWidget* parent)
        : QWidget(parent)
        , m_draw(std::move(draw))
    {
    }

protected:
    // The painter here already carries the widget's mask and its offset in the window, so the clip
    // is set up by Qt and not by the test.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_draw(painter, QPointF(3, 2), picture(QImage::Format_ARGB32_Premultiplied, QSize(180, 220)));
    }

private:
    Draw m_draw;
};

TEST(ImageBandsTest, AMaskedChildWidgetPaintsTheSameInBands)
{
    // Builds the same window for either way of drawing. The parent lives on the stack and deletes
    // the child with it; by then grab() has rendered both into a pixmap, without the window being
    // shown.
    auto window = [](const Draw& draw) {
        QWidget parent;
        parent.resize(240, 260);
        parent.setAutoFillBackground(true);
        // A fixed colour under the translucent picture keeps the blend independent of the
        // desktop's theme.
        parent.setPalette(QPalette(QColor(240, 236, 230)));
        auto* framed = new Framed(draw, &parent);
        framed->setGeometry(17, 9, 200, 240);
        // The mask keeps a frame 20 pixels wide at the left and top and 30 at the right and bottom
        // (200 - 170 and 240 - 210).
        framed->setMask(QRegion(framed->rect()) - QRegion(20, 20, 150, 190));
        return parent.grab().toImage();
    };
    const QImage expected = window(whole);
    EXPECT_EQ(window(banded), expected);
}

} // namespace
} // namespace pindra
