#pragma once

#include <QColor>
#include <QString>

namespace pindra {

// Components of an sRGB colour: red, green and blue as 0...255, truncated.
struct RGBAComponents {
    int red = 0;
    int green = 0;
    int blue = 0;
    double alpha = 1.0;
};

RGBAComponents rgbaComponents(const QColor& color);
// "rgb(255, 128, 0)"; alpha is not shown.
QString rgbString(const QColor& color);
// "hsl(0°, 100%, 50%)", each number truncated.
QString hslString(const QColor& color);

} // namespace pindra
