/*
 * Works out what the paste shelf shows and carries out what the user does in it, without drawing
 * anything. Clips come from the store and are narrowed first by board, then by search text; the
 * selection is an index into that narrowed list, so a new board or text puts it back to 0. A state
 * change records its animation before it emits changed, and the view takes that record when it
 * redraws. The list and the strip's counts are memoised with the sources they came from, so
 * repeated readings do not walk the history again.
 */
#include "panels/shelf/PasteShelfModel.h"

#include "boards/BoardQuery.h"
#include "core/ClipboardManager.h"
#include "ui/BoardGlyph.h"
#include "ui/DesignTokens.h"
#include "ui/Transitions.h"

#include <algorithm>

namespace pindra {

namespace {

// Keeps the order given, which becomes the card order when no board is shown.
QList<ClipboardItem> withoutTrash(const QList<ClipboardItem>& items)
{
    QList<ClipboardItem> kept;
    kept.reserve(items.size());
    for (const ClipboardItem& item : items) {
        if (!item.isDeleted)
            kept.append(item);
    }
    return kept;
}

// The result points into boards and holds only while that list lives unchanged. Null means that no
// board has the id, as after the selected board was removed.
const ClipboardCollection* findBoard(const QList<ClipboardCollection>& boards, const QUuid& id)
{
    const auto found = std::find_if(boards.begin(), boards.end(), [&](const auto& board) { return board.id == id; });
    return found == boards.end() ? nullptr : &*found;
}

// One matching text of the three is enough, whatever its case. A missing link title or application
// name simply does not match.
bool matchesSearch(const ClipboardItem& item, const QString& text)
{
    return item.content.contains(text, Qt::CaseInsensitive)
           || item.extras->linkTitle.value_or(QString()).contains(text, Qt::CaseInsensitive)
           || item.sourceAppName.value_or(QString()).contains(text, Qt::CaseInsensitive);
}

} // namespace

// Only the quickLook case passes reduceMotion on; the other cases make the same call whatever its
// value.
Animation shelfAnimation(ShelfTransition transition, bool reduceMotion)
{
    switch (transition) {
    case ShelfTransition::none:
        return AnimationTimings::none();
    case ShelfTransition::quickLook:
        return Animation::springOrQuick(0.25, 0.8, reduceMotion);
    case ShelfTransition::standard:
        return AnimationTimings::standard();
    case ShelfTransition::dialogOpening:
        return AnimationTimings::easeInOut(0.15);
    case ShelfTransition::boardChange:
        return AnimationTimings::easeInOut(0.12);
    }
    // Reached only by a value outside the enumeration. With no default case above, a compiler can
    // warn when a new transition is left out of the switch.
    return AnimationTimings::none();
}

const QStringList& PasteShelfModel::collectionColorChoices()
{
    // The first choice equals kDefaultCollectionColor; changing one without the other would open
    // the dialog on a colour that is not among the choices.
    static const QStringList choices = {
        QStringLiteral("007AFF"), QStringLiteral("FF9500"), QStringLiteral("34C759"), QStringLiteral("FF2D55"),
        QStringLiteral("5856D6"), QStringLiteral("AF52DE"), QStringLiteral("5AC8FA"),
    };
    return choices;
}

// The manager and the clock are held by reference and must outlive the model. The context function
// reads m_clock through this, which works because m_clock is declared, and so bound, before
// m_boardCounts.
PasteShelfModel::PasteShelfModel(ClipboardManager& manager, Clock& clock, QString targetAppName,
                                 PasteShelfCallbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_clock(clock)
    , m_targetAppName(std::move(targetAppName))
    , m_callbacks(std::move(callbacks))
    , m_boardCounts(manager, [this] { return SearchContext::current(m_clock); })
{
    connect(&m_boardCounts, &BoardCountKeeper::countsChanged, this, &PasteShelfModel::changed);
    // Everything shown is read from the store, so any of its changes
    // re-evaluates the shelf.
    for (auto signal : {&ClipboardManager::itemsChanged, &ClipboardManager::collectionsChanged,
                        &ClipboardManager::unlockedBoardIDsChanged, &ClipboardManager::monitoringStateChanged}) {
        connect(&m_manager, signal, this, [this] {
            // The store may change while an animated change still waits to be drawn; the later
            // change wins and both then show at once.
            m_transition = ShelfTransition::none;
            Q_EMIT changed();
            // A shorter list can leave the preview without a clip.
            Q_EMIT overlaysChanged();
        });
    }
}

// Returns the memo while everything the list depends on is the same, else filters again and
// replaces it. A selected id whose board is gone gives the whole clipboard.
QList<ClipboardItem> PasteShelfModel::filteredItems() const
{
    const QList<ClipboardCollection>& boards = m_manager.collections();
    const ClipboardCollection* board = m_selectedCollectionID ? findBoard(boards, *m_selectedCollectionID) : nullptr;
    const QSet<QUuid> hidden = m_manager.hiddenCollectionIDs();
    // For a board whose rules move with time the moment belongs to the memo's key, so its list is
    // worked out again once the clock reads differently. For other boards it stays empty and time
    // plays no part.
    const std::optional<Date> at = board && board->rules && rulesMoveWithTime(*board->rules)
                                       ? std::optional<Date>(m_clock.now())
                                       : std::nullopt;
    // The revision alone is not enough: editing a board's rules or unlocking a board can alter the
    // list while the clips stay the same.
    if (m_listMemo && m_listMemo->itemsRevision == m_manager.itemsRevision() && m_listMemo->hidden == hidden
        && m_listMemo->board == m_selectedCollectionID && m_listMemo->searchText == m_searchText && m_listMemo->at == at
        && m_listMemo->collections == boards)
        return m_listMemo->items;
    const QList<ClipboardItem> visible = m_manager.visibleItems();
    QList<ClipboardItem> list = board ? boardList(*board, visible) : withoutTrash(visible);
    if (!m_searchText.isEmpty()) {
        QList<ClipboardItem> matching;
        for (const ClipboardItem& item : std::as_const(list)) {
            if (matchesSearch(item, m_searchText))
                matching.append(item);
        }
        list = std::move(matching);
    }
    // The selected id is stored even when no board was found for it. Because the boards are stored
    // too, a board that turns up later misses this memo.
    m_listMemo = ListMemo{m_manager.itemsRevision(), boards, hidden, m_selectedCollectionID, m_searchText, at, list};
    return list;
}

QList<ClipboardItem> PasteShelfModel::boardList(const ClipboardCollection& board,
                                                const QList<ClipboardItem>& visible) const
{
    // A smart board lists what the strip's kept matches hold when they give
    // its list.
    const KeptBoardMatches& kept = m_boardCounts.kept();
    if (!kept.listsBoard(board, m_manager.itemsRevision(), m_manager.collections(), m_manager.hiddenCollectionIDs(),
                         m_clock.now()))
        return boardItems(board, visible, m_manager.collections(), m_clock.now());
    QList<ClipboardItem> list;
    // Positions are indexes into visible: 0, 3 and 7 pick its first, fourth and eighth clips. They
    // fit only the revision, boards and hidden ids checked above.
    const QList<qsizetype> positions = kept.positions(board.id, visible);
    list.reserve(positions.size());
    for (qsizetype position : positions)
        list.append(visible[position]);
    return list;
}

// Returned by value, so the clip stays good when the list changes afterwards. An empty list gives
// none at any index.
std::optional<ClipboardItem> PasteShelfModel::selectedItem() const
{
    const QList<ClipboardItem> items = filteredItems();
    if (m_selectedIndex < 0 || m_selectedIndex >= items.size())
        return std::nullopt;
    return items.at(m_selectedIndex);
}

void PasteShelfModel::setSearchText(const QString& text)
{
    // This also ends the echo from the search field: when the view writes the model's text into
    // it, the same text comes back here and nothing is emitted.
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_selectedIndex = 0;
    m_transition = ShelfTransition::none;
    Q_EMIT changed();
    Q_EMIT overlaysChanged();
}

// The index is not checked against the list here; selectedItem reads one outside it as no
// selection.
void PasteShelfModel::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    m_transition = ShelfTransition::none;
    Q_EMIT changed();
    Q_EMIT overlaysChanged();
}

// There is no check for the same board: choosing the shown one again still returns to the first
// card and emits.
void PasteShelfModel::selectCollection(const std::optional<QUuid>& id)
{
    m_selectedCollectionID = id;
    m_selectedIndex = 0;
    m_transition = ShelfTransition::boardChange;
    Q_EMIT changed();
    Q_EMIT overlaysChanged();
}

void PasteShelfModel::appear()
{
    setSelectedIndex(0);
}

// The whole clipboard comes first, then the boards in the store's order. A smart board whose count
// has not come in yet shows 0 until countsChanged leads to a new reading.
QList<ShelfBoardChip> PasteShelfModel::boardChips() const
{
    const QList<ClipboardCollection>& boards = m_manager.collections();
    // The whole clipboard and the manual boards are counted in one pass.
    const QSet<QUuid> hidden = m_manager.hiddenCollectionIDs();
    // The boards are not part of this key, because clips are counted by their own collectionID and
    // a renamed board needs no new pass. With 10 visible clips, 2 of them trashed and 3 of the
    // others on one board, untrashed is 8 and that board has 3.
    if (!m_countMemo || m_countMemo->itemsRevision != m_manager.itemsRevision() || m_countMemo->hidden != hidden) {
        CountMemo counted{m_manager.itemsRevision(), hidden, 0, {}};
        const QList<ClipboardItem> visible = m_manager.visibleItems();
        for (const ClipboardItem& item : visible) {
            if (item.isDeleted)
                continue;
            ++counted.untrashed;
            if (item.collectionID)
                ++counted.byBoard[*item.collectionID];
        }
        m_countMemo = std::move(counted);
    }
    // A selected board that no longer exists shows the whole clipboard, and
    // then no chip is selected.
    const bool boardShown = m_selectedCollectionID && findBoard(boards, *m_selectedCollectionID);
    QList<ShelfBoardChip> chips;
    chips.append({std::nullopt, QStringLiteral("Clipboard"), Color::dsAccent().light(), !m_selectedCollectionID,
                  m_countMemo->untrashed});
    for (const ClipboardCollection& board : boards) {
        chips.append({board.id, board.name, boardTint(board.colorHex),
                      boardShown && *m_selectedCollectionID == board.id,
                      board.rules ? m_boardCounts.count(board.id).value_or(0) : m_countMemo->byBoard.value(board.id)});
    }
    return chips;
}

QList<ShelfMenuEntry> PasteShelfModel::optionsMenuEntries() const
{
    using Action = ShelfMenuEntry::Action;
    return {
        {Action::openDashboard, QStringLiteral("Open Full Dashboard"), QStringLiteral("macwindow"), false},
        {Action::openSettings, QStringLiteral("Settings\u2026"), QStringLiteral("gearshape"), false},
        {Action::divider, {}, {}, false},
        {Action::toggleIncognito,
         m_manager.isIncognitoMode() ? QStringLiteral("Disable Incognito") : QStringLiteral("Enable Incognito Mode"),
         QStringLiteral("eye.slash"), false},
        {Action::clearHistory, QStringLiteral("Clear All History"), QStringLiteral("trash"), true},
    };
}

// An entry whose callback the host left unset does nothing.
void PasteShelfModel::trigger(ShelfMenuEntry::Action action)
{
    switch (action) {
    case ShelfMenuEntry::Action::openDashboard:
        if (m_callbacks.onOpenDashboard)
            m_callbacks.onOpenDashboard();
        return;
    case ShelfMenuEntry::Action::openSettings:
        if (m_callbacks.onOpenSettings)
            m_callbacks.onOpenSettings();
        return;
    case ShelfMenuEntry::Action::divider:
        return;
    case ShelfMenuEntry::Action::toggleIncognito:
        // Through the store's own pause and resume, so the pause flag, its
        // end date, the tray icon and the other menus stay in step.
        if (m_manager.isIncognitoMode())
            m_manager.resume();
        else
            m_manager.pause();
        return;
    case ShelfMenuEntry::Action::clearHistory:
        m_manager.clearHistory();
        return;
    }
}

// The key tables hand this result on, so Return counts as unhandled when there is nothing to
// paste.
bool PasteShelfModel::pasteSelected()
{
    const std::optional<ClipboardItem> item = selectedItem();
    if (!item)
        return false;
    paste(*item);
    return true;
}

bool PasteShelfModel::deleteSelected()
{
    const std::optional<ClipboardItem> item = selectedItem();
    if (!item)
        return false;
    m_manager.deleteItem(item->id);
    // Read again after the deletion. Of 5 clips with index 4 selected, 4 remain and the index
    // moves to 3; after a deletion in the middle it stays and names the next clip. An empty list
    // gives 0, not -1.
    const int count = int(filteredItems().size());
    if (m_selectedIndex >= count)
        setSelectedIndex(std::max(count - 1, 0));
    return true;
}

// Only the sign of step counts: the selection moves one card at a time and stops at both ends.
// With an empty list count - 1 is -1, so neither branch is taken.
void PasteShelfModel::moveSelection(int step, bool scroll)
{
    const int count = int(filteredItems().size());
    if (step > 0 && m_selectedIndex < count - 1)
        setSelectedIndex(m_selectedIndex + 1);
    else if (step < 0 && m_selectedIndex >= 1)
        setSelectedIndex(m_selectedIndex - 1);
    else
        return;
    // Sent after the index has changed, so a listener already finds the new card selected.
    if (scroll)
        Q_EMIT scrollToCardRequested(m_selectedIndex);
}

// Left and Right are used up even at the ends of the list, so they do not move the text cursor.
// Space, Backspace and Delete are left to the field, where they edit the text.
bool PasteShelfModel::handleSearchFieldKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return pasteSelected();
    case Qt::Key_Right:
        moveSelection(+1, false);
        return true;
    case Qt::Key_Left:
        moveSelection(-1, false);
        return true;
    case Qt::Key_Escape:
        // The field has the focus from the start: it empties itself first,
        // then Escape does what it does in the card list.
        if (!m_searchText.isEmpty()) {
            setSearchText(QString());
            return true;
        }
        return handleCardListKey(key);
    default:
        return false;
    }
}

