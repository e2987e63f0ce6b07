#pragma once

// The colour texts live with the other colour helpers.
#include "content/ColorStrings.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace pindra {

// Clock time of `date` in the locale's short time format, in local time.
// Without a locale: the user's locale as it was on first use.
QString formatClockTime(const QDateTime& date);
QString formatClockTime(const QDateTime& date, const QLocale& locale);

} // namespace pindra
