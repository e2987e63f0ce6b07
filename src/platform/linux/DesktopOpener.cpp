#include "platform/linux/DesktopOpener.h"

#include "platform/Log.h"

#include <gio/gdesktopappinfo.h>

namespace pindra {

namespace {

void launch(const QString& location, const QStringList& addresses)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(location.toLocal8Bit().constData());
    if (info == nullptr) {
        logError(QStringLiteral("Could not read the application entry"), location);
        return;
    }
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
        g_clear_error(&error);
    }
    g_list_free(uris);
    g_object_unref(info);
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
    if (!m_index || m_index->isStale())
        m_index = std::make_unique<DesktopEntryIndex>(m_folders, m_language);
    return *m_index;
}

std::optional<QString> DesktopOpener::applicationLocation(const QString& bundleID) const
{
    const DesktopEntry* entry = index().entry(bundleID);
    if (entry == nullptr || entry->path.isEmpty())
        return std::nullopt;
    return entry->path;
}

void DesktopOpener::openURL(const QString& address)
{
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(address.toUtf8().constData(), nullptr, &error)) {
        logError(QStringLiteral("Could not open the address"),
                 QString::fromUtf8(error != nullptr ? error->message : "unknown error"));
        g_clear_error(&error);
    }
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
    (void)paths;
}

void DesktopOpener::openInTextEditor(const QString& path)
{
    (void)path;
}

std::unique_ptr<Opener> makeDesktopOpener()
{
    return std::make_unique<DesktopOpener>();
}

} // namespace pindra
