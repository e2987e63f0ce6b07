/*
 * Draws a bar chart and a heatmap grid, with the scale, label and opacity arithmetic kept in free
 * functions that need no widget. Setting data only stores it and asks for a new layout and
 * repaint; geometry is derived again from the stored data and the current size whenever it is
 * needed. In the bar chart the axis decides the width of its labels, that width decides the plot
 * area, and bars and slot labels are placed inside it. In the heatmap one cell side, worked out
 * from the width, drives height, painting and hit testing alike, so these have to keep using the
 * same spacing.
 */
#include "ui/Charts.h"

#include "ui/Painting.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace pindra {

namespace {

constexpr qreal kChartHeight = 160;
constexpr qreal kAxisGap = 6;
constexpr qreal kBarCornerRadius = 3;
constexpr qreal kLabelColumn = 14;
constexpr qreal kGridSpacing = 3;

QFont axisFont()
{
    return systemFont(10, QFont::Medium);
}

QString axisText(double value)
{
    return QString::number(qint64(std::llround(value)));
}

} // namespace

// Picks a step of 1, 2, 5 or 10 times a power of ten that covers `largest` in at most `maxSteps`
// steps. For 130 and 4 steps: rough is 32.5, power is 10, the first factor that reaches it is 5,
// so the step is 50, the top 150 and the ticks 0, 50, 100, 150.
ChartAxis automaticChartAxis(double largest, int maxSteps)
{
    ChartAxis axis;
    largest = std::max(largest, 0.0);
    maxSteps = std::max(maxSteps, 1);
    // Values up to `maxSteps` keep a step of 1. Larger ones have a rough step above 1, so the step
    // is never a fraction and the rounded tick labels stay distinct.
    double step = 1;
    if (largest > maxSteps) {
        const double rough = largest / maxSteps;
        const double power = std::pow(10.0, std::floor(std::log10(rough)));
        step = power * 10;
        for (double factor : {1.0, 2.0, 5.0, 10.0}) {
            if (power * factor >= rough) {
                step = power * factor;
                break;
            }
        }
    }
    axis.step = step;
    // At least one step high even when all values are zero, because callers divide by the top.
    axis.top = std::max(step, std::ceil(largest / step) * step);
    // The half step of slack keeps a rounding error in the sum from dropping the top tick.
    for (double tick = 0; tick <= axis.top + step / 2; tick += step)
        axis.ticks.append(tick);
    return axis;
}

QList<int> chartLabelIndexes(int count, qreal slotWidth, qreal labelWidth, qreal gap)
{
    QList<int> indexes;
    if (count <= 0 || slotWidth <= 0)
        return indexes;
    // How many slots one label needs, rounded up. A label of 45 with a gap of 5 on slots of 20
    // needs 2.5, so every third slot is labelled.
    const int stride = std::max(1, int(std::ceil((labelWidth + gap) / slotWidth)));
    // Counts back from the end so that the last slot always has its label: 12 slots with a stride
    // of 3 give 2, 5, 8, 11.
    for (int i = count - 1; i >= 0; i -= stride)
        indexes.prepend(i);
    return indexes;
}

double heatmapCellOpacity(qint64 count, qint64 peak)
{
    if (count <= 0)
        return 0;
    // Starts at 0.2 so that a small count still stands out from an empty cell; 1 of a peak of 4
    // gives 0.4. The result stays within 1 only while `count` does not exceed `peak`.
    return 0.2 + 0.8 * double(count) / double(std::max<qint64>(peak, 1));
}

// ---- DSBarChart --------------------------------------------------------------

DSBarChart::DSBarChart(const Color& tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setFont(axisFont());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kChartHeight));
}

void DSBarChart::setBars(const QList<double>& values, const QStringList& labels)
{
    m_values = values;
    m_labels = labels;
    updateGeometry();
    update();
}

ChartAxis DSBarChart::axis() const
{
    // An empty list has no largest element to dereference, so it counts as 0 and still yields a
    // usable axis.
    const double largest = m_values.isEmpty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
    return automaticChartAxis(largest);
}

QSize DSBarChart::sizeHint() const
{
    return {320, int(kChartHeight)};
}

QSize DSBarChart::minimumSizeHint() const
{
    return {120, int(kChartHeight)};
}

// Room for the widest tick label plus the gap to the plot. It depends on the values, so new bars
// can shift the left edge of the plot.
qreal DSBarChart::axisWidth() const
{
    const QFontMetricsF metrics(font());
    qreal width = 0;
    for (double tick : axis().ticks)
        width = std::max(width, metrics.horizontalAdvance(axisText(tick)));
    return std::ceil(width) + kAxisGap;
}

