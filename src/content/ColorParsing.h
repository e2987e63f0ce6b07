#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace pindra {

// A colour read from text: sRGB components and alpha, each in 0...1.
struct ColorValue {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const ColorValue&) const = default;
    QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }
};

struct RGBComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
};

struct LabComponents {
    double L = 0;
    double a = 0;
    double b = 0;
};

struct NamedColor {
    const char* name;
    std::uint32_t rgb; // 0xRRGGBB
};

struct NamedColorLab {
    QString name;
    double L;
    double a;
    double b;
};

// The CSS named colours without their synonyms, in keyword order.
const std::array<NamedColor, 139>& namedColors();
// The same rows in CIELAB; built once on first use.
const std::array<NamedColorLab, 139>& namedColorsLab();

// Hexadecimal ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "#" optional) or
// functional ("rgb(...)", "rgba(...)", "hsl(...)", "hsla(...)") colour text.
std::optional<ColorValue> parseColor(const QString& text);

// "#RRGGBB"; alpha is not written.
QString hexString(double red, double green, double blue);
QString nearestColorName(double red, double green, double blue);
LabComponents rgbToLab(double red, double green, double blue);
RGBComponents hslToRGB(double hue, double saturation, double lightness);

// The title of a colour clip: "Red · #FF0000", or the upper-cased text when
// it is no colour.
QString colorLabel(const QString& content);

} // namespace pindra
