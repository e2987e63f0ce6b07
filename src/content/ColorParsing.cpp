/*
 * Reads colours written as hex digits or in rgb()/hsl() notation and gives them a readable name.
 * Parsing normalises the text, picks one of the two notations and delivers red, green, blue and
 * alpha as fractions from 0 to 1. For the name, the colour is converted to Lab and compared with a
 * fixed table of named colours, converted once by the same function. The label joins that name
 * with the text as the user wrote it, in capitals. Text that is no colour gives an empty result
 * from the parser, and the label is then just the text.
 */
#include "content/ColorParsing.h"

#include <QStringList>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace pindra {

// Values are 0xRRGGBB, without alpha. The row count is part of the type here and in
// namedColorsLab(), so both must change together when a colour is added; with too few rows the
// array would end in value-initialised entries.
const std::array<NamedColor, 139>& namedColors()
{
    static const std::array<NamedColor, 139> table{{
        {"Alice Blue", 0xF0F8FF},
        {"Antique White", 0xFAEBD7},
        {"Aqua", 0x00FFFF},
        {"Aquamarine", 0x7FFFD4},
        {"Azure", 0xF0FFFF},
        {"Beige", 0xF5F5DC},
        {"Bisque", 0xFFE4C4},
        {"Black", 0x000000},
        {"Blanched Almond", 0xFFEBCD},
        {"Blue", 0x0000FF},
        {"Blue Violet", 0x8A2BE2},
        {"Brown", 0xA52A2A},
        {"Burlywood", 0xDEB887},
        {"Cadet Blue", 0x5F9EA0},
        {"Chartreuse", 0x7FFF00},
        {"Chocolate", 0xD2691E},
        {"Coral", 0xFF7F50},
        {"Cornflower Blue", 0x6495ED},
        {"Cornsilk", 0xFFF8DC},
        {"Crimson", 0xDC143C},
        {"Dark Blue", 0x00008B},
        {"Dark Cyan", 0x008B8B},
        {"Dark Goldenrod", 0xB8860B},
        {"Dark Gray", 0xA9A9A9},
        {"Dark Green", 0x006400},
        {"Dark Khaki", 0xBDB76B},
        {"Dark Magenta", 0x8B008B},
        {"Dark Olive Green", 0x556B2F},
        {"Dark Orange", 0xFF8C00},
        {"Dark Orchid", 0x9932CC},
        {"Dark Red", 0x8B0000},
        {"Dark Salmon", 0xE9967A},
        {"Dark Sea Green", 0x8FBC8F},
        {"Dark Slate Blue", 0x483D8B},
        {"Dark Slate Gray", 0x2F4F4F},
        {"Dark Turquoise", 0x00CED1},
        {"Dark Violet", 0x9400D3},
        {"Deep Pink", 0xFF1493},
        {"Deep Sky Blue", 0x00BFFF},
        {"Dim Gray", 0x696969},
        {"Dodger Blue", 0x1E90FF},
        {"Firebrick", 0xB22222},
        {"Floral White", 0xFFFAF0},
        {"Forest Green", 0x228B22},
        {"Fuchsia", 0xFF00FF},
        {"Gainsboro", 0xDCDCDC},
        {"Ghost White", 0xF8F8FF},
        {"Gold", 0xFFD700},
        {"Goldenrod", 0xDAA520},
        {"Gray", 0x808080},
        {"Green", 0x008000},
        {"Green Yellow", 0xADFF2F},
        {"Honeydew", 0xF0FFF0},
        {"Hot Pink", 0xFF69B4},
        {"Indian Red", 0xCD5C5C},
        {"Indigo", 0x4B0082},
        {"Ivory", 0xFFFFF0},
        {"Khaki", 0xF0E68C},
        {"Lavender", 0xE6E6FA},
        {"Lavender Blush", 0xFFF0F5},
        {"Lawn Green", 0x7CFC00},
        {"Lemon Chiffon", 0xFFFACD},
        {"Light Blue", 0xADD8E6},
        {"Light Coral", 0xF08080},
        {"Light Cyan", 0xE0FFFF},
        {"Light Goldenrod", 0xFAFAD2},
        {"Light Gray", 0xD3D3D3},
        {"Light Green", 0x90EE90},
        {"Light Pink", 0xFFB6C1},
        {"Light Salmon", 0xFFA07A},
        {"Light Sea Green", 0x20B2AA},
        {"Light Sky Blue", 0x87CEFA},
        {"Light Slate Gray", 0x778899},
        {"Light Steel Blue", 0xB0C4DE},
        {"Light Yellow", 0xFFFFE0},
        {"Lime", 0x00FF00},
        {"Lime Green", 0x32CD32},
        {"Linen", 0xFAF0E6},
        {"Maroon", 0x800000},
        {"Medium Aquamarine", 0x66CDAA},
        {"Medium Blue", 0x0000CD},
        {"Medium Orchid", 0xBA55D3},
        {"Medium Purple", 0x9370DB},
        {"Medium Sea Green", 0x3CB371},
        {"Medium Slate Blue", 0x7B68EE},
        {"Medium Spring Green", 0x00FA9A},
        {"Medium Turquoise", 0x48D1CC},
        {"Medium Violet Red", 0xC71585},
        {"Midnight Blue", 0x191970},
        {"Mint Cream", 0xF5FFFA},
        {"Misty Rose", 0xFFE4E1},
        {"Moccasin", 0xFFE4B5},
        {"Navajo White", 0xFFDEAD},
        {"Navy", 0x000080},
        {"Old Lace", 0xFDF5E6},
        {"Olive", 0x808000},
        {"Olive Drab", 0x6B8E23},
        {"Orange", 0xFFA500},
        {"Orange Red", 0xFF4500},
        {"Orchid", 0xDA70D6},
        {"Pale Goldenrod", 0xEEE8AA},
        {"Pale Green", 0x98FB98},
        {"Pale Turquoise", 0xAFEEEE},
        {"Pale Violet Red", 0xDB7093},
        {"Papaya Whip", 0xFFEFD5},
        {"Peach Puff", 0xFFDAB9},
        {"Peru", 0xCD853F},
        {"Pink", 0xFFC0CB},
        {"Plum", 0xDDA0DD},
        {"Powder Blue", 0xB0E0E6},
        {"Purple", 0x800080},
        {"Rebecca Purple", 0x663399},
        {"Red", 0xFF0000},
        {"Rosy Brown", 0xBC8F8F},
        {"Royal Blue", 0x4169E1},
        {"Saddle Brown", 0x8B4513},
        {"Salmon", 0xFA8072},
        {"Sandy Brown", 0xF4A460},
        {"Sea Green", 0x2E8B57},
        {"Seashell", 0xFFF5EE},
        {"Sienna", 0xA0522D},
        {"Silver", 0xC0C0C0},
        {"Sky Blue", 0x87CEEB},
        {"Slate Blue", 0x6A5ACD},
        {"Slate Gray", 0x708090},
        {"Snow", 0xFFFAFA},
        {"Spring Green", 0x00FF7F},
        {"Steel Blue", 0x4682B4},
        {"Tan", 0xD2B48C},
        {"Teal", 0x008080},
        {"Thistle", 0xD8BFD8},
        {"Tomato", 0xFF6347},
        {"Turquoise", 0x40E0D0},
        {"Violet", 0xEE82EE},
        {"Wheat", 0xF5DEB3},
        {"White", 0xFFFFFF},
        {"White Smoke", 0xF5F5F5},
        {"Yellow", 0xFFFF00},
        {"Yellow Green", 0x9ACD32},
    }};
    return table;
}

