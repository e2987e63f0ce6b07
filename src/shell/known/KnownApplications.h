#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

// An application that Pindra names on its own: in suggestions, AI-client
// set-up, demos and icon look-ups. One table serves them all, so an
// application is spelled the same way everywhere.
struct KnownApplication {
    // Stable key the other tables refer to ("slack", "vscode").
    QString key;
    // The name Pindra shows.
    QString name;
    // Its desktop entry ids on Linux, the usual package first (distribution
    // package, then Flatpak). A rule or check uses the one that is installed.
    QStringList desktopIDs;
    // Lower-case names under which clips from other systems may name it.
    QStringList aliases;

    bool operator==(const KnownApplication&) const = default;
};

class KnownApplications {
public:
    // Every known application, in a fixed order.
    static const QList<KnownApplication>& all();
    // The application with this key; none for an unknown key.
    static std::optional<KnownApplication> byKey(const QString& key);
    // Its desktop ids; empty for an unknown key.
    static QStringList desktopIDs(const QString& key);
    // The desktop ids of the application whose name or alias equals `name`
    // ignoring case and surrounding blanks; empty when unknown.
    static QStringList desktopIDsForName(const QString& name);
    // The first desktop id of the list that `isInstalled` accepts.
    template <typename Predicate>
    static std::optional<QString> installedID(const QStringList& ids, Predicate isInstalled)
    {
        for (const QString& id : ids) {
            if (isInstalled(id))
                return id;
        }
        return std::nullopt;
    }
};

} // namespace pindra
