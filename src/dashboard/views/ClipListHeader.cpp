/*
 * Builds the dashboard's header as two rows and keeps it in step with the model. Both rows are
 * built once in the constructor, and afterwards `refresh` hides, shows and relabels the same
 * widgets for the form the model reports. Input goes the other way: clicks, typing and menu
 * choices call the model, and the result comes back at the next `refresh`. Its steps depend on
 * their order, since the toolbar's fit is measured from the texts, visibility and board ID set
 * just before. The suggestion menu stands apart: it is a child of the window, placed by hand under
 * the search field.
 */
#include "dashboard/views/ClipListHeader.h"

#include "core/ClipboardManager.h"
#include "dashboard/views/ClipToolbarMenus.h"
#include "search/views/SearchSuggestionViews.h"
#include "search/views/SmartSearchField.h"
#include "ui/BoardGlyph.h"
#include "ui/DSButtons.h"
#include "ui/DSSelection.h"
#include "platform/Appearance.h"
#include "ui/IconRegistry.h"
#include "ui/Transitions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace pindra {

namespace {

// Handed to the search field as its height. With the card's top 40 below the field's top, 6 pixels
// stay free between the two, so change both together.
constexpr int kSearchHeight = 34;
// The suggestion card's top, below the field's.
constexpr int kSuggestionOffset = 40;
// How far above its place the menu starts.
constexpr qreal kSuggestionTravel = 8;

// Read anew for each transition, so a change of the reduced motion setting counts from the next
// one. Without a shared Appearance, motion is not reduced.
Animation suggestionTiming()
{
    const Appearance* appearance = Appearance::shared();
    return Animation::springOrQuick(0.2, 0.85, appearance && appearance->reduceMotion());
}

// The largest font of the title line. It also serves as the line font of the count and the
// subtitle, which sets their height and baseline.
QFont titleFont()
{
    QFont font = systemFont(20, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    return font;
}

QFont countFont()
{
    return systemFont(13, QFont::Medium);
}

// The spoken form of the count. Just 1 takes the singular; zero takes the plural like the rest.
QString clipCountName(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 clip") : formattedCount(count) + QStringLiteral(" clips");
}

// A button without a title is named by its help text for screen readers. Where both are empty, as
// for the restore and delete buttons, the name stays empty until a refresh sets it.
DSButton* toolbarButton(const QString& title, const QString& symbol, const DSButtonStyle& style, const QString& help,
                        QWidget* parent)
{
    auto* button = new DSButton(title, style, parent);
    button->setSymbol(symbol);
    button->setToolTip(help);
    button->setAccessibleName(title.isEmpty() ? help : title);
    return button;
}

} // namespace

// ---- Header texts

HeaderText::HeaderText(const QFont& font, const Color& color, const QFont& lineFont, bool elides, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_lineFont(lineFont)
    , m_elides(elides)
{
    // The text's own font is kept as the widget's font, while `m_lineFont` only gives height and
    // baseline. An eliding text may be squeezed by the layout; the others hold their full width.
    setFont(font);
    setSizePolicy(elides ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HeaderText::setText(const QString& text, const QString& accessibleName)
{
    // Refreshes often bring the same text again, and skipping it saves a layout and a paint.
    if (text != m_text) {
        m_text = text;
        updateGeometry();
        update();
    }
    // Outside the check above, because the name can differ from the text and may change on its
    // own.
    setAccessibleName(accessibleName.isEmpty() ? text : accessibleName);
}

QSize HeaderText::sizeHint() const
{
    // The extra pixel leaves room for the advance being rounded to whole pixels. The height comes
    // from the line font, so texts of different sizes on one line are equally high and their
    // baselines meet.
    return {QFontMetrics(font()).horizontalAdvance(m_text) + 1, QFontMetrics(m_lineFont).height()};
}

QSize HeaderText::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout shrink an eliding text as far as it must; the height
    // stays fixed.
    return m_elides ? QSize(0, sizeHint().height()) : sizeHint();
}

void HeaderText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    // Resolved at each paint rather than stored, so a repaint picks up the colors then in force.
    painter.setPen(m_color.resolved(this));
    const QString shown = m_elides ? QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, width()) : m_text;
    // Every text of a line sits on the baseline of its largest font.
    painter.drawText(QPointF(0, QFontMetricsF(m_lineFont).ascent()), shown);
}

// ---- Rules line

RulesLineButton::RulesLineButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFont(systemFont(11));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Smart board. Click to edit its rules."));
}

