#pragma once

#include "dashboard/views/MainDashboardView.h"
#include "dashboard/views/detail/DetailPaneView.h"
#include "mcp/AIToolsModel.h"

#include <functional>

namespace pindra {

class AppIconProvider;
class AppRuleStore;
class ClipboardManager;
class ClipSourceOpening;
class Clock;
class InstalledAppNames;
class InstalledAppsProvider;
class KeyMonitor;
class LanguageModel;
class MCPApprovalCenter;
class MCPClientSetup;
class MCPLogStore;
class MCPSettings;
class NotificationCenter;
class Opener;
class PreviewFiles;
class ClipSourceOpening;
class Pasteboard;
class Preferences;
class FileChooser;
class PrivacySettings;
class Scheduler;
class SnippetStore;
class StatsTracker;
class Sounds;

// The dashboard's pages and sheets whose views live beside it: the per-app
// rules, snippets, AI tools and settings pages with their feature intros,
// and the clip editor, QR code, combine, new-clip and boards intro sheets.
struct DashboardContent {
    ClipboardManager& history;
    AppRuleStore& rules;
    SnippetStore& snippets;
    Preferences& preferences;
    Scheduler& scheduler;
    NotificationCenter& notifications;
    Clock& clock;
    Pasteboard& pasteboard;
    const KeyMonitor& keyMonitor;
    InstalledAppsProvider& installedApps;
    AppIconProvider& appIcons;
    LanguageModel& languageModel;
    MCPSettings& mcpSettings;
    MCPLogStore& mcpLog;
    MCPApprovalCenter& approvals;
    MCPClientSetup& mcpSetup;
    // Kept for the process, so the AI tools page reads unchanged
    // configuration files only once.
    AIToolsModel::ConnectionCache& connections;
    const InstalledAppNames* installedNames = nullptr;
    PrivacySettings* privacy = nullptr;
    Sounds* sounds = nullptr;
    // The desktop's reduce-motion setting now, for the intros' demos.
    std::function<bool()> reduceMotion = {};
    // The embedded settings page.
    std::function<QWidget*()> settings = {};
    // What the clip actions open, write and go back to.
    Opener* opener = nullptr;
    // Where save dialogs ask; Qt's own dialog when none.
    FileChooser* fileChooser = nullptr;
    PreviewFiles* previews = nullptr;
    ClipSourceOpening* clipSource = nullptr;
    // The statistics records kept beside the history, so the statistics
    // page opens on them.
    StatsTracker* stats = nullptr;
};

// The pages of the rail items above; the dashboard makes the others itself.
MainDashboardView::PageFactory dashboardPages(const DashboardContent& content);
MainDashboardView::Sheets dashboardSheets(const DashboardContent& content);
// The clip context menu's and detail pane's operations; none without an opener.
ClipActionServices dashboardClipActions(const DashboardContent& content);
// The detail pane of the selected clip.
MainDashboardView::DetailFactory dashboardDetailPane(const DashboardContent& content);

} // namespace pindra
