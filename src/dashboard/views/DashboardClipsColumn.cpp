/*
 * Builds the column of clip kinds and boards and keeps its rows in step with the model. The
 * constructor creates fixed rows for the kinds, hands them to a ListNavigator and calls refresh,
 * which has the board rows rebuilt only when the list of board ids has changed and then writes
 * titles, counts and highlights into the rows. Clicks, menu choices and drops go to the model, and
 * no handler changes a row's look itself. Board handlers hold an id and look the board up when
 * they run, so they don't work from an old copy.
 */
#include "dashboard/views/DashboardClipsColumn.h"

#include "content/ColorParsing.h"
#include "core/ClipboardManager.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/DashboardSurfaces.h"
#include "ui/AccessibleRole.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DashboardShell.h"
#include "ui/IconRegistry.h"
#include "ui/ListNavigator.h"
#include "ui/Painting.h"
#include "ui/PopupPlacement.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pindra {

namespace {

// A colorHex that parseColor can't read falls back to the accent color, so the board's icon still
// gets a tint.
Color boardTint(const ClipboardCollection& board)
{
    if (const std::optional<ColorValue> color = parseColor(board.colorHex))
        return Color(color->toQColor());
    return Color::dsAccent();
}

// Color and pixel ratio are read from the widget at the time of the call, so the icon suits its
// present appearance and screen. With a null widget the ratio is 1.0.
QIcon menuIcon(const QString& symbol, const QWidget* widget)
{
    return QIcon(IconRegistry::pixmap(symbol, 16, Color::secondaryLabelColor().resolved(widget),
                                      widget ? widget->devicePixelRatioF() : 1.0));
}

} // namespace

// The one source of order for the kinds: the rows are laid out, and listed for the keyboard, by
// walking this list. m_categoryRows is a hash and has no order of its own.
const QList<DashboardCategory>& DashboardClipsColumn::categories()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<DashboardCategory> list{
        DashboardCategory::all,    DashboardCategory::pinned, DashboardCategory::text, DashboardCategory::links,
        DashboardCategory::images, DashboardCategory::colors, DashboardCategory::code};
    return list;
}

