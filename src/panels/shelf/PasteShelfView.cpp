/*
 * Builds the shelf's widgets and keeps them in step with a PasteShelfModel it owns. Clicks and
 * keys go to the model; its changed signal schedules one refresh for the next turn of the event
 * loop, which takes the pending transition and brings the search field, the chips, the card list
 * and the overlays up to date in that order. Overlay cards on their way out move to separate lists
 * until their exit has run, so a new card can open meanwhile. layoutOverlays alone sets the
 * geometry and stacking of the card, preview, backdrop and dialog, and runs after each refresh and
 * resize.
 */
#include "panels/shelf/PasteShelfView.h"

#include "core/ClipboardManager.h"
#include "panels/shelf/NewPinboardDialog.h"
#include "panels/shelf/PasteCardView.h"
#include "panels/shelf/ShelfCardList.h"
#include "panels/shelf/ShelfPainting.h"
#include "panels/shelf/ShelfPreviewCard.h"
#include "ui/ClipImage.h"
#include "ui/ColorHelpers.h"
#include "ui/ComponentEffects.h"
#include "ui/DSLabels.h"
#include "ui/FloatingPanelWindow.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"
#include "ui/PopupPlacement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace pindra {

using namespace ShelfPainting;

namespace {

// The card's height is fixed by its three rows, the bar, a one-pixel line and the list: 48 + 1 +
// 220 = 269.
constexpr int kTopBarHeight = 48;
constexpr int kCardListHeight = 220;
constexpr int kSideMargin = 20;
constexpr int kBottomMargin = 12;
constexpr qreal kMainCardRadius = 20;

// The room below the card. Where the window's edges show (Wayland), the
// shadows go and the card sits on the window's lower edge: a shadow the
// window cut off there would show as a grey band.
int bottomMargin()
{
    return FloatingPanelWindow::cutShadowsShow() ? 0 : kBottomMargin;
}

// Charcoal in a dark appearance, white in a light one, at an opacity.
Color controlFill(double opacity)
{
    return Color(Color::white().light(), Color::dsGray950().dark()).opacity(opacity);
}

// The rounded box around the search field.
class SearchBox : public QWidget {
public:
    explicit SearchBox(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side keeps the one-pixel outline inside the widget. The radius
        // never passes half the height, so a low box has fully round ends.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(bounds, std::min(16.0, bounds.height() / 2));
        painter.fillPath(shape, controlFill(0.7).resolved(this));
        painter.setPen(QPen(Color(Color::dsGray200().light(), Color::dsGray800().dark()).resolved(this), 1));
        painter.drawPath(shape);
    }
};

// "Paste to" and the target application's name.
class PasteTargetPill : public QWidget {
public:
    PasteTargetPill(const QString& name, QWidget* parent)
        : QWidget(parent)
        , m_name(name)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Paste to ") + name);
    }

    QSize sizeHint() const override
    {
        // Measures the same pieces paintEvent draws: the prefix, a gap of 5 and the bold name,
        // with 8 on either side. The extra 1 keeps rounding to whole pixels from cutting the name:
        // a prefix of 45 and a name of 60 give 127.
        const qreal width = textWidth(prefix(), systemFont(11)) + 5 + textWidth(m_name, systemFont(11, QFont::Bold));
        const qreal height = QFontMetricsF(systemFont(11, QFont::Bold)).height();
        return QSizeF(width + 16 + 1, height + 8).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 8), controlFill(0.5).resolved(appearance));
        const qreal prefixWidth = textWidth(prefix(), systemFont(11));
        drawLine(painter, QRectF(8, 0, prefixWidth + 1, height()), prefix(), systemFont(11),
                 Color::tertiaryLabelColor().resolved(appearance));
        // The name gets what is left after 8 in front, the gap of 5 and 8 behind, 21 in all. At a
        // width of 127 with a prefix of 45 that is 61, one more than a name of 60 needs.
        drawLine(painter, QRectF(8 + prefixWidth + 5, 0, width() - prefixWidth - 21, height()), m_name,
                 systemFont(11, QFont::Bold), Color::labelColor().resolved(appearance));
    }