void RulesLineButton::setSummary(const QString& summary)
{
    // Set on every change of the dashboard; only a new summary is laid
    // out and drawn again.
    if (summary == text() && accessibleName() == summary)
        return;
    setText(summary);
    setAccessibleName(summary);
    updateGeometry();
    update();
}

QSize RulesLineButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Symbol, a gap of 4, the text and a spare pixel for rounding. `paintEvent` uses the same
    // symbol size and gap, so the three places must change together.
    return {int(IconRegistry::sideForPointSize(11)) + 4 + metrics.horizontalAdvance(text()) + 1, metrics.height()};
}

QSize RulesLineButton::minimumSizeHint() const
{
    // Down to the symbol and its gap: the summary may be elided away entirely, so a long one never
    // widens the title block.
    return {int(IconRegistry::sideForPointSize(11)) + 4, QFontMetrics(font()).height()};
}

void RulesLineButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = Color::tertiaryLabelColor().resolved(this);
    const qreal side = IconRegistry::sideForPointSize(11);
    // Centered on the height by hand, to match the vertically centered text beside it.
    IconRegistry::paint(painter, QRectF(0, (height() - side) / 2, side, side), QStringLiteral("sparkles"), color);
    const int x = int(side) + 4;
    painter.setPen(color);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, width() - x));
}

// ---- Header

ClipListHeader::ClipListHeader(MainDashboardModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("ClipListHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 12);
    layout->setSpacing(12);
    // Both rows must exist before the code below: the event filters need the search field, and
    // `refresh` uses the widgets without checking them for null.
    layout->addWidget(buildFirstRow());
    layout->addWidget(buildToolbar());

    auto* edit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), this);
    edit->setContext(Qt::WindowShortcut);
    // The board is looked up when the key is pressed. Without a board on show, the shortcut does
    // nothing.
    connect(edit, &QShortcut::activated, this, [this] {
        if (const std::optional<ClipboardCollection> board = shownBoard())
            m_model.editBoard(*board);
    });
    // The search field, which has the focus by default, would keep Ctrl+E
    // as the line editor's "end of line": the header's shortcut comes first.
    for (QLineEdit* field : m_search->findChildren<QLineEdit*>())
        field->installEventFilter(this);
    // `findChildren` returns descendants but not the object itself, so a field that is a line
    // editor in its own right is handled here.
    if (auto* field = qobject_cast<QLineEdit*>(m_search))
        field->installEventFilter(this);
    // Fills in titles, labels and visibility, so the header is already right when first shown.
    refresh();
}

