#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pindra {

class NotificationCenter;
class Preferences;
class UpdateController;

// The panes of the settings, in sidebar order; stored by their raw value.
enum class SettingsPane { general, shortcuts, privacy, history, about, feedback };

namespace settings_pane {
QList<SettingsPane> allCases();
QString rawValue(SettingsPane pane);
std::optional<SettingsPane> fromRawValue(const QString& raw);
QString title(SettingsPane pane);
// The symbol of its tile and the tile's colour name ("gray", "blue", ...).
QString icon(SettingsPane pane);
QString tint(SettingsPane pane);
} // namespace settings_pane

// The state every settings view shares through the preferences: the
// selected pane ("settings.tab") and the appearance ("themeMode"). Views
// call reload() when shown or brought forward, so a write from elsewhere
// (the shell's "Send Feedback…") shows then. Main thread.
class SettingsState : public QObject {
    Q_OBJECT
public:
    static inline const QString kPaneKey = QStringLiteral("settings.tab");
    static inline const QString kThemeModeKey = QStringLiteral("themeMode");

    SettingsState(Preferences& preferences, NotificationCenter& notifications, QObject* parent = nullptr);

    // A stored value that names no pane reads as General.
    SettingsPane pane() const;
    void setPane(SettingsPane pane);

    // The view's copy of "themeMode", "system" when absent; read again each
    // time the view is shown and whenever it is written.
    QString themeMode() const { return m_themeMode; }
    // Reads both keys again and reports what changed.
    void reload();
    // Stores the mode (also when unchanged) and posts "ThemeChanged".
    void applyThemeMode(const QString& mode);

    // Whether a pane shows the preference: a change to any other one (an
    // introduction seen, where a page stands) leaves a built pane as it is.
    static bool paneShows(const QString& key);

    // "1" on Updates & About while an update has been found.
    static std::optional<QString> badge(SettingsPane pane, const std::optional<QString>& availableVersion);

Q_SIGNALS:
    void paneChanged(SettingsPane pane);
    void themeModeChanged(const QString& mode);

private:
    Preferences& m_preferences;
    NotificationCenter& m_notifications;
    QString m_themeMode;
    SettingsPane m_lastPane = SettingsPane::general;
};

} // namespace pindra
