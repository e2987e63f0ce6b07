#pragma once

#include "platform/Opener.h"

#include <QHash>
#include <QStringList>

namespace pindra {

// Installed applications the test names; every open is recorded as a line:
// "url <address>", "urls <app> <address> ...", "app <app>",
// "reveal <path> ...", "text <path>".
class RecordingOpener final : public Opener {
public:
    std::optional<QString> applicationLocation(const QString& bundleID) const override
    {
        if (!installed.contains(bundleID))
            return std::nullopt;
        return installed.value(bundleID);
    }
    void openURL(const QString& address) override { opened << QStringLiteral("url ") + address; }
    void openURLs(const QStringList& addresses, const QString& location) override
    {
        opened << QStringLiteral("urls ") + location + u' ' + addresses.join(u' ');
    }
    void openApplication(const QString& location) override { opened << QStringLiteral("app ") + location; }
    void revealFiles(const QStringList& paths) override { opened << QStringLiteral("reveal ") + paths.join(u' '); }
    void openInTextEditor(const QString& path) override { opened << QStringLiteral("text ") + path; }

    // Desktop entry id to its location.
    QHash<QString, QString> installed;
    QStringList opened;
};

} // namespace pindra
