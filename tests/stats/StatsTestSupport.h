#pragma once

// Times, clips and counted lists the statistics tests share.

#include "stats/StatsSnapshot.h"

#include <QDateTime>
#include <QTimeZone>

#include <numeric>

namespace pindra::test {

inline const QTimeZone& berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// A wall-clock time in a zone (Berlin unless named).
inline Date at(int year, int month, int day, int hour, int minute = 0, const QTimeZone& zone = berlin())
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), zone));
}

inline ClipboardItem clipAt(Date when, ClipboardType type = ClipboardType::text, QString content = QStringLiteral("x"))
{
    ClipboardItem item;
    item.timestamp = when;
    item.type = type;
    item.content = std::move(content);
    return item;
}

// `n` clips, every one of them counted.
inline StatsClips countedClips(qsizetype n)
{
    QList<qsizetype> positions(n);
    std::iota(positions.begin(), positions.end(), 0);
    return StatsClips(QList<ClipboardItem>(n), std::move(positions));
}

} // namespace pindra::test
