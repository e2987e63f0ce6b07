#pragma once

#include "core/ClipboardItem.h"
#include "search/views/SearchViewModel.h"

#include <QAbstractItemDelegate>
#include <QHash>
#include <QIcon>
#include <QPixmap>

#include <functional>
#include <optional>

namespace pindra {

class ClipboardManager;
class Clock;

// The small controls drawn on a row or card, which a click may hit.
enum class ClipListPart { none, checkbox, hoverButton, moreButton, showButton };

// What a row or card shows besides its clip.
struct ClipPaintState {
    bool grid = false;
    bool selected = false;
    bool checked = false;
    // Some clip is in the multi-selection: every checkbox shows.
    bool multiSelectionActive = false;
    bool hovering = false;
    // How far the hover look has come in (0 to 1): the pointer's arrival and
    // departure fade the row's fill and lift the card.
    qreal hoverAmount = 0;
    ClipListPart hoveredPart = ClipListPart::none;
    // How far a row's selected look has come in (0 to 1) while it fades;
    // none: all the way, as `selected` and `checked` say.
    std::optional<qreal> selectionAmount;
    bool inTrash = false;
    // No clip is open in the detail column: rows show Source and Size.
    bool wideColumns = true;
    bool masked = false;
    bool operator==(const ClipPaintState&) const = default;
};

// A line of a row as it is drawn: its text cut to the width, and how wide
// that is.
struct FittedLine {
    QString text;
    qreal advance = 0;
    bool operator==(const FittedLine&) const = default;
};

// Draws the clips of the dashboard's list: a row of columns in list mode, a
// card with a preview by kind in grid mode, and the headers between them.
// Only what is on screen is drawn; pictures come from the store's caches.
class ClipListDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    struct Services {
        ClipboardManager& manager;
        Clock& clock;
        AppIconLookup appIcons = themeAppIcon;
    };

    explicit ClipListDelegate(Services services, QObject* parent = nullptr);

    // With the flags the model's roles give and the view's hover state.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void paintClip(QPainter& painter, const QRect& rect, const ClipboardItem& item, const ClipPaintState& state,
                   const QWidget* widget) const;
    void paintColumnHeader(QPainter& painter, const QRect& rect, bool wideColumns, const QWidget* widget) const;
    void paintSectionHeader(QPainter& painter, const QRect& rect, const QString& title, qsizetype count,
                            const QWidget* widget) const;

    // Where a control of the row or card in `rect` sits; empty while it is
    // not shown in that state.
    static QRect partRect(ClipListPart part, const QRect& rect, const ClipboardItem& item, const ClipPaintState& state);
    static ClipListPart partAt(const QPoint& point, const QRect& rect, const ClipboardItem& item,
                               const ClipPaintState& state);

    // A list row's cells, left to right; a cell not shown is empty. Source
    // and Size show only with `wideColumns` (no clip open), and a narrow row
    // drops Source, then Size, then the date before its title gets too
    // narrow.
    struct RowCells {
        QRect tile;
        QRect title;
        QRect source;
        QRect date;
        QRect size;
        QRect trailing;
    };
    static RowCells rowCells(const QRect& rect, bool wideColumns);

    // The width of the date column: 96 points, or more where this desktop's
    // font needs it for the longest date text ("Code · Yesterday").
    static int dateColumnWidth();

    // "Select" or "Deselect", "Copy", "Restore", "More actions", "Show".
    static QString partName(ClipListPart part, const ClipPaintState& state);

    // The link preview image a card shows: a media file name, never a path
    // or an address.
    QImage linkImage(const ClipboardItem& item) const;

    // A line of text cut to `width` with an ellipsis (none: as it is), as
    // drawn: kept from one paint to the next, so rows drawn again shape
    // nothing. The fresh one is made anew; the kept lines can be forgotten.
    static FittedLine fittedLine(const QString& text, const QFont& font, qreal width,
                                 Qt::TextElideMode mode = Qt::ElideRight);
    // The same line's text, not measured unless it was before.
    static QString fittedText(const QString& text, const QFont& font, qreal width,
                              Qt::TextElideMode mode = Qt::ElideRight);
    static FittedLine freshFittedLine(const QString& text, const QFont& font, qreal width,
                                      Qt::TextElideMode mode = Qt::ElideRight);
    static void forgetFittedLines();
    // The line drawn in the rectangle as rows draw theirs, centred on it
    // vertically; shaped once and kept with the line.
    static void drawFittedLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                               const QColor& color, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                               Qt::TextElideMode mode = Qt::ElideRight);

private:
    void paintRow(QPainter& painter, const QRect& rect, const ClipboardItem& item, const ClipPaintState& state,
                  const QWidget* widget) const;
    void paintCard(QPainter& painter, const QRect& rect, const ClipboardItem& item, const ClipPaintState& state,
                   const QWidget* widget) const;
    void paintCardPreview(QPainter& painter, const QRectF& area, const ClipboardItem& item,
                          const QString& appearance) const;
    // The preview of a masked card, blurred past reading.
    QImage blurredPreview(const ClipboardItem& item, const QSizeF& size, const QString& appearance, qreal ratio) const;
    void paintThumbnail(QPainter& painter, const QRectF& rect, const ClipboardItem& item,
                        const QString& appearance) const;
    void paintAppIcon(QPainter& painter, const QRectF& rect, const ClipboardItem& item,
                      const QString& appearance) const;
    QIcon appIcon(const ClipboardItem& item) const;
    QIcon fileIcon(const QString& path) const;

    Services m_services;
    mutable QHash<QString, QIcon> m_appIcons;
    mutable QHash<QString, QIcon> m_fileIcons;
};

} // namespace pindra
