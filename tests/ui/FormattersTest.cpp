/*
 * Pins down how colours and clock times are turned into numbers and text: byte channels survive
 * unchanged, fractions are cut rather than rounded, and alpha stays out of the rgb and hsl texts.
 */
#include "ui/Formatters.h"

#include <gtest/gtest.h>

#include <QRgba64>
#include <QTimeZone>

namespace pindra {
namespace {

TEST(ColourTextTest, ByteColoursGiveTheirBytesBack)
{
    // Red and green can never be equal here, as their sum is odd, so swapping them would show.
    // ASSERT ends the test at the first bad byte instead of reporting up to 256.
    for (int b = 0; b <= 255; ++b) {
        const RGBAComponents c = rgbaComponents(QColor(b, 255 - b, b / 2));
        ASSERT_EQ(c.red, b);
        ASSERT_EQ(c.green, 255 - b);
        ASSERT_EQ(c.blue, b / 2);
    }
}

TEST(ColourTextTest, FractionalComponentsAreTruncated)
{
    struct Case {
        float component;
        int expected;
    };
    // Scaled by 255, 0.5 gives 127.5, 0.999 gives 254.7 and 0.003 gives 0.77; rounding would turn
    // these into 128, 255 and 1.
    for (const Case& c : {Case{1.0f, 255}, Case{0.5f, 127}, Case{0.999f, 254}, Case{0.0f, 0}, Case{0.003f, 0}}) {
        SCOPED_TRACE(c.component);
        EXPECT_EQ(rgbaComponents(QColor::fromRgbF(c.component, 0, 0)).red, c.expected);
    }
    // Alpha keeps more than 8 bits: a byte would give 64/255 = 0.251, which is outside the
    // tolerance.
    EXPECT_NEAR(rgbaComponents(QColor::fromRgbF(1, 0, 0, 0.25f)).alpha, 0.25, 1e-4);
}

TEST(ColourTextTest, Texts)
{
    struct Case {
        QColor colour;
        QString rgb;
        QString hsl;
    };
    // Percentages are truncated too: (255, 192, 192) has a lightness of 87.6 and reads 87%.
    const std::vector<Case> cases = {
        {QColor(255, 255, 255), "rgb(255, 255, 255)", "hsl(0°, 0%, 100%)"},
        {QColor(0, 0, 0), "rgb(0, 0, 0)", "hsl(0°, 0%, 0%)"},
        {QColor(255, 0, 0), "rgb(255, 0, 0)", "hsl(0°, 100%, 50%)"},
        {QColor(128, 128, 128), "rgb(128, 128, 128)", "hsl(0°, 0%, 50%)"},
        {QColor(255, 128, 0), "rgb(255, 128, 0)", "hsl(30°, 100%, 50%)"},
        {QColor(0, 0, 128), "rgb(0, 0, 128)", "hsl(240°, 100%, 25%)"},
        {QColor(255, 192, 192), "rgb(255, 192, 192)", "hsl(0°, 100%, 87%)"},
        {QColor(40, 160, 100), "rgb(40, 160, 100)", "hsl(150°, 60%, 39%)"},
        // Other colour models are read through sRGB.
        {QColor::fromHsv(120, 255, 255), "rgb(0, 255, 0)", "hsl(120°, 100%, 50%)"},
        // Near a full turn the hue is truncated, never rounded up to 360.
        {QColor(255, 0, 1), "rgb(255, 0, 1)", "hsl(359°, 100%, 50%)"},
        {QColor::fromRgba64(65535, 0, 1), "rgb(255, 0, 0)", "hsl(359°, 100%, 50%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb.toStdString());
        EXPECT_EQ(rgbString(c.colour), c.rgb);
        EXPECT_EQ(hslString(c.colour), c.hsl);

        // Neither text has an alpha part, so 30% opacity must change nothing.
        QColor translucent = c.colour;
        translucent.setAlphaF(0.3f);
        EXPECT_EQ(rgbString(translucent), c.rgb);
        EXPECT_EQ(hslString(translucent), c.hsl);
    }
}

TEST(ClockTimeTest, ShortTimeOfTheLocale)
{
    // The 30 seconds must be dropped, not rounded up to 15:43.
    const QDateTime afternoon(QDate(2024, 3, 15), QTime(15, 42, 30));
    QString english = formatClockTime(afternoon, QLocale(QStringLiteral("en_US")));
    english.replace(QChar(0x202F), u' '); // newer locale data puts a narrow blank before PM
    EXPECT_EQ(english, "3:42 PM");
    EXPECT_EQ(formatClockTime(afternoon, QLocale(QStringLiteral("de_DE"))), "15:42");
}

} // namespace
} // namespace pindra
