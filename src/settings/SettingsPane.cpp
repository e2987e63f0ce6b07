/*
 * Describes the settings panes and keeps the selected pane and the appearance in step with the
 * preferences. SettingsState remembers the last pane and mode it reported. A write through it, or
 * a preference change made elsewhere, is compared with those copies, and a signal goes out only on
 * a difference. The free functions map a pane to its stored name, title, symbol and colour.
 */
#include "settings/SettingsPane.h"

#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace pindra {

namespace settings_pane {

// fromRawValue() searches this list, so a pane left out of it could not be restored from its
// stored name.
QList<SettingsPane> allCases()
{
    return {SettingsPane::general, SettingsPane::shortcuts, SettingsPane::privacy,
            SettingsPane::history, SettingsPane::about,     SettingsPane::feedback};
}

// These names are stored in the preferences. Renaming one makes an existing selection unknown, and
// pane() then falls back to General.
QString rawValue(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return u"general"_s;
    case SettingsPane::shortcuts:
        return u"shortcuts"_s;
    case SettingsPane::privacy:
        return u"privacy"_s;
    case SettingsPane::history:
        return u"history"_s;
    case SettingsPane::about:
        return u"about"_s;
    case SettingsPane::feedback:
        return u"feedback"_s;
    }
    return u"general"_s;
}

std::optional<SettingsPane> fromRawValue(const QString& raw)
{
    // Searching through rawValue() keeps both directions in agreement without a second table. The
    // match is exact, including case.
    for (const SettingsPane pane : allCases()) {
        if (rawValue(pane) == raw)
            return pane;
    }
    return std::nullopt;
}

QString title(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return u"General"_s;
    case SettingsPane::shortcuts:
        return u"Keyboard Shortcuts"_s;
    case SettingsPane::privacy:
        return u"Privacy & Security"_s;
    case SettingsPane::history:
        return u"History & Storage"_s;
    case SettingsPane::about:
        return u"Updates & About"_s;
    case SettingsPane::feedback:
        return u"Send Feedback"_s;
    }
    return {};
}

QString icon(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return u"gearshape.fill"_s;
    case SettingsPane::shortcuts:
        return u"keyboard.fill"_s;
    case SettingsPane::privacy:
        return u"hand.raised.fill"_s;
    case SettingsPane::history:
        return u"clock.fill"_s;
    case SettingsPane::about:
        return u"arrow.down.circle.fill"_s;
    case SettingsPane::feedback:
        return u"bubble.left.fill"_s;
    }
    return {};
}

QString tint(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
    case SettingsPane::shortcuts:
        return u"gray"_s;
    case SettingsPane::privacy:
        return u"blue"_s;
    case SettingsPane::history:
        return u"green"_s;
    case SettingsPane::about:
        return u"purple"_s;
    case SettingsPane::feedback:
        return u"pink"_s;
    }
    return u"gray"_s;
}

} // namespace settings_pane

SettingsState::SettingsState(Preferences& preferences, NotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_notifications(notifications)
{
    // The starting values are taken without a signal, so a view reads them itself after
    // construction.
    m_themeMode = m_preferences.text(kThemeModeKey).value_or(u"system"_s);
    m_lastPane = pane();
    // A pane or mode chosen elsewhere ("Send Feedback…" from the tray, the
    // dashboard's appearance) shows at once, also in an active window.
    connect(&m_preferences.changes(), &PreferenceChanges::changed, this, [this](const QString& key) {
        if (key == kPaneKey || key == kThemeModeKey)
            reload();
    });
}

SettingsPane SettingsState::pane() const
{
    // Read from the preferences at each call, not from m_lastPane. A missing key and an unknown
    // name both end at General.
    return settings_pane::fromRawValue(m_preferences.text(kPaneKey).value_or(QString()))
        .value_or(SettingsPane::general);
}

void SettingsState::setPane(SettingsPane pane)
{
    // Stored before the comparison. If the write is reported back at once, reload() has already
    // updated m_lastPane and emitted, and the check below prevents a second signal.
    m_preferences.setValue(kPaneKey, settings_pane::rawValue(pane));
    if (pane != m_lastPane) {
        m_lastPane = pane;
        Q_EMIT paneChanged(pane);
    }
}

void SettingsState::reload()
{
    const QString mode = m_preferences.text(kThemeModeKey).value_or(u"system"_s);
    if (mode != m_themeMode) {
        // The copy is updated before the signal, so a slot that calls reload() again finds no
        // difference and the signal does not repeat.
        m_themeMode = mode;
        Q_EMIT themeModeChanged(mode);
    }
    const SettingsPane current = pane();
    if (current != m_lastPane) {
        m_lastPane = current;
        Q_EMIT paneChanged(current);
    }
}

void SettingsState::applyThemeMode(const QString& mode)
{
    // Compared before the copy is overwritten. The copy in turn is set before the write, so a
    // reload() set off by that write stays silent and themeModeChanged comes once, from here.
    const bool changed = mode != m_themeMode;
    m_themeMode = mode;
    m_preferences.setValue(kThemeModeKey, mode);
    // Posted after the write, so a listener that reads the preference finds the new mode.
    m_notifications.post(u"ThemeChanged"_s);
    if (changed)
        Q_EMIT themeModeChanged(mode);
}

bool SettingsState::paneShows(const QString& key)
{
    // What the panes read, directly or through the stores they show.
    static const QSet<QString> shown = {
        kThemeModeKey,          u"playSounds"_s,         u"quickPasteEnabled"_s,
        u"historyLimit"_s,      u"historyDays"_s,        u"autoBlacklistPasswordManagers"_s,
        u"autoPurgeMinutes"_s,  u"oneTimeCodeMinutes"_s, u"showMenuBarIcon"_s,
        u"excludedBundleIDs"_s, u"cursorShortcut"_s,     u"popoverShortcut"_s,
        u"shelfShortcut"_s,     u"searchShortcut"_s,     u"incognitoShortcut"_s,
    };
    return shown.contains(key) || key.startsWith(u"privacy."_s) || key.startsWith(u"cloudBackup."_s);
}

std::optional<QString> SettingsState::badge(SettingsPane pane, const std::optional<QString>& availableVersion)
{
    // Only the presence of a version matters: the badge is a fixed "1", not a count.
    if (pane == SettingsPane::about && availableVersion)
        return u"1"_s;
    return std::nullopt;
}

} // namespace pindra
