/*
 * Turns a date into short clock text in local time; the overload without a locale keeps its format
 * pattern between calls.
 */
#include "ui/Formatters.h"

namespace pindra {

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

} // namespace pindra
