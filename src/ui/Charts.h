#pragma once

#include "ui/DesignTokens.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace pindra {

// The value axis of a bar chart: round steps (1, 2 or 5 times a power of
// ten, at least 1) from 0 up to the first step at or above the largest value.
struct ChartAxis {
    double step = 1;
    double top = 1;
    QList<double> ticks; // from 0 up to `top`

    bool operator==(const ChartAxis&) const = default;
};
ChartAxis automaticChartAxis(double largest, int maxSteps = 4);

// Which of `count` slots of `slotWidth` get a label `labelWidth` wide: every
// n-th one, counted back from the last, so labels never touch.
QList<int> chartLabelIndexes(int count, qreal slotWidth, qreal labelWidth, qreal gap = 8);

// The opacity of a heat-map cell: 0 when empty (it takes the subtle fill),
// else 0.2 + 0.8 × count ÷ peak, so the busiest cell is opaque.
double heatmapCellOpacity(qint64 count, qint64 peak);

// Vertical bars over equal slots with an automatic value axis on the leading
// side and every label of the slots that fits below them. A bar of 0 draws
// nothing but keeps its slot.
class DSBarChart : public QWidget {
    Q_OBJECT

public:
    explicit DSBarChart(const Color& tint, QWidget* parent = nullptr);

    void setBars(const QList<double>& values, const QStringList& labels);
    const QList<double>& values() const { return m_values; }
    ChartAxis axis() const;
    // The frames of the bars in widget coordinates (empty ones too).
    QList<QRectF> barRects() const;
    // Indexes of the slots whose label is drawn.
    QList<int> shownLabels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF plotRect() const;
    qreal axisWidth() const;

    Color m_tint;
    QList<double> m_values;
    QStringList m_labels;
};

// A grid of rows by columns of square cells, each row led by a short label,
// with labels under the first, middle and last columns. Cells of 0 take the
// subtle fill, the others the tint at their heat-map opacity.
class DSHeatmapGrid : public QWidget {
    Q_OBJECT

public:
    explicit DSHeatmapGrid(const Color& tint, QWidget* parent = nullptr);

    void setCells(const QList<QList<qint64>>& counts, const QStringList& rowLabels, const QStringList& axisLabels);
    // The hover text of a cell (row, column).
    void setTooltips(std::function<QString(int, int, qint64)> tooltip);

    qint64 peak() const;
    QColor cellColor(int row, int column) const;
    QRectF cellRect(int row, int column) const;
    // The cell under a point, or (-1, -1).
    QPoint cellAt(const QPointF& point) const;
    QString tooltipAt(const QPointF& point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    qreal cellSide(qreal width) const;
    qreal labelHeight() const;

    Color m_tint;
    QList<QList<qint64>> m_counts;
    QStringList m_rowLabels;
    QStringList m_axisLabels;
    std::function<QString(int, int, qint64)> m_tooltip;
};

} // namespace pindra
