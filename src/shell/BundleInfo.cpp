/*
 * Gathers the version, build number and update key, leaving out the empty ones, and hands web
 * addresses to the desktop.
 */
#include "shell/BundleInfo.h"

#include "platform/Config.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace pindra {

BundleInfo mainBundleInfo()
{
    BundleInfo info;
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        info.insert(kShortVersionEntry, version);
    if (const QString build = configValue(QStringLiteral("PINDRA_BUILD_NUMBER")); !build.isEmpty())
        info.insert(kBuildNumberEntry, build);
    if (const QString key = configValue(kUpdateKeyEntry); !key.isEmpty())
        info.insert(kUpdateKeyEntry, key);
    return info;
}

UrlOpener desktopUrlOpener()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool openAddress(const UrlOpener& opener, const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // A text without a scheme, such as "pindra/help", still parses as a valid relative URL, so the
    // scheme is checked separately.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return opener(url);
}

} // namespace pindra
