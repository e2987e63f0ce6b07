/*
 * Checks the way from colour text to a label: parsing hex and CSS-like functions, converting HSL
 * to RGB and RGB to Lab, finding the nearest named colour and formatting the result. Components
 * are fractions from 0 to 1 throughout, so byte values are divided by 255 before they are
 * compared. Computed values are compared within a tolerance, names and hex strings exactly. The
 * table of named colours is itself checked against Qt's colour keywords.
 */
#include "content/ColorParsing.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QSet>

#include <cmath>

using namespace pindra;

namespace {

// An expected value of nullopt means that the text must be rejected.
struct ColorCase {
    const char* text;
    std::optional<ColorValue> expected;
};

ColorValue bytes(int r, int g, int b, int a = 255)
{
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

// The tolerance is far below one byte step of about 0.004, so a value off by a single step still
// fails.
void expectNear(const ColorValue& actual, const ColorValue& expected, const char* text)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-9) << text;
    EXPECT_NEAR(actual.green, expected.green, 1e-9) << text;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9) << text;
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-9) << text;
}

} // namespace

TEST(ColorParsingTest, parsesHexadecimalAndFunctionalForms)
{
    const ColorValue red{1, 0, 0, 1};
    const ColorValue green{0, 1, 0, 1};
    // Short hex doubles each digit, so "#fff8" has alpha 0x88, and the "#" is optional, which
    // makes words like "bed" colours. Components outside the range are clamped: rgb(300, -5, 0) is
    // pure red. Hues wrap around, so -240 equals 120 and gives green. An unreadable alpha, as in
    // rgb(1, 2, 3, x), leaves the colour opaque, while an unreadable component such as "0x)"
    // rejects the text.
    const ColorCase cases[] = {
        {"#FFF", bytes(255, 255, 255)},
        {"fff", bytes(255, 255, 255)},
        {" #ffffff \n", bytes(255, 255, 255)},
        {"#fff8", bytes(255, 255, 255, 0x88)},
        {"#11223344", bytes(0x11, 0x22, 0x33, 0x44)},
        {"bed", bytes(0xBB, 0xEE, 0xDD)},
        {"cafe", bytes(0xCC, 0xAA, 0xFF, 0xEE)},
        {"#+12345", bytes(0x01, 0x23, 0x45)},
        {"#12345", std::nullopt},
        {"#ggg", std::nullopt},
        {"##fff", std::nullopt},
        {"", std::nullopt},
        {"paper", std::nullopt},
        {"rgb(255, 0, 0)", red},
        {"RGB(100%, 0%, 0%)", red},
        {"rgb(255 0 0)", red},
        {"rgba(255,0,0,0.5)", ColorValue{1, 0, 0, 0.5}},
        {"rgb(255 0 0 / 50%)", ColorValue{1, 0, 0, 0.5}},
        {"rgb(300, -5, 0)", red},
        {"rgb(255, 0)", std::nullopt},
        {"rgb 255 0 0", std::nullopt},
        {"rgb)1,2,3(", std::nullopt},
        {"rgb(1,\t2, 3)", std::nullopt},
        {"rgb(1, 2, 3, x)", bytes(1, 2, 3)},
        {"rgb(0, 0, 0, 2)", ColorValue{0, 0, 0, 1}},
        {"rgb(nan, 0, 0)", ColorValue{0, 0, 0, 1}},
        {"rgb(2.55e2, 0, 0)", red},
        {"rgb(255, 0, 0x)", std::nullopt},
        {"hsl(120, 100%, 50%)", green},
        {"hsl(120deg 100 50)", green},
        {"hsl(-240, 100%, 50%)", green},
        {"hsla(120, 100%, 50%, 25%)", ColorValue{0, 1, 0, 0.25}},
        {"hsl(0, 0%, 50%)", ColorValue{0.5, 0.5, 0.5, 1}},
        {"hsv(1, 2, 3)", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto actual = parseColor(QString::fromUtf8(c.text));
        // Must stop the test on a mismatch, because the comparison below dereferences both
        // optionals.
        ASSERT_EQ(actual.has_value(), c.expected.has_value()) << c.text;
        if (actual)
            expectNear(*actual, *c.expected, c.text);
    }
}

TEST(ColorParsingTest, hslToRGBFollowsTheCssConversion)
{
    // A hue of 780 wraps to 60, yellow. For 210, 0.5, 0.25 the chroma is 0.5 * 0.5 = 0.25 and the
    // offset 0.25 - 0.125 = 0.125. Halfway through its sector the middle component is 0.125, so
    // the result is 0.125, 0.25, 0.375. With saturation 0 the hue has no effect.
    const struct {
        double h, s, l;
        RGBComponents expected;
    } cases[] = {
        {0, 1, 0.5, {1, 0, 0}},        {240, 1, 0.5, {0, 0, 1}},
        {720 + 60, 1, 0.5, {1, 1, 0}}, {210, 0.5, 0.25, {0.125, 0.25, 0.375}},
        {30, 1, 0.75, {1, 0.75, 0.5}}, {90, 0, 0.3, {0.3, 0.3, 0.3}},
    };
    for (const auto& c : cases) {
        const RGBComponents rgb = hslToRGB(c.h, c.s, c.l);
        EXPECT_NEAR(rgb.red, c.expected.red, 1e-12) << c.h;
        EXPECT_NEAR(rgb.green, c.expected.green, 1e-12) << c.h;
        EXPECT_NEAR(rgb.blue, c.expected.blue, 1e-12) << c.h;
    }
}

TEST(ColorParsingTest, rgbToLabUsesD65)
{
    const LabComponents white = rgbToLab(1, 1, 1);
    // The four-digit matrix puts white slightly off the neutral axis.
    EXPECT_NEAR(white.L, 100, 0.05);
    EXPECT_NEAR(white.a, 0, 0.05);
    EXPECT_NEAR(white.b, 0, 0.05);
    const LabComponents red = rgbToLab(1, 0, 0);
    EXPECT_NEAR(red.L, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.05);
    EXPECT_NEAR(red.b, 67.20, 0.05);
    // The linear segment of f below 0.008856.
    const LabComponents nearBlack = rgbToLab(0.01, 0.01, 0.01);
    // For a grey, Y equals the linearised component, here 0.01 / 12.92 or about 0.00077. That is
    // below the limit, so the linear formula applies and L comes out near 0.7.
    EXPECT_NEAR(nearBlack.L, 116 * (7.787 * (0.01 / 12.92) + 16.0 / 116) - 16, 1e-9);
}

TEST(ColorParsingTest, namedColorsMatchTheirCssKeywords)
{
    const auto& table = namedColors();
    QSet<std::uint32_t> values;
    QString previousKeyword;
    for (const NamedColor& row : table) {
        QString keyword = QString::fromLatin1(row.name).toLower().remove(u' ');
        // This row's name is shorter than its CSS keyword, so the missing part is added before
        // sorting and lookup.
        if (keyword == QLatin1String("lightgoldenrod"))
            keyword += QLatin1String("yellow");
        // Strictly less, so the check covers duplicates as well as alphabetical order. The empty
        // start value sorts before the first keyword.
        EXPECT_LT(previousKeyword, keyword) << row.name;
        previousKeyword = keyword;
        values.insert(row.rgb);
        const QColor css = QColor::fromString(keyword);
        // A keyword that Qt does not know is accepted for rebeccapurple alone, so a misspelt name
        // in the table cannot slip through.
        if (css.isValid())
            EXPECT_EQ(css.rgb() & 0xFFFFFF, row.rgb) << row.name;
        else
            EXPECT_EQ(keyword, QLatin1String("rebeccapurple"));
    }
    // Counts distinct values, since keywords that share a colour collapse in the set.
    EXPECT_EQ(values.size(), 139);
    EXPECT_EQ(namedColorsLab()[23].name, QStringLiteral("Dark Gray"));
}

TEST(ColorParsingTest, namesTheNearestColor)
{
    EXPECT_EQ(nearestColorName(1, 0, 0), QStringLiteral("Red"));
    // CSS has two keywords for this value, aqua and cyan, and the result must be stable.
    EXPECT_EQ(nearestColorName(0, 1, 1), QStringLiteral("Aqua"));
    EXPECT_EQ(nearestColorName(0xA9 / 255.0, 0xA9 / 255.0, 0xA9 / 255.0), QStringLiteral("Dark Gray"));
    EXPECT_EQ(nearestColorName(0xFE / 255.0, 0x01 / 255.0, 0.0), QStringLiteral("Red"));
    // A NaN component has no nearest colour and gives an empty name instead of an arbitrary row.
    EXPECT_EQ(nearestColorName(std::nan(""), 0, 0), QString());
}

TEST(ColorParsingTest, formatsHexAndLabels)
{
    // 0.5 * 255 is 127.5 and rounds up to 128, which is 80 in hex. Cutting off the fraction would
    // give 7F.
    EXPECT_EQ(hexString(1, 0.5, 0), QStringLiteral("#FF8000"));
    EXPECT_EQ(hexString(0, 1.0 / 255, 254.0 / 255), QStringLiteral("#0001FE"));
    EXPECT_EQ(colorLabel(QStringLiteral(" #ff0000 ")), QStringLiteral("Red \u00B7 #FF0000"));
    // Text that is no colour is still given a label, its own text in upper case.
    EXPECT_EQ(colorLabel(QStringLiteral("paper")), QStringLiteral("PAPER"));
}
