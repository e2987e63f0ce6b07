/*
 * Cuts and counts text by grapheme cluster, so a base letter and its combining mark stay together.
 * Positions are UTF-16 offsets from Qt's boundary finder, and the limit test is built on the
 * prefix cut.
 */
#include "content/Graphemes.h"

#include <QTextBoundaryFinder>

namespace pindra {

QStringList graphemes(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder returns -1 once past the end, so empty text gives an empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

QString leadingGraphemes(const QString& text, qsizetype count)
{
    // Each cluster takes at least one UTF-16 unit, so most texts skip the walk.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        end = finder.toNextBoundary();
        if (end < 0)
            return text;
    }
    return text.left(end);
}

bool hasMoreGraphemesThan(const QString& text, qsizetype limit)
{
    // The cut is a prefix of the text, so it is shorter exactly when clusters were left over.
    return leadingGraphemes(text, limit).size() < text.size();
}

char32_t firstCodePoint(const QString& character)
{
    const auto points = character.toUcs4();
    return points.isEmpty() ? 0 : points.front();
}

bool isUppercaseLetter(const QString& character)
{
    return QChar::category(firstCodePoint(character)) == QChar::Letter_Uppercase;
}

} // namespace pindra
