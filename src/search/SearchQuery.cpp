/*
 * Gives search chips their ids, labels and symbols, works out the time a date chip covers, and
 * keeps the chip list of a query free of duplicates. A DateScope stores only a kind and calendar
 * numbers; interval turns them into moments at each call, with the context's now, calendar and
 * time zone, and contains tests against the result. A stored scope for today therefore moves on
 * with the context, while its id stays the same. Equality covers all fields of a scope or token,
 * and both hashes are built to agree with it.
 */
#include "search/SearchQuery.h"

#include "search/DateFormatting.h"
#include "search/SearchText.h"

#include <QHashFunctions>

namespace pindra {

namespace {

// 1 = Sunday ... 7 = Saturday, from Qt's 1 = Monday ... 7 = Sunday.
int sundayFirstWeekday(QDate day, const QCalendar& calendar)
{
    // Sunday gives 7 % 7 + 1 = 1, Monday 2 and Saturday 7. Qt reports weekday 0 for an invalid
    // date, which would also come out as 1, so the caller checks validity first.
    return day.dayOfWeek(calendar) % 7 + 1;
}

} // namespace

// MARK: DateScope

const std::array<DateScope, 5>& DateScope::relativeScopes()
{
    // Built once, on the first call. Suggestions offer the scopes in this order, and it decides
    // between equal scores.
    static const std::array<DateScope, 5> scopes{of(Kind::lastHour), of(Kind::today), of(Kind::yesterday),
                                                 of(Kind::week), of(Kind::month)};
    return scopes;
}

QStringList DateScope::keywords() const
{
    switch (kind) {
    case Kind::lastHour:
        return {QStringLiteral("hour"), QStringLiteral("last hour"), QStringLiteral("recent"),
                QStringLiteral("just now")};
    case Kind::today:
        return {QStringLiteral("today")};
    case Kind::yesterday:
        return {QStringLiteral("yesterday")};
    case Kind::week:
        return {QStringLiteral("week"), QStringLiteral("this week"), QStringLiteral("7 days"),
                QStringLiteral("last week")};
    case Kind::month:
        return {QStringLiteral("month"), QStringLiteral("this month"), QStringLiteral("30 days"),
                QStringLiteral("last month")};
    // These kinds depend on their numbers, so no fixed word can name them.
    case Kind::day:
    case Kind::weekday:
    case Kind::monthOf:
        break;
    }
    return {};
}

QString DateScope::id() const
{
    switch (kind) {
    case Kind::lastHour:
        return QStringLiteral("lastHour");
    case Kind::today:
        return QStringLiteral("today");
    case Kind::yesterday:
        return QStringLiteral("yesterday");
    case Kind::week:
        return QStringLiteral("week");
    case Kind::month:
        return QStringLiteral("month");
    case Kind::day:
        // Numbers are not padded: 12 March 2024 gives 2024-3-12, while the whole month gives
        // 2024-3, so a day and a month never share an id.
        return QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day);
    case Kind::weekday:
        return QStringLiteral("weekday-%1").arg(weekday);
    case Kind::monthOf:
        return QStringLiteral("%1-%2").arg(year).arg(month);
    }
    return {};
}

QString DateScope::label(const SearchContext& context) const
{
    // Read in the context's calendar, because it is compared with `year`, which counts in that
    // calendar too. Labels leave the year out when both are equal.
    const int currentYear = context.calendar.partsFromDate(context.today()).year;
    switch (kind) {
    case Kind::lastHour:
        return QStringLiteral("Last hour");
    case Kind::today:
        return QStringLiteral("Today");
    case Kind::yesterday:
        return QStringLiteral("Yesterday");
    case Kind::week:
        return QStringLiteral("Last 7 days");
    case Kind::month:
        return QStringLiteral("Last 30 days");
    case Kind::day:
        if (const auto date = validatedDay(year, month, day, context))
            return formatDay(*date, year == currentYear ? QStringLiteral("EEEdMMM") : QStringLiteral("dMMMy"), context);
        break;
    case Kind::weekday:
        // The label names the actual day found from now, so the same chip can show another date a
        // week later.
        if (const auto date = mostRecentWeekday(weekday, context.now, context))
            return formatDay(*date, QStringLiteral("EEEEdMMM"), context);
        break;
    case Kind::monthOf:
        if (const auto date = validatedDay(year, month, 1, context))
            return formatDay(*date, year == currentYear ? QStringLiteral("MMMM") : QStringLiteral("MMMMy"), context);
        break;
    }
    // Reached when the numbers name no existing day: 31 April 2024 is shown as 2024-4-31.
    return id();
}

