/*
 * Turns the clip history and a search query into the list, selection and suggestions that a
 * popover shows. A changed query goes through setQuery() and assignQuery(), which rebuild the
 * list, turn typed filters into tokens, match the chip to the query and select row 0. Empty
 * queries and short histories are filtered at once, others on a worker whose results replace the
 * cache when they arrive. Store changes enter through storeChanged(), which drops the cache or
 * starts the search again. Both paths share m_cachedItems and m_cacheOutdated and report by
 * signals.
 */
#include "panels/popover/ClipboardListModel.h"

#include "core/ClipboardManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "search/ClipMatching.h"
#include "search/SearchSuggester.h"

namespace pindra {

ClipboardListModel::ClipboardListModel(ClipboardManager& manager, std::function<void()> onOpenDashboard,
                                       Services services, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_onOpenDashboard(std::move(onOpenDashboard))
    , m_services(services)
{
    // Nobody can be connected to the new object yet, so this fills m_themeMode unheard; a view has
    // to read the theme once by itself.
    reloadThemeMode();
    // The store's announcements arrive on a later turn of the event loop.
    for (auto signal : {&ClipboardManager::itemsChanged, &ClipboardManager::collectionsChanged,
                        &ClipboardManager::unlockedBoardIDsChanged, &ClipboardManager::monitoringStateChanged})
        connect(&m_manager, signal, this, &ClipboardListModel::storeChanged, Qt::QueuedConnection);
    // Passed on without the queueing used above, so the pause state need not wait for the list to
    // be refreshed.
    connect(&m_manager, &ClipboardManager::monitoringStateChanged, this, &ClipboardListModel::monitoringStateChanged);
    connect(&m_services.notifications, &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QLatin1String(kThemeChangedNotification))
            reloadThemeMode();
    });
}

const QStringList& ClipboardListModel::filterOptions()
{
    static const QStringList options{QStringLiteral("All"),    QStringLiteral("Pinned"), QStringLiteral("Text"),
                                     QStringLiteral("Images"), QStringLiteral("Links"),  QStringLiteral("Code")};
    return options;
}

// The titles serve as keys here and must match filterOptions() letter for letter. "All" and
// unknown titles give no token, which applySelectedFilter() takes as "no filter".
std::optional<SearchToken> ClipboardListModel::tokenForFilter(const QString& title)
{
    if (title == QLatin1String("Pinned"))
        return SearchToken::pinned();
    if (title == QLatin1String("Text"))
        return SearchToken::type(ClipboardType::text);
    if (title == QLatin1String("Images"))
        return SearchToken::type(ClipboardType::image);
    if (title == QLatin1String("Links"))
        return SearchToken::type(ClipboardType::link);
    if (title == QLatin1String("Code"))
        return SearchToken::type(ClipboardType::code);
    return std::nullopt;
}

bool ClipboardListModel::isFilterToken(const SearchToken& token)
{
    return token.kind == SearchToken::Kind::type || token.kind == SearchToken::Kind::pinned;
}

void ClipboardListModel::setSearchFocused(bool focused)
{
    if (m_isSearchFocused == focused)
        return;
    m_isSearchFocused = focused;
    // Set before the signal, because a listener may call suggestions() at once, and that reads
    // m_summary.
    m_summary.setFollowing(focused);
    Q_EMIT searchFocusChanged(focused);
}

void ClipboardListModel::setFocused(bool focused)
{
    m_isFocused = focused;
}

QList<ClipboardItem> ClipboardListModel::filteredItems() const
{
    QList<ClipboardItem> items = m_manager.visibleItems();
    items.removeIf([](const ClipboardItem& item) { return item.isDeleted; });
    if (m_query.isEmpty())
        return items;
    return m_query.filter(items, m_manager.collections());
}

// Stays empty until refreshCache() has stored a first list, since m_cacheOutdated is set only when
// an existing list is dropped. After that, a read following a change of the history filters again
// and keeps the result.
const std::optional<QList<ClipboardItem>>& ClipboardListModel::cachedItems() const
{
    if (m_cacheOutdated) {
        m_cachedItems = filteredItems();
        m_cacheOutdated = false;
    }
    return m_cachedItems;
}