private:
    static QString prefix() { return QStringLiteral("Paste to"); }
    QString m_name;
};

// The one-pixel line between the top bar and the card list.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::dsBorder().resolved(this));
    }
};

// The button shows a symbol and no text, so the name is what assistive technology reads out. The
// parent owns the button.
ShelfPillButton* circleButton(const QString& symbol, qreal pointSize, const Color& tint, const QString& name,
                              QWidget* parent)
{
    auto* button = new ShelfPillButton(symbol, QString(), parent);
    button->setFont(systemFont(pointSize, QFont::Bold));
    button->setPadding(6, 6);
    button->setCornerRadius(-1);
    button->setColors(tint, controlFill(0.6));
    button->setAccessibleName(name);
    return button;
}

} // namespace

// The shelf's own card: material, rounded, outlined and shadowed.
class PasteShelfView::MainCard : public QWidget {
public:
    explicit MainCard(QWidget* parent)
        : QWidget(parent)
    {
        // Its shadow reaches past the window's edges, which cut it off.
        if (FloatingPanelWindow::cutShadowsShow())
            return;
        setGraphicsEffect(new ShapeShadowEffect(
            [this] {
                // The shape is built from rect() whenever the effect asks, so the shadow follows
                // the card when it is resized.
                return ShadowedLook{continuousRoundedRect(QRectF(rect()), kMainCardRadius),
                                    DSShadow{Color::black().opacity(0.28), 30, 12}, 0, appearanceName(this)};
            },
            QMarginsF(40, 40, 40, 52), this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        // The inset is half the pen's width of 0.5, which keeps the outline inside the widget.
        const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        const QPainterPath shape = continuousRoundedRect(bounds, kMainCardRadius);
        painter.fillPath(shape, ultraThinMaterial().resolved(appearance));
        painter.setPen(QPen(QBrush(cardStrokeGradient().resolved(bounds, appearance)), 0.5));
        painter.drawPath(shape);
    }
};

// Covers the shelf behind the New Pinboard dialog; a click closes it. It
// fades in and out with the dialog and takes no clicks while it goes.
class PasteShelfView::Backdrop : public QWidget {
public:
    Backdrop(PasteShelfModel& model, QWidget* parent)
        : QWidget(parent)
        , m_model(model)
        , m_presence(new AnimatedValue(0, this))
    {
        // Each step of the fade only repaints; the widget's geometry is set by layoutOverlays.
        connect(m_presence, &AnimatedValue::stepped, this, [this] { update(); });
    }

    // Clicks are switched on again first, since an earlier disappear leaves the widget transparent
    // to them.
    void appear(const Animation& timing)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        show();
        m_presence->moveTo(1, timing);
    }
    // A backdrop that is already hidden has nothing to fade. Otherwise clicks pass through from
    // the first moment, a press still held is forgotten, and the widget is hidden only when the
    // fade has reached 0.
    void disappear(const Animation& timing)
    {
        if (isHidden())
            return;
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_press = false;
        m_presence->moveTo(0, timing, [this] { hide(); });
    }
    void finish() { m_presence->finish(); }
    qreal presence() const { return m_presence->value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Clamped because an animated value may run past its target, while a painter's opacity
        // lies between 0 and 1.
        painter.setOpacity(std::clamp(m_presence->value(), 0.0, 1.0));
        painter.fillRect(rect(), ultraThinMaterial().resolved(this));
    }
    void mousePressEvent(QMouseEvent*) override { m_press = true; }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // A release counts only after a press that began on the backdrop, and the exchange clears
        // the press before the model is told. A release left over from the click that opened the
        // dialog therefore does not close it.
        if (std::exchange(m_press, false))
            m_model.closeNewCollectionDialog();
    }

private:
    PasteShelfModel& m_model;
    AnimatedValue* m_presence;
    bool m_press = false;
};