bool ClipListHeader::eventFilter(QObject* watched, QEvent* event)
{
    // A focused editor claims a key from the shortcuts by accepting this event. Returning true
    // keeps the event from the editor, so Ctrl+E stays unclaimed and reaches the shortcut. The
    // match is exact: with Shift held as well, the editor gets the event as usual.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_E))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The search field has the row's stretch and takes the width left over. When it is hidden, on
// titled pages, the title block has no upper limit and can fill the row.
QWidget* ClipListHeader::buildFirstRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    m_titleBlock = new QWidget(row);
    auto* block = new QHBoxLayout(m_titleBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(10);
    m_tile = new BoardIconTile(QString(), QString(), 30, m_titleBlock);
    block->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    // Shared by the title, count and subtitle, which is what puts their different sizes on one
    // baseline.
    const QFont lineFont = titleFont();
    m_title = new HeaderText(titleFont(), Color::labelColor(), lineFont, true, m_titleBlock);
    m_count = new HeaderText(countFont(), Color::tertiaryLabelColor(), lineFont, false, m_titleBlock);
    m_subtitle = new HeaderText(systemFont(12), Color::tertiaryLabelColor(), lineFont, true, m_titleBlock);
    line->addWidget(m_title, 0);
    line->addWidget(m_count);
    line->addWidget(m_subtitle, 1);
    line->addStretch(0);
    stack->addLayout(line);
    m_rules = new RulesLineButton(m_titleBlock);
    connect(m_rules, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<ClipboardCollection> board = shownBoard())
            m_model.editBoard(*board);
    });
    stack->addWidget(m_rules);
    // The note has a line to itself, so its own font is also its line font.
    const QFont noteFont = systemFont(11);
    m_note = new HeaderText(noteFont, Color::tertiaryLabelColor(), noteFont, true, m_titleBlock);
    stack->addWidget(m_note);
    block->addLayout(stack, 1);
    layout->addWidget(m_titleBlock, 0, Qt::AlignVCenter);

    m_search = new SmartSearchField(QString(), kSearchHeight, QStringLiteral("\u2318K"), row);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Typing goes straight to the model. `refreshSearch` writes a query back only when it differs,
    // so the two don't set each other in circles.
    connect(m_search, &SmartSearchField::queryChanged, this,
            [this](const SearchQuery& query) { m_model.setQuery(query); });
    connect(m_search, &SmartSearchField::focusChanged, this,
            [this](bool focused) { m_model.setSearchFocused(focused); });
    layout->addWidget(m_search, 1, Qt::AlignVCenter);

    m_saveSearch = toolbarButton(QString(), QStringLiteral("sparkles"),
                                 DSButtonStyle::secondary(false, DSButtonSize::regular),
                                 QStringLiteral("Save this search as a Smart Board"), row);
    // Replaces the longer help text that `toolbarButton` used as the name of this untitled button.
    m_saveSearch->setAccessibleName(QStringLiteral("Save search as Smart Board"));
    connect(m_saveSearch, &QAbstractButton::clicked, this, [this] { m_model.saveSearchAsSmartBoard(); });
    layout->addWidget(m_saveSearch, 0, Qt::AlignVCenter);

    // The Trash's toolbar shares the first row.
    m_trashActions = new QWidget(row);
    auto* trash = new QHBoxLayout(m_trashActions);
    trash->setContentsMargins(0, 0, 0, 0);
    trash->setSpacing(8);
    // A second toggle, because the toolbar with the first one is hidden in the Trash. Both write
    // the same model setting, and a refresh sets the one on show from it.
    m_trashToggle = makeViewModeToggle(m_trashActions);
    trash->addWidget(m_trashToggle);
    // Made without texts: the labels of this button and the next depend on how many clips are
    // selected and come from `refreshTrashActions`.
    m_restore = toolbarButton(QString(), QStringLiteral("arrow.uturn.backward"),
                              DSButtonStyle::secondary(false, DSButtonSize::regular), QString(), m_trashActions);
    connect(m_restore, &QAbstractButton::clicked, this, [this] { m_model.restoreSelection(); });
    m_deleteForever = toolbarButton(QString(), QStringLiteral("trash"),
                                    DSButtonStyle::destructive(false, DSButtonSize::regular), QString(),
                                    m_trashActions);
    // It only asks: the alert deletes.
    connect(m_deleteForever, &QAbstractButton::clicked, this, [this] { m_model.deleteSelectedForever(); });
    m_emptyTrash = toolbarButton(QStringLiteral("Empty Trash"), QStringLiteral("trash.slash"),
                                 DSButtonStyle::destructive(false, DSButtonSize::regular), QString(), m_trashActions);
    m_emptyTrash->setToolTip(QString());
    connect(m_emptyTrash, &QAbstractButton::clicked, this, [this] { m_model.confirmEmptyTrash(); });
    for (DSButton* button : {m_restore, m_deleteForever, m_emptyTrash})
        trash->addWidget(button);
    layout->addWidget(m_trashActions, 0, Qt::AlignVCenter);
    return row;
}

