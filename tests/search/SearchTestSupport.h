#pragma once

#include "core/ClipboardCollection.h"
#include "search/SearchContext.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace pindra::test {

// A fixed moment read in a fixed locale and time zone.
inline SearchContext searchContextAt(int year, int month, int day, int hour = 12, int minute = 0,
                                     const char* locale = "en_US", const char* zone = "UTC")
{
    const QTimeZone timeZone(zone);
    const QDateTime now(QDate(year, month, day), QTime(hour, minute), timeZone);
    return {Date::fromDateTime(now), QLocale(QString::fromLatin1(locale)), timeZone, QCalendar()};
}

// A moment of the context's time zone.
inline Date localDate(const SearchContext& context, int year, int month, int day, int hour = 0, int minute = 0,
                      int second = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), context.timeZone));
}

inline ClipboardCollection namedBoard(const QString& name)
{
    ClipboardCollection board;
    board.name = name;
    return board;
}

} // namespace pindra::test
