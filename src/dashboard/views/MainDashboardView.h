#pragma once

#include "boards/BoardEditorModel.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/ClipActions.h"
#include "dashboard/views/ClipContextMenu.h"
#include "dashboard/views/DashboardClipList.h"
#include "search/views/SearchViewModel.h"
#include "ui/ConfirmationDialog.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <QDialog>
class QLineEdit;
class QStackedWidget;

namespace pindra {

class ClipboardManager;
class Clock;
class ClipListHeader;
class CopiedToast;
class DashboardCardChrome;
class DashboardClipListModel;
class DashboardClipListView;
class DashboardClipsColumn;
class DashboardRail;
class DashboardShell;
class DSButton;
class DSEmptyState;
class DSText;
class HeaderText;
class NoticeBanner;
class PresenceTransition;
class NotificationCenter;
class Preferences;
class PrivacySettings;
class Scheduler;
class SelectionBar;
class SemanticSearch;
class UpdateController;

// The dashboard window's content: the icon rail, the Clips column, and the
// content column with its header, banner and the page of the selected
// category; above them the "Copied" toast and the new-clip overlay; the
// sheets and the confirmation alert over the window. Everything it shows
// and does comes from its MainDashboardModel; it only draws and forwards.
class MainDashboardView : public QWidget {
    Q_OBJECT
public:
    // The page of a rail item (Snippets, App Rules, AI Tools, Analytics,
    // Settings), made once when first shown; null leaves the page empty.
    using PageFactory = std::function<QWidget*(DashboardCategory page)>;
    // The content of a sheet; the window holds it in a sheet over itself and
    // `done` closes it.
    template <typename Request>
    using SheetFactory = std::function<QWidget*(const Request& request, std::function<void()> done)>;
    // The sheets, the overlay and the intro whose views come from elsewhere;
    // while one is missing, asking for it shows nothing.
    struct Sheets {
        SheetFactory<ClipboardItem> clipEdit;
        SheetFactory<QRCodeRequest> qrCode;
        SheetFactory<CombineRequest> combine;
        // The new-clip modal over the dimmed window; the board it files into.
        SheetFactory<std::optional<QUuid>> newClip;
        std::function<QWidget*(std::function<void()> done)> boardsIntro;
    };
    // The detail column's content for a clip, acting on this window's model,
    // clip actions and clip menu; none shows the clip plainly.
    using DetailFactory = std::function<QWidget*(const ClipboardItem& item, MainDashboardView& window)>;

    struct Services {
        ClipboardManager& manager;
        Preferences& preferences;
        Clock& clock;
        Scheduler& scheduler;
        NotificationCenter* notifications = nullptr;
        SemanticSearch* semanticSearch = nullptr;
        UpdateController* updates = nullptr;
        PrivacySettings* privacy = nullptr;
        PageFactory pages = {};
        Sheets sheets = {};
        DetailFactory detailPane = {};
        // Application icons of the list's Source column and card footers.
        AppIconLookup appIcons = themeAppIcon;
        BoardEditorModel::ShortcutNamer shortcutName = {};
        // The clip context menu's operations; without a clipboard and an
        // opener there are none.
        ClipActionServices clipActions = {};
    };

    static constexpr int kDetailWidth = 340;
    // The pages of the rail are made ahead, one at a time, this long after
    // the window first shows and then this far apart.
    static constexpr double kPagesAheadDelay = 1.0;
    static constexpr double kPagesAheadInterval = 0.2;

    explicit MainDashboardView(Services services, DashboardCategory category = DashboardCategory::all,
                               QWidget* parent = nullptr);
    ~MainDashboardView() override;

    MainDashboardModel& model() { return *m_model; }
    // The clip operations of the menu and the detail pane; null without them.
    ClipActions* clipActions() const { return m_clipActions.get(); }
    // The one clip context menu, for a row or card, or for the detail pane's
    // "More"; deleted when it closes. Null without clip actions.
    QMenu* makeClipMenu(const ClipboardItem& item, QWidget* parent, bool fromDetail = false);

    // Shows the model's state now (it also follows on its own).
    void refresh();