// An overlay card on its way out; it goes once its exit has run.
void PasteShelfView::dismiss(QWidget* card, const Animation& timing, QList<QPointer<QWidget>>& leaving)
{
    leaving.append(card);
    static_cast<ShelfOverlayEffect*>(card->graphicsEffect())->leave(timing, [card] {
        card->hide();
        card->deleteLater();
    });
}

// The selection value starts at its end state, so a new chip appears in its final look without
// animating. The chip takes no focus, which leaves the keyboard with the search field when it is
// clicked.
ShelfBoardChipButton::ShelfBoardChipButton(const ShelfBoardChip& chip, QWidget* parent)
    : QAbstractButton(parent)
    , m_chip(chip)
    , m_selection(new AnimatedValue(chip.isSelected ? 1 : 0, this))
{
    setText(chip.name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(chip.name);
    // The name's width changes with the selection, so each step asks the layout for a new size as
    // well as a repaint.
    connect(m_selection, &AnimatedValue::stepped, this, [this] {
        updateGeometry();
        update();
    });
}

void ShelfBoardChipButton::setChip(const ShelfBoardChip& chip, const Animation& timing)
{
    // Compared before m_chip is overwritten; afterwards the old state is gone. A chip that only
    // changes its count or name leaves a running selection animation alone.
    const bool selectionChanged = chip.isSelected != m_chip.isSelected;
    m_chip = chip;
    setText(chip.name);
    setAccessibleName(chip.name);
    if (selectionChanged)
        m_selection->moveTo(chip.isSelected ? 1 : 0, timing);
    updateGeometry();
    update();
}

// Kept within 0 and 1, so that a value running past its target cannot push colours, opacities or
// widths beyond their two ends.
qreal ShelfBoardChipButton::selection() const
{
    return std::clamp(m_selection->value(), 0.0, 1.0);
}

void ShelfBoardChipButton::finishTransition()
{
    m_selection->finish();
}

namespace {

// The extra 1 leaves room for the fraction lost when widths are rounded to whole pixels.
qreal chipNameWidth(const QString& name, bool selected)
{
    return textWidth(name, systemFont(11, selected ? QFont::Bold : QFont::Medium)) + 1;
}

qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

QSize ShelfBoardChipButton::sizeHint() const
{
    // The name's width moves with its weight while the selection changes.
    const qreal nameWidth = lerp(chipNameWidth(m_chip.name, false), chipNameWidth(m_chip.name, true), selection());
    const QFont countFont = systemFont(10, QFont::DemiBold);
    // The dot of 7, a gap of 5, the name, a gap of 4 and the count's badge with 4 on either side;
    // the 20 added below is 10 at each end. With a name width of 52 and a count of 12 this is 88,
    // so the chip is 108 wide. paintEvent walks through the same figures, and the two have to
    // change together.
    const qreal width = 7 + 5 + nameWidth + 4 + textWidth(QString::number(m_chip.count), countFont) + 8;
    const qreal height = std::max(QFontMetricsF(systemFont(11, QFont::Bold)).height(),
                                  QFontMetricsF(countFont).height() + 2);
    return QSizeF(width + 20, height + 10).toSize();
}

void ShelfBoardChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    // 0: the resting look, 1: the selected one; between them while the
    // selection moves.
    const qreal t = selection();
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(bounds, 12);
    painter.fillPath(shape,
                     mixColors(controlFill(0.5).resolved(appearance), Color::dsAccentTint().resolved(appearance), t));
    // The outline fades in with the selection: an opaque board colour is drawn at an alpha of 0.3
    // when t is 0.5 and at 0.6 when fully selected.
    if (t > 0) {
        QColor stroke = m_chip.color;
        stroke.setAlphaF(float(stroke.alphaF() * 0.6 * t));
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(shape);
    }
    // From here x moves along the chip. The dot starts at 10 and the name at 22; with a name width
    // of 52 the badge starts at 78, and with a count width of 12 it ends at 98, leaving 10 at the
    // right of a chip 108 wide.
    qreal x = 10;
    const qreal middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_chip.color);
    painter.drawEllipse(QRectF(x, middle - 3.5, 7, 7));
    x += 7 + 5;
    // The two weights cross-fade.
    const struct {
        bool selected;
        qreal opacity;
    } names[] = {{false, 1 - t}, {true, t}};
    for (const auto& name : names) {
        // At rest one of the two names has no opacity, so only one is drawn.
        if (name.opacity <= 0)
            continue;
        // The opacity is confined to this name by save and restore; the badge that follows is
        // drawn at full strength.
        painter.save();
        painter.setOpacity(name.opacity);
        drawLine(painter, QRectF(x, 0, chipNameWidth(m_chip.name, name.selected), height()), m_chip.name,
                 systemFont(11, name.selected ? QFont::Bold : QFont::Medium),
                 (name.selected ? Color::labelColor() : Color::secondaryLabelColor()).resolved(appearance));
        painter.restore();
    }
    // Uses the same blended width as sizeHint, so the badge slides along with the growing chip
    // instead of jumping when the weight changes.
    x += lerp(chipNameWidth(m_chip.name, false), chipNameWidth(m_chip.name, true), t) + 4;
    const QFont countFont = systemFont(10, QFont::DemiBold);
    const QString count = QString::number(m_chip.count);
    const QRectF badge(x, middle - (QFontMetricsF(countFont).height() + 2) / 2, textWidth(count, countFont) + 8,
                       QFontMetricsF(countFont).height() + 2);
    painter.fillPath(continuousRoundedRect(badge, 6),
                     mixColors(QColor(0, 0, 0, int(0.10 * 255)), QColor(255, 255, 255, int(0.25 * 255)), t));
    drawLine(painter, badge, count, countFont,
             mixColors(Color::tertiaryLabelColor().resolved(appearance), Color::labelColor().resolved(appearance), t),
             Qt::AlignHCenter);
}

