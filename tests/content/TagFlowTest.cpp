#include "content/TagFlow.h"

#include <gtest/gtest.h>

using namespace pindra;

namespace {

QList<QSizeF> repeated(int count, QSizeF size)
{
    return QList<QSizeF>(count, size);
}

TEST(TagFlowTest, Sizes)
{
    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        std::optional<qreal> width;
        qreal spacing;
        QSizeF expected;
    };
    const Case cases[] = {
        {"nothing, width open", {}, std::nullopt, 8, {300, 0}},
        {"nothing, width given", {}, 120, 8, {120, 0}},
        {"third of three wraps", repeated(3, {40, 20}), 100, 8, {100, 48}},
        {"exactly filling the row stays", {{40, 20}, {52, 20}}, 100, 8, {100, 20}},
        {"one more point wraps", {{40, 20}, {53, 20}}, 100, 8, {100, 48}},
        {"tallest view sets the row", {{40, 20}, {40, 30}, {40, 10}}, 100, 5, {100, 45}},
        {"too wide: a row of its own", {{150, 20}, {40, 20}}, 100, 8, {100, 48}},
        {"width open wraps at 300", repeated(4, {100, 10}), std::nullopt, 0, {300, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TagFlow::sizeThatFits(c.sizes, c.width, c.spacing), c.expected);
    }
}

TEST(TagFlowTest, PlacementAgreesWithTheSize)
{
    const QList<QSizeF> sizes{{40, 20}, {40, 30}, {40, 20}, {150, 10}, {30, 12}};
    const QRectF bounds(10, 5, 100, 200);
    const QList<QRectF> frames = TagFlow::place(sizes, bounds, 8);
    const QList<QRectF> expected{
        {10, 5, 40, 20},   {58, 5, 40, 30}, {10, 43, 40, 20}, // below the taller view plus the spacing
        {10, 71, 150, 10}, // wider than the bounds: alone, from the leading edge
        {10, 89, 30, 12},
    };
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(TagFlow::sizeThatFits(sizes, bounds.width(), 8).height(), frames.last().bottom() - bounds.top());
}

} // namespace