// Builds the fixed parts from top to bottom. The order matters in two places: the Pinned row must
// exist before its drop target, and the navigator must exist before refresh, which looks it up
// among the children.
DashboardClipsColumn::DashboardClipsColumn(MainDashboardModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);

    auto* title = new DSText(QStringLiteral("Clips"), systemFont(16, QFont::Bold), Color::labelColor(), this);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    title->setFont(titleFont);
    title->setAccessibleName(QStringLiteral("Clips"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(18, 6, 18, 12);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    // Has no parent yet; the scroll area made near the end takes ownership of it.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(10, 0, 10, 12);
    stack->setSpacing(2);

    auto* types = new DSGroupLabel(QStringLiteral("Types"), content);
    auto* typesRow = new QHBoxLayout;
    typesRow->setContentsMargins(10, 0, 10, 4);
    typesRow->addWidget(types);
    typesRow->addStretch(1);
    stack->addLayout(typesRow);

    // The kinds and the boards are two lists to screen readers.
    auto* typesList = new QWidget(content);
    setAccessibleRole(typesList, QAccessible::List);
    typesList->setAccessibleName(QStringLiteral("Types"));
    auto* typesStack = new QVBoxLayout(typesList);
    typesStack->setContentsMargins(0, 0, 0, 0);
    typesStack->setSpacing(2);
    stack->addWidget(typesList);
    for (DashboardCategory category : categories()) {
        // Title and icon are set here once. Later refreshes read these fields back and change only
        // the count and the highlights.
        NavRowFields fields;
        fields.title = rawValue(category);
        fields.icon = icon(category);
        auto* row = new DSNavRow(
            fields,
            [this, category] {
                // Emitted before the model changes, so listeners run while the old selection is
                // still in place.
                Q_EMIT navigating();
                m_model.selectCategory(category);
            },
            typesList);
        m_categoryRows.insert(category, row);
        typesStack->addWidget(row);
    }
    new ClipDropTarget(
        m_categoryRows.value(DashboardCategory::pinned),
        [this](bool hovering) {
            // A plain field that tells nobody of a change, so the signal has to be emitted by hand
            // after it.
            m_model.isPinnedTargeted = hovering;
            Q_EMIT m_model.changed();
        },
        [this](const QList<QVariant>& items) { return m_model.handlePinnedDrop(items); });

    // The Boards header: its title, the help button and the "+" menu.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 18, 10, 4);
    header->setSpacing(6);
    header->addWidget(
        new DSText(QStringLiteral("Boards"), systemFont(11, QFont::Medium), Color::tertiaryLabelColor(), content));
    header->addStretch(1);
    auto* help = new DSButton(QString(), DSButtonStyle::icon(20, Color::tertiaryLabelColor()), content);
    help->setSymbol(QStringLiteral("questionmark.circle"));
    help->setAccessibleName(QStringLiteral("How boards work"));
    help->setToolTip(QStringLiteral("How boards and smart boards work"));
    connect(help, &QAbstractButton::clicked, this, [this] { m_model.showBoardsHelp(); });
    header->addWidget(help);
    m_help = help;
    auto* plus = new DSButton(QString(), DSButtonStyle::icon(20, Color::secondaryLabelColor()), content);
    plus->setSymbol(QStringLiteral("plus"));
    plus->setAccessibleName(QStringLiteral("New board"));
    plus->setToolTip(QStringLiteral("New board or smart board"));
    connect(plus, &QAbstractButton::clicked, this, [this, plus] {
        // Can live on the stack because exec returns only after the menu has closed. The board
        // rows' menus use popup, which returns at once, and so need the heap.
        QMenu menu(plus);
        menu.addAction(menuIcon(QStringLiteral("folder.badge.plus"), plus), QStringLiteral("New Board"), this,
                       [this] { m_model.startNewBoard(false); });
        menu.addAction(menuIcon(QStringLiteral("sparkles"), plus), QStringLiteral("New Smart Board"), this,
                       [this] { m_model.startNewBoard(true); });
        menu.exec(menuPosition(&menu, plus));
    });
    header->addWidget(plus);
    m_newBoard = plus;
    stack->addLayout(header);

    auto* boardsList = new QWidget(content);
    setAccessibleRole(boardsList, QAccessible::List);
    boardsList->setAccessibleName(QStringLiteral("Boards"));
    m_boardsLayout = new QVBoxLayout(boardsList);
    m_boardsLayout->setContentsMargins(0, 0, 0, 0);
    m_boardsLayout->setSpacing(2);
    stack->addWidget(boardsList);

    // The hint and its two buttons while there is no board.
    m_emptyHint = new QWidget(content);
    auto* hint = new QVBoxLayout(m_emptyHint);
    // The buttons are wider than the design's small controls: they line up
    // with the rows' edges, the text with the heading, so both fit.
    hint->setContentsMargins(0, 6, 0, 6);
    hint->setSpacing(8);
    auto* hintText = new DSText(
        QStringLiteral("Group clips you want to keep, or let smart boards collect them for you."), systemFont(11),
        Color::tertiaryLabelColor(), m_emptyHint);
    hintText->setWraps(true);
    hintText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* hintTextRow = new QHBoxLayout;
    // Leaves the text at most 220 - 20 - 20 = 180 points, while the button row below keeps up to
    // 200.
    hintTextRow->setContentsMargins(10, 0, 10, 0);
    hintTextRow->addWidget(hintText);
    hint->addLayout(hintTextRow);
    auto* hintButtons = new QHBoxLayout;
    hintButtons->setSpacing(2);
    auto* newBoard = new DSButton(QStringLiteral("New Board"), DSButtonStyle::secondary(false, DSButtonSize::small),
                                  m_emptyHint);
    auto* smartBoard = new DSButton(QStringLiteral("Smart Board"), DSButtonStyle::secondary(false, DSButtonSize::small),
                                    m_emptyHint);
    connect(newBoard, &QAbstractButton::clicked, this, [this] { m_model.startNewBoard(false); });
    connect(smartBoard, &QAbstractButton::clicked, this, [this] { m_model.startNewBoard(true); });
    hintButtons->addWidget(newBoard);
    hintButtons->addWidget(smartBoard);
    hintButtons->addStretch(1);
    hint->addLayout(hintButtons);
    stack->addWidget(m_emptyHint);
    // Takes the spare height, so the rows stay at the top instead of spreading out.
    stack->addStretch(1);

    QScrollArea* scroll = seeThroughScrollArea(content, true, this);
    // The rows take the focus, not the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scroll, 1);
    // The kinds and the boards are one list to the keyboard.
    QList<QWidget*> rows;
    // Only the kinds are listed at this point. If no boards are stored, rebuildBoardRows finds an
    // empty order equal to the empty m_boardOrder and returns early, so this is the list that
    // stays in use.
    for (DashboardCategory category : categories())
        rows.append(m_categoryRows.value(category));
    (new ListNavigator(this))->setItems(rows);
    refresh();
}

// Turns the model's items for the board into a menu, with dividers as separators that have no
// action. The menu belongs to `parent`; showing it, and deleting it sooner than its parent, is up
// to the caller.
QMenu* DashboardClipsColumn::makeBoardMenu(const ClipboardCollection& board, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const BoardMenuItem& item : m_model.boardMenu(board)) {
        if (item.action == BoardMenuItem::Action::divider) {
            menu->addSeparator();
            continue;
        }
        const BoardMenuItem::Action action = item.action;
        const QUuid boardID = board.id;
        menu->addAction(menuIcon(item.symbol, parent), item.title, this, [this, action, boardID, board] {
            // The board as stored when the item is chosen.
            m_model.performBoardMenuItem(action, m_model.currentBoard(board));
        });
    }
    return menu;
}

