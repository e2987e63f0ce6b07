// The header's and toolbars' handlers of the dashboard model: counts,
// capture, sort, search suggestions, saving a search and the board options.

#include "dashboard/MainDashboardModel.h"

#include "core/ClipboardManager.h"
#include "search/SearchSuggester.h"

#include <algorithm>

namespace pindra {

namespace {

// Sets only what the rows have in common; callers fill in enabled, help, checked, destructive or
// boardMenuIndex on the returned row, and a divider needs the action alone.
BoardOptionItem optionItem(BoardOptionItem::Action action, const QString& title = {}, const QString& symbol = {})
{
    BoardOptionItem item;
    item.action = action;
    item.title = title;
    item.symbol = symbol;
    return item;
}

} // namespace

// The trash count covers every deleted clip of the history, so a search does not narrow it; the
// other header forms give the length of the visible list.
qsizetype MainDashboardModel::headerCount() const
{
    if (headerForm() == ContentHeaderForm::trash) {
        // Counted in place: a copy of each clip in the trash costs far more.
        const QList<ClipboardItem>& items = m_deps.manager.items();
        return std::count_if(items.cbegin(), items.cend(), [](const ClipboardItem& item) { return item.isDeleted; });
    }
    return visibleList().size();
}

// Either state is enough: incognito mode reads as paused even when no pause was set.
bool MainDashboardModel::isCapturePaused() const
{
    return m_deps.manager.isPaused() || m_deps.manager.isIncognitoMode();
}

// A case that changes the manager has to end in one changedState(). The cases that break share the
// call below the switch; of the two that return, one has made the call already and the other
// changed nothing.
void MainDashboardModel::performPauseMenuItem(const PauseMenuItem& item)
{
    switch (item.action) {
    case PauseMenuItem::Action::resume:
        m_deps.manager.resume();
        break;
    case PauseMenuItem::Action::pauseFor:
        m_deps.manager.pause(item.minutes);
        break;
    case PauseMenuItem::Action::pauseUntilTomorrow:
        pauseUntilTomorrow();
        return;
    case PauseMenuItem::Action::pauseIndefinitely:
        m_deps.manager.pause(std::nullopt);
        break;
    case PauseMenuItem::Action::divider:
        return;
    }
    changedState();
}

void MainDashboardModel::pauseUntilTomorrow()
{
    // The wait is worked out in minutes from the context at the time of the call, so it takes the
    // same path as a timed pause.
    m_deps.manager.pause(minutesUntilTomorrow(context()));
    changedState();
}

void MainDashboardModel::setSortOption(SortOption option)
{
    // Choosing the current order again is no change and announces none.
    if (sortOption == option)
        return;
    sortOption = option;
    changedState();
}

QList<SearchToken> MainDashboardModel::searchSuggestions() const
{
    // Without focus the answer is empty, but the memo stays and can serve when the focus returns.
    if (!isSearchFocused)
        return {};
    // The header asks again when the list for the same key comes in.
    const SearchContext now = context();
    const ClipboardManager& manager = m_deps.manager;
    // The key holds the day and not the exact time: at 10:00 and 10:05 of one day the kept list
    // still serves, while after midnight today() differs and the list is built anew. A part added
    // to the key has to go into both this comparison and the memo built below.
    if (m_suggestionMemo && m_suggestionMemo->query == query && m_suggestionMemo->revision == m_revision
        && m_suggestionMemo->collections == manager.collections()
        && m_suggestionMemo->unlockedBoardIDs == manager.unlockedBoardIDs() && m_suggestionMemo->today == now.today()
        && m_suggestionMemo->locale == now.locale && m_suggestionMemo->timeZone == now.timeZone)
        return m_suggestionMemo->suggestions;
    m_suggestionMemo = SuggestionMemo{
        query,
        m_revision,
        manager.collections(),
        manager.unlockedBoardIDs(),
        now.today(),
        now.locale,
        now.timeZone,
        SearchSuggester::suggestions(query, manager.visibleItems(), m_summary.source(), manager.collections(), 6, now)};
    return m_suggestionMemo->suggestions;
}

void MainDashboardModel::acceptSuggestion(const SearchToken& token)
{
    // The token goes into a copy, so that the new query arrives through setQuery instead of being
    // changed in place.
    SearchQuery copy = query;
    copy.accept(token, context());
    setQuery(copy);
}

void MainDashboardModel::setSearchFocused(bool focused)
{
    if (isSearchFocused == focused)
        return;
    isSearchFocused = focused;
    changedState();
}

// Only prepares a draft; no board is stored here. An empty query gives no rules to save and leaves
// an earlier draft as it was.
void MainDashboardModel::saveSearchAsSmartBoard()
{
    if (query.isEmpty())
        return;
    boardDraft = BoardDraft{smartBoardFromSearch(query, selectedCategory, context()), true};
    changedState();
}

QString MainDashboardModel::rulesSummary(const BoardRules& rules) const
{
    // The namespace is spelled out because this method hides the free function of the same name;
    // without it the call would not compile.
    return pindra::rulesSummary(rules.matchAll, rules.rules, m_deps.manager.visibleItems(),
                                m_deps.manager.collections());
}

QList<BoardOptionItem> MainDashboardModel::boardOptionsMenu(const ClipboardCollection& board) const
{
    using A = BoardOptionItem::Action;
    const bool canLock = m_deps.manager.canLockBoards();
    const QString unavailable = QString::fromUtf8(ClipboardManager::kLockingUnavailableMessage);
    QList<BoardOptionItem> items;
    if (!board.isLocked) {
        BoardOptionItem lock = optionItem(A::lockBoard, QStringLiteral("Lock Board"), QStringLiteral("lock"));
        lock.enabled = canLock;
        if (!canLock)
            lock.help = unavailable;
        items.append(lock);
    } else {
        BoardOptionItem now = optionItem(A::lockNow, QStringLiteral("Lock Now"), QStringLiteral("lock"));
        // Only a locked board that is open at the moment can be closed again, and this does not
        // depend on canLockBoards().
        now.enabled = m_deps.manager.unlockedBoardIDs().contains(board.id);
        items.append(now);
        // Removing the lock asks for the password, which cannot be checked
        // while locking is unavailable.
        BoardOptionItem remove = optionItem(A::removeLock, QStringLiteral("Remove Lock…"), QStringLiteral("lock.open"));
        remove.enabled = canLock;
        if (!canLock)
            remove.help = unavailable;
        items.append(remove);
    }
    BoardOptionItem keep = optionItem(A::keepClips, QStringLiteral("Keep Clips Forever"), QStringLiteral("infinity"));
    // The check mark and the switch in performBoardOption both ask boardKeepsClips, so they agree
    // even when the given board is an older copy.
    keep.checked = boardKeepsClips(board);
    keep.help = QStringLiteral("When on, history limits, 2FA expiry and app rules never delete this board's clips.");
    items.append(keep);
    items.append(optionItem(A::divider));
    const QList<BoardMenuItem> menu = boardMenu(board);
    for (int i = 0; i < menu.size(); ++i) {
        const BoardMenuItem& entry = menu.at(i);
        if (entry.action == BoardMenuItem::Action::divider) {
            items.append(optionItem(A::divider));
            continue;
        }
        BoardOptionItem item = optionItem(A::boardMenu, entry.title, entry.symbol);
        item.destructive = entry.destructive;
        // The index counts places in boardMenu(board), dividers included, not rows of this list.
        // In a menu of entry, divider, entry the last one gets 2, though for an unlocked board it
        // stands at position 5 here, after the lock row, the keep row and a divider.
        item.boardMenuIndex = i;
        items.append(item);
    }
    return items;
}

void MainDashboardModel::performBoardOption(const BoardOptionItem& item, const ClipboardCollection& board)
{
    switch (item.action) {
    case BoardOptionItem::Action::lockBoard:
        lockBoard(board);
        break;
    case BoardOptionItem::Action::lockNow:
        lockBoardNow(board);
        break;
    case BoardOptionItem::Action::removeLock:
        m_deps.manager.removeLock(board);
        break;
    case BoardOptionItem::Action::keepClips:
        // Flips the value stored now, not the check mark the row was made with.
        m_deps.manager.setKeepsClips(!boardKeepsClips(board), board.id);
        changedState();
        break;
    case BoardOptionItem::Action::boardMenu: {
        // The menu is built again from the board, so the index must count the same places as in
        // boardOptionsMenu. If the menu has become shorter since, an index past its end does
        // nothing.
        const QList<BoardMenuItem> menu = boardMenu(board);
        if (item.boardMenuIndex >= 0 && item.boardMenuIndex < menu.size())
            performBoardMenuItem(menu.at(item.boardMenuIndex).action, board);
        break;
    }
    case BoardOptionItem::Action::divider:
        break;
    }
}

void MainDashboardModel::lockBoard(const ClipboardCollection& board)
{
    // Refused, with nothing changed, while the password cannot be checked.
    m_deps.manager.setCollectionLocked(board.id, true);
    changedState();
}

void MainDashboardModel::lockBoardNow(const ClipboardCollection& board)
{
    m_deps.manager.relockCollection(board.id);
    // The whole selection goes, whichever clips it holds, and before changedState(), so that no
    // clip of the board just locked is still selected when the change is announced.
    selectedItemID.reset();
    selectedItemIDs.clear();
    changedState();
}

// Looks the board up by id, since the caller's copy may be older than the stored one. A board that
// is not stored reads as keeping its clips.
bool MainDashboardModel::boardKeepsClips(const ClipboardCollection& board) const
{
    for (const ClipboardCollection& stored : m_deps.manager.collections()) {
        if (stored.id == board.id)
            return stored.keepsClips;
    }
    return true;
}

} // namespace pindra
