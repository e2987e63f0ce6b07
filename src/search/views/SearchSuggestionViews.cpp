/*
 * Shows a list of search tokens as clickable items, either in a one-line scrolling bar or in a
 * drop-down card with its own shadow. Both widgets store the list, turn it into items with
 * suggestionItems() in rebuild(), and connect each button so that a click passes its token to the
 * host's callback; neither edits a query. The bar makes every button anew for each list, the menu
 * only the rows whose item changed. Once setOpacity() has been called, the menu is drawn through
 * its Fade effect, which compares look() with the one stored beside its kept picture.
 */
#include "search/views/SearchSuggestionViews.h"

#include "search/views/SearchViewWidgets.h"
#include "search/views/SmartSearchField.h"
#include "ui/DSPanel.h"
#include "ui/Painting.h"

#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace pindra {

namespace {

constexpr qreal kCardRadius = 12;

// One item of the bar: icon, label, kind word and, first, the Tab key.
class SuggestionBarItem : public QAbstractButton {
public:
    // Only the first-item flag is kept for painting; the rest goes straight into child widgets. An
    // item therefore never changes, and a new suggestion needs a new button.
    SuggestionBarItem(const SuggestionItem& item, const AppIconLookup& appIcons, QWidget* parent)
        : QAbstractButton(parent)
        , m_isFirst(item.isFirst)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->setSpacing(5);
        layout->addWidget(new SearchTokenIcon(item.token, 13, appIcons, this));
        layout->addWidget(new DSText(item.label, systemFont(11, QFont::DemiBold), Color::labelColor(), this));
        layout->addWidget(new DSText(item.kindName, systemFont(10, QFont::Medium), Color::tertiaryLabelColor(), this));
        if (item.keycap)
            layout->addWidget(new DSKeycap(*item.keycap, this));
        setToolTip(item.helpText);
        setAccessibleName(item.label);
        // A click must not take keyboard focus from the search field: searchFieldKey() ignores
        // every key while the field is unfocused.
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(26);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The width follows the contents, and with the fixed size policy a long label widens the row,
    // which then scrolls, instead of being cut.
    QSize sizeHint() const override { return QSize(layout()->sizeHint().width(), 26); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Paints the background alone; icon, texts and keycap are child widgets, which Qt draws after
    // their parent.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), suggestionBarItemFill(m_isFirst).resolved(this));
    }

private:
    bool m_isFirst;
};

// One row of the menu; highlighted while hovered and when it is the first.
class SuggestionMenuRow : public QAbstractButton {
public:
    SuggestionMenuRow(const SuggestionItem& item, const AppIconLookup& appIcons, QWidget* parent)
        : QAbstractButton(parent)
        , m_isFirst(item.isFirst)
    {
        // 4 points outside the highlight, 10 inside it.
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4 + 10, 0, 4 + 10, 0);
        layout->setSpacing(8);
        layout->addWidget(new SearchTokenIcon(item.token, 16, appIcons, this));
        layout->addWidget(new DSText(item.label, systemFont(13, QFont::Medium), Color::labelColor(), this));
        // Takes up the spare width, which pushes the kind word and the keycap to the right edge.
        layout->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layout->addWidget(new DSText(item.kindName, systemFont(11), Color::tertiaryLabelColor(), this));
        if (item.keycap)
            layout->addWidget(new DSKeycap(*item.keycap, this));
        setAccessibleName(item.label);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Asks the same function as paintEvent(), so the answer cannot drift from what is drawn.
    bool isHighlighted() const { return suggestionMenuRowFill(m_isFirst, m_hovering) != Color::clear(); }
    bool isHovered() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by 4 on both sides to match the layout: in a row 280 wide the highlight is 272
        // wide, and the icon starts 10 inside it.
        fillContinuousRoundedRect(painter, QRectF(rect()).adjusted(4, 0, -4, 0), 8,
                                  suggestionMenuRowFill(m_isFirst, m_hovering).resolved(this));
    }
    void enterEvent(QEnterEvent* event) override
    {
        // Besides the fill, this flag feeds look(), so a change of hover during a fade makes the
        // kept picture out of date.
        m_hovering = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        m_hovering = false;
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    bool m_isFirst;
    bool m_hovering = false;
};

} // namespace

