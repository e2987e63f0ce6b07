/*
 * Turns a QColor into the rgb and hsl text shown to a user, dropping fractions rather than
 * rounding them. Both text forms start from the same unit-range components, so they agree on the
 * colour they describe. The rgb path scales those to integers, while the hsl path goes through
 * hue, saturation and brightness first and then converts to lightness.
 */
#include "content/ColorStrings.h"

#include <QRgba64>

#include <algorithm>

namespace pindra {

namespace {

struct UnitRgb {
    double red;
    double green;
    double blue;
};

// Extended sRGB keeps its floats (they may leave 0...1); every other colour
// is read through its 16-bit sRGB form.
UnitRgb unitComponents(const QColor& color)
{
    if (color.spec() == QColor::ExtendedRgb)
        return {color.redF(), color.greenF(), color.blueF()};
    const QRgba64 rgb = color.rgba64();
    return {rgb.red() / 65535.0, rgb.green() / 65535.0, rgb.blue() / 65535.0};
}

} // namespace

RGBAComponents rgbaComponents(const QColor& color)
{
    const UnitRgb rgb = unitComponents(color);
    // The int casts cut toward zero, so a component of 0.5 gives 127.5 and is stored as 127.
    return {int(rgb.red * 255), int(rgb.green * 255), int(rgb.blue * 255), double(color.alphaF())};
}

QString rgbString(const QColor& color)
{
    const RGBAComponents c = rgbaComponents(color);
    return QStringLiteral("rgb(") + QString::number(c.red) + QStringLiteral(", ") + QString::number(c.green)
           + QStringLiteral(", ") + QString::number(c.blue) + u')';
}

QString hslString(const QColor& color)
{
    // Hue, saturation and brightness are computed here in doubles:
    // QColor::getHsvF rounds the hue to 0.01°, which turns 359.996° into 360°.
    const UnitRgb rgb = unitComponents(color);
    const double max = std::max({rgb.red, rgb.green, rgb.blue});
    const double min = std::min({rgb.red, rgb.green, rgb.blue});
    const double delta = max - min;

    double hueDegrees = 0;
    // A grey has no spread between its components, so it keeps hue 0 and avoids a division by
    // zero.
    if (delta > 0) {
        // Exact comparison works because max is a copy of one of the components; on a tie the
        // earlier branch wins.
        if (max == rgb.red)
            hueDegrees = (rgb.green - rgb.blue) / delta;
        else if (max == rgb.green)
            hueDegrees = 2 + (rgb.blue - rgb.red) / delta;
        else
            hueDegrees = 4 + (rgb.red - rgb.green) / delta;
        hueDegrees *= 60;
        if (hueDegrees < 0)
            hueDegrees += 360;
        // Adding 360 to a tiny negative hue can round to exactly 360, which must wrap to 0.
        if (hueDegrees >= 360)
            hueDegrees -= 360;
    }
    const double saturation = max > 0 ? delta / max : 0;
    const double brightness = max;

    const double lightness = (2 - saturation) * brightness * 0.5;
    double hslSaturation;
    // Black and white are split off because the divisors below would be zero for them.
    if (lightness == 0)
        hslSaturation = saturation;
    else if (lightness == 1)
        hslSaturation = 0;
    else if (lightness < 0.5)
        hslSaturation = saturation * brightness / (2 * lightness);
    else
        hslSaturation = saturation * brightness / (2 - 2 * lightness);

    // For red 1, green 0.502, blue 0 the hue is 30.12, saturation 1 and lightness 0.5, giving
    // "hsl(30°, 100%, 50%)".
    return QStringLiteral("hsl(") + QString::number(int(hueDegrees)) + QStringLiteral("°, ")
           + QString::number(int(hslSaturation * 100)) + QStringLiteral("%, ") + QString::number(int(lightness * 100))
           + QStringLiteral("%)");
}

} // namespace pindra
