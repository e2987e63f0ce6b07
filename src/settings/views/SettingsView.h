#pragma once

#include "shell/BundleInfo.h"
#include "shell/CompositorBindings.h"
#include "shell/Shortcuts.h"
#include "settings/KeyboardSettings.h"
#include "settings/SettingsPane.h"
#include "ui/ConfirmationDialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace pindra {

class Authenticator;
class ClipboardManager;
class Clock;
class CloudBackup;
class EraseAllDataFlow;
class FeedbackSender;
class HotKeys;
class InstalledAppsProvider;
class LaunchAtLoginManager;
class NotificationCenter;
class Preferences;
class PrivacySettings;
class SettingsSidebar;
class ShortcutRegistrar;
class UpdateController;

// Every preference of the application: a sidebar of six panes and the
// selected pane's grouped form. The settings window shows it on its own
// (isEmbedded false: a minimum size, and the "themeMode" appearance); the
// dashboard's settings page embeds it. Main thread.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ClipboardManager& manager;
        Preferences& preferences;
        NotificationCenter& notifications;
        PrivacySettings& privacy;
        ShortcutRegistrar& shortcuts;
        LaunchAtLoginManager& launchAtLogin;
        InstalledAppsProvider& apps;
        UpdateController& updates;
        FeedbackSender& feedback;
        const Clock& clock;
        Authenticator* authenticator = nullptr;
        // The layout's key names and the pressed keys' keysyms.
        const HotKeys* hotKeys = nullptr;
        UrlOpener openUrl = {};
        std::function<void()> beep = {};
        std::function<void()> quit = {};
        // Offered on the History & Storage pane while backups are built in.
        CloudBackup* cloudBackup = nullptr;
        std::function<void(const QString& folder)> revealFolder = {};
        // The desktop's keyboard settings; the button hides without one.
        std::optional<KeyboardSettingsCommand> keyboardSettings = {};
        std::function<void(const KeyboardSettingsCommand&)> startProgram = {};
        // Whose configuration notation the shortcuts pane shows the bindings
        // in, where the desktop gives no global keys.
        compositor_bindings::Desktop desktop = compositor_bindings::Desktop::other;
        // Picks desktop entry files ("Choose in Files…"); empty when cancelled.
        std::function<QStringList(QWidget* parent)> chooseDesktopEntries = {};
    };

    SettingsView(Services services, bool isEmbedded, QWidget* parent = nullptr);
    ~SettingsView() override;

    static constexpr QSize kMinimumSize{720, 520};

    SettingsPane pane() const;
    void selectPane(SettingsPane pane);
    SettingsState& state() { return *m_state; }
    EraseAllDataFlow& eraseFlow() { return *m_erase; }
    // The pane's form, for tests and pictures.
    QWidget* paneContent() const { return m_content; }
    QScrollArea* paneScroll() const { return m_scroll; }
    QWidget* sidebar() const;
    ConfirmationDialog* alert() const { return m_alert; }

    // "Reset…", and the "Choose in Files…" of both places.
    void chooseAppsInFiles();
    void showIgnoreAppsSheet();
    // Opens the recorder for an action, as "Custom…" does.
    void recordShortcut(ShortcutAction action);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // `keepScroll`: the same pane drawn again where the user left it.
    void rebuildPane(bool keepScroll = false);
    // A value the pane shows changed; drawn again soon unless it was the
    // user's own change in this pane, which shows already.
    void followChange(bool evenIfOwn = false);
    void applyThemeMode();
    void showEraseAlerts();
    QWidget* makeGeneralPane();
    QWidget* makeShortcutsPane();
    QWidget* makePrivacyPane();
    QWidget* makeHistoryPane();
    QWidget* makeUpdatesPane();
    QWidget* makeFeedbackPane();

    Services m_services;
    bool m_isEmbedded;
    std::unique_ptr<SettingsState> m_state;
    EraseAllDataFlow* m_erase = nullptr;
    SettingsSidebar* m_sidebar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QPointer<ConfirmationDialog> m_alert;
    QString m_appSearchText;
    bool m_paneStale = false;
    bool m_rebuildQueued = false;
};

} // namespace pindra