std::optional<DateScope::Interval> DateScope::interval(const SearchContext& context) const
{
    // The end is the start of the day after the last one, not a multiple of 24 hours, so days of
    // 23 or 25 hours around a clock change are covered whole.
    auto wholeDays = [&](QDate first, int days) -> std::optional<Interval> {
        if (!first.isValid())
            return std::nullopt;
        return Interval{context.startOf(first), context.startOf(first.addDays(days))};
    };
    switch (kind) {
    case Kind::lastHour:
        // The rolling windows count seconds back from now: 3600 is one hour, 604800 is 7 * 86400
        // and 2592000 is 30 * 86400. They have no end, so a date later than now is inside as well.
        return Interval{context.now.addingSeconds(-3600), std::nullopt};
    case Kind::week:
        return Interval{context.now.addingSeconds(-604800), std::nullopt};
    case Kind::month:
        return Interval{context.now.addingSeconds(-2592000), std::nullopt};
    case Kind::today:
        return wholeDays(context.today(), 1);
    case Kind::yesterday:
        return wholeDays(context.today().addDays(-1), 1);
    case Kind::day:
        if (const auto date = validatedDay(year, month, day, context))
            return wholeDays(*date, 1);
        return std::nullopt;
    case Kind::weekday:
        if (const auto date = mostRecentWeekday(weekday, context.now, context))
            return wholeDays(*date, 1);
        return std::nullopt;
    case Kind::monthOf: {
        // Starting at day 1 and adding the month's length ends the interval at the first of the
        // next month: February 2024 has 29 days in the Gregorian calendar and ends where 1 March
        // starts.
        const QDate first = context.calendar.dateFromParts(year, month, 1);
        if (!first.isValid())
            return std::nullopt;
        return wholeDays(first, context.calendar.daysInMonth(month, year));
    }
    }
    return std::nullopt;
}

bool DateScope::contains(Date date, const SearchContext& context) const
{
    const auto range = interval(context);
    // The start belongs to the interval and the end does not, so a clip from exactly midnight
    // counts for the new day only. A scope without an interval contains nothing.
    return range && date >= range->from && (!range->until || date < *range->until);
}

