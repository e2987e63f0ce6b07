#pragma once

#include "dashboard/MainDashboardModel.h"
#include "search/views/SearchSuggestionViews.h"
#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace pindra {

class BoardIconTile;
class PresenceTransition;
class DSButton;
class DSSegmented;
class SmartSearchField;
class ToolbarMenuButton;

// One text of a header line, drawn on the line's shared baseline and cut
// with an ellipsis when `elides` and narrow. Its accessible name is its
// text unless one is given.
class HeaderText : public QWidget {
    Q_OBJECT
public:
    HeaderText(const QFont& font, const Color& color, const QFont& lineFont, bool elides, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text, const QString& accessibleName = {});

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Color m_color;
    QFont m_lineFont;
    bool m_elides;
};

// A smart board's rules in one line after a sparkles symbol; a click edits
// them.
class RulesLineButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RulesLineButton(QWidget* parent = nullptr);

    void setSummary(const QString& summary);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The block above the page: a page's title and subtitle; the Trash's title,
// search and restore or delete buttons; a clip category's title, search
// and toolbar; or a board's icon, title, rules or note, search and
// toolbar. The toolbar drops its buttons' texts when it cannot show them
// whole. Deleting for good only asks: the model's alert confirms. It keeps
// no state: `refresh` shows the model's.
class ClipListHeader : public QWidget {
    Q_OBJECT
public:
    explicit ClipListHeader(MainDashboardModel& model, QWidget* parent = nullptr);

    // `listed`: the number of clips the list shows, when the caller has it.
    void refresh(std::optional<qsizetype> listed = std::nullopt);

    // Parts, for tests and pictures.
    HeaderText* title() const { return m_title; }
    HeaderText* count() const { return m_count; }
    HeaderText* subtitle() const { return m_subtitle; }
    BoardIconTile* boardTile() const { return m_tile; }
    RulesLineButton* rulesLine() const { return m_rules; }
    HeaderText* note() const { return m_note; }
    SmartSearchField* searchField() const { return m_search; }
    DSButton* saveSearchButton() const { return m_saveSearch; }
    SearchSuggestionMenu* suggestionMenu() const { return m_suggestionMenu; }
    QWidget* toolbar() const { return m_toolbar; }
    ToolbarMenuButton* sortMenu() const { return m_sortMenu; }
    ToolbarMenuButton* captureMenu() const { return m_captureMenu; }
    ToolbarMenuButton* boardOptionsMenu() const { return m_optionsMenu; }
    // The toggle of the toolbar, or of the Trash's row in the Trash.
    DSSegmented* viewModeToggle() const;
    DSButton* editBoardButton() const { return m_editBoard; }
    // The full or the compact button, whichever shows.
    DSButton* newBoardButton() const;
    DSButton* addClipButton() const;
    DSButton* restoreButton() const { return m_restore; }
    DSButton* deleteForeverButton() const { return m_deleteForever; }
    DSButton* emptyTrashButton() const { return m_emptyTrash; }
    bool isCompact() const { return m_compact; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFirstRow();
    QWidget* buildToolbar();
    DSSegmented* makeViewModeToggle(QWidget* parent);
    // Lays the title block out at once, as far up as the header.
    void settleTitle();
    void refreshTitle(ContentHeaderForm form, const std::optional<ClipboardCollection>& board,
                      std::optional<qsizetype> listed);
    void refreshSearch(ContentHeaderForm form, const std::optional<ClipboardCollection>& board);
    void refreshSuggestions();
    void placeSuggestionMenu(qreal presence);
    void refreshToolbar(ContentHeaderForm form, const std::optional<ClipboardCollection>& board);
    void refreshTrashActions(ContentHeaderForm form);
    // The full form while it fits, else the compact one.
    void fitToolbar();
    int toolbarWidth(bool compact) const;
    std::optional<ClipboardCollection> shownBoard() const;

    MainDashboardModel& m_model;
    QWidget* m_titleBlock = nullptr;
    BoardIconTile* m_tile = nullptr;
    HeaderText* m_title = nullptr;
    HeaderText* m_count = nullptr;
    HeaderText* m_subtitle = nullptr;
    RulesLineButton* m_rules = nullptr;
    HeaderText* m_note = nullptr;
    SmartSearchField* m_search = nullptr;
    DSButton* m_saveSearch = nullptr;
    QPointer<SearchSuggestionMenu> m_suggestionMenu;
    // The menu moves in from above and fades in, and leaves the same way.
    PresenceTransition* m_suggestionPresence = nullptr;
    QPoint m_suggestionOrigin;
    QWidget* m_trashActions = nullptr;
    DSSegmented* m_trashToggle = nullptr;
    DSButton* m_restore = nullptr;
    DSButton* m_deleteForever = nullptr;
    DSButton* m_emptyTrash = nullptr;
    QWidget* m_toolbar = nullptr;
    QHBoxLayout* m_toolbarLayout = nullptr;
    ToolbarMenuButton* m_sortMenu = nullptr;
    DSSegmented* m_toggle = nullptr;
    ToolbarMenuButton* m_captureMenu = nullptr;
    DSButton* m_editBoard = nullptr;
    ToolbarMenuButton* m_optionsMenu = nullptr;
    DSButton* m_newBoard = nullptr;
    DSButton* m_newBoardCompact = nullptr;
    DSButton* m_add = nullptr;
    DSButton* m_addCompact = nullptr;
    bool m_compact = false;
    std::optional<QUuid> m_boardID;
};

} // namespace pindra
