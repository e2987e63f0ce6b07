#pragma once

#include "search/SearchQuery.h"
#include "search/views/SearchViewModel.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace pindra {

class Transition;

using SuggestionPick = std::function<void(const SearchToken&)>;

// A horizontal, scrolling row of the host's suggestions in list order; the
// first (the Tab target) is tinted and shows the Tab key. A click hands the
// item's token to the host, which edits the query.
class SearchSuggestionBar : public QWidget {
    Q_OBJECT

public:
    SearchSuggestionBar(const QList<SearchToken>& suggestions, SuggestionPick onPick,
                        AppIconLookup appIcons = themeAppIcon, QWidget* parent = nullptr);

    // The host's new list; the items are built again.
    void setSuggestions(const QList<SearchToken>& suggestions);
    QList<SearchToken> suggestions() const { return m_suggestions; }
    // The item buttons, in list order.
    QList<QAbstractButton*> items() const { return m_items; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    // Each time the host shows the bar it moves in from the top and fades in.
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    Transition* m_appear;
    QList<SearchToken> m_suggestions;
    SuggestionPick m_onPick;
    AppIconLookup m_appIcons;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    QList<QAbstractButton*> m_items;
};

// The dashboard's drop-down card of suggestions under the heading
// "Filter by", one row each in list order; the first row stays tinted
// (the Tab target) while another is hovered.
class SearchSuggestionMenu : public QWidget {
    Q_OBJECT

public:
    SearchSuggestionMenu(const QList<SearchToken>& suggestions, SuggestionPick onPick,
                         AppIconLookup appIcons = themeAppIcon, QWidget* parent = nullptr);

    void setSuggestions(const QList<SearchToken>& suggestions);
    QList<SearchToken> suggestions() const { return m_suggestions; }
    // The rows, in list order.
    QList<QAbstractButton*> rows() const { return m_rows; }
    // The card inside the widget (the rest is room for its shadow).
    QRectF cardRect() const;
    // Whether the row at `index` is drawn highlighted.
    bool isRowHighlighted(int index) const;
    // How far it has faded in, 0 to 1. While it fades, each frame blends a
    // picture of the menu kept for as long as what it shows stays the same:
    // the menu lies over the list, which repaints under it on every key.
    void setOpacity(qreal opacity);
    qreal opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Fade;
    // What the menu's picture depends on.
    struct Look {
        QList<SearchToken> suggestions;
        QList<bool> hovered;
        QSize size;
        QString appearance;
        bool operator==(const Look&) const = default;
    };

    void rebuild();
    Look look() const;

    QList<SearchToken> m_suggestions;
    SuggestionPick m_onPick;
    AppIconLookup m_appIcons;
    QVBoxLayout* m_rowsLayout;
    QList<QAbstractButton*> m_rows;
    // What each row shows.
    QList<SuggestionItem> m_rowItems;
    // The card's shadow, blurred once per size and appearance: the menu is
    // drawn again whenever the list under it is, on every key.
    struct KeptShadow {
        QRectF card;
        QString appearance;
        QImage image;
        QPointF origin;
    };
    std::optional<KeptShadow> m_shadow;
    Fade* m_fade = nullptr;
};

} // namespace pindra
