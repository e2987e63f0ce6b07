#pragma once

#include "boards/BoardEditorModel.h"
#include "boards/KeptBoardMatches.h"
#include "dashboard/ClipListToolbar.h"
#include "core/BoardRules.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "dashboard/DashboardCategory.h"
#include "dashboard/PendingDestruction.h"
#include "dashboard/VisibleClipList.h"
#include "search/BackgroundSearch.h"
#include "search/ClipMatching.h"
#include "search/HistorySummaryKeeper.h"
#include "search/SearchQuery.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pindra {

class Clock;
class ClipboardManager;
class NotificationCenter;
class Preferences;
class Scheduler;
class SemanticSearch;

// The QR code sheet's request; a fresh id makes each one a presentation.
struct QRCodeRequest {
    QUuid id = QUuid::createUuid();
    QString text;
    // The clip the text comes from: the sheet masks while that clip is.
    std::optional<QUuid> clipID;
};

// The combine sheet's request: the clips in paste order.
struct CombineRequest {
    enum class Mode { stack, merge };
    QUuid id = QUuid::createUuid();
    QList<QUuid> itemIDs;
    Mode mode = Mode::stack;
};

// Clip counts of the Clips column, from one pass over the visible history.
struct SidebarCounts {
    qsizetype all = 0;
    qsizetype pinned = 0;
    qsizetype trash = 0;
    QHash<ClipboardType, qsizetype> byType;
    QHash<QUuid, qsizetype> byBoard;
};

// How the list shown changed with a change of the history, for the list's
// model to follow at once, row by row.
struct ShownListEdit {
    // The list shown before, and the same rows with their positions moved
    // to the history as it is now (-1: the clip is gone or went elsewhere).
    VisibleClips previous;
    QList<qsizetype> movedOrder;
    // Rows of the list before that went, and rows of the list now that are
    // new; both ascending.
    QList<qsizetype> removedRows;
    QList<qsizetype> insertedRows;
};

// One entry of a board's menu.
struct BoardMenuItem {
    enum class Action { edit, editRules, makeSmart, duplicate, divider, deleteBoard };
    Action action = Action::divider;
    QString title;
    QString symbol;
    bool destructive = false;
};

// The banner above the page: capture paused wins over an update.
enum class DashboardBanner { none, capturePaused, updateAvailable };
DashboardBanner bannerFor(bool isPaused, bool isIncognito, const std::optional<QString>& availableVersion);
// The capture-paused banner's message: with an end, the whole minutes
// left (at least 1).
QString pausedBannerMessage(const std::optional<Date>& pauseUntil, Date now);
// "Pindra 2.4.1 is available".
QString updateBannerTitle(const QString& version);

// Buttons of the selection bar that show for the current state.
enum class SelectionAction { selectAll, clear, pasteStack, merge, moveToTrash };

// A date group of the list: "Today", "Yesterday", "This Week" or "Earlier".
struct DateGroup {
    QString title;
    QList<ClipboardItem> items;
};
// Groups in the order their titles first appear, each in list order.
QList<DateGroup> dateGroups(const QList<ClipboardItem>& items, const SearchContext& context);

// The ids a dropped text names: pieces between commas, trimmed, that parse
// as UUIDs; none when the object is no text or names no id.
std::optional<QSet<QUuid>> droppedClipIDs(const QVariant& object);
// The drag text of clips: their upper-case ids joined by ",".
QString dragPayload(const QList<QUuid>& ids);

// The rules a new smart board starts from.
BoardRules defaultSmartRules();

// Everything the dashboard window decides, without a widget: which clips
// it shows and in which order, what a selection, a key, a drop, a menu item
// or a notification does, and which confirmations come first. Views read
// the fields and call the handlers; every change emits `changed`. Main
// thread only.
class MainDashboardModel : public QObject {
    Q_OBJECT
public:
    // From this many clips on, the list is made on a worker.
    static constexpr qsizetype kListedOnAWorkerFrom = 2000;
    struct Dependencies {
        ClipboardManager& manager;
        Preferences& preferences;
        Clock& clock;
        Scheduler& scheduler;
        // The command bus it listens to; none: no notifications.
        NotificationCenter* notifications = nullptr;
        // Meaning search; none: never available.
        SemanticSearch* semanticSearch = nullptr;
    };

