#include "onboarding/DemoApps.h"

#include "shell/InstalledApps.h"

using namespace Qt::StringLiterals;

namespace pindra::demo_apps {

namespace {

// The id the installed-apps table gives a name, else `fallback`.
std::optional<QString> knownID(const QString& name, std::optional<QString> fallback)
{
    const auto& table = AppIconProvider::knownBundleIDs();
    const auto found = table.constFind(name.toLower());
    if (found != table.constEnd())
        return *found;
    return fallback;
}

} // namespace

DemoApp slack() { return {u"Slack"_s, knownID(u"Slack"_s, u"slack"_s)}; }
DemoApp obsidian() { return {u"Obsidian"_s, knownID(u"Obsidian"_s, u"md.obsidian.Obsidian"_s)}; }
DemoApp figma() { return {u"Figma"_s, std::nullopt}; }
DemoApp messages() { return {u"Messages"_s, std::nullopt}; }
DemoApp banking() { return {u"Banking"_s, knownID(u"Firefox"_s, u"firefox-esr"_s)}; }
DemoApp mail() { return {u"New Message"_s, knownID(u"Thunderbird"_s, u"thunderbird"_s)}; }
DemoApp claude() { return {u"Claude"_s, std::nullopt}; }
DemoApp pindra() { return {u"Pindra"_s, u"com.pindra.app"_s}; }

} // namespace pindra::demo_apps
