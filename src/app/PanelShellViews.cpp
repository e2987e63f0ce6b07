/*
 * Builds the panel, dashboard and onboarding widgets from one set of dependencies. Each make call
 * gathers the part of m_deps its view takes and moves the caller's callbacks into the view. The
 * widgets built here get no parent, so the caller has to take ownership. The references and raw
 * pointers in m_deps are borrowed and must outlive their use here and in the views. The shelf's
 * services are assembled once in the constructor, the dashboard's and cursor popup's at each call.
 */
#include "app/PanelShellViews.h"

#include "app/ShellActions.h"
#include "panels/cursor/CursorPasteView.h"
#include "panels/popover/ClipboardListView.h"
#include "panels/shelf/PasteShelfView.h"
#include "shell/Shortcuts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pindra {

namespace {

// The label and layout belong to the widget, which has no parent itself: whoever receives it must
// adopt or delete it.
QWidget* labelled(const QString& objectName, const QString& text)
{
    auto* widget = new QWidget;
    widget->setObjectName(objectName);
    widget->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(widget);
    auto* label = new QLabel(text, widget);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return widget;
}

// Needs a widget that already has a layout, as labelled gives it, because the button is appended
// through widget->layout(). With an empty action the button shows but a click does nothing.
QPushButton* addButton(QWidget* widget, const QString& title, std::function<void()> action)
{
    auto* button = new QPushButton(title, widget);
    QObject::connect(button, &QPushButton::clicked, widget, [action = std::move(action)] {
        if (action)
            action();
    });
    widget->layout()->addWidget(button);
    return button;
}

} // namespace

// m_shelfServices reads m_deps, not the moved-from deps, so m_deps must stay declared before it in
// the class.
PanelShellViews::PanelShellViews(Dependencies deps)
    : m_deps(std::move(deps))
    , m_shelfServices{m_deps.clock,       m_deps.privacy, m_deps.preferences,
                      &m_deps.pasteboard, m_deps.sounds,  m_deps.appIcons}
{
}

QWidget* PanelShellViews::makePopoverList(std::function<void()> onOpenDashboard)
{
    return new ClipboardListView(m_deps.manager, {std::move(onOpenDashboard)},
                                 {m_deps.preferences, m_deps.scheduler, m_deps.notifications, m_deps.privacy,
                                  m_deps.clock, &m_deps.pasteboard, m_deps.sounds});
}

QWidget* PanelShellViews::makeCursorPopup(const std::optional<RunningApplication>& targetApp,
                                          CursorPopupCallbacks callbacks)
{
    CursorPasteView::Services services{m_deps.preferences, m_deps.pasteboard, m_deps.scheduler, m_deps.clock,
                                       m_deps.privacy};
    // An empty function is not copied over, so the services keep the appIcons they started with.
    if (m_deps.appIcons)
        services.appIcons = m_deps.appIcons;
    // The lambda captures the pointer rather than this, so it depends on the clip source staying
    // alive, not on this object.
    if (ClipSourceOpening* source = m_deps.clipSource)
        services.canOpenSource = [source](const ClipboardItem& item) { return source->canOpenClipSource(item); };
    // Callbacks are matched by position, so this order must follow the field order of
    // CursorPasteView::Callbacks.
    CursorPasteView::Callbacks viewCallbacks{std::move(callbacks.onSelect),        std::move(callbacks.onPasteStack),
                                             std::move(callbacks.onPasteText),     std::move(callbacks.onOpenSource),
                                             std::move(callbacks.onOpenDashboard), std::move(callbacks.onCancel)};
    return new CursorPasteView(m_deps.manager, m_deps.snippets, m_deps.rules, targetApp, std::move(viewCallbacks),
                               std::move(services));
}

QWidget* PanelShellViews::makeShelf(const QString& targetAppName, ShelfCallbacks callbacks)
{
    PasteShelfView::Callbacks viewCallbacks{std::move(callbacks.onPaste), std::move(callbacks.onOpenDashboard),
                                            std::move(callbacks.onOpenSettings), std::move(callbacks.onClose)};
    return new PasteShelfView(m_deps.manager, targetAppName, std::move(viewCallbacks), m_shelfServices);
}

QWidget* PanelShellViews::makeDashboard(DashboardCategory category)
{
    MainDashboardView::Services services{m_deps.manager, m_deps.preferences, m_deps.clock, m_deps.scheduler};
    services.notifications = &m_deps.notifications;
    services.semanticSearch = m_deps.semanticSearch;
    services.updates = m_deps.updates;
    services.privacy = &m_deps.privacy;
    // Copied, not moved, so that a later makeDashboard call still finds them in m_deps.
    services.pages = m_deps.dashboardPages;
    services.sheets = m_deps.dashboardSheets;
    services.clipActions = m_deps.dashboardClipActions;
    services.detailPane = m_deps.dashboardDetail;
    // The board editor's hint names the cursor popup's shortcut.
    services.shortcutName = [](const QString& id) { return shortcutDisplayText(id); };
    if (m_deps.appIcons)
        services.appIcons = m_deps.appIcons;
    return new MainDashboardView(std::move(services), category);
}

// The onboarding view comes from the application; without one, a labelled
// stand-in.
QWidget* PanelShellViews::makeOnboarding(std::function<void()> onComplete)
{
    // Only one path may move onComplete; the return keeps the fallback below from receiving an
    // emptied function.
    if (m_deps.makeOnboarding)
        return m_deps.makeOnboarding(std::move(onComplete));
    QWidget* widget = labelled(QStringLiteral("Onboarding"), QStringLiteral("Welcome to Pindra"));
    addButton(widget, QStringLiteral("Get Started"), std::move(onComplete));
    return widget;
}

} // namespace pindra