const std::array<NamedColorLab, 139>& namedColorsLab()
{
    // A function-local static is initialised once, thread-safely.
    static const std::array<NamedColorLab, 139> table = [] {
        std::array<NamedColorLab, 139> rows;
        const auto& named = namedColors();
        for (std::size_t i = 0; i < named.size(); ++i) {
            // Each channel is shifted down to the low byte and scaled to 0..1: 0xFF7F50 gives 255,
            // 127 and 80, each divided by 255.
            const std::uint32_t v = named[i].rgb;
            const LabComponents lab = rgbToLab(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0,
                                               (v & 0xFF) / 255.0);
            rows[i] = {QString::fromLatin1(named[i].name), lab.L, lab.a, lab.b};
        }
        return rows;
    }();
    return table;
}

namespace {

// The C library's text-to-double reading, independent of the process locale
// (QCoreApplication sets LC_NUMERIC from the environment).
std::optional<double> readDouble(const QString& text)
{
    // strtod skips leading white space by itself, so it is refused here to make the whole text
    // count.
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    // Created on the first call and kept for the life of the process, so reading a number does not
    // build a locale each time.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toUtf8();
    // A zero byte would end the C string early and hide whatever follows it.
    if (bytes.contains('\0'))
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // Fails when nothing was read or something is left over, as in "12px". Words such as "nan" and
    // "inf" are valid to strtod and do get through; clampUnit() deals with them at the end.
    if (end == bytes.constData() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

// Reads hexadecimal digits with the optional sign of the standard unsigned
// conversion ("+12345" is 0x12345).
std::optional<std::uint32_t> readHex(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    // A sign with no digits after it is not a number.
    if (text.isEmpty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (QChar c : text) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return std::nullopt;
        // Does not check for overflow: it relies on parseHex() passing at most eight characters,
        // which just fill 32 bits.
        value = value * 16 + std::uint32_t(digit);
    }
    // An unsigned number takes a minus sign only on zero.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

// Limits a component to 0..1. NaN needs its own test, since every comparison with it is false and
// it would otherwise be returned unchanged.
double clampUnit(double value)
{
    if (std::isnan(value) || value < 0)
        return 0;
    return value > 1 ? 1 : value;
}

// The "#" is optional, so a plain word made of hex digits, such as "facade", is a colour too.
std::optional<ColorValue> parseHex(QString s)
{
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    // Short forms stand for doubled digits: "f80" becomes "ff8800", and a fourth digit becomes the
    // alpha pair.
    if (s.size() == 3 || s.size() == 4) {
        QString doubled;
        for (QChar c : s)
            doubled += QString(2, c);
        s = doubled;
    }
    if (s.size() != 6 && s.size() != 8)
        return std::nullopt;
    const auto number = readHex(s);
    if (!number)
        return std::nullopt;
    // Brings both lengths to the layout RRGGBBAA. Six digits are moved up a byte and made opaque,
    // so 0xFF8800 becomes 0xFF8800FF; with eight digits, "ff000080" has an alpha of 128/255, about
    // 0.5.
    const std::uint32_t v = s.size() == 6 ? (*number << 8) | 0xFF : *number;
    return ColorValue{((v >> 24) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0,
                      (v & 0xFF) / 255.0};
}

// Expects trimmed, lower-case text that starts with "rgb" or "hsl", as parseColor() ensures. What
// stands between that prefix and the first "(", such as the "a" of "rgba", is not looked at.
std::optional<ColorValue> parseFunctional(const QString& s)
{
    const qsizetype open = s.indexOf(u'(');
    const qsizetype close = s.lastIndexOf(u')');
    if (open < 0 || close < 0 || close <= open)
        return std::nullopt;
    QStringList pieces;
    QString current;
    for (QChar c : QStringView(s).sliced(open + 1, close - open - 1)) {
        // Commas, spaces and slashes all separate, and empty pieces are dropped, so "255, 0, 0"
        // and "255 0 0 / 50%" are split by the same loop.
        if (c == u',' || c == u' ' || c == u'/') {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    if (pieces.size() < 3)
        return std::nullopt;

    // Strips the units only for reading the number. The piece itself keeps its "%", which the code
    // below still needs to choose the scale.
    auto readPiece = [](const QString& piece) {
        QString rest = piece;
        rest.remove(u'%');
        rest.remove(QStringLiteral("deg"));
        return readDouble(rest);
    };
    double numbers[3];
    for (int i = 0; i < 3; ++i) {
        const auto value = readPiece(pieces[i]);
        if (!value)
            return std::nullopt;
        numbers[i] = *value;
    }
    double alpha = 1;
    // Alpha is optional and lenient: a missing or unreadable fourth piece leaves it at 1, whereas
    // an unreadable channel rejects the whole colour. Both "50%" and "0.5" give 0.5.
    if (pieces.size() >= 4) {
        if (const auto value = readPiece(pieces[3]))
            alpha = pieces[3].endsWith(u'%') ? *value / 100 : *value;
    }

    ColorValue color;
    if (s.startsWith(QStringLiteral("rgb"))) {
        // The scale is chosen for each channel separately, so "rgb(50%, 51, 0)" gives 0.5, 0.2 and
        // 0.
        auto channel = [&](int i) { return pieces[i].endsWith(u'%') ? numbers[i] / 100 : numbers[i] / 255; };
        color = {channel(0), channel(1), channel(2), alpha};
    } else {
        // Saturation and lightness are taken as percentages with or without the sign; the hue is
        // in degrees.
        const RGBComponents rgb = hslToRGB(numbers[0], numbers[1] / 100, numbers[2] / 100);
        color = {rgb.red, rgb.green, rgb.blue, alpha};
    }
    // Out-of-range input is limited rather than refused: a channel of 300 is 1.18 before this step
    // and 1 after it.
    return ColorValue{clampUnit(color.red), clampUnit(color.green), clampUnit(color.blue), clampUnit(color.alpha)};
}

} // namespace

// Trims and lower-cases once, so the parsers only have to know lower-case prefixes and units.
std::optional<ColorValue> parseColor(const QString& text)
{
    const QString s = text.trimmed().toLower();
    if (s.startsWith(QStringLiteral("rgb")) || s.startsWith(QStringLiteral("hsl")))
        return parseFunctional(s);
    return parseHex(s);
}

// Expects components in 0..1, as parseColor() returns them; a larger one would print more than two
// digits. Rounding goes to the nearest byte, so (1, 0.5, 0) gives "#FF8000". Alpha is not part of
// the result.
QString hexString(double red, double green, double blue)
{
    auto byte = [](double c) { return int(std::round(c * 255)); };
    return QString::asprintf("#%02X%02X%02X", byte(red), byte(green), byte(blue));
}

RGBComponents hslToRGB(double hue, double saturation, double lightness)
{
    // fmod keeps the sign of its first argument, so a turn is added and the remainder taken again:
    // -30 becomes 330, and 750 becomes 30. The result is a fraction of a full turn, below 1.
    const double h = std::fmod(std::fmod(hue, 360) + 360, 360) / 360;
    // Written as a negation so that NaN also ends up here, as grey, along with zero and negative
    // saturation.
    if (!(saturation > 0))
        return {lightness, lightness, lightness};
    // q is the highest and p the lowest channel value, equally far from the lightness. For
    // saturation 1 and lightness 0.25, q is 0.5 and p is 0.
    const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    // Gives one channel from its place on the colour wheel: it rises from p to q in the first
    // sixth, stays at q up to one half, falls back by two thirds and then rests at p. One
    // correction by a full turn is enough, because t is at most a third outside the range of h.
    auto component = [&](double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 1.0 / 2)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return {component(h + 1.0 / 3), component(h), component(h - 1.0 / 3)};
}

LabComponents rgbToLab(double red, double green, double blue)
{
    // Undoes the sRGB transfer curve first, since the matrix below holds only for linear light.
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double r = linear(red);
    const double g = linear(green);
    const double b = linear(blue);
    // X and Z are divided by the white point's values and Y by an implied 1, so white comes out
    // with L = 100 and with a and b close to 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // A cube root with a straight line near zero, where the root would be too steep. At 0 it gives
    // 16/116, which makes L exactly the 0 expected for black, up to rounding.
    auto f = [](double t) { return t > 0.008856 ? std::pow(t, 1.0 / 3) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Lab is used because distances in it follow perceived difference better than distances in RGB do.
// NaN input would match no row and give an empty name.
QString nearestColorName(double red, double green, double blue)
{
    const LabComponents lab = rgbToLab(red, green, blue);
    double best = std::numeric_limits<double>::infinity();
    QString name;
    for (const NamedColorLab& row : namedColorsLab()) {
        const double dL = lab.L - row.L;
        const double da = lab.a - row.a;
        const double db = lab.b - row.b;
        // The squared distance orders the rows just as its root would, so the root is left out. On
        // a tie the earlier row stays.
        const double distance = dL * dL + da * da + db * db;
        if (distance < best) {
            best = distance;
            name = row.name;
        }
    }
    return name;
}

// " #ff6347 " becomes "Tomato · #FF6347". The name ignores alpha, so "#ff634780" is Tomato too,
// while the text after the dot still shows all eight digits.
QString colorLabel(const QString& content)
{
    const QString upper = content.trimmed().toUpper();
    const auto color = parseColor(content);
    if (!color)
        return upper;
    return nearestColorName(color->red, color->green, color->blue) + QStringLiteral(" \u00B7 ") + upper;
}

} // namespace pindra
