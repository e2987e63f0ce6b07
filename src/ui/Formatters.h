#pragma once

#include <QColor>
#include <QDateTime>
#include <QLocale>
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

// Clock time of `date` in the locale's short time format, in local time.
// Without a locale: the user's locale as it was on first use.
QString formatClockTime(const QDateTime& date);
QString formatClockTime(const QDateTime& date, const QLocale& locale);

// Abbreviated distance from `reference` to `date`: "5 min. ago", "in 2 days".
QString formatRelativeTime(const QDateTime& date, const QDateTime& reference);

} // namespace pindra