// The model is made first because the top bar, the card list and the backdrop all use it. The card
// and the backdrop must exist before refresh, which ends by laying them out. The direct call fills
// the shelf at once, without waiting for a change.
PasteShelfView::PasteShelfView(ClipboardManager& manager, const QString& targetAppName, Callbacks callbacks,
                               const PasteShelfServices& services, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_services(services)
    , m_model(new PasteShelfModel(manager, services.clock, targetAppName, std::move(callbacks), this))
{
    setAccessibleName(QStringLiteral("Paste shelf"));
    m_mainCard = new MainCard(this);
    auto* column = new QVBoxLayout(m_mainCard);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeTopBar());
    column->addWidget(new Hairline(m_mainCard));
    m_cardList = new ShelfCardList(*m_model, services, m_mainCard);
    m_cardList->setFixedHeight(kCardListHeight);
    column->addWidget(m_cardList);

    m_backdrop = new Backdrop(*m_model, this);
    m_backdrop->hide();

    connect(m_model, &PasteShelfModel::changed, this, &PasteShelfView::scheduleRefresh);
    refresh();
}

PasteShelfView::~PasteShelfView() = default;

// Builds the row once: search box, board strip, paste target, options and close. The board chips
// are not made here; refreshChips puts them into the strip.
QWidget* PasteShelfView::makeTopBar()
{
    auto* bar = new QWidget(m_mainCard);
    bar->setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);

    auto* box = new SearchBox(bar);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 6, 10, 6);
    boxRow->setSpacing(6);
    boxRow->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 12, Color::tertiaryLabelColor(), box));
    m_search = new QLineEdit(box);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setFont(systemFont(12));
    m_search->setFrame(false);
    m_search->setAccessibleName(QStringLiteral("Search"));
    // The box draws the field's surface. Only the fill is the field's own:
    // its text colours come from the shelf's palette and follow it (a style
    // sheet would fix them at the colours of the moment it was set).
    QPalette searchPalette;
    searchPalette.setBrush(QPalette::Base, Qt::transparent);
    m_search->setPalette(searchPalette);
    // Lets eventFilter offer key presses to the model before the field uses them.
    m_search->installEventFilter(this);
    boxRow->addWidget(m_search, 1);
    auto* clear = new ShelfPillButton(QStringLiteral("xmark.circle.fill"), QString(), box);
    clear->setFont(systemFont(11));
    clear->setPadding(0, 0);
    clear->setColors(Color::tertiaryLabelColor(), Color::clear());
    clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clearSearch = clear;
    boxRow->addWidget(clear);
    // Typing and the clear button share this path: clearing the field changes its text, and that
    // reaches the model here.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_model->setSearchText(text); });
    connect(clear, &QAbstractButton::clicked, this, [this] { m_search->clear(); });
    row->addWidget(box, 0, Qt::AlignVCenter);

    m_strip = new QScrollArea(bar);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row of chips fills the strip when there is room. When the chips need more, the row keeps
    // its minimum width and the strip scrolls, with its bars hidden.
    m_strip->setWidgetResizable(true);
    m_strip->setFocusPolicy(Qt::NoFocus);
    m_strip->viewport()->setAutoFillBackground(false);
    m_strip->setFixedHeight(kTopBarHeight);
    m_strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Made without a parent because the scroll area takes ownership of it in setWidget.
    m_chipRow = new QWidget;
    auto* chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    m_plus = new ShelfPillButton(QStringLiteral("plus"), QString(), m_chipRow);
    m_plus->setFont(systemFont(11, QFont::Bold));
    m_plus->setPadding(8, 5);
    m_plus->setCornerRadius(12);
    m_plus->setColors(Color::secondaryLabelColor(), controlFill(0.6));
    m_plus->setAccessibleName(QStringLiteral("New clip"));
    connect(m_plus, &QAbstractButton::clicked, this, [this] { m_model->openNewCollectionDialog(); });
    // The plus button and the stretch stay at the end of the row. refreshChips inserts from
    // position 0, so the button always follows the last chip.
    chips->addWidget(m_plus);
    chips->addStretch();
    // This call turns on the row's background filling, so the line that turns it off has to come
    // after it.
    m_strip->setWidget(m_chipRow);
    // The chips sit on the card's material: the scroll area fills the row it
    // is given unless told not to.
    m_chipRow->setAutoFillBackground(false);
    // The strip alone has a stretch factor and takes the width the fixed items leave.
    row->addWidget(m_strip, 1);

    row->addWidget(new PasteTargetPill(m_model->targetAppName(), bar), 0, Qt::AlignVCenter);

    m_options = circleButton(QStringLiteral("ellipsis"), 13, Color::secondaryLabelColor(),
                             QStringLiteral("More options"), bar);
    connect(m_options, &QAbstractButton::clicked, this, [this] {
        // A new menu is made for each click and deletes itself when closed, so the Incognito
        // entry's wording always matches the current mode.
        QMenu* menu = makeOptionsMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(menuPosition(menu, m_options));
    });
    row->addWidget(m_options, 0, Qt::AlignVCenter);

    m_close = circleButton(QStringLiteral("xmark"), 11, Color::tertiaryLabelColor(), QStringLiteral("Close"), bar);
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_model->close(); });
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    return bar;
}