// Escape works from the inside out: the first press closes an open preview, the next one the
// shelf.
bool PasteShelfModel::handleCardListKey(int key)
{
    switch (key) {
    case Qt::Key_Right:
        moveSelection(+1, true);
        return true;
    case Qt::Key_Left:
        moveSelection(-1, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return pasteSelected();
    case Qt::Key_Space:
        setShowQuickLook(!m_showQuickLook, ShelfTransition::quickLook);
        return true;
    case Qt::Key_Escape:
        if (m_showQuickLook)
            setShowQuickLook(false, ShelfTransition::standard);
        else
            close();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return deleteSelected();
    default:
        return false;
    }
}

void PasteShelfModel::selectAndPaste(const ClipboardItem& item, int index)
{
    // The item may refer into a list that listeners replace when the selection changes, so it is
    // copied before anything is emitted.
    const ClipboardItem chosen = item;
    setSelectedIndex(index);
    paste(chosen);
}

void PasteShelfModel::toggleQuickLook(int index)
{
    // The selection goes first: it sets the transition to none, and in the other order it would
    // wipe out quickLook before the view took it.
    setSelectedIndex(index);
    setShowQuickLook(!m_showQuickLook, ShelfTransition::quickLook);
}

void PasteShelfModel::paste(const ClipboardItem& item)
{
    // The function is copied first, because the host may destroy the model, and m_callbacks with
    // it, from inside the call. Nothing here touches the model afterwards.
    if (const auto onPaste = m_callbacks.onPaste)
        onPaste(item);
}

void PasteShelfModel::close()
{
    if (m_callbacks.onClose)
        m_callbacks.onClose();
}

// The flag may be true while no clip is selected. isPreviewShown joins the two, so a preview lost
// to an empty list returns once a clip is selected again.
void PasteShelfModel::setShowQuickLook(bool show, ShelfTransition transition)
{
    if (show == m_showQuickLook)
        return;
    m_showQuickLook = show;
    m_transition = transition;
    Q_EMIT changed();
    Q_EMIT overlaysChanged();
}

void PasteShelfModel::closePreview()
{
    setShowQuickLook(false, ShelfTransition::standard);
}

QString PasteShelfModel::emptyStateText() const
{
    return m_searchText.isEmpty() ? QStringLiteral("Clipboard history is empty") : QStringLiteral("No matching items");
}

// Typing neither opens nor closes an overlay, so only changed is emitted.
void PasteShelfModel::setNewCollectionName(const QString& name)
{
    if (name == m_newCollectionName)
        return;
    m_newCollectionName = name;
    m_transition = ShelfTransition::none;
    Q_EMIT changed();
}

void PasteShelfModel::setNewCollectionColor(const QString& hex)
{
    if (hex == m_newCollectionColor)
        return;
    m_newCollectionColor = hex;
    m_transition = ShelfTransition::none;
    Q_EMIT changed();
}

// Each opening starts from an empty name and the defaults, so nothing carries over from a dialog
// that was cancelled.
void PasteShelfModel::openNewCollectionDialog()
{
    m_newCollectionName.clear();
    m_newCollectionIcon = QString::fromLatin1(kDefaultCollectionIcon);
    m_newCollectionColor = QString::fromLatin1(kDefaultCollectionColor);
    m_showNewCollectionDialog = true;
    m_transition = ShelfTransition::dialogOpening;
    Q_EMIT changed();
    Q_EMIT overlaysChanged();
}

void PasteShelfModel::closeNewCollectionDialog()
{
    if (!m_showNewCollectionDialog)
        return;
    m_showNewCollectionDialog = false;
    m_transition = ShelfTransition::standard;
    Q_EMIT changed();
    Q_EMIT overlaysChanged();
}

void PasteShelfModel::createCollection()
{
    if (m_newCollectionName.isEmpty())
        return;
    // Adding comes before closing: a store signal sent during the call sets the transition to
    // none, and closing then sets it to standard for the dialog's exit.
    m_manager.addCollection(m_newCollectionName, m_newCollectionIcon, m_newCollectionColor);
    closeNewCollectionDialog();
}

} // namespace pindra
