#pragma once

#include "core/ClipText.h"

#include <QString>

namespace pindra {

// A clip's text on one row: trimmed, with line breaks as spaces.
inline QString oneLine(const QString& text)
{
    QString line = text.trimmed();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// Of a long text only its beginning, far more than a row shows.
inline QString oneLine(const ClipText& text)
{
    constexpr qsizetype kRowTextUnits = 2000;
    return oneLine(text.isLong() ? text.excerpt(kRowTextUnits) : text.toString());
}

} // namespace pindra
