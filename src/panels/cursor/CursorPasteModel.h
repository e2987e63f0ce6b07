#pragma once

#include "core/ClipboardItem.h"
#include "paste/Separators.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "search/BackgroundSearch.h"
#include "search/SearchQuery.h"
#include "search/HistorySummaryKeeper.h"
#include "snippets/Snippet.h"
#include "ui/DesignTokens.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <Qt>

#include <functional>
#include <optional>

class QKeyEvent;

namespace pindra {

class AppRuleStore;
class ClipboardManager;
class Clock;
class Pasteboard;
class Preferences;
class SnippetStore;

// The chip a cursor popup list is narrowed by.
struct CursorPasteScope {
    enum class Kind { all, type, board, snippets };
    Kind kind = Kind::all;
    ClipboardType clipType = ClipboardType::text; // type
    QUuid boardID; // board
    QString boardName; // board

    static CursorPasteScope all() { return {}; }
    static CursorPasteScope type(ClipboardType clipType)
    {
        CursorPasteScope scope;
        scope.kind = Kind::type;
        scope.clipType = clipType;
        return scope;
    }
    static CursorPasteScope board(const QUuid& id, const QString& name)
    {
        CursorPasteScope scope;
        scope.kind = Kind::board;
        scope.boardID = id;
        scope.boardName = name;
        return scope;
    }
    static CursorPasteScope snippets()
    {
        CursorPasteScope scope;
        scope.kind = Kind::snippets;
        return scope;
    }

    // Only the payload of the scope's own kind counts; a board is the same
    // board only under the same name.
    bool operator==(const CursorPasteScope& other) const;
    QString label() const;
};
size_t qHash(const CursorPasteScope& scope, size_t seed = 0);

// The modifier keys as the popup's key table names them. In our own windows
// Ctrl stands for Command, Alt for Option and Super for Control, except that
// Ctrl+Tab is Control-Tab (the one Control shortcut of the table).
struct CursorKeyPress {
    int key = 0; // Qt::Key
    bool shift = false;
    bool control = false;
    bool option = false;
    bool command = false;
    // The key's character without modifiers, lower-cased; empty when none.
    QString characters;

    static CursorKeyPress fromQt(int key, Qt::KeyboardModifiers modifiers, const QString& text = {});
    static CursorKeyPress fromEvent(const QKeyEvent& event);
};

// What the list area shows when the current list has no rows.
struct CursorEmptyState {
    QString symbol;
    QString title;
    std::optional<QString> message;
    bool operator==(const CursorEmptyState&) const = default;
};

struct CursorKeyHint {
    QString keys;
    QString label;
    bool operator==(const CursorKeyHint&) const = default;
};

// The state, lists and commands of the cursor popup. Main thread only. A new
// one is made for every opening; nothing but the stack separator is kept.
class CursorPasteModel : public QObject {
    Q_OBJECT
public:
    using Scope = CursorPasteScope;

    struct Callbacks {
        // The clip and whether it goes in as plain text.
        std::function<void(const ClipboardItem&, bool)> onSelect;
        std::function<void(const QList<ClipboardItem>&, StackSeparator)> onPasteStack;
        // A finished text and how many characters the caret moves back.
        std::function<void(const QString&, int)> onPasteText;
        std::function<void(const ClipboardItem&)> onOpenSource;
        // May be empty.
        std::function<void()> onOpenDashboard;
        std::function<void()> onCancel;
    };

    // What the popup reads besides the stores.
    struct Services {
        Preferences& preferences; // "stackSeparator", "themeMode"
        Pasteboard& pasteboard; // the text for a snippet's clipboard placeholder
        Scheduler& scheduler; // the debounce of store changes
        const Clock& clock;
        // Whether a clip's source can be opened again; none: never.
        std::function<bool(const ClipboardItem&)> canOpenSource = {};
    };

