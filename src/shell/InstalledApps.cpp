/*
 * Builds the list of applications the pickers offer and finds icons for applications known by id,
 * name or both. load() gathers its input on the calling thread and hands it to scanInstalledApps()
 * on a worker; when the future finishes, finishLoad() makes the icons, stores the list and
 * signals. addApp() sends one picked file through the same filter as the scan and adds it to that
 * list. AppIconProvider works apart from this, from a desktop entry index and a cache of its own.
 */
#include "shell/InstalledApps.h"

#include "platform/WorkerPool.h"
#include "shell/known/KnownApplications.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QtConcurrent>

#include <algorithm>

namespace pindra {

QIcon iconFromIconKey(const QString& iconKey)
{
    if (iconKey.isEmpty())
        return {};
    // An absolute path that is no file gives a null icon and is not tried as a theme name, so
    // callers can test isNull() and go on to another source.
    if (QDir::isAbsolutePath(iconKey))
        return QFileInfo(iconKey).isFile() ? QIcon(iconKey) : QIcon();
    return QIcon::fromTheme(iconKey);
}

std::optional<AppInfo> appInfoFromEntry(const DesktopEntry& entry)
{
    if (entry.noDisplay || entry.id.startsWith(u"com.apple.WebKit") || entry.id.contains(u"Helper"))
        return std::nullopt;
    AppInfo app;
    app.id = entry.id;
    app.bundleIdentifier = entry.id;
    app.name = entry.name;
    app.iconName = entry.icon;
    app.url = entry.path;
    return app;
}

std::optional<AppInfo> appInfoFromBundle(const QString& desktopFile, const QString& language)
{
    const QFileInfo info(desktopFile);
    if (info.suffix() != u"desktop" || !info.isFile())
        return std::nullopt;
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read. The id is the file name without its last suffix:
    // "org.example.Editor.desktop" gives "org.example.Editor".
    std::optional<DesktopEntry> entry = DesktopEntryIndex::parse(file.read(1 << 20), info.completeBaseName(), language);
    if (!entry)
        return std::nullopt;
    // The parser is handed only bytes, id and language, so the path is filled in here;
    // appInfoFromEntry() copies it into url.
    entry->path = info.absoluteFilePath();
    return appInfoFromEntry(*entry);
}

void sortAppsByName(QList<AppInfo>& apps)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const AppInfo& a, const AppInfo& b) { return collator.compare(a.name, b.name) < 0; });
}

QList<AppInfo> scanInstalledApps(const QStringList& applicationFolders, const QString& language,
                                 const QList<RunningApplication>& running)
{
    const DesktopEntryIndex index(applicationFolders, language);
    // The map is ordered by id. With the stable sort at the end, applications of the same name
    // therefore come out in the order of their ids.
    QMap<QString, AppInfo> byID;
    for (const DesktopEntry& entry : index.entries()) {
        if (std::optional<AppInfo> app = appInfoFromEntry(entry))
            byID.insert(app->id, std::move(*app));
    }
    // A running application is listed even when it would count as a helper,
    // but never replaces a scanned one.
    for (const RunningApplication& application : running) {
        // Running applications go into the same map, so the check for a known id also drops a
        // second one with the same identifier.
        if (!application.isRegular || !application.bundleIdentifier || application.bundleIdentifier->isEmpty()
            || byID.contains(*application.bundleIdentifier))
            continue;
        AppInfo app;
        app.id = *application.bundleIdentifier;
        app.bundleIdentifier = app.id;
        app.name = application.localizedName.value_or(QString());
        // value_or() covers only a missing name; one that is present but empty is replaced by the
        // id here.
        if (app.name.isEmpty())
            app.name = app.id;
        // There is no entry to take an Icon key from, so the id serves as the theme name.
        app.iconName = app.id;
        byID.insert(app.id, std::move(app));
    }
    QList<AppInfo> apps = byID.values();
    sortAppsByName(apps);
    return apps;
}

