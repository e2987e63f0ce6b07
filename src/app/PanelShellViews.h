#pragma once

#include "app/ShellViews.h"
#include "dashboard/views/MainDashboardView.h"
#include "panels/shelf/PasteShelfServices.h"

#include <functional>

class QIcon;

namespace pindra {

class AppRuleStore;
class ClipboardManager;
class ClipSourceOpening;
class Clock;
class NotificationCenter;
class Pasteboard;
class Preferences;
class PrivacySettings;
class Scheduler;
class SemanticSearch;
class SnippetStore;
class Sounds;
class UpdateController;

// The views of the quick-access panels, the dashboard and onboarding; onboarding
// keeps a labelled stand-in until its view exists.
class PanelShellViews final : public ShellViews {
public:
    struct Dependencies {
        ClipboardManager& manager;
        SnippetStore& snippets;
        AppRuleStore& rules;
        Preferences& preferences;
        Scheduler& scheduler;
        NotificationCenter& notifications;
        PrivacySettings& privacy;
        Clock& clock;
        Pasteboard& pasteboard;
        Sounds* sounds = nullptr;
        ClipSourceOpening* clipSource = nullptr;
        // An application's icon by desktop entry id, then name.
        std::function<QIcon(const std::optional<QString>& bundleID, const QString& name)> appIcons;
        // The first-start window's content, from the onboarding views.
        std::function<QWidget*(std::function<void()> onComplete)> makeOnboarding;
        // The dashboard's banners, meaning search, and the pages and sheets
        // whose views the application hands it.
        UpdateController* updates = nullptr;
        SemanticSearch* semanticSearch = nullptr;
        MainDashboardView::PageFactory dashboardPages = {};
        MainDashboardView::Sheets dashboardSheets = {};
        ClipActionServices dashboardClipActions = {};
    };

    explicit PanelShellViews(Dependencies deps);

    QWidget* makePopoverList(std::function<void()> onOpenDashboard) override;
    QWidget* makeCursorPopup(const std::optional<RunningApplication>& targetApp,
                             CursorPopupCallbacks callbacks) override;
    QWidget* makeShelf(const QString& targetAppName, ShelfCallbacks callbacks) override;
    QWidget* makeDashboard(DashboardCategory category) override;
    QWidget* makeOnboarding(std::function<void()> onComplete) override;

private:
    Dependencies m_deps;
    PasteShelfServices m_shelfServices;
};

} // namespace pindra
