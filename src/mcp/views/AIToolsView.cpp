/*
 * Builds the AI Tools page: a tab list on the left, and on the right a scrolled column with a
 * header card above the content of the chosen tab. Controls that change settings call m_model,
 * whose changed signal runs refresh(); this updates the header and the tab rows in place, but
 * replaces the tab content with newly built widgets. Tiles therefore cannot animate across a
 * change by themselves: refresh() keeps a timing in m_shownChange while the rebuild runs, and the
 * new tiles play the change from the old look. What has to outlive a rebuild, such as m_byHandOpen
 * and m_shownClientID, is kept in the view.
 */
#include "mcp/views/AIToolsView.h"

#include "mcp/views/AICapabilitiesSheet.h"

#include "shell/AppIconView.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/FocusRing.h"
#include "ui/IconRegistry.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"
#include "platform/Appearance.h"

#include <QDialog>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pindra {

namespace {

using Tab = AIToolsModel::Tab;

Color tabListBackground()
{
    return Color(Color::rgb(249, 250, 251), Color::rgb(20, 20, 22));
}

Color contentBackground()
{
    return Color(Color::white().light(), Color::rgb(24, 24, 27));
}

Color tint(Tab tab)
{
    switch (tab) {
    case Tab::connect:
        return Color::blue();
    case Tab::permissions:
        return Color::orange();
    case Tab::activity:
        return Color::green();
    }
    // Reached only by a value outside the listed tabs. As the switch has no default label, a
    // compiler that checks enum switches can point out a new tab without a colour.
    return Color::blue();
}

// The step badge: a green circle with a check mark once done, else the
// number on a subtle circle.
class StepBadge : public QWidget {
public:
    // The number and the done state are fixed for the badge's life; a step that changes gets a new
    // badge when the tab is rebuilt.
    StepBadge(int number, bool done, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_number(number)
        , m_done(done)
    {
        setFixedSize(22, 22);
        // Reads "Step 3" for an open step and "Step 2, done" for a finished one, because the check
        // mark replaces the number on screen.
        setAccessibleName(QStringLiteral("Step %1%2").arg(number).arg(done ? QStringLiteral(", done") : QString()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        painter.setPen(Qt::NoPen);
        // Colours are resolved against the appearance at each paint, so a switch between light and
        // dark needs no more than a repaint.
        painter.setBrush((m_done ? Color::dsGreen() : Color::dsSubtleFill()).resolved(appearance));
        painter.drawEllipse(QRectF(rect()));
        if (m_done) {
            // A 10 x 10 mark in the middle of the 22 x 22 badge: (22 - 10) / 2 = 6 on each side.
            IconRegistry::paint(painter, QRectF(6, 6, 10, 10), QStringLiteral("checkmark"), Qt::white);
            return;
        }
        painter.setFont(systemFont(11, QFont::Bold));
        painter.setPen(Color::secondaryLabelColor().resolved(appearance));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done;
};

// The client tiles in as many columns as fit, each at least 128 wide and
// all of one width, row by row.
class ClientGrid : public QWidget {
public:
    // There is no QLayout inside. The grid reports a height for any width and sets the tile
    // geometry itself, both through place(), so the measured and the real arrangement cannot
    // differ.
    explicit ClientGrid(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("clientGrid"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The grid becomes the tile's parent and so deletes it. updateGeometry() only makes the
    // surrounding layout ask for the size again; the tile gets its place in the next
    // resizeEvent(), so tiles are best added before the grid is laid out.
    void addTile(QWidget* tile)
    {
        tile->setParent(this);
        m_tiles.append(tile);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override
    {
        // The natural width is exactly four columns: with minimum m and spacing s it is 4m + 3s,
        // and clientColumns() turns that into (4m + 4s) / (m + s) = 4.
        const int width = 4 * AIToolsView::kTileMinimumWidth + 3 * AIToolsView::kTileSpacing;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        // At the minimum width there is one column, so this is the tallest the grid gets. Such
        // heights are what PageHolder keeps out of the scroll area's minimum.
        return {AIToolsView::kTileMinimumWidth, heightForWidth(AIToolsView::kTileMinimumWidth)};
    }

protected:
    // The only place where tiles are moved; the height queries run the same code with apply set to
    // false.
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Lays the tiles out at `width` (or only measures); the height they take.
    int place(int width, bool apply) const
    {
        const int spacing = AIToolsView::kTileSpacing;
        const int columns = AIToolsView::clientColumns(width);
        // One tile plus the gap after it, as a fraction so that the leftover pixels spread over
        // the columns. The last column has no gap after it, which is why one spacing is added to
        // the width first.
        const qreal pitch = (width + spacing) / qreal(columns);
        int top = 0;
        // clientColumns() returns at least 1, so each pass moves on. The last row may hold fewer
        // tiles; they keep the column width and do not stretch.
        for (int first = 0; first < m_tiles.size(); first += columns) {
            const int last = std::min<int>(first + columns, m_tiles.size());
            int rowHeight = 0;
            for (int i = first; i < last; ++i)
                rowHeight = std::max(rowHeight, m_tiles[i]->sizeHint().height());
            if (apply) {
                for (int i = first; i < last; ++i) {
                    const int column = i - first;
                    // Both edges are rounded from the same pitch, so gaps stay exact and the last
                    // tile ends at the grid's edge. Say the minimum is 128, the spacing 8 and the
                    // width 401: 3 columns, pitch 136.33, tiles at 0 to 128, 136 to 265 and 273 to
                    // 401. Rounding a common width instead would let the error add up.
                    const int left = int(std::round(column * pitch));
                    const int right = int(std::round((column + 1) * pitch)) - spacing;
                    m_tiles[i]->setGeometry(left, top, right - left, rowHeight);
                }
            }
            top += rowHeight + spacing;
        }
        // Each row added a spacing after itself, so the last one is taken off again. Without tiles
        // there is none to take off, and the height would come out negative.
        return m_tiles.isEmpty() ? 0 : top - spacing;
    }

    // In reading order: the index alone decides the row and the column.
    QList<QWidget*> m_tiles;
};

// The scrolled content of the page. Its height follows its width; the
// scroll area would otherwise keep it at least as tall as at its narrowest
// and scroll through empty space.
class PageHolder : public QWidget {
public:
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

// Without a shared Appearance the answer is false, which means full motion. refresh() asks anew
// each time, so a changed setting counts from the next update on.
bool reduceMotionNow()
{
    const Appearance* appearance = Appearance::shared();
    return appearance != nullptr && appearance->reduceMotion();
}

PageText* smallText(const QString& text, const Color& color, QWidget* parent, QFont::Weight weight = QFont::Normal)
{
    auto* label = new PageText(text, systemFont(11, weight), color, parent);
    label->setWrapping(true);
    return label;
}

// Returns the card and hands its layout back through `rows`. The layout has no margins and no
// spacing, so the callers bring their own padding and put a hairline between rows.
QWidget* borderedRows(QWidget* parent, QVBoxLayout** rows)
{
    auto* card = CardSurface::borderedCard(12, parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    *rows = layout;
    return card;
}

} // namespace

// MARK: - Client tile

AIToolsClientTile::AIToolsClientTile(const MCPClient& client, MCPClient::Connection state, bool selected,
                                     std::optional<QString> bundleID, AppIconProvider* icons, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(selected)
    , m_selection(new Transition(this))
{
    // The tile is a snapshot: name, connection state and icon are read once here, and a change in
    // the model shows up through a new tile.
    setObjectName(QStringLiteral("clientTile"));
    const AIToolsModel::ConnectionLook look = AIToolsModel::connectionLook(state);
    setAccessibleName(client.name + QStringLiteral(", ") + look.word);
    // paintEvent() reads m_selected, not the checked state, so a click on its own leaves the look
    // alone until the page is rebuilt. The checked state is what assistive technology reads.
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    // An application icon needs both a bundle ID and a provider; if either is absent, the client's
    // symbol stands in at the same size of 22.
    if (bundleID && icons) {
        auto* icon = new AppIconView(*icons, bundleID, client.name, 22, this);
        // The mouse passes through the icon, so the button below gets the press and the release
        // itself. The two texts further down do the same.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon);
    } else {
        layout->addWidget(
            new SymbolWell(client.symbol, 22, 6, 12, Color::secondaryLabelColor(), Color::dsSubtleFill(), this));
    }
    auto* name = new PageText(client.name, systemFont(12, QFont::DemiBold), Color::labelColor(), this);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(name);
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(4);
    const Color dot = look.dot == AIToolsModel::ConnectionLook::Dot::green   ? Color::dsGreen()
                      : look.dot == AIToolsModel::ConnectionLook::Dot::amber ? Color::dsAmber()
                                                                             : Color::tertiaryLabelColor();
    stateRow->addWidget(new PageDot(dot, 6, this));
    auto* word = new PageText(look.word, systemFont(10, QFont::Medium),
                              look.wordGreen ? Color::dsGreen() : Color::tertiaryLabelColor(), this);
    word->setAttribute(Qt::WA_TransparentForMouseEvents);
    stateRow->addWidget(word, 1);
    layout->addLayout(stateRow);
}

// The tile is already built in its final state; this plays the way there from the opposite look.
// makeConnectTab() calls it right after construction, so the old look is the first thing seen.
void AIToolsClientTile::changeFrom(const Animation& timing)
{
    m_timing = timing;
    m_selection->start(timing);
}

// m_timing keeps the last timing after the transition has ended, so it counts only while the
// transition is running.
std::optional<Animation> AIToolsClientTile::runningAnimation() const
{
    return m_selection->isRunning() ? std::optional<Animation>(m_timing) : std::nullopt;
}

void AIToolsClientTile::finishAnimation()
{
    m_selection->finish();
}

void AIToolsClientTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF bounds(rect());
    // A spring may overshoot; the look stays between the two ends.
    const qreal progress = std::clamp<qreal>(m_selection->value(), 0, 1);
    // How selected the tile looks, from 0 to 1. At a progress of 0.25 a newly selected tile is at
    // 0.25 and the one being left at 0.75, so the two cross over under the same timing.
    const qreal amount = m_selected ? progress : 1 - progress;
    painter.fillPath(continuousRoundedRect(bounds, 8), mixColors(Color::dsSubtleFill().resolved(appearance),
                                                                 Color::dsAccentTint().resolved(appearance), amount));
    // The border fades with the fill, up to an opacity of 0.55, and is skipped altogether at 0.
    if (amount > 0) {
        painter.setPen(QPen(Color::dsAccent().opacity(0.55 * amount).resolved(appearance), 1.5));
        // The 1.5 wide pen is centred on its path. Moving the path in by half of that, 0.75, keeps
        // the whole line inside the tile, and the radius shrinks by the same amount, 8 - 0.75 =
        // 7.25, to follow the fill's corner.
        painter.drawPath(continuousRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), 7.25));
    }
    if (hasKeyboardFocus(this))
        paintFocusRing(painter, FocusRingShape::rounded(bounds, 8), appearance);
}

// MARK: - Tab row

AIToolsTabRow::AIToolsTabRow(Tab tab, QWidget* parent)
    : QAbstractButton(parent)
    , m_tab(tab)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(AIToolsModel::title(tab));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// No value means no badge at all, whereas a 0 passed in is drawn as "0". The number is added to
// the accessible name too, because it is painted and not a label of its own.
void AIToolsTabRow::setBadge(std::optional<qsizetype> badge)
{
    m_badge = badge;
    setAccessibleName(AIToolsModel::title(m_tab) + (badge ? QStringLiteral(", %1").arg(*badge) : QString()));
    update();
}

void AIToolsTabRow::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize AIToolsTabRow::sizeHint() const
{
    // The width is the 220 of the tab list less its two margins of 10. With the fixed vertical
    // policy 34 is the real height, of which paintEvent() fills 30.
    return {200, 34};
}

void AIToolsTabRow::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void AIToolsTabRow::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void AIToolsTabRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    // Leaves 2 free above and below within the widget. The free strips still belong to the row, so
    // they take clicks and hover as well.
    const QRectF row = QRectF(rect()).adjusted(0, 2, 0, -2);
    // Selection wins over hover: a selected row looks the same with the mouse over it.
    if (m_selected)
        painter.fillPath(continuousRoundedRect(row, 7), Color::dsAccentTint().resolved(appearance));
    else if (m_hover)
        painter.fillPath(continuousRoundedRect(row, 7), Color::dsSubtleFill().resolved(appearance));
    // The 22 x 22 icon tile, 6 in from the left and centred in height, hence 11 up from the
    // middle.
    const QRectF tile(row.left() + 6, row.center().y() - 11, 22, 22);
    const QColor base = tint(m_tab).resolved(appearance);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, base.lighter(118));
    gradient.setColorAt(1, base);
    painter.fillPath(continuousRoundedRect(tile, 6), gradient);
    IconRegistry::paint(painter, tile.adjusted(5.5, 5.5, -5.5, -5.5), AIToolsModel::symbol(m_tab), Qt::white);
    painter.setFont(systemFont(13, m_selected ? QFont::DemiBold : QFont::Normal));
    painter.setPen(Color::labelColor().resolved(appearance));
    // The title starts 38 from the row's left edge (6 + 22 + 10). In a row 200 wide its box is 120
    // wide and ends at 158, which leaves the right end to the badge.
    painter.drawText(QRectF(tile.right() + 10, row.top(), row.width() - 80, row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, AIToolsModel::title(m_tab));
    if (m_badge) {
        painter.setFont(systemFont(11, QFont::Medium));
        painter.setPen(Color::secondaryLabelColor().resolved(appearance));
        // The box ends 8 short of the row's edge, and right alignment keeps numbers of different
        // lengths flush with each other.
        painter.drawText(QRectF(row.right() - 50, row.top(), 42, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(*m_badge));
    }
    if (hasKeyboardFocus(this))
        paintFocusRing(painter, FocusRingShape::rounded(row, 7), appearance);
}

// MARK: - Page

AIToolsView::AIToolsView(AIToolsModel::Dependencies deps, CodeBlockContext codeBlocks, AppIconProvider* icons,
                         QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(deps))
    , m_codeBlocks(std::move(codeBlocks))
    , m_icons(icons)
{
    // Builds the parts that last as long as the page: tab rows, pane, column and header card. The
    // tab content is not made here but by the refresh() at the end.
    setAccessibleName(QStringLiteral("AI Tools"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* tabList = new FilledSurface(tabListBackground(), this);
    tabList->setFixedWidth(220);
    auto* tabLayout = new QVBoxLayout(tabList);
    tabLayout->setContentsMargins(10, 14, 10, 14);
    tabLayout->setSpacing(2);
    for (Tab tab : AIToolsModel::tabs()) {
        auto* row = new AIToolsTabRow(tab, tabList);
        // The row does not mark itself as selected. It only tells the model, and refresh() sets
        // the selection on the rows. `tab` is captured by value because the loop variable is gone
        // by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, tab] { m_model.setTab(tab); });
        // Must stay in the order of AIToolsModel::tabs(), since refresh() pairs rows and tabs by
        // index.
        m_tabRows.append(row);
        tabLayout->addWidget(row);
    }
    tabLayout->addStretch(1);
    root->addWidget(tabList);
    root->addWidget(new PageHairline(Qt::Vertical, this));

    auto* pane = new FilledSurface(contentBackground(), this);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new PageHolder;
    setClearBase(holder);
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(holder);
    // In a wide pane the column stops growing at 760 and the stretch added after it takes the
    // rest, which keeps the column at the left.
    column->setMaximumWidth(760);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(28, 28, 28, 28);
    m_column->setSpacing(24);
    // The header card is the first entry of m_column and stays there; rebuildTab() replaces the
    // one below it.
    m_column->addWidget(makeHeaderCard());
    holderLayout->addWidget(column, 1, Qt::AlignTop);
    holderLayout->addStretch(0);
    paneLayout->addWidget(pageScrollArea(holder, pane));
    root->addWidget(pane, 1);

    connect(&m_model, &AIToolsModel::changed, this, &AIToolsView::refresh);
    // No signal has come yet, so the first fill is done by hand. It has to follow makeHeaderCard()
    // and the loop over the tabs, as refresh() writes to the labels, the switch and the rows they
    // create.
    refresh();
}

AIToolsView::~AIToolsView()
{
    // As a child of the view the dialog would otherwise be deleted in the QWidget destructor,
    // after the view's own members. Deleting it here takes it down while they still exist.
    if (m_sheet)
        delete m_sheet.data();
}

// Besides building the card, this sets m_icon, m_statusLine, m_statusDetail and m_switch, which
// refresh() uses without a null check. The texts start out empty.
QWidget* AIToolsView::makeHeaderCard()
{
    auto* card = CardSurface::pageCard(12);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    m_icon = new IconTile(QStringLiteral("sparkles"), 38, 10, 16, Color::purple(), card);
    top->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_statusLine = new PageText(QString(), systemFont(13, QFont::DemiBold), Color::labelColor(), card);
    m_statusDetail = new PageText(QString(), systemFont(12), Color::secondaryLabelColor(), card);
    m_statusDetail->setWrapping(true, 2);
    texts->addWidget(m_statusLine);
    texts->addWidget(m_statusDetail);
    top->addLayout(texts, 1);
    m_switch = new DSSwitch(card);
    m_switch->setAccessibleName(QStringLiteral("Allow AI apps to ask for clipboard access"));
    // clicked comes only from the user, whereas toggled would also fire for the setChecked() in
    // refresh() and send the model's own state back to it.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { m_model.setEnabled(on); });
    top->addWidget(m_switch);
    layout->addLayout(top);
    auto* links = new QHBoxLayout;
    // Lines the links up with the status texts: 38 for the icon plus 14 of spacing.
    links->setContentsMargins(52, 0, 0, 0);
    links->setSpacing(16);
    auto* capabilities = new DSButton(QStringLiteral("What it can do"),
                                      DSButtonStyle::ghost(DSButtonSize::small, Color::dsAccent()), card);
    capabilities->setSymbol(QStringLiteral("lightbulb"));
    connect(capabilities, &QAbstractButton::clicked, this, &AIToolsView::showCapabilities);
    auto* intro = new DSButton(QStringLiteral("How it works"),
                               DSButtonStyle::ghost(DSButtonSize::small, Color::dsAccent()), card);
    intro->setSymbol(QStringLiteral("play.circle"));
    // The page only passes the wish on as a signal of its own; showing the introduction is up to
    // whoever is connected to it.
    connect(intro, &QAbstractButton::clicked, this, &AIToolsView::introRequested);
    links->addWidget(capabilities);
    links->addWidget(intro);
    links->addStretch(1);
    layout->addLayout(links);
    return card;
}

// Brings the whole page in line with the model and can run at any time. The header and the rows
// are updated in place, so they keep focus and hover, while the widgets of the tab content do not
// survive the call.
void AIToolsView::refresh()
{
    const QList<Tab> tabs = AIToolsModel::tabs();
    for (int i = 0; i < tabs.size(); ++i) {
        m_tabRows[i]->setSelected(m_model.tab() == tabs[i]);
        m_tabRows[i]->setBadge(m_model.badge(tabs[i]));
    }
    m_statusLine->setText(m_model.statusLine());
    m_statusDetail->setText(m_model.statusDetail());
    switch (m_model.statusColor()) {
    case AIToolsModel::StatusColor::off:
        m_icon->setDot(Color::tertiaryLabelColor());
        break;
    case AIToolsModel::StatusColor::green:
        m_icon->setDot(Color::dsGreen());
        break;
    case AIToolsModel::StatusColor::amber:
        m_icon->setDot(Color::dsAmber());
        break;
    }
    m_switch->setChecked(m_model.isEnabled());
    m_switch->setToolTip(m_model.isEnabled() ? QStringLiteral("Turn off AI access")
                                             : QStringLiteral("Turn on AI access"));
    // Kept in a member because makeConnectTab() reads it deep inside the rebuild. It is cleared
    // right afterwards, so the timing applies to this one rebuild only.
    m_shownChange = changeAnimation(m_model.change(), reduceMotionNow());
    rebuildTab(m_shownChange);
    m_shownChange.reset();
    // The model may signal again while the question is open and confirmClear() still holds;
    // m_confirming keeps a second dialog from opening on top of the first.
    if (m_model.confirmClear() && !m_confirming)
        confirmClear();
}

// No value means that the new content simply appears. Reduced motion does not drop the animation
// here but is passed on to the timing.
std::optional<Animation> AIToolsView::changeAnimation(AIToolsModel::Change change, bool reduceMotion)
{
    switch (change) {
    case AIToolsModel::Change::clientSelection:
        return Animation::dsResponsive(reduceMotion);
    case AIToolsModel::Change::plain:
        break;
    }
    return std::nullopt;
}

// n tiles need n minimum widths and n - 1 gaps. Adding one gap on both sides turns this into a
// plain division, rounded down. With a minimum of 128 and a spacing of, say, 8, a width of 264
// gives 272 / 136 = 2 columns and 263 gives 1. Narrower than one tile still gives 1, which place()
// needs as a divisor and as a step.
int AIToolsView::clientColumns(int width)
{
    return std::max(1, (width + kTileSpacing) / (kTileMinimumWidth + kTileSpacing));
}

void AIToolsView::rebuildTab(const std::optional<Animation>& timing)
{
    // The line of the last add fades out over the new content.
    if (timing && m_installLine && m_installLine->isVisible()) {
        // The position is taken in the column's coordinates while the line is still in its old
        // place, because the old content is removed further down.
        QWidget* column = m_column->parentWidget();
        const QPoint at = m_installLine->mapTo(column, QPoint(0, 0));
        if (QVariantAnimation* run = transitionOut(m_installLine, TransitionStyle::opacity, *timing)) {
            auto* ghost = static_cast<QWidget*>(run->parent());
            // Under the column the fading widget no longer depends on the old content, which is
            // about to go, and `at` fits its new parent. Changing the parent hides a widget, hence
            // the show() after it.
            ghost->setParent(column);
            ghost->move(at);
            ghost->show();
            ghost->raise();
        }
    }
    // The pointer leads into the old content, so it is dropped on each rebuild. makeClientDetail()
    // sets it again only if there is a message; on the other tabs it stays null.
    m_installLine = nullptr;
    // Null on the first run, when there is nothing to replace.
    if (m_tabContent) {
        // Off screen at once; deleted later, as a button of it may be the sender.
        m_column->removeWidget(m_tabContent);
        m_tabContent->hide();
        // Once without a parent, the old content is no longer among the column's children, so a
        // search through them finds only the new widgets while the old ones wait for deletion.
        m_tabContent->setParent(nullptr);
        m_tabContent->deleteLater();
    }
    switch (m_model.tab()) {
    case Tab::connect:
        m_tabContent = makeConnectTab();
        break;
    case Tab::permissions:
        m_tabContent = makePermissionsTab();
        break;
    case Tab::activity:
        m_tabContent = makeActivityTab();
        break;
    }
    m_column->addWidget(m_tabContent);
}

// Returns a widget without a parent; the layout it is added to adopts it. `content` may be null,
// which leaves just the badge and the title, as for a step that is done.
QWidget* AIToolsView::makeStep(int number, bool done, const QString& title, QWidget* content, bool alwaysRoomy)
{
    auto* step = new QWidget;
    auto* row = new QHBoxLayout(step);
    // A finished step shrinks to a padding of 12, since it usually is a mere title. Step 2 asks
    // for alwaysRoomy because it keeps its grid even when done.
    const int padding = done && !alwaysRoomy ? 12 : 16;
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(12);
    row->addWidget(new StepBadge(number, done, step), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    auto* heading = new PageText(title, systemFont(13, QFont::DemiBold), Color::labelColor(), step);
    heading->setContentsMargins(0, 2, 0, 0);
    column->addWidget(heading);
    if (content) {
        content->setParent(step);
        column->addWidget(content);
    }
    row->addLayout(column, 1);
    return step;
}

// Three steps, each judged afresh from the model: the first is done when access is on, the second
// when at least one client is connected, the third after an allowed request. They do not wait for
// each other, so a later one can be done before an earlier one.
QWidget* AIToolsView::makeConnectTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new DSSectionHeader(
        m_model.connectTitle(), QStringLiteral("Pindra runs as a local MCP server. Nothing goes through the internet."),
        tab));
    QVBoxLayout* rows = nullptr;
    QWidget* card = borderedRows(tab, &rows);

    const bool on = m_model.isEnabled();
    QWidget* turnOn = nullptr;
    if (!on) {
        auto* button = new DSButton(QStringLiteral("Turn On"), DSButtonStyle::accent(false, DSButtonSize::small));
        connect(button, &QAbstractButton::clicked, this, [this] { m_model.setEnabled(true); });
        // The button sits in a row with a stretch behind it; placed directly in the step's column
        // it could be drawn out to the full width.
        turnOn = new QWidget;
        auto* holder = new QHBoxLayout(turnOn);
        holder->setContentsMargins(0, 0, 0, 0);
        button->setParent(turnOn);
        holder->addWidget(button);
        holder->addStretch(1);
    }
    rows->addWidget(makeStep(1, on, QStringLiteral("Turn on access"), turnOn));
    rows->addWidget(new PageHairline(Qt::Horizontal, card));

    // Step 2: the grid of applications, then the selected one.
    auto* stepTwo = new QWidget;
    auto* stepTwoLayout = new QVBoxLayout(stepTwo);
    stepTwoLayout->setContentsMargins(0, 0, 0, 0);
    stepTwoLayout->setSpacing(10);
    auto* grid = new ClientGrid(stepTwo);
    const MCPClient selected = m_model.selectedClient();
    // Reads the client shown by the last build and records the new one in a single step. Both are
    // needed below to tell which tiles changed.
    const QString shownBefore = std::exchange(m_shownClientID, selected.id);
    const std::optional<Animation>& timing = m_shownChange;
    for (const MCPClient& client : m_model.clients()) {
        const bool isSelected = client.id == selected.id;
        auto* tile = new AIToolsClientTile(client, m_model.connection(client), isSelected,
                                           m_model.setup().findInstalledClient(client), m_icons);
        // Captures a copy of the client, because the reference ends with the loop and the click
        // comes later.
        connect(tile, &QAbstractButton::clicked, this, [this, client] { m_model.selectClient(client); });
        grid->addTile(tile);
        // True only for tiles whose selection flipped. Going from A to B, A is no longer selected
        // but was (false against true) and B the reverse, so both animate; a third tile has false
        // on both sides and stays still.
        if (timing && isSelected != (client.id == shownBefore))
            tile->changeFrom(*timing);
    }
    stepTwoLayout->addWidget(grid);
    QWidget* detail = makeClientDetail(selected);
    stepTwoLayout->addWidget(detail);
    // The detail fades in only if it belongs to another client than before. Its m_shownClientID
    // was already replaced above, so the comparison has to use shownBefore.
    if (timing && shownBefore != selected.id)
        transitionIn(detail, TransitionStyle::opacity, *timing);
    // Any connected client completes the step, not just the selected one.
    rows->addWidget(makeStep(2, !m_model.connectedClients().isEmpty(), m_model.stepTwoTitle(), stepTwo, true));
    rows->addWidget(new PageHairline(Qt::Horizontal, card));

    QWidget* tryIt = nullptr;
    const bool answered = m_model.hasAllowedRequest();
    // Once a request has been allowed, the prompt to try is no longer built and the step closes up
    // to its title.
    if (!answered) {
        tryIt = new QWidget;
        auto* tryLayout = new QVBoxLayout(tryIt);
        tryLayout->setContentsMargins(0, 0, 0, 0);
        tryLayout->setSpacing(6);
        tryLayout->addWidget(smallText(m_model.tryItLead(), Color::tertiaryLabelColor(), tryIt));
        auto* prompt = new CodeBlock(AIToolsModel::tryItPrompt(), m_codeBlocks, tryIt);
        prompt->setCopyName(QStringLiteral("Copy prompt"));
        tryLayout->addWidget(prompt);
    }
    rows->addWidget(makeStep(3, answered, QStringLiteral("Ask it about something you copied"), tryIt));
    layout->addWidget(card);
    return tab;
}

// Two layouts by configuration format. For json and codexTOML the page offers to add the entry
// itself and folds the manual way away; the other formats show the snippet to copy straight off.
// An outdated warning and the result of the last add can appear in both.
QWidget* AIToolsView::makeClientDetail(const MCPClient& client)
{
    auto* detail = new QWidget;
    auto* layout = new QVBoxLayout(detail);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const MCPClient::Format::Kind kind = client.format.kind;
    if (kind == MCPClient::Format::Kind::json || kind == MCPClient::Format::Kind::codexTOML) {
        auto* addRow = new QHBoxLayout;
        addRow->setSpacing(10);
        const AIToolsModel::AddButton look = m_model.addButton();
        auto* add = new DSButton(look.title,
                                 look.prominent ? DSButtonStyle::accent(false, DSButtonSize::small)
                                                : DSButtonStyle::secondary(false, DSButtonSize::small),
                                 detail);
        add->setSymbol(look.symbol);
        // `client` refers to a local variable of makeConnectTab(), so the handler needs its own
        // copy to work after that has returned.
        connect(add, &QAbstractButton::clicked, this, [this, client] { m_model.add(client); });
        addRow->addWidget(add, 0, Qt::AlignVCenter);
        // Free to grow downwards: a fixed height in a row would keep it to
        // the one line of its natural width.
        PageText* hint = smallText(client.finishHint, Color::tertiaryLabelColor(), detail);
        QSizePolicy hintPolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        hintPolicy.setHeightForWidth(true);
        hint->setSizePolicy(hintPolicy);
        addRow->addWidget(hint, 1, Qt::AlignVCenter);
        layout->addLayout(addRow);
        if (const std::optional<QString> warning = m_model.outdatedWarning()) {
            auto* line = smallText(*warning, Color::dsBrown(), detail, QFont::Medium);
            line->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
            layout->addWidget(line);
        }
        auto* toggle = new DSButton(QStringLiteral("Set it up by hand"),
                                    DSButtonStyle::ghost(DSButtonSize::small, Color::secondaryLabelColor()), detail);
        toggle->setSymbol(m_byHandOpen ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        toggle->setCheckable(true);
        // Set before the toggled signal is connected, so restoring the open state does not run the
        // handler.
        toggle->setChecked(m_byHandOpen);
        auto* toggleRow = new QHBoxLayout;
        toggleRow->setContentsMargins(-10, 0, 0, 0);
        toggleRow->addWidget(toggle);
        toggleRow->addStretch(1);
        layout->addLayout(toggleRow);
        auto* byHand = new QWidget(detail);
        auto* byHandLayout = new QVBoxLayout(byHand);
        byHandLayout->setContentsMargins(0, 6, 0, 0);
        byHandLayout->setSpacing(6);
        byHandLayout->addWidget(smallText(m_model.byHandText(), Color::tertiaryLabelColor(), byHand));
        auto* snippet = new CodeBlock(m_model.setup().configSnippet(client), m_codeBlocks, byHand);
        snippet->setCopyName(QStringLiteral("Copy configuration"));
        byHandLayout->addWidget(snippet);
        // m_byHandOpen belongs to the view, so the section stays open through a rebuild and when
        // another client is picked.
        byHand->setVisible(m_byHandOpen);
        layout->addWidget(byHand);
        // Works on the existing widgets without going through the model, so there is no rebuild.
        // Both captured pointers are children of `detail` and are deleted along with it, and with
        // the toggle goes the connection.
        connect(toggle, &QAbstractButton::toggled, this, [this, byHand, toggle](bool open) {
            m_byHandOpen = open;
            byHand->setVisible(open);
            toggle->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        });
    } else {
        layout->addWidget(smallText(
            kind == MCPClient::Format::Kind::command ? QStringLiteral("Run this once in Terminal:") : client.finishHint,
            Color::tertiaryLabelColor(), detail));
        auto* snippet = new CodeBlock(m_model.setup().configSnippet(client), m_codeBlocks, detail);
        snippet->setCopyName(kind == MCPClient::Format::Kind::command ? QStringLiteral("Copy command")
                                                                      : QStringLiteral("Copy configuration"));
        layout->addWidget(snippet);
        if (const std::optional<QString> warning = m_model.outdatedWarning()) {
            auto* line = smallText(*warning, Color::dsBrown(), detail, QFont::Medium);
            line->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
            layout->addWidget(line);
        }
        if (kind == MCPClient::Format::Kind::manual) {
            layout->addWidget(
                smallText(QStringLiteral("Tools: search, list and read clips, save a new clip, pin, add to a "
                                         "board and move to Trash. You approve every request."),
                          Color::tertiaryLabelColor(), detail));
        }
    }
    const QString message = m_model.installMessage();
    if (!message.isEmpty()) {
        // Success is recognised by the text itself: a message that starts with "Added" gets the
        // green check mark, any other one the brown exclamation mark. Rewording the model's
        // message therefore means changing this test as well.
        const bool added = message.startsWith(QStringLiteral("Added"));
        auto* line = smallText(message, added ? Color::dsGreen() : Color::dsBrown(), detail, QFont::Medium);
        line->setSymbol(added ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.circle"));
        layout->addWidget(line);
        // Remembered so that the next animated rebuild can fade the line out from where it stood.
        m_installLine = line;
    }
    return detail;
}

QWidget* AIToolsView::makePermissionsTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* allowed = new QWidget(tab);
    auto* allowedLayout = new QVBoxLayout(allowed);
    allowedLayout->setContentsMargins(0, 0, 0, 0);
    allowedLayout->setSpacing(8);
    allowedLayout->addWidget(new DSSectionHeader(
        QStringLiteral("Allowed without asking"),
        QStringLiteral("Choose For 1 Hour or Always in a request prompt to skip the prompt for that app."), allowed));
    QVBoxLayout* rows = nullptr;
    QWidget* card = borderedRows(allowed, &rows);
    const QList<MCPApprovalCenter::Permission> permissions = m_model.permissions();
    // The card is never left blank: without permissions it holds this single line, and the loop
    // below then adds nothing.
    if (permissions.isEmpty()) {
        auto* line = new QWidget(card);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(14, 14, 14, 14);
        lineLayout->setSpacing(10);
        lineLayout->addWidget(new SymbolView(QStringLiteral("hand.raised"), 12, Color::tertiaryLabelColor(), line));
        lineLayout->addWidget(
            new PageText(QStringLiteral("Every app asks first. Nothing is allowed without your answer."),
                         systemFont(12), Color::secondaryLabelColor(), line),
            1);
        rows->addWidget(line);
    }
    for (int i = 0; i < permissions.size(); ++i) {
        const MCPApprovalCenter::Permission permission = permissions[i];
        // Hairlines go between rows only: three permissions get two of them.
        if (i > 0)
            rows->addWidget(new PageHairline(Qt::Horizontal, card));
        auto* row = new QWidget(card);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 10, 14, 10);
        auto* name = new PageText(permission.label(), systemFont(13, QFont::Medium), Color::labelColor(), row);
        // Keeps the name from growing past its natural width, so the spare room goes to the grant
        // text beside it.
        name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        rowLayout->addWidget(name);
        rowLayout->addWidget(
            new PageText(m_model.grantText(permission), systemFont(11), Color::tertiaryLabelColor(), row), 1);
        auto* revoke = new DSButton(QStringLiteral("Revoke"), DSButtonStyle::destructive(false, DSButtonSize::small),
                                    row);
        // All these buttons carry the same word, so the accessible name adds whose permission it
        // takes back.
        revoke->setAccessibleName(QStringLiteral("Revoke ") + permission.label());
        // The row is not removed here. It disappears when the model reports the change and the tab
        // is rebuilt; the permission is captured by value since the list is local.
        connect(revoke, &QAbstractButton::clicked, this, [this, permission] { m_model.revoke(permission); });
        rowLayout->addWidget(revoke);
        rows->addWidget(row);
    }
    allowedLayout->addWidget(card);
    layout->addWidget(allowed);

    auto* always = new QWidget(tab);
    auto* alwaysLayout = new QVBoxLayout(always);
    alwaysLayout->setContentsMargins(0, 0, 0, 0);
    alwaysLayout->setSpacing(8);
    alwaysLayout->addWidget(
        new DSSectionHeader(QStringLiteral("Always true"), QStringLiteral("Whatever you allow, these hold."), always));
    auto* guarantees = CardSurface::pageCard(12, always);
    auto* guaranteeLayout = new QVBoxLayout(guarantees);
    guaranteeLayout->setContentsMargins(14, 14, 14, 14);
    guaranteeLayout->setSpacing(10);
    // Fixed wording that does not come from the model. If one of these behaviours changes, the
    // text has to be changed here by hand.
    const QList<std::pair<QString, QString>> lines{
        {"lock.shield", "Passwords, keys, tokens and clips marked private are never shared."},
        {"lock", "Clips in locked boards are never shared."},
        {"arrow.uturn.backward", "Deleted clips go to Trash, where you can restore them."},
        {"list.bullet", "Every request is logged under Activity, encrypted on this computer."},
    };
    for (const auto& [symbol, text] : lines) {
        auto* line = new PageText(text, systemFont(12), Color::secondaryLabelColor(), guarantees);
        line->setSymbol(symbol);
        line->setWrapping(true);
        guaranteeLayout->addWidget(line);
    }
    alwaysLayout->addWidget(guarantees);
    layout->addWidget(always);
    return tab;
}

// Shows the entries in the order the model returns them. Nothing is sorted here, so the "newest
// first" in the header rests on m_model.activity().
QWidget* AIToolsView::makeActivityTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(
        new DSSectionHeader(QStringLiteral("Activity"),
                            QStringLiteral("Every request, newest first. Stored encrypted on this computer."), tab),
        1, Qt::AlignBottom);
    const QList<MCPLogEntry> entries = m_model.activity();
    if (!entries.isEmpty()) {
        auto* clear = new DSButton(QStringLiteral("Clear"), DSButtonStyle::ghost(DSButtonSize::small), tab);
        // Only files the wish with the model. The question itself is opened by refresh(), once
        // confirmClear() holds.
        connect(clear, &QAbstractButton::clicked, this, [this] { m_model.askToClear(); });
        header->addWidget(clear, 0, Qt::AlignBottom);
    }
    layout->addLayout(header);
    QVBoxLayout* rows = nullptr;
    QWidget* card = borderedRows(tab, &rows);
    if (entries.isEmpty()) {
        auto* row = new QWidget(card);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 14, 14, 14);
        rowLayout->setSpacing(12);
        rowLayout->addWidget(
            new SymbolWell(QStringLiteral("tray"), 30, 8, 14, Color::tertiaryLabelColor(), Color::dsSubtleFill(), row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            new PageText(QStringLiteral("No requests yet"), systemFont(12, QFont::DemiBold), Color::labelColor(), row));
        texts->addWidget(
            new PageText(QStringLiteral("When an AI app asks, you'll see what it wanted and what you answered."),
                         systemFont(11), Color::tertiaryLabelColor(), row));
        rowLayout->addLayout(texts, 1);
        rows->addWidget(row);
    }
    for (int i = 0; i < entries.size(); ++i) {
        const MCPLogEntry& entry = entries[i];
        if (i > 0)
            rows->addWidget(new PageHairline(Qt::Horizontal, card));
        auto* row = new QWidget(card);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 10, 14, 10);
        rowLayout->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* request = new PageText(entry.request, systemFont(12, QFont::Medium), Color::labelColor(), row);
        request->setWrapping(true, 2);
        texts->addWidget(request);
        auto* details = new PageText(m_model.detailsLine(entry), systemFont(11), Color::tertiaryLabelColor(), row);
        details->setWrapping(true);
        texts->addWidget(details);
        rowLayout->addLayout(texts, 1);
        rowLayout->addSpacing(8);
        // Text and colour come from one badge value: an allowed request gets green on a 12 percent
        // green, every other outcome grey on the subtle fill.
        const AIToolsModel::OutcomeBadge badge = AIToolsModel::outcomeBadge(entry.outcome);
        auto* chip = new TextChip(badge.text, systemFont(10, QFont::DemiBold),
                                  badge.allowed ? Color::dsGreen() : Color::secondaryLabelColor(),
                                  badge.allowed ? Color::dsGreen().opacity(0.12) : Color::dsSubtleFill(), 7, 0,
                                  std::nullopt, row);
        chip->setFixedChipHeight(20);
        rowLayout->addWidget(chip, 0, Qt::AlignTop);
        // Joins request, details and outcome into one name, so the row can be read out as a whole
        // and not only piece by piece.
        row->setAccessibleName(entry.request + QStringLiteral(", ") + m_model.detailsLine(entry) + QStringLiteral(", ")
                               + badge.text);
        rows->addWidget(row);
    }
    layout->addWidget(card);
    return tab;
}

void AIToolsView::confirmClear()
{
    // Raised before the question is asked, so that a refresh() during it already sees the flag.
    m_confirming = true;
    askToConfirm(this, QStringLiteral("Clear AI activity?"),
                 QStringLiteral("The record of past requests will be deleted."), QStringLiteral("Clear"),
                 [this](bool clear) {
                     // Lowered before the answer goes out, because answerClear() may lead straight
                     // back into refresh(). The model must have withdrawn its request by then, or
                     // the question would open again. A refusal is passed on too, as false.
                     m_confirming = false;
                     m_model.answerClear(clear);
                 });
}

// Keeps to one dialog at a time: a second click brings the open one to the front.
void AIToolsView::showCapabilities()
{
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    auto* dialog = new QDialog(this);
    dialog->setWindowTitle(QStringLiteral("What AI apps can do with Pindra"));
    // Each way of closing deletes the dialog, and the next click builds a new one. Nothing in this
    // code resets m_sheet, so it has to be a pointer that clears itself on deletion.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AICapabilitiesSheet(
        m_codeBlocks, [dialog] { dialog->accept(); }, dialog));
    m_sheet = dialog;
    // Unlike exec(), open() returns at once, so the page goes on reacting to the model while the
    // dialog is up.
    dialog->open();
}

// A spontaneous event comes from the window system, any other from the program. The very first
// showing is of the second kind, so the page begins with startAfresh() and not with appear().
void AIToolsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The dashboard showing the page again starts it afresh; the desktop
    // giving back a minimised window does not.
    if (event->spontaneous())
        m_model.appear();
    else
        m_model.startAfresh();
}

void AIToolsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Runs for both kinds of hiding, so either branch of showEvent() is followed by the same
    // disappear().
    m_model.disappear();
}

} // namespace pindra
