#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace pindra {

// What the application says about itself, by the entry names the views read:
// "CFBundleShortVersionString" (the version), "CFBundleVersion" (the build)
// and the update signing key under kUpdateKeyEntry. An entry is absent when
// not configured.
using BundleInfo = QVariantMap;

inline const QString kShortVersionEntry = QStringLiteral("CFBundleShortVersionString");
inline const QString kBuildNumberEntry = QStringLiteral("CFBundleVersion");
inline const QString kUpdateKeyEntry = QStringLiteral("PINDRA_UPDATE_PUBLIC_KEY");

// This process: QCoreApplication's version, the build from the configuration
// key "PINDRA_BUILD_NUMBER", the signing key from kUpdateKeyEntry.
BundleInfo mainBundleInfo();

// The product's web addresses.
inline const QString kProductWebSite = QStringLiteral("https://pindra.com");
inline const QString kChangeLogAddress = QStringLiteral("https://pindra.com/changelog");
inline const QString kHelpAddress = QStringLiteral("https://pindra.com/help");
inline const QString kSupportMailAddress = QStringLiteral("mailto:support@pindra.com");

// Opens an address with the desktop's default application; false when it could not.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener desktopUrlOpener();

// Opens `address` when it makes a valid URL; does nothing otherwise.
bool openAddress(const UrlOpener& opener, const QString& address);

} // namespace pindra