QList<ClipboardItem> ClipboardListModel::displayedItems() const
{
    // The call to cachedItems() may rebuild m_cachedItems, so it has to come before the
    // dereference. With no cache yet, the history is filtered for this call and the result is not
    // kept.
    return cachedItems() ? *m_cachedItems : filteredItems();
}

QList<SearchToken> ClipboardListModel::suggestions() const
{
    if (!m_isSearchFocused)
        return {};
    // Over a long history the suggestions come with the search's results.
    if (m_foundSuggestions || m_search.isPending())
        return m_foundSuggestions.value_or(QList<SearchToken>{});
    // Reached when no search is running and none has left suggestions, so the history is read here
    // on the calling thread. An empty list left by a search counts as an answer and does not lead
    // here.
    return SearchSuggester::suggestions(m_query, m_manager.visibleItems(), m_summary.source(), m_manager.collections(),
                                        kSuggestionLimit);
}

bool ClipboardListModel::isOff() const
{
    return m_manager.isPaused() || m_manager.isIncognitoMode();
}

std::optional<QString> ClipboardListModel::preferredAppearance() const
{
    // Any other stored text, "system" included, means following the desktop.
    if (m_themeMode == QLatin1String("dark") || m_themeMode == QLatin1String("light"))
        return m_themeMode;
    return std::nullopt;
}

void ClipboardListModel::setQuery(const SearchQuery& query)
{
    if (query == m_query)
        return;
    assignQuery(query);
}

// The order matters: listeners hear of the query first, so they can reset their own state before
// displayedItemsChanged makes them read the new list. The selection goes to row 0 after that, in
// queryDidChange().
void ClipboardListModel::assignQuery(const SearchQuery& query)
{
    m_query = query;
    Q_EMIT queryChanged(m_query);
    refreshCache();
    queryDidChange();
    Q_EMIT scrollToTopRequested();
}

void ClipboardListModel::refreshCache()
{
    // The direct way: a search still running for an earlier query is cancelled, so its results
    // cannot replace the list made here, and its suggestions are dropped so that suggestions()
    // computes them afresh.
    if (m_query.isEmpty() || m_manager.items().size() < m_backgroundMinimum) {
        m_search.cancel();
        m_foundSuggestions.reset();
        m_cachedItems = filteredItems();
        m_cacheOutdated = false;
        Q_EMIT displayedItemsChanged();
        return;
    }
    // Until the results arrive, the list and the suggestions stay as they
    // were for the previous key. The worker reads copies, which share the
    // history's clips.
    struct Found {
        QList<ClipboardItem> clips;
        QList<SearchToken> suggestions;
        std::optional<SearchSuggester::HistorySummary> summary;
    };
    const QList<ClipboardItem> visible = m_manager.visibleItems();
    const QList<ClipboardCollection> collections = m_manager.collections();
    const SearchQuery query = m_query;
    // Taken once, here, and used for both the matching and the suggestions, so the two work from
    // the same context.
    const SearchContext context = SearchContext::current();
    // Read from the whole history once, on the worker, until it changes.
    const std::optional<SearchSuggester::HistorySummary> summary = m_summary.kept();
    // Noted before the worker starts and handed back with the summary, so the summary is tied to
    // the history it was read from and not to the one present when the results arrive.
    const quint64 generation = m_summary.generation();
    // The first function works on its captured copies and does not touch the model; the second one
    // holds "this" and is the place where the results enter the model's state.
    m_search.start(
        [visible, collections, query, context, summary](const std::atomic<bool>& cancelled) {
            QList<ClipboardItem> items = visible;
            items.removeIf([](const ClipboardItem& item) { return item.isDeleted; });
            Found found;
            // The matcher returns positions in items: with {0, 4} the first and the fifth clip are
            // copied, in that order. A cancelled search may stop early, so the suggestions are
            // skipped below.
            const QList<qsizetype> indices = query.matcher(collections, true, context).select(items, &cancelled);
            found.clips.reserve(indices.size());
            for (const qsizetype index : indices)
                found.clips.append(items[index]);
            if (!cancelled.load()) {
                // Given as a function, so the summary is fetched when the suggestions ask for it.
                // A newly read one is put into found.summary and travels back with the results.
                auto kept = [&]() -> const SearchSuggester::HistorySummary& {
                    return HistorySummaryKeeper::read(summary, visible, found.summary);
                };
                found.suggestions = SearchSuggester::suggestions(query, visible, kept, collections, kSuggestionLimit,
                                                                 context);
            }
            return found;
        },
        [this, generation](Found found) {
            m_summary.keep(generation, std::move(found.summary));
            // The old list is held until the listeners have taken the new one, and is then given
            // to m_search to let go.
            std::optional<QList<ClipboardItem>> previous = std::exchange(m_cachedItems, std::move(found.clips));
            m_cacheOutdated = false;
            m_foundSuggestions = std::move(found.suggestions);
            Q_EMIT displayedItemsChanged();
            m_search.release(std::move(previous));
            Q_EMIT suggestionsChanged();
            // A narrower result pulls the selection back to its last row: with row 5 selected and
            // 3 clips found it becomes 2, and with none found 0.
            const int count = int(m_cachedItems->size());
            if (m_selectedIndex >= count)
                setSelectedIndex(qMax(0, count - 1));
        });
}

