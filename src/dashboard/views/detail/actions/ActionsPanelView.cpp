/*
 * Shows the actions available for one clip as a column of custom-painted buttons, and passes
 * clicks on to handlers supplied by the owner. The panel keeps its own copy of the clip and the
 * rows derived from it. A change in the store or in the privacy settings leads to refresh(), which
 * recomputes the rows and rebuilds the buttons only if they differ. A click goes through
 * trigger(), which either calls the action handler or has a handler fill a menu and opens it
 * beside the button. The section at the end wraps the panel in a titled card.
 */
#include "dashboard/views/detail/actions/ActionsPanelView.h"

#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "ui/AppearancePalette.h"
#include "ui/DSLabels.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"
#include "ui/PopupPlacement.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pindra {

namespace {

// Metrics of a plain row.
constexpr qreal kRowHeight = 40;
constexpr qreal kRowInset = 8;
constexpr qreal kSymbolFrame = 18;
constexpr qreal kRowSpacing = 10;
// Metrics of the recognised text's tile row.
constexpr qreal kTileInsetX = 9;
constexpr qreal kTileInsetY = 6;
constexpr qreal kTileSide = 22;
constexpr qreal kTileSpacing = 9;

QFont titleFont()
{
    return systemFont(12, QFont::Medium);
}

QFont subtitleFont(bool tile)
{
    return tile ? systemFont(10, QFont::Medium) : systemFont(11);
}

// Height of title, gap and subtitle together. The gap of 1 or 2 is repeated in paintEvent() where
// the subtitle is placed, so change both together or the text will sit off centre.
qreal textBlockHeight(bool tile)
{
    const qreal spacing = tile ? 1 : 2;
    return QFontMetricsF(titleFont()).height() + spacing + QFontMetricsF(subtitleFont(tile)).height();
}

void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color)
{
    painter.setFont(font);
    painter.setPen(color);
    // Cuts the text to the width given and ends it in an ellipsis, so a long title never runs
    // under the chevron.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// Centres the symbol on a point. The square it fills comes from the point size through
// IconRegistry, so callers don't work out a rectangle.
void drawSymbol(QPainter& painter, const QPointF& centre, qreal pointSize, const QString& symbol, const QColor& tint)
{
    const qreal side = IconRegistry::sideForPointSize(pointSize);
    IconRegistry::paint(painter, QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)), symbol, tint);
}

} // namespace

bool isMaskedNow(PrivacySettings* privacy, const ClipboardItem& item)
{
    // Without privacy settings there is no record of what was revealed, so a sensitive clip counts
    // as masked.
    return privacy ? privacy->shouldMask(item) : item.isSensitive;
}

// MARK: - Row

