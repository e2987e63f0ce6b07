/*
 * Keeps one built-in table of applications and answers look-ups in it by key or by name. The table
 * is built on first use and then shared, so a reference from all() stays good while the program
 * runs. Searches walk it from the top and stop at the first match, so row order would decide
 * between two rows with the same key or name.
 */
#include "shell/known/KnownApplications.h"

namespace pindra {

namespace {

// Aliases must be written in lower case, because desktopIDsForName() lowers the name it is given
// but compares the aliases as they stand. Within a row the order of ids counts too: installedID()
// takes the first one that is installed.
QList<KnownApplication> makeTable()
{
    auto app = [](const char* key, const char* name, QStringList ids, QStringList aliases = {}) {
        return KnownApplication{QString::fromUtf8(key), QString::fromUtf8(name), std::move(ids), std::move(aliases)};
    };
    // Applications without a Linux build have no row.
    return {
        app("slack", "Slack", {"slack", "com.slack.Slack"}, {"slack"}),
        // The desktop's own terminal, whichever desktop it is.
        app("terminal", "Terminal", {"org.gnome.Terminal", "org.gnome.Console", "org.kde.konsole"},
            {"terminal", "console", "konsole"}),
        app("ghostty", "Ghostty", {"com.mitchellh.ghostty"}, {"ghostty"}),
        app("vscode", "Visual Studio Code", {"code", "com.visualstudio.code", "code-insiders"},
            {"visual studio code", "vs code", "vscode", "code"}),
        app("cursor", "Cursor", {"cursor"}, {"cursor"}),
        app("obsidian", "Obsidian", {"obsidian", "md.obsidian.Obsidian"}, {"obsidian"}),
        app("discord", "Discord", {"discord", "com.discordapp.Discord"}, {"discord"}),
        app("telegram", "Telegram", {"org.telegram.desktop"}, {"telegram"}),
        app("signal", "Signal", {"signal-desktop", "org.signal.Signal"}, {"signal"}),
        app("chrome", "Google Chrome", {"google-chrome", "com.google.Chrome"}, {"google chrome", "chrome"}),
        app("firefox", "Firefox", {"firefox", "org.mozilla.firefox", "firefox-esr"}, {"firefox"}),
        app("thunderbird", "Thunderbird", {"org.mozilla.Thunderbird", "thunderbird"}, {"thunderbird"}),
        app("files", "Files", {"org.gnome.Nautilus", "org.kde.dolphin"}, {"files", "finder"}),
        app("sublime", "Sublime Text", {"sublime_text", "com.sublimetext.three"}, {"sublime text"}),
        app("claude", "Claude", {"claude-desktop"}, {"claude"}),
        app("antigravity", "Antigravity", {"antigravity"}, {"antigravity"}),
        app("windsurf", "Windsurf", {"windsurf"}, {"windsurf"}),
        app("zed", "Zed", {"dev.zed.Zed", "dev.zed.Zed-Preview"}, {"zed"}),
    };
}

} // namespace

const QList<KnownApplication>& KnownApplications::all()
{
    // Initialised once, even if several threads make the first call together, and not changed
    // afterwards.
    static const QList<KnownApplication> table = makeTable();
    return table;
}

std::optional<KnownApplication> KnownApplications::byKey(const QString& key)
{
    for (const KnownApplication& app : all()) {
        if (app.key == key)
            return app;
    }
    return std::nullopt;
}

QStringList KnownApplications::desktopIDs(const QString& key)
{
    const std::optional<KnownApplication> app = byKey(key);
    return app ? app->desktopIDs : QStringList();
}

QStringList KnownApplications::desktopIDsForName(const QString& name)
{
    // " VS Code " becomes "vs code", which is an alias in the "vscode" row, so that row's three
    // ids are returned.
    const QString lowered = name.trimmed().toLower();
    // A blank name ends here instead of being compared with the rows.
    if (lowered.isEmpty())
        return {};
    for (const KnownApplication& app : all()) {
        if (app.name.toLower() == lowered || app.aliases.contains(lowered))
            return app.desktopIDs;
    }
    return {};
}

} // namespace pindra