    static inline const QString kIsGridViewKey = QStringLiteral("isGridView");
    static inline const QString kThemeModeKey = QStringLiteral("themeMode");
    static constexpr double kCopiedToastSeconds = 1.5;
    static inline const std::array<const char*, 8> tagAvailableColors{"3B82F6", "8B5CF6", "EC4899", "EF4444",
                                                                      "F59E0B", "10B981", "06B6D4", "6B7280"};

    MainDashboardModel(Dependencies deps, DashboardCategory category = DashboardCategory::all,
                       std::optional<QUuid> selectedItemID = std::nullopt, QObject* parent = nullptr);
    ~MainDashboardModel() override;

    ClipboardManager& manager() const { return m_deps.manager; }

    // State, as the views read and write it.
    SearchQuery query;
    std::optional<CombineRequest> combineRequest;
    std::optional<QRCodeRequest> qrRequest;
    std::optional<ClipboardItem> editingItem;
    bool showTranslation = false;
    DashboardCategory selectedCategory = DashboardCategory::all;
    std::optional<ClipboardCollection> selectedBoard;
    std::optional<BoardDraft> boardDraft;
    bool showBoardsIntro = false;
    std::optional<QUuid> selectedItemID;
    // How the detail column comes or goes at the next change of the detail
    // clip: a plain click eases out, the close button springs; anything
    // else is instant. The window takes it when it shows the change.
    enum class DetailMotion { none, click, close };
    DetailMotion detailMotion = DetailMotion::none;
    SortOption sortOption = SortOption::dateAdded;
    QSet<QUuid> selectedItemIDs;
    std::optional<qsizetype> lastClickedIndex;
    bool showNewClipDialog = false;
    std::optional<QUuid> targetedBoardID;
    bool isPinnedTargeted = false;
    bool isTrashTargeted = false;
    bool showAddTagPopover = false;
    QString newTagName;
    QString newTagColor = QStringLiteral("3b82f6");
    bool showCopiedAlert = false;
    bool copiedAlertSprings = false;
    QHash<QUuid, double> semanticScores;
    bool isSemanticAvailable = false;
    std::optional<PendingDestruction> pendingDestruction;
    QString themeMode;
    bool isSearchFocused = false;
    // Why the board the user asked to delete is still there; the window
    // shows it once and clears it.
    std::optional<QString> boardDeletionRefusal;

    // "isGridView" in the preferences; survives restarts.
    bool isGridView() const;
    void setGridView(bool grid);

    // Derived on every read.
    DashboardRailItem activeRailItem() const;
    ClipboardCollection currentBoard(const ClipboardCollection& board) const;
    VisibleClips visibleList() const;
    QList<ClipboardItem> filteredItems() const { return visibleList().items(); }
    std::optional<ClipboardItem> selectedItem() const;
    SidebarCounts sidebarCounts() const;
    // The row count of a category; `snippetCount` for Snippets.
    qsizetype count(DashboardCategory category, const SidebarCounts& counts, qsizetype snippetCount = 0) const;
    // A manual board counts its visible clips, a smart board what it lists.
    qsizetype boardCount(const ClipboardCollection& board, const SidebarCounts& counts) const;
    DashboardBanner banner(const std::optional<QString>& availableVersion) const;
    // A board row's symbol: a lock while the board is closed, else its own
    // icon, "folder.fill" when it has none.
    QString boardRowIcon(const ClipboardCollection& board) const;

