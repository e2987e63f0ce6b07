/*
 * Gives a list of widgets a single Tab stop and arrow-key movement, through an event filter put on
 * each row. setItems() moves the filter from the old rows to the new, and applyTabStop() then
 * leaves Tab focus on one row: the current one, else the first that takes part. Key presses arrive
 * in eventFilter(), and focusItem() moves the current row, the stop and the focus together. Rows
 * are held by weak pointers, so destroyed ones drop out of items(). Item views get a separate
 * filter for Shift+F10.
 */
#include "ui/ListNavigator.h"

#include "ui/AccessibleRole.h"
#include "ui/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

namespace pindra {

namespace {

// Rows skipped by Page Up and Page Down: from position 3 they ask for -5 and 11, which focusItem()
// clamps to the list.
constexpr int pageStep = 8;

// Whether the row shows, or will once its parent gets round to showing a
// row just added: nothing between it and its window was hidden on purpose.
bool takesPart(const QWidget* row)
{
    if (!row->isEnabled())
        return false;
    for (const QWidget* w = row; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        // A child that was created but not yet shown is hidden as well, though without the
        // explicit flag, so both are tested. The window itself is tested too.
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    }
    return true;
}

// The view is the filter's parent, so the filter goes when the view does and m_view needs no
// check.
class RowMenuKey : public QObject {
public:
    explicit RowMenuKey(QAbstractItemView* view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        const QModelIndex current = m_view->currentIndex();
        // With no current row the key is consumed and no menu opens.
        if (!current.isValid())
            return true;
        // The view takes a menu event in its viewport's coordinates, as
        // from a click there.
        QWidget* viewport = m_view->viewport();
        const QPoint centre = m_view->visualRect(current).center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, viewport->mapToGlobal(centre));
        QApplication::sendEvent(viewport, &menu);
        return true;
    }

private:
    QAbstractItemView* m_view;
};

QScrollArea* scrollAreaAround(QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    }
    return nullptr;
}

} // namespace

void openRowMenuOnShiftF10(QAbstractItemView* view)
{
    new RowMenuKey(view);
}

ListNavigator::ListNavigator(QObject* parent)
    : QObject(parent)
{
    installKeyboardActivation();
}

void ListNavigator::setItems(const QList<QWidget*>& items)
{
    // The filter comes off first, so that a row which left the list stops answering these keys.
    // Destroyed rows read as null here.
    for (const QPointer<QWidget>& item : std::as_const(m_items)) {
        if (item)
            item->removeEventFilter(this);
    }
    m_items.clear();
    for (QWidget* item : items) {
        m_items.append(item);
        item->installEventFilter(this);
    }
    // The current row survives a rebuild if the new list still holds it.
    if (indexOf(m_current) < 0)
        m_current = nullptr;
    applyTabStop();
}

QList<QWidget*> ListNavigator::items() const
{
    QList<QWidget*> items;
    for (const QPointer<QWidget>& item : m_items) {
        if (item)
            items.append(item);
    }
    return items;
}

void ListNavigator::setCurrent(QWidget* item)
{
    // The row with the focus stays the list's stop.
    if (m_current && m_current->hasFocus())
        return;
    // A widget outside the list clears the mark, and the stop falls back to the first row that
    // takes part.
    m_current = indexOf(item) >= 0 ? item : nullptr;
    applyTabStop();
}

int ListNavigator::indexOf(const QObject* item) const
{
    // A null item must not be searched for: it would match the entry of a destroyed row.
    if (!item)
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == item)
            return i;
    }
    return -1;
}

void ListNavigator::applyTabStop()
{
    const QList<QWidget*> rows = items();
    QWidget* stop = m_current ? m_current.data() : nullptr;
    if (!stop) {
        for (QWidget* row : rows) {
            if (takesPart(row)) {
                stop = row;
                break;
            }
        }
    }
    // Only the stop takes Tab; the others are reached with the arrows. A
    // click leaves the focus where it was, as before the keyboard came.
    for (QWidget* row : rows)
        row->setFocusPolicy(row == stop ? Qt::TabFocus : Qt::NoFocus);
}

// The index counts the rows that take part, not the positions in items(), so a hidden or disabled
// row is stepped over.
void ListNavigator::focusItem(int index)
{
    QList<QWidget*> rows;
    for (QWidget* row : items()) {
        if (takesPart(row))
            rows.append(row);
    }
    if (rows.isEmpty())
        return;
    // Movement stops at the ends instead of wrapping: with 5 rows, -1 becomes 0 and 12 becomes 4.
    QWidget* row = rows[std::clamp(index, 0, int(rows.size()) - 1)];
    // Set before the focus moves, so the FocusIn that follows finds the row already current.
    m_current = row;
    applyTabStop();
    // A row just added shows now, so that it can take the focus.
    for (QWidget* w = row; w && !w->isWindow() && w->isHidden(); w = w->parentWidget())
        w->show();
    row->setFocus(Qt::OtherFocusReason);
    if (QScrollArea* area = scrollAreaAround(row))
        area->ensureWidgetVisible(row, 0, 4);
}

bool ListNavigator::eventFilter(QObject* watched, QEvent* event)
{
    // Focus may also come by Tab or from other code; the stop follows it, and the row still gets
    // its event.
    if (event->type() == QEvent::FocusIn) {
        auto* row = static_cast<QWidget*>(watched);
        if (m_current != row) {
            m_current = row;
            applyTabStop();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* row = static_cast<QWidget*>(watched);
    QList<QWidget*> rows;
    for (QWidget* item : items()) {
        if (takesPart(item))
            rows.append(item);
    }
    // The same count focusItem() uses, or -1 if the row takes no part.
    const int at = int(rows.indexOf(row));
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        const QPoint centre = row->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, row->mapToGlobal(centre));
        QApplication::sendEvent(row, &menu);
        return true;
    }
    if (modifiers != Qt::NoModifier || at < 0)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        focusItem(at - 1);
        return true;
    case Qt::Key_Down:
        focusItem(at + 1);
        return true;
    case Qt::Key_Home:
        focusItem(0);
        return true;
    case Qt::Key_End:
        focusItem(int(rows.size()) - 1);
        return true;
    case Qt::Key_PageUp:
        focusItem(at - pageStep);
        return true;
    case Qt::Key_PageDown:
        focusItem(at + pageStep);
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key presses the row once; its repeats are swallowed.
        if (key->isAutoRepeat())
            return true;
        if (pressAccessibleItem(row))
            return true;
        if (auto* button = qobject_cast<QAbstractButton*>(row)) {
            button->click();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace pindra
