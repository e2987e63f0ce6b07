#pragma once

#include "platform/Workspace.h"
#include "platform/linux/DesktopEntryIndex.h"

#include <QCache>
#include <QFutureWatcher>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

// One application the user can pick. Its identifier is the desktop entry id.
struct AppInfo {
    QString id;
    QString name;
    QString bundleIdentifier;
    // Made on the main thread from iconName, never on the scan's worker.
    QIcon icon;
    // The entry's Icon key: a theme name or an absolute path.
    QString iconName;
    // The desktop entry's file; empty for a running application without one.
    QString url;

    bool operator==(const AppInfo& other) const { return id == other.id; }
};

inline size_t qHash(const AppInfo& app, size_t seed = 0)
{
    return qHash(app.id, seed);
}

// An application's icon from an entry's Icon key: a file for an absolute
// path, else the icon theme's. Main thread.
QIcon iconFromIconKey(const QString& iconKey);

// Reads one desktop entry file. None unless it is a listed application: not
// NoDisplay (helpers hide themselves so), and no identifier of a helper
// (beginning with "com.apple.WebKit" or holding "Helper"). The icon is left
// for the caller.
std::optional<AppInfo> appInfoFromBundle(const QString& desktopFile, const QString& language);
// The same rules over an entry read already.
std::optional<AppInfo> appInfoFromEntry(const DesktopEntry& entry);

// The scan: the listed applications of the desktop entry folders (an id in
// an earlier, more personal folder hides later ones), then the regular
// running applications that none of them names, sorted by name. No icons;
// safe on a worker.
QList<AppInfo> scanInstalledApps(const QStringList& applicationFolders, const QString& language,
                                 const QList<RunningApplication>& running);

// Sorts by name, case-insensitively in the user's locale; stable.
void sortAppsByName(QList<AppInfo>& apps);

// The applications of the pickers, scanned once per run on a worker. Main
// thread only.
class InstalledAppsProvider : public QObject {
    Q_OBJECT
public:
    InstalledAppsProvider(Workspace& workspace, QStringList applicationFolders, QString language,
                          QObject* parent = nullptr);
    // The folders and language of this user's session.
    explicit InstalledAppsProvider(Workspace& workspace, QObject* parent = nullptr);
    ~InstalledAppsProvider() override;

    const QList<AppInfo>& installedApps() const { return m_installedApps; }
    bool isLoading() const { return m_isLoading; }
    bool hasLoaded() const { return m_hasLoaded; }

    // Starts the scan unless it ran already or is running now.
    void load();
    // Adds an application picked by hand (a desktop entry file). Returns its
    // info, also when it was listed already (the list then stays as it is);
    // none when the file is no listed application.
    std::optional<AppInfo> addApp(const QString& desktopFile);

Q_SIGNALS:
    void installedAppsChanged();
    void isLoadingChanged(bool loading);

private:
    void finishLoad();

    Workspace& m_workspace;
    QStringList m_folders;
    QString m_language;
    QList<AppInfo> m_installedApps;
    bool m_isLoading = false;
    bool m_hasLoaded = false;
    QFutureWatcher<QList<AppInfo>> m_watcher;
};

// Icons of applications named by desktop entry id, name or both, as clips
// and rules store them. Main thread only.
class AppIconProvider {
public:
    explicit AppIconProvider(const DesktopEntryIndex& entries);

    // The icon, or none (nothing cached then, so a later call tries again).
    std::optional<QIcon> icon(const std::optional<QString>& bundleID, const std::optional<QString>& appName);

private:
    std::optional<QIcon> entryIcon(const QString& id) const;
    std::optional<QIcon> ownIcon();
    QIcon remember(const QString& key, const QIcon& icon);

    const DesktopEntryIndex& m_entries;
    QCache<QString, QIcon> m_cache{256};
};

} // namespace pindra
