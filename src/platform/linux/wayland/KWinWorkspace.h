#pragma once

#include "platform/Workspace.h"
#include "platform/linux/DesktopEntryIndex.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace pindra {

// The front application on KDE Plasma's Wayland session: a small KWin
// script, loaded through KWin's scripting interface, calls Pindra on the
// session bus each time a window becomes active. Any program may ask KWin
// to run a script, so only calls from KWin that carry this run's secret
// count; the script has a random name and object path, its file is removed
// once it runs, and a script that another program unloaded is loaded
// again. Applications are named by their desktop entry. KWin tells
// of the active window alone: the list of running applications holds just
// it, and activating another is not offered.
class KWinWorkspace final : public QObject, public Workspace, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pindra.app.FrontWindow")
public:
    // The script's name in earlier versions, unloaded at start.
    static inline const QString legacyPluginName = QStringLiteral("pindra-front-window");
    static constexpr int kReadyMs = 3000;
    static constexpr int kCheckMs = 10000;

    // None when KWin is not on the bus, refuses the script, or the script
    // does not say it runs within kReadyMs. The script is written into
    // `scriptFolder` until it runs.
    static std::unique_ptr<KWinWorkspace>
    connect(QDBusConnection bus, const QString& scriptFolder,
            QStringList applicationFolders = DesktopEntryIndex::applicationFolders(),
            QString language = DesktopEntryIndex::messagesLanguage());
    ~KWinWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() const override { return m_front; }
    QList<RunningApplication> runningApplications() const override;
    bool activate(const RunningApplication&) override { return false; }

public Q_SLOTS:
    // Called by the script: the active window's desktop file name, window
    // class, title and process, when it becomes active and when its title
    // changes.
    void Activated(const QString& secret, const QString& desktopFileName, const QString& resourceClass,
                   const QString& caption, int pid);
    // Called by the script once it runs.
    void Ready(const QString& secret);

public:
    const QString& pluginName() const { return m_pluginName; }
    const QString& objectPath() const { return m_path; }
    // Asks KWin whether the script is still loaded (every kCheckMs) and
    // loads it again when another program unloaded it.
    void checkScriptLoaded();

Q_SIGNALS:
    void scriptRunning();

private:
    KWinWorkspace(QDBusConnection bus, QString kwin, QStringList folders, QString language, QString scriptFolder);

    bool loadScript();
    void removeScriptFile();
    bool fromOwnScript(const QString& secret) const;

    QDBusConnection m_bus;
    // KWin's own name on the bus: calls from anyone else are dropped.
    QString m_kwin;
    QStringList m_folders;
    QString m_language;
    std::unique_ptr<DesktopEntryIndex> m_index;
    std::optional<RunningApplication> m_front;
    QString m_scriptFolder;
    QString m_scriptFile;
    QString m_pluginName;
    QString m_path;
    QString m_secret;
    bool m_running = false;
    QTimer m_check;
};

} // namespace pindra
