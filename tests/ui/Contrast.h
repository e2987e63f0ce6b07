#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pindra::test {

// The WCAG contrast between two opaque colours, from 1 to 21.
inline double relativeLuminance(const QColor& color)
{
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of text as it was drawn in `area` of `image` against the
// area's most common colour, its background. Small glyphs come out lighter
// than their colour: the ink is the mean of the strongest third of the
// glyphs' pixels, the strokes' cores as a reader sees them, not the one
// darkest pixel.
inline double renderedContrast(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    const QColor ground = QColor::fromRgb(background);
    QList<double> ink;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(QColor::fromRgb(it.key()), ground);
        if (ratio > 1.2) {
            for (int i = 0; i < it.value(); ++i)
                ink.append(ratio);
        }
    }
    if (ink.isEmpty())
        return 1;
    std::sort(ink.begin(), ink.end(), std::greater<double>());
    const qsizetype core = std::max<qsizetype>(1, ink.size() / 3);
    double sum = 0;
    for (qsizetype i = 0; i < core; ++i)
        sum += ink.at(i);
    return sum / double(core);
}

} // namespace pindra::test
