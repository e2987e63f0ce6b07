#pragma once

#include "panels/popover/ClipboardItemRow.h"
#include "panels/popover/ClipboardListModel.h"

#include <QHash>
#include <QRect>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace pindra {

class Clock;
class ClipboardManager;
class DSButton;
class DSEmptyState;
class DSFilterChips;
class NotificationCenter;
class Pasteboard;
class PresenceTransition;
class Preferences;
class PrivacySettings;
class Scheduler;
class SearchSuggestionBar;
class SmartSearchField;
class Sounds;

// Where the list scrolls to centre `row` (in the list's content) in a
// viewport of `viewportHeight`, kept inside 0 to `maximum`.
int centredScrollValue(const QRect& row, int viewportHeight, int maximum);

// The content of the tray popover: a compact, searchable clip list whose
// click or Return copies a clip back to the clipboard, with chips for the
// common kinds and a footer to open the dashboard, pause capture and quit.
// Made anew for every opening; it asks its host to close it by posting
// "ClosePopover" on the notification centre.
class ClipboardListView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onOpenDashboard;
    };
    struct Services {
        Preferences& preferences;
        Scheduler& scheduler;
        // The centre "ClosePopover" is posted on and "ThemeChanged" heard from.
        NotificationCenter& notifications;
        PrivacySettings& privacy;
        Clock& clock;
        // The general clipboard for an image's recognised text.
        Pasteboard* pasteboard = nullptr;
        Sounds* sounds = nullptr;
        // Ends the application; the event loop's quit when not given.
        std::function<void()> quit = {};
    };

    // Rows are made as the list scrolls towards them, this many at a time:
    // a little over two screenfuls, so a key that brings a whole new list
    // makes no more rows than it can show.
    static constexpr int kRowBatch = 16;
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 480;

    ClipboardListView(ClipboardManager& manager, Callbacks callbacks, Services services, QWidget* parent = nullptr);
    ~ClipboardListView() override;

    ClipboardListModel& model() { return *m_model; }

    // Parts, for tests and the gallery.
    SmartSearchField* searchField() const { return m_searchField; }
    SearchSuggestionBar* suggestionBar() const { return m_suggestionBar; }
    DSFilterChips* filterChips() const { return m_chips; }
    QScrollArea* list() const { return m_list; }
    // The rows made so far, in list order.
    QList<ClipboardItemRow*> rows() const { return m_rows; }
    DSEmptyState* emptyState() const { return m_emptyState; }
    bool isShowingEmptyState() const;
    QString emptyStateTitle() const { return m_emptyTitle; }
    QWidget* pausedBadge() const { return m_pausedBadge; }
    QAbstractButton* dashboardButton() const { return m_dashboardButton; }
    QAbstractButton* openButton() const { return m_openButton; }
    QAbstractButton* pauseButton() const { return m_pauseButton; }
    QAbstractButton* quitButton() const { return m_quitButton; }
    // The scroll that brings the selected row to the centre, in the panel
    // animation; it runs from 0 to 1 and tests drive it.
    QVariantAnimation& scrollAnimation() { return m_scrollAnimation; }
    const Animation& scrollTiming() const { return m_scrollTiming; }
    // Where the running scroll ends.
    int scrollTarget() const { return m_scrollTo; }
    // The suggestion bar's presence: it opens and closes in the panel animation.
    PresenceTransition& suggestionTransition() { return *m_suggestionPresence; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSearchSection();
    QWidget* makeFooter();
    void refreshRows();
    void refreshSelection();
    void refreshSuggestions();
    void refreshPauseState();
    void refreshEmptyState();
    void applyTheme();
    void centreRow(int index);
    void scrollToTop();
    void stopScrolling();
    void growRows(int needed);
    void applySuggestionPresence();

    ClipboardManager& m_manager;
    Services m_services;
    ClipboardListModel* m_model;
    ClipboardItemRow::Services m_rowServices;
    bool m_appeared = false;
    bool m_rowsOutdated = false;

    SmartSearchField* m_searchField = nullptr;
    SearchSuggestionBar* m_suggestionBar = nullptr;
    QWidget* m_suggestionHolder = nullptr;
    PresenceTransition* m_suggestionPresence = nullptr;
    DSFilterChips* m_chips = nullptr;
    QStackedWidget* m_clipArea = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_rowsContainer = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<ClipboardItemRow*> m_rows;
    int m_rowLimit = kRowBatch;
    QWidget* m_emptyHolder = nullptr;
    DSEmptyState* m_emptyState = nullptr;
    QString m_emptyTitle;
    QWidget* m_pausedBadge = nullptr;
    QAbstractButton* m_dashboardButton = nullptr;
    QAbstractButton* m_openButton = nullptr;
    QAbstractButton* m_pauseButton = nullptr;
    QAbstractButton* m_quitButton = nullptr;
    QVariantAnimation m_scrollAnimation;
    Animation m_scrollTiming;
    int m_scrollFrom = 0;
    int m_scrollTo = 0;
};

} // namespace pindra
