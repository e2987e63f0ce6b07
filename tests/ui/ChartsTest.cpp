/*
 * Checks the arithmetic behind the charts first, then the two widgets that draw them. The free
 * functions for axis steps, label thinning and cell opacity are called with plain numbers. The bar
 * chart and the heatmap are given a size and data without being shown, and their geometry, colours
 * and tooltips are read back. The heatmap's expected alphas are the ones the opacity test pins for
 * the same counts.
 */
#include "ui/Charts.h"

#include "ui/AppearancePalette.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

TEST(ChartsTest, AutomaticAxisTakesRoundSteps)
{
    // The steps are 1, 2 or 5 times a power of ten, and in these rows the smallest one that needs
    // at most four intervals. For 48, a step of 10 would need five, so 20 is taken: the top is 60
    // and the ticks are 0, 20, 40 and 60.
    const struct {
        double largest;
        double step, top;
        int ticks;
    } cases[] = {
        {0, 1, 1, 2}, // an empty chart still has its axis
        {1, 1, 1, 2},   {3, 1, 3, 4},    {4, 1, 4, 5},      {5, 2, 6, 4},         {7, 2, 8, 5},
        {18, 5, 20, 5}, {48, 20, 60, 4}, {100, 50, 100, 3}, {1234, 500, 1500, 4},
    };
    for (const auto& c : cases) {
        const ChartAxis axis = automaticChartAxis(c.largest);
        EXPECT_EQ(axis.step, c.step) << c.largest;
        EXPECT_EQ(axis.top, c.top) << c.largest;
        ASSERT_EQ(axis.ticks.size(), c.ticks) << c.largest;
        EXPECT_EQ(axis.ticks.first(), 0);
        EXPECT_EQ(axis.ticks.last(), axis.top);
    }
}

TEST(ChartsTest, LabelsSkipSlotsButKeepTheLast)
{
    EXPECT_EQ(chartLabelIndexes(7, 100, 40), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    // Slots of 28 are narrower than the 40 a label needs, so every second one is labelled.
    // Counting runs back from the last slot, 29, which is why the list starts at 1 and not at 0.
    EXPECT_EQ(chartLabelIndexes(30, 28, 40), (QList<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29}));
    // Four slots of 10 measure exactly 40, yet the stride is five: an exact fit is not enough.
    EXPECT_EQ(chartLabelIndexes(24, 10, 40), (QList<int>{3, 8, 13, 18, 23}));
    EXPECT_TRUE(chartLabelIndexes(0, 10, 40).isEmpty());
}

TEST(ChartsTest, HeatmapOpacityFollowsThePeak)
{
    EXPECT_DOUBLE_EQ(heatmapCellOpacity(4, 4), 1.0);
    // The values fit 0.2 + 0.8 * count / peak: 1 of 4 gives 0.4 and 2 of 4 gives 0.6. A count of
    // zero is a case of its own and gives 0, not 0.2.
    EXPECT_DOUBLE_EQ(heatmapCellOpacity(1, 4), 0.4);
    EXPECT_DOUBLE_EQ(heatmapCellOpacity(2, 4), 0.6);
    EXPECT_DOUBLE_EQ(heatmapCellOpacity(1, 1), 1.0);
    EXPECT_DOUBLE_EQ(heatmapCellOpacity(0, 4), 0.0);
}

TEST(ChartsTest, BarsKeepTheirSlotsAndScale)
{
    DSBarChart chart(Color::dsAccent());
    chart.resize(600, 160);
    chart.setBars({0, 2, 4, 0}, {"a", "b", "c", "d"});
    const QList<QRectF> bars = chart.barRects();
    ASSERT_EQ(bars.size(), 4);
    // A zero value keeps a rectangle of no height, so the indexes of bars, values and labels stay
    // aligned.
    EXPECT_EQ(bars[0].height(), 0);
    EXPECT_EQ(bars[3].height(), 0);
    // Twice the value is exactly twice the height only because the scale starts at zero.
    EXPECT_DOUBLE_EQ(bars[2].height(), 2 * bars[1].height());
    EXPECT_EQ(bars[2].bottom(), bars[1].bottom());
    EXPECT_GT(bars[1].left(), bars[0].right());
    EXPECT_EQ(chart.shownLabels(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(chart.height(), 160);
}

TEST(ChartsTest, HeatmapCellsAreSquareAndExplainThemselves)
{
    DSHeatmapGrid grid(Color::dsAccent());
    setWidgetAppearance(grid, lightAppearanceName);
    QList<QList<qint64>> counts(7, QList<qint64>(24, 0));
    counts[2][15] = 4;
    counts[0][0] = 1;
    grid.setCells(counts, {"S", "M", "T", "W", "T", "F", "S"}, {"12 AM", "12 PM", "11 PM"});
    grid.setTooltips(
        [](int row, int column, qint64 count) { return QStringLiteral("%1/%2: %3").arg(row).arg(column).arg(count); });
    // The height has to come from the width, since square cells make the rows as high as the
    // columns are wide.
    grid.resize(400, grid.heightForWidth(400));
    const QRectF first = grid.cellRect(0, 0);
    const QRectF last = grid.cellRect(6, 23);
    EXPECT_DOUBLE_EQ(first.width(), first.height());
    EXPECT_EQ(first.left(), 17); // the label column and one gap
    EXPECT_NEAR(last.right(), 400, 0.01); // the cells fill the rest of the width
    EXPECT_LE(last.bottom(), grid.height());
    EXPECT_EQ(grid.peak(), 4);
    EXPECT_NEAR(grid.cellColor(2, 15).alphaF(), 1.0, 0.01);
    EXPECT_NEAR(grid.cellColor(0, 0).alphaF(), 0.4, 0.01);
    // An empty cell takes the subtle fill instead of an accent at opacity 0, so the grid stays
    // visible where nothing was counted.
    EXPECT_EQ(grid.cellColor(3, 3), Color::dsSubtleFill().resolved(lightAppearanceName));
    EXPECT_EQ(grid.tooltipAt(grid.cellRect(2, 15).center()), "2/15: 4");
    EXPECT_EQ(grid.tooltipAt(QPointF(2, 2)), ""); // the label column
}

} // namespace
} // namespace pindra
