/*
 * Registers a factory with Qt's accessibility layer that answers for one drop-down class and
 * leaves other objects to the remaining factories. The interface it creates keeps no copy of the
 * box's state: text, state and actions are read from or sent to the live widget at each request.
 */
#include "ui/DropDownAccessible.h"

#include "ui/DSDropDown.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace pindra {

namespace {

class DropDownAccessible : public QAccessibleWidget {
public:
    explicit DropDownAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    // The cast holds because the constructor accepts nothing but a QComboBox.
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->currentText();
        // A box without an accessible name falls back to its chosen item, so name and value are
        // then the same.
        if (kind == QAccessible::Name && box()->accessibleName().isEmpty())
            return box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // The pop-up list, if it was made (asking the box for its view
        // would make it).
        for (const QObject* child : box()->children()) {
            // The container's class is private to Qt, so it is matched by name; without a match
            // the box reads as collapsed.
            if (child->inherits("QComboBoxPrivateContainer") && static_cast<const QWidget*>(child)->isVisible())
                state.expanded = true;
        }
        state.collapsed = !state.expanded;
        state.hasPopup = true;
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction(), setFocusAction()}; }

    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            // A disabled box swallows the action without opening.
            if (box()->isEnabled())
                box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* dropDownFactory(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<DSDropDown*>(object))
        return new DropDownAccessible(box);
    return nullptr;
}

} // namespace

void installDropDownAccessible()
{
    static const bool installed = (QAccessible::installFactory(dropDownFactory), true);
    (void)installed;
}

} // namespace pindra
