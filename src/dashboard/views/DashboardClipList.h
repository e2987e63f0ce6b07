#pragma once

#include "core/ClipboardItem.h"
#include "dashboard/ClipListLayout.h"
#include "dashboard/VisibleClipList.h"
#include "dashboard/views/ClipListDelegate.h"
#include "ui/DesignTokens.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QDate>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QSet>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QMenu;

namespace pindra {

class Clock;
class MainDashboardModel;
struct ShownListEdit;
class PrivacySettings;

// The clips the dashboard lists, grouped by date, as a list model: a row
// costs nothing until it is drawn. Rows are the clips in section order.
// A masked clip's texts are its mask in every role.
class DashboardClipListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ClipRole = Qt::UserRole + 1, SubtitleRole, MaskedRole, SelectedRole, CheckedRole, DateRole };

    // The ids of dragged clips, for drops inside Pindra.
    static inline const QString kClipIDsMimeType = QStringLiteral("application/x-pindra-clip-ids");

    DashboardClipListModel(MainDashboardModel& dashboard, Clock& clock, PrivacySettings* privacy,
                           QObject* parent = nullptr);

    // Takes the dashboard's list again.
    void reload();
    // The clip of a row; rows are in section order.
    const ClipboardItem& item(int row) const;
    // The clips of the rows, read in place: counting them copies nothing.
    class Rows {
    public:
        explicit Rows(const DashboardClipListModel& model)
            : m_model(model)
        {
        }
        qsizetype size() const { return m_model.m_rows.size(); }
        bool isEmpty() const { return size() == 0; }
        const ClipboardItem& at(qsizetype row) const { return m_model.item(int(row)); }
        const ClipboardItem& first() const { return at(0); }

    private:
        const DashboardClipListModel& m_model;
    };
    Rows items() const { return Rows(*this); }
    int rowOf(const QUuid& id) const;
    const QList<ClipSection>& sections() const { return m_sections; }
    QList<qsizetype> sectionSizes() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The ids of the clips the drag carries, and for other applications
    // the content of those that are not masked.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    bool isMasked(const ClipboardItem& item) const;
    // The history's revision the rows' clips are of.
    quint64 shownRevision() const { return m_shownRevision; }
    MainDashboardModel& dashboard() const { return m_dashboard; }
    Clock& clock() const { return m_clock; }

private:
    // Follows a change of the history as it happens: the rows of new clips
    // are inserted and those of clips gone removed when this shows the list
    // the change started from, else the list is taken again whole.
    void followEdit(const ShownListEdit& edit);
    void resetTo(VisibleClips list, quint64 revision);

    MainDashboardModel& m_dashboard;
    Clock& m_clock;
    PrivacySettings* m_privacy;
    VisibleClips m_list;
    QList<ClipSection> m_sections;
    QDate m_sectionsDay; // the day the sections were made on
    // Row -> position in the visible list.
    ClipRows m_rows;
    // The history's revision the rows' clips were last told at.
    quint64 m_shownRevision = 0;
};

// The list body: date sections of rows (list mode) or cards (grid mode),
// drawn by the delegate as they come on screen. A click opens a clip (Shift
// and Ctrl extend the multi-selection), a double click copies it, the
// checkbox ticks it, the hover button copies or restores it, "More actions"
// and a right click open its menu, and the keys move, copy and delete.
// Dragging carries the clip ids, and the content for other applications.
class DashboardClipListView : public QAbstractItemView {
    Q_OBJECT
public:
    // The clip's context menu ("More actions" and the right click share it);
    // none: no menu.
    using ContextMenuFactory = std::function<QMenu*(const ClipboardItem& item, QWidget* parent)>;

    DashboardClipListView(MainDashboardModel& dashboard, DashboardClipListModel* model, ClipListDelegate* delegate,
                          PrivacySettings* privacy, QWidget* parent = nullptr);

    void setContextMenuFactory(ContextMenuFactory factory) { m_menus = std::move(factory); }
    // Follows the dashboard's state: mode, sections, selection; scrolls to a
    // newly selected clip.
    void refresh();

