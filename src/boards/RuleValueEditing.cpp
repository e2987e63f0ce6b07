/*
 * Supplies the rule editor with what it shows and stores for a rule's value: the kind of control
 * for a field, its titles, hints and choices, and the conversion between stored text and the parts
 * edited on screen. A rule's value stays one string throughout, such as "12h" or "9-17". The
 * display functions split it into parts, and the functions that change one part rebuild the whole
 * string around the part left alone. Nothing is kept between calls except two constant lists, so
 * the results depend on the arguments.
 */
#include "boards/RuleValueEditing.h"

#include "boards/BoardRuleMatcher.h"
#include "content/CodeLanguageDetector.h"
#include "search/DateFormatting.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace pindra {

using Field = BoardRule::Field;

RuleValueEditorKind ruleValueEditorKind(Field field)
{
    switch (field) {
    case Field::search:
    case Field::content:
    case Field::site:
    case Field::sourceTitle:
    case Field::fileExtension:
    case Field::imageText:
        return RuleValueEditorKind::text;
    case Field::type:
    case Field::contentKind:
    case Field::app:
    case Field::language:
    case Field::tag:
    case Field::board:
    case Field::day:
        return RuleValueEditorKind::picker;
    case Field::age:
    case Field::lastUsed:
        return RuleValueEditorKind::timeAmount;
    case Field::uses:
    case Field::length:
    case Field::lines:
        return RuleValueEditorKind::count;
    case Field::hour:
        return RuleValueEditorKind::hourRange;
    case Field::pinned:
    case Field::sensitive:
    case Field::richText:
        return RuleValueEditorKind::none;
    }
    // Reached only by a value outside those listed. With no default above, a compiler that checks
    // switches can point out a field added later.
    return RuleValueEditorKind::none;
}

// Titles exist for exactly the fields that ruleValueEditorKind gives a picker; a new picker field
// needs an entry in both, and its choices in rulePickerChoices.
QString rulePickerTitle(Field field)
{
    switch (field) {
    case Field::type:
        return QStringLiteral("Kind");
    case Field::contentKind:
        return QStringLiteral("Contains");
    case Field::app:
        return QStringLiteral("App");
    case Field::language:
        return QStringLiteral("Language");
    case Field::tag:
        return QStringLiteral("Tag");
    case Field::board:
        return QStringLiteral("Board");
    case Field::day:
        return QStringLiteral("Day");
    default:
        return {};
    }
}

// The operator matters only for clip content and image text, where the same field takes either
// plain text or a regular expression.
QString ruleValuePlaceholder(Field field, BoardRule::Op op)
{
    switch (field) {
    case Field::search:
        return QStringLiteral("Words, like in the search field");
    case Field::site:
        // Only a hint; never stored.
        return QStringLiteral("github.com");
    case Field::sourceTitle:
        return QStringLiteral("Title of the page or document");
    case Field::fileExtension:
        return QStringLiteral("pdf");
    case Field::content:
    case Field::imageText:
        return op == BoardRule::Op::regex ? QStringLiteral("Regular expression") : QStringLiteral("Text");
    default:
        return {};
    }
}

// Covers the three fields edited as a count; others get an empty word.
QString countUnitWord(Field field)
{
    switch (field) {
    case Field::uses:
        return QStringLiteral("times");
    case Field::length:
        return QStringLiteral("characters");
    case Field::lines:
        return QStringLiteral("lines");
    default:
        return {};
    }
}

QList<AppChoice> appChoices(const QList<ClipboardItem>& visibleItems)
{
    QMap<QString, QString> names;
    for (const ClipboardItem& item : visibleItems) {
        // A clip with an app ID but no name is left out, since the name is what the list shows.
        // With a name but no ID, the name serves as the ID too.
        if (!item.sourceAppName)
            continue;
        // Later clips are older: the name on the oldest one stays.
        names.insert(item.sourceAppBundleID.value_or(*item.sourceAppName), *item.sourceAppName);
    }
    QList<AppChoice> choices;
    choices.reserve(names.size());
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        choices.append({it.key(), it.value()});
    // The map hands the apps over in ID order, and a stable sort keeps that order between apps of
    // the same name, so the list comes out the same each time. Names compare by character code:
    // "Zed" comes before "app".
    std::stable_sort(choices.begin(), choices.end(),
                     [](const AppChoice& a, const AppChoice& b) { return a.name < b.name; });
    return choices;
}

