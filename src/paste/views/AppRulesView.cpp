/*
 * Shows the rules page in two parts: a sidebar with the applications that have a rule, "Every
 * other app" and the suggestions, and beside it either the form of the selected rule or a panel of
 * the defaults. Clicks go to the page object, which holds the selection and the rules; its changed
 * signal leads to one queued refresh that reads the state back from it. The sidebar list is
 * rebuilt on each refresh, while the form is kept as long as the same application stays selected.
 * The constructor sets up the ListNavigator and both parts before the first refresh, which relies
 * on them.
 */
#include "paste/views/AppRulesView.h"

#include "core/ClipboardManager.h"
#include "paste/views/AppPickerSheet.h"
#include "paste/views/AppRuleDetail.h"
#include "paste/views/PasteViewParts.h"
#include "shell/AppIconView.h"
#include "ui/AccessibleRole.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DSSelection.h"
#include "ui/ElidedLine.h"
#include "ui/IconRegistry.h"
#include "ui/ListNavigator.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QShowEvent>

namespace pindra {

namespace {

// The application a sidebar row stands for.
constexpr char bundleIDProperty[] = "pindraBundleID";

using paste_views::FormSection;
using paste_views::Hairline;

// The "Every other app" tile: a grid symbol on a grey rounded square.
class DefaultsTile : public QWidget {
public:
    explicit DefaultsTile(QWidget* parent)
        : QWidget(parent)
    {
        // The same 26 as the AppIconView in the rule rows, so the names line up beside it.
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 6),
                         Color::adaptive(Color::dsGray200(), Color::dsGray800()).resolved(this));
        // Centred: a symbol of 14 in a tile of 26 leaves (26 - 14) / 2 = 6 on each side.
        IconRegistry::paint(painter, QRectF(6, 6, 14, 14), QStringLiteral("square.grid.2x2"),
                            Color::secondaryLabelColor().resolved(this));
    }
};

// An icon (or a tile) beside a name over a caption, cut to one line each.
QWidget* rowContent(QWidget* icon, const QString& title, const QString& caption, QWidget* trailing = nullptr)
{
    auto* content = new QWidget();
    auto* row = paste_views::rowLayout(content, 8, {8, 5, 8, 5});
    icon->setParent(content);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QWidget(content);
    auto* column = paste_views::columnLayout(texts, 1);
    auto* name = new ElidedLine(title, systemFont(13), Color::labelColor(), texts);
    auto* sub = new ElidedLine(caption, systemFont(11), Color::secondaryLabelColor(), texts);
    column->addWidget(name);
    column->addWidget(sub);
    row->addWidget(texts, 1);
    if (trailing) {
        trailing->setParent(content);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    content->setAccessibleName(title + QStringLiteral(", ") + caption);
    return content;
}

// refreshContent finds the value of the Links row as its second DSText, so the label must stay the
// first text of the row and the value the second.
QWidget* valueRow(const QString& label, const QString& value)
{
    auto* valueText = new DSText(value, systemFont(13), Color::secondaryLabelColor());
    valueText->setAccessibleName(value);
    return paste_views::formRow(new DSText(label, systemFont(13), Color::labelColor()), valueText);
}

} // namespace

AppRulesView::AppRulesView(AppRulesPage& page, InstalledAppsProvider& apps, AppIconProvider& icons, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_apps(apps)
    , m_icons(icons)
{
    // The keyboard of the rule rows and "Every other app".
    new ListNavigator(this);
    setAccessibleName(QStringLiteral("App Rules"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildSidebar());
    root->addWidget(new Hairline(Qt::Vertical, this));
    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    // Built once; refreshContent shows or hides this panel instead of making it again.
    m_defaults = buildDefaults();
    m_defaults->setParent(m_content);
    m_contentLayout->addWidget(m_defaults);
    root->addWidget(m_content, 1);

    // Changes arrive in bursts (a removal changes the rules and the excluded
    // set): the page redraws once after them, never inside a control's handler.
    connect(&m_page, &AppRulesPage::changed, this, [this] {
        // The refresh already waiting reads the latest state when it runs, so three signals in a
        // row cost one redraw.
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        // The zero timer fires once control is back in the event loop; with `this` as its context
        // it is dropped if the view is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the redraw, so a change signalled during it queues another refresh
            // instead of being lost.
            m_refreshQueued = false;
            refresh();
        });
    });
    refresh();
}

AppRulesView::~AppRulesView() = default;

