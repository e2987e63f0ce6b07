/*
 * Pairs the names shown in the demos with desktop ids, most of them looked up by key in the table
 * of known applications.
 */
#include "onboarding/DemoApps.h"

#include "shell/known/KnownApplications.h"

using namespace Qt::StringLiterals;

namespace pindra::demo_apps {

namespace {

// The usual desktop id of a known application; none for one without a
// Linux build.
std::optional<QString> knownID(const QString& key)
{
    const QStringList ids = KnownApplications::desktopIDs(key);
    if (ids.isEmpty())
        return std::nullopt;
    // Where the table lists several ids, the first one wins.
    return ids.first();
}

} // namespace

DemoApp slack()
{
    return {u"Slack"_s, knownID(u"slack"_s)};
}
DemoApp obsidian()
{
    return {u"Obsidian"_s, knownID(u"obsidian"_s)};
}
DemoApp figma()
{
    return {u"Figma"_s, std::nullopt};
}
DemoApp messages()
{
    return {u"Messages"_s, std::nullopt};
}
DemoApp banking()
{
    // The name is the bank's, the id that of the browser.
    return {u"Banking"_s, knownID(u"firefox"_s)};
}
DemoApp mail()
{
    // The name is a window's title here, not the application's.
    return {u"New Message"_s, knownID(u"thunderbird"_s)};
}
DemoApp claude()
{
    return {u"Claude"_s, knownID(u"claude"_s)};
}
DemoApp pindra()
{
    return {u"Pindra"_s, u"com.pindra.app"_s};
}

} // namespace pindra::demo_apps