    // Navigation. Going to the Trash leaves the date filters of the page
    // before out of its search: deleted clips are looked for by what they
    // hold, not by a board's days.
    void selectCategory(DashboardCategory category);
    // The same, with the page switch animated as a move through the rail is
    // ("Save as Snippet…" going to the snippets page).
    void moveToCategory(DashboardCategory category);
    // Set by moveToCategory until the view has started the switch.
    bool animatesNextSwitch = false;
    void showClipsFromRail();
    void showBoard(const ClipboardCollection& board);
    void selectBoard(const std::optional<ClipboardCollection>& board);
    void showBoardsHelp();

    // Boards.
    void startNewBoard(bool smart);
    void editBoard(const ClipboardCollection& board);
    void makeSmartBoard(const ClipboardCollection& board);
    void duplicateBoard(const ClipboardCollection& board);
    // A locked board is deleted only after the password check.
    void deleteBoard(const ClipboardCollection& board);
    QList<BoardMenuItem> boardMenu(const ClipboardCollection& board) const;
    void performBoardMenuItem(BoardMenuItem::Action action, const ClipboardCollection& board);

    // Drop targets. Each refuses a drop without items and otherwise
    // accepts it at once; the first item's text is read and its effect
    // runs on a later turn of the event loop.
    bool handleTrashDrop(const QList<QVariant>& items);
    bool handlePinnedDrop(const QList<QVariant>& items);
    bool handleBoardRowDrop(const QList<QVariant>& items, const ClipboardCollection& board);
    void handleDroppedClipIDs(const QVariant& object, std::function<void(const QSet<QUuid>&)> effect);
    bool isBoardTargeted(const ClipboardCollection& board) const;
    void setBoardTargeted(const ClipboardCollection& board, bool targeted);

    // Sheets, the overlay and the alert.
    void finishBoardEditing(const std::optional<ClipboardCollection>& board);
    void closeClipEditSheet();
    void closeQRCodeSheet();
    void finishCombine();
    void setNewClipDialogShown(bool shown);
    bool isDestructionAlertPresented() const { return pendingDestruction.has_value(); }
    void setDestructionAlertPresented(bool presented);
    void cancelPendingDestruction();
    void confirmDestructionAlert(const PendingDestruction& action);
    void confirmPendingDestruction(const PendingDestruction& action);
    // The Trash toolbar and the detail pane ask; the alert confirms.
    void confirmEmptyTrash();
    void deleteSelectedForever();
    void requestDeleteForever(const ClipboardItem& item);
    void requestDeleteForeverAndClose(const ClipboardItem& item);
    void resumeCapture();

    // Notifications of the command bus.
    void onThemeChanged();
    void onShowDashboardCategory(const QVariant& object);
    void onFocusDashboardSearch();

    // Search and meaning search.
    void setQuery(const SearchQuery& newQuery);
    void queryDidChange();
    void searchTextDidChange(const QString& trimmedText);
    void loadSemanticAvailability();

    // Selection.
    QSet<QUuid> multiSelectedIDs() const;
    QString listSubtitle() const;
    // "3 selected" while clips are multi-selected, else the subtitle.
    QString listInfoText() const;
    QList<SelectionAction> selectionActions() const;
    // The same for a list of `listed` clips, for views that hold the list.
    QList<SelectionAction> selectionActions(qsizetype listed) const;
    void selectAllVisible();
    void clearSelection();
    void openCombineSheet(CombineRequest::Mode mode);
    // "Move to Trash" of the selection bar: clips already in the trash stay.
    void moveSelectionToTrash();
    void restoreSelection();
    // The detail pane's trash button.
    void moveToTrashAndClose(const ClipboardItem& item);
    void restoreAndClose(const ClipboardItem& item);
    // A row's Restore button: the detail column closes only when it shows
    // that clip.
    void restoreHoveredClip(const ClipboardItem& item);

