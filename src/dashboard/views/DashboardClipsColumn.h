#pragma once

#include "core/ClipboardCollection.h"
#include "dashboard/DashboardCategory.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class QMenu;
class QVBoxLayout;

namespace pindra {

class DSNavRow;
class MainDashboardModel;

// The Clips column: the clip categories with their counts, then the
// boards with their menus. Pinned and every board take clips dragged onto
// them. It keeps no state: `refresh` shows the model's.
class DashboardClipsColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;
    static const QList<DashboardCategory>& categories();

    explicit DashboardClipsColumn(MainDashboardModel& model, QWidget* parent = nullptr);

    void refresh();

    DSNavRow* categoryRow(DashboardCategory category) const { return m_categoryRows.value(category); }
    DSNavRow* boardRow(const QUuid& boardID) const { return m_boardRows.value(boardID); }
    QWidget* emptyHint() const { return m_emptyHint; }
    QWidget* helpButton() const { return m_help; }
    QWidget* newBoardButton() const { return m_newBoard; }
    // The board menu as the row's context menu shows it.
    QMenu* makeBoardMenu(const ClipboardCollection& board, QWidget* parent);

Q_SIGNALS:
    // A row is about to change the section or board; the change animates.
    void navigating();

private:
    void rebuildBoardRows();
    // The stored board with this id.
    ClipboardCollection boardWithID(const QUuid& id) const;

    MainDashboardModel& m_model;
    QHash<DashboardCategory, DSNavRow*> m_categoryRows;
    QHash<QUuid, DSNavRow*> m_boardRows;
    QList<QUuid> m_boardOrder;
    QVBoxLayout* m_boardsLayout = nullptr;
    QWidget* m_emptyHint = nullptr;
    QWidget* m_help = nullptr;
    QWidget* m_newBoard = nullptr;
};

} // namespace pindra
