#include "ui/DesignTokens.h"
#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>

#include <thread>
#include <vector>

namespace pindra {
namespace {

struct ShadowCase {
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
std::vector<ShadowCase> shadowCases()
{
    const DSShadow control = DSShadow::control();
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

Drawn drawn(const ShadowCase& shadowCase)
{
    Drawn made;
    made.image = shadowImage(shadowCase.shape, shadowCase.shadow, shadowCase.appearance, &made.origin);
    return made;
}

TEST(ShadowImageTest, ShadowDrawnAgainIsTheOneMadeFresh)
{
    const std::vector<ShadowCase> cases = shadowCases();
    // Each thread keeps its own: a new one makes every shadow afresh.
    std::vector<Drawn> fresh;
    std::thread([&] {
        for (const ShadowCase& shadowCase : cases)
            fresh.push_back(drawn(shadowCase));
    }).join();

    for (int round = 0; round < 3; ++round) {
        // Forwards, then backwards, then forwards: each shadow is asked for
        // after the others were kept.
        for (size_t step = 0; step < cases.size(); ++step) {
            const size_t i = round == 1 ? cases.size() - 1 - step : step;
            SCOPED_TRACE(testing::Message() << cases[i].name << ", round " << round);
            const Drawn now = drawn(cases[i]);
            ASSERT_FALSE(now.image.isNull());
            EXPECT_EQ(now.origin, fresh[i].origin);
            EXPECT_EQ(now.image, fresh[i].image);
        }
    }
}

TEST(ShadowImageTest, NoShadowForAClearColourOrAnEmptyShape)
{
    QPointF origin(-1, -1);
    EXPECT_TRUE(shadowImage(rounded(0, 0, 50, 20, 4), DSShadow{Color::clear(), 4, 2}, lightAppearanceName, &origin)
                    .isNull());
    EXPECT_TRUE(shadowImage(QPainterPath(), DSShadow::control(), lightAppearanceName, &origin).isNull());
    EXPECT_EQ(origin, QPointF(-1, -1));
}

} // namespace
} // namespace pindra