DSSegmented* ClipListHeader::makeViewModeToggle(QWidget* parent)
{
    // The option values are the booleans of the model's grid setting, false for list and true for
    // grid, so the chosen value can be passed on as it is. The segments have no titles; the names
    // given below follow this order.
    const QList<DSSegmentOption> options{{false, QString(), QStringLiteral("list.bullet")},
                                         {true, QString(), QStringLiteral("square.grid.2x2")}};
    auto* toggle = new DSSegmented(options, m_model.isGridView(), true, parent);
    toggle->setToolTip(QStringLiteral("List or grid"));
    toggle->setAccessibleName(QStringLiteral("List or grid"));
    toggle->setSegmentNames({QStringLiteral("List"), QStringLiteral("Grid")});
    connect(toggle, &DSSegmented::selectionChanged, this,
            [this](const QVariant& value) { m_model.setGridView(value.toBool()); });
    return toggle;
}

// Makes the New Board and add buttons twice, with and without text. `fitToolbar` then switches
// between them by visibility.
QWidget* ClipListHeader::buildToolbar()
{
    m_toolbar = new QWidget(this);
    m_toolbarLayout = new QHBoxLayout(m_toolbar);
    m_toolbarLayout->setContentsMargins(0, 0, 0, 0);
    m_toolbarLayout->setSpacing(8);
    m_sortMenu = new ToolbarMenuButton(
        sortMenuLabel(rawValue(m_model.sortOption)), [this](QMenu& menu) { fillSortMenu(menu, m_model); }, m_toolbar);
    m_sortMenu->setToolTip(QStringLiteral("Sort by"));
    m_toolbarLayout->addWidget(m_sortMenu);
    m_toggle = makeViewModeToggle(m_toolbar);
    m_toolbarLayout->addWidget(m_toggle);
    // The pill starts as not paused, whatever the model says; `refreshToolbar` puts in the real
    // state whenever the toolbar shows.
    m_captureMenu = new ToolbarMenuButton(
        captureStatePill(false), [this](QMenu& menu) { fillPauseMenu(menu, m_model); }, m_toolbar);
    m_toolbarLayout->addWidget(m_captureMenu);
    m_toolbarLayout->addStretch(1);

    // Title and symbol depend on the board and are set in `refreshToolbar`. The tooltip is the
    // same for all boards and stays.
    m_editBoard = toolbarButton(QString(), QString(), DSButtonStyle::secondary(false, DSButtonSize::regular),
                                QStringLiteral("Edit name, icon, color and how clips get here (Ctrl+E)"), m_toolbar);
    connect(m_editBoard, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<ClipboardCollection> board = shownBoard())
            m_model.editBoard(*board);
    });
    m_toolbarLayout->addWidget(m_editBoard);
    m_optionsMenu = new ToolbarMenuButton(
        boardOptionsMenuLabel(),
        [this](QMenu& menu) {
            // Looked up when the menu is filled, not when it is built, so its entries act on the
            // board now on show. Without one, nothing is added.
            if (const std::optional<ClipboardCollection> board = shownBoard())
                fillBoardOptionsMenu(menu, m_model, *board);
        },
        m_toolbar);
    m_optionsMenu->setAccessibleName(QStringLiteral("More options"));
    m_optionsMenu->setToolTip(QStringLiteral("More options"));
    m_toolbarLayout->addWidget(m_optionsMenu);

    const auto newBoard = [this] { m_model.startNewBoard(false); };
    m_newBoard = toolbarButton(QStringLiteral("New Board"), QStringLiteral("folder.badge.plus"),
                               DSButtonStyle::secondary(false, DSButtonSize::regular), QStringLiteral("New Board"),
                               m_toolbar);
    m_newBoardCompact = toolbarButton(QString(), QStringLiteral("folder.badge.plus"),
                                      DSButtonStyle::secondary(false, DSButtonSize::regular),
                                      QStringLiteral("New Board"), m_toolbar);
    m_add = toolbarButton(QStringLiteral("New Clip"), QStringLiteral("plus"),
                          DSButtonStyle::primary(false, DSButtonSize::regular), QStringLiteral("Add a clip"),
                          m_toolbar);
    m_addCompact = toolbarButton(QString(), QStringLiteral("plus"),
                                 DSButtonStyle::primary(false, DSButtonSize::regular), QStringLiteral("Add a clip"),
                                 m_toolbar);
    for (DSButton* button : {m_newBoard, m_newBoardCompact}) {
        connect(button, &QAbstractButton::clicked, this, newBoard);
        m_toolbarLayout->addWidget(button);
    }
    for (DSButton* button : {m_add, m_addCompact}) {
        connect(button, &QAbstractButton::clicked, this, [this] { m_model.addClip(); });
        m_toolbarLayout->addWidget(button);
    }
    return m_toolbar;
}

