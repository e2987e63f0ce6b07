/*
 * Gives widgets their place in Qt's accessibility tree through two interface factories.
 * setAccessibleRole stores the role as a dynamic property, and roleFactory reads it when an
 * interface is requested, choosing a list item, a window or a plain widget interface. List rows
 * also carry their callbacks in a child object, which both the interface and pressAccessibleItem
 * consult. The other factory supplies an application interface that appends the visible pop-ups to
 * the usual windows.
 */
#include "ui/AccessibleRole.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWidget>

namespace pindra {

namespace {

constexpr char roleProperty[] = "pindraAccessibleRole";

// Keeps a row's state functions with the row.
class ItemState : public QObject {
public:
    ItemState(QWidget* row, AccessibleItemState state)
        : QObject(row)
        , state(std::move(state))
    {
        setObjectName(QStringLiteral("pindraAccessibleItemState"));
    }

    AccessibleItemState state;
};

const ItemState* itemState(const QWidget* row)
{
    // ItemState declares no Q_OBJECT, so the search can tell it from other child objects by name
    // alone: no other direct child of the row may use this name.
    return row->findChild<const ItemState*>(QStringLiteral("pindraAccessibleItemState"), Qt::FindDirectChildrenOnly);
}

class ListItemAccessible : public QAccessibleWidget {
public:
    explicit ListItemAccessible(QWidget* row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.focusable = true;
        const ItemState* item = itemState(widget());
        // Asked afresh on each query; a row without stored state or without a `selected` function
        // counts as unselected.
        state.selected = item && item->state.selected && item->state.selected();
        return state;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            const ItemState* item = itemState(widget());
            // A press on a disabled row is dropped here and not passed on; the focus action falls
            // through to the base class.
            if (item && item->state.press && widget()->isEnabled())
                item->state.press();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// A window of its own (a popover): its parent is the application, which
// lists it while it shows.
class WindowAccessible : public QAccessibleWidget {
public:
    WindowAccessible(QWidget* window, QAccessible::Role role)
        : QAccessibleWidget(window, role)
    {
    }

    // Has to agree with ApplicationAccessible, which lists the pop-up as its child, so that
    // walking up and down the tree meets the same elements.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

QList<QWidget*> shownPopups()
{
    QList<QWidget*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::Popup && widget->isVisible())
            popups.append(widget);
    }
    return popups;
}

// The application with its shown pop-ups after its other windows.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(shownPopups().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        // Pop-ups are numbered after the windows: with two windows and one pop-up, index 2 is the
        // pop-up and index 3 gives null.
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget*> popups = shownPopups();
        return index - windows < popups.size() ? QAccessible::queryAccessibleInterface(popups[index - windows])
                                               : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        // An interface whose object is no widget casts to null, which is not in the list, and so
        // ends as -1.
        const qsizetype popup = shownPopups().indexOf(qobject_cast<QWidget*>(child->object()));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
    }

    QAccessibleInterface* focusChild() const override
    {
        // An open pop-up takes the keyboard, so it is reported ahead of the base class's answer.
        if (QWidget* popup = QApplication::activePopupWidget())
            return QAccessible::queryAccessibleInterface(popup);
        return QAccessibleApplication::focusChild();
    }
};

QAccessibleInterface* applicationFactory(const QString& className, QObject* object)
{
    if (object && object == qApp && className == QLatin1String("QApplication"))
        return new ApplicationAccessible;
    return nullptr;
}

QAccessibleInterface* roleFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    if (!role.isValid())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (role.toInt() == QAccessible::ListItem)
        return new ListItemAccessible(widget);
    // Decided when the interface is made, so the widget must already be a window by then to get
    // the application as its parent.
    if (widget->isWindow())
        return new WindowAccessible(widget, QAccessible::Role(role.toInt()));
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

QAccessibleInterface* applicationFactory(const QString& className, QObject* object);

void installFactory()
{
    static const bool installed = (QAccessible::installFactory(roleFactory), true);
    (void)installed;
    listPopupsInAccessibleTree();
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    installFactory();
    widget->setProperty(roleProperty, int(role));
}

void setAccessibleListItem(QWidget* row, AccessibleItemState state)
{
    setAccessibleRole(row, QAccessible::ListItem);
    // A second call replaces the functions in place, which keeps a single ItemState per row for
    // the lookup by name.
    if (auto* kept = const_cast<ItemState*>(itemState(row)))
        kept->state = std::move(state);
    else
        new ItemState(row, std::move(state));
}

bool pressAccessibleItem(QWidget* row)
{
    const ItemState* item = itemState(row);
    // The same conditions as in doAction, but the caller learns whether the press ran; a disabled
    // row also gives false.
    if (!item || !item->state.press || !row->isEnabled())
        return false;
    item->state.press();
    return true;
}

void notifyAccessibleSelection(QWidget* row)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // The flag marks which state changed, not its new value: assistive technology reads that from
    // the interface's state().
    changed.selected = true;
    QAccessibleStateChangeEvent event(row, changed);
    QAccessible::updateAccessibility(&event);
}

void listPopupsInAccessibleTree()
{
    static const bool installed = (QAccessible::installFactory(applicationFactory), true);
    (void)installed;
}

} // namespace pindra