ActionRowButton::ActionRowButton(const ActionsPanelRow& row, QWidget* parent)
    : QAbstractButton(parent)
    , m_row(row)
{
    setText(row.title);
    setAccessibleName(row.title);
    // Whole, where the subtitle shows only the start.
    setAccessibleDescription(row.wholeSubtitle.isEmpty() ? row.subtitle : row.wholeSubtitle);
    // A disabled row emits no click and is painted at half opacity.
    setEnabled(row.enabled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Reached with Tab, not taken by a click: the ring shows only then.
    setFocusPolicy(Qt::TabFocus);
}

QSize ActionRowButton::sizeHint() const
{
    // A tile grows with its fonts, while a plain row is always 40 high. With a text block of 27.4
    // the tile needs 6 * 2 + 27.4 = 39.4, rounded up to 40; a text block below 22 would leave the
    // icon well to decide.
    const qreal height = isTile() ? kTileInsetY * 2 + std::max(kTileSide, textBlockHeight(true)) : kRowHeight;
    return {240, int(std::ceil(height))};
}

QSize ActionRowButton::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void ActionRowButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionRowButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Works inwards from both ends: x moves right past the symbol, right moves left past the chevron,
// and the text gets what remains between them.
void ActionRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QString appearance = appearanceName(this);
    const QRectF bounds(rect());
    const bool tile = isTile();
    const qreal insetX = tile ? kTileInsetX : kRowInset;

    qreal x = insetX;
    if (tile) {
        const QPainterPath outline = continuousRoundedRect(bounds.adjusted(0.4, 0.4, -0.4, -0.4), 8);
        painter.fillPath(outline, Color::adaptive(Color::dsGray50(), Color::dsGray850()).resolved(appearance));
        painter.strokePath(outline,
                           QPen(Color::adaptive(Color::dsGray200(), Color::dsGray800()).resolved(appearance), 0.8));
        const QRectF well(x, bounds.center().y() - kTileSide / 2, kTileSide, kTileSide);
        painter.fillPath(continuousRoundedRect(well, 6), Color::dsAccent().opacity(0.10).resolved(appearance));
        drawSymbol(painter, well.center(), 12, m_row.icon, Color::dsAccent().resolved(appearance));
        // Text in a tile starts at 9 + 22 + 9 = 40; in a plain row it starts at 8 + 18 + 10 = 36.
        x += kTileSide + kTileSpacing;
    } else {
        // Only plain rows react to the pointer. A tile's symbol is accent coloured all the time.
        const Color tint = m_hovering ? Color::dsAccent() : Color::secondaryLabelColor();
        drawSymbol(painter, QPointF(x + kSymbolFrame / 2, bounds.center().y()), 12, m_row.icon,
                   tint.resolved(appearance));
        x += kSymbolFrame + kRowSpacing;
    }

    qreal right = bounds.width() - insetX;
    // Chosen by action here, while trigger() asks opensMenu(). A new kind of menu row has to be
    // added to this test to get its chevron.
    const bool chevron = tile || m_row.action == PanelAction::transformTextMenu;
    if (chevron) {
        const qreal side = IconRegistry::sideForPointSize(10);
        const Color tint = tile ? Color::tertiaryLabelColor().opacity(0.6) : Color::tertiaryLabelColor();
        drawSymbol(painter, QPointF(right - side / 2, bounds.center().y()), 10, QStringLiteral("chevron.right"),
                   tint.resolved(appearance));
        right -= side + 8;
    }

    // The inset of 1 leaves room for the outer half of the 1.5 pen, which is 0.75, so the ring
    // isn't cut at the widget's edge.
    if (hasFocus()) {
        painter.setPen(QPen(Color::dsAccent().opacity(0.6).resolved(appearance), 1.5));
        painter.drawPath(continuousRoundedRect(bounds.adjusted(1, 1, -1, -1), 8));
    }

    const QFont title = titleFont();
    const QFont subtitle = subtitleFont(tile);
    const qreal titleHeight = QFontMetricsF(title).height();
    const qreal subtitleHeight = QFontMetricsF(subtitle).height();
    const qreal top = bounds.center().y() - textBlockHeight(tile) / 2;
    // In a very narrow row the symbol and chevron can meet or overlap; the text then gets width 0
    // instead of a negative one.
    const qreal width = std::max<qreal>(0, right - x);
    drawLine(painter, QRectF(x, top, width, titleHeight), m_row.title, title, Color::labelColor().resolved(appearance));
    drawLine(painter, QRectF(x, top + titleHeight + (tile ? 1 : 2), width, subtitleHeight), m_row.subtitle, subtitle,
             Color::tertiaryLabelColor().resolved(appearance));
}

// MARK: - Panel

ActionsPanelView::ActionsPanelView(ClipboardManager& manager, PrivacySettings* privacy, const ClipboardItem& item,
                                   DetailActionHandlers handlers, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_privacy(privacy)
    , m_item(item)
    , m_handlers(std::move(handlers))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setAccessibleName(QStringLiteral("Actions"));
    // The first rows are built directly, because refresh() would skip the rebuild if the list came
    // out equal to the still empty m_rows.
    m_rows = actionsPanel(m_item, isMaskedNow(m_privacy, m_item));
    rebuild();
    connect(&m_manager, &ClipboardManager::itemsChanged, this, &ActionsPanelView::refresh);
    // The settings are optional. Without them only changes in the store refresh the panel.
    if (m_privacy) {
        connect(m_privacy, &PrivacySettings::revealedClipIDsChanged, this, &ActionsPanelView::refresh);
        connect(m_privacy, &PrivacySettings::hideSensitiveClipsChanged, this, &ActionsPanelView::refresh);
    }
}

