#pragma once

#include "core/BoardRules.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "search/SearchContext.h"

#include <QList>
#include <QString>

#include <optional>

namespace pindra {

// How the rule editor edits one rule's value text, and what it writes: the
// value is kept exactly in the form the rule matcher reads.

enum class RuleValueEditorKind { text, picker, timeAmount, count, hourRange, none };
RuleValueEditorKind ruleValueEditorKind(BoardRule::Field field);

// One choice of a picker: what it shows and the value text it writes.
struct RuleValueChoice {
    QString label;
    QString value;

    bool operator==(const RuleValueChoice&) const = default;
};

// An application seen on clips: its id (the bundle identifier, else the
// name) and the name to show.
struct AppChoice {
    QString id;
    QString name;

    bool operator==(const AppChoice&) const = default;
};

// The picker's hidden label ("Kind", "Contains", "App", ...); empty for
// fields without a picker.
QString rulePickerTitle(BoardRule::Field field);
// The text field's placeholder.
QString ruleValuePlaceholder(BoardRule::Field field, BoardRule::Op op);
// The unit word after a count field ("times", "characters", "lines").
QString countUnitWord(BoardRule::Field field);

// The applications of the clips, newest first in: the name on the oldest
// clip of each id wins; sorted by name, case-sensitively.
QList<AppChoice> appChoices(const QList<ClipboardItem>& visibleItems);
// Every distinct tag name, sorted case-sensitively.
QStringList tagChoices(const QList<ClipboardItem>& visibleItems);
// Manual boards that are not locked and are not the board being edited.
QList<ClipboardCollection> boardChoices(const QList<ClipboardCollection>& collections, const QUuid& editedBoardID);
// The twelve languages offered, as the detector names them.
const QStringList& languageChoices();

// The choices of the picker for `rule`, in order. App and tag pickers open
// with "Choose…" only while the value is empty; the board picker always
// starts with "No board".
QList<RuleValueChoice> rulePickerChoices(const BoardRule& rule, const QList<AppChoice>& apps, const QStringList& tags,
                                         const QList<ClipboardCollection>& boards);

// Time amounts ("7d", "12h", "today").
inline const QString todayValue = QStringLiteral("today");
// The unit picker's choices: hours, days, weeks, months, then today.
const QList<RuleValueChoice>& timeUnitChoices();
struct TimeAmountDisplay {
    bool showsNumber = true; // false while the value is "today"
    QString number; // the value without its last character
    QString unit; // "today", the last character, or "d" when empty
};
TimeAmountDisplay timeAmountDisplay(const QString& value);
// The value after typing `number` in the number field.
QString timeAmountWithNumber(const QString& value, const QString& number);
// The value after choosing a unit letter, or "today".
QString timeAmountWithUnit(const QString& value, const QString& unit);

// Hour ranges ("9-17"; the start may lie after the end).
inline constexpr int kDefaultStartHour = 9;
inline constexpr int kDefaultEndHour = 17;
struct HourRange {
    int start = kDefaultStartHour;
    int end = kDefaultEndHour;

    bool operator==(const HourRange&) const = default;
};
// The pieces of the value that read as whole numbers, with the defaults in
// place of missing ones.
HourRange hourRangeDisplay(const QString& value);
QString hourRangeWithStart(const QString& value, int start);
QString hourRangeWithEnd(const QString& value, int end);
// Hours offered: 0 to 23 for the start, 1 to 24 for the end.
QList<int> startHourChoices();
QList<int> endHourChoices();
// An hour shown as the locale's short time of it today; 24 reads as midnight.
QString hourLabel(int hour, const SearchContext& context);

} // namespace pindra
