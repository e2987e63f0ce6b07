#pragma once

#include <QString>
#include <QStringView>

namespace pindra {

// Trims only the blanks a user types, spaces and tabs: line breaks and other
// white space stay part of the text.
inline QStringView trimmedSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

inline QString trimmedSpacesAndTabs(const QString& text)
{
    return trimmedSpacesAndTabs(QStringView(text)).toString();
}

} // namespace pindra