QList<ActionRowButton*> ActionsPanelView::buttons() const
{
    // Direct children only, so buttons that rebuild() has detached but not yet deleted are left
    // out. The result is a separate list, which lets rebuild() detach buttons while looping over
    // it.
    return findChildren<ActionRowButton*>(Qt::FindDirectChildrenOnly);
}

void ActionsPanelView::refresh()
{
    // A clip that left the store keeps its last rows until the pane closes.
    if (std::optional<ClipboardItem> stored = m_manager.storedItem(m_item.id))
        m_item = std::move(*stored);
    QList<ActionsPanelRow> rows = actionsPanel(m_item, isMaskedNow(m_privacy, m_item));
    // The clip has been updated by now even if the rows are equal, so handlers still receive the
    // current one. Stopping here keeps the existing buttons, and with them keyboard focus and
    // hover state.
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    rebuild();
}

void ActionsPanelView::rebuild()
{
    for (ActionRowButton* button : buttons()) {
        m_layout->removeWidget(button);
        // Out of the panel at once; deleted once its click has returned.
        button->hide();
        button->setParent(nullptr);
        // Deletion waits for the event loop because a handler called from this button's click may
        // change the store and so lead back here. With no parent left, nothing else would delete
        // the button.
        button->deleteLater();
    }
    for (const ActionsPanelRow& row : m_rows) {
        auto* button = new ActionRowButton(row, this);
        // The row is captured by value: refresh() may replace m_rows while a handler is still
        // using it. The button pointer is good for as long as the button can emit the signal.
        connect(button, &QAbstractButton::clicked, this, [this, row, button] { trigger(row, button); });
        m_layout->addWidget(button);
    }
    updateGeometry();
}

void ActionsPanelView::trigger(const ActionsPanelRow& row, ActionRowButton* button)
{
    // A row without a menu ends here, handing over the row and the current clip. Without a handler
    // the click does nothing.
    if (!row.opensMenu()) {
        if (m_handlers.panelAction)
            m_handlers.panelAction(row, m_item);
        return;
    }
    // The previous menu is kept until the next one is needed, so lastMenu() stays usable after it
    // closes. The last of them goes with the panel, its parent.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setAccessibleName(row.title);
    // Its window's appearance now, so the symbols are tinted for it.
    refreshAppearancePalette(*m_menu);
    if (m_handlers.fillMenu)
        m_handlers.fillMenu(*m_menu, row, m_item);
    // An empty menu, such as when there is no fill handler, is not shown, though lastMenu() still
    // returns it.
    if (!m_menu->isEmpty())
        m_menu->popup(menuPosition(m_menu, button));
}

// MARK: - Section

ActionsSection::ActionsSection(ClipboardManager& manager, PrivacySettings* privacy, const ClipboardItem& item,
                               DetailActionHandlers handlers, QWidget* parent)
    : QWidget(parent)
    , m_panel(new ActionsPanelView(manager, privacy, item, std::move(handlers)))
{
    // The panel was created without a parent. Adding it to the card's layout, and the card to this
    // one, gives both their owners.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new DSGroupLabel(QStringLiteral("Actions"));
    label->setAccessibleName(QStringLiteral("Actions"));
    layout->addWidget(label);
    // White, #18181B in dark, with a 1-point line inside its edge.
    auto* card = new CardSurface(12, Color::adaptive(Color::white(), Color::dsGray950()), Color::dsBorder(), 1);
    auto* cardLayout = new QVBoxLayout(card);
    // These 4 points keep the rows, and the focus ring drawn at their edges, clear of the card's
    // border.
    cardLayout->setContentsMargins(4, 4, 4, 4);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(m_panel);
    layout->addWidget(card);
}

} // namespace pindra