QWidget* PasteShelfView::mainCard() const
{
    return m_mainCard;
}

QWidget* PasteShelfView::backdrop() const
{
    return m_backdrop;
}

QList<ShelfBoardChipButton*> PasteShelfView::boardChipButtons() const
{
    return m_chips;
}

// The view is the menu's parent, so a caller that shows it once should have it deleted on closing,
// or menus pile up until the shelf goes.
QMenu* PasteShelfView::makeOptionsMenu()
{
    auto* menu = new QMenu(this);
    const QColor tint = Color::labelColor().resolved(this);
    for (const ShelfMenuEntry& entry : m_model->optionsMenuEntries()) {
        if (entry.action == ShelfMenuEntry::Action::divider) {
            menu->addSeparator();
            continue;
        }
        // The icon is drawn in the colour and pixel ratio of this moment, which suits a menu made
        // afresh for each showing.
        const QIcon icon(IconRegistry::pixmap(entry.symbol, 16, tint, devicePixelRatioF()));
        const ShelfMenuEntry::Action action = entry.action;
        QAction* item = menu->addAction(icon, entry.title, this, [this, action] { m_model->trigger(action); });
        if (entry.destructive)
            item->setProperty("destructive", true);
    }
    return menu;
}

// However many changes arrive in one turn, one refresh follows. It uses the transition recorded
// last, as the model keeps only one.
void PasteShelfView::scheduleRefresh()
{
    // Changes arrive from inside the cards' and menus' own actions: the
    // widgets follow at the next turn of the event loop.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // refreshNow may have done the work in the meantime. The timer still fires then, but finds
        // the flag down and leaves the widgets alone.
        if (m_refreshPending)
            refresh();
    });
}

