/*
 * Turns a list of buttons into a radio group for both the keyboard and assistive technology.
 * makeRadioGroup marks each button with a role, which radioFactory reads when Qt asks for the
 * button's accessible interface, and hangs one RadioGroupKeys on the list as event filter. That
 * object turns arrow keys into focus moves and clicks, and keeps the focus policies in step as
 * focus and checks change. Nothing here unchecks a button: the click reaches the owner's handlers,
 * and the group follows the toggled signals that result.
 */
#include "ui/RadioGroup.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace pindra {

namespace {

// Links the two halves: makeRadioGroup writes it, and radioFactory leaves a button without it to
// Qt's other factories.
constexpr char choiceRoleProperty[] = "pindraChoiceRole";

class RadioButtonAccessible : public QAccessibleWidget {
public:
    // The role is fixed for the life of the interface, so a change of role needs a new one.
    RadioButtonAccessible(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role)
    {
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        // A name found by the base class wins; the button's label only fills in for an empty one.
        if (kind == QAccessible::Name && text.isEmpty())
            return button()->text();
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        // A page tab tells its choice as selected, as tab bars do.
        if (role() == QAccessible::PageTab) {
            state.selectable = true;
            state.selected = state.checked;
        }
        return state;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }

    // A press goes through click(), so it runs the same handlers as the pointer. On a disabled
    // button it is swallowed here and not passed to the base class.
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Qt offers this factory objects of other classes too. A null button gives an invalid QVariant, so
// one test covers both "not a button" and "not in a group", and the null answer lets Qt go on
// looking.
QAccessibleInterface* radioFactory(const QString&, QObject* object)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
    const QVariant role = button ? button->property(choiceRoleProperty) : QVariant();
    if (!role.isValid())
        return nullptr;
    return new RadioButtonAccessible(button, QAccessible::Role(role.toInt()));
}

class RadioGroupKeys : public QObject {
public:
    RadioGroupKeys(const QList<QAbstractButton*>& buttons, QObject* parent)
        : QObject(parent)
    {
        for (QAbstractButton* button : buttons) {
            m_buttons.append(button);
            button->installEventFilter(this);
            // Runs for a check made by the owner in code as well as for a click, so the Tab stop
            // follows either.
            connect(button, &QAbstractButton::toggled, this, [this, button] {
                fixTabStop();
                QAccessible::State changed;
                // The flag names which state changed, not its new value, so it is true for an
                // uncheck as well; the listener reads the value from state().
                changed.checked = true;
                QAccessibleStateChangeEvent event(button, changed);
                QAccessible::updateAccessibility(&event);
            });
        }
        fixTabStop();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The button's own focus handling runs after this filter.
            QMetaObject::invokeMethod(this, &RadioGroupKeys::fixTabStop, Qt::QueuedConnection);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys may carry the keypad flag, which is masked out. With Shift, Ctrl or another
        // modifier the key goes on to the button.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        int step = 0;
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            step = 1;
            break;
        default:
            return false;
        }
        auto* from = qobject_cast<QAbstractButton*>(watched);
        const qsizetype at = indexOf(from);
        if (at < 0)
            return false;
        // The ends wrap round; hidden and disabled buttons are passed over.
        const qsizetype count = m_buttons.size();
        for (qsizetype i = 1; i < count; ++i) {
            // The remainder of a negative number is negative in C++, hence the second addition:
            // with 4 buttons, left from index 0 gives -1 % 4 = -1, then 3. As i stays below count,
            // the search ends before it returns to the starting button.
            QAbstractButton* next = m_buttons.at(((at + step * i) % count + count) % count);
            if (!next || !next->isVisible() || !next->isEnabled())
                continue;
            next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            // Clicking a button that is already checked could uncheck it, so then only the focus
            // moves.
            if (!next->isChecked())
                next->click();
            fixTabStop();
            break;
        }
        // The arrow is consumed even when no other button can take it; otherwise QAbstractButton's
        // own arrow handling would run as well.
        return true;
    }

private:
    qsizetype indexOf(const QAbstractButton* button) const
    {
        for (qsizetype i = 0; i < m_buttons.size(); ++i) {
            if (m_buttons.at(i) == button)
                return i;
        }
        return -1;
    }

    // Only one button of the group is a Tab stop: the focused one, else the
    // checked one, else the first.
    void fixTabStop()
    {
        // Each later pass acts only while nothing has been found, which gives the order of
        // preference.
        QAbstractButton* stop = nullptr;
        for (const QPointer<QAbstractButton>& button : std::as_const(m_buttons)) {
            if (button && button->hasFocus())
                stop = button;
        }
        for (const QPointer<QAbstractButton>& button : std::as_const(m_buttons)) {
            if (!stop && button && button->isChecked())
                stop = button;
        }
        for (const QPointer<QAbstractButton>& button : std::as_const(m_buttons)) {
            if (!stop && button)
                stop = button;
        }
        // A click focuses a button as before; only Tab is kept to one.
        for (const QPointer<QAbstractButton>& button : std::as_const(m_buttons)) {
            if (!button)
                continue;
            // Only the Tab bit changes: StrongFocus (0xb) becomes 0xa and is 0xb again once the
            // button is the stop.
            const int policy = button->focusPolicy();
            button->setFocusPolicy(
                Qt::FocusPolicy(button == stop ? policy | Qt::TabFocus : policy & ~int(Qt::TabFocus)));
        }
    }

    // In the order the arrows walk. A deleted button reads as null here and is skipped.
    QList<QPointer<QAbstractButton>> m_buttons;
};

} // namespace

// The entries must not be null, as they are used unchecked here and in RadioGroupKeys.
void makeRadioGroup(const QList<QAbstractButton*>& buttons, QAccessible::Role role)
{
    if (buttons.isEmpty())
        return;
    static const bool installed = (QAccessible::installFactory(radioFactory), true);
    (void)installed;
    for (QAbstractButton* button : buttons) {
        // Set before the query below, which may create the interface through radioFactory and
        // needs the role by then.
        button->setProperty(choiceRoleProperty, int(role));
        // An interface made before (a state change tells one) would keep
        // telling a check box.
        if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(button); made && made->role() != role)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    // Owned by the first button, so the arrow handling lasts as long as that button does.
    new RadioGroupKeys(buttons, buttons.first());
}

} // namespace pindra
