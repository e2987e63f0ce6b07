#pragma once

#include "platform/Clock.h"
#include "platform/Date.h"

#include <QCalendar>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace pindra {

// The moment taken as now and the calendar, locale and time zone that date
// words and calendar days are read in. Searches read the system's at the
// call; tests pass fixed ones.
struct SearchContext {
    Date now;
    QLocale locale;
    QTimeZone timeZone;
    QCalendar calendar;

    static SearchContext current(const Clock& clock = SystemClock::instance())
    {
        return {clock.now(), QLocale(), QTimeZone::systemTimeZone(), QCalendar()};
    }

    // A moment in this context's time zone.
    QDateTime local(Date date) const
    {
        return QDateTime::fromMSecsSinceEpoch(qint64(date.unixSeconds() * 1000.0), timeZone);
    }
    QDate day(Date date) const { return local(date).date(); }
    QDate today() const { return day(now); }
    Date startOf(QDate day) const { return Date::fromDateTime(day.startOfDay(timeZone)); }
};

} // namespace pindra