AppRuleDetail* AppRulesView::detail() const
{
    return m_detail;
}

AppPickerSheet* AppRulesView::picker() const
{
    return m_picker;
}

QWidget* AppRulesView::buildSidebar()
{
    auto* sidebar = new paste_views::Surface(paste_views::sidebarSurface(), this);
    sidebar->setFixedWidth(kSidebarWidth);
    auto* column = paste_views::columnLayout(sidebar, 0);

    auto* header = new QWidget(sidebar);
    auto* headerRow = paste_views::rowLayout(header, 8, {14, 14, 14, 6});
    headerRow->addWidget(
        new DSText(QStringLiteral("Apps"), systemFont(13, QFont::DemiBold), Color::labelColor(), header));
    headerRow->addStretch(1);
    auto* intro = new DSButton(QStringLiteral("How it works"), DSButtonStyle::ghost(DSButtonSize::small), header);
    intro->setSymbol(QStringLiteral("play.circle"));
    intro->setToolTip(QStringLiteral("Watch a short demo"));
    connect(intro, &QAbstractButton::clicked, this, &AppRulesView::introRequested);
    headerRow->addWidget(intro);
    m_add = new DSButton(QString(), DSButtonStyle::icon(24, Color::secondaryLabelColor()), header);
    m_add->setSymbol(QStringLiteral("plus"));
    m_add->setToolTip(QStringLiteral("Add an app"));
    m_add->setAccessibleName(QStringLiteral("Add an app"));
    connect(m_add, &QAbstractButton::clicked, this, &AppRulesView::openPicker);
    headerRow->addWidget(m_add);
    column->addWidget(header);

    // refreshSidebar empties and refills this column through m_sidebarLayout, which is set here;
    // the header with its buttons stays above, neither rebuilt nor scrolled.
    m_sidebarScroll = paste_views::scrollingColumn(sidebar, 2, {8, 4, 8, 12}, &m_sidebarLayout);
    m_sidebarList = m_sidebarScroll->widget();
    // The rows take the focus, not the area around them.
    m_sidebarScroll->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_sidebarScroll, 1);
    return sidebar;
}

// Returned without a parent, which the constructor then gives it. The values are fixed texts
// except for Links, whose row is kept in m_linksValue to be updated.
QWidget* AppRulesView::buildDefaults()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = paste_views::scrollingColumn(nullptr, 20, {24, 24, 24, 24}, &column);
    QWidget* panel = scroll->widget();

    auto* intro = new QWidget(panel);
    auto* introColumn = paste_views::columnLayout(intro, 6, {0, 4, 0, 4});
    introColumn->addWidget(
        new DSText(AppRulesPage::defaultsTitle(), systemFont(20, QFont::DemiBold), Color::labelColor(), intro));
    introColumn->addWidget(paste_views::wrappedText(AppRulesPage::defaultsExplanation(), systemFont(13),
                                                    Color::secondaryLabelColor(), intro));
    column->addWidget(intro);

    auto* copy = new FormSection(QStringLiteral("When you copy"), panel);
    copy->addRow(valueRow(QStringLiteral("Clips"), QStringLiteral("Saved to history")));
    copy->addRow(valueRow(QStringLiteral("Kept for"), QStringLiteral("As long as History settings allow")));
    m_linksValue = valueRow(QStringLiteral("Links"), m_page.linksDefault());
    copy->addRow(m_linksValue);
    column->addWidget(copy);

    auto* paste = new FormSection(QStringLiteral("When you paste"), panel);
    paste->addRow(valueRow(QStringLiteral("Paste as"), QStringLiteral("Exactly as copied")));
    paste->addRow(valueRow(QStringLiteral("Snippets"), QStringLiteral("Expand")));
    column->addWidget(paste);

    auto* add = new FormSection(QString(), panel);
    auto* addButton = new DSButton(QStringLiteral("Add an App"),
                                   DSButtonStyle::ghost(DSButtonSize::regular, Color::dsAccent()));
    addButton->setSymbol(QStringLiteral("plus"));
    connect(addButton, &QAbstractButton::clicked, this, &AppRulesView::openPicker);
    add->addRow(paste_views::formRow(addButton, nullptr));
    add->setFooter(AppRulesPage::pasteFooter());
    column->addWidget(add);
    column->addStretch(1);
    return scroll;
}

