/*
 * Draws the toolbar's menu buttons and fills the menus they open. A button holds a
 * MenuLabelContent that sizeHint measures and paintEvent draws with the same constants and the
 * same order of parts, so the two have to change together. A click builds a new menu, runs the
 * button's filler on it and pops it up, which is why the items reflect the model at that moment.
 * The fill functions turn the model's state into actions wired through onTriggered to calls back
 * into the model. The remaining functions build label values and touch no widget.
 */
#include "dashboard/views/ClipToolbarMenus.h"

#include "dashboard/MainDashboardModel.h"
#include "ui/AppearancePalette.h"
#include "ui/FocusRing.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/PopupPlacement.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace pindra {

namespace {

constexpr int kLabelHeight = 28;
constexpr int kLabelPadding = 10;
constexpr qreal kDotSide = 7;

QFont labelFont()
{
    return systemFont(11, QFont::Medium);
}

// Tinted from the menu's own text colour, as the clip menu's are: the
// desktop draws the menu, which may be light while the window is dark. A
// destructive item's symbol is red.
QIcon menuSymbol(const QString& symbol, const QMenu& menu, bool destructive)
{
    if (symbol.isEmpty())
        return {};
    QColor tint = menu.palette().color(QPalette::Text);
    tint.setAlphaF(0.7f);
    // The menu's brightness is read from its window colour: a lightness of 0.2 takes the dark
    // appearance's red, 0.9 the light one's. The red replaces the tint whole, so the 0.7 alpha set
    // above does not carry over to it.
    if (destructive)
        tint = Color::dsRed().resolved(menu.palette().color(QPalette::Window).lightnessF() < 0.5 ? darkAppearanceName
                                                                                                 : lightAppearanceName);
    return QIcon(IconRegistry::pixmap(symbol, 16, tint, menu.devicePixelRatioF()));
}

// Keeps the menu's items from sending the model anything once it is gone.
template <typename Action> void onTriggered(QAction* item, MainDashboardModel& model, Action action)
{
    // The item is the connection's context, so the connection ends with the menu. The guard covers
    // the other order, a model destroyed while the menu still stands.
    QPointer<MainDashboardModel> guard(&model);
    QObject::connect(item, &QAction::triggered, item, [guard, action] {
        if (guard)
            action(*guard);
    });
}

} // namespace

ToolbarMenuButton::ToolbarMenuButton(const MenuLabelContent& content, Filler filler, QWidget* parent)
    : QAbstractButton(parent)
    , m_filler(std::move(filler))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setContent(content);
    connect(this, &QAbstractButton::clicked, this, &ToolbarMenuButton::openMenu);
}

void ToolbarMenuButton::setContent(const MenuLabelContent& content)
{
    // The header sets its labels on every refresh, a search key's too: an
    // unchanged label is not painted again.
    if (content == m_content)
        return;
    m_content = content;
    // The base class gets the text for accessibility only; paintEvent draws from m_content.
    setText(content.text);
    // The size policy is fixed, so a longer text gets its room only when the layout asks sizeHint
    // again.
    updateGeometry();
    update();
}

QMenu* ToolbarMenuButton::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setToolTipsVisible(true);
    // A button may be made without a filler; calling an empty std::function would throw.
    if (m_filler)
        m_filler(*menu);
    return menu;
}

void ToolbarMenuButton::openMenu()
{
    QMenu* menu = makeMenu(this);
    // The menu is a child of the button, which would otherwise keep every menu it ever opened.
    // popup returns at once, so the menu cannot be deleted here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(menuPosition(menu, this, 2));
}

QSize ToolbarMenuButton::sizeHint() const
{
    // A bare symbol takes a 28 by 28 square, and dot, chevron and spacing do not count. paintEvent
    // tests the same condition before it centres the symbol.
    if (!m_content.filled && m_content.text.isEmpty())
        return {kLabelHeight, kLabelHeight};
    // Padding, parts and the gaps between them add up. A dot and an 80 wide text without a
    // chevron, at spacing 6, give 20 + 7 + 80 + 6 = 113.
    qreal width = 2 * kLabelPadding;
    int parts = 0;
    if (m_content.dot) {
        width += kDotSide;
        ++parts;
    } else if (!m_content.symbol.isEmpty()) {
        width += IconRegistry::sideForPointSize(m_content.symbolPointSize);
        ++parts;
    }
    if (!m_content.text.isEmpty()) {
        width += QFontMetricsF(labelFont()).horizontalAdvance(m_content.text);
        ++parts;
    }
    if (m_content.chevron) {
        width += IconRegistry::sideForPointSize(10) * 0.8;
        ++parts;
    }
    // A filled label with no parts at all would otherwise lose one spacing from its width.
    width += std::max(0, parts - 1) * m_content.spacing;
    return {int(std::ceil(width)), kLabelHeight};
}

void ToolbarMenuButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToolbarMenuButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolbarMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (m_content.filled || m_hovering || isDown()) {
        QColor fill = (m_content.filled ? Color::dsSubtleFill() : Color::dsHoverFill()).resolved(this);
        if (m_content.filled && (m_hovering || isDown()))
            fill = mixColors(fill, Color::dsHoverFill().resolved(this), 0.6);
        fillContinuousRoundedRect(painter, box, 8, fill);
    }
    // The ring runs along the edge, clear of the label inside.
    if (hasKeyboardFocus(this))
        paintFocusRing(painter, FocusRingShape::rounded(box, 8), appearanceName(this));
    if (!m_content.filled && m_content.text.isEmpty()) {
        // A symbol alone, centred in its square.
        const qreal side = IconRegistry::sideForPointSize(m_content.symbolPointSize);
        IconRegistry::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_content.symbol,
                            m_content.symbolColor.resolved(this));
        return;
    }
    // x walks from left to right, each part adding its own width and one spacing. After a dot at
    // 10, with spacing 6, the text starts at 10 + 7 + 6 = 23.
    qreal x = kLabelPadding;
    const qreal middle = height() / 2.0;
    if (m_content.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_content.dot->resolved(this));
        painter.drawEllipse(QRectF(x, middle - kDotSide / 2, kDotSide, kDotSide));
        x += kDotSide + m_content.spacing;
    } else if (!m_content.symbol.isEmpty()) {
        const qreal side = IconRegistry::sideForPointSize(m_content.symbolPointSize);
        IconRegistry::paint(painter, QRectF(x, middle - side / 2, side, side), m_content.symbol,
                            m_content.symbolColor.resolved(this));
        x += side + m_content.spacing;
    }
    if (!m_content.text.isEmpty()) {
        painter.setFont(labelFont());
        painter.setPen(Color::labelColor().resolved(this));
        const qreal textWidth = QFontMetricsF(labelFont()).horizontalAdvance(m_content.text);
        // The extra pixel keeps rounding from cutting the last letter; x moves on by the text's
        // true width, so the chevron stays where sizeHint counted it.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_content.text);
        x += textWidth + m_content.spacing;
    }
    if (m_content.chevron) {
        const qreal side = IconRegistry::sideForPointSize(10) * 0.8;
        IconRegistry::paint(painter, QRectF(x, middle - side / 2, side, side), QStringLiteral("chevron.down"),
                            Color::tertiaryLabelColor().resolved(this));
    }
}

// ---- Menus

void fillPauseMenu(QMenu& menu, MainDashboardModel& model)
{
    for (const PauseMenuItem& item : pauseMenuItems(model.isCapturePaused())) {
        if (item.action == PauseMenuItem::Action::divider) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.title);
        // The item is captured by value, because the list it comes from is gone by the time the
        // action is triggered.
        onTriggered(action, model, [item](MainDashboardModel& m) { m.performPauseMenuItem(item); });
    }
}

void fillSortMenu(QMenu& menu, MainDashboardModel& model)
{
    menu.addSection(QStringLiteral("Sort by"));
    // The group belongs to the menu and goes with it. Being exclusive, it keeps a single order
    // ticked.
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    for (SortOption option : allSortOptions) {
        QAction* action = menu.addAction(rawValue(option));
        action->setCheckable(true);
        action->setChecked(model.sortOption == option);
        group->addAction(action);
        onTriggered(action, model, [option](MainDashboardModel& m) { m.setSortOption(option); });
    }
}

void fillBoardOptionsMenu(QMenu& menu, MainDashboardModel& model, const ClipboardCollection& board)
{
    for (const BoardOptionItem& item : model.boardOptionsMenu(board)) {
        if (item.action == BoardOptionItem::Action::divider) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(menuSymbol(item.symbol, menu, item.destructive), item.title);
        action->setEnabled(item.enabled);
        action->setToolTip(item.help);
        // Of the board's options only this one is a switch, so only it carries a tick.
        if (item.action == BoardOptionItem::Action::keepClips) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        // The board as stored when the item is chosen.
        onTriggered(action, model,
                    [item, board](MainDashboardModel& m) { m.performBoardOption(item, m.currentBoard(board)); });
    }
}

MenuLabelContent captureStatePill(bool paused)
{
    MenuLabelContent content;
    content.dot = paused ? Color::dsAmber() : Color::dsGreen();
    content.text = captureStateTitle(paused);
    content.spacing = 6;
    return content;
}

MenuLabelContent sortMenuLabel(const QString& optionTitle)
{
    MenuLabelContent content;
    content.symbol = QStringLiteral("arrow.up.arrow.down");
    content.text = optionTitle;
    content.spacing = 5;
    return content;
}

MenuLabelContent boardOptionsMenuLabel()
{
    // With no text and no fill, this label takes the symbol-alone path of sizeHint and paintEvent.
    MenuLabelContent content;
    content.symbol = QStringLiteral("ellipsis");
    content.symbolPointSize = 12;
    content.symbolColor = Color::secondaryLabelColor();
    content.chevron = false;
    content.filled = false;
    return content;
}

} // namespace pindra