    DashboardClipListModel* clipModel() const { return m_model; }
    ClipListDelegate* clipDelegate() const { return m_delegate; }
    const ClipListGeometry& geometry() const { return m_geometry; }
    // The row's or card's flags as they are drawn now.
    ClipPaintState paintState(int row) const;
    // The item rectangle of a row in the viewport.
    QRect itemRect(int row) const;
    int hoveredRow() const { return m_hovered; }
    // The scroll to the selected clip, as it runs.
    QVariantAnimation& scrollAnimation() { return m_scroll; }
    // The hover fade, as it runs.
    QVariantAnimation& hoverAnimation() { return m_hoverFade; }
    // The fade of rows into and out of the selected look, as it runs.
    QVariantAnimation& selectionAnimation() { return m_selectionFade; }
    // The timing of the last change of the selected look.
    const Animation& selectionTiming() const { return m_selectionTiming; }
    // The next change of the selected look comes in the spring, cards too
    // (Select all and Clear); the quick ease-out under reduced motion.
    void springNextSelection() { m_springNextSelection = true; }
    // Rows drawn by the last paint, for tests and the benchmark.
    int paintedRows() const { return m_paintedRows; }

    // The context menu of a row, where the pointer or the keyboard asked.
    void openContextMenu(int row, const QPoint& globalPosition);
    // What a click on a control of the row does: tick, copy or restore,
    // open the menu, show a hidden sensitive clip.
    void activatePart(int row, ClipListPart part);

    // QAbstractItemView
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // The Edit menu's Select All: every listed clip.
    void selectAll() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void doItemsLayout() override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool viewportEvent(QEvent* event) override;

private:
    // What the rows drawn show besides the model's rows and the view's own
    // animations: a refresh that changes none of it draws nothing again.
    struct RowsLook {
        bool grid = false;
        bool wideColumns = true;
        std::optional<QUuid> selected;
        QSet<QUuid> multiSelected;
        bool inTrash = false;
        qint64 minute = 0; // the ages shown
        bool operator==(const RowsLook&) const = default;
    };
    RowsLook rowsLook() const;
    std::optional<RowsLook> m_drawnLook;
    void relayout();
    // What a part of the viewport shows: a row's clip in its look, or a
    // section's header, where it lies on screen. Equal parts draw equal
    // pixels.
    struct DrawnPart {
        QRect rect;
        QUuid clip;
        quint64 revision = 0; // the history's, which the clip's content is of
        ClipPaintState state;
        QString title;
        qsizetype count = -1;
        bool operator==(const DrawnPart&) const = default;
    };
    struct DrawnParts {
        int offset = 0;
        QList<DrawnPart> parts;
    };
    DrawnParts drawnParts() const;
    // A new list of the same size, as each key of a search makes, draws
    // again only the parts that changed: the rows on top often stay.
    std::optional<DrawnParts> m_partsBeforeReset;
    // The base class lays out after a reset and draws the whole viewport
    // again; the reset updated what it changed.
    bool m_resetDrawn = false;
    // Rows came or went: the layout is made again before the next paint.
    bool m_layoutDirty = false;
    void setHovered(int row, ClipListPart part);
    // How far the hover look of a row has come in.
    qreal hoverAmount(int row) const;
    // The clips drawn selected or ticked now.
    QSet<QUuid> highlightedIDs() const;
    // Rows fade into and out of their selected look; cards change at once
    // unless the change comes in the spring.
    void followHighlight();
    qreal selectionAmount(const QUuid& id) const;
    void scrollToSelection(bool animated);
    int modifiersOf(Qt::KeyboardModifiers modifiers) const;

    MainDashboardModel& m_dashboard;
    DashboardClipListModel* m_model;
    ClipListDelegate* m_delegate;
    PrivacySettings* m_privacy;
    ContextMenuFactory m_menus;
    ClipListGeometry m_geometry;
    bool m_grid = false;
    bool m_wideColumns = true;
    std::optional<QUuid> m_shownSelection;
    // The section, board and search the list shows.
    QString m_listKey;
    int m_hovered = -1;
    ClipListPart m_hoveredPart = ClipListPart::none;
    // The row the pointer left, fading out while the new one fades in.
    int m_leftRow = -1;
    QVariantAnimation m_hoverFade;
    // The highlighted clips before and after the last change.
    QSet<QUuid> m_highlightedBefore;
    QSet<QUuid> m_highlighted;
    QVariantAnimation m_selectionFade;
    Animation m_selectionTiming = Animation::dsQuick();
    bool m_springNextSelection = false;
    QPersistentModelIndex m_pressed;
    ClipListPart m_pressedPart = ClipListPart::none;
    QPoint m_pressPosition;
    // The selection as it was before the last click, so the click that
    // begins a double click can be taken back.
    struct Before {
        std::optional<QUuid> selectedItemID;
        QSet<QUuid> selectedItemIDs;
        std::optional<qsizetype> lastClickedIndex;
        QUuid clip;
        QElapsedTimer time;
    };
    std::optional<Before> m_lastClick;
    bool m_keyRepeat = false;
    QVariantAnimation m_scroll;
    int m_paintedRows = 0;
};

} // namespace pindra