// Brings the widgets up to date without waiting for the event loop, and does nothing when no
// change is pending.
void PasteShelfView::refreshNow()
{
    if (m_refreshPending)
        refresh();
}

void PasteShelfView::refresh()
{
    // Lowered before any work, so a change made during this refresh schedules another one instead
    // of being lost.
    m_refreshPending = false;
    // Taken once and shared by all the parts below. Taking it resets the model to none, so the
    // same animation is not run again by the next refresh.
    const ShelfTransition transition = m_model->takeTransition();
    const Animation timing = shelfAnimation(transition, reduceMotionNow());
    // Written only when different: setText moves the cursor to the end, which would disturb
    // someone typing in the middle of the text.
    if (m_search->text() != m_model->searchText())
        m_search->setText(m_model->searchText());
    m_clearSearch->setVisible(!m_model->searchText().isEmpty());
    refreshChips(timing);
    // Only a change of board brings its cards in with the animation.
    m_cardList->reload(transition == ShelfTransition::boardChange ? timing : AnimationTimings::none());
    refreshOverlays(timing);
}

// Does as little as the change allows: equal chips cost nothing, the same boards in the same order
// keep their buttons, and any other list rebuilds them all. A new count, name or colour therefore
// updates in place, while an added, removed or moved board does not.
void PasteShelfView::refreshChips(const Animation& timing)
{
    const QList<ShelfBoardChip> chips = m_model->boardChips();
    if (chips == m_shownChips)
        return;
    const auto ids = [](const QList<ShelfBoardChip>& list) {
        QList<std::optional<QUuid>> result;
        for (const ShelfBoardChip& chip : list)
            result.append(chip.id);
        return result;
    };
    const bool sameBoards = ids(chips) == ids(m_shownChips);
    // m_shownChips and m_chips run in parallel, one button for each chip at the same index; the
    // update in place relies on it.
    m_shownChips = chips;
    if (sameBoards) {
        // The same boards: the chips stay and move to their new look.
        for (qsizetype i = 0; i < chips.size(); ++i)
            m_chips[i]->setChip(chips[i], timing);
        return;
    }
    auto* row = static_cast<QHBoxLayout*>(m_chipRow->layout());
    for (ShelfBoardChipButton* button : std::as_const(m_chips)) {
        // Hidden at once so that the layout gives it no room, but deleted later, because the
        // refresh may have been set off by that button's own click.
        button->hide();
        button->deleteLater();
    }
    m_chips.clear();
    int position = 0;
    for (const ShelfBoardChip& chip : chips) {
        auto* button = new ShelfBoardChipButton(chip, m_chipRow);
        // Copied for the click handler, which outlives the loop's reference to the chip. No id
        // stands for the whole clipboard.
        const std::optional<QUuid> id = chip.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_model->selectCollection(id); });
        row->insertWidget(position++, button, 0, Qt::AlignVCenter);
        m_chips.append(button);
    }
}

