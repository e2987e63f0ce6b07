/*
 * Shows a clip's buttons as a row that follows the store. The constructor takes the button specs
 * from clipActionRow, builds the widgets from them and then listens to itemsChanged; refresh
 * fetches the stored clip again and rebuilds when the specs differ. A click passes its action and
 * the current m_item to the row handler.
 */
#include "dashboard/views/detail/actions/ClipActionRowView.h"

#include "core/ClipboardManager.h"
#include "dashboard/views/detail/actions/ActionsPanelView.h"
#include "ui/DSButtons.h"

#include <QHBoxLayout>

namespace pindra {

namespace {

DSButtonStyle styleFor(const ClipActionButton& button)
{
    // The icon look leaves the switch for the return below it, which needs the tint worked out
    // first.
    switch (button.look) {
    case ClipActionButton::Look::primary:
        return DSButtonStyle::primary(true, DSButtonSize::regular);
    case ClipActionButton::Look::secondary:
        return DSButtonStyle::secondary(true, DSButtonSize::regular);
    case ClipActionButton::Look::destructive:
        return DSButtonStyle::destructive(true, DSButtonSize::regular);
    case ClipActionButton::Look::icon:
        break;
    }
    return DSButtonStyle::icon(30, button.amberTint ? std::optional<Color>(Color::dsAmber()) : std::nullopt);
}

} // namespace

ClipActionRowView::ClipActionRowView(ClipboardManager& manager, const ClipboardItem& item, DashboardCategory category,
                                     DetailActionHandlers handlers, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_item(item)
    , m_category(category)
    , m_handlers(std::move(handlers))
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    setAccessibleName(QStringLiteral("Clip actions"));
    m_buttons = clipActionRow(m_item, m_category);
    rebuild();
    connect(&m_manager, &ClipboardManager::itemsChanged, this, &ClipActionRowView::refresh);
}

QList<DSButton*> ClipActionRowView::buttons() const
{
    return findChildren<DSButton*>(Qt::FindDirectChildrenOnly);
}

void ClipActionRowView::refresh()
{
    // When the store has no such clip, the last copy stays. The copy is updated before the specs
    // are compared, so a click gets the latest clip even if no button changed.
    if (std::optional<ClipboardItem> stored = m_manager.storedItem(m_item.id))
        m_item = std::move(*stored);
    QList<ClipActionButton> buttons = clipActionRow(m_item, m_category);
    if (buttons == m_buttons)
        return;
    m_buttons = std::move(buttons);
    rebuild();
}

void ClipActionRowView::rebuild()
{
    // The button that held the focus hands it to the one in its place, so
    // pinning from the keyboard keeps the focus on the pin.
    int focused = -1;
    // The position is read before the old buttons are hidden, because hiding the focused widget
    // takes the focus away from it.
    for (int i = 0; i < m_layout->count(); ++i) {
        if (QWidget* widget = m_layout->itemAt(i)->widget(); widget && widget == window()->focusWidget())
            focused = i;
    }
    while (QLayoutItem* child = m_layout->takeAt(0)) {
        if (QWidget* widget = child->widget()) {
            // Out of the row at once; deleted once its click has returned.
            widget->hide();
            // Detaching takes the button out of buttons() at once, as that lists direct children;
            // with deleteLater alone it would still be listed until the event loop runs.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete child;
    }
    for (const ClipActionButton& spec : m_buttons) {
        auto* button = new DSButton(spec.title, styleFor(spec), this);
        button->setSymbol(spec.symbol);
        button->setAccessibleName(spec.title.isEmpty() ? spec.accessibleName : spec.title);
        if (!spec.toolTip.isEmpty())
            button->setToolTip(spec.toolTip);
        // The action is copied because spec refers into m_buttons, which refresh replaces; m_item
        // is read at click time.
        connect(button, &QAbstractButton::clicked, this, [this, action = spec.action] {
            if (m_handlers.rowAction)
                m_handlers.rowAction(action, m_item);
        });
        m_layout->addWidget(button, spec.look == ClipActionButton::Look::icon ? 0 : 1);
    }
    // The new row may be shorter: with focused at 2 and two buttons, 2 < 2 fails and the focus is
    // not handed on.
    if (focused >= 0 && focused < m_layout->count()) {
        if (QWidget* widget = m_layout->itemAt(focused)->widget()) {
            // Shown now rather than after the layout's turn, or the focus
            // would not take.
            widget->show();
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace pindra
