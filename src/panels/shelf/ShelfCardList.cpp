/*
 * A horizontally scrolling row of square clip cards that keeps widgets only for the cards in or
 * next to the view. The model's filtered items are copied into the list on reload, and the live
 * cards are keyed by their index in that copy. The hidden horizontal scroll bar holds the row's
 * position: wheel, centring animation and range changes all go through it, and each change of its
 * value lays the cards out again. Pure arithmetic on index, count and width gives the positions,
 * so cards need not exist to be scrolled to. Clicks and keys are handed to the model, which asks
 * for scrolling through a signal.
 */
#include "panels/shelf/ShelfCardList.h"

#include "panels/shelf/PasteCardModel.h"
#include "panels/shelf/PasteCardView.h"
#include "panels/shelf/PasteShelfModel.h"
#include "panels/shelf/ShelfPainting.h"
#include "ui/Transitions.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace pindra {

namespace {

// A card may be running one of its own actions when the list changes under
// it: it goes at the next turn of the event loop.
void retire(PasteCardView* card)
{
    // Deletion waits for the event loop, so hiding now keeps the old card from showing beside its
    // replacement.
    card->hide();
    card->deleteLater();
}

} // namespace

// Three cards take three sides, two gaps and the padding at both ends; an empty row has no width,
// not even padding.
int ShelfCardRow::contentWidth(int count)
{
    if (count <= 0)
        return 0;
    return 2 * kPaddingX + count * PasteCard::kSide + (count - 1) * kSpacing;
}

int ShelfCardRow::cardLeft(int index)
{
    return kPaddingX + index * (PasteCard::kSide + kSpacing);
}

// Both ends are inclusive and may take in a card just outside the view, which costs one widget but
// never leaves a gap. With 5 cards the results stay within 0 to 4. The empty result {0, -1} makes
// a loop from first to last run zero times.
std::pair<int, int> ShelfCardRow::visibleRange(int count, int left, int width)
{
    if (count <= 0 || width <= 0)
        return {0, -1};
    const int step = PasteCard::kSide + kSpacing;
    const int first = std::clamp((left - kPaddingX - PasteCard::kSide) / step, 0, count - 1);
    const int last = std::clamp((left + width - kPaddingX) / step, 0, count - 1);
    return {first, last};
}

// Cards near either end cannot be centred, so the offset stops at 0 or at the furthest scroll
// position. A row that fits the width always gives 0.
int ShelfCardRow::centringOffset(int index, int count, int width)
{
    const int maximum = std::max(0, contentWidth(count) - width);
    const int centre = cardLeft(index) + PasteCard::kSide / 2;
    return std::clamp(centre - width / 2, 0, maximum);
}

ShelfCardList::ShelfCardList(PasteShelfModel& model, const PasteShelfServices& services, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_services(services)
{
    setFrameShape(QFrame::NoFrame);
    // The bars are only hidden; the horizontal one still stores the offset and limits it to its
    // range.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Focusable for its key table; the ring is not drawn.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The cards sit on the shelf's material. No style sheet: it would fix the
    // scroll bars' palette instead of letting them follow the shelf's.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Clips"));
    // The arrow keys' centring: an ease-out of 0.15 s.
    const Animation centring = AnimationTimings::easeOut(0.15);
    m_scroll.setDuration(centring.durationMs);
    m_scroll.setEasingCurve(centring.curve);
    // Setting the bar's value leads to scrollContentsBy, which moves the cards on every animation
    // step.
    connect(&m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { horizontalScrollBar()->setValue(value.toInt()); });
    connect(&m_model, &PasteShelfModel::scrollToCardRequested, this, [this](int index) { scrollToCard(index); });
    reload();
}

void ShelfCardList::reload(const Animation& timing)
{
    m_items = m_model.filteredItems();
    // Cards whose clip moved or left are made again.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        // Cards are keyed by position, so a clip inserted at the front shifts the others and their
        // cards are replaced too.
        if (it.key() >= m_items.size() || m_items.at(it.key()).id != it.value()->item().id) {
            retire(it.value());
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    // The range comes before the layout because a shorter list can pull the scroll value back, and
    // layoutCards reads that value.
    updateScrollRange();
    layoutCards(timing);
    // The empty state is painted on the viewport itself, so it must be repainted when the list
    // becomes empty or gets its first item.
    viewport()->update();
}

void ShelfCardList::updateScrollRange()
{
    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, ShelfCardRow::contentWidth(int(m_items.size())) - width));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(PasteCard::kSide / 2);
}