    // Clicks and keys of the list.
    enum Modifier { noModifier = 0, shiftModifier = 1, commandModifier = 2 };
    void handleClick(const ClipboardItem& item, int modifiers);
    void selectItem(const ClipboardItem& item);
    void toggleChecked(const ClipboardItem& item, int modifiers);
    // Up, Down, Return (and Enter), Backspace and Delete; with Shift the
    // arrows extend the selection from its anchor, with Ctrl they move the
    // current clip alone, Ctrl+Space ticks or unticks the current clip and
    // Ctrl+A selects every listed clip, as the desktops' lists do. Whether
    // it was handled.
    bool handleListKey(int qtKey, int modifiers = noModifier);
    void moveSelection(int offset, int modifiers = noModifier);
    // Ticks the current clip into the selection or out of it.
    void toggleCurrentClip();
    bool copySelectedClip();
    void deleteSelectedClips();
    void copyOnDoubleClick(const ClipboardItem& item);
    // Shows the "Copied" toast and hides it again after its time; each call
    // schedules its own hide.
    // Only the double-click copy brings the toast in with a spring; the
    // other copies show it at once.
    void showCopiedToast(bool springs = false);
    // Opens the clip edit sheet ("Rename…", "Edit…").
    void editClip(const ClipboardItem& item);
    // Empties the detail pane when it shows this clip.
    void deselect(const QUuid& id);
    // The ids a drag of this clip carries.
    QList<QUuid> dragIDs(const ClipboardItem& item) const;
    void focusSearchField();

    // The list's header and toolbars.
    ContentHeaderForm headerForm() const { return contentHeaderForm(selectedCategory, selectedBoard.has_value()); }
    // The Trash counts every trashed clip; other lists count what the
    // search leaves.
    qsizetype headerCount() const;
    // Paused, or off for incognito use.
    bool isCapturePaused() const;
    void performPauseMenuItem(const PauseMenuItem& item);
    void pauseUntilTomorrow();
    void setSortOption(SortOption option);
    void addClip() { setNewClipDialogShown(true); }
    // Up to 6 chips for the word being typed, only while the field has focus.
    QList<SearchToken> searchSuggestions() const;
    void acceptSuggestion(const SearchToken& token);
    void setSearchFocused(bool focused);
    // The history's applications and tags are read on a worker from this
    // many clips on.
    void setSummaryWorkerMinimum(qsizetype clips) { m_summary.setWorkerMinimum(clips); }
    // The list is made on a worker from this many clips on.
    void setListWorkerMinimum(qsizetype clips) { m_listWorkerMinimum = clips; }
    // Waits for the work on workers (the list, the history's applications
    // and tags) and takes its results now.
    void finishBackgroundWork()
    {
        m_listSearch.finish();
        m_summary.finish();
        m_boardCounts.finish();
    }
    // Opens the board editor on a new smart board made from the search.
    void saveSearchAsSmartBoard();
    QString rulesSummary(const BoardRules& rules) const;
    QList<BoardOptionItem> boardOptionsMenu(const ClipboardCollection& board) const;
    void performBoardOption(const BoardOptionItem& item, const ClipboardCollection& board);
    void lockBoard(const ClipboardCollection& board);
    // Closes an opened locked board and what of it was open.
    void lockBoardNow(const ClipboardCollection& board);
    // The stored value; true for a board that is gone.
    bool boardKeepsClips(const ClipboardCollection& board) const;

    // The empty list's symbol, title and message.
    struct EmptyState {
        QString symbol;
        QString title;
        std::optional<QString> message;
    };
    EmptyState emptyState() const;

    QList<DateGroup> dateGroups() const;