    static constexpr double kStoreDebounceSeconds = 0.12;
    static constexpr int kSuggestionLimit = 4;
    // From this many clips on, a search runs on a worker: the list shows the
    // previous results until the new ones arrive, and each key cancels the
    // search of the key before.
    static constexpr qsizetype kBackgroundSearchMinimum = 2000;
    // What an opening over a long history shows before its whole list is
    // ready: more rows than the popup has room for.
    static constexpr qsizetype kFirstRows = 40;
    static inline const QString kThemeModeKey = QStringLiteral("themeMode");
    // The settings read once, when a popup is made; it follows every other
    // change itself. One made ahead is made again when one of these changes.
    static QStringList settingsReadWhenMade();

    CursorPasteModel(ClipboardManager& manager, SnippetStore& snippets, AppRuleStore& rules,
                     std::optional<RunningApplication> targetApp, Callbacks callbacks, Services services,
                     QObject* parent = nullptr);
    ~CursorPasteModel() override;

    ClipboardManager& manager() const { return m_manager; }
    SnippetStore& snippetStore() const { return m_snippets; }
    AppRuleStore& rules() const { return m_rules; }
    const std::optional<RunningApplication>& targetApp() const { return m_targetApp; }
    bool hasDashboard() const { return bool(m_callbacks.onOpenDashboard); }

    // State.
    const SearchQuery& query() const { return m_query; }
    const Scope& scope() const { return m_scope; }
    int selectedIndex() const { return m_selectedIndex; }
    const QList<QUuid>& stack() const { return m_stack; }
    bool previewing() const { return m_previewing; }
    StackSeparator separator() const { return m_separator; }
    const QString& themeMode() const { return m_themeMode; }
    bool isSearchFocused() const { return m_isSearchFocused; }
    const QList<SearchToken>& suggestions() const { return m_suggestions; }
    // "dark" or "light" when the setting forces one; none follows the desktop.
    std::optional<QString> preferredAppearance() const;

    // Derived lists.
    QList<Scope> scopes() const;
    QList<ClipboardItem> currentClips() const;
    QList<ClipboardItem> filteredClips(const SearchQuery& query) const;
    QList<Snippet> filteredSnippets() const;
    QList<ClipboardItem> stackItems() const;
    bool inSnippets() const { return m_scope.kind == Scope::Kind::snippets; }
    // Rows of the list shown now (snippets or clips).
    qsizetype currentCount() const;
    std::optional<ClipboardItem> selectedClip() const;
    std::optional<Snippet> selectedSnippet() const;
    // 1-based position in the stack; none when not stacked.
    std::optional<int> stackPosition(const QUuid& id) const;
    bool isChipSelected(const Scope& chip) const;
    bool isPreviewShown() const;
    CursorEmptyState emptyState() const;
    QList<CursorKeyHint> keyHints() const;
    QString searchPlaceholder() const;

    // Reactions and operations.
    void appear();
    void setQuery(const SearchQuery& query);
    void setSelectedIndex(int index);
    void setSeparator(StackSeparator separator);
    void setSearchFocused(bool focused);
    void refreshCache();
    void refreshSuggestions();
    // Waits for a search running on the worker and shows its results now.
    void finishSearch();
    bool isSearching() const { return m_search.isPending(); }
    void setBackgroundSearchMinimum(qsizetype clips) { m_backgroundMinimum = clips; }
    void selectScope(const Scope& scope);
    void syncScopeWithTokens();
    void pickSuggestion(const SearchToken& token);
    void storeDidChange();
    void activateSelection(bool plainText);
    void insertSnippet(const Snippet& snippet);
    void toggleStacked(const QUuid& id);
    void clearStack();
    void clearQuery();
    void closePreview();
    void mergeStack();
    void pasteStack();
    // A click on a row; `modifiers` as held at the click.
    void didTapClip(int index, const ClipboardItem& item, Qt::KeyboardModifiers modifiers);
    void didTapSnippet(int index, const Snippet& snippet);
    void openSource(const ClipboardItem& item);
    void openDashboard();
    bool canOpenSource(const ClipboardItem& item) const;

