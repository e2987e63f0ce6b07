#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace pindra::test {

// The work of looking for the first match of `expression` in `subject`, as
// QRegularExpression::match does, counted in pattern items tried by PCRE2's
// interpreter over every start position. Deterministic, unlike time; stops
// once `budget` is passed and then returns more than `budget`.
qint64 regexWork(const QRegularExpression& expression, const QString& subject, qint64 budget);

// Texts built from a pattern's own literals that come close to matching it
// again and again: every prefix of a sample match (optional parts left out,
// and taken once), repeated up to `length` characters. `pattern` is in the
// common subset of ICU and PCRE syntax (groups, alternatives, classes,
// quantifiers, \w \d \s \S \b).
QStringList repeatedPrefixes(const QString& pattern, qsizetype length);

// Whether the search's work grows no faster than the text on texts made of
// the pattern's own literals (repeatedPrefixes): doubling such a text at most
// about doubles the work, with room for a short text that matched early. A
// pattern such as "\\(.*\\) .*\\{" grows with the square or the cube instead.
::testing::AssertionResult isLinearOnOwnLiterals(const QString& source, const QRegularExpression& expression);

} // namespace pindra::test
