/*
 * Draws and runs the board controls of one clip: a heading row with an add button, a pull-down
 * showing the clip's board, and the menus that change it. The block keeps the clip's id and asks
 * the manager for the stored clip when it needs it, so labels and menus are built from the current
 * record. Menu entries arrive as plain values from the picker model and become actions here, whose
 * choice goes to chooseBoardMenuEntry. That choice does not touch the label: the manager's change
 * signals lead back to refresh, which sets it.
 */
#include "dashboard/views/detail/boards/ClipBoardBlock.h"

#include "core/ClipboardManager.h"
#include "dashboard/MainDashboardModel.h"
#include "ui/IconRegistry.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"
#include "ui/PopupPlacement.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

// Heading and picker metrics.
constexpr int kPickerHeight = 32;
constexpr qreal kPickerRadius = 8;
constexpr int kPickerPadding = 10;
constexpr int kPickerSpacing = 8;
constexpr qreal kBoardDotSide = 8;

// `leadingCenter` is the middle of the symbol's left edge, not its centre: the square starts at
// that x and is raised by half its side. Callers can so lay a row out from left to right and pass
// the row's middle as y.
void paintSymbol(QPainter& painter, const QPointF& leadingCenter, qreal pointSize, const QString& symbol,
                 const QColor& tint)
{
    const qreal side = IconRegistry::sideForPointSize(pointSize);
    IconRegistry::paint(painter, QRectF(leadingCenter.x(), leadingCenter.y() - side / 2, side, side), symbol, tint);
}

// One line from `left`, vertically centred, cut at `right`.
void paintLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color, qreal left, qreal right,
               qreal height)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // Clamped because a narrow widget can put `right` to the left of `left`; the text is then
    // elided against 0 instead of a negative width.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, right - left));
    painter.drawText(QRectF(left, 0, right - left, height), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace

// SectionAddButton.

SectionAddButton::SectionAddButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    // Although the button paints itself, the title is kept as its text: sizeHint and paintEvent
    // both read it back through text().
    setText(title);
    setAccessibleName(title);
    setToolTip(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SectionAddButton::sizeHint() const
{
    const qreal symbol = IconRegistry::sideForPointSize(10);
    const qreal textWidth = QFontMetricsF(systemFont(11, QFont::Medium)).horizontalAdvance(text());
    // The 3 is the gap between symbol and text, the 4 a slack of 2 on either side, which matches
    // the x of 2 where paintEvent starts. A symbol of 10 and a text of 40.2 give 54 + 4 = 58;
    // rounding up keeps a fraction from eliding the title.
    return {int(std::ceil(symbol + 3 + textWidth)) + 4, 20};
}

void SectionAddButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One state wins, in the order disabled, pressed, hovered: a pressed button under the pointer
    // is drawn at 0.6, not at 0.8.
    QColor accent = Color::dsAccent().resolved(this);
    if (!isEnabled())
        accent.setAlphaF(0.4f);
    else if (isDown())
        accent.setAlphaF(0.6f);
    else if (m_hovering)
        accent.setAlphaF(0.8f);
    const qreal symbol = IconRegistry::sideForPointSize(10);
    paintSymbol(painter, QPointF(2, height() / 2.0), 10, u"plus"_s, accent);
    paintLine(painter, text(), systemFont(11, QFont::Medium), accent, 2 + symbol + 3, width(), height());
    // The accent is resolved afresh because `accent` may have been faded above. The inset is half
    // the pen's width, so the ring stays inside the widget.
    if (hasFocus())
        painter.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4),
                           QPen(Color::dsAccent().resolved(this), 1.5));
}

void SectionAddButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SectionAddButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The returned layout has no parent yet: the caller must add it to its own layout, which then owns
// it.
QHBoxLayout* sectionHeader(const QString& title, SectionAddButton* button, QWidget* parent)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* caption = new DSText(title, systemFont(11, QFont::Medium), Color::tertiaryLabelColor(), parent);
    caption->setAccessibleName(title);
    header->addWidget(caption, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(button, 0, Qt::AlignVCenter);
    return header;
}

// BoardPickerButton.

BoardPickerButton::BoardPickerButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kPickerHeight);
}

void BoardPickerButton::setLabel(const BoardPickerLabel& label)
{
    // paintEvent draws from this copy; the button's text and accessible name are set alongside so
    // that they agree with what is painted.
    m_label = label;
    setText(label.text);
    setAccessibleName(u"Board: "_s + label.text);
    update();
}

QSize BoardPickerButton::sizeHint() const
{
    return {240, kPickerHeight};
}

QSize BoardPickerButton::minimumSizeHint() const
{
    return {120, kPickerHeight};
}

void BoardPickerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    const QPainterPath shape = continuousRoundedRect(frame, kPickerRadius);
    painter.fillPath(shape, Color(Color::white().light(), Color::rgb(24, 24, 27)).resolved(this));
    if (isDown())
        painter.fillPath(shape, Color::dsHoverFill().resolved(this));
    const QColor tertiary = Color::tertiaryLabelColor().resolved(this);
    const qreal middle = height() / 2.0;
    // A running left edge that either branch moves past its symbol and the gap. With a board the
    // text starts at 10 + 8 + 8 = 26.
    qreal x = kPickerPadding;
    QFont font;
    QColor ink;
    if (m_label.board) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_label.dot.resolved(this));
        painter.drawEllipse(QRectF(x, middle - kBoardDotSide / 2, kBoardDotSide, kBoardDotSide));
        x += kBoardDotSide + kPickerSpacing;
        font = systemFont(12, QFont::Medium);
        ink = Color::labelColor().resolved(this);
    } else {
        paintSymbol(painter, QPointF(x, middle), 11, u"folder"_s, tertiary);
        x += IconRegistry::sideForPointSize(11) + kPickerSpacing;
        font = systemFont(12);
        ink = tertiary;
    }
    // The chevron is placed from the right edge and the text ends one gap before it, so a long
    // board name is elided rather than drawn under the chevron.
    const qreal chevron = IconRegistry::sideForPointSize(10);
    const qreal chevronLeft = width() - kPickerPadding - chevron;
    paintLine(painter, m_label.text, font, ink, x, chevronLeft - kPickerSpacing, height());
    paintSymbol(painter, QPointF(chevronLeft, middle), 10, u"chevron.up.chevron.down"_s, tertiary);
    // The border, 1 point inside the edge.
    const QColor border = hasFocus() ? Color::dsAccent().resolved(this) : Color::dsBorder().resolved(this);
    painter.setBrush(Qt::NoBrush);
    // The inset of 0.5 goes with a radius of 7.5, which keeps the border's corners concentric with
    // those of the fill.
    painter.strokePath(continuousRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kPickerRadius - 0.5),
                       QPen(border, hasFocus() ? 1.5 : 1));
}

// The menus.

void addBoardMenuEntries(QMenu& menu, const QList<BoardMenuEntry>& entries, MainDashboardModel& model,
                         const QUuid& clipID)
{
    // Held weakly, since the menu's lifetime is not tied to the model's: a choice made after the
    // model is gone does nothing.
    QPointer<MainDashboardModel> target(&model);
    for (const BoardMenuEntry& entry : entries) {
        if (entry.kind == BoardMenuEntry::Kind::divider) {
            menu.addSeparator();
            continue;
        }
        // A title may hold "&": it is text, not a shortcut marker.
        QString title = entry.title;
        // “R&D” becomes “R&&D”, which the menu shows with a single ampersand.
        title.replace(u'&', u"&&"_s);
        QAction* action = menu.addAction(title);
        // Only the checked item is checkable: the others draw no empty box.
        action->setCheckable(entry.checked);
        action->setChecked(entry.checked);
        // The entry and the id are captured by value because the list may be a temporary, as it is
        // in both callers below.
        QObject::connect(action, &QAction::triggered, &menu, [target, entry, clipID] {
            if (target)
                chooseBoardMenuEntry(*target, entry, clipID);
        });
    }
}

void fillAddToBoardMenu(QMenu& menu, MainDashboardModel& model, const QUuid& clipID)
{
    const std::optional<ClipboardItem> clip = model.manager().storedItem(clipID);
    if (!clip)
        return;
    addBoardMenuEntries(menu, addToBoardMenuItems(*clip, model.manager().collections()), model, clipID);
}

std::function<void(QMenu& menu, const ClipboardItem& item)> addToBoardMenuFiller(MainDashboardModel& model)
{
    // Just the id of `item` is used; the stored clip decides what is checked. A clip or a model
    // that is gone adds nothing to the menu.
    return [target = QPointer<MainDashboardModel>(&model)](QMenu& menu, const ClipboardItem& item) {
        if (target)
            fillAddToBoardMenu(menu, *target, item.id);
    };
}

// ClipBoardBlock.

ClipBoardBlock::ClipBoardBlock(MainDashboardModel& model, const QUuid& clipID, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_clipID(clipID)
{
    setAccessibleName(u"Board"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_newBoard = new SectionAddButton(u"New Board"_s, this);
    layout->addLayout(sectionHeader(u"Board"_s, m_newBoard, this));

    m_picker = new BoardPickerButton(this);
    layout->addWidget(m_picker);

    connect(m_newBoard, &QAbstractButton::clicked, this, [this] { m_model.startNewBoard(false); });
    connect(m_picker, &QAbstractButton::clicked, this, &ClipBoardBlock::openMenu);
    ClipboardManager& manager = m_model.manager();
    // The label depends on the clip's record and on the list of boards, so a change of either
    // rebuilds it.
    connect(&manager, &ClipboardManager::itemsChanged, this, &ClipBoardBlock::refresh);
    connect(&manager, &ClipboardManager::collectionsChanged, this, &ClipBoardBlock::refresh);
    refresh();
}

void ClipBoardBlock::refresh()
{
    // A clip that is no longer stored keeps its last label instead of turning into “No board”.
    const std::optional<ClipboardItem> clip = m_model.manager().storedItem(m_clipID);
    if (!clip)
        return;
    m_picker->setLabel(boardPickerLabel(*clip, m_model.manager().collections()));
}

// Built anew on every call so that the boards and the checkmark are current. Without a stored clip
// the menu is returned empty, not null.
QMenu* ClipBoardBlock::makePickerMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(u"Board"_s);
    if (const std::optional<ClipboardItem> clip = m_model.manager().storedItem(m_clipID))
        addBoardMenuEntries(*menu, boardPickerItems(*clip, m_model.manager().collections()), m_model, m_clipID);
    return menu;
}

void ClipBoardBlock::openMenu()
{
    // Closing an earlier menu hides it, and the connection made below then schedules its deletion,
    // so the pointer can be reused at once.
    if (m_menu)
        m_menu->close();
    m_menu = makePickerMenu(this);
    m_menu->setMinimumWidth(m_picker->width());
    // Deferred, because the menu is still busy hiding when this signal comes, and the chosen
    // action may be triggered after it.
    connect(m_menu, &QMenu::aboutToHide, m_menu, &QObject::deleteLater);
    m_menu->popup(menuPosition(m_menu, m_picker, 4));
}

QWidget* makeClipBoardBlock(const ClipboardItem& clip, MainDashboardModel& dashboard)
{
    return new ClipBoardBlock(dashboard, clip.id);
}

} // namespace pindra
