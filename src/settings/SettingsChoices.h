#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

struct AppInfo;

// A labelled value of a settings picker.
struct SettingsChoice {
    qint64 value = 0;
    QString label;
    bool operator==(const SettingsChoice&) const = default;
};

namespace history_choices {
QList<SettingsChoice> keepHistory();
QList<SettingsChoice> eraseOneTimeCodes();
QList<SettingsChoice> eraseSensitiveClips();
// The index of the value among the choices; none shows no item selected.
std::optional<int> indexOf(const QList<SettingsChoice>& choices, qint64 value);
} // namespace history_choices

// The history limit control's arithmetic: its stops, ticks and chips.
namespace history_limit {
QList<qint64> defaultSteps();
QList<qint64> presetLimits();
// The slider position of a limit: its step, the last step for no limit,
// else the nearest positive step (the earlier of two equally near).
int sliderIndex(qint64 limit, const QList<qint64>& steps);
// The step at a slider value rounded half away from zero; none off the ends.
std::optional<qint64> stepForSliderValue(double value, const QList<qint64>& steps);
QString tickLabel(qint64 step);
QString valueText(qint64 limit);
QString accessibleValue(qint64 limit);
// A tick's centre in a row `width` wide.
double tickCentre(int index, int count, double width);
} // namespace history_limit

// The ignored applications and the Ignore Apps sheet's list.
namespace privacy_lists {
QStringList sortedIgnored(const QSet<QString>& bundleIDs);
// Names or ids that contain the search, case-insensitively; all for "".
QList<AppInfo> filteredApps(const QList<AppInfo>& apps, const QString& search);
} // namespace privacy_lists

// The two lines of the update status.
struct UpdateStatusText {
    QString first;
    QString second;
    bool operator==(const UpdateStatusText&) const = default;
};
UpdateStatusText updateStatusText(const std::optional<QString>& availableVersion, const QString& currentVersionText,
                                  bool hasUpdater, const std::optional<QDateTime>& lastCheck, const QDateTime& now);
// "yesterday", "3 days ago", "in 2 hours": `date` relative to `now`, in words.
QString relativeDateText(const QDateTime& date, const QDateTime& now);

} // namespace pindra
