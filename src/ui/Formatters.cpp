#include "ui/Formatters.h"

#include <QTimeZone>

#include <algorithm>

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

namespace {

// Whole calendar units from `earlier` to `later`: the largest step count
// that does not pass `later`.
template <typename Step> qint64 wholeSteps(const QDateTime& earlier, const QDateTime& later, qint64 estimate, Step step)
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
    } else if (const qint64 months = wholeSteps(earlier, later,
                                                (to.year() - from.year()) * 12 + to.month() - from.month(),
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
