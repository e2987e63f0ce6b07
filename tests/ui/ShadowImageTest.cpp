/*
 * Checks the pictures made for drop shadows in three ways. The shadow of a rounded rectangle
 * stretched from a small core must equal the one blurred from the whole shape, both as a finished
 * picture and when drawn in slices. Chosen pixels must have the expected strength, and a shadow
 * asked for again must equal one made in a new thread. Each picture comes with an origin, its
 * top-left corner relative to the shape, so the tests compare both: a right picture at a wrong
 * origin would still land in the wrong place.
 */
#include "ui/DesignTokens.h"
#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <thread>
#include <vector>

namespace pindra {
namespace {

// One shadow and corner radius to be tried at many sizes; the name appears in the trace of a
// failing case.
struct ShadowCase {
    const char* name;
    DSShadow shadow;
    qreal cornerRadius;
};

// The shadow's values are colour, blur and downward offset, followed by the shape's corner radius.
// The card, for example, has a blur of 12, an offset of 4 and corners of 14.
const ShadowCase kShadows[] = {
    {"card", DSShadow{Color(QColor(0, 0, 0, 31)), 12, 4}, 14},
    {"no blur", DSShadow{Color(QColor(10, 20, 30, 200)), 0, 2}, 8},
    {"wide blur, small corners", DSShadow{Color(QColor(0, 0, 0, 90)), 30, 10}, 4},
    {"square corners", DSShadow{Color(QColor(40, 0, 80, 255)), 8, 0}, 0},
    {"adaptive colour", DSShadow{Color(QColor(0, 0, 0, 40), QColor(0, 0, 0, 160)), 18, 6}, 22},
    {"modal colour, suggestion card", DSShadow{DSShadow::modal().color, 16, 6}, 12},
};

// The rounded rectangle's shadow, blurred small and stretched, is the very
// picture the whole shape blurred gives: sizes below, at and far above the
// small one, odd and even, thin and wide.
TEST(ShadowImageTest, ARoundedRectangleStretchedFromItsSmallShadowIsTheWholeShapesShadow)
{
    const QSize sizes[] = {{10, 10},   {40, 300},  {121, 121}, {160, 161}, {333, 90},
                           {240, 730}, {851, 730}, {900, 2},   {1, 500},   {280, 187}};
    for (const ShadowCase& each : kShadows) {
        // Both appearances are tried because a colour may be a pair, as in the adaptive case, and
        // resolve differently in each.
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            for (const QSize& size : sizes) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3x%4")
                                 .arg(QLatin1String(each.name), appearance)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .toStdString());
                QPointF wholeOrigin, stretchedOrigin;
                const QImage whole = shadowImage(
                    continuousRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), each.cornerRadius), each.shadow,
                    appearance, &wholeOrigin);
                const QImage stretched = roundedRectShadowImage(size, each.cornerRadius, each.shadow, appearance,
                                                                &stretchedOrigin);
                // Stops at a size mismatch, since comparing pixels after that would add nothing.
                ASSERT_EQ(stretched.size(), whole.size());
                EXPECT_EQ(stretchedOrigin, wholeOrigin);
                EXPECT_TRUE(stretched == whole);
            }
        }
    }
}

// Drawn in nine slices from the picture of its small size, the shadow of a
// resized shape lands pixel for pixel where its own picture would.
TEST(ShadowImageTest, TheSmallShadowDrawnStretchedIsThePictureOfTheSize)
{
    const QSize sizes[] = {{10, 10}, {40, 300}, {333, 90}, {851, 730}, {900, 2}, {1, 500}};
    const QPointF at(7, 5);
    for (const ShadowCase& each : kShadows) {
        for (const QSize& size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1 %2x%3")
                             .arg(QLatin1String(each.name))
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            QPointF wholeOrigin, coreOrigin;
            const QImage whole = roundedRectShadowImage(size, each.cornerRadius, each.shadow, lightAppearanceName,
                                                        &wholeOrigin);
            // The core is the size whose shadow is actually blurred. The difference between size
            // and core is what the drawing step has to stretch by.
            const QSize core = roundedRectShadowCore(size, each.cornerRadius, each.shadow);
            const QImage small = roundedRectShadowImage(core, each.cornerRadius, each.shadow, lightAppearanceName,
                                                        &coreOrigin);
            // The origin must not depend on the shape's size; otherwise the small picture could
            // not be drawn from the same point as the whole one.
            EXPECT_EQ(coreOrigin, wholeOrigin);
            // The canvas is 20 pixels larger each way. Drawn at (7, 5), the picture leaves 13 free
            // columns on the right and 15 rows below, where stray paint would show up in the
            // comparison.
            const QSize canvas = whole.size() + QSize(20, 20);
            QImage expected(canvas, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QImage drawn = expected;
            {
                // Each painter has a block of its own, so it has finished with its image before
                // the two are compared.
                QPainter painter(&expected);
                painter.drawImage(at, whole);
            }
            {
                QPainter painter(&drawn);
                drawStretchedShadow(painter, at, small, size - core);
            }
            EXPECT_TRUE(drawn == expected);
        }
    }
}

// Inside the shape the shadow is its colour at full strength, premultiplied;
// beyond the blur nothing; a transparent colour gives no picture.
TEST(ShadowImageTest, TheShadowIsTheColourInsideAndNothingBeyondTheBlur)
{
    const QColor colour(200, 100, 50, 120);
    const DSShadow shadow{Color(colour), 8, 3};
    QPointF origin;
    const QImage image = shadowImage(continuousRoundedRect(QRectF(0, 0, 200, 100), 10), shadow, lightAppearanceName,
                                     &origin);
    ASSERT_FALSE(image.isNull());
    // Turns the shape's centre into picture coordinates: subtracting the origin shifts it into the
    // picture, and the shadow lies 3 lower than the shape because of its offset.
    const QPoint centre = (QPointF(100, 50) - origin + QPointF(0, shadow.y)).toPoint();
    // At alpha 120 of 255 the colour (200, 100, 50) is stored as about (94, 47, 24).
    EXPECT_EQ(image.pixel(centre), qPremultiply(colour.rgba()));
    // The first and last pixels are opposite corners of the picture, so the blur has to fade out
    // fully before the edge on both sides.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    // Half way across the blur at the left edge, part of the colour.
    const int alpha = qAlpha(image.pixel(int(-origin.x()), centre.y()));
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, colour.alpha());

    const DSShadow clear{Color(QColor(0, 0, 0, 0)), 8, 3};
    EXPECT_TRUE(
        shadowImage(continuousRoundedRect(QRectF(0, 0, 50, 50), 10), clear, lightAppearanceName, &origin).isNull());
}

