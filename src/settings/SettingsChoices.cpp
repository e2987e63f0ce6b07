/*
 * Supplies the values and wording behind the settings controls. The pickers pair a number with a
 * label, and the history limit functions convert between a limit, a slider position and the text
 * shown, with 0 meaning unlimited. The rest sorts and filters application lists and phrases dates
 * and the update status. Nothing here keeps state; the current time is passed in.
 */
#include "settings/SettingsChoices.h"

#include "shell/InstalledApps.h"

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace pindra {

namespace history_choices {

// Values are days; 0 stands for no limit and comes last.
QList<SettingsChoice> keepHistory()
{
    return {{1, u"1 Day"_s},     {3, u"3 Days"_s},     {7, u"1 Week"_s},   {14, u"2 Weeks"_s}, {30, u"1 Month"_s},
            {90, u"3 Months"_s}, {180, u"6 Months"_s}, {365, u"1 Year"_s}, {0, u"Unlimited"_s}};
}

// Values are minutes, as in eraseSensitiveClips(), and 0 turns erasing off.
QList<SettingsChoice> eraseOneTimeCodes()
{
    return {{0, u"Never"_s},
            {1, u"After 1 minute"_s},
            {5, u"After 5 minutes"_s},
            {15, u"After 15 minutes"_s},
            {60, u"After 1 hour"_s}};
}

QList<SettingsChoice> eraseSensitiveClips()
{
    return {
        {0, u"Never"_s},         {5, u"After 5 minutes"_s},  {15, u"After 15 minutes"_s}, {30, u"After 30 minutes"_s},
        {60, u"After 1 hour"_s}, {1440, u"After 24 hours"_s}};
}

std::optional<int> indexOf(const QList<SettingsChoice>& choices, qint64 value)
{
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].value == value)
            return i;
    }
    return std::nullopt;
}

} // namespace history_choices

namespace history_limit {

QList<qint64> defaultSteps()
{
    // The unlimited step has to stay last, because sliderIndex() sends a limit below 1 that is not
    // a step to the last position.
    return {100, 250, 500, 1000, 2500, 5000, 0};
}
QList<qint64> presetLimits()
{
    return {100, 500, 1000, 5000, 0};
}

int sliderIndex(qint64 limit, const QList<qint64>& steps)
{
    if (const qsizetype i = steps.indexOf(limit); i >= 0)
        return int(i);
    if (limit < 1)
        return int(steps.size()) - 1;
    int best = -1;
    for (int i = 0; i < steps.size(); ++i) {
        // Unlimited is not a near neighbour: without this skip a limit of 40 would land on 0, 40
        // away, and not on 100, 60 away.
        if (steps[i] < 1)
            continue;
        // The strict comparison keeps the earlier step on a tie: 375 is 125 from both 250 and 500
        // and gives index 1.
        if (best < 0 || std::llabs(steps[i] - limit) < std::llabs(steps[best] - limit))
            best = i;
    }
    return std::max(best, 0);
}

std::optional<qint64> stepForSliderValue(double value, const QList<qint64>& steps)
{
    const double rounded = std::round(value);
    // Checked before the cast, since converting NaN or an out-of-range double to int is undefined.
    // With seven steps 6.4 gives the last one, while 6.5 rounds to 7 and gives none.
    if (!std::isfinite(rounded) || rounded < 0 || rounded >= double(steps.size()))
        return std::nullopt;
    return steps[int(rounded)];
}

QString tickLabel(qint64 step)
{
    if (step < 1)
        return u"∞"_s;
    if (step < 1000)
        return QString::number(step);
    return QString::number(step / 1000) + u"k"_s;
}

QString valueText(qint64 limit)
{
    return limit < 1 ? u"Unlimited"_s : QString::number(limit);
}

QString accessibleValue(qint64 limit)
{
    return limit < 1 ? u"Unlimited"_s : u"%1 clips"_s.arg(limit);
}

double tickCentre(int index, int count, double width)
{
    if (count < 2)
        return width / 2;
    // The centres run from 10 to width - 10: five ticks in 220 stand at 10, 60, 110, 160 and 210.
    // The early return above keeps a single tick from dividing by zero.
    return 10 + (width - 20) * index / (count - 1);
}

} // namespace history_limit

namespace privacy_lists {

QStringList sortedIgnored(const QSet<QString>& bundleIDs)
{
    // A QSet has no fixed order, so sorting keeps the list from reshuffling between calls.
    QStringList list(bundleIDs.cbegin(), bundleIDs.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QList<AppInfo> filteredApps(const QList<AppInfo>& apps, const QString& search)
{
    if (search.isEmpty())
        return apps;
    QList<AppInfo> result;
    for (const AppInfo& app : apps) {
        if (app.name.contains(search, Qt::CaseInsensitive)
            || app.bundleIdentifier.contains(search, Qt::CaseInsensitive))
            result.append(app);
    }
    return result;
}

} // namespace privacy_lists

QString relativeDateText(const QDateTime& date, const QDateTime& now)
{
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = std::llabs(seconds);
    if (span < 60)
        return past ? u"just now"_s : u"in a moment"_s;
    // Calendar days, not spans of 24 hours. From 23:00 to 01:00 is one day apart but under 12
    // hours, so it reads "2 hours ago"; from 20:00 to 09:00 reads "yesterday".
    const qint64 days = date.date().daysTo(now.date());
    if (span >= 3600 * 12 && days == 1)
        return u"yesterday"_s;
    if (span >= 3600 * 12 && days == -1)
        return u"tomorrow"_s;
    struct Unit {
        qint64 seconds;
        const char16_t* one;
        const char16_t* many;
    };
    // Largest first, since the loop takes the first unit that fits. Counts are cut, not rounded,
    // with months of 30 days: 13 days is "1 week ago" and 45 days "1 month ago".
    static const Unit units[] = {{365 * 86400, u"year", u"years"}, {30 * 86400, u"month", u"months"},
                                 {7 * 86400, u"week", u"weeks"},   {86400, u"day", u"days"},
                                 {3600, u"hour", u"hours"},        {60, u"minute", u"minutes"}};
    for (const Unit& unit : units) {
        if (span < unit.seconds)
            continue;
        const qint64 count = span / unit.seconds;
        const QString amount = QString::number(count) + u' ' + QString::fromUtf16(count == 1 ? unit.one : unit.many);
        return past ? amount + u" ago"_s : u"in "_s + amount;
    }
    // Not reached: a span of at least 60 seconds fits the minute unit.
    return {};
}

UpdateStatusText updateStatusText(const std::optional<QString>& availableVersion, const QString& currentVersionText,
                                  bool hasUpdater, const std::optional<QDateTime>& lastCheck, const QDateTime& now)
{
    // A found update comes before everything else, whatever hasUpdater and lastCheck say.
    if (availableVersion)
        return {u"Pindra "_s + *availableVersion + u" is available"_s,
                u"You have "_s + currentVersionText + u". Updates are free and keep your history."_s};
    const QString first = u"Pindra "_s + currentVersionText;
    if (!hasUpdater || !lastCheck)
        return {first, u"Not checked yet"_s};
    return {first, u"Up to date · checked "_s + relativeDateText(*lastCheck, now)};
}

} // namespace pindra