std::optional<QDate> DateScope::validatedDay(int year, int month, int day, const SearchContext& context)
{
    // The calendar refuses days that do not exist instead of rolling them
    // over into the next month.
    const QDate date = context.calendar.dateFromParts(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    // Reading the parts back makes sure that the date returned is the very day asked for.
    const QCalendar::YearMonthDay parts = context.calendar.partsFromDate(date);
    if (parts.year != year || parts.month != month || parts.day != day)
        return std::nullopt;
    return date;
}

std::optional<QDate> DateScope::mostRecentWeekday(int weekday, Date from, const SearchContext& context)
{
    const QDate start = context.day(from);
    if (!start.isValid() || weekday < 1 || weekday > 7)
        return std::nullopt;
    // The remainder can be negative in C++, hence the added 7. From a Tuesday (3) back to Friday
    // (6), -3 becomes 4, and four days earlier is Friday. The same weekday gives 0, the start day
    // itself.
    const int back = ((sundayFirstWeekday(start, context.calendar) - weekday) % 7 + 7) % 7;
    return start.addDays(-back);
}

size_t qHash(const DateScope& scope, size_t seed)
{
    // Takes in the same fields that operator== compares; a field added to the struct belongs here
    // too, or unequal scopes will collide more often.
    return qHashMulti(seed, int(scope.kind), scope.year, scope.month, scope.day, scope.weekday);
}

// MARK: SearchToken

QString SearchToken::id() const
{
    switch (kind) {
    case Kind::app:
        // An app without a bundle ID goes by its name.
        return QStringLiteral("app:") + bundleID.value_or(text);
    case Kind::type:
        return QStringLiteral("type:") + rawValue(clipType);
    case Kind::date:
        return QStringLiteral("date:") + scope.id();
    case Kind::site:
        return QStringLiteral("site:") + text;
    case Kind::board:
        // The UUID keeps two boards of the same name apart.
        return QStringLiteral("board:") + uuidText(boardID);
    case Kind::tag:
        // Tags that differ only in case share an id, although operator== still tells them apart.
        return QStringLiteral("tag:") + text.toLower();
    case Kind::pinned:
        return QStringLiteral("pinned");
    }
    return {};
}

QString SearchToken::label(const SearchContext& context) const
{
    switch (kind) {
    case Kind::app:
    case Kind::site:
    case Kind::board:
        return text;
    case Kind::type:
        return clipboardTypePluralName(clipType);
    case Kind::date:
        return scope.label(context);
    case Kind::tag:
        return QStringLiteral("#") + text;
    case Kind::pinned:
        return QStringLiteral("Pinned");
    }
    return {};
}

QString clipboardTypeSymbol(ClipboardType type)
{
    switch (type) {
    case ClipboardType::text:
        return QStringLiteral("textformat");
    case ClipboardType::image:
        return QStringLiteral("photo");
    case ClipboardType::color:
        return QStringLiteral("paintpalette");
    case ClipboardType::link:
        return QStringLiteral("link");
    case ClipboardType::code:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case ClipboardType::file:
        return QStringLiteral("folder");
    }
    // Reached only by a value outside the listed kinds, which is shown as text.
    return QStringLiteral("textformat");
}

QString SearchToken::systemImage() const
{
    switch (kind) {
    case Kind::app:
        return QStringLiteral("app");
    case Kind::type:
        return clipboardTypeSymbol(clipType);
    case Kind::date:
        return QStringLiteral("calendar");
    case Kind::site:
        return QStringLiteral("globe");
    case Kind::board:
        return QStringLiteral("folder");
    case Kind::tag:
        return QStringLiteral("number");
    case Kind::pinned:
        return QStringLiteral("pin");
    }
    return {};
}

size_t qHash(const SearchToken& token, size_t seed)
{
    // has_value() is hashed as well, because a missing bundle ID and an empty one are unequal but
    // both yield an empty string here.
    return qHashMulti(seed, int(token.kind), token.bundleID.has_value(), token.bundleID.value_or(QString()), token.text,
                      int(token.clipType), token.scope, token.boardID);
}

// MARK: SearchQuery

bool SearchQuery::isEmpty() const
{
    // A single chip makes a search even without text.
    return tokens.isEmpty() && trimmedSpacesAndTabs(text).isEmpty();
}

void SearchQuery::add(const SearchToken& token)
{
    if (token.kind == SearchToken::Kind::date) {
        // Also the same date chip, which so moves to the end.
        tokens.removeIf([](const SearchToken& existing) { return existing.kind == SearchToken::Kind::date; });
    }
    // All fields count: two app chips with the same name but different bundle IDs are both kept.
    if (tokens.contains(token))
        return;
    tokens.append(token);
}

void SearchQuery::remove(const SearchToken& token)
{
    // Needs an equal token, not just one with the same id; without a match the list stays as it
    // is.
    tokens.removeAll(token);
}

} // namespace pindra