void ClipboardListModel::storeChanged()
{
    // A running search reads an outdated copy of the history, and a query over a long history must
    // not be filtered on this thread, so both cases start over in refreshCache().
    if (m_search.isPending() || (!m_query.isEmpty() && m_manager.items().size() >= m_backgroundMinimum)) {
        refreshCache();
        return;
    }
    // On a second change without a read in between there is no list left to drop, and
    // m_cacheOutdated is still set from the first.
    if (m_cachedItems) {
        m_cachedItems.reset();
        m_cacheOutdated = true;
    }
    Q_EMIT displayedItemsChanged();
    // A shorter list keeps a row selected, so Return still copies one. The
    // first row stays selected in any list.
    if (m_selectedIndex == 0)
        return;
    // This read rebuilds the dropped cache, a cost the early return above avoids while the first
    // row is selected.
    const int count = int(displayedItems().size());
    if (m_selectedIndex >= count)
        setSelectedIndex(qMax(0, count - 1));
}

void ClipboardListModel::queryDidChange()
{
    // Works on a copy and compares. If typed text became a token, assignQuery() runs the whole
    // round again with the new query and comes back here; the recursion ends once nothing more is
    // absorbed. The two steps after it then find nothing left to change.
    SearchQuery absorbed = m_query;
    absorbed.absorbTypedFiltersWithApps(m_summary.apps(), m_manager.collections());
    if (absorbed != m_query)
        assignQuery(absorbed);
    syncFilterWithQuery();
    setSelectedIndex(0);
}

// A chip is lit when the query holds exactly one filter token and a chip stands for it. Links
// together with Pinned gives "All", as does a type without a chip. It changes the title alone and
// leaves the query untouched, so it cannot start a loop.
void ClipboardListModel::syncFilterWithQuery()
{
    QList<SearchToken> filters;
    for (const SearchToken& token : m_query.tokens) {
        if (isFilterToken(token))
            filters << token;
    }
    QString title = QStringLiteral("All");
    if (filters.size() == 1) {
        for (const QString& option : filterOptions()) {
            if (tokenForFilter(option) == filters.first()) {
                title = option;
                break;
            }
        }
    }
    if (title != m_selectedFilter) {
        m_selectedFilter = title;
        Q_EMIT selectedFilterChanged(m_selectedFilter);
    }
}

