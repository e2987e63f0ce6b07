// Rounded shapes filled through kept pictures paint exactly what fillPath
// paints, wherever they fall within a pixel and whoever paints them.

#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>

namespace pindra {
namespace {

using Fill = std::function<void(QPainter&, const QRectF&, qreal, const QColor&)>;

// The yardstick for the comparisons: it fills the rounded path afresh on each call, so nothing
// from an earlier paint can affect its result.
const Fill byPath = [](QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    painter.fillPath(continuousRoundedRect(rect, radius), color);
};
// Takes the same arguments in the same order as byPath, so a test can swap one for the other and
// change nothing else.
const Fill kept = [](QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    fillContinuousRoundedRect(painter, rect, radius, color);
};

// The transform and opacity belong to the painter, while the rest goes to the fill call, so a case
// can reach one place on the image by either route.
struct FillCase {
    const char* name;
    QRectF rect;
    qreal radius;
    QColor color;
    QTransform transform;
    qreal opacity = 1;
};

// A background with every pixel different, so any blend that differs shows.
QImage background(QImage::Format format)
{
    // Red steps by 7 and green by 11, both odd, so neither repeats within 200 columns or 120 rows.
    // Pixel (10, 3), for instance, gets (70, 33, 30).
    QImage image(200, 120, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 11) % 256, (x * y) % 256, 255));
    }
    return image;
}

// Starts from a new background each time, so the paints of one case do not pile up on each other.
QImage painted(const Fill& fill, const FillCase& c, QImage::Format format)
{
    QImage image = background(format);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(c.transform);
    painter.setOpacity(c.opacity);
    fill(painter, c.rect, c.radius, c.color);
    return image;
}

TEST(RoundedFillTest, KeptPicturesPaintWhatThePathPaints)
{
    const QColor tint = QColor::fromRgbF(0.2f, 0.5f, 0.9f, 0.12f);
    // The first radius, 36 * 0.27, is the 9.72 written out in the next two cases.
    const QList<FillCase> cases{
        {"whole pixels, translucent", QRectF(10, 8, 36, 36), 36 * 0.27, tint, {}},
        {"whole pixels, opaque", QRectF(10, 8, 36, 36), 9.72, QColor(200, 40, 90), {}},
        {"half pixels", QRectF(10.5, 8.5, 36, 36), 9.72, tint, {}},
        {"odd fractions", QRectF(3.3, 7.8, 40.2, 28.6), 8, QColor(20, 180, 60, 200), {}},
        {"moved by the painter", QRectF(2, 3, 30, 30), 8, tint, QTransform::fromTranslate(20.25, 11.5)},
        {"a label", QRectF(0, 0, 80, 26), 8, QColor(0, 0, 0, 20), QTransform::fromTranslate(7, 30)},
        {"scaled: filled directly", QRectF(4, 4, 20, 20), 5, tint, QTransform::fromScale(2, 2)},
        {"faded: filled directly", QRectF(4, 4, 30, 30), 8, tint, {}, 0.5},
        {"too large to keep", QRectF(1, 1, 190, 110), 12, tint, {}},
    };
    // One format has no alpha channel and the other stores premultiplied colour, so the blend is
    // compared on both kinds of target.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const FillCase& c : cases) {
            SCOPED_TRACE(c.name);
            const QImage expected = painted(byPath, c, format);
            // Stops a case that paints nothing from passing because both ways left the background
            // untouched.
            ASSERT_NE(expected, background(format));
            // The first paint makes the picture, the second reuses it.
            EXPECT_EQ(painted(kept, c, format), expected);
            EXPECT_EQ(painted(kept, c, format), expected);
        }
    }
}

// A child widget's painter is redirected into its window's picture.
class Tile : public QWidget {
public:
    Tile(Fill fill, QWidget* parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With the tile at (17, 9) in its parent, this rectangle starts at (21.5, 12) there: half
        // a pixel across, whole pixels down.
        m_fill(painter, QRectF(4.5, 3, 36, 36), 9.72, QColor::fromRgbF(0.9f, 0.3f, 0.1f, 0.12f));
    }

private:
    Fill m_fill;
};

TEST(RoundedFillTest, AChildWidgetPaintsTheSameThroughKeptPictures)
{
    // The tile belongs to the parent and goes with it on return. Only the grabbed picture outlives
    // the call.
    auto window = [](const Fill& fill) {
        QWidget parent;
        parent.resize(120, 80);
        parent.setAutoFillBackground(true);
        parent.setPalette(QPalette(QColor(240, 236, 230)));
        auto* tile = new Tile(fill, &parent);
        tile->setGeometry(17, 9, 60, 50);
        return parent.grab().toImage();
    };
    const QImage expected = window(byPath);
    EXPECT_EQ(window(kept), expected);
}

} // namespace
} // namespace pindra