// Everything a shadow picture is asked for with, so two cases count as the same picture only if
// all of it matches.
struct KeptCase {
    const char* name;
    QPainterPath shape;
    DSShadow shadow;
    QString appearance;
};

QPainterPath rounded(qreal x, qreal y, qreal width, qreal height, qreal radius)
{
    return continuousRoundedRect(QRectF(x, y, width, height), radius);
}

// Shapes and shadows that differ in one thing each from the first, so a
// shadow kept under too loose a key is handed out for another.
std::vector<KeptCase> keptCases()
{
    const DSShadow control = DSShadow::control();
    // Used by two cases that differ in the appearance name alone, so a kept picture must also be
    // told apart by the appearance or the colour it gives.
    const Color pair(QColor(0, 0, 0, 40), QColor(255, 255, 255, 90));
    return {
        {"control", rounded(0, 0, 200, 32, 8), control, lightAppearanceName},
        {"moved half a pixel", rounded(0.5, 10, 200, 32, 8), control, lightAppearanceName},
        {"wider", rounded(0, 0, 201, 32, 8), control, lightAppearanceName},
        {"rounder", rounded(0, 0, 200, 32, 12), control, lightAppearanceName},
        {"more blur", rounded(0, 0, 200, 32, 8), DSShadow{control.color, 6, control.y}, lightAppearanceName},
        {"lower", rounded(0, 0, 200, 32, 8), DSShadow{control.color, control.radius, 3}, lightAppearanceName},
        {"darker", rounded(0, 0, 200, 32, 8), DSShadow{Color::black().opacity(0.3), 2, 1}, lightAppearanceName},
        {"light of a pair", rounded(0, 0, 200, 32, 8), DSShadow{pair, 4, 2}, lightAppearanceName},
        {"dark of a pair", rounded(0, 0, 200, 32, 8), DSShadow{pair, 4, 2}, darkAppearanceName},
        {"too big to keep", rounded(0, 0, 900, 600, 16), DSShadow{control.color, 10, 4}, lightAppearanceName},
    };
}

struct Drawn {
    QImage image;
    QPointF origin;
};

// Keeps the origin together with its image, since a reused shadow has to return both as they were
// when made.
Drawn drawn(const KeptCase& keptCase)
{
    Drawn made;
    made.image = shadowImage(keptCase.shape, keptCase.shadow, keptCase.appearance, &made.origin);
    return made;
}

TEST(ShadowImageTest, ShadowDrawnAgainIsTheOneMadeFresh)
{
    const std::vector<KeptCase> cases = keptCases();
    // Each thread keeps its own: a new one makes every shadow afresh.
    std::vector<Drawn> fresh;
    // The join comes before the vector is read, so the two threads do not touch it at the same
    // time and no lock is needed.
    std::thread([&] {
        for (const KeptCase& keptCase : cases)
            fresh.push_back(drawn(keptCase));
    }).join();

    for (int round = 0; round < 3; ++round) {
        // Forwards, then backwards, then forwards: each shadow is asked for
        // after the others were kept.
        for (size_t step = 0; step < cases.size(); ++step) {
            // With ten cases, round 1 runs from index 9 down to 0. At each turn the same case is
            // asked for twice running, and elsewhere others come in between.
            const size_t i = round == 1 ? cases.size() - 1 - step : step;
            SCOPED_TRACE(testing::Message() << cases[i].name << ", round " << round);
            const Drawn now = drawn(cases[i]);
            // Two null images compare equal, so without this a missing shadow on both sides would
            // pass.
            ASSERT_FALSE(now.image.isNull());
            EXPECT_EQ(now.origin, fresh[i].origin);
            EXPECT_EQ(now.image, fresh[i].image);
        }
    }
}

TEST(ShadowImageTest, NoShadowForAClearColourOrAnEmptyShape)
{
    // A value no call here should write: it must still be there at the end, showing that the
    // origin is left alone when no picture is made.
    QPointF origin(-1, -1);
    EXPECT_TRUE(
        shadowImage(rounded(0, 0, 50, 20, 4), DSShadow{Color::clear(), 4, 2}, lightAppearanceName, &origin).isNull());
    EXPECT_TRUE(shadowImage(QPainterPath(), DSShadow::control(), lightAppearanceName, &origin).isNull());
    EXPECT_EQ(origin, QPointF(-1, -1));
}

} // namespace
} // namespace pindra
