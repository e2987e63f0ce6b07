/*
 * Opens addresses, files and applications through GIO, and shows files in the file manager over
 * D-Bus. The location of an application is the path of its desktop entry: applicationLocation
 * finds it by id in the index, and openURLs and openApplication start the entry at such a path.
 * The open methods return nothing; a failed GIO call is logged, and a failed call to the file
 * manager leads to opening the folder instead.
 */
#include "platform/linux/DesktopOpener.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

#include <gio/gdesktopappinfo.h>

namespace pindra {

namespace {

// An empty address list starts the application without any address, which is how openApplication
// uses it.
void launch(const QString& location, const QStringList& addresses)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(location.toLocal8Bit().constData());
    if (info == nullptr) {
        logError(QStringLiteral("Could not read the application entry"), location);
        return;
    }
    // The GList below holds bare pointers into these byte arrays, so they have to live until the
    // launch call has returned.
    QList<QByteArray> encoded;
    for (const QString& address : addresses)
        encoded.append(address.toUtf8());
    GList* uris = nullptr;
    for (const QByteArray& uri : encoded)
        uris = g_list_append(uris, const_cast<char*>(uri.constData()));
    GError* error = nullptr;
    if (!g_app_info_launch_uris(G_APP_INFO(info), uris, nullptr, &error)) {
        logError(QStringLiteral("Could not start the application"),
                 QString::fromUtf8(error != nullptr ? error->message : "unknown error"));
        // Frees the error, whose message is needed for the log line before it.
        g_clear_error(&error);
    }
    // Frees the list nodes only; the strings belong to the byte arrays.
    g_list_free(uris);
    g_object_unref(info);
}

// A file manager started by the call itself may take a while to answer.
constexpr int kFileManagerTimeoutMs = 10000;

void openWithDefaultHandler(const QString& address)
{
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(address.toUtf8().constData(), nullptr, &error)) {
        logError(QStringLiteral("Could not open the address"),
                 QString::fromUtf8(error != nullptr ? error->message : "unknown error"));
        g_clear_error(&error);
    }
}

} // namespace

DesktopOpener::DesktopOpener(QStringList applicationFolders, QString language)
    : m_folders(std::move(applicationFolders))
    , m_language(std::move(language))
{
}

DesktopOpener::~DesktopOpener() = default;

const DesktopEntryIndex& DesktopOpener::index() const
{
    // Built at first use and again once the folders have changed. Rebuilding destroys the old
    // index, so no reference or entry pointer from an earlier call may be kept across this one.
    if (!m_index || m_index->isStale())
        m_index = std::make_unique<DesktopEntryIndex>(m_folders, m_language);
    return *m_index;
}

std::optional<QString> DesktopOpener::applicationLocation(const QString& bundleID) const
{
    const DesktopEntry* entry = index().entry(bundleID);
    // An entry without a file has no location that launch could read.
    if (entry == nullptr || entry->path.isEmpty())
        return std::nullopt;
    return entry->path;
}

void DesktopOpener::openURL(const QString& address)
{
    openWithDefaultHandler(address);
}

void DesktopOpener::openURLs(const QStringList& addresses, const QString& applicationLocation)
{
    launch(applicationLocation, addresses);
}

void DesktopOpener::openApplication(const QString& applicationLocation)
{
    launch(applicationLocation, {});
}

void DesktopOpener::revealFiles(const QStringList& paths)
{
    // The fallback folder is taken from the first path, so there must be one.
    if (paths.isEmpty())
        return;
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()));
    // The folder of the first file opens when no file manager answers.
    const QString folder = QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()).toEncoded());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the list of URIs and a startup id, which is left empty.
    call << uris << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openWithDefaultHandler(folder);
        return;
    }
    // The call returns at once; the time limit bounds how long the fallback can be delayed when no
    // answer comes.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs));
    // Captures a copy of the folder and not this object, so the answer may arrive after the opener
    // is gone.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        watcher->deleteLater();
        if (watcher->isError())
            openWithDefaultHandler(folder);
    });
}

void DesktopOpener::openInTextEditor(const QString& path)
{
    // FALSE also admits editors that take only file paths and not URIs. The result is a reference
    // of our own, released at the end.
    GAppInfo* editor = g_app_info_get_default_for_type("text/plain", FALSE);
    if (editor == nullptr) {
        logError(QStringLiteral("Could not open the file"), QStringLiteral("no application opens plain text"));
        return;
    }
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    // The list points into uri, which therefore has to outlive the launch.
    GList* uris = g_list_append(nullptr, const_cast<char*>(uri.constData()));
    GError* error = nullptr;
    if (!g_app_info_launch_uris(editor, uris, nullptr, &error)) {
        logError(QStringLiteral("Could not open the file"),
                 QString::fromUtf8(error != nullptr ? error->message : "unknown error"));
        g_clear_error(&error);
    }
    g_list_free(uris);
    g_object_unref(editor);
}

std::unique_ptr<Opener> makeDesktopOpener()
{
    return std::make_unique<DesktopOpener>();
}

} // namespace pindra