QStringList tagChoices(const QList<ClipboardItem>& visibleItems)
{
    QSet<QString> names;
    for (const ClipboardItem& item : visibleItems) {
        for (const ClipTag& tag : item.tags)
            names.insert(tag.name);
    }
    // The set drops repeats but has no order of its own, hence the sort. Names that differ in
    // case, such as "Work" and "work", stay separate.
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QList<ClipboardCollection> boardChoices(const QList<ClipboardCollection>& collections, const QUuid& editedBoardID)
{
    QList<ClipboardCollection> choices;
    for (const ClipboardCollection& board : collections) {
        // Leaves unlocked boards without rules, in their given order, and never the board being
        // edited.
        if (!board.isLocked && !board.rules && board.id != editedBoardID)
            choices.append(board);
    }
    return choices;
}

const QStringList& languageChoices()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList languages{
        QStringLiteral("swift"), QStringLiteral("javascript"), QStringLiteral("typescript"), QStringLiteral("python"),
        QStringLiteral("html"),  QStringLiteral("css"),        QStringLiteral("json"),       QStringLiteral("sql"),
        QStringLiteral("shell"), QStringLiteral("go"),         QStringLiteral("rust"),       QStringLiteral("markdown"),
    };
    return languages;
}

// In each choice the label comes first and the text stored in the rule second. The apps, tags and
// boards are offered as passed in, without further filtering.
QList<RuleValueChoice> rulePickerChoices(const BoardRule& rule, const QList<AppChoice>& apps, const QStringList& tags,
                                         const QList<ClipboardCollection>& boards)
{
    const QString choose = QStringLiteral("Choose\u2026");
    QList<RuleValueChoice> choices;
    switch (rule.field) {
    case Field::type: {
        // Labels are paired with the types by position alone, so they must follow the order of
        // allClipboardTypes, with at least one for each type.
        const char* labels[] = {"Text", "Images", "Colors", "Links", "Code", "Files"};
        int i = 0;
        for (ClipboardType type : allClipboardTypes)
            choices.append({QString::fromLatin1(labels[i++]), rawValue(type)});
        break;
    }
    case Field::contentKind: {
        const char* labels[] = {"Email address", "Web address", "Phone number", "Street address",
                                "Date",          "Number",      "Hex color",    "JSON"};
        const BoardRule::ContentKind kinds[] = {BoardRule::ContentKind::email,    BoardRule::ContentKind::url,
                                                BoardRule::ContentKind::phone,    BoardRule::ContentKind::address,
                                                BoardRule::ContentKind::date,     BoardRule::ContentKind::number,
                                                BoardRule::ContentKind::hexColor, BoardRule::ContentKind::json};
        // The two arrays run in step: index 2 pairs "Phone number" with `phone`. A new kind has to
        // go into both at the same place, and the 8 has to grow with them.
        for (int i = 0; i < 8; ++i)
            choices.append({QString::fromLatin1(labels[i]), rawValue(kinds[i])});
        break;
    }
    case Field::app:
        // The prompt stands for the empty value and is offered only while nothing is chosen; once
        // an app is picked, the list has no empty entry.
        if (rule.value.isEmpty())
            choices.append({choose, QString()});
        for (const AppChoice& app : apps)
            choices.append({app.name, app.id});
        break;
    case Field::language:
        for (const QString& language : languageChoices())
            choices.append({languageDisplayName(language), language});
        break;
    case Field::tag:
        if (rule.value.isEmpty())
            choices.append({choose, QString()});
        for (const QString& tag : tags)
            choices.append({u'#' + tag, tag});
        break;
    case Field::board:
        // Unlike the prompt for apps and tags, this entry stays after a choice, so the rule can be
        // set back to an empty value.
        choices.append({QStringLiteral("No board"), QString()});
        for (const ClipboardCollection& board : boards)
            choices.append({board.name, uuidText(board.id)});
        break;
    case Field::day:
        choices.append({QStringLiteral("a weekday"), QStringLiteral("weekday")});
        choices.append({QStringLiteral("the weekend"), QStringLiteral("weekend")});
        break;
    default:
        break;
    }
    return choices;
}

