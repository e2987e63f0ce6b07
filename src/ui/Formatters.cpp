#include "ui/Formatters.h"

#include <QRgba64>
#include <QTimeZone>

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
    if (delta > 0) {
        if (max == rgb.red)
            hueDegrees = (rgb.green - rgb.blue) / delta;
        else if (max == rgb.green)
            hueDegrees = 2 + (rgb.blue - rgb.red) / delta;
        else
            hueDegrees = 4 + (rgb.red - rgb.green) / delta;
        hueDegrees *= 60;
        if (hueDegrees < 0)
            hueDegrees += 360;
        if (hueDegrees >= 360)
            hueDegrees -= 360;
    }
    const double saturation = max > 0 ? delta / max : 0;
    const double brightness = max;

    const double lightness = (2 - saturation) * brightness * 0.5;
    double hslSaturation;
    if (lightness == 0)
        hslSaturation = saturation;
    else if (lightness == 1)
        hslSaturation = 0;
    else if (lightness < 0.5)
        hslSaturation = saturation * brightness / (2 * lightness);
    else
        hslSaturation = saturation * brightness / (2 - 2 * lightness);

    return QStringLiteral("hsl(") + QString::number(int(hueDegrees)) + QStringLiteral("°, ")
        + QString::number(int(hslSaturation * 100)) + QStringLiteral("%, ") + QString::number(int(lightness * 100))
        + QStringLiteral("%)");
}

QString formatClockTime(const QDateTime& date, const QLocale& locale)
{
    return locale.toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

QString formatClockTime(const QDateTime& date)
{
    static const QLocale locale;
    static const QString format = locale.timeFormat(QLocale::ShortFormat);
    return locale.toString(date.toLocalTime().time(), format);
}

namespace {

// Whole calendar units from `earlier` to `later`: the largest step count
// that does not pass `later`.
template <typename Step>
qint64 wholeSteps(const QDateTime& earlier, const QDateTime& later, qint64 estimate, Step step)
{
    qint64 count = std::max<qint64>(estimate, 0);
    while (count > 0 && step(earlier, count) > later)
        --count;
    return count;
}

QString withUnit(qint64 value, const char* singular, const char* plural = nullptr)
{
    return QString::number(value) + u' ' + QLatin1String(value == 1 || !plural ? singular : plural);
}

} // namespace

// Qt has no localized relative formatter; the abbreviated English wording is
// used in every locale.
QString formatRelativeTime(const QDateTime& date, const QDateTime& reference)
{
    // Under a second ahead still reads as now.
    const bool future = reference.secsTo(date) >= 1;
    const QDateTime earlier = (future ? reference : date).toTimeZone(reference.timeZone());
    const QDateTime later = (future ? date : reference).toTimeZone(reference.timeZone());

    const QDate from = earlier.date();
    const QDate to = later.date();
    QString amount;
    if (const qint64 years = wholeSteps(earlier, later, to.year() - from.year(),
                                        [](const QDateTime& d, qint64 n) { return d.addYears(int(n)); });
        years > 0) {
        amount = withUnit(years, "yr.");
    } else if (const qint64 months
               = wholeSteps(earlier, later, (to.year() - from.year()) * 12 + to.month() - from.month(),
                            [](const QDateTime& d, qint64 n) { return d.addMonths(int(n)); });
               months > 0) {
        amount = withUnit(months, "mo.");
    } else {
        const qint64 days = wholeSteps(earlier, later, from.daysTo(to),
                                       [](const QDateTime& d, qint64 n) { return d.addDays(n); });
        const qint64 seconds = earlier.addDays(days).secsTo(later);
        if (days >= 7)
            amount = withUnit(days / 7, "wk.");
        else if (days > 0)
            amount = withUnit(days, "day", "days");
        else if (seconds >= 3600)
            amount = withUnit(seconds / 3600, "hr.");
        else if (seconds >= 60)
            amount = withUnit(seconds / 60, "min.");
        else
            amount = withUnit(seconds, "sec.");
    }
    // The same instant reads "0 sec. ago", as a clip captured just now.
    return future ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

} // namespace pindra