QRectF DSBarChart::plotRect() const
{
    const QFontMetricsF metrics(font());
    // Tick labels are centred on their grid lines, so the top one needs half a text height above
    // the plot. The bottom strip holds the slot labels.
    const qreal top = std::ceil(metrics.height() / 2);
    const qreal bottom = std::ceil(metrics.height()) + 6;
    const qreal leading = axisWidth();
    // Never below 1 in either direction, so a widget too small for its labels still gives a
    // positive plot size.
    return QRectF(leading, top, std::max<qreal>(width() - leading, 1), std::max<qreal>(height() - top - bottom, 1));
}

QList<QRectF> DSBarChart::barRects() const
{
    QList<QRectF> rects;
    if (m_values.isEmpty())
        return rects;
    const QRectF plot = plotRect();
    const ChartAxis scale = axis();
    const qreal slot = plot.width() / m_values.size();
    // A bar takes 72% of its slot, between 1 and 56 wide. A slot of 50 gives 36 with 7 free on
    // each side; a slot of 100 stops at 56.
    const qreal barWidth = std::min(std::max(slot * 0.72, 1.0), 56.0);
    for (int i = 0; i < m_values.size(); ++i) {
        // Negative values become bars of no height instead of being left out, so rect indexes keep
        // matching value indexes.
        const qreal height = plot.height() * std::max(m_values[i], 0.0) / scale.top;
        const qreal x = plot.left() + slot * i + (slot - barWidth) / 2;
        rects.append(QRectF(x, plot.bottom() - height, barWidth, height));
    }
    return rects;
}

QList<int> DSBarChart::shownLabels() const
{
    if (m_labels.isEmpty() || m_values.isEmpty())
        return {};
    const QFontMetricsF metrics(font());
    // The stride comes from the widest of all labels, not just the shown ones, so no choice of
    // slots can make neighbours collide.
    qreal widest = 0;
    for (const QString& label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return chartLabelIndexes(int(m_values.size()), plotRect().width() / m_values.size(), widest);
}

void DSBarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF plot = plotRect();
    const ChartAxis scale = axis();
    const QFontMetricsF metrics(font());
    painter.setFont(font());

    // Grid lines and the value labels beside them.
    const QColor grid = Color::dsBorder().resolved(appearance);
    const QColor text = Color::tertiaryLabelColor().resolved(appearance);
    for (double tick : scale.ticks) {
        // Centres the one-unit line on a pixel row; on a whole coordinate antialiasing would smear
        // it over two rows.
        const qreal y = std::round(plot.bottom() - plot.height() * tick / scale.top) + 0.5;
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text);
        const QRectF label(0, y - metrics.height() / 2, plot.left() - kAxisGap, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, axisText(tick));
    }

    // Bars: the tint, a little lighter at the top.
    const QColor base = m_tint.resolved(appearance);
    painter.setPen(Qt::NoPen);
    for (const QRectF& bar : barRects()) {
        if (bar.height() <= 0)
            continue;
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        gradient.setColorAt(0, mixColors(base, Qt::white, 0.18));
        gradient.setColorAt(1, base);
        painter.setBrush(gradient);
        // Short or thin bars get a smaller radius, as the corners may not exceed half a side: a
        // bar 2 high uses 1.
        const qreal radius = std::min({kBarCornerRadius, bar.height() / 2, bar.width() / 2});
        painter.drawPath(continuousRoundedRect(bar, radius));
    }

    // Slot labels, kept inside the widget at both ends.
    if (!m_values.isEmpty()) {
        painter.setPen(text);
        const qreal slot = plot.width() / m_values.size();
        for (int index : shownLabels()) {
            const QString label = m_labels.value(index);
            const qreal width = metrics.horizontalAdvance(label) + 1;
            qreal x = plot.left() + slot * (index + 0.5) - width / 2;
            x = std::clamp(x, plot.left(), qreal(this->width()) - width);
            painter.drawText(QRectF(x, plot.bottom() + 5, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                             label);
        }
    }
}

// ---- DSHeatmapGrid -----------------------------------------------------------