void AppRulesView::openPicker()
{
    // Comes before the check for an open sheet, so asking again while one shows reloads the
    // applications without opening a second.
    m_apps.load();
    if (m_picker)
        return;
    m_picker = new AppPickerSheet(
        AppRulesPage::pickerTitle(), AppRulesPage::pickerSubtitle(), m_page.pickerExcluded(),
        [this](const AppInfo& app) { m_page.pickApp(app.bundleIdentifier, app.name); }, m_apps, this);
    // open() returns at once and the choice arrives through the callback, so the sheet has to
    // delete itself on closing.
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    m_picker->setWindowModality(Qt::WindowModal);
    m_picker->open();
}

void AppRulesView::refresh()
{
    refreshSidebar();
    refreshContent();
}

void AppRulesView::refreshSidebar()
{
    // The rows are few (the applications with a rule): rebuilt on each change.
    // A row with the focus hands it to its successor (the same application,
    // else the row now in its place).
    auto* keys = findChild<ListNavigator*>(QString(), Qt::FindDirectChildrenOnly);
    int focusedIndex = -1;
    QString focusedID;
    const QList<QWidget*> previous = keys->items();
    for (int i = 0; i < previous.size(); ++i) {
        if (previous[i]->hasFocus()) {
            focusedIndex = i;
            // "Every other app" carries no such property, so its id reads as empty and its
            // position alone decides where the focus goes.
            focusedID = previous[i]->property(bundleIDProperty).toString();
        }
    }
    // takeAt gives up the layout item, which is deleted at once. Its widget goes by deleteLater,
    // once control is back in the event loop, and takes the rows inside it along. The stretch at
    // the end has no widget.
    while (QLayoutItem* item = m_sidebarLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_ruleRows.clear();
    m_addButtons.clear();
    const std::optional<QString> selection = m_page.selection();
    const bool showsDefaults = !m_page.selectedRule();
    // The rows get a container of their own with the List role, so assistive tools meet the
    // applications as one list, without the suggestions below it.
    auto* list = new QWidget(m_sidebarList);
    setAccessibleRole(list, QAccessible::List);
    list->setAccessibleName(QStringLiteral("Apps"));
    QVBoxLayout* listColumn = paste_views::columnLayout(list, m_sidebarLayout->spacing());
    m_sidebarLayout->addWidget(list);
    // A child created in a parent already on screen stays hidden until it is shown.
    list->show();
    for (const AppRuleListRow& listed : m_page.rows()) {
        // Copies, since the content builder and the handlers below can outlast this pass of the
        // loop.
        const AppRule rule = listed.rule;
        const QString summary = listed.summary;
        auto* row = new DSListRow(
            selection == rule.bundleID, false, 8,
            [this, rule, summary](bool) {
                return rowContent(new AppIconView(m_icons, rule.bundleID, rule.appName, 26), rule.appName, summary);
            },
            list);
        row->setAccessibleName(rule.appName + QStringLiteral(", ") + summary);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &DSListRow::clicked, this, [this, id = rule.bundleID] { m_page.setSelection(id); });
        // The position comes in the row's coordinates, while the menu opens at a screen position.
        connect(row, &QWidget::customContextMenuRequested, this,
                [this, row, id = rule.bundleID](const QPoint& pos) { showRowMenu(id, row->mapToGlobal(pos)); });
        listColumn->addWidget(row);
        m_ruleRows.append(row);
        row->setProperty(bundleIDProperty, rule.bundleID);
    }
    // Marked when nothing is selected. A selection for which the page finds no rule shows the
    // defaults panel but leaves this row unmarked.
    m_otherRow = new DSListRow(
        showsDefaults && !selection, false, 8,
        [this](bool) {
            return rowContent(new DefaultsTile(nullptr), AppRulesPage::defaultsTitle(), QStringLiteral("The defaults"));
        },
        list);
    m_otherRow->setAccessibleName(QStringLiteral("Every other app, the defaults"));
    connect(m_otherRow, &DSListRow::clicked, this, [this] { m_page.setSelection(std::nullopt); });
    listColumn->addWidget(m_otherRow);

    QList<QWidget*> rows{m_ruleRows.begin(), m_ruleRows.end()};
    rows.append(m_otherRow);
    // The old items point to rows due for deletion and must be replaced. The order is that of the
    // screen, which the focus index below counts on.
    keys->setItems(rows);
    int same = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (static_cast<DSListRow*>(rows[i])->isSelected())
            keys->setCurrent(rows[i]);
        if (!focusedID.isEmpty() && rows[i]->property(bundleIDProperty).toString() == focusedID)
            same = i;
    }
    // With rows A, B, C and the focus on B, focusedIndex is 1. If B now stands at 2, `same` is 2
    // and the focus follows it; if B was removed, `same` stays -1 and index 1 is C.
    if (focusedIndex >= 0)
        keys->focusItem(same >= 0 ? same : focusedIndex);

    const QList<SuggestedApp> suggestions = m_page.suggestions();
    if (!suggestions.isEmpty()) {
        auto* header = new DSText(QStringLiteral("Suggested"), systemFont(11, QFont::DemiBold),
                                  Color::secondaryLabelColor(), m_sidebarList);
        header->setContentsMargins(8, 14, 8, 4);
        m_sidebarLayout->addWidget(header);
        for (const SuggestedApp& suggestion : suggestions) {
            auto* add = new DSButton(QStringLiteral("Add"), DSButtonStyle::secondary(false, DSButtonSize::small));
            add->setAccessibleName(QStringLiteral("Add ") + suggestion.name);
            connect(add, &QAbstractButton::clicked, this, [this, suggestion] { m_page.addSuggestion(suggestion); });
            m_addButtons.append(add);
            QWidget* content = rowContent(new AppIconView(m_icons, suggestion.bundleID, suggestion.name, 22),
                                          suggestion.name,
                                          QStringLiteral("Paste as ") + title(suggestion.format).toLower(), add);
            content->setParent(m_sidebarList);
            m_sidebarLayout->addWidget(content);
        }
    }
    // Takes the spare height so the rows stay at the top. The loop above removes it with the rest,
    // so each rebuild adds it again.
    m_sidebarLayout->addStretch(1);
}