void ClipboardListModel::tapFilter(const QString& title)
{
    if (title != m_selectedFilter) {
        m_selectedFilter = title;
        Q_EMIT selectedFilterChanged(m_selectedFilter);
    }
    applySelectedFilter();
}

// Replaces the filter tokens and keeps the others: a query with Pinned and an application, after a
// tap on "Code", holds the application and Code. The selection is reset first, because setQuery()
// returns early when the query comes out the same.
void ClipboardListModel::applySelectedFilter()
{
    setSelectedIndex(0);
    SearchQuery query = m_query;
    query.tokens.removeIf([](const SearchToken& token) { return isFilterToken(token); });
    if (const auto token = tokenForFilter(m_selectedFilter))
        query.add(*token);
    setQuery(query);
}

void ClipboardListModel::pickSuggestion(const SearchToken& token)
{
    SearchQuery query = m_query;
    query.accept(token);
    setQuery(query);
}

void ClipboardListModel::selectItem(int index)
{
    // Holding the list here keeps the clip valid during the copy, even if the copy changes the
    // history.
    const QList<ClipboardItem> items = displayedItems();
    if (index < 0 || index >= items.size())
        return;
    m_manager.copyToPasteboard(items.at(index), false);
    scheduleClose();
}

// The delayed call captures the notification center and not the model, so it still works if the
// model is gone by then; the center has to outlive the delay.
void ClipboardListModel::scheduleClose()
{
    NotificationCenter* center = &m_services.notifications;
    m_services.scheduler.schedule(kCloseDelaySeconds,
                                  [center] { center->post(QString::fromLatin1(kClosePopoverNotification)); });
}

void ClipboardListModel::openDashboardAndClose()
{
    scheduleClose();
    if (m_onOpenDashboard)
        m_onOpenDashboard();
}

void ClipboardListModel::reloadThemeMode()
{
    // Without a stored choice the mode is "system". Listeners are told only when the mode differs
    // from the one held.
    const QString mode = m_services.preferences.text(QString::fromLatin1(kThemeModeKey))
                             .value_or(QStringLiteral("system"));
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    Q_EMIT themeModeChanged(m_themeMode);
}

void ClipboardListModel::togglePause()
{
    m_manager.togglePause();
}

// Does not check the range; callers pass 0, a clamped index or a step that moveSelection() has
// tested.
void ClipboardListModel::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged(m_selectedIndex);
}

bool ClipboardListModel::moveSelection(int delta)
{
    // The selection stops at both ends. With 3 clips, Down on row 2 fails 2 < 2 and nothing moves;
    // in an empty list 0 < -1 fails too. The tests fit steps of one row. The key counts as handled
    // either way.
    const int count = int(displayedItems().size());
    if (delta > 0 ? m_selectedIndex < count - 1 : m_selectedIndex >= 1)
        setSelectedIndex(m_selectedIndex + delta);
    return true;
}

bool ClipboardListModel::handleKey(PindraKey key, bool escapeCloses)
{
    switch (key) {
    case PindraKey::downArrow:
        return moveSelection(1);
    case PindraKey::upArrow:
        return moveSelection(-1);
    case PindraKey::return_:
        // Return acts on the results of everything typed before it.
        finishSearch();
        // The index is read after finishSearch(), since the arriving results may have moved the
        // selection.
        selectItem(m_selectedIndex);
        return true;
    case PindraKey::escape:
        if (escapeCloses)
            scheduleClose();
        return escapeCloses;
    default:
        return false;
    }
}

bool ClipboardListModel::handleSearchAreaKey(PindraKey key)
{
    // The field has the focus from the start: Escape clears what it holds,
    // then closes, as a search field in a transient panel does.
    if (key == PindraKey::escape && (!m_query.text.isEmpty() || !m_query.tokens.isEmpty())) {
        setQuery(SearchQuery{});
        return true;
    }
    return handleKey(key, true);
}

// Escape closes from here even while a query is set, unlike in the search area.
bool ClipboardListModel::handleListKey(PindraKey key)
{
    return handleKey(key, true);
}

} // namespace pindra
