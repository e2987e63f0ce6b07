#pragma once

#include "search/SearchContext.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace pindra {

// The locale's own pattern for the fields a template names ("EEE d MMM"
// may come out as "EEE, MMM d"); none when the locale offers none.
std::optional<QString> preferredDatePattern(const QLocale& locale, const QString& dateTemplate);
// The start of `day` written with the locale's pattern for the template.
QString formatDay(QDate day, const QString& dateTemplate, const SearchContext& context);

// The start of `hour` (taken modulo 24) on the context's day, in its time
// zone; in a daylight-saving gap the first time after it that exists; none
// when the day has no such time at all.
std::optional<QDateTime> thisHourToday(int hour, const SearchContext& context);
// An hour as the locale's short time of it today ("3:00 PM", "15:00"): 24
// reads as midnight. The current time when the hour cannot be made.
QString shortTimeHourLabel(int hour, const SearchContext& context);

// How long ago `date` was, in the one form every list, card and pane shows
// a clip's age in: "Just now" (also for a time ahead of `now`), "5m ago",
// "3h ago", "Yesterday", "2d ago", then the local day ("Mar 4").
QString relativeTimeText(Date date, Date now, const QLocale& locale = QLocale());

} // namespace pindra
