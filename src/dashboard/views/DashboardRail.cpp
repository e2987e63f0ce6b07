/*
 * Builds the narrow strip of section buttons and shows the model's active section and Trash hover
 * on it. A table of entries drives it: makeButton turns an entry into a button that emits
 * navigating and then calls the model, and refresh walks table and buttons side by side. That
 * pairing goes by index, so the buttons must be made in table order. A click doesn't mark its own
 * button; the highlight comes from the model through refresh.
 */
#include "dashboard/views/DashboardRail.h"

#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/DashboardSurfaces.h"
#include "ui/AccessibleRole.h"
#include "ui/DSPanel.h"
#include "ui/DashboardShell.h"
#include "ui/ListNavigator.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pindra {

namespace {

// A 28 x 1 line between groups of buttons.
class RailSeparator : public QWidget {
public:
    explicit RailSeparator(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        // The 13 points are 6 empty, 1 for the line and 6 empty. With the stack's spacing of 4,
        // the line ends up 10 points from the button on either side.
        setFixedSize(28, 13);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 6, 28, 1), Color::dsInkFaint().resolved(this));
    }
};

} // namespace

DashboardRail::DashboardRail(MainDashboardModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedWidth(kWidth);
    setAccessibleRole(this, QAccessible::List);
    setAccessibleName(QStringLiteral("Sections"));
    // The positions carry meaning: entries 0 to 5 go into the scrolling list and entry 6 to the
    // foot. Adding or moving an entry means changing the loop bound, the separator test and the
    // last index below.
    m_entries = {
        {QStringLiteral("Clips"), QStringLiteral("doc.on.doc"), QStringLiteral("doc.on.doc.fill"), std::nullopt,
         DashboardRailItem::clips, DashboardCategory::all},
        {QStringLiteral("Snippets"), QStringLiteral("text.insert"), std::nullopt, std::nullopt,
         DashboardRailItem::snippets, DashboardCategory::snippets},
        {QStringLiteral("Rules"), QStringLiteral("wand.and.rays"), std::nullopt, QStringLiteral("App Rules"),
         DashboardRailItem::rules, DashboardCategory::pasteRules},
        {QStringLiteral("AI"), QStringLiteral("sparkles"), std::nullopt, QStringLiteral("AI Tools (MCP)"),
         DashboardRailItem::ai, DashboardCategory::aiTools},
        {QStringLiteral("Stats"), QStringLiteral("chart.bar.xaxis"), std::nullopt, QStringLiteral("Analytics"),
         DashboardRailItem::stats, DashboardCategory::stats},
        {QStringLiteral("Trash"), QStringLiteral("trash"), QStringLiteral("trash.fill"), std::nullopt,
         DashboardRailItem::trash, DashboardCategory::trash},
        {QStringLiteral("Settings"), QStringLiteral("gearshape"), QStringLiteral("gearshape.fill"),
         QStringLiteral("Settings"), DashboardRailItem::settings, DashboardCategory::settings},
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* icon = new OwnAppIcon(38, this);
    icon->setAccessibleName(QString());
    icon->setFocusPolicy(Qt::NoFocus);
    layout->addSpacing(14);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    auto* list = new QWidget;
    auto* stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 2, 0, 2);
    stack->setSpacing(4);
    for (int i = 0; i < 6; ++i) {
        stack->addWidget(makeButton(m_entries[i]), 0, Qt::AlignHCenter);
        // Yields three groups: Clips, then Snippets, Rules and AI, then Stats and Trash.
        if (i == 0 || i == 3)
            stack->addWidget(new RailSeparator(list), 0, Qt::AlignHCenter);
    }
    stack->addStretch(1);
    QScrollArea* scroll = seeThroughScrollArea(list, false, this);
    // The buttons take the focus, not the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scroll, 1);

    layout->addSpacing(8);
    // Sits outside the scroll area, so Settings stays in place when the other buttons have to
    // scroll. Being made last, it lands at index 6 of m_buttons, in line with its entry.
    layout->addWidget(makeButton(m_entries[6]), 0, Qt::AlignHCenter);
    layout->addSpacing(14);

    // The Trash takes clips: into the trash, never deleted for good.
    new ClipDropTarget(
        button(QStringLiteral("Trash")),
        [this](bool hovering) {
            // Set as a drag comes and goes; refresh reads it back to light the Trash button.
            m_model.isTrashTargeted = hovering;
            Q_EMIT m_model.changed();
        },
        [this](const QList<QVariant>& items) { return m_model.handleTrashDrop(items); });
    // One list to the keyboard, from Clips to Settings.
    (new ListNavigator(this))->setItems({m_buttons.begin(), m_buttons.end()});
    refresh();
}

// Appends to m_buttons, so calls must follow the order of m_entries. The button has no parent
// until the caller puts it into a layout.
RailButton* DashboardRail::makeButton(const Entry& entry)
{
    RailButtonFields fields{entry.title, entry.icon, entry.selectedIcon, false, false, std::nullopt, entry.help};
    // Copied out, so the click handler holds no reference to the entry.
    const DashboardCategory category = entry.category;
    const bool isClips = entry.item == DashboardRailItem::clips;
    auto* button = new RailButton(fields, [this, category, isClips] {
        Q_EMIT navigating();
        // Clips has a model call of its own, so the category in its entry is not passed on.
        if (isClips)
            m_model.showClipsFromRail();
        else
            m_model.selectCategory(category);
    });
    button->setObjectName(entry.title);
    m_buttons.append(button);
    return button;
}

// Compares the exact title and returns null if none matches. The constructor finds the Trash
// button this way and needs a real widget for its drop target, so renaming that entry means
// changing the lookup too.
RailButton* DashboardRail::button(const QString& title) const
{
    for (RailButton* button : m_buttons) {
        if (button->fields().title == title)
            return button;
    }
    return nullptr;
}

// Needs m_entries and m_buttons to be equally long and in the same order, which holds once the
// constructor has made all the buttons.
void DashboardRail::refresh()
{
    auto* keys = findChild<ListNavigator*>(QString(), Qt::FindDirectChildrenOnly);
    const DashboardRailItem active = m_model.activeRailItem();
    for (int i = 0; i < m_entries.size(); ++i) {
        RailButtonFields fields = m_buttons[i]->fields();
        fields.isSelected = m_entries[i].item == active;
        fields.isTargeted = m_entries[i].item == DashboardRailItem::trash && m_model.isTrashTargeted;
        // Leaves a button alone when neither flag has changed, as after a model change that
        // concerns other parts.
        if (fields.isSelected != m_buttons[i]->fields().isSelected
            || fields.isTargeted != m_buttons[i]->fields().isTargeted)
            m_buttons[i]->setFields(fields);
        // Also runs for a button that was already selected, so each refresh puts the keyboard
        // position back on the active section.
        if (fields.isSelected && keys)
            keys->setCurrent(m_buttons[i]);
    }
}

} // namespace pindra