// Compares what the model wants open with the cards that exist and makes, replaces or dismisses
// them. An overlay animates only when it opens or closes; a preview that moves to another clip is
// swapped without an entrance.
void PasteShelfView::refreshOverlays(const Animation& timing)
{
    // Empty when the preview is switched off, and also when no clip is selected, so both cases
    // lead to the same exit below.
    const std::optional<ClipboardItem> selected = m_model->isPreviewShown() ? m_model->selectedItem() : std::nullopt;
    if (m_preview && !selected) {
        dismiss(m_preview, timing, m_leavingPreviews);
        // The leaving list holds the card from here on. With the pointer cleared, a preview opened
        // during the exit gets a card of its own.
        m_preview = nullptr;
    } else if (m_preview && m_preview->item() != *selected) {
        // An open preview follows the selection at once.
        m_preview->hide();
        m_preview->deleteLater();
        m_preview = makePreview(*selected);
    } else if (selected && !m_preview) {
        m_preview = makePreview(*selected);
        static_cast<ShelfOverlayEffect*>(m_preview->graphicsEffect())->enter(timing);
    }

    const bool dialog = m_model->showNewCollectionDialog();
    if (dialog && !m_dialog) {
        m_dialog = new NewPinboardDialog(*m_model, this);
        m_dialog->show();
        static_cast<ShelfOverlayEffect*>(m_dialog->graphicsEffect())->enter(timing);
        m_backdrop->appear(timing);
    } else if (!dialog && m_dialog) {
        dismiss(m_dialog, timing, m_leavingDialogs);
        m_dialog = nullptr;
        m_backdrop->disappear(timing);
    }
    if (m_dialog)
        m_dialog->refresh();
    // Comes last, because new cards have no place yet and raising them settles what lies over
    // what.
    layoutOverlays();
}

// The clip is copied into the callbacks, so the buttons act on the clip this card shows even if
// the selection has moved since. The card is shown here but gets its place only from
// layoutOverlays.
ShelfPreviewCard* PasteShelfView::makePreview(const ClipboardItem& item)
{
    ShelfPreviewCard::Callbacks callbacks;
    callbacks.onClose = [this] { m_model->closePreview(); };
    callbacks.onPaste = [this, item] { m_model->paste(item); };
    callbacks.onCopy = [this, item] {
        m_manager.copyToPasteboard(item, false);
        // Only asks the model to close; the card itself is dismissed by the refresh that follows,
        // so it is still alive when this callback returns.
        m_model->closePreview();
    };
    auto* preview = new ShelfPreviewCard(item, m_manager, m_model->targetAppName(), callbacks, m_services, this);
    preview->show();
    return preview;
}

// Takes every running animation of the shelf to its end at once: chips, cards, scrolling, open and
// leaving overlays, and the backdrop.
void PasteShelfView::finishTransitions()
{
    for (ShelfBoardChipButton* chip : std::as_const(m_chips))
        chip->finishTransition();
    for (PasteCardView* card : m_cardList->cards()) {
        card->opacity().finish();
        card->lookTransition().finish();
    }
    m_cardList->finishScrolling();
    // Copies: a finished exit takes its card out of the lists' reach.
    const QList<QPointer<QWidget>> leaving = m_leavingPreviews + m_leavingDialogs;
    // Either pointer may be null, as the preview and the dialog open independently of each other.
    for (QWidget* card : {static_cast<QWidget*>(m_preview), static_cast<QWidget*>(m_dialog)}) {
        if (card)
            static_cast<ShelfOverlayEffect*>(card->graphicsEffect())->finish();
    }
    for (const QPointer<QWidget>& card : leaving) {
        // Finishing an exit hides its card and marks it for deletion; the entries in the member
        // lists are cleared by the next layoutOverlays.
        if (card)
            static_cast<ShelfOverlayEffect*>(card->graphicsEffect())->finish();
    }
    m_backdrop->finish();
}

// Lists the cards still seen on their way out. A card whose exit has ended may stay in the lists
// until the next layout, so it is left out here.
QList<QWidget*> PasteShelfView::leavingOverlays() const
{
    QList<QWidget*> cards;
    for (const QList<QPointer<QWidget>>* list : {&m_leavingPreviews, &m_leavingDialogs}) {
        for (const QPointer<QWidget>& card : *list) {
            if (card && card->isVisible())
                cards.append(card);
        }
    }
    return cards;
}

