#pragma once

#include "paste/CombineSheetModel.h"

#include <QDialog>
#include <QList>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QGridLayout;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;

namespace pindra {

class AnimatedValue;
class DSButton;
class DSSegmented;
class DSText;

// The sheet that pastes several clips as a stack or merges them into one
// text to paste, copy or keep: the order on the left, the separator on the
// right. Closing it (Cancel, a paste, Save as Clip) accepts or rejects the
// dialog; the owner presents it.
class CombineSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 500;
    static constexpr int kOrderWidth = 250;

    CombineSheet(CombineSheetModel::Dependencies deps, QList<QUuid> itemIDs, CombineSheetModel::Mode mode,
                 QWidget* parent = nullptr);

    CombineSheetModel& model() { return m_model; }

    // Parts, for tests.
    DSSegmented* modeControl() const { return m_mode; }
    QListWidget* orderList() const { return m_list; }
    QList<QAbstractButton*> stackRows() const { return m_stackRows; }
    QList<QAbstractButton*> mergeChips() const { return m_chips; }
    QPlainTextEdit* preview() const { return m_preview; }
    bool previewIsMasked() const;
    // The settling of an animated change (reverse, leave out, merge choice,
    // Copy); none when idle.
    bool isSettling() const;
    // The next change settles in with the sheet's spring (a quick ease-out
    // under reduced motion).
    void animateNextChange();
    DSButton* cancelButton() const { return m_cancel; }
    DSButton* pasteButton() const { return m_paste; }
    DSButton* copyButton() const { return m_copy; }
    DSButton* saveButton() const { return m_save; }
    DSButton* reverseButton() const { return m_reverse; }
    // The leave-out button of the current row (else the first); -1 for an
    // empty list.
    QAbstractButton* leaveOutButton() const { return m_leaveOut; }
    int leaveOutRow() const;
    // Leaves the clip of the list's `row` out, as its minus does; the clip
    // after it becomes current.
    void leaveOutAt(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildOrderColumn();
    QWidget* buildSeparatorColumn();
    QWidget* buildFooter();
    void refresh();
    void refreshList();
    void rowsMoved(int from, int to);
    void placeLeaveOut();

    CombineSheetModel m_model;
    DSText* m_title = nullptr;
    DSText* m_subtitle = nullptr;
    DSSegmented* m_mode = nullptr;
    DSButton* m_reverse = nullptr;
    QListWidget* m_list = nullptr;
    QAbstractButton* m_leaveOut = nullptr;
    QWidget* m_stackPane = nullptr;
    QWidget* m_mergePane = nullptr;
    QList<QAbstractButton*> m_stackRows;
    QList<QAbstractButton*> m_chips;
    QStackedWidget* m_previewStack = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    DSButton* m_cancel = nullptr;
    DSButton* m_paste = nullptr;
    DSButton* m_copy = nullptr;
    DSButton* m_save = nullptr;
    bool m_refreshingList = false;
    bool m_animateNext = false;
    AnimatedValue* m_settle = nullptr;
    QList<QGraphicsOpacityEffect*> m_fades;
};

} // namespace pindra