DSSegmented* ClipListHeader::viewModeToggle() const
{
    // `isVisibleTo` asks whether the row is hidden within the header, so the answer also holds
    // before the window is shown.
    return m_trashActions->isVisibleTo(this) ? m_trashToggle : m_toggle;
}

DSButton* ClipListHeader::newBoardButton() const
{
    // While a board is on show both buttons are hidden, and this still returns one of them.
    return m_compact ? m_newBoardCompact : m_newBoard;
}

DSButton* ClipListHeader::addClipButton() const
{
    return m_compact ? m_addCompact : m_add;
}

std::optional<ClipboardCollection> ClipListHeader::shownBoard() const
{
    // The dereference below relies on this check: the board form stands for a selected board.
    if (m_model.headerForm() != ContentHeaderForm::board)
        return std::nullopt;
    return m_model.currentBoard(*m_model.selectedBoard);
}

void ClipListHeader::refresh(std::optional<qsizetype> listed)
{
    const ContentHeaderForm form = m_model.headerForm();
    // Fetched once and passed on, so the steps below work from the same board.
    const std::optional<ClipboardCollection> board = shownBoard();
    refreshTitle(form, board, listed);
    settleTitle();
    refreshSearch(form, board);
    refreshTrashActions(form);
    refreshToolbar(form, board);
    // Must come last: it measures the texts and visibility that `refreshToolbar` has just set.
    fitToolbar();
}

// Walks from the title block outwards and stops after the header itself. Inner widgets come first
// because their new sizes feed the layouts around them. Only pending layout requests are sent, no
// other posted events.
void ClipListHeader::settleTitle()
{
    // New texts are laid out now, before the page shown with them is
    // painted: laid out after that paint, their new sizes would have the
    // whole content card painted a second time.
    for (QWidget* widget = m_titleBlock; widget; widget = widget == this ? nullptr : widget->parentWidget())
        QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
}

