/*
 * Holds the popup's query, scope, selection, stack and preview flag, and works out the clips they
 * lead to. Keys, taps and setters change this state, signals announce it, and pastes leave through
 * callbacks. m_base keeps the history without its trash; m_cached keeps what a query left of it,
 * with the query and scope it was made for. A long history is filtered on a worker while the older
 * results stay readable, so code that acts on just typed text calls finishSearch() first. Store
 * changes are gathered by a timer before the list is made again.
 */
#include "panels/cursor/CursorPasteModel.h"

#include "boards/BoardQuery.h"
#include "core/ClipboardManager.h"
#include "paste/AppRuleStore.h"
#include "paste/PasteEngine.h"
#include "platform/Appearance.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/Preferences.h"
#include "platform/WorkerPool.h"
#include "search/ClipMatching.h"
#include "search/SearchSuggester.h"
#include "snippets/SnippetRenderer.h"
#include "snippets/SnippetStore.h"
#include "ui/KeyGlyphs.h"

#include <QKeyEvent>
#include <QThreadPool>

#include <algorithm>

namespace pindra {

namespace {

bool isKindToken(const SearchToken& token)
{
    return token.kind == SearchToken::Kind::type;
}

qsizetype kindTokenCount(const SearchQuery& query)
{
    return std::count_if(query.tokens.cbegin(), query.tokens.cend(), isKindToken);
}

} // namespace

// ---- Scope -----------------------------------------------------------------

bool CursorPasteScope::operator==(const CursorPasteScope& other) const
{
    if (kind != other.kind)
        return false;
    // Only the fields that belong to the kind are compared, so a leftover clipType in a board
    // scope makes no difference. A board's name counts as well as its id: the same board under two
    // names gives two different scopes.
    switch (kind) {
    case Kind::type:
        return clipType == other.clipType;
    case Kind::board:
        return boardID == other.boardID && boardName == other.boardName;
    case Kind::all:
    case Kind::snippets:
        return true;
    }
    return true;
}

QString CursorPasteScope::label() const
{
    switch (kind) {
    case Kind::all:
        return QStringLiteral("All");
    case Kind::snippets:
        return QStringLiteral("Snippets");
    case Kind::board:
        return boardName;
    case Kind::type:
        return clipboardTypePluralName(clipType);
    }
    return {};
}

size_t qHash(const CursorPasteScope& scope, size_t seed)
{
    using Kind = CursorPasteScope::Kind;
    // The hash must use the same fields as operator==, or two equal scopes could land in different
    // places of a set or hash.
    seed = ::qHash(int(scope.kind), seed);
    if (scope.kind == Kind::type)
        seed = ::qHash(rawValue(scope.clipType), seed);
    if (scope.kind == Kind::board) {
        seed = ::qHash(scope.boardID, seed);
        seed = ::qHash(scope.boardName, seed);
    }
    return seed;
}

// ---- Keys ------------------------------------------------------------------

CursorKeyPress CursorKeyPress::fromQt(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Ctrl becomes command and Super becomes control, except on Tab, where either one becomes
    // control. Ctrl+Y gives command with "y"; Ctrl+Shift+Tab arrives as Backtab and gives Tab with
    // control and shift, which handleKey() reads as one scope back.
    CursorKeyPress press;
    press.key = key;
    press.shift = modifiers.testFlag(Qt::ShiftModifier);
    press.option = modifiers.testFlag(Qt::AltModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool super = modifiers.testFlag(Qt::MetaModifier);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Qt reports Shift+Tab as Backtab.
        if (key == Qt::Key_Backtab) {
            press.key = Qt::Key_Tab;
            press.shift = true;
        }
        press.control = ctrl || super;
    } else {
        press.command = ctrl;
        press.control = super;
    }
    // Letters and digits are taken from the key code, because with Ctrl held the event's text is
    // often a control character or empty. Key_D gives 'a' + 3 = "d", in lower case whatever Shift
    // says, as handleCommandCharacters() compares with lower case letters.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        press.characters = QChar(char16_t(u'a' + (key - Qt::Key_A)));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        press.characters = QChar(char16_t(u'0' + (key - Qt::Key_0)));
    else if (!text.isEmpty() && text.at(0).isPrint())
        press.characters = text.toLower();
    return press;
}

CursorKeyPress CursorKeyPress::fromEvent(const QKeyEvent& event)
{
    return fromQt(event.key(), event.modifiers(), event.text());
}

// ---- Model -----------------------------------------------------------------

CursorPasteModel::CursorPasteModel(ClipboardManager& manager, SnippetStore& snippets, AppRuleStore& rules,
                                   std::optional<RunningApplication> targetApp, Callbacks callbacks, Services services,
                                   QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_snippets(snippets)
    , m_rules(rules)
    , m_targetApp(std::move(targetApp))
    , m_callbacks(std::move(callbacks))
    , m_services(std::move(services))
{
    m_separator = SavedSeparators::stack(m_services.preferences);
    m_themeMode = m_services.preferences.text(kThemeModeKey).value_or(QStringLiteral("system"));

    // Every published change of the history is one announcement.
    for (auto signal : {&ClipboardManager::itemsChanged, &ClipboardManager::collectionsChanged,
                        &ClipboardManager::unlockedBoardIDsChanged}) {
        // The base list is dropped at once, while the visible list follows after the timer.
        // Raising the generation marks a worker result that was started before this change, so
        // that refreshCache() does not keep its list as the new base.
        connect(&m_manager, signal, this, [this] {
            m_base.reset();
            ++m_baseGeneration;
        });
        connect(&m_manager, signal, this, &CursorPasteModel::storeAnnouncedChange);
    }
    // These two signals leave m_base in place; if the set of hidden collections changes with a
    // setting, the comparison in baseClips() notices it.
    connect(&m_manager, &ClipboardManager::settingChanged, this, &CursorPasteModel::storeAnnouncedChange);
    connect(&m_manager, &ClipboardManager::monitoringStateChanged, this, &CursorPasteModel::storeAnnouncedChange);
    connect(&m_snippets, &SnippetStore::snippetsChanged, this, [this] {
        if (inSnippets())
            setSelectedIndex(m_selectedIndex); // the snippet list is read live
        Q_EMIT listChanged();
    });
    connect(&m_rules, &AppRuleStore::rulesChanged, this, &CursorPasteModel::rulesChanged);
    // A long history's list is made on the worker once the popup appears;
    // until then the first rows stand for it.
    if (m_manager.items().size() >= m_backgroundMinimum)
        m_cached = Cache{m_query, m_scope, firstRows(m_manager.visibleItems())};
}

QStringList CursorPasteModel::settingsReadWhenMade()
{
    // The constructor reads these settings once and does not follow them, so a change made
    // elsewhere reaches only a model made afterwards.
    return {kThemeModeKey, SavedSeparators::kStackKey};
}

CursorPasteModel::~CursorPasteModel()
{
    // The scheduled callback holds `this` and must not run after the model is gone.
    m_services.scheduler.cancel(m_debounce);
    // Freeing a long list takes a while; the popup goes at once.
    workerPool().start([base = std::exchange(m_base, std::nullopt), cached = std::exchange(m_cached, std::nullopt)] {});
}

std::optional<QString> CursorPasteModel::preferredAppearance() const
{
    if (m_themeMode == QLatin1String("dark"))
        return QStringLiteral("dark");
    if (m_themeMode == QLatin1String("light"))
        return QStringLiteral("light");
    // "system" and any unknown value both mean that the popup states no preference.
    return std::nullopt;
}

QList<CursorPasteScope> CursorPasteModel::scopes() const
{
    // The order matters beyond display, because cycleScopes() steps through this same list: the
    // clip kinds first, then the boards, snippets last.
    QList<Scope> list{Scope::all(),
                      Scope::type(ClipboardType::text),
                      Scope::type(ClipboardType::link),
                      Scope::type(ClipboardType::image),
                      Scope::type(ClipboardType::code),
                      Scope::type(ClipboardType::color)};
    const QSet<QUuid>& unlocked = m_manager.unlockedBoardIDs();
    for (const ClipboardCollection& board : m_manager.collections()) {
        // A locked board has a chip only while it is unlocked, so the current scope can drop out
        // of this list while the popup is open.
        if (board.showInPopup && (!board.isLocked || unlocked.contains(board.id)))
            list << Scope::board(board.id, board.name);
    }
    list << Scope::snippets();
    return list;
}

QList<ClipboardItem> CursorPasteModel::baseClips() const
{
    // Boards may follow the time; every other list is kept until the
    // history changes, so a key press copies no clips.
    if (m_scope.kind != Scope::Kind::board) {
        // The kept list is valid for one set of hidden collections. Locking or unlocking can
        // change that set, so it is stored beside the clips and compared on each read.
        const QSet<QUuid> hidden = m_manager.hiddenCollectionIDs();
        if (!m_base || m_base->hidden != hidden) {
            m_base = Base{hidden, untrashed(m_manager.visibleItems())};
        }
        return m_base->clips;
    }
    const QList<ClipboardItem> visible = m_manager.visibleItems();
    if (m_scope.kind == Scope::Kind::board) {
        for (const ClipboardCollection& board : m_manager.collections()) {
            if (board.id == m_scope.boardID)
                return boardItems(board, visible, m_manager.collections(), m_services.clock.now());
        }
    }
    // Reached when the scope's board no longer exists: the popup then falls back to the whole
    // history instead of an empty list.
    return untrashed(visible);
}

QList<ClipboardItem> CursorPasteModel::filteredClips(const SearchQuery& query) const
{
    QList<ClipboardItem> base = baseClips();
    if (query.isEmpty())
        return base;
    return query.filter(base, m_manager.collections(), SearchContext::current(m_services.clock));
}

QList<ClipboardItem> CursorPasteModel::currentClips() const
{
    // While a search runs on the worker the previous results stay.
    if (m_cached && ((m_cached->query == m_query && m_cached->scope == m_scope) || m_search.isPending()))
        return m_cached->clips;
    // With no matching cache and no search under way the list is filtered here, on the calling
    // thread, and not stored. A short history is read this way until appear() fills the cache.
    return filteredClips(m_query);
}

QList<Snippet> CursorPasteModel::filteredSnippets() const
{
    // Only the typed text filters snippets, not the query's tokens. Case is ignored, one match in
    // the name, abbreviation or content is enough, and the store's order is kept.
    const QString text = m_query.text.trimmed();
    if (text.isEmpty())
        return m_snippets.snippets();
    QList<Snippet> list;
    for (const Snippet& snippet : m_snippets.snippets()) {
        if (snippet.name.contains(text, Qt::CaseInsensitive) || snippet.abbreviation.contains(text, Qt::CaseInsensitive)
            || snippet.content.contains(text, Qt::CaseInsensitive))
            list << snippet;
    }
    return list;
}

QList<ClipboardItem> CursorPasteModel::stackItems() const
{
    // The result follows the order in which clips were stacked, not the history's. An id whose
    // clip has left the history is skipped, so this list can be shorter than m_stack, or empty
    // while m_stack is not.
    QList<ClipboardItem> list;
    for (const QUuid& id : m_stack) {
        for (const ClipboardItem& item : m_manager.items()) {
            if (item.id == id) {
                list << item;
                break;
            }
        }
    }
    return list;
}

qsizetype CursorPasteModel::currentCount() const
{
    return inSnippets() ? filteredSnippets().size() : currentClips().size();
}

std::optional<ClipboardItem> CursorPasteModel::selectedClip() const
{
    if (inSnippets())
        return std::nullopt;
    const QList<ClipboardItem> clips = currentClips();
    // The index is not tied to the list's length: it is 0 for an empty list too. The range check
    // turns that into no selection.
    if (m_selectedIndex < 0 || m_selectedIndex >= clips.size())
        return std::nullopt;
    return clips.at(m_selectedIndex);
}

std::optional<Snippet> CursorPasteModel::selectedSnippet() const
{
    if (!inSnippets())
        return std::nullopt;
    const QList<Snippet> snippets = filteredSnippets();
    if (m_selectedIndex < 0 || m_selectedIndex >= snippets.size())
        return std::nullopt;
    return snippets.at(m_selectedIndex);
}

std::optional<int> CursorPasteModel::stackPosition(const QUuid& id) const
{
    const qsizetype index = m_stack.indexOf(id);
    if (index < 0)
        return std::nullopt;
    // Positions count from one, so the first stacked clip gives 1.
    return int(index) + 1;
}

bool CursorPasteModel::isChipSelected(const Scope& chip) const
{
    if (!(chip == m_scope))
        return false;
    // Two type tokens, say link and image, put the scope at all through syncScopeWithTokens(). The
    // "All" chip then stays unlit, because the list is still narrowed by kind.
    return chip.kind != Scope::Kind::all || kindTokenCount(m_query) == 0;
}

bool CursorPasteModel::isPreviewShown() const
{
    // The flag alone is not enough: when the list becomes empty the preview disappears, and it
    // returns with the next selected clip unless the flag was cleared meanwhile.
    return m_previewing && selectedClip().has_value();
}

CursorEmptyState CursorPasteModel::emptyState() const
{
    // An empty snippet store is reported first, whatever has been typed. A search that finds
    // nothing falls through to the last case, where the hint about filters needs at least one
    // token to remove.
    if (inSnippets() && m_snippets.snippets().isEmpty())
        return {QStringLiteral("text.insert"), QStringLiteral("No snippets yet"),
                QStringLiteral("Create snippets in the dashboard, then type their abbreviation anywhere.")};
    if (!inSnippets() && m_query.isEmpty())
        return {QStringLiteral("doc.on.clipboard"), QStringLiteral("Nothing copied yet"), std::nullopt};
    std::optional<QString> message;
    if (!m_query.tokens.isEmpty())
        message = QStringLiteral("Try removing a filter.");
    return {QStringLiteral("magnifyingglass"), QStringLiteral("No matches"), message};
}

QList<CursorKeyHint> CursorPasteModel::keyHints() const
{
    if (inSnippets())
        return {{QStringLiteral("Enter"), QStringLiteral("Insert")},
                {QStringLiteral("\u2191\u2193"), QStringLiteral("Move")}};
    return {{QStringLiteral("Enter"), QStringLiteral("Paste")},
            {linuxShortcutText(QStringLiteral("\u21E7\u21B5")), QStringLiteral("Plain")},
            {linuxShortcutText(QStringLiteral("\u2318\u21B5")), QStringLiteral("Stack")},
            {linuxShortcutText(QStringLiteral("\u2318Y")), QStringLiteral("Preview")}};
}

QString CursorPasteModel::searchPlaceholder() const
{
    return inSnippets() ? QStringLiteral("Search snippets") : QStringLiteral("Search clips, apps, sites\u2026");
}

// ---- Reactions -------------------------------------------------------------

void CursorPasteModel::appear()
{
    // A change of the history the popup has not followed yet shows at once.
    if (m_debounce != Scheduler::kNoTimer && isWaiting()) {
        m_services.scheduler.cancel(m_debounce);
        m_debounce = Scheduler::kNoTimer;
        showFirstRows();
    }
    // Set only after the check above, since isWaiting() is false from here on.
    m_appeared = true;
    setSearchFocused(true);
    setSelectedIndex(0);
    // The cache goes first: if it starts a search on the worker, refreshSuggestions() sees that
    // and leaves the suggestions to the worker instead of reading a long history here.
    refreshCache();
    refreshSuggestions();
}

void CursorPasteModel::setSearchFocused(bool focused)
{
    if (m_isSearchFocused == focused)
        return;
    m_isSearchFocused = focused;
    Q_EMIT focusChanged();
}

void CursorPasteModel::setQuery(const SearchQuery& query)
{
    if (query == m_query)
        return;
    m_query = query;
    queryDidChange();
}

void CursorPasteModel::queryDidChange()
{
    if (!inSnippets()) {
        // Filters typed as words may turn into tokens here, so after setQuery() the stored query
        // can differ from the one passed in. Snippets are searched by plain text and skip this
        // step.
        SearchQuery absorbed = m_query;
        absorbed.absorbTypedFiltersWithApps(m_summary.apps(), m_manager.collections(),
                                            SearchContext::current(m_services.clock));
        if (!(absorbed == m_query))
            m_query = absorbed;
    }
    refreshCache();
    setSelectedIndex(0);
    // This may change the scope, and setScope() then refreshes the cache a second time, as the
    // list made above belongs to the old scope. queryChanged is sent last, when scope and
    // selection already fit the new query.
    syncScopeWithTokens();
    refreshSuggestions();
    Q_EMIT queryChanged();
    Q_EMIT scrollToTopRequested();
}

void CursorPasteModel::setScope(const Scope& scope)
{
    if (scope == m_scope)
        return;
    // The query and the selected index are left as they are; selectScope() is the way to change
    // all of them together.
    m_scope = scope;
    refreshCache();
    refreshSuggestions();
    Q_EMIT scopeChanged();
    Q_EMIT scrollToTopRequested();
}

void CursorPasteModel::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    // The index is stored without a range check. Callers that know the list keep it in range, and
    // selectedClip() and selectedSnippet() check it again when reading.
    m_selectedIndex = index;
    Q_EMIT selectionChanged();
}

void CursorPasteModel::setSeparator(StackSeparator separator)
{
    if (separator == m_separator)
        return;
    m_separator = separator;
    SavedSeparators::save(separator, m_services.preferences);
    Q_EMIT separatorChanged();
}

void CursorPasteModel::setPreviewing(bool previewing)
{
    if (previewing == m_previewing)
        return;
    m_previewing = previewing;
    Q_EMIT previewingChanged();
}

void CursorPasteModel::refreshCache()
{
    refreshCache({});
}

void CursorPasteModel::refreshCache(std::function<void()> then)
{
    // Makes the list for the current query and scope, either before returning or later from the
    // worker. In both cases `then` runs once the new list is in m_cached and listChanged has been
    // sent, so it may read currentClips().
    const bool large = m_manager.items().size() >= m_backgroundMinimum;
    // A board counts as known because baseClips() works its list out here in any case. For the
    // other scopes the kept base must exist and match the hidden collections.
    const bool baseKnown = m_scope.kind == Scope::Kind::board
                           || (m_base && m_base->hidden == m_manager.hiddenCollectionIDs());
    // A long history with a known base and an empty query has nothing to filter, so it needs no
    // worker either; clearing the search therefore shows the full list at once.
    if (!large || (baseKnown && m_query.isEmpty())) {
        const QList<ClipboardItem> base = baseClips();
        // An older search still under way would otherwise deliver its results over this newer
        // list.
        m_search.cancel();
        m_cached = Cache{m_query, m_scope,
                         m_query.isEmpty()
                             ? base
                             : m_query.filter(base, m_manager.collections(), SearchContext::current(m_services.clock))};
        Q_EMIT listChanged();
        if (then)
            then();
        return;
    }
    // The worker reads copies: the history's lists share their clips, so
    // a copy costs next to nothing and the store may change meanwhile. It
    // also leaves out the trash when the list it starts from is not known
    // yet; until then an opening shows the first rows.
    struct Found {
        std::optional<QList<ClipboardItem>> base;
        QList<ClipboardItem> clips;
        QList<SearchToken> suggestions;
        std::optional<SearchSuggester::HistorySummary> summary;
    };
    const SearchQuery query = m_query;
    const Scope scope = m_scope;
    const QList<ClipboardCollection> collections = m_manager.collections();
    const SearchContext context = SearchContext::current(m_services.clock);
    const bool suggest = !inSnippets();
    const QList<ClipboardItem> visible = m_manager.visibleItems();
    const std::optional<QList<ClipboardItem>> known = baseKnown ? std::optional(baseClips()) : std::nullopt;
    // Without any cache there would be nothing to show during the search. An existing one is left
    // alone: currentClips() goes on returning it while the search is pending.
    if (!known && m_query.isEmpty() && !m_cached)
        m_cached = Cache{m_query, m_scope, firstRows(visible)};
    // Taken now, to be stored with the base the worker makes: the hidden set may be different by
    // the time the result arrives.
    const QSet<QUuid> hidden = m_manager.hiddenCollectionIDs();
    const quint64 generation = m_baseGeneration;
    // Read from the whole history once, on the worker, until it changes.
    const std::optional<SearchSuggester::HistorySummary> summary = m_summary.kept();
    const quint64 summaryGeneration = m_summary.generation();
    m_search.start(
        [known, visible, query, collections, context, suggest, summary](const std::atomic<bool>& cancelled) {
            // The work uses only the captured copies and not the model, whose state may change
            // while it runs.
            Found found;
            if (!known)
                found.base = untrashed(visible);
            const QList<ClipboardItem>& base = known ? *known : *found.base;
            if (query.isEmpty()) {
                found.clips = base;
            } else {
                // The matcher gives positions in base, which are turned into clips below. The flag
                // lets a search that is no longer wanted stop early.
                const QList<qsizetype> indices = query.matcher(collections, true, context).select(base, &cancelled);
                found.clips.reserve(indices.size());
                for (const qsizetype index : indices)
                    found.clips.append(base[index]);
            }
            if (suggest && !cancelled.load()) {
                // Handed over as a function, so the summary is looked up when the suggester asks
                // for it. Whatever is put in found.summary travels back with the result, to be
                // kept for later searches.
                auto kept = [&]() -> const SearchSuggester::HistorySummary& {
                    return HistorySummaryKeeper::read(summary, visible, found.summary);
                };
                found.suggestions = SearchSuggester::suggestions(query, visible, kept, collections, kSuggestionLimit,
                                                                 context);
            }
            return found;
        },
        [this, query, scope, hidden, generation, summaryGeneration, then = std::move(then)](Found found) {
            // If the history changed during the search, this base is out of date and is dropped.
            // The clips found are still shown, and the change's own timer brings a fresh list
            // after them.
            if (found.base && generation == m_baseGeneration)
                m_base = Base{hidden, std::move(*found.base)};
            m_summary.keep(summaryGeneration, std::move(found.summary));
            // The cache is labelled with the query and scope the search was started for, not the
            // current ones, so currentClips() can tell whether it still fits. The previous list is
            // moved out here and released only after the view has been told of the new one.
            std::optional<Cache> previous = std::exchange(m_cached, Cache{query, scope, std::move(found.clips)});
            Q_EMIT listChanged();
            m_search.release(std::move(previous));
            if (found.suggestions != m_suggestions) {
                m_suggestions = std::move(found.suggestions);
                Q_EMIT suggestionsChanged();
            }
            if (then)
                then();
        });
}

QList<ClipboardItem> CursorPasteModel::untrashed(const QList<ClipboardItem>& visible)
{
    // With an empty trash the list is the history's own, shared: a copy of
    // a long history's clips would be held for as long as the popup lives.
    if (std::none_of(visible.cbegin(), visible.cend(), [](const ClipboardItem& item) { return item.isDeleted; }))
        return visible;
    QList<ClipboardItem> clips;
    clips.reserve(visible.size());
    for (const ClipboardItem& item : visible) {
        if (!item.isDeleted)
            clips << item;
    }
    return clips;
}

QList<ClipboardItem> CursorPasteModel::firstRows(const QList<ClipboardItem>& visible)
{
    QList<ClipboardItem> rows;
    // The loop stops as soon as enough rows are found, so its cost does not grow with the history;
    // trashed clips at the top are passed over and do not use up rows.
    for (qsizetype i = 0; i < visible.size() && rows.size() < kFirstRows; ++i) {
        if (!visible[i].isDeleted)
            rows.append(visible[i]);
    }
    return rows;
}

void CursorPasteModel::finishSearch()
{
    // Called before a key acts on the list. Without it, typing and pressing Enter quickly could
    // paste a clip from the results of the earlier text.
    m_search.finish();
}

void CursorPasteModel::refreshSuggestions()
{
    // A search on the worker brings the suggestions with its results.
    if (m_search.isPending())
        return;
    // In the snippets scope this stays empty, which clears the suggestions left from a clip
    // search.
    QList<SearchToken> next;
    if (!inSnippets())
        next = SearchSuggester::suggestions(m_query, m_manager.visibleItems(), m_summary.source(),
                                            m_manager.collections(), kSuggestionLimit,
                                            SearchContext::current(m_services.clock));
    if (next == m_suggestions)
        return;
    m_suggestions = next;
    Q_EMIT suggestionsChanged();
}

void CursorPasteModel::selectScope(const Scope& scope)
{
    setSelectedIndex(0);
    SearchQuery next = m_query;
    if (scope.kind == Scope::Kind::snippets) {
        // Snippets are filtered by text alone, so no token may remain. Other scopes lose only
        // their type tokens, and a type scope then gets its own one back; the typed text stays in
        // every case.
        next.tokens.clear();
    } else {
        next.tokens.removeIf(isKindToken);
        if (scope.kind == Scope::Kind::type)
            next.add(SearchToken::type(scope.clipType));
    }
    // The scope is set before the query. From "All" to links, setQuery() then finds one link
    // token, which matches the scope already set, and syncScopeWithTokens() changes nothing. In
    // the other order, leaving snippets would run the query step while still in the snippets
    // scope.
    setScope(scope);
    setQuery(next);
}

void CursorPasteModel::syncScopeWithTokens()
{
    // Snippets and boards are not expressed by type tokens, so tokens narrow the list within a
    // board without leaving it.
    if (m_scope.kind == Scope::Kind::snippets || m_scope.kind == Scope::Kind::board)
        return;
    const qsizetype count = kindTokenCount(m_query);
    // One link token selects the links scope. None, or two of different kinds, gives all, as no
    // single type chip would describe the list.
    if (count == 1) {
        const auto token = std::find_if(m_query.tokens.cbegin(), m_query.tokens.cend(), isKindToken);
        setScope(Scope::type(token->clipType));
    } else {
        setScope(Scope::all());
    }
}

void CursorPasteModel::pickSuggestion(const SearchToken& token)
{
    SearchQuery next = m_query;
    next.accept(token, SearchContext::current(m_services.clock));
    setQuery(next);
    syncScopeWithTokens();
}

void CursorPasteModel::storeAnnouncedChange()
{
    // Each announcement starts the wait again, so a burst of changes ends in one storeDidChange()
    // after the last of them.
    m_services.scheduler.cancel(m_debounce);
    m_debounce = m_services.scheduler.schedule(kStoreDebounceSeconds, [this] {
        // Reset so that appear() does not take a timer that has already fired for a change still
        // to come.
        m_debounce = Scheduler::kNoTimer;
        storeDidChange();
    });
}

bool CursorPasteModel::isWaiting() const
{
    // True while everything is as in a newly made model. A typed letter, a stacked clip or a moved
    // selection ends it, since starting over would then lose something the user did.
    return !m_appeared && m_query.isEmpty() && m_scope == Scope::all() && m_selectedIndex == 0 && m_stack.isEmpty()
           && !m_previewing;
}

void CursorPasteModel::showFirstRows()
{
    // A search started earlier must not replace these rows when it ends. For a short history the
    // cache is only emptied, and currentClips() reads the list on demand.
    m_search.cancel();
    if (m_manager.items().size() >= m_backgroundMinimum)
        m_cached = Cache{m_query, m_scope, firstRows(m_manager.visibleItems())};
    else
        m_cached.reset();
    Q_EMIT listChanged();
}

void CursorPasteModel::storeDidChange()
{
    // Made ahead and not shown yet: the popup shows what a new one would,
    // and reads no more of the history than a new one does.
    if (isWaiting()) {
        showFirstRows();
        return;
    }
    // The selection is remembered by clip and not by position: with row 2 selected, a newly copied
    // clip at the top moves that clip to row 3. currentClips() normally still gives the cached old
    // list here, so the index names the clip the user was looking at.
    std::optional<QUuid> remembered;
    if (!inSnippets()) {
        const QList<ClipboardItem> clips = currentClips();
        if (m_selectedIndex >= 0 && m_selectedIndex < clips.size())
            remembered = clips.at(m_selectedIndex).id;
    }
    refreshCache([this, remembered] { restoreSelection(remembered); });
}

void CursorPasteModel::restoreSelection(const std::optional<QUuid>& remembered)
{
    if (remembered) {
        const QList<ClipboardItem> clips = currentClips();
        for (qsizetype i = 0; i < clips.size(); ++i) {
            if (clips.at(i).id == *remembered) {
                setSelectedIndex(int(i));
                refreshSuggestions();
                return;
            }
        }
    }
    // The remembered clip is gone, so the index is kept but held inside the list: index 4 with
    // three rows left becomes min(4, 2) = 2. An empty list gives 0, not -1.
    const qsizetype count = currentCount();
    setSelectedIndex(int(std::min<qsizetype>(m_selectedIndex, std::max<qsizetype>(count - 1, 0))));
    refreshSuggestions();
}

// ---- Operations ------------------------------------------------------------

void CursorPasteModel::activateSelection(bool plainText)
{
    if (inSnippets()) {
        // With no matching snippet Enter does nothing, and the same holds below for clips.
        if (const auto snippet = selectedSnippet())
            insertSnippet(*snippet);
        return;
    }
    if (const auto clip = selectedClip()) {
        if (m_callbacks.onSelect)
            m_callbacks.onSelect(*clip, plainText);
    }
}

void CursorPasteModel::insertSnippet(const Snippet& snippet)
{
    const SnippetRenderer::Rendered rendered = SnippetRenderer::render(snippet.content, m_services.pasteboard,
                                                                       m_services.clock);
    // The use is recorded whether or not a paste callback is set.
    m_snippets.recordUse(snippet.id);
    if (m_callbacks.onPasteText)
        m_callbacks.onPasteText(rendered.text, int(rendered.cursorOffset));
}

void CursorPasteModel::toggleStacked(const QUuid& id)
{
    // Read before the change, because announceStackChange() needs to know whether the stack went
    // from empty to filled or back. A clip that is not yet stacked goes to the end, so removing
    // one and adding it again moves it last.
    const bool wasEmpty = m_stack.isEmpty();
    if (!m_stack.removeOne(id))
        m_stack << id;
    announceStackChange(wasEmpty);
}

void CursorPasteModel::clearStack()
{
    if (m_stack.isEmpty())
        return;
    m_stack.clear();
    announceStackChange(false);
}

void CursorPasteModel::announceStackChange(bool wasEmpty)
{
    // Listeners can read m_changeAnimation while the signal is being sent, so it is set just for
    // that time. Going from no clip to one, or back, uses the stack bar's own animation; going
    // from one to two keeps the one set by an enclosing animated().
    const std::optional<Animation> saved = m_changeAnimation;
    if (wasEmpty != m_stack.isEmpty())
        m_changeAnimation = stackBarAnimation(reduceMotion());
    Q_EMIT stackChanged();
    m_changeAnimation = saved;
}

void CursorPasteModel::clearQuery()
{
    setQuery(SearchQuery{});
}

void CursorPasteModel::closePreview()
{
    setPreviewing(false);
}

void CursorPasteModel::mergeStack()
{
    const QList<ClipboardItem> items = stackItems();
    // Checked on the clips found and not on m_stack, which may hold only ids of clips that are
    // gone.
    if (items.isEmpty())
        return;
    // Merging joins the clips into one text by new lines; m_separator applies to pasteStack()
    // only.
    const QString text = PasteEngine::mergedText(items, MergeSeparator::newLine);
    if (m_callbacks.onPasteText)
        m_callbacks.onPasteText(text, 0);
}

void CursorPasteModel::pasteStack()
{
    const QList<ClipboardItem> items = stackItems();
    if (items.isEmpty())
        return;
    if (m_callbacks.onPasteStack)
        m_callbacks.onPasteStack(items, m_separator);
}

void CursorPasteModel::didTapClip(int index, const ClipboardItem& item, Qt::KeyboardModifiers modifiers)
{
    setSelectedIndex(index);
    // Once a clip is stacked, a plain click adds or removes clips as a Ctrl click does, and pastes
    // nothing. With an empty stack a click pastes, with Shift asking for plain text.
    if (modifiers.testFlag(Qt::ControlModifier) || !m_stack.isEmpty()) {
        animated([&] { toggleStacked(item.id); });
        return;
    }
    if (m_callbacks.onSelect)
        m_callbacks.onSelect(item, modifiers.testFlag(Qt::ShiftModifier));
}

void CursorPasteModel::didTapSnippet(int index, const Snippet& snippet)
{
    setSelectedIndex(index);
    insertSnippet(snippet);
}

void CursorPasteModel::openSource(const ClipboardItem& item)
{
    if (m_callbacks.onOpenSource)
        m_callbacks.onOpenSource(item);
}

void CursorPasteModel::openDashboard()
{
    if (m_callbacks.onOpenDashboard)
        m_callbacks.onOpenDashboard();
}

bool CursorPasteModel::canOpenSource(const ClipboardItem& item) const
{
    // Without a service to ask, no source can be opened.
    return m_services.canOpenSource && m_services.canOpenSource(item);
}

// ---- Keys ------------------------------------------------------------------

bool CursorPasteModel::handleKey(const CursorKeyPress& press)
{
    // The result says whether the key was used up; false leaves it to the caller. Command
    // shortcuts need command with no other modifier, so Ctrl+Shift+Y is not taken as Ctrl+Y.
    const bool commandAlone = press.command && !press.shift && !press.control && !press.option;
    const bool noModifier = !press.command && !press.shift && !press.control && !press.option;
    switch (press.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return acts on the results of everything typed before it.
        finishSearch();
        if (commandAlone) {
            // In the snippets scope selectedClip() gives none, so this key is used up there
            // without stacking anything.
            if (const auto clip = selectedClip())
                animated([&] { toggleStacked(clip->id); });
            return true;
        }
        // With clips stacked, Enter acts on the stack and no longer on the selected row: alone it
        // pastes the clips with the chosen separator, with Alt it merges them. With an empty stack
        // Shift asks for plain text.
        if (m_stack.isEmpty())
            activateSelection(press.shift);
        else if (!press.option)
            pasteStack();
        else
            mergeStack();
        return true;
    case Qt::Key_Tab:
        if (press.control && !press.command && !press.option) {
            cycleScopes(press.shift);
            return true;
        }
        return commandAlone && handleCommandCharacters(press);
    case Qt::Key_Escape:
        escape();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (noModifier) {
            // The selection stops at both ends and does not wrap, yet the key is still used up
            // there. The count is signed, so an empty list compares 0 < -1 and Down does nothing.
            const qsizetype count = currentCount();
            if (press.key == Qt::Key_Down && m_selectedIndex < count - 1)
                setSelectedIndex(m_selectedIndex + 1);
            else if (press.key == Qt::Key_Up && m_selectedIndex >= 1)
                setSelectedIndex(m_selectedIndex - 1);
            return true;
        }
        return commandAlone && handleCommandCharacters(press);
    default:
        return commandAlone && handleCommandCharacters(press);
    }
}

bool CursorPasteModel::handleCommandCharacters(const CursorKeyPress& press)
{
    // Arrows and Tab carry no character of their own.
    if (press.key == Qt::Key_Tab || press.key == Qt::Key_Up || press.key == Qt::Key_Down)
        return false;
    const QString characters = press.characters;
    // Keys without a character, or with more than one, are no shortcut.
    if (characters.size() != 1)
        return false;
    const QChar c = characters.at(0);
    if (c == u'd') {
        openDashboard();
        return true;
    }
    if (c == u'y') {
        // With nothing to preview the key is still used up; the same goes for "o" without a source
        // to open and for a digit beyond the last row.
        if (!inSnippets() && selectedClip())
            setPreviewing(!m_previewing);
        return true;
    }
    if (c == u'o') {
        if (const auto clip = selectedClip(); clip && canOpenSource(*clip))
            openSource(*clip);
        return true;
    }
    // Digits count rows from one, so "3" takes the clip at index 2, without moving the selection.
    // Zero is not a shortcut. The search is finished first, so the number refers to the results of
    // the text as typed.
    if (c >= u'1' && c <= u'9') {
        finishSearch();
        const int n = c.digitValue();
        if (inSnippets()) {
            const QList<Snippet> snippets = filteredSnippets();
            if (snippets.size() >= n)
                insertSnippet(snippets.at(n - 1));
        } else {
            const QList<ClipboardItem> clips = currentClips();
            if (clips.size() >= n && m_callbacks.onSelect)
                m_callbacks.onSelect(clips.at(n - 1), false);
        }
        return true;
    }
    return false;
}

void CursorPasteModel::cycleScopes(bool backwards)
{
    const QList<Scope> chips = scopes();
    const qsizetype found = chips.indexOf(m_scope);
    // A scope without a chip, such as a board that has been locked again, counts as being at the
    // first chip.
    const qsizetype position = found < 0 ? 0 : found;
    // One step back is written as size - 1 steps forward, which keeps the remainder from going
    // negative. With seven chips, back from 0 gives (0 + 6) % 7 = 6, and forward from 6 gives 7 %
    // 7 = 0.
    const qsizetype step = backwards ? chips.size() - 1 : 1;
    animated([&] { selectScope(chips.at((position + step) % chips.size())); });
}

void CursorPasteModel::escape()
{
    // Each press undoes one layer: the preview, then the stack, then the query. Only when none of
    // these is left does Escape cancel the popup.
    if (m_previewing) {
        setPreviewing(false);
        return;
    }
    if (!m_stack.isEmpty()) {
        animated([this] { clearStack(); });
        return;
    }
    if (m_query.isEmpty()) {
        if (m_callbacks.onCancel)
            m_callbacks.onCancel();
        return;
    }
    animated([this] { clearQuery(); });
    syncScopeWithTokens();
}

// ---- Motion ----------------------------------------------------------------

Animation CursorPasteModel::popupAnimation(bool reduceMotion)
{
    return Animation::dsResponsive(reduceMotion);
}

Animation CursorPasteModel::stackBarAnimation(bool reduceMotion)
{
    return Animation::springOrQuick(0.28, 0.82, reduceMotion);
}

bool CursorPasteModel::reduceMotion()
{
    const Appearance* appearance = Appearance::shared();
    // Before an Appearance exists, motion counts as not reduced.
    return appearance != nullptr && appearance->reduceMotion();
}

void CursorPasteModel::animated(const std::function<void()>& change)
{
    // The animation holds only while `change` runs, so it reaches the signals sent directly from
    // it. A list that comes later from the worker is announced after the old value is back. Saving
    // that value lets calls nest, as when toggleStacked() runs inside this.
    const std::optional<Animation> saved = m_changeAnimation;
    m_changeAnimation = popupAnimation(reduceMotion());
    change();
    m_changeAnimation = saved;
}

} // namespace pindra
