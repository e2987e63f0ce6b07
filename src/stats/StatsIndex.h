#pragma once

#include "stats/StatsSnapshot.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <array>
#include <atomic>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace pindra {

class StatsLocalClock;

// What the statistics read of each clip of a history, kept in small records
// beside it and brought up to date as the history changes: a clip is read
// again only when it is new or changed, and a snapshot is a pass over the
// records. One thread at a time: StatsTracker builds one on a worker and
// hands it to the main thread.
class StatsIndex {
public:
    // Days and hours are those of `zone`.
    explicit StatsIndex(const QTimeZone& zone = QTimeZone::systemTimeZone());

    // Brings the records in line with `items` (a history, in its order):
    // a pass that compares every clip with its record. The index keeps none
    // of the clips, so the history stays the store's alone.
    void update(const QList<ClipboardItem>& items);

    // The same in two steps, so that the history need not be held while
    // the records change. What an update reads of a history:
    struct Changes;
    // Reads `items` and changes nothing; gives nothing once `stop` turns
    // true (asked between clips). Safe on another thread than the one
    // that then applies it, as long as the records do not change between.
    std::optional<Changes> changesFrom(const QList<ClipboardItem>& items, const std::atomic<bool>& stop) const;
    // Brings the records in line with what was read, without the history.
    void apply(Changes changes);

    // The snapshot of `items`, the history of the last update (or one of
    // another length, which is brought in line first): the same figures as
    // StatsSnapshot::make over the same inputs, with the clips of
    // `hiddenBoards` left out as if they were not in `items`.
    StatsSnapshot snapshot(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections,
                           StatsRange range, Date now, const QSet<QUuid>& hiddenBoards = {});
    // The same, counted off the main thread over a leased history: the
    // clips only counted (the snapshot holds no share of the history), and
    // none once `stop` turns true (asked between slices of clips) or when
    // `items` is not the history of the last update.
    std::optional<StatsSnapshot> countedSnapshot(const QList<ClipboardItem>& items,
                                                 const QList<ClipboardCollection>& collections, StatsRange range,
                                                 Date now, const QSet<QUuid>& hiddenBoards,
                                                 const std::atomic<bool>& stop);

    // Reads ahead what a snapshot would read of the texts of the live clips
    // stamped at or after `from` (their characters and sites), from the
    // texts kept since the last update: the history itself is not needed.
    void measure(Date from);

    // Whether the history of the last update holds a clip not in the trash
    // and not on one of `hiddenBoards`.
    bool hasLiveClips(const QSet<QUuid>& hiddenBoards = {}) const;
    qsizetype size() const { return qsizetype(m_facts.size()); }
    // Clips read afresh by the updates so far: those that were new or changed.
    qint64 clipsRead() const { return m_clipsRead; }
    // Texts whose characters a snapshot had to count itself, not read ahead.
    qint64 textsCountedAtSnapshots() const { return m_textsCountedAtSnapshots; }

private:
    // The figures of one clip a snapshot adds up. Texts are measured when a
    // snapshot first counts the clip.
    // Kept small, one per clip: the calendar day and the start of the clock
    // hour follow from the stamp and the zone's offset at it; what a
    // snapshot reads only of the clips it counts (uses, application,
    // language) is read from the history then.
    struct Fact {
        Date timestamp;
        qint32 offset = 0; // the zone's offset from UTC at the stamp, seconds
        qint32 characters = kUnknown; // images and files: 0
        qint32 site = kUnknown;
        qint32 board = kNone;
        qint32 slot = 0; // where what the clip looked like is kept
        quint8 hour = 0;
        quint8 weekday = 0; // 0 = Sunday
        quint8 type = 0;
        quint8 flags = 0;
    };
    // One per clip: kept to four words.
    static_assert(sizeof(Fact) <= 32);
    // The texts of a clip when it was read (none when absent), to tell
    // whether it changed. Holding them keeps their buffers from being reused
    // by other texts, so an unchanged buffer is an unchanged text. The
    // content is kept as its stored bytes; whether they are UTF-16 is a flag
    // of the record.
    struct Seen {
        QByteArray content;
        OptionalText sourceURL;
    };
    static_assert(sizeof(Seen) <= 32);
    // Names told apart under canonical equivalence, each with its ranked
    // (composed) spelling.
    struct Names {
        QHash<QString, qint32> ids; // any spelling met
        QHash<QString, qint32> composed;
        QList<QString> names;
        // Clips mostly share a few texts of a name: those met lately, by
        // buffer, held so no other text can take it.
        struct Recent {
            QString text;
            qint32 id = -1;
        };
        std::array<Recent, 8> recent;
        qint32 id(const QString& name);
    };

