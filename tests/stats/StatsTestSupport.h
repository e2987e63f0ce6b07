#pragma once

// Times, clips and counted lists the statistics tests share.

#include "stats/StatsSnapshot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <numeric>
#include <random>
#include <string>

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

// The tests' zone, and their "now": Thursday 14 May 2026, 14:20 there.
inline const QTimeZone kBerlin = berlin();
inline const Date kNow = at(2026, 5, 14, 14, 20);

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

// The figures of two snapshots agree; the clips themselves too unless one
// keeps only their count.
inline void expectSameFigures(const StatsSnapshot& kept, const StatsSnapshot& fresh, const std::string& step)
{
    SCOPED_TRACE(step);
    EXPECT_EQ(kept.clips.size(), fresh.clips.size());
    EXPECT_EQ(kept.clips.toList(), fresh.clips.toList());
    EXPECT_EQ(kept.previousCount, fresh.previousCount);
    EXPECT_EQ(kept.buckets, fresh.buckets);
    EXPECT_EQ(kept.bucketUnit, fresh.bucketUnit);
    EXPECT_EQ(kept.dailyAverage, fresh.dailyAverage);
    EXPECT_EQ(kept.currentStreak, fresh.currentStreak);
    EXPECT_EQ(kept.longestStreak, fresh.longestStreak);
    EXPECT_EQ(kept.reuses, fresh.reuses);
    EXPECT_EQ(kept.characters, fresh.characters);
    EXPECT_EQ(kept.heatmap, fresh.heatmap);
    EXPECT_EQ(kept.busiestHour, fresh.busiestHour);
    EXPECT_EQ(kept.busiestWeekday, fresh.busiestWeekday);
    EXPECT_EQ(kept.types, fresh.types);
    EXPECT_EQ(kept.apps, fresh.apps);
    EXPECT_EQ(kept.appBundleIDs, fresh.appBundleIDs);
    EXPECT_EQ(kept.sites, fresh.sites);
    EXPECT_EQ(kept.languages, fresh.languages);
    EXPECT_EQ(kept.boards, fresh.boards);
    EXPECT_EQ(kept.sensitive, fresh.sensitive);
    EXPECT_EQ(kept.oneTimeCodes, fresh.oneTimeCodes);
}

// `count` varied clips, newest first, from an hour after `now` back by up
// to `maxGap` seconds each: kinds, applications with and without bundle
// identifiers (some canonically equal), pages, languages, boards, the
// trash, secrets, one-time codes and uses.
inline QList<ClipboardItem> variedHistory(const QList<ClipboardCollection>& boards, int count, Date now,
                                          int maxGap = 20000)
{
    std::mt19937 random(31);
    const QString apps[] = {QStringLiteral("Editor"), QStringLiteral("Caf\u00E9"), QStringLiteral("Cafe\u0301"),
                            QStringLiteral("Terminal")};
    const QString texts[] = {QStringLiteral("hello"), QStringLiteral("gr\u00FCn 🎉"), QStringLiteral("e\u0301 = 1"),
                             QStringLiteral("  https://www.example.com/a \n"), QStringLiteral("https://docs.qt.io/")};
    QList<ClipboardItem> items;
    Date when = now.addingSeconds(3600); // one clip from later today
    for (int i = 0; i < count; ++i) {
        const auto type = allClipboardTypes[random() % allClipboardTypes.size()];
        ClipboardItem item = clipAt(when, type, texts[random() % std::size(texts)] + QString::number(i % 7));
        if (random() % 4 != 0) {
            item.sourceAppName = apps[random() % std::size(apps)];
            if (random() % 2)
                item.sourceAppBundleID = QStringLiteral("org.app.%1").arg(i);
        }
        if (random() % 3 == 0)
            item.sourceURL = random() % 2 ? QStringLiteral("https://www.wikipedia.org/x")
                                          : QStringLiteral("mailto:a@b");
        if (type == ClipboardType::code && random() % 3)
            item.language = random() % 2 ? QStringLiteral("python") : QStringLiteral("javascript");
        if (random() % 4 == 0 && !boards.isEmpty())
            item.collectionID = boards[random() % boards.size()].id;
        item.isDeleted = random() % 17 == 0;
        item.isSensitive = random() % 13 == 0;
        item.isOneTimeCode = random() % 19 == 0;
        item.useCount = random() % 5;
        items.append(item);
        when = when.addingSeconds(-double(random() % maxGap));
    }
    return items;
}

} // namespace pindra::test
