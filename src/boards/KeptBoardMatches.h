#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "search/BackgroundSearch.h"
#include "search/SearchContext.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace pindra {

class ClipboardManager;

// Whether a smart board's matches move with the clock (ages, last uses,
// typed date filters): others change only with the clips and the boards.
bool rulesReadTheClock(const BoardRules& rules);
// The same, or rules on days and hours, which move with the time zone too.
bool rulesMoveWithTime(const BoardRules& rules);

// What the board matches are worked out over, read at one moment.
struct BoardMatchInput {
    QList<ClipboardItem> items; // the whole history
    QList<ClipboardCollection> collections;
    QSet<QUuid> hiddenBoardIDs; // locked boards not opened: their clips are left out
    SearchContext context = SearchContext::current();
    // The store's count of writes to `items` (ClipboardManager::itemsRevision);
    // 0: unknown, the clips are then compared one by one.
    quint64 itemsRevision = 0;
};

// Which clips of the visible history each smart board shows (before its
// order and limit), kept from one change of the history to the next so that
// only the clips new or changed since are matched again: a copy is matched
// alone, not with the whole history. A board is matched whole again when
// its rules change, when its rules read the boards and they changed, or when
// it reads the time and the moment it was matched at is older than
// kTimeRulesKeptFor. Holds no share of the history between updates (a held
// share makes the store copy all of it on its next write): per visible clip
// only a fingerprint of its fields (its id among them), and per board a bit
// per visible clip. Safe to read from any thread; `update` makes a new one.
class KeptBoardMatches {
public:
    static constexpr double kTimeRulesKeptFor = 60; // seconds

    // Brings `before` up to `input`. Once `cancelled` turns true it stops
    // early, and the result is of no use.
    // Its share of the history is let go of when it returns.
    static KeptBoardMatches update(const KeptBoardMatches& before, BoardMatchInput input,
                                   const std::atomic<bool>* cancelled = nullptr);

    // Whether these matches are of that history, those boards and locks,
    // and no board's moment is too old at `now`.
    bool isUpToDate(quint64 itemsRevision, const QList<ClipboardCollection>& collections, const QSet<QUuid>& hidden,
                    Date now) const;
    // Whether `positions` gives the board's list as a fresh match would:
    // a smart board held with these rules, matches up to date, and rules
    // that do not read the time (kept matches of those may be a minute old).
    bool listsBoard(const ClipboardCollection& board, quint64 itemsRevision,
                    const QList<ClipboardCollection>& collections, const QSet<QUuid>& hidden, Date now) const;

    // The number of clips a smart board lists: its matches cut to its limit;
    // none for a board that is not kept (a manual or an unknown one).
    std::optional<qsizetype> count(const QUuid& boardID) const;
    // Its clips as positions in `visible`, the visible history these
    // matches are of, in its order and limit.
    QList<qsizetype> positions(const QUuid& boardID, const QList<ClipboardItem>& visible) const;
    // How many tests of a clip against a board's rules the last update ran,
    // all boards together.
    qsizetype clipsMatched() const { return m_clipsMatched; }

private:
    struct Board {
        ClipboardCollection board;
        std::vector<bool> shown; // per visible clip, in visible order
        qsizetype shownCount = 0;
        Date matchedAt;
        bool readsTime = false;
        bool readsBoards = false;
    };

    bool m_made = false;
    quint64 m_itemsRevision = 0;
    // Each visible clip as last matched, in visible order: enough to tell
    // it changed.
    QList<quint64> m_seen;
    QList<ClipboardCollection> m_collections;
    QSet<QUuid> m_hidden;
    QLocale m_locale;
    QHash<QUuid, Board> m_boards;
    qsizetype m_clipsMatched = 0;
};

// The counts of the smart boards beside the board rows, kept as clips
// change (see KeptBoardMatches). Over a long history each update runs on a
// worker and `countsChanged` tells when it is in; over a short one it is
// done when a count is read. Main thread only.
class BoardCountKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kOnAWorkerFrom = 2000;
    using ContextSource = std::function<SearchContext()>;

    BoardCountKeeper(ClipboardManager& manager, ContextSource context, QObject* parent = nullptr);

    // The smart board's count as last worked out; none for a manual board
    // and before its first count is in. Starts bringing the counts up to
    // date when the history, the boards or their locks changed since.
    std::optional<qsizetype> count(const QUuid& boardID);
    void setWorkerMinimum(qsizetype clips) { m_workerMinimum = clips; }
    // Waits for the update on the worker and takes its result now.
    void finish() { m_work.finish(); }
    const KeptBoardMatches& kept() const { return m_kept; }

Q_SIGNALS:
    void countsChanged();

private:
    void bringUpToDate();

    ClipboardManager& m_manager;
    ContextSource m_context;
    qsizetype m_workerMinimum = kOnAWorkerFrom;
    KeptBoardMatches m_kept;
    BackgroundSearch m_work;
};

} // namespace pindra