// Raising order decides the stacking, from the bottom: main card, leaving previews, preview,
// backdrop, leaving dialogs, dialog. The backdrop thus covers a preview but not the dialog, and a
// new dialog lies over one that is leaving.
void PasteShelfView::layoutOverlays()
{
    const int width = this->width();
    const int height = this->height();
    const int cardHeight = kTopBarHeight + 1 + kCardListHeight;
    // The card sits at the bottom and gives up height when the window is too low. With a margin of
    // 12, a window 700 high puts its top at 419 at the full 269; one 200 high puts it at 0 with
    // 188.
    m_mainCard->setGeometry(kSideMargin, std::max(0, height - bottomMargin() - cardHeight),
                            std::max(0, width - 2 * kSideMargin),
                            std::min(cardHeight, std::max(0, height - bottomMargin())));
    // Drops cards that are deleted or have finished their exit. isHidden is true only after a
    // card's own hide, so a shelf that is not on screen does not lose cards that are still
    // leaving.
    const auto prune = [](QList<QPointer<QWidget>>& list) {
        list.removeIf([](const QPointer<QWidget>& card) { return card.isNull() || card->isHidden(); });
    };
    prune(m_leavingPreviews);
    prune(m_leavingDialogs);
    for (const QPointer<QWidget>& card : std::as_const(m_leavingPreviews))
        card->raise();
    if (m_preview) {
        // Over the card list, inside the panel: a preview below the panel's
        // edge could never be seen.
        const int natural = m_preview->hasHeightForWidth() ? m_preview->heightForWidth(m_preview->width())
                                                           : m_preview->sizeHint().height();
        // Leaves at least 16 of the window free. With a window 300 high, a margin of 12 and a
        // natural height of 400, the preview gets 284 and starts at 4.
        const int previewHeight = std::min(natural, std::max(0, height - 16));
        m_preview->setGeometry((width - m_preview->width()) / 2, std::max(0, height - bottomMargin() - previewHeight),
                               m_preview->width(), previewHeight);
        m_preview->raise();
    }
    m_backdrop->setGeometry(rect());
    m_backdrop->raise();
    for (const QPointer<QWidget>& card : std::as_const(m_leavingDialogs))
        card->raise();
    if (m_dialog) {
        const int dialogHeight = m_dialog->sizeHint().height();
        // The dialog's lower edge lies 120 above the window's, unless that would bring its top
        // nearer than 8: a dialog 260 high starts at 320 in a window of 700, but at 8 in one of
        // 300.
        m_dialog->setGeometry((width - m_dialog->width()) / 2, std::max(8, height - 120 - dialogHeight),
                              m_dialog->width(), dialogHeight);
        m_dialog->raise();
    }
}

// paintEvent chooses between an opaque and an empty surround by the surface mode, so a change of
// mode needs a repaint. The event still goes on to QWidget.
bool PasteShelfView::event(QEvent* event)
{
    if (event->type() == FloatingPanelWindow::surfaceModeEvent())
        update();
    return QWidget::event(event);
}

void PasteShelfView::paintEvent(QPaintEvent*)
{
    // Without a compositor the strip around the card could not show the
    // desktop through: it takes the card's material at full strength.
    if (!FloatingPanelWindow::drawsOpaque(this))
        return;
    QColor base = ultraThinMaterial().resolved(this);
    // The material's colour may let things show through, so its alpha is raised to full before the
    // fill.
    base.setAlpha(255);
    QPainter(this).fillRect(rect(), base);
}

void PasteShelfView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The overlays are placed by hand, not by a layout, so each new size has to be worked out
    // here.
    layoutOverlays();
}

// Each showing starts with the first card selected; the model emits nothing when it already is.
void PasteShelfView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model->appear();
}

bool PasteShelfView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        // The model sees the key first, and true keeps it from the field. Keys it does not handle,
        // such as letters and Backspace, go on to the field, as does Return when no clip is
        // selected.
        if (m_model->handleSearchFieldKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pindra
