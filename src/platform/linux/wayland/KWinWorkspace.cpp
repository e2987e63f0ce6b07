/*
 * Learns which window is active by having KWin run a generated script that calls back over the
 * session bus. connect() registers the receiving object first, then loadScript() writes, loads and
 * runs the script, and a nested event loop waits for its Ready call. Each accepted Activated call
 * replaces m_front, which is what the workspace queries return. After set-up a timer asks KWin
 * whether the script is still loaded, and a lost one goes through loadScript() again with the same
 * name, path and secret.
 */
#include "platform/linux/wayland/KWinWorkspace.h"

#include "platform/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

const QString kKWin = u"org.kde.KWin"_s;
constexpr int kWaitMs = 1000;

// Reports the active window now, at each change, and each time its
// caption changes; says it runs first. Every call carries the run's secret,
// which no other script knows. KWin 6 names the signal and the window
// windowActivated and activeWindow, KWin 5 clientActivated and activeClient.
QString script(const QString& busName, const QString& path, const QString& secret)
{
    // The three values are filled in by one call of arg(), so a percent sign inside one of them is
    // not taken for a placeholder. The script connects to the activation signal before it reports
    // the current window, so no change falls between the two. Disconnecting from the previous
    // window keeps its later caption changes from being reported as the front window's; the try
    // block covers a window that is already gone.
    return uR"(var secret = "%3";
var current = null;
function report(window) {
    if (!window)
        return;
    callDBus("%1", "%2", "com.pindra.app.FrontWindow", "Activated", secret,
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
var activated = workspace.windowActivated !== undefined ? workspace.windowActivated : workspace.clientActivated;
activated.connect(follow);
callDBus("%1", "%2", "com.pindra.app.FrontWindow", "Ready", secret);
follow(workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);
)"_s.arg(busName, path, secret);
}

QDBusMessage callKWin(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kKWin, path, interface, method);
    call.setArguments(arguments);
    // Blocks the calling thread for up to kWaitMs without running its event loop, so calls the
    // script makes meanwhile are handled only afterwards. A failure comes back as a message of
    // another type than ReplyMessage, which callers test for.
    return bus.call(call, QDBus::Block, kWaitMs);
}

QString randomHex(int bytes)
{
    // Each byte gives two digits, so 8 bytes make 16 characters. Hexadecimal digits fit a file
    // name, an object path and a script string alike without escaping.
    QByteArray random(bytes, Qt::Uninitialized);
    for (char& byte : random)
        byte = char(QRandomGenerator::system()->generate() & 0xFF);
    return QString::fromLatin1(random.toHex());
}

const QString kScripting = u"org.kde.kwin.Scripting"_s;

} // namespace

std::unique_ptr<KWinWorkspace> KWinWorkspace::connect(QDBusConnection bus, const QString& scriptFolder,
                                                      QStringList applicationFolders, QString language)
{
    if (!bus.isConnected() || !bus.interface())
        return nullptr;
    // Asks for the unique name behind the well-known one, in the form ":1.23", because incoming
    // calls carry the sender's unique name and fromOwnScript() compares against that.
    const QString kwin = bus.interface()->serviceOwner(kKWin).value();
    if (kwin.isEmpty())
        return nullptr;
    std::unique_ptr<KWinWorkspace> workspace(
        new KWinWorkspace(bus, kwin, std::move(applicationFolders), std::move(language), scriptFolder));
    // Must come before the script is loaded, since it calls this object as soon as it runs.
    if (!bus.registerObject(workspace->m_path, workspace.get(), QDBusConnection::ExportAllSlots))
        return nullptr;
    // The fixed name of earlier versions, which any program could unload.
    callKWin(bus, u"/Scripting"_s, kScripting, u"unloadScript"_s, {legacyPluginName});
    if (!workspace->loadScript())
        return nullptr;
    // Set-up succeeds only once the script has said it runs.
    QEventLoop wait;
    // Either the timer or scriptRunning ends the wait; m_running tells afterwards which of them it
    // was.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
    QObject::connect(workspace.get(), &KWinWorkspace::scriptRunning, &wait, &QEventLoop::quit);
    deadline.start(kReadyMs);
    // A quit sent before exec() would be lost, so the loop is entered only while the script has
    // yet to report. User input is held back so that no click or key is handled in the middle of
    // set-up.
    if (!workspace->m_running)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    // Ready() has removed the file already when all went well; this covers the time-out.
    workspace->removeScriptFile();
    if (!workspace->m_running) {
        logInfo(u"KWin loaded the front window script but it did not run: the front application is not known"_s);
        callKWin(bus, u"/Scripting"_s, kScripting, u"unloadScript"_s, {workspace->m_pluginName});
        return nullptr;
    }
    // Started only now, so that no check can load the script a second time while set-up is still
    // waiting.
    workspace->m_check.start();
    return workspace;
}

