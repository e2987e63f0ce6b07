#pragma once

#include <QString>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

namespace pindra {

// "3 minutes ago", "in 2 days": `amount` of `unit` in the words of `locale`,
// from one formatter kept for each locale. A formatter made afresh for each
// text reads the locale's data again (from disk once the system has evicted
// it); a kept one has it at hand. Empty when ICU cannot format it. Any thread.
QString relativeTimeText(double amount, URelativeDateTimeUnit unit, const icu::Locale& locale);

// Makes the formatter of `locale` and formats with it until it is ready,
// so that the first text a view asks for reads nothing. Any thread; meant
// for a worker at start.
void prepareRelativeTimeText(const icu::Locale& locale);

} // namespace pindra