// ---- SearchSuggestionBar ---------------------------------------------------

SearchSuggestionBar::SearchSuggestionBar(const QList<SearchToken>& suggestions, SuggestionPick onPick,
                                         AppIconLookup appIcons, QWidget* parent)
    : QWidget(parent)
    , m_appear(new Transition(this))
    , m_suggestions(suggestions)
    , m_onPick(std::move(onPick))
    , m_appIcons(std::move(appIcons))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* effect = new GrowEffect(m_appear, 1, this);
    effect->setFromHeights(1);
    setGraphicsEffect(effect);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps its own width instead of being squeezed into the viewport; whatever is wider
    // than the viewport can be scrolled to.
    m_scroll->setWidgetResizable(false);
    // The row lies on the host's own background.
    QPalette clear = m_scroll->palette();
    // The row inherits these colours. QScrollArea::setWidget() turns on background filling for its
    // widget, and with a transparent Window colour that fill shows nothing.
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    // Resizes the row whenever buttons come or go. The scroll area does not do it, as its widget
    // is not resizable.
    m_rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    // The row was made without a parent; from here the scroll area owns it.
    m_scroll->setWidget(m_row);
    layout->addWidget(m_scroll);
    setFixedHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild();
}

void SearchSuggestionBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Only a show made by the program plays the entrance.
    if (!event->spontaneous())
        m_appear->start(Animation::dsResponsive());
}

void SearchSuggestionBar::setSuggestions(const QList<SearchToken>& suggestions)
{
    m_suggestions = suggestions;
    rebuild();
}

void SearchSuggestionBar::rebuild()
{
    for (QAbstractButton* item : std::as_const(m_items)) {
        // Later: the click that led here may still be on its way out of it.
        m_rowLayout->removeWidget(item);
        // Deletion waits for the event loop, so without hiding it the old button would stay
        // visible among the new ones until then.
        item->hide();
        item->deleteLater();
    }
    m_items.clear();
    for (const SuggestionItem& item : suggestionItems(m_suggestions)) {
        auto* button = new SuggestionBarItem(item, m_appIcons, m_row);
        // Copied for the handler, which runs long after this temporary list of items is gone.
        const SearchToken token = item.token;
        connect(button, &QAbstractButton::clicked, this, [this, token] {
            // The host may pass no callback, and calling an empty std::function throws.
            if (m_onPick)
                m_onPick(token);
        });
        m_rowLayout->addWidget(button);
        // A child added to a parent already on screen starts out hidden, and layouts leave hidden
        // widgets out of their size.
        button->show();
        m_items.append(button);
    }
}

// ---- SearchSuggestionMenu --------------------------------------------------

// Blends the menu as QGraphicsOpacityEffect does, pixel for pixel, but from
// a picture kept across the frames of a fade: Qt's effect draws a widget
// again offscreen, children and all, each time anything under it repaints.
class SearchSuggestionMenu::Fade : public QGraphicsEffect {
public:
    explicit Fade(SearchSuggestionMenu* menu)
        : QGraphicsEffect(menu)
        , m_menu(menu)
    {
    }

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity)
    {
        // Values beyond the ends count as the ends: 1.04 becomes 1, which then takes the opaque
        // path in draw().
        opacity = std::clamp<qreal>(opacity, 0, 1);
        if (qFuzzyCompare(m_opacity, opacity))
            return;
        m_opacity = opacity;
        // At rest, in place or gone, the picture is let go.
        if (isOpaque() || qFuzzyIsNull(m_opacity))
            m_kept.reset();
        update();
    }