const QList<RuleValueChoice>& timeUnitChoices()
{
    static const QList<RuleValueChoice> units{
        {QStringLiteral("hours"), QStringLiteral("h")},        {QStringLiteral("days"), QStringLiteral("d")},
        {QStringLiteral("weeks"), QStringLiteral("w")},        {QStringLiteral("months"), QStringLiteral("m")},
        {QStringLiteral("today, since midnight"), todayValue},
    };
    return units;
}

namespace {

// Takes the unit letter off: "12h" gives "12", and "h" alone gives an empty number.
QString withoutLastCharacter(const QString& value)
{
    return value.isEmpty() ? QString() : value.left(value.size() - 1);
}

// An empty value counts in days, which is what a new rule starts with.
QString unitLetter(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("d") : value.right(1);
}

QList<int> hourPieces(const QString& value)
{
    QList<int> pieces;
    for (const QString& piece : value.split(u'-', Qt::SkipEmptyParts)) {
        // Pieces that are not whole numbers are dropped, so "9-" and "9-x" both give just 9. The
        // clamp keeps a huge number from wrapping when it is narrowed to int; it does not hold it
        // to the hours of a day.
        if (const std::optional<qint64> number = BoardRuleMatcher::parseWholeNumber(piece))
            pieces.append(int(std::clamp<qint64>(*number, -1000000, 1000000)));
    }
    return pieces;
}

QString rangeText(int start, int end)
{
    return QString::number(start) + u'-' + QString::number(end);
}

} // namespace

TimeAmountDisplay timeAmountDisplay(const QString& value)
{
    // Today has no number or unit letter to split off, so it is tested first and returned whole as
    // the unit. "12h" would give "12" and "h".
    if (value == todayValue)
        return {false, QString(), todayValue};
    return {true, withoutLastCharacter(value), unitLetter(value)};
}

QString timeAmountWithNumber(const QString& value, const QString& number)
{
    // "3w" with "5" gives "5w"; an empty value with "5" gives "5d". The number is joined on as
    // typed.
    return number + unitLetter(value);
}

QString timeAmountWithUnit(const QString& value, const QString& unit)
{
    if (unit == todayValue)
        return todayValue;
    // Today holds no number to carry over, so leaving it starts at 1: today changed to "w" gives
    // "1w", while "3d" changed to "w" gives "3w".
    const QString number = value == todayValue ? QStringLiteral("1") : withoutLastCharacter(value);
    return number + unit;
}

HourRange hourRangeDisplay(const QString& value)
{
    const QList<int> pieces = hourPieces(value);
    // Each missing end takes its default on its own: "9-" keeps 9 and gets the default end, and an
    // empty value gets both. Pieces after the second are ignored.
    return {pieces.size() > 0 ? pieces[0] : kDefaultStartHour, pieces.size() > 1 ? pieces[1] : kDefaultEndHour};
}

QString hourRangeWithStart(const QString& value, int start)
{
    // Going through the display form fills in a missing end, so the stored text gets both hours:
    // "9-17" with start 8 gives "8-17".
    return rangeText(start, hourRangeDisplay(value).end);
}

QString hourRangeWithEnd(const QString& value, int end)
{
    return rangeText(hourRangeDisplay(value).start, end);
}

QList<int> startHourChoices()
{
    QList<int> hours;
    for (int hour = 0; hour <= 23; ++hour)
        hours.append(hour);
    return hours;
}

QList<int> endHourChoices()
{
    QList<int> hours;
    // Ends run from 1 to 24 where starts run from 0 to 23, so that a range can reach the end of
    // the day, as in "18-24".
    for (int hour = 1; hour <= 24; ++hour)
        hours.append(hour);
    return hours;
}

QString hourLabel(int hour, const SearchContext& context)
{
    return shortTimeHourLabel(hour, context);
}

} // namespace pindra