void AppRulesView::refreshContent()
{
    const std::optional<AppRule> rule = m_page.selectedRule();
    // The form is discarded when no rule is selected or when the rule is another application's. A
    // change to the same rule keeps the widget, and with it the tag being typed and the scroll
    // position.
    if (m_detail && (!rule || m_detail->rule().bundleID != rule->bundleID)) {
        // Hidden at once, because deleteLater leaves it in the layout until the event loop runs,
        // where it would show beside the new content.
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    if (rule) {
        if (m_detail) {
            m_detail->setRule(*rule);
        } else {
            m_detail = new AppRuleDetail(m_page, *rule, m_icons, m_content);
            m_contentLayout->addWidget(m_detail);
        }
    }
    m_defaults->setVisible(!rule);
    // Reread on each refresh, even while the panel is hidden, so it is up to date when shown.
    // value(1) is null if the row has no second text.
    if (auto* value = m_linksValue->findChildren<DSText*>().value(1))
        value->setText(m_page.linksDefault());
}

void AppRulesView::showRowMenu(const QString& bundleID, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    // popup returns while the menu is still open, so the menu lives on the heap and deletes itself
    // on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("Remove Rule"));
    // Opened from the keyboard on a focused row, the focus goes on to the
    // row that takes the removed one's place once the sidebar is rebuilt.
    auto* keys = findChild<ListNavigator*>(QString(), Qt::FindDirectChildrenOnly);
    int focused = -1;
    // Looked up before the menu opens and can take the focus. If no row has it, `focused` stays -1
    // and the removal moves no focus.
    const QList<QWidget*> rows = keys->items();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i]->hasFocus())
            focused = i;
    }
    connect(remove, &QAction::triggered, this, [this, bundleID, keys, focused] {
        m_page.removeFromSidebar(bundleID);
        // Queued after the removal, so a refresh which that call has queued runs first and
        // focusItem meets the new rows. With A, B and "Every other app", removing the focused B at
        // index 1 puts the focus on "Every other app".
        if (focused >= 0)
            QTimer::singleShot(0, keys, [keys, focused] { keys->focusItem(focused); });
    });
    menu->popup(globalPos);
}

void AppRulesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The dashboard showing the page again starts it afresh; the desktop
    // giving back a minimised window does not.
    if (event->spontaneous())
        m_page.appear();
    else
        m_page.startAfresh();
    // Asked after the page has been told it is showing. kIntroDelay is in seconds and the timer
    // takes milliseconds, so a delay of 0.5 would become 500. The signal is the one the "How it
    // works" button sends.
    if (m_page.introIsDue())
        QTimer::singleShot(int(AppRulesPage::kIntroDelay * 1000), this, &AppRulesView::introRequested);
}

void AppRulesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::dsWindowBackground().resolved(this));
}

} // namespace pindra