    // The list as it is shown now, without starting a new one.
    const VisibleClips& shownList() const;
    // Lets go of a list the window showed: the last share of a long list's
    // positions is freed on the worker, off the frame that shows the next.
    void releaseList(VisibleClips list) const
    {
        if (list.size() >= m_listWorkerMinimum)
            m_listSearch.release(std::move(list));
    }
    // Counts the changes of the history: the clips of a list shown stay as
    // they are while it stands.
    quint64 historyRevision() const { return m_revision; }

Q_SIGNALS:
    void changed();
    // Sent while the history changes, before anything reads the list again.
    void shownListEdited(const ShownListEdit& edit);

private:
    void dropDateFiltersEnteringTrash(DashboardCategory category);
    void changedState()
    {
        // While the search field has the focus, a long history's
        // applications and tags are read on a worker after each change.
        m_summary.setFollowing(isSearchFocused);
        Q_EMIT changed();
    }
    // Clips of `ids` that exist and are not in the trash.
    QSet<QUuid> untrashed(const QSet<QUuid>& ids) const;
    void clickOrTick(const ClipboardItem& item, int modifiers, bool checkbox);
    // Adds the clips from the Shift anchor to `index`, both included.
    void addRangeToSelection(const VisibleClips& list, qsizetype index);
    bool loadDrop(const QList<QVariant>& items, std::function<void(const QSet<QUuid>&)> effect);
    void refreshSemanticScores(const QString& text);
    SearchContext context() const;

    Dependencies m_deps;
    // What the suggestions and typed app filters read from the whole history.
    mutable HistorySummaryKeeper m_summary{m_deps.manager};
    // A change of the history: the shown list follows it in place (a
    // capture inserts its row), or at least keeps pointing at the same clips
    // until the list is made again.
    void historyChanged();
    // Whether clips that are new, moved or changed can be put in their rows
    // without making the list again; fills `admitted` with those that
    // belong to it.
    bool placesInShownList(const HistoryLedger& ledger, const QList<qsizetype>& touched, bool rowsRemoved,
                           QList<qsizetype>& admitted) const;
    // Whether the ledger notes the visible history as it is now.
    bool ledgerIsVisibleHistory() const;
    // Counts the changes of the history.
    quint64 m_revision = 0;
    // The history as the live list last saw it.
    mutable std::optional<HistoryLedger> m_ledger;
    // The store's revision of the list the ledger notes; 0: not known.
    mutable quint64 m_ledgerRevision = 0;
    // The last visible list and what it was computed from: the window, its
    // header, list and selection ask for it many times per change.
    struct VisibleListMemo {
        quint64 revision = 0;
        QList<ClipboardCollection> collections;
        QSet<QUuid> unlockedBoardIDs;
        std::optional<ClipboardCollection> board;
        DashboardCategory category = DashboardCategory::all;
        SearchQuery query;
        SortOption sortOption = SortOption::dateAdded;
        QHash<QUuid, double> semanticScores;
        VisibleClips result;
    };
    mutable std::optional<VisibleListMemo> m_visibleMemo;
    // Keeps a list made for the history now; one over the store's own list
    // is read live from then on.
    void keepList(VisibleListMemo memo, std::optional<HistoryLedger> ledger) const;
    // The list being made on the worker: what it is made from.
    mutable std::optional<VisibleListMemo> m_listPending;
    mutable BackgroundSearch m_listSearch;
    mutable QElapsedTimer m_listDelivered;
    qsizetype m_listWorkerMinimum = kListedOnAWorkerFrom;
    // What the sidebar counts and the searches filter by, read of the
    // visible history; neither depends on the query, so each is made once
    // per change of the history, its boards or the opened locks, when first
    // asked for.
    struct HistoryMemo {
        quint64 revision = 0;
        QList<ClipboardCollection> collections;
        QSet<QUuid> unlockedBoardIDs;
        std::optional<SidebarCounts> counts;
        std::optional<HistoryFacts> facts;
    };
    HistoryMemo& history() const;
    mutable std::optional<HistoryMemo> m_historyMemo;
    // The suggestions for a query over a history, on a day (their dates
    // are days).
    struct SuggestionMemo {
        SearchQuery query;
        quint64 revision = 0;
        QList<ClipboardCollection> collections;
        QSet<QUuid> unlockedBoardIDs;
        QDate today;
        QLocale locale;
        QTimeZone timeZone;
        QList<SearchToken> suggestions;
    };
    mutable std::optional<SuggestionMemo> m_suggestionMemo;
    // The smart boards' counts, kept as clips change.
    mutable BoardCountKeeper m_boardCounts{m_deps.manager, [this] { return context(); }};
};

} // namespace pindra