DSHeatmapGrid::DSHeatmapGrid(const Color& tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setFont(axisFont());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask for heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DSHeatmapGrid::setCells(const QList<QList<qint64>>& counts, const QStringList& rowLabels,
                             const QStringList& axisLabels)
{
    m_counts = counts;
    m_rowLabels = rowLabels;
    m_axisLabels = axisLabels;
    updateGeometry();
    update();
}

void DSHeatmapGrid::setTooltips(std::function<QString(int, int, qint64)> tooltip)
{
    // No repaint is needed, since the function is only called when a tooltip is requested.
    m_tooltip = std::move(tooltip);
}

qint64 DSHeatmapGrid::peak() const
{
    // Starts at 1 so that an empty or all-zero grid still gives a valid divisor.
    qint64 peak = 1;
    for (const auto& row : m_counts) {
        for (qint64 count : row)
            peak = std::max(peak, count);
    }
    return peak;
}

QColor DSHeatmapGrid::cellColor(int row, int column) const
{
    const QString appearance = appearanceName(this);
    // value() yields an empty row or 0 outside the grid, so missing cells get the empty colour.
    const qint64 count = m_counts.value(row).value(column);
    if (count <= 0)
        return Color::dsSubtleFill().resolved(appearance);
    QColor color = m_tint.resolved(appearance);
    // Multiplies the tint's own alpha, so a translucent tint stays translucent at the peak.
    color.setAlphaF(float(color.alphaF() * heatmapCellOpacity(count, peak())));
    return color;
}

qreal DSHeatmapGrid::labelHeight() const
{
    return std::ceil(QFontMetricsF(font()).height());
}

qreal DSHeatmapGrid::cellSide(qreal width) const
{
    // The first row sets the column count for the whole grid; without data 24 columns are assumed.
    const int columns = m_counts.isEmpty() ? 24 : int(m_counts.first().size());
    // One gap goes before each column, including the first. At a width of 360 with 24 columns, 360
    // - 14 - 72 leaves 274, so a cell is about 11.4 wide.
    const qreal room = width - kLabelColumn - kGridSpacing * columns;
    return std::max<qreal>(room / std::max(columns, 1), 2);
}

int DSHeatmapGrid::heightForWidth(int width) const
{
    const int rows = int(m_counts.size());
    const qreal side = cellSide(width);
    // Each row brings one gap below it, which puts the axis labels exactly where painting starts
    // them.
    return int(std::ceil(rows * side + rows * kGridSpacing + labelHeight()));
}

QSize DSHeatmapGrid::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QSize DSHeatmapGrid::minimumSizeHint() const
{
    return {200, heightForWidth(200)};
}

QRectF DSHeatmapGrid::cellRect(int row, int column) const
{
    const qreal side = cellSide(width());
    return QRectF(kLabelColumn + kGridSpacing + column * (side + kGridSpacing), row * (side + kGridSpacing), side,
                  side);
}

// Returns the column as x and the row as y, the reverse of the argument order of cellRect().
// Points in the gaps between cells give {-1, -1}.
QPoint DSHeatmapGrid::cellAt(const QPointF& point) const
{
    for (int row = 0; row < m_counts.size(); ++row) {
        for (int column = 0; column < m_counts[row].size(); ++column) {
            if (cellRect(row, column).contains(point))
                return {column, row};
        }
    }
    return {-1, -1};
}

QString DSHeatmapGrid::tooltipAt(const QPointF& point) const
{
    const QPoint cell = cellAt(point);
    if (cell.x() < 0 || !m_tooltip)
        return {};
    // The stored function receives row, column and count, in that order.
    return m_tooltip(cell.y(), cell.x(), m_counts[cell.y()][cell.x()]);
}

bool DSHeatmapGrid::event(QEvent* event)
{
    // The cell's rectangle is passed along so that the tip goes away once the pointer leaves that
    // cell. Over a gap, or with an empty text, a tip still showing is hidden.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tooltipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this,
                               cellRect(cellAt(help->pos()).y(), cellAt(help->pos()).x()).toRect());
        return true;
    }
    return QWidget::event(event);
}

void DSHeatmapGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    painter.setFont(font());
    const QColor text = Color::tertiaryLabelColor().resolved(appearance);
    const qreal side = cellSide(width());
    const qreal radius = std::min<qreal>(2, side / 2);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < m_counts.size(); ++row) {
        for (int column = 0; column < m_counts[row].size(); ++column) {
            painter.setBrush(cellColor(row, column));
            painter.drawPath(continuousRoundedRect(cellRect(row, column), radius));
        }
    }
    // Cells are drawn without a pen, so the text pen has to be set after them.
    painter.setPen(text);
    for (int row = 0; row < m_counts.size(); ++row) {
        const QRectF label(0, row * (side + kGridSpacing), kLabelColumn, side);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, m_rowLabels.value(row));
    }
    // The hour axis: the first label over the first cell, one in the middle
    // and one at the trailing edge.
    const qreal top = m_counts.size() * (side + kGridSpacing);
    const QRectF axis(kLabelColumn + kGridSpacing, top, width() - kLabelColumn - kGridSpacing, labelHeight());
    if (m_axisLabels.size() >= 1)
        painter.drawText(axis, Qt::AlignLeft | Qt::AlignTop, m_axisLabels[0]);
    if (m_axisLabels.size() >= 2)
        painter.drawText(axis, Qt::AlignHCenter | Qt::AlignTop, m_axisLabels[1]);
    if (m_axisLabels.size() >= 3)
        painter.drawText(axis, Qt::AlignRight | Qt::AlignTop, m_axisLabels[2]);
}

} // namespace pindra