void ClipListHeader::refreshTitle(ContentHeaderForm form, const std::optional<ClipboardCollection>& board,
                                  std::optional<qsizetype> listed)
{
    // Needed by the titled form alone, which dereferences it unchecked: a category in that form
    // must have a page text.
    const std::optional<PageHeaderText> page = pageHeaderText(m_model.selectedCategory);
    int minimum = 0;
    int maximum = QWIDGETSIZE_MAX;
    switch (form) {
    case ContentHeaderForm::titled:
        m_title->setText(page->title);
        m_subtitle->setText(page->subtitle);
        break;
    case ContentHeaderForm::trash:
        m_title->setText(QStringLiteral("Trash"));
        minimum = 120;
        maximum = 220;
        break;
    // `board` is set in this form, since `shownBoard` tests the same condition.
    case ContentHeaderForm::board:
        m_title->setText(board->name);
        minimum = 160;
        maximum = 300;
        break;
    case ContentHeaderForm::clip:
        m_title->setText(rawValue(m_model.selectedCategory));
        minimum = 120;
        maximum = 260;
        break;
    }
    // Keeps a long name from pushing the search field aside: a board's block stays between 160 and
    // 300 wide and elides what doesn't fit. Titled pages keep the open limits from above, 0 and no
    // maximum.
    m_titleBlock->setMinimumWidth(minimum);
    m_titleBlock->setMaximumWidth(maximum);
    m_subtitle->setVisible(form == ContentHeaderForm::titled);
    m_count->setVisible(form != ContentHeaderForm::titled);
    if (form != ContentHeaderForm::titled) {
        // The Trash counts all of it, whatever the search lists.
        const qsizetype count = listed && form != ContentHeaderForm::trash ? *listed : m_model.headerCount();
        // A given `listed` of 0 is used as it is, because the test is whether it was passed, not
        // its value. Without it the model's count is shown.
        m_count->setText(formattedCount(count), clipCountName(count));
    }
    m_tile->setVisible(board.has_value());
    const bool smart = board && board->rules;
    m_rules->setVisible(smart);
    // Rules and note exclude each other under the title, and an empty note takes up no line.
    m_note->setVisible(board && !board->rules && !board->note.isEmpty());
    if (board) {
        m_tile->setIcon(board->icon);
        m_tile->setColorHex(board->colorHex);
        if (smart)
            m_rules->setSummary(m_model.rulesSummary(*board->rules));
        else
            m_note->setText(board->note);
    }
}

void ClipListHeader::refreshSearch(ContentHeaderForm form, const std::optional<ClipboardCollection>& board)
{
    m_search->setVisible(form != ContentHeaderForm::titled);
    // Offered in clip categories with a query, not on boards or in the Trash.
    m_saveSearch->setVisible(form == ContentHeaderForm::clip && !m_model.query.isEmpty());
    // The field is hidden here, which yields an empty suggestion list, so this call makes an open
    // menu leave.
    if (form == ContentHeaderForm::titled) {
        refreshSuggestions();
        return;
    }
    const QString placeholder = board ? boardSearchPlaceholder(*board) : searchPlaceholder(m_model.selectedCategory);
    m_search->setPlaceholder(placeholder);
    m_search->lineEdit()->setAccessibleName(placeholder);
    // After an edit in the field the model already holds the same query, so nothing is written and
    // the editing isn't disturbed.
    if (m_search->query() != m_model.query)
        m_search->setQuery(m_model.query);
    // Focus is given here but not taken away. The model's flag follows the field, so a set flag on
    // an unfocused field means that focus was asked for elsewhere. Selecting the text lets typing
    // replace the old query.
    if (m_model.isSearchFocused && !m_search->isFocused() && !m_search->lineEdit()->hasFocus()) {
        m_search->setFocused(true);
        m_search->lineEdit()->selectAll();
    }
    refreshSuggestions();
}

