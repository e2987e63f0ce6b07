#pragma once

#include "panels/cursor/CursorPasteModel.h"
#include "search/views/SearchViewModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace pindra {

class ClipboardManager;
class HUDClipRow;
class HUDSnippetRow;
class PanelChrome;
class PrivacySettings;
class SearchSuggestionBar;
class SmartSearchField;

// The cursor popup: a header naming the paste target, a search field, scope
// chips, the clip or snippet list and the key hints or the paste stack. The
// host builds a new one for every opening and closes it in every callback.
class CursorPasteView : public QWidget {
    Q_OBJECT
public:
    using Scope = CursorPasteScope;
    using Callbacks = CursorPasteModel::Callbacks;

    struct Services {
        Preferences& preferences;
        Pasteboard& pasteboard;
        Scheduler& scheduler;
        const Clock& clock;
        PrivacySettings& privacy;
        // Icons of applications by desktop entry id, then name.
        AppIconLookup appIcons = themeAppIcon;
        // Whether a clip's source can be opened again; none: never.
        std::function<bool(const ClipboardItem&)> canOpenSource = {};
    };

    // The content size of the floating panel (the chrome's shadow lies around it).
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 460;

    CursorPasteView(ClipboardManager& manager, SnippetStore& snippets, AppRuleStore& rules,
                    std::optional<RunningApplication> targetApp, Callbacks callbacks, Services services,
                    QWidget* parent = nullptr);
    ~CursorPasteView() override;

    CursorPasteModel& model() { return *m_model; }
    // The popup's key table, offered every key press of its window first.
    bool handleKey(QKeyEvent* event);

    // Parts, for tests.
    PanelChrome* chrome() const { return m_chrome; }
    SmartSearchField* searchField() const { return m_search; }
    QList<QAbstractButton*> scopeChips() const { return m_chips; }
    SearchSuggestionBar* suggestionBar() const { return m_suggestionBar; }
    QWidget* header() const { return m_header; }
    QString headerTitle() const;
    std::optional<QString> headerHintTitle() const;
    QAbstractButton* dashboardButton() const { return m_dashboardButton; }
    QList<HUDClipRow*> clipRows() const;
    QList<HUDSnippetRow*> snippetRows() const;
    QScrollArea* listScrollArea() const { return m_scroll; }
    // The empty state, when it is shown.
    QWidget* emptyState() const;
    QWidget* previewOverlay() const { return m_preview; }
    QWidget* keyHintBar() const { return m_keyHints; }
    QWidget* stackBar() const { return m_stackBar; }
    QAbstractButton* separatorMenuButton() const { return m_separatorButton; }
    QMenu* separatorMenu() const { return m_separatorMenu; }
    QAbstractButton* clearStackButton() const { return m_clearButton; }
    QAbstractButton* mergeButton() const { return m_mergeButton; }
    QAbstractButton* pasteButton() const { return m_pasteButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    void rebuildHeaderHint();
    void rebuildChips();
    void rebuildSuggestions();
    void rebuildList();
    void buildMoreRows(int upTo);
    QWidget* makeRow(int index);
    void replaceRow(int index);
    void refreshSelection(int previous);
    void refreshStackPositions();
    void scrollToSelection();
    void scrollToTop();
    void rebuildBottomBar();
    void rebuildPreview();
    void placePreview();

    std::unique_ptr<CursorPasteModel> m_model;
    ClipboardManager& m_manager;
    Services m_services;
    bool m_appeared = false;

    PanelChrome* m_chrome;
    QWidget* m_column;
    QWidget* m_header = nullptr;
    QWidget* m_hint = nullptr;
    QWidget* m_hintSlot = nullptr;
    QAbstractButton* m_dashboardButton = nullptr;
    SmartSearchField* m_search;
    QStackedWidget* m_chipsOrSuggestions;
    QScrollArea* m_chipsScroll;
    QWidget* m_chipsRow = nullptr;
    QList<QAbstractButton*> m_chips;
    QList<CursorPasteScope> m_chipScopes;
    SearchSuggestionBar* m_suggestionBar;
    QWidget* m_listArea;
    QStackedWidget* m_listStack;
    QScrollArea* m_scroll;
    QWidget* m_rowsHost;
    QVBoxLayout* m_rowsLayout;
    QList<QWidget*> m_rows;
    // Clip rows the list needs no more, hidden in the layout right after the
    // shown ones: spare row j stands at row m_rows.size() + j, so it comes
    // back there, shortcut and all, when the results grow again.
    QList<HUDClipRow*> m_spareRows;
    // Rows are built as the list is scrolled; the rest wait.
    int m_rowCount = 0;
    QList<ClipboardItem> m_shownClips;
    QList<Snippet> m_shownSnippets;
    QWidget* m_empty = nullptr;
    QWidget* m_emptyHost;
    QPointer<QWidget> m_preview;
    QWidget* m_bottomHost;
    QVBoxLayout* m_bottomLayout;
    QWidget* m_keyHints = nullptr;
    QWidget* m_stackBar = nullptr;
    QAbstractButton* m_separatorButton = nullptr;
    QMenu* m_separatorMenu = nullptr;
    QAbstractButton* m_clearButton = nullptr;
    QAbstractButton* m_mergeButton = nullptr;
    QAbstractButton* m_pasteButton = nullptr;
    int m_shownSelection = 0;
    bool m_bottomShowsStack = false;
};

} // namespace pindra