protected:
    // Draws nothing at 0 and the live widget at 1. Only in between does it blend a picture,
    // reusing the kept one if look, pixel ratio and subpixel position all match, and otherwise
    // rendering the menu again.
    void draw(QPainter* painter) override
    {
        if (qFuzzyIsNull(m_opacity))
            return;
        if (isOpaque()) {
            drawSource(painter);
            return;
        }
        const QTransform device = painter->worldTransform();
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        // Under a pure translation the pixels depend on the position only through its fraction.
        // Scaling or rotation would change them in ways the stored values do not record, so no
        // picture is kept then.
        const bool keeps = device.type() <= QTransform::TxTranslate;
        const Look look = m_menu->look();
        QPoint offset;
        QPixmap picture;
        if (keeps && m_kept && m_kept->look == look && m_kept->ratio == ratio && m_kept->fraction == fraction(device)) {
            picture = m_kept->picture;
            // Moving by whole pixels reuses the picture. Kept at x 100.5 with its left edge at
            // 100, it has shift 0; at x 140.5 the fraction is still 0.5 and it is drawn at 140.
            offset = whole(device) + m_kept->shift;
        } else {
            picture = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
            if (keeps)
                m_kept = Kept{look, ratio, fraction(device), picture, offset - whole(device)};
            else
                m_kept.reset();
        }
        if (picture.isNull())
            return;
        painter->save();
        painter->setOpacity(m_opacity);
        // The offset is already in device coordinates; with the transform left in place the menu's
        // position would be added twice.
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    struct Kept {
        Look look;
        qreal ratio;
        QPointF fraction;
        QPixmap picture;
        // From the whole-pixel position of the menu to the picture's top left corner.
        QPoint shift;
    };

    bool isOpaque() const { return qFuzzyIsNull(m_opacity - 1); }
    // Floor, not truncation, keeps the fraction from 0 up to 1 left of the origin too: -0.25
    // splits into -1 and 0.75.
    static QPoint whole(const QTransform& device) { return QPoint(qFloor(device.dx()), qFloor(device.dy())); }
    static QPointF fraction(const QTransform& device)
    {
        return QPointF(device.dx() - qFloor(device.dx()), device.dy() - qFloor(device.dy()));
    }

    SearchSuggestionMenu* m_menu;
    qreal m_opacity = 1;
    std::optional<Kept> m_kept;
};

SearchSuggestionMenu::SearchSuggestionMenu(const QList<SearchToken>& suggestions, SuggestionPick onPick,
                                           AppIconLookup appIcons, QWidget* parent)
    : QWidget(parent)
    , m_suggestions(suggestions)
    , m_onPick(std::move(onPick))
    , m_appIcons(std::move(appIcons))
{
    const QMargins room = shadowMargins(suggestionMenuShadow());
    auto* layout = new QVBoxLayout(this);
    // The margins equal to the shadow's lie outside the card. The extra 5 lie inside it, as space
    // below the last row, because cardRect() takes off the shadow's margins alone.
    layout->setContentsMargins(room.left(), room.top(), room.right(), room.bottom() + 5);
    layout->setSpacing(1);
    // The menu always has the size its contents ask for, so it grows and shrinks with its rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = new DSText(suggestionMenuHeading, systemFont(10, QFont::Medium), Color::tertiaryLabelColor(), this);
    auto* headingBox = new QWidget(this);
    auto* headingLayout = new QHBoxLayout(headingBox);
    headingLayout->setContentsMargins(10, 8, 10, 2);
    headingLayout->addWidget(heading);
    headingLayout->addStretch(1);
    headingBox->setFixedWidth(suggestionMenuWidth);
    layout->addWidget(headingBox);

    // The rows have a layout of their own, apart from the heading, so an index in m_rows is also
    // the index in m_rowsLayout.
    auto* rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(1);
    rows->setFixedWidth(suggestionMenuWidth);
    layout->addWidget(rows);
    rebuild();
}

QRectF SearchSuggestionMenu::cardRect() const
{
    return QRectF(rect()).marginsRemoved(shadowMargins(suggestionMenuShadow()).toMarginsF());
}

bool SearchSuggestionMenu::isRowHighlighted(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return false;
    // The cast holds because rebuild() puts nothing but SuggestionMenuRow objects into m_rows.
    return static_cast<SuggestionMenuRow*>(m_rows.at(index))->isHighlighted();
}

