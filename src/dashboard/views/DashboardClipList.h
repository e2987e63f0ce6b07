#pragma once

#include "core/ClipboardItem.h"
#include "platform/Date.h"
#include "ui/DesignTokens.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

namespace pindra {

class MainDashboardModel;
class PrivacySettings;

// The clips the dashboard lists, in its order, as a list model: a row
// costs nothing until it is drawn. Drags carry the clips' ids as text.
class DashboardClipListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ClipRole = Qt::UserRole + 1, SubtitleRole, MaskedRole, SelectedRole, CheckedRole };

    DashboardClipListModel(MainDashboardModel& dashboard, PrivacySettings* privacy, QObject* parent = nullptr);

    // Takes the dashboard's list again.
    void reload();
    const QList<ClipboardItem>& items() const { return m_items; }
    int rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    bool isMasked(const ClipboardItem& item) const;

private:
    MainDashboardModel& m_dashboard;
    PrivacySettings* m_privacy;
    QList<ClipboardItem> m_items;
};

// Draws one clip: its kind in a tinted tile, its title and, below, its kind,
// a fact about it and its age; a star when pinned.
class DashboardClipDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    using Stand = std::function<Date()>;

    explicit DashboardClipDelegate(Stand now, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Stand m_now;
};

// The list itself: a click opens the clip (Shift and Ctrl extend the
// selection), a double click copies it, and the list's keys move, copy and
// delete.
class DashboardClipListView : public QListView {
    Q_OBJECT
public:
    DashboardClipListView(MainDashboardModel& dashboard, DashboardClipListModel* model, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    MainDashboardModel& m_dashboard;
    DashboardClipListModel* m_model;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPosition;
};

// Kind colours of the dashboard's tiles.
Color clipKindColor(ClipboardType type);
QString clipKindSymbol(ClipboardType type);

} // namespace pindra