InstalledAppsProvider::InstalledAppsProvider(Workspace& workspace, QStringList applicationFolders, QString language,
                                             QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_folders(std::move(applicationFolders))
    , m_language(std::move(language))
{
    connect(&m_watcher, &QFutureWatcher<QList<AppInfo>>::finished, this, &InstalledAppsProvider::finishLoad);
}

InstalledAppsProvider::InstalledAppsProvider(Workspace& workspace, QObject* parent)
    : InstalledAppsProvider(workspace, DesktopEntryIndex::applicationFolders(), DesktopEntryIndex::messagesLanguage(),
                            parent)
{
}

InstalledAppsProvider::~InstalledAppsProvider()
{
    // The scan holds no reference to this object; only its result is waited for.
    m_watcher.waitForFinished();
}

void InstalledAppsProvider::load()
{
    // One scan per run, and never two at once.
    if (m_hasLoaded || m_isLoading)
        return;
    // Set before the signal and the scan, so that a slot calling load() again returns at once.
    m_isLoading = true;
    Q_EMIT isLoadingChanged(true);
    // The window manager is asked here, on the main thread; the folders on a worker.
    m_watcher.setFuture(QtConcurrent::run(
        &workerPool(), [folders = m_folders, language = m_language, running = m_workspace.runningApplications()] {
            return scanInstalledApps(folders, language, running);
        }));
}

void InstalledAppsProvider::finishLoad()
{
    QList<AppInfo> apps = m_watcher.result();
    for (AppInfo& app : apps)
        app.icon = iconFromIconKey(app.iconName);
    m_installedApps = std::move(apps);
    // The list and both flags are in place before the first signal, so a slot that reads them sees
    // the finished state.
    m_isLoading = false;
    m_hasLoaded = true;
    Q_EMIT installedAppsChanged();
    Q_EMIT isLoadingChanged(false);
}

std::optional<AppInfo> InstalledAppsProvider::addApp(const QString& desktopFile)
{
    std::optional<AppInfo> app = appInfoFromBundle(desktopFile, m_language);
    if (!app)
        return std::nullopt;
    app->icon = iconFromIconKey(app->iconName);
    // Equality compares ids alone: a file in another folder with a listed id counts as listed.
    if (m_installedApps.contains(*app))
        return app;
    m_installedApps.append(*app);
    sortAppsByName(m_installedApps);
    Q_EMIT installedAppsChanged();
    return app;
}

AppIconProvider::AppIconProvider(const DesktopEntryIndex& entries)
    : m_entries(entries)
{
}

// A missing entry and an entry without a usable icon both give none, so that icon() moves on to
// its next source.
std::optional<QIcon> AppIconProvider::entryIcon(const QString& id) const
{
    const DesktopEntry* entry = m_entries.entry(id);
    if (!entry)
        return std::nullopt;
    const QIcon icon = iconFromIconKey(entry->icon);
    if (icon.isNull())
        return std::nullopt;
    return icon;
}

std::optional<QIcon> AppIconProvider::ownIcon()
{
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("com.pindra.app"));
    if (icon.isNull())
        return std::nullopt;
    return icon;
}

QIcon AppIconProvider::remember(const QString& key, const QIcon& icon)
{
    // The cache owns the pointer and deletes it on eviction, hence the heap copy. Each icon has
    // the default cost of 1, so the limit of 256 is a number of icons.
    m_cache.insert(key, new QIcon(icon));
    return icon;
}

// Tries the id, then the well-known ids for the name, then an installed entry of that name, and
// last Pindra's own icon. The first icon found is cached under the pair that was asked for.
std::optional<QIcon> AppIconProvider::icon(const std::optional<QString>& bundleID,
                                           const std::optional<QString>& appName)
{
    // The separator keeps an id apart from a name: id "a" alone gives "a|", name "a" alone gives
    // "|a".
    const QString key = bundleID.value_or(QString()) + u'|' + appName.value_or(QString());
    if (const QIcon* cached = m_cache.object(key))
        return *cached;

    if (bundleID && !bundleID->isEmpty()) {
        if (auto found = entryIcon(*bundleID))
            return remember(key, *found);
    }
    if (appName) {
        const QString lowered = appName->toLower().trimmed();
        // A well-known application under the name other systems give it.
        for (const QString& id : KnownApplications::desktopIDsForName(lowered)) {
            if (auto found = entryIcon(id))
                return remember(key, *found);
        }
        // An installed application of exactly that name.
        if (!appName->isEmpty()) {
            for (const DesktopEntry& entry : m_entries.entries()) {
                if (entry.name != *appName)
                    continue;
                // An entry of the right name but without an icon does not end the search; a later
                // one of the same name may have it.
                if (const QIcon found = iconFromIconKey(entry.icon); !found.isNull())
                    return remember(key, found);
            }
        }
        // A given name that matched nothing must not be shown as Pindra, so only Pindra's own name
        // goes on. Without a name the own icon is the fallback, even after an id that was not
        // found.
        if (lowered != u"pindra")
            return std::nullopt;
    }
    std::optional<QIcon> own = ownIcon();
    if (own)
        remember(key, *own);
    return own;
}

} // namespace pindra
