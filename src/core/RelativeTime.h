#pragma once

#include "platform/Date.h"

#include <QString>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

namespace pindra {

// "3 minutes ago", "in 2 days": `amount` of `unit` in the words of `locale`,
// from one formatter kept for each locale. A formatter made afresh for each
// text reads the locale's data again (from disk once the system has evicted
// it); a kept one has it at hand. Empty when ICU cannot format it. Any thread.
QString relativeTimeText(double amount, URelativeDateTimeUnit unit, const icu::Locale& locale);
// `date` seen from `now`, in the largest unit that fits, counted in whole
// units ("2 days ago", not "1.9 days ago").
QString relativeTimeText(Date date, Date now, const icu::Locale& locale);

// Makes the formatter of `locale` and formats with it until it is ready,
// so that the first text a view asks for reads nothing. Any thread; meant
// for a worker at start.
void prepareRelativeTimeText(const icu::Locale& locale);

} // namespace pindra
