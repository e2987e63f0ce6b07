/*
 * Makes clip lists from one seeded generator, so that timings of different runs compare like with
 * like. Every draw for text, kind, tag, pin and use comes from that generator in sequence, so
 * adding, removing or moving a draw changes all that is generated after it. cachedMixedClips keeps
 * one list per count for callers that only read, while mixedClips hands out a fresh list to change
 * or move from.
 */
#pragma once

// The clip history the benchmarks measure against.

#include "core/ClipboardItem.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <iterator>
#include <map>
#include <random>

namespace pindra::bench {

// The time of the newest generated clip (seconds since 2001).
constexpr double kNewestClipTime = 780000000.0;

// Clips of mixed kinds and sizes, newest first (pinned ones not moved up),
// the same for every run.
inline QList<ClipboardItem> mixedClips(int count)
{
    std::mt19937 random(20261214);
    // "deploy" and "cluster" are the words bench_app searches for; without them here its queries
    // would find no generated text.
    const QString words[] = {"alpha",    "deploy",   "invoice",   "meeting",  "résumé",     "naïve",
                             "function", "return",   "SELECT",    "päckchen", "grün",       "Zürich",
                             "token",    "cluster",  "日本語",    "emoji 🎉",  "kubernetes", "release",
                             "staging",  "database", "migration", "customer", "payment"};
    auto text = [&](int minWords, int maxWords) {
        const int n = std::uniform_int_distribution<int>(minWords, maxWords)(random);
        QString s;
        for (int i = 0; i < n; ++i) {
            // A line break comes before every twelfth word but not before the first: 30 words give
            // lines of 12, 12 and 6.
            if (i)
                s += (i % 12 == 0) ? QLatin1Char('\n') : QLatin1Char(' ');
            s += words[random() % std::size(words)];
        }
        return s;
    };
    QList<ClipboardItem> clips;
    clips.reserve(count);
    double time = kNewestClipTime;
    // The count only ends the loop and never steers a draw, so a shorter list equals the start of
    // a longer one, tag ids aside.
    for (int i = 0; i < count; ++i) {
        ClipboardItem item;
        // Stepped back before use: clip i lies (i + 1) * 37.25 s before kNewestClipTime, which
        // keeps the list newest first.
        item.timestamp = Date::fromReferenceSeconds(time -= 37.25);
        item.sourceAppBundleID = QStringLiteral("org.gnome.TextEditor");
        item.sourceAppName = QStringLiteral("Text Editor");
        // Shares in percent: 55 short texts, 15 long texts, 12 links, 12 code, 3 images and 3
        // files. The two text branches leave the type at its default.
        const int kind = int(random() % 100);
        if (kind < 55) {
            item.content = text(2, 30);
        } else if (kind < 70) {
            item.content = text(150, 700); // 1-5 KB
        } else if (kind < 82) {
            item.type = ClipboardType::link;
            item.content = QStringLiteral("https://example.com/docs/%1?page=%2").arg(i).arg(random() % 50);
            item.extras.edit().linkTitle = text(3, 8);
            item.extras.edit().linkDescription = text(10, 30);
            item.extras.edit().linkSiteName = QStringLiteral("Example");
            item.extras.edit().linkPreviewRevision = 2;
            item.sourceURL = QStringLiteral("https://example.com/");
            item.sourceTitle = text(2, 6);
        } else if (kind < 94) {
            item.type = ClipboardType::code;
            item.language = QStringLiteral("python");
            item.content = QStringLiteral("def f_%1(x):\n    return x * %2\n").arg(i).arg(random() % 100) + text(5, 40);
        } else if (kind < 97) {
            item.type = ClipboardType::image;
            item.content = QStringLiteral("Image Content");
            item.extras.edit().extractedText = text(0, 20);
        } else {
            item.type = ClipboardType::file;
            // One arg(i) fills both places, so clip 7 would hold report-7.pdf and p7.png, one path
            // per line.
            item.content = QStringLiteral("/home/user/Documents/report-%1.pdf\n/home/user/Pictures/p%1.png").arg(i);
        }
        // Drawn for every kind of clip, about one in ten. The tag's id comes from Qt, not from the
        // seeded generator.
        if (random() % 10 == 0)
            item.tags.append(ClipTag{QUuid::createUuid(), QStringLiteral("work"), QStringLiteral("6B7280")});
        if (random() % 20 == 0)
            item.isPinned = true;
        if (random() % 7 == 0) {
            item.useCount = random() % 40;
            item.lastUsedAt = item.timestamp.addingSeconds(600);
        }
        clips.append(std::move(item));
    }
    return clips;
}

// The same clips made once per count and kept for the run.
inline const QList<ClipboardItem>& cachedMixedClips(int count)
{
    static std::map<int, QList<ClipboardItem>> made;
    // A new count gets an empty list here, which marks it as not made yet. Map entries stay put
    // when others are added, so references returned earlier remain valid. There is no lock: call
    // from one thread at a time.
    auto& slot = made[count];
    if (slot.isEmpty())
        slot = mixedClips(count);
    return slot;
}

} // namespace pindra::bench
