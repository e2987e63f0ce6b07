#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace pindra {
namespace {

struct ShadowCase {
    const char* name;
    DSShadow shadow;
    qreal cornerRadius;
};

const ShadowCase kShadows[] = {
    {"card", DSShadow{Color(QColor(0, 0, 0, 31)), 12, 4}, 14},
    {"no blur", DSShadow{Color(QColor(10, 20, 30, 200)), 0, 2}, 8},
    {"wide blur, small corners", DSShadow{Color(QColor(0, 0, 0, 90)), 30, 10}, 4},
    {"square corners", DSShadow{Color(QColor(40, 0, 80, 255)), 8, 0}, 0},
    {"adaptive colour", DSShadow{Color(QColor(0, 0, 0, 40), QColor(0, 0, 0, 160)), 18, 6}, 22},
};

// The rounded rectangle's shadow, blurred small and stretched, is the very
// picture the whole shape blurred gives: sizes below, at and far above the
// small one, odd and even, thin and wide.
TEST(ShadowImageTest, ARoundedRectangleStretchedFromItsSmallShadowIsTheWholeShapesShadow)
{
    const QSize sizes[] = {{10, 10},   {40, 300},  {121, 121}, {160, 161}, {333, 90},
                           {240, 730}, {851, 730}, {900, 2},   {1, 500}};
    for (const ShadowCase& each : kShadows) {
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
                ASSERT_EQ(stretched.size(), whole.size());
                EXPECT_EQ(stretchedOrigin, wholeOrigin);
                EXPECT_TRUE(stretched == whole);
            }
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
    const QPoint centre = (QPointF(100, 50) - origin + QPointF(0, shadow.y)).toPoint();
    EXPECT_EQ(image.pixel(centre), qPremultiply(colour.rgba()));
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

} // namespace
} // namespace pindra