void SearchSuggestionMenu::setOpacity(qreal opacity)
{
    // Made on the first call, so a menu that is never faded is painted without an effect. The
    // widget owns it from then on.
    if (m_fade == nullptr) {
        m_fade = new Fade(this);
        setGraphicsEffect(m_fade);
    }
    m_fade->setOpacity(opacity);
}

qreal SearchSuggestionMenu::opacity() const
{
    return m_fade != nullptr ? m_fade->opacity() : 1.0;
}

// Whatever else comes to influence the menu's drawing has to be added to Look, or a fade would go
// on showing an outdated picture.
SearchSuggestionMenu::Look SearchSuggestionMenu::look() const
{
    Look look{m_suggestions, {}, size(), appearanceName(this)};
    for (const QAbstractButton* row : m_rows)
        look.hovered.append(static_cast<const SuggestionMenuRow*>(row)->isHovered());
    return look;
}

void SearchSuggestionMenu::setSuggestions(const QList<SearchToken>& suggestions)
{
    m_suggestions = suggestions;
    rebuild();
}

// Goes index by index. From A, B, C to A, C the last row is dropped, A stays, and B's row is
// replaced by a new one for C.
void SearchSuggestionMenu::rebuild()
{
    // Each key asks again: a row that shows the same item stays, only the
    // others are made anew.
    const QList<SuggestionItem> items = suggestionItems(m_suggestions);
    // m_rows, m_rowItems and the layout must stay in step, so a row leaves all three together.
    const auto drop = [this](qsizetype index) {
        QAbstractButton* row = m_rows.takeAt(index);
        m_rowItems.removeAt(index);
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    };
    while (m_rows.size() > items.size())
        drop(m_rows.size() - 1);
    for (qsizetype index = 0; index < items.size(); ++index) {
        const SuggestionItem& item = items[index];
        if (index < m_rows.size()) {
            // The comparison covers the token, so a kept row's click handler is still right, and
            // isFirst, so an item that moves up to first place gets a new row with the keycap.
            if (m_rowItems[index] == item)
                continue;
            drop(index);
        }
        auto* row = new SuggestionMenuRow(item, m_appIcons, m_rowsLayout->parentWidget());
        const SearchToken token = item.token;
        connect(row, &QAbstractButton::clicked, this, [this, token] {
            if (m_onPick)
                m_onPick(token);
        });
        m_rowsLayout->insertWidget(int(index), row);
        row->show();
        m_rows.insert(index, row);
        m_rowItems.insert(index, item);
    }
    // Rows only taken away change no child's visibility: the card is sized
    // again here, as the host reads its size next.
    m_rowsLayout->parentWidget()->updateGeometry();
    if (QLayout* card = layout())
        card->activate();
}

// Lays down shadow, fill and outline in that order; the heading and rows are child widgets and
// come on top.
void SearchSuggestionMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF card = cardRect();
    const QPainterPath shape = continuousRoundedRect(card, kCardRadius);
    if (!m_shadow || m_shadow->card != card || m_shadow->appearance != appearance) {
        m_shadow = KeptShadow{card, appearance, {}, {}};
        // Blurred at the least size that shows the corners, and stretched:
        // the card's height changes with its rows as the user types.
        m_shadow->image = roundedRectShadowImage(card.size().toSize(), kCardRadius, suggestionMenuShadow(), appearance,
                                                 &m_shadow->origin);
        // Moves the origin from the card's coordinates to the widget's.
        m_shadow->origin += card.topLeft();
    }
    if (!m_shadow->image.isNull())
        painter.drawImage(m_shadow->origin, m_shadow->image);
    painter.fillPath(shape, suggestionMenuFill().resolved(appearance));
    // A pen straddles its path, so the path is inset by half the width, 0.4, to keep the line
    // inside the card. The radius shrinks alike, from 12 to 11.6, and the curves stay parallel.
    const qreal width = 0.8;
    painter.strokePath(
        continuousRoundedRect(card.adjusted(width / 2, width / 2, -width / 2, -width / 2), kCardRadius - width / 2),
        QPen(suggestionMenuStroke().resolved(appearance), width));
}

} // namespace pindra