void ShelfCardList::layoutCards(const Animation& timing)
{
    const int count = int(m_items.size());
    const int offset = horizontalScrollBar()->value();
    const auto [first, last] = ShelfCardRow::visibleRange(count, offset, viewport()->width());
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        // With no items the range is {0, -1}, so every remaining card is retired here.
        if (it.key() < first || it.key() > last) {
            retire(it.value());
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    const int top = std::max(0, (viewport()->height() - PasteCard::kSide) / 2);
    for (int index = first; index <= last; ++index) {
        const ClipboardItem& item = m_items.at(index);
        PasteCardView::Callbacks callbacks;
        // The lambda holds its own copy of the item, so it stays valid after a reload replaces the
        // list.
        callbacks.onSelect = [this, item, index] { m_model.selectAndPaste(item, index); };
        callbacks.onPaste = callbacks.onSelect;
        callbacks.onQuickLook = [this, index] { m_model.toggleQuickLook(index); };
        PasteCardView* card = m_cards.value(index);
        const bool selected = m_model.selectedIndex() == index;
        if (!card) {
            card = new PasteCardView(item, m_model.manager(), selected, m_model.targetAppName(), callbacks, m_services,
                                     viewport());
            m_cards.insert(index, card);
            // A child widget added to a parent that is already visible stays hidden until it is
            // shown.
            card->show();
            if (!AnimationTimings::isInstant(timing))
                card->fadeIn(timing);
        } else {
            // A kept card has the same clip id, but its content, selection or callbacks may be out
            // of date, so all three are set again.
            card->setItem(item);
            card->setSelected(selected);
            card->setCallbacks(callbacks);
        }
        // Positions are computed afresh from the offset rather than shifted by a difference, so
        // repeated layouts cannot drift.
        card->move(ShelfCardRow::cardLeft(index) - offset, top);
    }
}

void ShelfCardList::scrollToCard(int index, bool animated)
{
    const int target = ShelfCardRow::centringOffset(index, int(m_items.size()), viewport()->width());
    // A running animation would go on writing its own values over the new target.
    m_scroll.stop();
    if (!animated) {
        horizontalScrollBar()->setValue(target);
        return;
    }
    m_scroll.setStartValue(horizontalScrollBar()->value());
    m_scroll.setEndValue(target);
    m_scroll.start();
}

void ShelfCardList::finishScrolling()
{
    // Jumping to the end time sends out the final value, so the row lands on its target and the
    // animation stops.
    if (m_scroll.state() == QAbstractAnimation::Running)
        m_scroll.setCurrentTime(m_scroll.duration());
}

QSize ShelfCardList::sizeHint() const
{
    return {600, 220};
}

void ShelfCardList::paintEvent(QPaintEvent*)
{
    if (!m_items.isEmpty())
        return;
    // The empty state: 300 x 190 at the row's leading edge.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    // In a viewport 220 high the box starts at 15; below 190 it stays at the top edge.
    const QRectF box(ShelfCardRow::kPaddingX, std::max(0, (viewport()->height() - 190) / 2), 300, 190);
    const QFont font = systemFont(13, QFont::Medium);
    const qreal symbol = 32 * 1.2;
    // Symbol, gap and text are centred as one block: a text height of 16 gives 38.4 + 8 + 16 =
    // 62.4, starting 31.2 above the box's centre.
    const qreal height = symbol + 8 + QFontMetricsF(font).height();
    const qreal top = box.center().y() - height / 2;
    QColor tertiary = Color::tertiaryLabelColor().resolved(appearance);
    tertiary.setAlphaF(tertiary.alphaF() * 0.5f);
    ShelfPainting::drawSymbol(painter, QPointF(box.center().x(), top + symbol / 2), QStringLiteral("doc.on.clipboard"),
                              32, tertiary);
    ShelfPainting::drawLine(painter, QRectF(box.left(), top + symbol + 8, box.width(), QFontMetricsF(font).height()),
                            m_model.emptyStateText(), font, Color::secondaryLabelColor().resolved(appearance),
                            Qt::AlignHCenter);
}

void ShelfCardList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutCards();
}

// The deltas are not needed, since layoutCards reads the absolute offset. Cards coming into view
// are created here and those leaving it are retired.
void ShelfCardList::scrollContentsBy(int, int)
{
    layoutCards();
}

void ShelfCardList::wheelEvent(QWheelEvent* event)
{
    // A vertical wheel scrolls the row too.
    const QPoint delta = event->angleDelta();
    // The larger axis wins, and a tie goes to the vertical one. A delta of (30, -120) gives -120,
    // which raises the offset by 120 and moves the row towards later cards.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    event->accept();
}

void ShelfCardList::keyPressEvent(QKeyEvent* event)
{
    // The model gets each key first; the base class sees only those it does not handle.
    if (m_model.handleCardListKey(event->key())) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace pindra
