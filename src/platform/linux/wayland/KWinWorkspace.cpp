#include "platform/linux/wayland/KWinWorkspace.h"

#include "platform/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

const QString kKWin = u"org.kde.KWin"_s;
constexpr int kWaitMs = 1000;

// Reports the active window now, at each change, and each time its
// caption changes.
QString script(const QString& busName)
{
    return uR"(var current = null;
function report(window) {
    if (!window)
        return;
    callDBus("%1", "%2", "com.pindra.app.FrontWindow", "Activated",
             String(window.desktopFileName || ""), String(window.resourceClass || ""),
             String(window.caption || ""), Number(window.pid || 0));
}
function reportCurrent() {
    report(current);
}
function follow(window) {
    if (current) {
        try {
            current.captionChanged.disconnect(reportCurrent);
        } catch (error) {
        }
    }
    current = window;
    if (current)
        current.captionChanged.connect(reportCurrent);
    report(current);
}
workspace.windowActivated.connect(follow);
follow(workspace.activeWindow);
)"_s.arg(busName, KWinWorkspace::objectPath);
}

QDBusMessage callKWin(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kKWin, path, interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kWaitMs);
}

} // namespace

std::unique_ptr<KWinWorkspace> KWinWorkspace::connect(QDBusConnection bus, const QString& scriptFolder,
                                                      QStringList applicationFolders, QString language)
{
    if (!bus.isConnected() || !bus.interface())
        return nullptr;
    const QString kwin = bus.interface()->serviceOwner(kKWin).value();
    if (kwin.isEmpty())
        return nullptr;
    std::unique_ptr<KWinWorkspace> workspace(
        new KWinWorkspace(bus, kwin, std::move(applicationFolders), std::move(language)));
    if (!bus.registerObject(objectPath, workspace.get(), QDBusConnection::ExportAllSlots))
        return nullptr;

    QDir().mkpath(scriptFolder);
    const QString path = QDir(scriptFolder).filePath(pluginName + u".js"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script(bus.baseService()).toUtf8()) < 0)
        return nullptr;
    file.close();
    const QString scripting = u"org.kde.kwin.Scripting"_s;
    // One of an earlier run may still be loaded under the same name.
    callKWin(bus, u"/Scripting"_s, scripting, u"unloadScript"_s, {pluginName});
    const QDBusMessage loaded = callKWin(bus, u"/Scripting"_s, scripting, u"loadScript"_s, {path, pluginName});
    const int id = loaded.arguments().value(0, -1).toInt();
    if (loaded.type() != QDBusMessage::ReplyMessage || id < 0) {
        logInfo(u"KWin did not load the front window script: the front application is not known"_s);
        return nullptr;
    }
    // KWin 6 names the script's object /Scripting/Script<id>, KWin 5 /<id>.
    const QString run = u"org.kde.kwin.Script"_s;
    if (callKWin(bus, u"/Scripting/Script%1"_s.arg(id), run, u"run"_s).type() != QDBusMessage::ReplyMessage
        && callKWin(bus, u"/%1"_s.arg(id), run, u"run"_s).type() != QDBusMessage::ReplyMessage) {
        logInfo(u"KWin did not run the front window script: the front application is not known"_s);
        return nullptr;
    }
    return workspace;
}

KWinWorkspace::KWinWorkspace(QDBusConnection bus, QString kwin, QStringList folders, QString language)
    : m_bus(std::move(bus))
    , m_kwin(std::move(kwin))
    , m_folders(std::move(folders))
    , m_language(std::move(language))
{
}

KWinWorkspace::~KWinWorkspace()
{
    m_bus.unregisterObject(objectPath);
    QDBusMessage unload = QDBusMessage::createMethodCall(kKWin, u"/Scripting"_s, u"org.kde.kwin.Scripting"_s,
                                                         u"unloadScript"_s);
    unload << pluginName;
    m_bus.send(unload);
}

QList<RunningApplication> KWinWorkspace::runningApplications() const
{
    return m_front ? QList<RunningApplication>{*m_front} : QList<RunningApplication>{};
}

void KWinWorkspace::Activated(const QString& desktopFileName, const QString& resourceClass, const QString& caption,
                              int pid)
{
    if (calledFromDBus() && message().service() != m_kwin)
        return;
    if (!m_index)
        m_index = std::make_unique<DesktopEntryIndex>(m_folders, m_language);
    RunningApplication app;
    app.processIdentifier = pid;
    if (pid > 0 && pid == qint64(::getpid())) {
        app.bundleIdentifier = u"com.pindra.app"_s;
        app.localizedName = u"Pindra"_s;
    } else if (const DesktopEntry* entry = m_index->match(desktopFileName, resourceClass, QString())) {
        app.bundleIdentifier = entry->id;
        app.localizedName = entry->name;
    } else if (!desktopFileName.isEmpty() || !resourceClass.isEmpty()) {
        app.bundleIdentifier = desktopFileName.isEmpty() ? resourceClass : desktopFileName;
        app.localizedName = app.bundleIdentifier;
    }
    if (!caption.trimmed().isEmpty())
        app.windowTitle = caption;
    m_front = app;
}

} // namespace pindra