void ClipListHeader::refreshSuggestions()
{
    const QList<SearchToken> suggestions = m_search->isVisibleTo(this) ? m_model.searchSuggestions()
                                                                       : QList<SearchToken>();
    m_search->setSuggestions(suggestions);
    // The menu must reach below the header, and a child of the header would be clipped at its
    // edge. If the header is itself the window, there is no such host and no menu is shown.
    QWidget* host = window();
    if (suggestions.isEmpty() || host == this) {
        // It leaves with the suggestions it had.
        if (m_suggestionPresence)
            m_suggestionPresence->setPresent(false, suggestionTiming());
        return;
    }
    // Made when there are first suggestions to show. The window owns the menu, and the transition
    // is the menu's child.
    if (!m_suggestionMenu) {
        m_suggestionMenu = new SearchSuggestionMenu(
            {}, [this](const SearchToken& token) { m_model.acceptSuggestion(token); }, themeAppIcon, host);
        m_suggestionMenu->hide();
        m_suggestionPresence = new PresenceTransition(false, m_suggestionMenu);
        connect(m_suggestionPresence, &PresenceTransition::presenceChanged, this, &ClipListHeader::placeSuggestionMenu);
        // Hiding waits until the leaving motion has settled; hidden sooner, the menu would vanish
        // without its fade.
        connect(m_suggestionPresence, &PresenceTransition::settled, this, [this](bool present) {
            if (!present && m_suggestionMenu)
                m_suggestionMenu->hide();
        });
    }
    // The header may have moved into another window since.
    if (m_suggestionMenu->parentWidget() != host)
        m_suggestionMenu->setParent(host);
    // An unchanged list leaves the rows alone. After a change, the rows need their focus policy
    // set again.
    if (m_suggestionMenu->suggestions() != suggestions) {
        m_suggestionMenu->setSuggestions(suggestions);
        // A click on a row keeps the field's focus, so the menu stays.
        for (QAbstractButton* row : m_suggestionMenu->rows())
            row->setFocusPolicy(Qt::NoFocus);
    }
    // Sized before the card's rectangle is read, because the position below is derived from it.
    m_suggestionMenu->adjustSize();
    const QPoint fieldTop = m_search->mapTo(host, QPoint(0, 0));
    const QPointF card = m_suggestionMenu->cardRect().topLeft();
    // The card sits inside the menu widget, so its inset is taken off to line up the card, not the
    // widget. With the field's top at (300, 14) and an inset of (10, 10), the widget goes to (290,
    // 44) and the card's top to 54, which is 14 + 40.
    m_suggestionOrigin = fieldTop + QPoint(0, kSuggestionOffset) - card.toPoint();
    // Placed for the current presence before it is shown, so the menu neither flashes at an old
    // position nor jumps when it returns halfway through leaving.
    placeSuggestionMenu(m_suggestionPresence->presence());
    // Also needed after a change of parent above, since `setParent` hides a widget.
    m_suggestionMenu->show();
    m_suggestionMenu->raise();
    m_suggestionPresence->setPresent(true, suggestionTiming());
}

void ClipListHeader::placeSuggestionMenu(qreal presence)
{
    if (!m_suggestionMenu)
        return;
    // A spring may run past 1, which opacity can't but the position may. At presence 0 the menu is
    // 8 above its place and transparent, at 0.5 it is 4 above and half opaque, and at 1.1 it is 1
    // below and fully opaque.
    const qreal shown = std::clamp<qreal>(presence, 0, 1);
    m_suggestionMenu->move(m_suggestionOrigin - QPoint(0, qRound(kSuggestionTravel * (1 - presence))));
    m_suggestionMenu->setOpacity(shown);
}

void ClipListHeader::refreshTrashActions(ContentHeaderForm form)
{
    const bool trash = form == ContentHeaderForm::trash;
    m_trashActions->setVisible(trash);
    if (!trash)
        return;
    m_trashToggle->setSelection(m_model.isGridView());
    const qsizetype selected = m_model.selectedItemIDs.size();
    const QList<ClipboardItem>& items = m_model.manager().items();
    // Searches all the manager's clips rather than those listed, so a search without results
    // doesn't hide Empty Trash.
    const bool hasTrash = std::any_of(items.cbegin(), items.cend(),
                                      [](const ClipboardItem& item) { return item.isDeleted; });
    // With a selection, the two buttons for it show; without one, Empty Trash takes their place if
    // there is a deleted clip. An empty Trash shows neither.
    m_restore->setVisible(selected > 0);
    m_deleteForever->setVisible(selected > 0);
    m_emptyTrash->setVisible(selected == 0 && hasTrash);
    if (selected > 0) {
        m_restore->setText(restoreSelectedLabel(selected));
        m_restore->setAccessibleName(m_restore->text());
        m_deleteForever->setText(deleteSelectedForeverLabel(selected));
        m_deleteForever->setAccessibleName(m_deleteForever->text());
    }
}