    // The key table; true when the key was handled and goes no further.
    bool handleKey(const CursorKeyPress& press);

    // Motion. The popup's spring (response 0.2, damping 0.85) and the one
    // that swaps the key hints and the stack bar (0.28, 0.82); the quick
    // ease-out for both when motion is reduced.
    static Animation popupAnimation(bool reduceMotion);
    static Animation stackBarAnimation(bool reduceMotion);
    // Whether the desktop asks for less motion, read at each call.
    static bool reduceMotion();
    // Runs `change` inside the popup animation.
    void animated(const std::function<void()>& change);
    // The timing of the change whose signals are being delivered; none: it
    // shows at once. A change that fills or empties the stack always runs
    // with the stack bar's spring.
    const std::optional<Animation>& changeAnimation() const { return m_changeAnimation; }

Q_SIGNALS:
    void queryChanged();
    void scopeChanged();
    // The clip or snippet list may hold other rows.
    void listChanged();
    void selectionChanged();
    void stackChanged();
    void previewingChanged();
    void separatorChanged();
    void suggestionsChanged();
    void focusChanged();
    // The paste-target hint may read differently.
    void rulesChanged();
    // A query or scope change: the list goes back to its first row.
    void scrollToTopRequested();

private:
    struct Cache {
        SearchQuery query;
        Scope scope;
        QList<ClipboardItem> clips;
    };
    void queryDidChange();
    // Fills the cache for the query and scope, then runs `then`: at once, or
    // once a search on the worker delivered.
    void refreshCache(std::function<void()> then);
    void restoreSelection(const std::optional<QUuid>& remembered);
    // The first clips of `visible` that are not in the trash.
    static QList<ClipboardItem> firstRows(const QList<ClipboardItem>& visible);
    // The clips outside the trash, in history order.
    static QList<ClipboardItem> untrashed(const QList<ClipboardItem>& visible);
    void storeAnnouncedChange();
    // Not shown yet and untouched: the state a new popup starts in.
    bool isWaiting() const;
    // The list a new popup starts with.
    void showFirstRows();
    void setScope(const Scope& scope);
    void setPreviewing(bool previewing);
    void cycleScopes(bool backwards);
    void escape();
    void announceStackChange(bool wasEmpty);
    bool handleCommandCharacters(const CursorKeyPress& press);
    QList<ClipboardItem> baseClips() const;

    ClipboardManager& m_manager;
    SnippetStore& m_snippets;
    AppRuleStore& m_rules;
    std::optional<RunningApplication> m_targetApp;
    Callbacks m_callbacks;
    Services m_services;

    SearchQuery m_query;
    Scope m_scope;
    int m_selectedIndex = 0;
    QList<QUuid> m_stack;
    bool m_previewing = false;
    StackSeparator m_separator = StackSeparator::newLine;
    QString m_themeMode;
    bool m_isSearchFocused = false;
    bool m_appeared = false;
    std::optional<Cache> m_cached;
    // The clips a search starts from (any scope but a board's), until the
    // history or its locked boards change.
    struct Base {
        QSet<QUuid> hidden;
        QList<ClipboardItem> clips;
    };
    mutable std::optional<Base> m_base;
    // Counts the history's changes, so a list made from an older history on
    // the worker is not kept.
    quint64 m_baseGeneration = 0;
    // What the suggestions and typed app filters read from the whole
    // history; made here only when no search on the worker brought it.
    HistorySummaryKeeper m_summary{m_manager};
    QList<SearchToken> m_suggestions;
    Scheduler::TimerId m_debounce = Scheduler::kNoTimer;
    std::optional<Animation> m_changeAnimation;
    qsizetype m_backgroundMinimum = kBackgroundSearchMinimum;
    BackgroundSearch m_search;
};

} // namespace pindra
