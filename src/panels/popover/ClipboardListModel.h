#pragma once

#include "core/ClipboardItem.h"
#include "search/BackgroundSearch.h"
#include "search/HistorySummaryKeeper.h"
#include "search/SearchQuery.h"
#include "ui/NavigationKey.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pindra {

class ClipboardManager;
class NotificationCenter;
class Preferences;
class Scheduler;

// The state of the menu-bar popover's clip list: the search, the filter
// chips, the cached list of clips, the selection and the keys. The popover
// never closes itself: it posts "ClosePopover" and its host closes it.
class ClipboardListModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        Preferences& preferences;
        Scheduler& scheduler;
        NotificationCenter& notifications;
    };

    static constexpr auto kClosePopoverNotification = "ClosePopover";
    static constexpr auto kThemeChangedNotification = "ThemeChanged";
    static constexpr auto kThemeModeKey = "themeMode";
    static constexpr double kCloseDelaySeconds = 0.1;
    // From this many clips on, a search runs on a worker: the list shows the
    // previous results until the new ones arrive, and each key cancels the
    // search of the key before.
    static constexpr qsizetype kBackgroundSearchMinimum = 2000;
    static constexpr int kSuggestionLimit = 4;

    ClipboardListModel(ClipboardManager& manager, std::function<void()> onOpenDashboard, Services services,
                       QObject* parent = nullptr);

    // The chip titles, in order, and the token each puts into the query.
    static const QStringList& filterOptions();
    static std::optional<SearchToken> tokenForFilter(const QString& title);
    // Kind and pinned tokens are the chips' business.
    static bool isFilterToken(const SearchToken& token);

    ClipboardManager& manager() const { return m_manager; }
    int selectedIndex() const { return m_selectedIndex; }
    const SearchQuery& query() const { return m_query; }
    const QString& selectedFilter() const { return m_selectedFilter; }
    bool isSearchFocused() const { return m_isSearchFocused; }
    bool isFocused() const { return m_isFocused; }
    const QString& themeMode() const { return m_themeMode; }
    // The cached list, made again on this read when the history changed
    // since it was made.
    const std::optional<QList<ClipboardItem>>& cachedItems() const;

    // Focus follows the user; the model never moves it.
    void setSearchFocused(bool focused);
    void setFocused(bool focused);

    // The clips the list would show now: the visible history without the
    // trash, narrowed by the query.
    QList<ClipboardItem> filteredItems() const;
    // The cached list once there is one.
    QList<ClipboardItem> displayedItems() const;
    // Up to four tokens for the word being typed, while the field has focus.
    QList<SearchToken> suggestions() const;
    // Capture is paused or off.
    bool isOff() const;
    // "dark", "light", or none to follow the desktop.
    std::optional<QString> preferredAppearance() const;

    // A new query from the field (typing, a removed chip): refreshes the
    // list, absorbs typed filters, syncs the chips and selects the first row.
    void setQuery(const SearchQuery& query);
    void refreshCache();
    // Waits for a search running on the worker and shows its results now.
    void finishSearch() { m_search.finish(); }
    bool isSearching() const { return m_search.isPending(); }
    // Searches, and reads of the history's applications and tags, run on
    // the worker from this many clips on.
    void setBackgroundSearchMinimum(qsizetype clips)
    {
        m_backgroundMinimum = clips;
        m_summary.setWorkerMinimum(clips);
    }
    void queryDidChange();
    void syncFilterWithQuery();
    // A tap on a chip: stores its title, then applies it.
    void tapFilter(const QString& title);
    void applySelectedFilter();
    void pickSuggestion(const SearchToken& token);
    void selectItem(int index);
    void scheduleClose();
    void openDashboardAndClose();
    void reloadThemeMode();
    void togglePause();

    // The key tables of the search area and of the focused list; every key
    // of a table is reported handled, whether or not it changed anything.
    // Arrows up and down, return and escape; any other key is left alone.
    // Escape in the search area first empties a non-empty query.
    bool handleSearchAreaKey(PindraKey key);
    bool handleListKey(PindraKey key);

Q_SIGNALS:
    // The list centres the selected row when it lies in the list.
    void selectedIndexChanged(int index);
    // The list goes back to its first row (after a change of the query).
    void scrollToTopRequested();
    void queryChanged(const SearchQuery& query);
    void selectedFilterChanged(const QString& title);
    void displayedItemsChanged();
    void searchFocusChanged(bool focused);
    void themeModeChanged(const QString& mode);
    void monitoringStateChanged();
    // A search on the worker brought new suggestions with its results.
    void suggestionsChanged();

private:
    void setSelectedIndex(int index);
    void assignQuery(const SearchQuery& query);
    void storeChanged();
    bool moveSelection(int delta);
    bool handleKey(PindraKey key, bool escapeCloses);

    ClipboardManager& m_manager;
    std::function<void()> m_onOpenDashboard;
    Services m_services;

    int m_selectedIndex = 0;
    SearchQuery m_query;
    QString m_selectedFilter = QStringLiteral("All");
    bool m_isFocused = false;
    bool m_isSearchFocused = false;
    QString m_themeMode;
    // Dropped when the history changes (it would keep the old clips alive
    // and make the store copy its list on the next change); made again when
    // read.
    mutable std::optional<QList<ClipboardItem>> m_cachedItems;
    mutable bool m_cacheOutdated = false;
    bool m_inQueryChange = false;
    // The suggestions a search on the worker brought for the query.
    std::optional<QList<SearchToken>> m_foundSuggestions;
    qsizetype m_backgroundMinimum = kBackgroundSearchMinimum;
    // What the suggestions and typed app filters read from the whole history.
    mutable HistorySummaryKeeper m_summary{m_manager};
    BackgroundSearch m_search;
};

} // namespace pindra
