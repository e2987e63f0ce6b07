#include "ui/Formatters.h"

#include <gtest/gtest.h>

#include <QRgba64>
#include <QTimeZone>

namespace pindra {
namespace {

TEST(ColourTextTest, ByteColoursGiveTheirBytesBack)
{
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
    for (const Case& c : {Case{1.0f, 255}, Case{0.5f, 127}, Case{0.999f, 254}, Case{0.0f, 0}, Case{0.003f, 0}}) {
        SCOPED_TRACE(c.component);
        EXPECT_EQ(rgbaComponents(QColor::fromRgbF(c.component, 0, 0)).red, c.expected);
    }
    EXPECT_NEAR(rgbaComponents(QColor::fromRgbF(1, 0, 0, 0.25f)).alpha, 0.25, 1e-4);
}

TEST(ColourTextTest, Texts)
{
    struct Case {
        QColor colour;
        QString rgb;
        QString hsl;
    };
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

        QColor translucent = c.colour;
        translucent.setAlphaF(0.3f);
        EXPECT_EQ(rgbString(translucent), c.rgb);
        EXPECT_EQ(hslString(translucent), c.hsl);
    }
}

TEST(RelativeTimeTest, LargestWholeUnit)
{
    const QDateTime reference(QDate(2024, 3, 15), QTime(12, 0), QTimeZone::utc());
    auto at = [](int y, int m, int d, int h, int min, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), QTimeZone::utc());
    };
    struct Case {
        QDateTime date;
        QString expected;
    };
    const std::vector<Case> cases = {
        {reference, "0 sec. ago"},
        {reference.addMSecs(500), "0 sec. ago"},
        {reference.addSecs(-5), "5 sec. ago"},
        {reference.addSecs(-59), "59 sec. ago"},
        {reference.addSecs(-60), "1 min. ago"},
        {reference.addSecs(-5 * 60 - 59), "5 min. ago"},
        {reference.addSecs(-2 * 3600), "2 hr. ago"},
        {reference.addSecs(-(23 * 3600 + 59 * 60)), "23 hr. ago"},
        {reference.addDays(-1), "1 day ago"},
        {reference.addDays(-3), "3 days ago"},
        {reference.addDays(-14), "2 wk. ago"},
        // 29 days, one second short of a calendar month.
        {at(2024, 2, 15, 12, 0, 1), "4 wk. ago"},
        {at(2024, 2, 15, 12, 0), "1 mo. ago"},
        {at(2023, 12, 15, 12, 0), "3 mo. ago"},
        {at(2023, 3, 15, 12, 0), "1 yr. ago"},
        {at(2021, 3, 16, 12, 0), "2 yr. ago"},
        {reference.addMSecs(1500), "in 1 sec."},
        {reference.addSecs(5 * 60), "in 5 min."},
        {reference.addDays(1), "in 1 day"},
        {reference.addDays(2), "in 2 days"},
        {reference.addDays(21), "in 3 wk."},
        {at(2025, 3, 15, 12, 0), "in 1 yr."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(formatRelativeTime(c.date, reference), c.expected);
    }
    // Another year and month on the calendar, but only 90 minutes apart.
    EXPECT_EQ(formatRelativeTime(at(2023, 12, 31, 23, 0), at(2024, 1, 1, 0, 30)), "1 hr. ago");
    EXPECT_EQ(formatRelativeTime(at(2024, 1, 1, 0, 30), at(2023, 12, 31, 23, 0)), "in 1 hr.");
}

TEST(RelativeTimeTest, SameInstantInAnotherZone)
{
    const QDateTime reference(QDate(2024, 3, 15), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(formatRelativeTime(reference.toOffsetFromUtc(5 * 3600).addSecs(-90), reference), "1 min. ago");
}

TEST(ClockTimeTest, ShortTimeOfTheLocale)
{
    const QDateTime afternoon(QDate(2024, 3, 15), QTime(15, 42, 30));
    QString english = formatClockTime(afternoon, QLocale(QStringLiteral("en_US")));
    english.replace(QChar(0x202F), u' '); // newer locale data puts a narrow blank before PM
    EXPECT_EQ(english, "3:42 PM");
    EXPECT_EQ(formatClockTime(afternoon, QLocale(QStringLiteral("de_DE"))), "15:42");
}

} // namespace
} // namespace pindra