// Fills in nothing but the id and lets the model find the board by it. Handlers can then capture
// an id that stays right after the board's name, color or rules have changed.
ClipboardCollection DashboardClipsColumn::boardWithID(const QUuid& id) const
{
    ClipboardCollection board;
    board.id = id;
    return m_model.currentBoard(board);
}

// Replaces all board rows when the ids or their sequence differ from m_boardOrder. Boards A, B
// becoming B, A causes a rebuild; renaming A does not, so its row and any menu open on it survive
// and refresh just updates the title. New rows stay blank until refresh fills them.
void DashboardClipsColumn::rebuildBoardRows()
{
    const QList<ClipboardCollection> boards = m_model.manager().collections();
    QList<QUuid> order;
    for (const ClipboardCollection& board : boards)
        order.append(board.id);
    if (order == m_boardOrder)
        return;
    // Deletion waits for the event loop, because a rebuild can be set off by a click, menu or drop
    // on one of these very rows, whose handler is then still running.
    for (DSNavRow* row : std::as_const(m_boardRows))
        row->deleteLater();
    m_boardRows.clear();
    for (const ClipboardCollection& board : boards) {
        const QUuid id = board.id;
        // The row gets its parent only when it is added to the boards layout below.
        auto* row = new DSNavRow({}, [this, id] {
            Q_EMIT navigating();
            const ClipboardCollection stored = boardWithID(id);
            m_model.showBoard(stored);
        });
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, id](const QPoint& at) {
            const ClipboardCollection stored = boardWithID(id);
            QMenu* menu = makeBoardMenu(stored, row);
            // Nobody keeps a pointer to this menu, so it has to delete itself on closing.
            // Otherwise menus would pile up as children of the row for as long as the row lives.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(at));
        });
        // Belongs to the row, so a rebuild removes the target together with its row.
        new ClipDropTarget(
            row, [this, id](bool hovering) { m_model.setBoardTargeted(boardWithID(id), hovering); },
            [this, id](const QList<QVariant>& items) { return m_model.handleBoardRowDrop(items, boardWithID(id)); });
        m_boardRows.insert(id, row);
        m_boardsLayout->addWidget(row);
    }
    // Kept for the next comparison, and for the keyboard order below, since m_boardRows is a hash.
    m_boardOrder = order;
    auto* keys = findChild<ListNavigator*>(QString(), Qt::FindDirectChildrenOnly);
    if (!keys)
        return;
    QList<QWidget*> rows;
    for (DashboardCategory category : categories())
        rows.append(m_categoryRows.value(category));
    for (const QUuid& id : std::as_const(m_boardOrder))
        rows.append(m_boardRows.value(id));
    // The full list is passed again, kinds first and then boards as displayed, so the navigator
    // doesn't go on using rows that are queued for deletion.
    keys->setItems(rows);
}

// Brings rows, keyboard position and empty hint in line with the model. rebuildBoardRows has to
// run before the board loop, or a new board would have no row yet and be skipped.
void DashboardClipsColumn::refresh()
{
    // Taken once and used for both loops, so kinds and boards show numbers from the same tally.
    const SidebarCounts counts = m_model.sidebarCounts();
    for (DashboardCategory category : categories()) {
        DSNavRow* row = m_categoryRows.value(category);
        NavRowFields fields = row->fields();
        fields.count = m_model.count(category, counts);
        // selectedCategory can still hold a value while a board is open. With `all` selected and a
        // board open, only the board's row is highlighted.
        fields.isSelected = m_model.selectedCategory == category && !m_model.selectedBoard;
        fields.isTargeted = category == DashboardCategory::pinned && m_model.isPinnedTargeted;
        row->setFields(fields);
    }
    rebuildBoardRows();
    for (const ClipboardCollection& board : m_model.manager().collections()) {
        DSNavRow* row = m_boardRows.value(board.id);
        if (!row)
            continue;
        // Starts from blank fields, unlike the kinds above, so a board that has lost its rules
        // also loses the sparkles and their help text.
        NavRowFields fields;
        fields.title = board.name;
        fields.icon = m_model.boardRowIcon(board);
        fields.iconTint = boardTint(board);
        fields.count = m_model.boardCount(board, counts);
        if (board.rules) {
            fields.accessory = QStringLiteral("sparkles");
            fields.accessoryHelp = QStringLiteral("Smart board: rules add clips automatically");
        }
        fields.isSelected = m_model.selectedBoard && m_model.selectedBoard->id == board.id;
        fields.isTargeted = m_model.isBoardTargeted(board);
        row->setFields(fields);
    }
    // Tab lands on the selected row.
    if (auto* keys = findChild<ListNavigator*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (QWidget* item : keys->items()) {
            // The cast holds because both setItems calls in this class pass nothing but DSNavRow
            // objects.
            if (static_cast<DSNavRow*>(item)->fields().isSelected)
                keys->setCurrent(item);
        }
    }
    m_emptyHint->setVisible(m_model.manager().collections().isEmpty());
}

} // namespace pindra
