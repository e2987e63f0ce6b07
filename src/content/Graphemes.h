#pragma once

#include <QString>
#include <QStringList>

namespace pindra {

// User-perceived characters (grapheme clusters), as counts and cuts of text
// are meant wherever a user reads them.
QStringList graphemes(const QString& text);
// The first `count` grapheme clusters of `text`, or all of it.
QString leadingGraphemes(const QString& text, qsizetype count);
// Whether `text` has more than `limit` grapheme clusters.
bool hasMoreGraphemesThan(const QString& text, qsizetype limit);

// The first code point of a character (a grapheme cluster), 0 for none.
char32_t firstCodePoint(const QString& character);
bool isUppercaseLetter(const QString& character);

} // namespace pindra
