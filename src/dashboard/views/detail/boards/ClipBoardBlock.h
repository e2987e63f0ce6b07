#pragma once

#include "dashboard/views/detail/boards/BoardPickerModel.h"

#include <QAbstractButton>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMenu;

namespace pindra {

class MainDashboardModel;

// The accent "+ Title" button of a section heading ("New Board", "Add Tag").
class SectionAddButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SectionAddButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovering = false;
};

// A section's heading row: its caption (11 points, medium, tertiary) and the
// button at the trailing end.
QHBoxLayout* sectionHeader(const QString& title, SectionAddButton* button, QWidget* parent);

// The pull-down of the Board block: the clip's board (dot and name) or the
// folder and "No board", and the up-down chevron, in a bordered rounded
// rectangle; a click opens the board menu under it.
class BoardPickerButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BoardPickerButton(QWidget* parent = nullptr);

    void setLabel(const BoardPickerLabel& label);
    const BoardPickerLabel& label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardPickerLabel m_label;
};

// Adds the items to `menu`: dividers as separators, the checked item with
// a checkmark; choosing one runs it on the clip.
void addBoardMenuEntries(QMenu& menu, const QList<BoardMenuEntry>& entries, MainDashboardModel& model,
                         const QUuid& clipID);
// The items of the context menu's "Add to Board" submenu for the clip, as
// the store holds it now, added to `menu`.
void fillAddToBoardMenu(QMenu& menu, MainDashboardModel& model, const QUuid& clipID);
// The same as the clip context menu takes it: a filler of its submenu.
std::function<void(QMenu& menu, const ClipboardItem& item)> addToBoardMenuFiller(MainDashboardModel& model);

// The Board block of the detail pane: the heading "Board" with its
// "New Board" button, and the board picker. It follows the store on its
// own, so a choice shows at once.
class ClipBoardBlock : public QWidget {
    Q_OBJECT
public:
    ClipBoardBlock(MainDashboardModel& model, const QUuid& clipID, QWidget* parent = nullptr);

    SectionAddButton* newBoardButton() const { return m_newBoard; }
    BoardPickerButton* picker() const { return m_picker; }
    // The picker's menu as a click opens it (owned by the caller).
    QMenu* makePickerMenu(QWidget* parent = nullptr);

private:
    void refresh();
    void openMenu();

    MainDashboardModel& m_model;
    QUuid m_clipID;
    SectionAddButton* m_newBoard = nullptr;
    BoardPickerButton* m_picker = nullptr;
    QPointer<QMenu> m_menu;
};

// For the detail pane: the Board block of the clip.
// Shaped as the pane's slots take it.
QWidget* makeClipBoardBlock(const ClipboardItem& clip, MainDashboardModel& dashboard);

} // namespace pindra
