#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace pindra {

// The keyboard of a design-system list (a sidebar, the icon rail): the list
// is one Tab stop, the row that last had the focus (else the first row the
// caller marks current, else the first); Up and Down, Home and End, Page Up
// and Page Down move the focus between its rows; Return and Space press the
// focused row; Shift+F10 opens its context menu as the Menu key does.
class ListNavigator : public QObject {
    Q_OBJECT
public:
    explicit ListNavigator(QObject* parent = nullptr);

    // The rows in order; rows may live in different containers.
    void setItems(const QList<QWidget*>& items);
    QList<QWidget*> items() const;
    // The row Tab lands on until the focus moves inside the list.
    void setCurrent(QWidget* item);
    QWidget* current() const { return m_current; }
    // Moves the focus to the row at `index` (clamped), as an arrow key does.
    void focusItem(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTabStop();
    int indexOf(const QObject* item) const;

    QList<QPointer<QWidget>> m_items;
    QPointer<QWidget> m_current;
};

// Shift+F10 opens the context menu of an item view's current row, as the
// Menu key does (a keyboard context menu event on the row's centre).
void openRowMenuOnShiftF10(QAbstractItemView* view);

} // namespace pindra