void ClipListHeader::refreshToolbar(ContentHeaderForm form, const std::optional<ClipboardCollection>& board)
{
    const bool shown = form == ContentHeaderForm::clip || form == ContentHeaderForm::board;
    m_toolbar->setVisible(shown);
    if (!shown)
        return;
    // A smart board has no sort menu; boards without rules and clip categories do.
    m_sortMenu->setVisible(!board || !board->rules);
    m_sortMenu->setContent(sortMenuLabel(rawValue(m_model.sortOption)));
    m_sortMenu->setAccessibleName(QStringLiteral("Sort by ") + rawValue(m_model.sortOption));
    m_toggle->setSelection(m_model.isGridView());
    const bool paused = m_model.isCapturePaused();
    m_captureMenu->setContent(captureStatePill(paused));
    m_captureMenu->setToolTip(captureMenuHelp(paused));
    m_captureMenu->setAccessibleName(captureStateTitle(paused));
    m_captureMenu->setAccessibleDescription(captureMenuHelp(paused));
    m_editBoard->setVisible(board.has_value());
    m_optionsMenu->setVisible(board.has_value());
    if (board) {
        const ButtonLabel label = editBoardButtonLabel(*board);
        m_editBoard->setText(label.title);
        m_editBoard->setSymbol(label.symbol);
        m_editBoard->setAccessibleName(label.title);
    }
    const QString addTitle = board ? QStringLiteral("Add Clip") : QStringLiteral("New Clip");
    m_add->setText(addTitle);
    m_add->setAccessibleName(addTitle);
    // The compact button has no text to change, but its name must still follow the form.
    m_addCompact->setAccessibleName(addTitle);
    // `toolbarWidth` and `fitToolbar` read this to tell a board from a category. The early return
    // above leaves it as it was, which doesn't matter because `fitToolbar` also stops while the
    // toolbar is hidden.
    m_boardID = board ? std::optional<QUuid>(board->id) : std::nullopt;
}

// Adds up the widgets the asked form would show, not those now visible, so either form can be
// measured while the other is on show.
int ClipListHeader::toolbarWidth(bool compact) const
{
    const bool board = m_boardID.has_value();
    QList<QWidget*> shown;
    if (m_sortMenu->isVisibleTo(m_toolbar))
        shown << m_sortMenu;
    shown << m_toggle << m_captureMenu;
    if (board)
        shown << m_editBoard << m_optionsMenu;
    else
        shown << (compact ? m_newBoardCompact : m_newBoard);
    shown << (compact ? m_addCompact : m_add);
    int width = 0;
    for (QWidget* widget : std::as_const(shown))
        width += widget->sizeHint().width();
    // One gap fewer than widgets. A board without rules has six, so 5 gaps of 8 add 40; a clip
    // category has five, so 4 gaps add 32.
    return width + int(shown.size() - 1) * m_toolbarLayout->spacing();
}

void ClipListHeader::fitToolbar()
{
    if (!m_toolbar->isVisibleTo(this))
        return;
    // The width inside the margins: a header 700 wide with 24 on either side leaves 652.
    const int available = width() - contentsMargins().left() - contentsMargins().right()
                          - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    // The compact form is the least the header asks of its column, so the
    // window can narrow it.
    m_toolbar->setMinimumWidth(toolbarWidth(true));
    // Decided from the full form's width alone, not the current state, so the two forms can't flip
    // back and forth at one width. With 652 available, a full form of 652 still fits and one of
    // 653 turns compact.
    m_compact = toolbarWidth(false) > available;
    const bool board = m_boardID.has_value();
    // On a board neither New Board button shows; the edit and options buttons stand there instead.
    m_newBoard->setVisible(!board && !m_compact);
    m_newBoardCompact->setVisible(!board && m_compact);
    m_add->setVisible(!m_compact);
    m_addCompact->setVisible(m_compact);
}

void ClipListHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToolbar();
    // The menu belongs to the window and doesn't move with the header's layout, so an open one is
    // placed under the field again.
    if (m_suggestionMenu && m_suggestionMenu->isVisible())
        refreshSuggestions();
}

} // namespace pindra
