#pragma once

#include "core/BoardRules.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "dashboard/DashboardCategory.h"
#include "search/SearchContext.h"
#include "search/SearchQuery.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace pindra {

// What the header above the page is: a page's title, the Trash's header,
// a board's header or a clip category's header.
enum class ContentHeaderForm { titled, trash, board, clip };
// A board only counts in the clip categories.
ContentHeaderForm contentHeaderForm(DashboardCategory category, bool boardSelected);

// Title and one-line subtitle of the pages that show no clips; none for the
// others.
struct PageHeaderText {
    QString title;
    QString subtitle;
};
std::optional<PageHeaderText> pageHeaderText(DashboardCategory category);

// A header's count with the locale's grouping ("1,234").
QString formattedCount(qsizetype count, const QLocale& locale = QLocale());

// The search field's prompt in a category.
QString searchPlaceholder(DashboardCategory category);
// A board's search field.
QString boardSearchPlaceholder(const ClipboardCollection& board);

// The Trash toolbar's buttons for a selection of `count`.
QString restoreSelectedLabel(qsizetype count);
QString deleteSelectedForeverLabel(qsizetype count);

// The capture menu.
QString captureStateTitle(bool paused);
QString captureMenuHelp(bool paused);
struct PauseMenuItem {
    enum class Action { resume, divider, pauseFor, pauseUntilTomorrow, pauseIndefinitely };
    Action action = Action::divider;
    QString title;
    std::optional<qint64> minutes; // pauseFor only
};
QList<PauseMenuItem> pauseMenuItems(bool paused);
// Whole minutes from now to the next local midnight, at least 15.
qint64 minutesUntilTomorrow(const SearchContext& context);

// A smart board's one-line summary: at most three rules joined by " · "
// (all must hold) or " or " (any), and " · +N more" for the rest.
// `visibleItems` names applications, `collections` boards.
QString rulesSummary(bool matchAll, const QList<BoardRule>& rules, const QList<ClipboardItem>& visibleItems,
                     const QList<ClipboardCollection>& collections);
QString ruleDescription(const BoardRule& rule, const QList<ClipboardItem>& visibleItems,
                        const QList<ClipboardCollection>& collections);

// The edit button of a board: "Edit…" or, for a smart board, "Edit Rules…".
struct ButtonLabel {
    QString title;
    QString symbol;
};
ButtonLabel editBoardButtonLabel(const ClipboardCollection& board);

// One entry of a board's options menu.
struct BoardOptionItem {
    enum class Action { lockBoard, lockNow, removeLock, keepClips, divider, boardMenu };
    Action action = Action::divider;
    QString title;
    QString symbol;
    bool enabled = true;
    // keepClips: whether it is on.
    bool checked = false;
    QString help;
    bool destructive = false;
    // boardMenu: which item of the board's menu.
    int boardMenuIndex = -1;
};

// The board a search becomes: a kind rule for a kind category, then one
// rule per chip and one for the free text; not stored.
ClipboardCollection smartBoardFromSearch(const SearchQuery& query, DashboardCategory category,
                                         const SearchContext& context = SearchContext::current());

} // namespace pindra
