#pragma once

#include "platform/Paths.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

// One application's desktop entry, reduced to what identifies and names it.
struct DesktopEntry {
    // File name without ".desktop"; entries in sub-folders of an
    // "applications" folder are prefixed with their folders, joined by "-".
    QString id;
    // Name[<language>] when the entry has one for the user's language, else Name.
    QString name;
    QString startupWMClass;
    // The file name of the program that Exec starts ("env" and its variable
    // assignments skipped); empty without Exec.
    QString executable;
    // That program as Exec names it: a path, or a name looked up in PATH.
    QString program;
    QString icon;
    QStringList categories;
    bool noDisplay = false;
    // The file it was read from; empty for an entry parsed from bytes.
    QString path;

    bool operator==(const DesktopEntry&) const = default;
};

// The applications' desktop entries found in $XDG_DATA_HOME/applications
// and $XDG_DATA_DIRS/*/applications, read once. An id found in an earlier
// folder hides the same id in later ones, and so does an entry marked
// Hidden (the user's way of deleting a system entry).
class DesktopEntryIndex {
public:
    // `language`: the user's messages locale ("de_CH", "pt_BR.UTF-8@euro");
    // empty for untranslated names only.
    DesktopEntryIndex(QStringList applicationFolders, QString language);

    // The folders of the XDG base directory rules, most important first.
    static QStringList
    applicationFolders(const AppPaths::EnvironmentReader& environment = AppPaths::processEnvironment());
    // The user's messages locale from LC_ALL, LC_MESSAGES or LANG.
    static QString messagesLanguage(const AppPaths::EnvironmentReader& environment = AppPaths::processEnvironment());

    // Reads one entry; none unless it is a shown application ([Desktop Entry],
    // Type=Application, not Hidden) with a name.
    static std::optional<DesktopEntry> parse(const QByteArray& contents, const QString& id, const QString& language);

    const QList<DesktopEntry>& entries() const { return m_entries; }
    const DesktopEntry* entry(const QString& id) const;

    // The entry of a window's application: StartupWMClass equal to the
    // WM_CLASS class or instance, else an id equal to the class or instance
    // ignoring case, else the same program as `executable` (a file name).
    const DesktopEntry* match(const QString& wmInstance, const QString& wmClass, const QString& executable) const;

    // True when an applications folder changed since the index was read, so
    // a long-lived index can be read again.
    bool isStale() const;

private:
    QStringList m_folders;
    QString m_language;
    QList<DesktopEntry> m_entries; // sorted by id
    QMap<QString, QDateTime> m_folderTimes;
};

} // namespace pindra