// Serves both set-up and a later reload. True means that KWin accepted the run call, not that the
// script has started: that is known only when Ready() sets m_running. Each failure removes the
// file, since it holds the secret.
bool KWinWorkspace::loadScript()
{
    QDir().mkpath(m_scriptFolder);
    m_scriptFile = QDir(m_scriptFolder).filePath(m_pluginName + u".js"_s);
    QFile file(m_scriptFile);
    // Only this user may read the secret while KWin has yet to.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(script(m_bus.baseService(), m_path, m_secret).toUtf8()) < 0) {
        removeScriptFile();
        return false;
    }
    // Closing flushes the text to the file before KWin is told to read it.
    file.close();
    const QDBusMessage loaded = callKWin(m_bus, u"/Scripting"_s, kScripting, u"loadScript"_s,
                                         {m_scriptFile, m_pluginName});
    // A reply without arguments gives -1. An error reply can carry text, which converts to 0, so
    // the message type is tested as well.
    const int id = loaded.arguments().value(0, -1).toInt();
    if (loaded.type() != QDBusMessage::ReplyMessage || id < 0) {
        logInfo(u"KWin did not load the front window script: the front application is not known"_s);
        removeScriptFile();
        return false;
    }
    // KWin 6 names the script's object /Scripting/Script<id>, KWin 5 /<id>.
    const QString run = u"org.kde.kwin.Script"_s;
    // The second path is tried only when the first call fails: for id 3, /Scripting/Script3 and
    // then /3.
    if (callKWin(m_bus, u"/Scripting/Script%1"_s.arg(id), run, u"run"_s).type() != QDBusMessage::ReplyMessage
        && callKWin(m_bus, u"/%1"_s.arg(id), run, u"run"_s).type() != QDBusMessage::ReplyMessage) {
        logInfo(u"KWin did not run the front window script: the front application is not known"_s);
        removeScriptFile();
        return false;
    }
    return true;
}

void KWinWorkspace::removeScriptFile()
{
    if (!m_scriptFile.isEmpty())
        QFile::remove(m_scriptFile);
    // With the name cleared, further calls do nothing, so every path that ends the file's use may
    // call this.
    m_scriptFile.clear();
}

void KWinWorkspace::checkScriptLoaded()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kKWin, u"/Scripting"_s, kScripting, u"isScriptLoaded"_s);
    call << m_pluginName;
    // Asynchronous, so the regular check does not hold up the thread. The watcher and the
    // connection both belong to this object, so no answer reaches it after its destruction.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kWaitMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<bool> reply(*watcher);
        // An error or a time-out says nothing about the script, so only a clear "not loaded" leads
        // to a reload.
        if (reply.isError() || reply.value())
            return;
        // Unloaded by another program: what it told is no longer known.
        logInfo(u"The front window script was unloaded; loading it again"_s);
        // The front application is unknown until the new script reports. If the reload fails, the
        // timer keeps running and a later check that still finds the script missing tries again.
        m_running = false;
        m_front.reset();
        (void)loadScript();
    });
}

void KWinWorkspace::Ready(const QString& secret)
{
    if (!fromOwnScript(secret))
        return;
    // The script is running, so KWin has read the file and it can go. This happens after a reload
    // too, where nobody waits for the signal.
    removeScriptFile();
    m_running = true;
    Q_EMIT scriptRunning();
}

// The sender can be looked up only during a call from the bus; a direct C++ call is judged by the
// secret alone.
bool KWinWorkspace::fromOwnScript(const QString& secret) const
{
    // Only KWin sends calls of a script, and only ours knows the secret.
    if (calledFromDBus() && message().service() != m_kwin)
        return false;
    return secret == m_secret;
}

KWinWorkspace::KWinWorkspace(QDBusConnection bus, QString kwin, QStringList folders, QString language,
                             QString scriptFolder)
    : m_bus(std::move(bus))
    , m_kwin(std::move(kwin))
    , m_folders(std::move(folders))
    , m_language(std::move(language))
    , m_scriptFolder(std::move(scriptFolder))
    , m_pluginName(u"pindra-front-window-"_s + randomHex(8))
    , m_path(u"/com/pindra/app/FrontWindow/"_s + randomHex(8))
    , m_secret(randomHex(16))
{
    // Only the interval is set here; connect() starts the timer once the script runs.
    m_check.setInterval(kCheckMs);
    QObject::connect(&m_check, &QTimer::timeout, this, &KWinWorkspace::checkScriptLoaded);
}

KWinWorkspace::~KWinWorkspace()
{
    removeScriptFile();
    // The object goes first, so that a script still running finds nobody to call. The unload
    // request is sent without waiting for a reply, which keeps destruction from blocking.
    m_bus.unregisterObject(m_path);
    QDBusMessage unload = QDBusMessage::createMethodCall(kKWin, u"/Scripting"_s, kScripting, u"unloadScript"_s);
    unload << m_pluginName;
    m_bus.send(unload);
}

QList<RunningApplication> KWinWorkspace::runningApplications() const
{
    return m_front ? QList<RunningApplication>{*m_front} : QList<RunningApplication>{};
}

void KWinWorkspace::Activated(const QString& secret, const QString& desktopFileName, const QString& resourceClass,
                              const QString& caption, int pid)
{
    if (!fromOwnScript(secret))
        return;
    // Built at the first accepted report and kept for the later ones.
    if (!m_index)
        m_index = std::make_unique<DesktopEntryIndex>(m_folders, m_language);
    RunningApplication app;
    app.processIdentifier = pid;
    // Pindra's own windows are recognised by process, before the index is asked, so their name
    // does not depend on an installed desktop entry.
    if (pid > 0 && pid == qint64(::getpid())) {
        app.bundleIdentifier = u"com.pindra.app"_s;
        app.localizedName = u"Pindra"_s;
    } else if (const DesktopEntry* entry = m_index->match(desktopFileName, resourceClass, QString())) {
        app.bundleIdentifier = entry->id;
        app.localizedName = entry->name;
    } else if (!desktopFileName.isEmpty() || !resourceClass.isEmpty()) {
        // Without a matching entry the raw name serves as both identifier and name, the desktop
        // file name before the class: an empty file name and class "xterm" give "xterm". With
        // neither, both fields stay empty but the window still becomes the front one.
        app.bundleIdentifier = desktopFileName.isEmpty() ? resourceClass : desktopFileName;
        app.localizedName = app.bundleIdentifier;
    }
    // A caption of nothing but spaces leaves the title unset; any other is kept untrimmed.
    if (!caption.trimmed().isEmpty())
        app.windowTitle = caption;
    m_front = app;
}

} // namespace pindra
