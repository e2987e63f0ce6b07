/*
 * Keeps the state behind the clip dashboard and turns clicks, keys, drops and notifications into
 * changes of it or calls on the clipboard manager. Actions write the selection, query, board and
 * sheet fields, then call changedState(). visibleList() derives the clips to show from those
 * fields, on a worker for a long history, and usually keeps the result in m_visibleMemo with a
 * ledger of notes on the history beside it. When the store changes, historyChanged() raises
 * m_revision and moves the kept list along, so a memo holding an older revision counts as stale.
 * Sidebar counts and search facts share a second memo judged by the same number.
 */
#include "dashboard/MainDashboardModel.h"

#include "dashboard/ClipListLayout.h"

#include "boards/BoardQuery.h"
#include "core/ClipboardManager.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "search/SemanticSearch.h"

#include <QMetaObject>

#include <algorithm>
#include <numeric>

namespace pindra {

namespace {

// These are compared as whole strings with the posted name in the constructor's handler; a
// notification under another spelling is ignored.
const QString kThemeChanged = QStringLiteral("ThemeChanged");
const QString kShowDashboardCategory = QStringLiteral("ShowDashboardCategory");
const QString kFocusDashboardSearch = QStringLiteral("FocusDashboardSearch");

} // namespace

// A capture that is off outranks an update: when paused with a new version waiting, capturePaused
// is returned and the update shows only after capture resumes.
DashboardBanner bannerFor(bool isPaused, bool isIncognito, const std::optional<QString>& availableVersion)
{
    if (isPaused || isIncognito)
        return DashboardBanner::capturePaused;
    if (availableVersion)
        return DashboardBanner::updateAvailable;
    return DashboardBanner::none;
}

// A pause without an end time gets the open-ended text; one with an end time gets the minutes left
// as of now.
QString pausedBannerMessage(const std::optional<Date>& pauseUntil, Date now)
{
    if (!pauseUntil)
        return QStringLiteral("New copies aren’t saved until you resume.");
    const double left = pauseUntil->referenceSeconds() - now.referenceSeconds();
    // The cast drops the fraction and the floor is 1: 150 seconds left read as 2 minutes, while 20
    // seconds, or an end already past, read as 1 instead of 0 or a negative number.
    const qint64 minutes = std::max<qint64>(1, qint64(left / 60));
    return QStringLiteral("Resumes in about ") + QString::number(minutes)
           + QStringLiteral(" min. New copies aren’t saved.");
}

QString updateBannerTitle(const QString& version)
{
    return QStringLiteral("Pindra ") + version + QStringLiteral(" is available");
}

// clipSections() works on a VisibleClips, not on a plain list, so the items are wrapped in one and
// each section is then copied out as its own group.
QList<DateGroup> dateGroups(const QList<ClipboardItem>& items, const SearchContext& context)
{
    VisibleClips clips;
    clips.source = items;
    clips.order.resize(items.size());
    // The order is the identity, 0, 1, 2 and so on, so the sections keep the order of items and
    // their positions index items directly.
    std::iota(clips.order.begin(), clips.order.end(), 0);
    QList<DateGroup> groups;
    for (const ClipSection& section : clipSections(clips, context)) {
        DateGroup group{section.title, {}};
        group.items.reserve(section.size());
        for (qsizetype k = 0; k < section.size(); ++k)
            group.items.append(items[section.position(k)]);
        groups.append(std::move(group));
    }
    return groups;
}

// Reads back what dragPayload() writes. Pieces that give a null id are skipped and repeated ids
// merge in the set; when no id is left the result is nullopt, so callers need one test and never
// act on an empty set.
std::optional<QSet<QUuid>> droppedClipIDs(const QVariant& object)
{
    // The type has to be exactly QString. A value that Qt could merely convert to a string, such
    // as a number or a byte array, is turned away here.
    if (!object.isValid() || object.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    QSet<QUuid> ids;
    for (const QString& piece : object.toString().split(u',')) {
        const QUuid id = parseUuid(piece.trimmed());
        if (!id.isNull())
            ids.insert(id);
    }
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

// The ids are joined by bare commas, the separator droppedClipIDs() splits on; a change of format
// has to be made in both.
QString dragPayload(const QList<QUuid>& ids)
{
    QStringList texts;
    for (const QUuid& id : ids)
        texts.append(uuidText(id));
    return texts.join(u',');
}

BoardRules defaultSmartRules()
{
    return defaultBoardRules();
}

MainDashboardModel::MainDashboardModel(Dependencies deps, DashboardCategory category, std::optional<QUuid> itemID,
                                       QObject* parent)
    : QObject(parent)
    , selectedCategory(category)
    , selectedItemID(itemID)
    , m_deps(deps)
{
    // A missing preference means "system"; onThemeChanged() uses the same default, and the two
    // must agree or the theme would jump at the first notification.
    themeMode = m_deps.preferences.text(kThemeModeKey).value_or(QStringLiteral("system"));
    // historyChanged() has to hear of each change to the items: it raises m_revision, without
    // which the memos would go on passing as current.
    connect(&m_deps.manager, &ClipboardManager::itemsChanged, this, &MainDashboardModel::historyChanged);
    connect(&m_boardCounts, &BoardCountKeeper::countsChanged, this, [this] { changedState(); });
    if (m_deps.notifications) {
        // The notification centre is optional. Passing this as the context ends the connection
        // together with the model, so the lambda does not run on a destroyed one.
        connect(m_deps.notifications, &NotificationCenter::posted, this,
                [this](const QString& name, const QVariant& object, const QVariantMap&) {
                    if (name == kThemeChanged)
                        onThemeChanged();
                    else if (name == kShowDashboardCategory)
                        onShowDashboardCategory(object);
                    else if (name == kFocusDashboardSearch)
                        onFocusDashboardSearch();
                });
    }
}

MainDashboardModel::~MainDashboardModel() = default;

// Built anew at each call, so two calls can see different times. Code that needs one consistent
// moment takes the context once and passes it on.
SearchContext MainDashboardModel::context() const
{
    return SearchContext::current(m_deps.clock);
}

// The preference itself is the state; no copy is held in the model that could fall out of step
// with it. Nothing stored means the list view.
bool MainDashboardModel::isGridView() const
{
    return m_deps.preferences.boolean(kIsGridViewKey).value_or(false);
}

void MainDashboardModel::setGridView(bool grid)
{
    m_deps.preferences.setValue(kIsGridViewKey, grid);
    changedState();
}

// MARK: - Derived values

DashboardRailItem MainDashboardModel::activeRailItem() const
{
    return railItem(selectedCategory, selectedBoard.has_value());
}

// selectedBoard is a copy taken when the board was picked. Looking it up by id gives the present
// name and rules, and the copy itself serves as a fallback once the board is no longer stored.
ClipboardCollection MainDashboardModel::currentBoard(const ClipboardCollection& board) const
{
    for (const ClipboardCollection& stored : m_deps.manager.collections()) {
        if (stored.id == board.id)
            return stored;
    }
    return board;
}

// Answers in one of three ways: the kept list when its inputs still match, the previous list while
// a worker makes the next one, or a list computed on the spot. It is const but updates the mutable
// memos, so reading the list can start work.
VisibleClips MainDashboardModel::visibleList() const
{
    const ClipboardManager& manager = m_deps.manager;
    // Date filters and a smart board's rules on ages, uses or typed dates
    // move with the clock, and those on days and hours with the time zone;
    // everything else is fixed by the inputs compared here.
    const auto rulesMove = [&] {
        // The stored board's rules are tested, not those of the selected copy, which may date from
        // before an edit.
        const std::optional<BoardRules> rules = selectedBoard ? currentBoard(*selectedBoard).rules : std::nullopt;
        return rules && rulesMoveWithTime(*rules);
    };
    const bool timeless = std::none_of(query.tokens.cbegin(), query.tokens.cend(),
                                       [](const SearchToken& token) { return token.kind == SearchToken::Kind::date; })
                          && !rulesMove();
    // memo.board is compared with the selected copy, so an edit of the stored board shows up
    // through collections instead. The clock is not compared here; fresh takes care of that.
    auto describes = [&](const VisibleListMemo& memo) {
        return memo.revision == m_revision && memo.collections == manager.collections()
               && memo.unlockedBoardIDs == manager.unlockedBoardIDs() && memo.board == selectedBoard
               && memo.category == selectedCategory && memo.query == query && memo.sortOption == sortOption
               && memo.semanticScores == semanticScores;
    };
    // On a worker for a long history, and for one that holds a long text.
    const QList<ClipboardItem>& items = manager.items();
    const bool onWorker = items.size() >= m_listWorkerMinimum
                          || std::any_of(items.cbegin(), items.cend(),
                                         [](const ClipboardItem& item) { return item.content.isLong(); });
    // A list that moves with the clock is kept a moment when it came from
    // the worker, so that the views reading it after its delivery do not
    // start it again.
    const bool fresh = timeless || (onWorker && m_listDelivered.isValid() && m_listDelivered.elapsed() < 2000);
    // A list without clock-driven parts is reused as long as its inputs match. One that moves with
    // the clock is reused 1500 ms after its delivery but not at 2000 ms.
    if (fresh && m_visibleMemo && describes(*m_visibleMemo))
        return m_visibleMemo->result;
    VisibleListInput input;
    input.visibleItems = m_deps.manager.visibleItems();
    input.collections = m_deps.manager.collections();
    if (selectedBoard)
        input.board = currentBoard(*selectedBoard);
    input.category = selectedCategory;
    input.query = query;
    input.sortOption = sortOption;
    input.semanticScores = semanticScores;
    // Taken once, so the test for kept board matches below and the filtering itself judge ages by
    // the same moment.
    input.context = context();
    // A smart board lists what the Clips column's kept matches hold when
    // they give its list: the clips a fresh match finds, without reading
    // every clip again.
    const KeptBoardMatches& kept = m_boardCounts.kept();
    if (input.board
        && kept.listsBoard(*input.board, manager.itemsRevision(), input.collections, manager.hiddenCollectionIDs(),
                           input.context.now))
        input.keptMatches = kept;
    // Records the inputs as they are now, before any worker starts; the result stays empty until
    // the list is made.
    VisibleListMemo key{m_revision,    manager.collections(), manager.unlockedBoardIDs(),
                        selectedBoard, selectedCategory,      query,
                        sortOption,    semanticScores,        {}};
    // A long history is filtered, searched and sorted on a worker; the list
    // shown until it is done is the one before. Only the very first list
    // is made here, so the window never opens empty.
    if (onWorker && m_visibleMemo) {
        // Views may read the list many times while a search runs, so a search already under way
        // for the same inputs is left alone. Typing from "ta" to "tax" changes the query and
        // starts a new one. A pending key whose search is no longer running is started again, or
        // its list would never arrive.
        if (!m_listPending || !describes(*m_listPending) || !m_listSearch.isPending()) {
            // Facts are passed along only if they exist already. Reading them from the history
            // here would cost this thread the very work the worker is meant to take over.
            if (const HistoryMemo& memo = history(); memo.facts)
                input.facts = memo.facts;
            else if (ledgerIsVisibleHistory())
                input.facts = m_ledger->facts;
            m_listPending = key;
            // Its delivery is a change of the model, read through a const
            // accessor.
            auto* self = const_cast<MainDashboardModel*>(this);
            // The worker also notes what the list reads of the history, so
            // that the next change is followed without reading it here;
            // notes kept up to date already are kept.
            m_listSearch.start(
                [input = std::move(input), noted = m_ledger.has_value()](const std::atomic<bool>& cancelled) {
                    // A search the next key replaced stops, so that the next
                    // one does not wait behind it.
                    std::pair<VisibleClips, std::optional<HistoryLedger>> made{visibleClips(input, nullptr, &cancelled),
                                                                               std::nullopt};
                    // Notes for a list that has been cancelled would be thrown away, so the
                    // history is not read for them.
                    if (!noted && !cancelled.load())
                        made.second = historyLedger(input.visibleItems);
                    return made;
                },
                [self](std::pair<VisibleClips, std::optional<HistoryLedger>> made) {
                    // Pairs the result with the inputs it was made from. If the history went from
                    // revision 7 to 8 meanwhile, the key still says 7, so the list is shown but
                    // the next visibleList() makes a new one.
                    VisibleListMemo delivered = std::move(*self->m_listPending);
                    self->m_listPending.reset();
                    delivered.result = std::move(made.first);
                    self->keepList(std::move(delivered), std::move(made.second));
                    // Has to precede changedState(): views that read the list in response find it
                    // freshly delivered, where otherwise a clock-driven list would start another
                    // search, and its delivery yet another.
                    self->m_listDelivered.start();
                    self->changedState();
                });
        }
        return m_visibleMemo->result;
    }
    // Facts pay off from the second key of a search over an unchanged history.
    if (!query.isEmpty()) {
        // history() returns a reference, so facts stored through it are there for the next key
        // typed, until the history, the boards or the unlocked boards change.
        HistoryMemo& memo = history();
        if (!memo.facts)
            memo.facts = ledgerIsVisibleHistory() ? m_ledger->facts : historyFacts(input.visibleItems);
        input.facts = memo.facts;
    }
    key.result = visibleClips(input);
    // The first list of a long history is kept even when it moves with the clock, since the worker
    // branch above needs an earlier list to show while it runs.
    if (timeless || onWorker) {
        keepList(std::move(key), std::nullopt);
        return m_visibleMemo->result;
    }
    // A short list that moves with the clock is made again at each read. Its memo and ledger go,
    // so historyChanged() has nothing to follow and shownList() is empty until a list is kept
    // again.
    m_visibleMemo.reset();
    m_ledger.reset();
    return key.result;
}

// Gives the kept list without checking or computing anything, so reading it starts no search. The
// reference holds only until the memo is next replaced or reset.
const VisibleClips& MainDashboardModel::shownList() const
{
    static const VisibleClips none;
    return m_visibleMemo ? m_visibleMemo->result : none;
}

// Stores a finished list and, where it was made from the manager's present items, turns it into a
// live one that reads those items by position instead of holding its own copy.
void MainDashboardModel::keepList(VisibleListMemo memo, std::optional<HistoryLedger> ledger) const
{
    const QList<ClipboardItem>& items = m_deps.manager.items();
    VisibleClips& list = memo.result;
    // isSharedWith() is true only while both lists use the same storage. Hidden boards usually
    // mean a separately filtered source, which stays with the list. Letting go of a shared source
    // matters: a second holder would make the manager's next write copy the whole history.
    if (memo.revision == m_revision && !list.live && list.source.isSharedWith(items)) {
        list.source = {};
        list.live = &items;
        // Notes of the history follow each of its changes while they are
        // kept: those there are up to date.
        if (!m_ledger || m_ledger->size() != items.size()) {
            // The worker's notes are taken only if they cover as many clips as the history has;
            // otherwise it is read here. A live list must have a ledger, because historyChanged()
            // needs it to map positions.
            m_ledger = ledger && ledger->size() == items.size() ? std::move(*ledger) : historyLedger(items);
            // The point from which the next historyChanged() asks the manager for its edits.
            m_ledgerRevision = m_deps.manager.itemsRevision();
        }
    } else if (!list.live) {
        // A list with its own source does not depend on positions in the manager's items, so there
        // is nothing for a ledger to follow.
        m_ledger.reset();
    }
    m_visibleMemo = std::move(memo);
}

// Carries the live list over a change of the history without filtering it again: it updates the
// ledger, moves each row to its clip's new position, adds the new clips it can place for certain,
// and tells the views which rows came and went.
void MainDashboardModel::historyChanged()
{
    // Raised first, so the kept list counts as stale unless the end of this method can show that
    // it is still complete.
    ++m_revision;
    // The facts read of the history before are stale; letting go of them
    // lets the ledger change in place rather than be copied.
    if (m_historyMemo)
        m_historyMemo->facts.reset();
    // A list that holds its own source stays readable as it is, so nothing has to be moved; the
    // next visibleList() finds the revision changed and replaces it.
    if (!m_visibleMemo || !m_visibleMemo->result.live || !m_ledger) {
        m_ledger.reset();
        return;
    }
    const QList<ClipboardItem>& items = m_deps.manager.items();
    VisibleListMemo& memo = *m_visibleMemo;
    // Mostly a few clips at the front or the back changed: the ledger
    // follows them there; otherwise it is noted afresh and clips are found
    // by id.
    // The store's own account of a capture spares reading every clip.
    std::optional<LedgerChange> change;
    // Without a revision to count from there are no edits to ask for, and followHistory() below
    // compares the ledger with the items instead.
    if (m_ledgerRevision != 0) {
        if (const auto edits = m_deps.manager.itemsEditsSince(m_ledgerRevision))
            change = describedLedgerChange(*m_ledger, items, *edits);
    }
    // Whichever way finds a change also brings m_ledger up to the new items, as the code below
    // reads the ledger as the present history.
    if (change)
        followLedger(*m_ledger, items, *change);
    else
        change = followHistory(*m_ledger, items);
    std::vector<qsizetype> byID;
    if (!change) {
        // The old and the new ledger are both needed to match clips by id, so the positions are
        // worked out before the old one is overwritten.
        HistoryLedger fresh = historyLedger(items);
        byID = ledgerPositions(*m_ledger, fresh);
        m_ledger = std::move(fresh);
    }
    m_ledgerRevision = m_deps.manager.itemsRevision();
    const HistoryLedger& now = *m_ledger;
    ShownListEdit edit;
    // The views get the list as it was, along with the new position of each of its rows, so they
    // can tell kept rows from removed ones. It has to be copied before the order below is
    // replaced.
    edit.previous = memo.result;
    edit.movedOrder.reserve(memo.result.order.size());
    QList<qsizetype> order;
    // Room for one more row covers the usual case, a single new capture, without growing the list.
    order.reserve(memo.result.order.size() + 1);
    // Say the rows show positions 2, 0, 1. A capture at the front turns them into 3, 1, 2 with no
    // row removed. If the clip at 0 is deleted instead, they become 1, -1, 0: row 1 is noted as
    // removed and the order is left as 1, 0.
    for (qsizetype row = 0; row < memo.result.order.size(); ++row) {
        const qsizetype before = memo.result.order[row];
        const qsizetype position = change ? change->where(before) : byID[size_t(before)];
        edit.movedOrder.append(position);
        if (position < 0)
            edit.removedRows.append(row);
        else
            order.append(position);
    }
    QList<qsizetype> admitted;
    // Only a list that was up to date is kept up to date.
    const bool current = memo.revision + 1 == m_revision;
    // When this fails the rows are still moved but the memo keeps its old revision, so the next
    // visibleList() makes the list anew.
    if (current && change && placesInShownList(now, change->touched, !edit.removedRows.isEmpty(), admitted)) {
        // The list is in capture-time order, ties in history order.
        const bool newestFirst = *memo.result.newestFirst;
        // Breaking ties by position makes this a strict order: of two clips captured in the same
        // second, positions 0 and 3, the one at 0 comes first whether the list runs newest or
        // oldest first.
        auto before = [&](qsizetype a, qsizetype b) {
            const double ta = now.facts.seconds[a];
            const double tb = now.facts.seconds[b];
            if (ta != tb)
                return newestFirst ? ta > tb : ta < tb;
            return a < b;
        };
        // Each binary search needs the order sorted by before. It is sorted already, as moved rows
        // keep their sequence, and each insertion leaves it so for the next.
        for (qsizetype position : std::as_const(admitted))
            order.insert(std::lower_bound(order.cbegin(), order.cend(), position, before) - order.cbegin(), position);
        // Rows are read off after all insertions, because a later one can push an earlier one
        // down: two clips each inserted at row 0 end up in rows 0 and 1. The loop stops as soon as
        // every added clip is found.
        const QSet<qsizetype> added(admitted.cbegin(), admitted.cend());
        for (qsizetype row = 0; row < order.size() && edit.insertedRows.size() < added.size(); ++row) {
            if (added.contains(order[row]))
                edit.insertedRows.append(row);
        }
        // The list now holds just what a full search would give, so it is marked current and
        // visibleList() can return it as it is.
        memo.revision = m_revision;
    }
    // Stored whether or not the list is complete. A live list reads the manager's items by these
    // numbers, and the old ones would now point at other clips.
    memo.result.order = std::move(order);
    Q_EMIT shownListEdited(edit);
}

// Tells whether the shown list can be kept without a new search, judging from the touched clips
// alone. True means the caller inserts the clips in admitted, which may be none; false means the
// list is left to be made again.
bool MainDashboardModel::placesInShownList(const HistoryLedger& ledger, const QList<qsizetype>& touched,
                                           bool rowsRemoved, QList<qsizetype>& admitted) const
{
    const VisibleListMemo& memo = *m_visibleMemo;
    const bool timeless = std::none_of(query.tokens.cbegin(), query.tokens.cend(),
                                       [](const SearchToken& token) { return token.kind == SearchToken::Kind::date; });
    // A list by capture time of a category, without meaning matches, over
    // a history that hides nothing.
    if (!memo.result.newestFirst || memo.board || !memo.semanticScores.isEmpty() || !timeless
        || !m_deps.manager.hiddenCollectionIDs().isEmpty())
        return false;
    // Without a query the category alone decides. It is the memo's category, since
    // selectedCategory may already have moved on while a worker makes the next list.
    if (memo.query.isEmpty()) {
        for (qsizetype position : touched) {
            if (categoryAdmits(memo.category, ledger.facts.at(position)))
                admitted.append(position);
        }
        return true;
    }
    // A search shows its exact matches, or its near ones when there are
    // none: a change that only adds clips that match in no way leaves it as
    // it is; any other is searched again.
    if (rowsRemoved)
        return false;
    // A long text is searched on a worker, with the rest of the history.
    const QList<ClipboardItem>& items = m_deps.manager.items();
    if (std::any_of(touched.cbegin(), touched.cend(),
                    [&](qsizetype position) { return items[position].content.isLong(); }))
        return false;
    const SearchMatcher matcher = memo.query.matcher(memo.collections, true, context());
    // With a search for "tax", a new clip that is rejected leaves the rows as they are. One that
    // matches returns false, because an exact match could replace a whole list of near ones. No
    // touched clips at all also counts as unchanged.
    return std::all_of(touched.cbegin(), touched.cend(), [&](qsizetype position) {
        return matcher.evaluate(items[position], true) == SearchMatcher::Outcome::rejected;
    });
}

// True when the ledger can stand in for the manager's visible items: it follows a live list and
// nothing is hidden. Only the sizes are compared, not the clips, which is why selectedItem()
// checks the id it finds once more.
bool MainDashboardModel::ledgerIsVisibleHistory() const
{
    return m_ledger && m_visibleMemo && m_visibleMemo->result.live && m_ledger->size() == m_deps.manager.items().size()
           && m_deps.manager.hiddenCollectionIDs().isEmpty();
}

// Searches the visible history, not the shown list, so a clip that the query or category filters
// out can still be the selected one. A clip that is gone or hidden gives nullopt.
std::optional<ClipboardItem> MainDashboardModel::selectedItem() const
{
    if (!selectedItemID)
        return std::nullopt;
    // The live list's notes of the history hold every visible clip's id,
    // packed: far quicker to look through than the clips.
    if (ledgerIsVisibleHistory()) {
        const QList<ClipboardItem>& items = m_deps.manager.items();
        const qsizetype position = m_ledger->ids.indexOf(*selectedItemID);
        if (position < 0)
            return std::nullopt;
        // If the ledger and the items disagree at this position, the slower scan below decides
        // instead of returning a wrong clip.
        if (items[position].id == *selectedItemID)
            return items[position];
    }
    const QList<ClipboardItem> visible = m_deps.manager.visibleItems();
    for (const ClipboardItem& item : visible) {
        if (item.id == *selectedItemID)
            return item;
    }
    return std::nullopt;
}

namespace {

// The Clips column's counts taken one clip at a time, from its facts and its
// board: 0 for none, else one more than its index in the boards named at
// the end. Kinds and boards are counted by index, not looked up by key.
class SidebarTally {
public:
    // A trashed clip counts in the trash and nowhere else. A pinned link on a board adds one each
    // to all, pinned, its type and its board.
    void add(const ClipFacts& facts, qsizetype board)
    {
        if (facts.isDeleted) {
            ++m_counts.trash;
            return;
        }
        ++m_counts.all;
        if (facts.isPinned)
            ++m_counts.pinned;
        ++m_byType[size_t(facts.type)];
        // Grows when a higher board index turns up: index 3 on an empty list makes four zeroed
        // slots. Slot 0 collects the clips without a board.
        if (board >= m_byBoard.size())
            m_byBoard.resize(board + 1, 0);
        ++m_byBoard[board];
    }

    SidebarCounts counts(const QList<QUuid>& boards) const
    {
        SidebarCounts counts = m_counts;
        for (ClipboardType type : allClipboardTypes) {
            // Types without clips are left out; count() reads them with value(), which gives 0 for
            // a missing key.
            if (m_byType[size_t(type)] > 0)
                counts.byType.insert(type, m_byType[size_t(type)]);
        }
        // Starts at 1 to pass over the clips without a board. Slot 2 belongs to boards[1], as the
        // indexes are one higher than those of the list.
        for (qsizetype index = 1; index < m_byBoard.size(); ++index) {
            if (m_byBoard[index] > 0)
                counts.byBoard[boards[index - 1]] += m_byBoard[index];
        }
        return counts;
    }

private:
    SidebarCounts m_counts;
    // Indexed by the type's numeric value without a check, so each ClipboardType value has to stay
    // below 256.
    std::array<qsizetype, 256> m_byType{};
    QList<qsizetype> m_byBoard;
};

} // namespace

// Counts once per state of the history and keeps the result in the history memo. Both ways of
// counting feed the same tally, so they must agree on what a board index means.
SidebarCounts MainDashboardModel::sidebarCounts() const
{
    HistoryMemo& memo = history();
    if (memo.counts)
        return *memo.counts;
    SidebarTally tally;
    QList<QUuid> boards;
    // The live list's notes of the history are up to date and far smaller
    // than the clips.
    if (ledgerIsVisibleHistory()) {
        const HistoryLedger& ledger = *m_ledger;
        for (qsizetype i = 0; i < ledger.size(); ++i)
            tally.add(ledger.facts.at(i), ledger.boardIndex(i));
        boards = ledger.boards;
    } else {
        const QList<ClipboardItem> visible = m_deps.manager.visibleItems();
        QHash<QUuid, qsizetype> boardIndex;
        for (const ClipboardItem& item : visible) {
            qsizetype board = 0;
            // A null id is treated like no id at all, so such clips land in slot 0.
            if (item.collectionID && !item.collectionID->isNull()) {
                auto found = boardIndex.constFind(*item.collectionID);
                // A board gets its index when it is first met: it is appended before the size is
                // read, so the first board becomes 1 and the second 2, leaving 0 for none.
                if (found == boardIndex.cend()) {
                    boards.append(*item.collectionID);
                    found = boardIndex.insert(*item.collectionID, boards.size());
                }
                board = *found;
            }
            // The facts are filled by position: seconds, type, deleted, pinned. The last two are
            // both flags, so swapping them would compile and miscount.
            tally.add({item.timestamp.referenceSeconds(), item.type, item.isDeleted, item.isPinned}, board);
        }
    }
    memo.counts = tally.counts(boards);
    return *memo.counts;
}

// Hands out the memo for the present state and replaces it, dropping its facts and counts, when
// the state differs. Boards and unlocked boards are compared as well as the revision, since they
// decide which clips are visible without an item changing. A later call may replace the memo the
// reference points to.
MainDashboardModel::HistoryMemo& MainDashboardModel::history() const
{
    const ClipboardManager& manager = m_deps.manager;
    if (!m_historyMemo || m_historyMemo->revision != m_revision || m_historyMemo->collections != manager.collections()
        || m_historyMemo->unlockedBoardIDs != manager.unlockedBoardIDs())
        m_historyMemo = HistoryMemo{m_revision, manager.collections(), manager.unlockedBoardIDs(), {}, {}};
    return *m_historyMemo;
}

// The sidebar counts hold nothing about snippets, so the caller supplies that number. Categories
// not named here show 0.
qsizetype MainDashboardModel::count(DashboardCategory category, const SidebarCounts& counts,
                                    qsizetype snippetCount) const
{
    switch (category) {
    case DashboardCategory::all:
        return counts.all;
    case DashboardCategory::pinned:
        return counts.pinned;
    case DashboardCategory::text:
        return counts.byType.value(ClipboardType::text);
    case DashboardCategory::links:
        return counts.byType.value(ClipboardType::link);
    case DashboardCategory::images:
        return counts.byType.value(ClipboardType::image);
    case DashboardCategory::colors:
        return counts.byType.value(ClipboardType::color);
    case DashboardCategory::code:
        return counts.byType.value(ClipboardType::code);
    case DashboardCategory::snippets:
        return snippetCount;
    case DashboardCategory::trash:
        return counts.trash;
    default:
        return 0;
    }
}

// A plain board counts the clips that carry its id. A smart board's clips are found by its rules
// and carry no such mark, so its number comes from m_boardCounts.
qsizetype MainDashboardModel::boardCount(const ClipboardCollection& board, const SidebarCounts& counts) const
{
    if (!board.rules)
        return counts.byBoard.value(board.id);
    // 0 stands until the first count of a long history is in.
    return m_boardCounts.count(board.id).value_or(0);
}

DashboardBanner MainDashboardModel::banner(const std::optional<QString>& availableVersion) const
{
    return bannerFor(m_deps.manager.isPaused(), m_deps.manager.isIncognitoMode(), availableVersion);
}

// The lock replaces the board's own icon only while it is locked; once unlocked it looks like any
// other board, with a folder if it has no icon.
QString MainDashboardModel::boardRowIcon(const ClipboardCollection& board) const
{
    if (board.isLocked && !m_deps.manager.unlockedBoardIDs().contains(board.id))
        return QStringLiteral("lock.fill");
    return board.icon.isEmpty() ? QStringLiteral("folder.fill") : board.icon;
}

// MARK: - Navigation

void MainDashboardModel::dropDateFiltersEnteringTrash(DashboardCategory category)
{
    // Only entering the Trash drops the date filters. Picking the Trash again while it is shown
    // keeps them, but coming from a board counts as entering, even if selectedCategory was already
    // trash.
    if (category != DashboardCategory::trash || (selectedCategory == category && !selectedBoard))
        return;
    SearchQuery kept = query;
    kept.tokens.removeIf([](const SearchToken& token) { return token.kind == SearchToken::Kind::date; });
    // With no date filter to drop the query is unchanged, and setQuery() returns without doing
    // anything.
    setQuery(kept);
}

void MainDashboardModel::selectCategory(DashboardCategory category)
{
    // Has to run before selectedCategory is written, as it compares the new category with the one
    // still shown.
    dropDateFiltersEnteringTrash(category);
    selectedBoard.reset();
    selectedCategory = category;
    selectedItemID.reset();
    selectedItemIDs.clear();
    changedState();
}

void MainDashboardModel::moveToCategory(DashboardCategory category)
{
    // Set before the switch so that it is already in place when selectCategory() announces the
    // change.
    animatesNextSwitch = true;
    selectCategory(category);
}

void MainDashboardModel::showClipsFromRail()
{
    // Pressing the rail item that is already active changes nothing, which keeps the current
    // category and selection.
    if (activeRailItem() == DashboardRailItem::clips)
        return;
    selectCategory(DashboardCategory::all);
}

// Leaves selectedCategory as it is, and that category still goes into the list together with the
// board. selectBoard() resets it to all.
void MainDashboardModel::showBoard(const ClipboardCollection& board)
{
    selectedBoard = board;
    selectedItemID.reset();
    selectedItemIDs.clear();
    changedState();
}

// Passing nullopt leaves any board and shows all clips.
void MainDashboardModel::selectBoard(const std::optional<ClipboardCollection>& board)
{
    selectedCategory = DashboardCategory::all;
    selectedBoard = board;
    selectedItemID.reset();
    selectedItemIDs.clear();
    changedState();
}

void MainDashboardModel::showBoardsHelp()
{
    showBoardsIntro = true;
    changedState();
}

// MARK: - Boards

void MainDashboardModel::startNewBoard(bool smart)
{
    // Only a draft is filled in here; the manager is not called, so dropping the draft leaves no
    // trace.
    ClipboardCollection board;
    board.name.clear();
    board.isLocked = false;
    board.keepsClips = true;
    board.note.clear();
    if (smart) {
        board.icon = QStringLiteral("sparkles");
        board.colorHex = QStringLiteral("8B5CF6");
        board.showInPopup = true;
        board.rules = defaultSmartRules();
    } else {
        board.icon = QStringLiteral("folder.fill");
        board.colorHex = QStringLiteral("1877F2");
        board.showInPopup = false;
    }
    // The flag is true for a board that is new; editBoard() and makeSmartBoard() pass false for
    // one that exists.
    boardDraft = BoardDraft{board, true};
    changedState();
}

void MainDashboardModel::editBoard(const ClipboardCollection& board)
{
    boardDraft = BoardDraft{board, false};
    changedState();
}

// The draft keeps the board's id, name and look and swaps in the default rules. The stored board
// stays plain as long as the draft is not saved.
void MainDashboardModel::makeSmartBoard(const ClipboardCollection& board)
{
    ClipboardCollection copy = board;
    copy.rules = defaultSmartRules();
    boardDraft = BoardDraft{copy, false};
    changedState();
}

void MainDashboardModel::duplicateBoard(const ClipboardCollection& board)
{
    ClipboardCollection copy = board;
    // A new id makes this a second board; under the old one updateCollection() would be handed a
    // changed version of the original.
    copy.id = QUuid::createUuid();
    copy.name = board.name + QStringLiteral(" Copy");
    // The copy starts out unlocked even if the original is locked.
    copy.isLocked = false;
    m_deps.manager.updateCollection(copy);
    changedState();
}

// The answer may come after the model is gone or another board has been opened, so the callback
// holds a guarded pointer and the id, not this or the reference.
void MainDashboardModel::deleteBoard(const ClipboardCollection& board)
{
    QPointer<MainDashboardModel> self(this);
    const QUuid boardID = board.id;
    m_deps.manager.deleteCollectionAuthenticated(boardID, [self, boardID](Status status) {
        if (!self)
            return;
        if (!status.ok()) {
            // A failure with no text to show changes nothing on screen, and the board stays.
            const QString refusal = ClipboardManager::deletionRefusal(status);
            if (!refusal.isEmpty()) {
                self->boardDeletionRefusal = refusal;
                self->changedState();
            }
            return;
        }
        // Only the deleted board is closed; if the user has moved to another one meanwhile, it
        // stays open.
        if (self->selectedBoard && self->selectedBoard->id == boardID)
            self->selectedBoard.reset();
        self->changedState();
    });
}

// A smart board can have its rules edited or be duplicated, a plain one can be made smart. The
// last field marks the entry that deletes. The divider is an entry of its own, so
// performBoardMenuItem() has to accept it and do nothing.
QList<BoardMenuItem> MainDashboardModel::boardMenu(const ClipboardCollection& board) const
{
    using A = BoardMenuItem::Action;
    QList<BoardMenuItem> menu{{A::edit, QStringLiteral("Edit Board…"), QStringLiteral("pencil"), false}};
    if (board.rules) {
        menu.append({A::editRules, QStringLiteral("Edit Rules…"), QStringLiteral("slider.horizontal.3"), false});
        menu.append({A::duplicate, QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"), false});
    } else {
        menu.append({A::makeSmart, QStringLiteral("Make Smart…"), QStringLiteral("sparkles"), false});
    }
    menu.append({A::divider, QString(), QString(), false});
    menu.append({A::deleteBoard, QStringLiteral("Delete Board"), QStringLiteral("trash"), true});
    return menu;
}

void MainDashboardModel::performBoardMenuItem(BoardMenuItem::Action action, const ClipboardCollection& board)
{
    switch (action) {
    case BoardMenuItem::Action::edit:
    // Both entries open the same draft.
    case BoardMenuItem::Action::editRules:
        editBoard(board);
        break;
    case BoardMenuItem::Action::makeSmart:
        makeSmartBoard(board);
        break;
    case BoardMenuItem::Action::duplicate:
        duplicateBoard(board);
        break;
    case BoardMenuItem::Action::deleteBoard:
        deleteBoard(board);
        break;
    case BoardMenuItem::Action::divider:
        break;
    }
}

// MARK: - Drops

QSet<QUuid> MainDashboardModel::untrashed(const QSet<QUuid>& ids) const
{
    // Goes through the history rather than the ids, so an id whose clip is no longer there drops
    // out along with the trashed ones.
    QSet<QUuid> kept;
    for (const ClipboardItem& item : m_deps.manager.items()) {
        if (!item.isDeleted && ids.contains(item.id))
            kept.insert(item.id);
    }
    return kept;
}

void MainDashboardModel::handleDroppedClipIDs(const QVariant& object, std::function<void(const QSet<QUuid>&)> effect)
{
    const std::optional<QSet<QUuid>> ids = droppedClipIDs(object);
    if (!ids)
        return;
    // Queued, so the effect runs from the event loop after the drop handler has returned and the
    // history does not change in the middle of the drop. Qt discards the call if the model is
    // destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, ids = *ids, effect = std::move(effect)] {
            effect(ids);
            changedState();
        },
        Qt::QueuedConnection);
}

// Only the first item is read, because one payload carries the ids of all dragged clips. True
// means an item was there, not that it held any ids.
bool MainDashboardModel::loadDrop(const QList<QVariant>& items, std::function<void(const QSet<QUuid>&)> effect)
{
    if (items.isEmpty())
        return false;
    handleDroppedClipIDs(items.first(), std::move(effect));
    return true;
}

bool MainDashboardModel::handleTrashDrop(const QList<QVariant>& items)
{
    // Only clips not yet in the trash move there: deleting for good always
    // goes through the confirmation.
    return loadDrop(items, [this](const QSet<QUuid>& ids) { m_deps.manager.deleteItems(untrashed(ids)); });
}

bool MainDashboardModel::handlePinnedDrop(const QList<QVariant>& items)
{
    return loadDrop(items, [this](const QSet<QUuid>& ids) { m_deps.manager.setPinned(true, ids); });
}

bool MainDashboardModel::handleBoardRowDrop(const QList<QVariant>& items, const ClipboardCollection& board)
{
    // The effect runs later, when the reference to the board may no longer be valid, so the id is
    // copied.
    const QUuid boardID = board.id;
    return loadDrop(items, [this, boardID](const QSet<QUuid>& ids) { m_deps.manager.setCollection(boardID, ids); });
}

bool MainDashboardModel::isBoardTargeted(const ClipboardCollection& board) const
{
    return targetedBoardID == board.id;
}

void MainDashboardModel::setBoardTargeted(const ClipboardCollection& board, bool targeted)
{
    if (targeted)
        targetedBoardID = board.id;
    else
        targetedBoardID.reset();
    changedState();
}

// MARK: - Sheets and the alert

void MainDashboardModel::finishBoardEditing(const std::optional<ClipboardCollection>& board)
{
    // Goes to the board just edited, or to all clips when there is none.
    selectBoard(board);
}

void MainDashboardModel::closeClipEditSheet()
{
    editingItem.reset();
    changedState();
}

void MainDashboardModel::closeQRCodeSheet()
{
    qrRequest.reset();
    changedState();
}

void MainDashboardModel::finishCombine()
{
    // The clips checked for combining are unchecked as well, but the open clip stays selected.
    combineRequest.reset();
    selectedItemIDs.clear();
    changedState();
}

void MainDashboardModel::setNewClipDialogShown(bool shown)
{
    showNewClipDialog = shown;
    changedState();
}

void MainDashboardModel::setDestructionAlertPresented(bool presented)
{
    // The alert appears because pendingDestruction is set, so being told that it is shown needs no
    // action; only its dismissal does, and that cancels.
    if (presented)
        return;
    cancelPendingDestruction();
}

void MainDashboardModel::cancelPendingDestruction()
{
    pendingDestruction.reset();
    changedState();
}

void MainDashboardModel::confirmPendingDestruction(const PendingDestruction& action)
{
    // Only what the alert announced, and only while it is still in the
    // trash: clips trashed or restored meanwhile are not touched.
    m_deps.manager.removeTrashedItemsPermanently(action.announcedIDs());
    selectedItemIDs.clear();
    selectedItemID.reset();
    changedState();
}

void MainDashboardModel::confirmDestructionAlert(const PendingDestruction& action)
{
    // pendingDestruction is reset afterwards, because action may be a reference to the very value
    // it holds.
    confirmPendingDestruction(action);
    pendingDestruction.reset();
    changedState();
}

void MainDashboardModel::confirmEmptyTrash()
{
    // Nothing is deleted yet. The clips in the trash at this moment are put on record for the
    // alert, and the confirmation works from that record.
    pendingDestruction = PendingDestruction::emptyTrash(m_deps.manager.trashedItems());
    changedState();
}

void MainDashboardModel::deleteSelectedForever()
{
    QList<ClipboardItem> chosen;
    // Going through the trash leaves out checked clips that are not in it: with three checked and
    // one of them restored, the alert is about two.
    for (const ClipboardItem& item : m_deps.manager.trashedItems()) {
        if (selectedItemIDs.contains(item.id))
            chosen.append(item);
    }
    if (chosen.isEmpty())
        return;
    pendingDestruction = PendingDestruction::deleteForever(chosen);
    changedState();
}

void MainDashboardModel::requestDeleteForever(const ClipboardItem& item)
{
    pendingDestruction = PendingDestruction::deleteForever({item});
    // Another open clip stays open; requestDeleteForeverAndClose() clears the selection whichever
    // clip it is.
    if (selectedItemID == item.id)
        selectedItemID.reset();
    changedState();
}

void MainDashboardModel::requestDeleteForeverAndClose(const ClipboardItem& item)
{
    pendingDestruction = PendingDestruction::deleteForever({item});
    selectedItemID.reset();
    changedState();
}

void MainDashboardModel::resumeCapture()
{
    m_deps.manager.resume();
    changedState();
}

// MARK: - Notifications

void MainDashboardModel::onThemeChanged()
{
    themeMode = m_deps.preferences.text(kThemeModeKey).value_or(QStringLiteral("system"));
    changedState();
}

void MainDashboardModel::onShowDashboardCategory(const QVariant& object)
{
    // Only a value that holds a DashboardCategory itself is accepted; a plain number or a name is
    // ignored.
    if (object.metaType() != QMetaType::fromType<DashboardCategory>())
        return;
    // Needs the old selectedCategory, so it comes before the assignment. Unlike selectCategory(),
    // this switch keeps the selected clips.
    dropDateFiltersEnteringTrash(object.value<DashboardCategory>());
    selectedCategory = object.value<DashboardCategory>();
    selectedBoard.reset();
    changedState();
}

void MainDashboardModel::onFocusDashboardSearch()
{
    // Leaves any category and board, so that the search covers the whole visible history.
    selectedCategory = DashboardCategory::all;
    selectedBoard.reset();
    isSearchFocused = true;
    changedState();
}

// MARK: - Search

void MainDashboardModel::setQuery(const SearchQuery& newQuery)
{
    if (newQuery == query)
        return;
    // Trimmed texts are compared, so going from "tax" to "tax " updates the query but keeps the
    // meaning scores, which still fit.
    const QString before = query.text.trimmed();
    query = newQuery;
    // Has to come before the text is read again: filters typed into it become tokens here, and
    // only the words left over are ranked by meaning.
    queryDidChange();
    const QString after = query.text.trimmed();
    if (after != before)
        searchTextDidChange(after);
    changedState();
}

void MainDashboardModel::queryDidChange()
{
    SearchQuery copy = query;
    copy.absorbTypedFiltersWithApps(m_summary.apps(), m_deps.manager.collections(), context());
    if (copy.text != query.text || copy.tokens != query.tokens)
        query = copy;
}

void MainDashboardModel::searchTextDidChange(const QString& trimmedText)
{
    // Ranking by meaning needs at least two words: "tax" is not ranked, "tax return" is. Repeated
    // blanks do not count as words.
    if (isSemanticAvailable && trimmedText.split(u' ', Qt::SkipEmptyParts).size() >= 2)
        refreshSemanticScores(trimmedText);
    // Scores ranked for an older text never show under a new one.
    semanticScores.clear();
}

void MainDashboardModel::refreshSemanticScores(const QString& text)
{
    if (!m_deps.semanticSearch)
        return;
    QPointer<MainDashboardModel> self(this);
    m_deps.semanticSearch->scores(text, [self, text](SemanticSearch::Scores scores) {
        // Scores can arrive after the user has typed on. Those asked for with "tax ret" are
        // dropped once the text reads "tax return".
        if (!self || self->query.text.trimmed() != text)
            return;
        self->semanticScores = std::move(scores);
        self->changedState();
    });
}

void MainDashboardModel::loadSemanticAvailability()
{
    if (!m_deps.semanticSearch)
        return;
    QPointer<MainDashboardModel> self(this);
    // The answer may come after the dashboard has closed, hence the guarded pointer.
    m_deps.semanticSearch->loadIfNeeded([self](bool available) {
        if (!self)
            return;
        // Once available it stays so while the dashboard lives.
        self->isSemanticAvailable = self->isSemanticAvailable || available;
        self->changedState();
    });
}

// MARK: - Selection

QSet<QUuid> MainDashboardModel::multiSelectedIDs() const
{
    // A single checked clip that is also the open one is an ordinary selection, as a plain arrow
    // key leaves it, and must not show as "1 selected". A single checked clip that is not the open
    // one does count.
    if (selectedItemIDs.size() == 1 && selectedItemID && selectedItemIDs.contains(*selectedItemID))
        return {};
    return selectedItemIDs;
}

QString MainDashboardModel::listSubtitle() const
{
    // A board outranks the category, and its name is looked up afresh so that a rename shows at
    // once.
    if (selectedBoard)
        return QStringLiteral("Clips you’ve added to ") + currentBoard(*selectedBoard).name + u'.';
    switch (selectedCategory) {
    case DashboardCategory::pinned:
        return QStringLiteral("Clips you’ve pinned. They’re never pruned.");
    case DashboardCategory::text:
        return QStringLiteral("Notes, snippets and plain text.");
    case DashboardCategory::links:
        return QStringLiteral("Links, with previews built on this computer.");
    case DashboardCategory::images:
        return QStringLiteral("Images you’ve copied.");
    case DashboardCategory::colors:
        return QStringLiteral("Hex, RGB and HSL values.");
    case DashboardCategory::code:
        return QStringLiteral("Code, detected by language.");
    case DashboardCategory::trash:
        return QStringLiteral("Deleted clips stay here until you empty the Trash.");
    default:
        return QString();
    }
}

QString MainDashboardModel::listInfoText() const
{
    const qsizetype multi = multiSelectedIDs().size();
    return multi == 0 ? listSubtitle() : QString::number(multi) + QStringLiteral(" selected");
}

QList<SelectionAction> MainDashboardModel::selectionActions() const
{
    return selectionActions(visibleList().size());
}

// Takes the length of the list so that a caller who already has the list need not compute it
// again. With 5 clips listed and 2 checked outside the Trash it offers select all, clear, paste
// stack, merge and move to trash; with all 5 checked, select all is gone.
QList<SelectionAction> MainDashboardModel::selectionActions(qsizetype listed) const
{
    if (listed == 0)
        return {};
    const qsizetype multi = multiSelectedIDs().size();
    const bool inTrash = selectedCategory == DashboardCategory::trash;
    QList<SelectionAction> actions;
    if (selectedItemIDs.size() < listed)
        actions.append(SelectionAction::selectAll);
    if (multi > 0)
        actions.append(SelectionAction::clear);
    if (multi >= 2 && !inTrash)
        actions << SelectionAction::pasteStack << SelectionAction::merge;
    if (multi > 0 && !inTrash)
        actions.append(SelectionAction::moveToTrash);
    return actions;
}

void MainDashboardModel::selectAllVisible()
{
    const VisibleClips list = visibleList();
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < list.size(); ++i)
        ids.insert(list.at(i).id);
    // Replaces the selection, so clips checked earlier that are not in this list are unchecked.
    selectedItemIDs = std::move(ids);
    changedState();
}

void MainDashboardModel::clearSelection()
{
    selectedItemIDs.clear();
    changedState();
}

void MainDashboardModel::openCombineSheet(CombineRequest::Mode mode)
{
    const QSet<QUuid> chosen = multiSelectedIDs();
    QList<ClipboardItem> kept;
    for (const ClipboardItem& item : m_deps.manager.items()) {
        if (chosen.contains(item.id) && !item.isDeleted)
            kept.append(item);
    }
    // Oldest first, whatever order the clips were checked in. The stable sort leaves clips with
    // equal times in history order, and the request takes over this sequence.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp < b.timestamp; });
    // Counted after trashed and missing clips are gone: three checked clips of which two were
    // trashed leave one, and no sheet opens.
    if (kept.size() < 2)
        return;
    CombineRequest request;
    request.mode = mode;
    for (const ClipboardItem& item : kept)
        request.itemIDs.append(item.id);
    combineRequest = request;
    changedState();
}

void MainDashboardModel::moveSelectionToTrash()
{
    // Clips selected in the Trash before a switch stay there: deleting for
    // good always asks first.
    m_deps.manager.deleteItems(untrashed(selectedItemIDs));
    selectedItemIDs.clear();
    selectedItemID.reset();
    changedState();
}

void MainDashboardModel::restoreSelection()
{
    m_deps.manager.restoreItems(selectedItemIDs);
    selectedItemIDs.clear();
    selectedItemID.reset();
    changedState();
}

void MainDashboardModel::moveToTrashAndClose(const ClipboardItem& item)
{
    // A clip already in the trash, or gone, is not passed to deleteItem(); the detail just closes.
    const QSet<QUuid> ids = untrashed({item.id});
    if (!ids.isEmpty())
        m_deps.manager.deleteItem(item.id);
    selectedItemID.reset();
    changedState();
}

void MainDashboardModel::restoreAndClose(const ClipboardItem& item)
{
    m_deps.manager.restoreItem(item.id);
    selectedItemID.reset();
    changedState();
}

void MainDashboardModel::restoreHoveredClip(const ClipboardItem& item)
{
    m_deps.manager.restoreItems({item.id});
    if (selectedItemID == item.id)
        selectedItemID.reset();
    changedState();
}

// MARK: - Clicks and keys

void MainDashboardModel::addRangeToSelection(const VisibleClips& list, qsizetype index)
{
    // The anchor may be stale: the range is clamped to the list.
    const qsizetype lower = std::max<qsizetype>(0, std::min(*lastClickedIndex, index));
    // Needs lastClickedIndex to be set, which both callers make sure of. With the anchor at 8, a
    // click at 2 and 6 clips listed, rows 2 to 5 are added. For an empty list the upper end is -1
    // and the loop does not run.
    const qsizetype upper = std::min(std::max(*lastClickedIndex, index), list.size() - 1);
    for (qsizetype i = lower; i <= upper; ++i)
        selectedItemIDs.insert(list.at(i).id);
}

void MainDashboardModel::handleClick(const ClipboardItem& item, int modifiers)
{
    clickOrTick(item, modifiers, false);
}

void MainDashboardModel::toggleChecked(const ClipboardItem& item, int modifiers)
{
    // Command makes no difference to a checkbox, and it never opens a clip.
    clickOrTick(item, modifiers & shiftModifier, true);
}

// Shift adds the range from the anchor, Command or a checkbox flips one clip, and a plain click
// opens or closes it. A checkbox changes only the checked clips and never the open one.
void MainDashboardModel::clickOrTick(const ClipboardItem& item, int modifiers, bool checkbox)
{
    const VisibleClips list = visibleList();
    // The clip may have left the list since it was drawn; a click on it is then ignored.
    const qsizetype index = list.indexOf(item.id);
    if (index < 0)
        return;
    // With no anchor yet, a Shift click is handled as if Shift were not held.
    if ((modifiers & shiftModifier) && lastClickedIndex) {
        addRangeToSelection(list, index);
        if (!checkbox)
            selectedItemID = item.id;
    } else if (checkbox || (modifiers & commandModifier)) {
        // remove() reports whether the id was there, so this checks an unchecked clip and unchecks
        // a checked one.
        if (!selectedItemIDs.remove(item.id))
            selectedItemIDs.insert(item.id);
        if (!checkbox)
            selectedItemID = item.id;
    } else {
        // Set before selectItem(), which announces the change. The checked clips are left as they
        // are.
        detailMotion = DetailMotion::click;
        selectItem(item);
    }
    // A click moves the anchor even after a range, unlike Shift with an arrow key in
    // moveSelection().
    lastClickedIndex = index;
    changedState();
}

// Selecting the open clip again closes it.
void MainDashboardModel::selectItem(const ClipboardItem& item)
{
    if (selectedItemID == item.id)
        selectedItemID.reset();
    else
        selectedItemID = item.id;
    changedState();
}

// The result says whether the key was used up; false lets it go on to whoever handles it next.
bool MainDashboardModel::handleListKey(int qtKey, int modifiers)
{
    // Command has to be the only modifier here. Other keys fall through, so that the arrows reach
    // moveSelection() with whichever modifiers are held.
    if (modifiers == commandModifier) {
        switch (qtKey) {
        case Qt::Key_A:
            selectAllVisible();
            return true;
        case Qt::Key_Space:
            toggleCurrentClip();
            return true;
        default:
            break;
        }
    }
    switch (qtKey) {
    case Qt::Key_Down:
        moveSelection(1, modifiers);
        return true;
    case Qt::Key_Up:
        moveSelection(-1, modifiers);
        return true;
    default:
        break;
    }
    // Return and the delete keys act only without modifiers. Return is passed on when no clip is
    // selected to copy.
    if (modifiers != noModifier)
        return false;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return copySelectedClip();
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        deleteSelectedClips();
        return true;
    default:
        return false;
    }
}

void MainDashboardModel::moveSelection(int offset, int modifiers)
{
    const VisibleClips list = visibleList();
    if (list.isEmpty())
        return;
    qsizetype start = selectedItemID ? list.indexOf(*selectedItemID) : -1;
    // Without a current clip in the list, Down starts from -1 and Up from 0, so either one lands
    // on the first row.
    if (start < 0)
        start = offset < 1 ? 0 : -1;
    // The ends hold: Down on row 4 of 5 gives 5, which is clamped back to 4.
    const qsizetype target = std::clamp<qsizetype>(start + offset, 0, list.size() - 1);
    const QUuid id = list.at(target).id;
    if (modifiers & shiftModifier) {
        // The range from the anchor replaces the selection (Ctrl keeps what
        // was selected besides); the anchor stays where it was.
        if (!lastClickedIndex || *lastClickedIndex >= list.size())
            lastClickedIndex = std::max<qsizetype>(start, 0);
        if (!(modifiers & commandModifier))
            selectedItemIDs.clear();
        // With the anchor at 2 and the current clip going from 4 to 5, rows 2 to 5 are checked.
        // Going back up checks 2 to 4, as the set was cleared first; with Ctrl held as well, row 5
        // stays checked.
        addRangeToSelection(list, target);
        selectedItemID = id;
        changedState();
        return;
    }
    if (modifiers & commandModifier) {
        // The current clip moves and the selection stays, for Ctrl+Space.
        if (selectedItemID == id)
            return;
        selectedItemID = id;
        lastClickedIndex = target;
        changedState();
        return;
    }
    lastClickedIndex = target;
    // Nothing changed, as with Up on the first row, so the views are not told. The anchor above is
    // set all the same.
    if (selectedItemID == id && selectedItemIDs == QSet<QUuid>{id})
        return;
    selectedItemID = id;
    selectedItemIDs = {id};
    changedState();
}

void MainDashboardModel::toggleCurrentClip()
{
    const VisibleClips list = visibleList();
    const qsizetype index = selectedItemID ? list.indexOf(*selectedItemID) : -1;
    // A current clip that the list does not show cannot be checked or unchecked from the keyboard.
    if (index < 0)
        return;
    if (!selectedItemIDs.remove(*selectedItemID))
        selectedItemIDs.insert(*selectedItemID);
    lastClickedIndex = index;
    changedState();
}

bool MainDashboardModel::copySelectedClip()
{
    const std::optional<ClipboardItem> item = selectedItem();
    if (!item)
        return false;
    copyOnDoubleClick(*item);
    return true;
}

// Checked clips come before the open one. In the Trash both ways only ask for confirmation;
// elsewhere the clips move to the trash.
void MainDashboardModel::deleteSelectedClips()
{
    const bool inTrash = selectedCategory == DashboardCategory::trash;
    if (selectedItemIDs.isEmpty()) {
        const std::optional<ClipboardItem> item = selectedItem();
        if (!item)
            return;
        if (inTrash) {
            // Only a clip that is in the trash can be deleted for good here.
            if (item->isDeleted)
                requestDeleteForever(*item);
            return;
        }
        // Outside the Trash the open clip may have been trashed already; it is then only
        // deselected.
        if (!item->isDeleted)
            m_deps.manager.deleteItem(item->id);
        selectedItemID.reset();
        changedState();
        return;
    }
    if (inTrash) {
        deleteSelectedForever();
        return;
    }
    moveSelectionToTrash();
}

void MainDashboardModel::copyOnDoubleClick(const ClipboardItem& item)
{
    m_deps.manager.copyToPasteboard(item, false);
    showCopiedToast(true);
}

void MainDashboardModel::editClip(const ClipboardItem& item)
{
    editingItem = item;
    changedState();
}

// The id guards against a late caller: if another clip has been opened since, it stays open.
void MainDashboardModel::deselect(const QUuid& id)
{
    if (selectedItemID != id)
        return;
    selectedItemID.reset();
    changedState();
}

void MainDashboardModel::showCopiedToast(bool springs)
{
    showCopiedAlert = true;
    copiedAlertSprings = springs;
    // Each copy schedules its own hide; none is cancelled.
    QPointer<MainDashboardModel> self(this);
    // The scheduled call can come after the dashboard has closed, when self is null.
    m_deps.scheduler.schedule(kCopiedToastSeconds, [self] {
        if (!self)
            return;
        self->showCopiedAlert = false;
        self->changedState();
    });
    changedState();
}

// Dragging a checked clip takes all checked clips along; dragging an unchecked one takes it alone
// and leaves the selection. The ids come from a set, so their order means nothing.
QList<QUuid> MainDashboardModel::dragIDs(const ClipboardItem& item) const
{
    if (selectedItemIDs.contains(item.id))
        return QList<QUuid>(selectedItemIDs.cbegin(), selectedItemIDs.cend());
    return {item.id};
}

void MainDashboardModel::focusSearchField()
{
    isSearchFocused = true;
    changedState();
}

MainDashboardModel::EmptyState MainDashboardModel::emptyState() const
{
    // A query comes first: the list is then empty because of the search, so the advice is about
    // the words or filters and not about the board or category.
    if (!query.isEmpty()) {
        return {QStringLiteral("magnifyingglass"), QStringLiteral("No matches"),
                query.tokens.isEmpty() ? QStringLiteral("Try fewer words, or filter by app or site.")
                                       : QStringLiteral("Try removing a filter.")};
    }
    if (selectedBoard) {
        return {QStringLiteral("folder"), currentBoard(*selectedBoard).name + QStringLiteral(" is empty"),
                QStringLiteral("Drag clips onto the board in the sidebar, or add one here.")};
    }
    switch (selectedCategory) {
    case DashboardCategory::pinned:
        return {QStringLiteral("pin"), QStringLiteral("No pinned clips"),
                QStringLiteral("Pin a clip to keep it around for good.")};
    case DashboardCategory::text:
        return {QStringLiteral("text.alignleft"), QStringLiteral("No text yet"),
                QStringLiteral("Copy a sentence, a note or an address and it shows up here.")};
    case DashboardCategory::links:
        return {QStringLiteral("link"), QStringLiteral("No links yet"),
                QStringLiteral("Copy a link and its preview appears here.")};
    case DashboardCategory::images:
        return {QStringLiteral("photo"), QStringLiteral("No images yet"),
                QStringLiteral("Copy an image and it appears here.")};
    case DashboardCategory::colors:
        return {QStringLiteral("drop"), QStringLiteral("No colours yet"), QStringLiteral("Copy a hex or RGB value.")};
    case DashboardCategory::code:
        return {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("No code yet"),
                QStringLiteral("Copied code is detected automatically.")};
    case DashboardCategory::trash:
        // The Trash gets no hint, so whoever shows this has to cope with a missing one.
        return {QStringLiteral("trash"), QStringLiteral("Trash is empty"), std::nullopt};
    default:
        return {QStringLiteral("doc.on.clipboard"), QStringLiteral("Nothing here yet"),
                QStringLiteral("Copy something anywhere on this computer and it shows up here.")};
    }
}

QList<DateGroup> MainDashboardModel::dateGroups() const
{
    // The qualifier is needed, as the member of the same name hides the free function here.
    return pindra::dateGroups(filteredItems(), context());
}

} // namespace pindra