    static constexpr qint32 kNone = -1;
    static constexpr qint32 kUnknown = -2;

    // The calendar day (Julian) in the zone, and the start of the clock hour
    // in Unix seconds, of a record.
    static qint64 dayOf(const Fact& fact);
    static qint64 hourStartOf(const Fact& fact);
    // A count of characters as a record keeps it: kUnknown when beyond 32
    // bits, so that it is counted again.
    static qint32 keptCharacters(qint64 characters);

    Fact read(const ClipboardItem& item, StatsLocalClock& clock);
    // What `read` gives but the names, which need the tables: safe on
    // several threads at once.
    static Fact readPlain(const ClipboardItem& item, StatsLocalClock& clock);
    // The board, which needs the tables.
    void readNames(Fact& fact, const std::optional<QUuid>& board);
    static quint8 flagsOf(const ClipboardItem& item);
    // Per board of the records, whether it is one of `boards`.
    std::vector<char> hiddenBoards(const QSet<QUuid>& boards) const;
    static Seen seenOf(const ClipboardItem& item);
    static quint64 keyOf(const QUuid& id);
    // The content a record was read from.
    ClipText seenContent(const Fact& fact) const;
    // Whether `item` is still what its record was read from: unchanged,
    // unchanged with texts now in other buffers, or changed.
    enum class Sameness : quint8 { changed, same, equalTexts };
    Sameness compare(const ClipboardItem& item, const Fact& fact, const Seen& seen) const;
    // For the clips [from, to) of `history`: the record of each one's
    // identifier found near where the clips before it put it (or none), and
    // how the clip compares with it, until `stop`. Reads only; slices run
    // side by side.
    void pair(const ClipboardItem* history, qsizetype from, qsizetype to, qsizetype* paired, Sameness* sameness,
              const std::atomic<bool>& stop) const;
    qint32 languageOf(const std::optional<QString>& language);
    // `page` is the page the clip was copied from, if any.
    qint32 siteOf(ClipboardType type, const ClipText& content, const QString* page);
    qint32 boardOf(const std::optional<QUuid>& board);
    // The snapshot's pass; without `stop`, never stopped.
    std::optional<StatsSnapshot> countFigures(const QList<ClipboardItem>& items,
                                              const QList<ClipboardCollection>& collections, StatsRange range, Date now,
                                              const QSet<QUuid>& hiddenBoards, const std::atomic<bool>* stop,
                                              bool keepClips);

public:
    struct Changes {
        // A new or changed clip read again: its record stands in `facts`,
        // but for its names.
        struct Read {
            qsizetype at = 0;
            bool isNew = false; // it needs a slot
            Seen seen;
            SharedOptional<QUuid> board;
        };
        // The tables had outgrown the history: the records start over.
        bool startOver = false;
        // No records before: each clip has the slot of its place, its texts
        // in `seen` and its board in `boards`; `reads` stays empty.
        bool allNew = false;
        std::vector<Seen> seen;
        std::vector<SharedOptional<QUuid>> boards;
        std::vector<Fact> facts; // in history order
        std::vector<quint64> ids;
        // Per record kept, whether a clip still has it.
        std::vector<bool> taken;
        // Slots whose texts now stand in other, equal buffers.
        std::vector<std::pair<qint32, Seen>> refreshed;
        std::vector<Read> reads;
    };

private:
    QTimeZone m_zone;
    std::vector<Fact> m_facts; // in history order
    // Beside them, the clips' identifiers as keys of half their size. Two
    // identifiers of one key only pair a clip with another's record for a
    // look: the record is kept only when every input of its figures is the
    // same, so its figures are those of the clip.
    std::vector<quint64> m_ids;
    std::vector<Seen> m_seen; // in slots that stay put while the order changes
    std::vector<qint32> m_freeSlots;
    Names m_apps;
    Names m_sites;
    Names m_languages;
    QHash<QUuid, qint32> m_boardIDs;
    QList<QUuid> m_boards;
    std::array<std::pair<QUuid, qint32>, 8> m_recentBoards{};
    std::optional<QString> m_lastLanguage;
    qint32 m_lastLanguageID = -1;
    QHash<QString, qint32> m_pageSites; // source page address to its site
    qint64 m_clipsRead = 0;
    qint64 m_textsCountedAtSnapshots = 0;
};

} // namespace pindra
