#pragma once

#include <QString>

namespace pindra {

// Detectors for kinds of content inside a text, each stopping at the first
// hit. Postal addresses are not detected.

// A web address with a scheme ("https://…"), a "www." address or a bare
// domain name under a common top-level domain; e-mail addresses and
// "mailto:" links do not count.
bool containsLink(const QString& text);
// A valid phone number as written in `region` (two-letter territory code,
// "ZZ" or empty: only numbers with an international prefix).
bool containsPhoneNumber(const QString& text, const QString& region);
// A date or time expression: numeric and ISO dates, English month and
// weekday names with a day or year, relative day words, clock times.
bool containsDateExpression(const QString& text);

} // namespace pindra