    // Parts, for tests and pictures.
    DashboardRail* rail() const { return m_rail; }
    DashboardClipsColumn* clipsColumn() const { return m_clipsColumn; }
    QWidget* clipsColumnCard() const;
    DashboardClipListView* clipList() const { return m_list; }
    DashboardClipListModel* clipListModel() const { return m_listModel; }
    NoticeBanner* banner() const { return m_banner; }
    CopiedToast* toast() const { return m_toast; }
    PresenceTransition* toastPresence() const { return m_toastPresence; }
    PresenceTransition* clipsPresence() const { return m_clipsPresence; }
    QWidget* detailColumn() const { return m_detail; }
    QWidget* currentPage() const;
    QWidget* page(DashboardCategory category) const { return m_pages.value(category); }
    QLineEdit* searchField() const;
    ClipListHeader* header() const { return m_header; }
    HeaderText* headerTitle() const;
    SelectionBar* selectionBar() const { return m_selectionBar; }
    QWidget* lockedBoardScreen() const { return m_locked; }
    QDialog* sheet() const { return m_sheet; }
    ConfirmationDialog* alert() const { return m_alert; }
    QWidget* newClipOverlay() const { return m_overlay; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Clip categories, boards and the Trash show the clip browser.
    bool showsClipBrowser() const;
    QWidget* buildContentArea();
    QWidget* buildClipBrowser();
    void scheduleRefresh();
    void refreshHeader();
    void refreshBanner();
    void refreshPage();
    void refreshBrowser();
    void refreshDetail();
    void refreshSheets();
    void refreshAlert();
    void showBoardDeletionRefusal();
    void refreshOverlay();
    void refreshToast();
    void applyTheme();
    void refreshClipsColumn();
    void presentSheet(QWidget* content, std::function<void()> onClosed);
    void closeSheet();
    void placeOverlays();
    QWidget* makePage(DashboardCategory category);
    void addPage(DashboardCategory category);
    // The width a page has once the clips column is gone.
    QSize settledPageSize() const;
    void holdPageWidth();
    void makeNextPageAhead();
    QWidget* plainDetail(const ClipboardItem& item);

    Services m_services;
    std::unique_ptr<MainDashboardModel> m_model;
    std::unique_ptr<ClipActions> m_clipActions;
    bool m_refreshPending = false;

    DashboardShell* m_shell = nullptr;
    DashboardRail* m_rail = nullptr;
    DashboardClipsColumn* m_clipsColumn = nullptr;
    DashboardCardChrome* m_clipsCard = nullptr;
    DashboardCardChrome* m_contentCard = nullptr;
    ClipListHeader* m_header = nullptr;
    QWidget* m_bannerSlot = nullptr;
    NoticeBanner* m_banner = nullptr;
    QStackedWidget* m_pageStack = nullptr;
    QWidget* m_browser = nullptr;
    QHash<DashboardCategory, QWidget*> m_pages;
    bool m_pagesAheadStarted = false;
    bool m_inputSincePageAhead = false;
    SelectionBar* m_selectionBar = nullptr;
    QStackedWidget* m_listStack = nullptr;
    DashboardClipListModel* m_listModel = nullptr;
    DashboardClipListView* m_list = nullptr;
    DSEmptyState* m_empty = nullptr;
    QString m_emptyKey;
    QWidget* m_emptyHolder = nullptr;
    QWidget* m_locked = nullptr;
    DSText* m_lockedTitle = nullptr;
    QWidget* m_lockedSymbol = nullptr;
    QWidget* m_detailRule = nullptr;
    QWidget* m_detail = nullptr;
    std::optional<ClipboardItem> m_detailItem;
    CopiedToast* m_toast = nullptr;
    PresenceTransition* m_toastPresence = nullptr;
    // The Clips column comes in from the leading edge on a navigation from
    // the rail or the column itself; other changes show at once.
    PresenceTransition* m_clipsPresence = nullptr;
    bool m_animateNavigation = false;
    QWidget* m_overlay = nullptr;
    QPointer<QDialog> m_sheet;
    // The window that plain sheets are shown in, hidden between them.
    QPointer<QDialog> m_sheetWindow;
    // Which field the open sheet presents.
    enum class SheetKind { none, boardEditor, clipEdit, qrCode, combine, boardsIntro };
    SheetKind m_sheetKind = SheetKind::none;
    QString m_sheetKey;
    QPointer<ConfirmationDialog> m_alert;
    QString m_alertKey;
};

} // namespace pindra
