/*
 * Draws a strip that shows either what a list holds or how many clips are selected, with buttons
 * that act on them. The constructor makes both texts and the buttons once, and `refresh` picks
 * from the model's state which of them show. A click goes straight to the model and does not
 * refresh the strip, so its owner has to call `refresh` after the model or the list changes.
 */
#include "dashboard/views/SelectionBar.h"

#include "ui/DSButtons.h"
#include "ui/ElidedLine.h"

#include <QHBoxLayout>

namespace pindra {

namespace {

struct ActionLook {
    SelectionAction action;
    QString title;
    QString symbol;
    DSButtonStyle style;
    QString help;
};

// The order here becomes the order of the buttons in the row and in `shownActions`. An empty
// symbol leaves a button with its title alone.
QList<ActionLook> actionLooks()
{
    using A = SelectionAction;
    return {
        {A::selectAll, QStringLiteral("Select all"), QString(), DSButtonStyle::ghost(DSButtonSize::small), QString()},
        {A::clear, QStringLiteral("Clear"), QString(), DSButtonStyle::ghost(DSButtonSize::small), QString()},
        {A::pasteStack, QStringLiteral("Paste Stack"), QStringLiteral("square.stack.3d.up"),
         DSButtonStyle::secondary(false, DSButtonSize::small),
         QStringLiteral("Paste the selected clips one after another")},
        {A::merge, QStringLiteral("Merge"), QStringLiteral("arrow.triangle.merge"),
         DSButtonStyle::secondary(false, DSButtonSize::small), QStringLiteral("Join the selected clips into one")},
        {A::moveToTrash, QStringLiteral("Move to Trash"), QStringLiteral("trash"),
         DSButtonStyle::destructive(false, DSButtonSize::small), QString()},
    };
}

} // namespace

SelectionBar::SelectionBar(MainDashboardModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_subtitle(new ElidedLine(QString(), systemFont(12), Color::tertiaryLabelColor(), this))
    , m_count(new ElidedLine(QString(), systemFont(12, QFont::DemiBold), Color::labelColor(), this))
{
    setObjectName(QStringLiteral("SelectionBar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(8);
    // Both texts stretch but only one shows at a time, so the visible one takes the free width and
    // keeps the buttons at the trailing edge.
    row->addWidget(m_subtitle, 1);
    row->addWidget(m_count, 1);
    row->addSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    for (const ActionLook& look : actionLooks()) {
        auto* button = new DSButton(look.title, look.style, this);
        if (!look.symbol.isEmpty())
            button->setSymbol(look.symbol);
        button->setAccessibleName(look.title);
        button->setToolTip(look.help);
        button->hide();
        // Copied because `look` refers into a temporary list that is gone by the time a click runs
        // the lambda.
        const SelectionAction action = look.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            switch (action) {
            case SelectionAction::selectAll:
                // Emitted before the model call, so listeners hear of the change before it
                // happens.
                Q_EMIT selectionSprings();
                m_model.selectAllVisible();
                break;
            case SelectionAction::clear:
                Q_EMIT selectionSprings();
                m_model.clearSelection();
                break;
            case SelectionAction::pasteStack:
                m_model.openCombineSheet(CombineRequest::Mode::stack);
                break;
            case SelectionAction::merge:
                m_model.openCombineSheet(CombineRequest::Mode::merge);
                break;
            case SelectionAction::moveToTrash:
                // To the Trash only; clips already there stay until the
                // Trash's own confirmation deletes them.
                m_model.moveSelectionToTrash();
                break;
            }
        });
        m_buttons.insert(action, button);
        // QHash has no dependable order, so this list keeps the one the buttons were added in.
        m_order.append(action);
        actions->addWidget(button);
    }
    row->addLayout(actions);
    refresh();
}

void SelectionBar::refresh(std::optional<qsizetype> listed)
{
    const qsizetype multi = m_model.multiSelectedIDs().size();
    m_subtitle->setVisible(multi == 0);
    m_count->setVisible(multi > 0);
    if (multi == 0)
        m_subtitle->setText(m_model.listSubtitle());
    else
        m_count->setText(m_model.listInfoText());
    // A given count of 0 still counts as given; only an absent one leaves the model to do without
    // it.
    const QList<SelectionAction> shown = listed ? m_model.selectionActions(*listed) : m_model.selectionActions();
    for (SelectionAction action : m_order)
        m_buttons.value(action)->setVisible(shown.contains(action));
}

QString SelectionBar::text() const
{
    // `isVisibleTo` tells whether the label would show once the bar does, so this also works
    // before the window is shown, when `isVisible` is false.
    return m_count->isVisibleTo(this) ? m_count->text() : m_subtitle->text();
}

QList<SelectionAction> SelectionBar::shownActions() const
{
    QList<SelectionAction> shown;
    for (SelectionAction action : m_order) {
        if (m_buttons.value(action)->isVisibleTo(this))
            shown.append(action);
    }
    return shown;
}

} // namespace pindra
