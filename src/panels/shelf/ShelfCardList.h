#pragma once

#include "core/ClipboardItem.h"
#include "panels/shelf/PasteShelfServices.h"
#include "ui/DesignTokens.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QVariantAnimation>

namespace pindra {

class PasteCardView;
class PasteShelfModel;

// Geometry of the row of cards: where each card stands along the row.
struct ShelfCardRow {
    static constexpr int kSpacing = 14;
    static constexpr int kPaddingX = 16;
    static constexpr int kPaddingY = 12;

    static int contentWidth(int count);
    static int cardLeft(int index);
    // The indices of cards that meet [left, left + width), clamped to the list.
    static std::pair<int, int> visibleRange(int count, int left, int width);
    // The scroll offset that centres the card in a viewport of `width`.
    static int centringOffset(int index, int count, int width);
};

// The shelf's horizontal row of clip cards with its empty state. Only the
// cards in view are built. It takes the keyboard focus and runs the shelf's
// card-list key table.
class ShelfCardList : public QAbstractScrollArea {
    Q_OBJECT
public:
    ShelfCardList(PasteShelfModel& model, const PasteShelfServices& services, QWidget* parent = nullptr);

    // Reads the shelf's list again; cards that come with it fade in with
    // `timing`.
    void reload(const Animation& timing = {});
    // Brings the card to the centre with an ease-out of 0.15 s.
    void scrollToCard(int index, bool animated = true);
    // Ends a running scroll at its target.
    void finishScrolling();
    const QList<ClipboardItem>& items() const { return m_items; }
    // The cards built now, by index.
    const QHash<int, PasteCardView*>& cards() const { return m_cards; }
    PasteCardView* cardAt(int index) const { return m_cards.value(index); }
    bool showsEmptyState() const { return m_items.isEmpty(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Places the cards in view; new ones fade in with `timing`.
    void layoutCards(const Animation& timing = {});
    void updateScrollRange();

    PasteShelfModel& m_model;
    const PasteShelfServices& m_services;
    QList<ClipboardItem> m_items;
    QHash<int, PasteCardView*> m_cards;
    QVariantAnimation m_scroll;
};

} // namespace pindra
