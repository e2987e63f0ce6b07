/*
 * Reads typed phrases as dates and cuts the phrase from the search text once its suggestion is
 * accepted. `parse` tries numbers, then a day with a month name, then the reverse, and last a bare
 * weekday or month name; the forms with a day go through `resolveDay`, which settles the year and
 * refuses days that do not exist. `datePhrase` offers `parse` the last two words before the last
 * one alone, and `accept` calls it again to learn how much to remove. Matching relies on `parse`
 * having lower-cased the phrase.
 */
#include "search/DateFormatting.h"
#include "search/SearchQuery.h"
#include "search/SearchText.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace pindra {

namespace {

const char* const kEnglishMonths[12] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
const char* const kEnglishWeekdays[7] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

// The year is two or four digits or absent: "3/14" and "3/14/25" match, "3/14/202" does not.
const QString kNumericPattern = QStringLiteral(R"(^(\d{1,2})[-/.](\d{1,2})(?:[-/.](\d{2}|\d{4}))?$)");
// Separators are optional, so "5mar", "5 mar" and "5-mar-24" all match.
const QString kDayMonthPattern = QStringLiteral(
    R"(^(\d{1,2})\s*[-/. ]?\s*([a-z]{3,})(?:\s*[-/. ]?\s*(\d{2}|\d{4}))?$)");
// Takes no year: "mar 5" matches, while "mar 2024" has too many digits.
const QString kMonthDayPattern = QStringLiteral(R"(^([a-z]{3,})\s*[-/. ]?\s*(\d{1,2})$)");

// Three letters naming the start of a name in any order: "jna", "mya".
bool sameFirstThreeLetters(const QString& word, const QString& name)
{
    if (word.size() != 3 || name.size() < 3)
        return false;
    // Sorting copies of both makes the order irrelevant: "jna" and "jan" both become "ajn".
    QString a = word;
    QString b = name.left(3);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

std::optional<int> number(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

bool allLetters(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text[i].unicode();
        // A letter outside the basic plane takes two code units, which must be judged together as
        // one code point.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            point = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!QChar::isLetter(point))
            return false;
    }
    return true;
}

} // namespace

std::optional<int> DateScope::parseYear(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    bool ok = false;
    const int year = text->toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    // Two-digit years fall in this century: "24" gives 2024 and "99" gives 2099.
    return year < 100 ? year + 2000 : year;
}

std::optional<QList<std::optional<QString>>> DateScope::captureGroups(const QString& text, const QString& pattern)
{
    // Compiled once per pattern and thread: the suggestions read dates on
    // every key typed, and each compile builds the machine code anew.
    thread_local std::vector<QRegularExpression> compiled;
    auto found = std::find_if(compiled.begin(), compiled.end(),
                              [&pattern](const QRegularExpression& kept) { return kept.pattern() == pattern; });
    if (found == compiled.end()) {
        // Bounds what each thread keeps. Adding or clearing invalidates `found`, so it is set
        // again after the insertion.
        if (compiled.size() >= 8)
            compiled.clear();
        compiled.emplace_back(pattern);
        found = compiled.end() - 1;
    }
    const QRegularExpression& expression = *found;
    if (!expression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QList<std::optional<QString>> groups;
    for (int group = 1; group <= expression.captureCount(); ++group) {
        // A start of -1 marks a group that took no part in the match, which is how an omitted year
        // stays distinct from a captured text.
        if (match.capturedStart(group) < 0)
            groups.append(std::nullopt);
        else
            groups.append(match.captured(group));
    }
    return groups;
}

bool DateScope::localeOrdersDayFirst(const SearchContext& context)
{
    const QString format = preferredDatePattern(context.locale, QStringLiteral("dM")).value_or(QStringLiteral("d/M"));
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    // Only a month seen before the day gives false: "M/d" is month first, "d.M" is day first, and
    // a pattern lacking either field counts as day first.
    return !(day >= 0 && month >= 0 && month < day);
}

QList<int> DateScope::monthsMatching(const QString& word, const SearchContext& context)
{
    QList<int> months;
    for (int month = 1; month <= 12; ++month) {
        const QString names[2] = {
            context.calendar.monthName(context.locale, month, QCalendar::Unspecified, QLocale::LongFormat).toLower(),
            QString::fromLatin1(kEnglishMonths[month - 1])};
        for (const QString& name : names) {
            // The break lists a month once even when its localized and English names both match.
            // Several months can still match: "jui" in French gives June and July.
            if (!name.isEmpty() && (name.startsWith(word) || sameFirstThreeLetters(word, name))) {
                months.append(month);
                break;
            }
        }
    }
    return months;
}

QList<int> DateScope::weekdaysMatching(const QString& word, const SearchContext& context)
{
    QList<int> weekdays;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // Qt counts from Monday = 1 to Sunday = 7.
        const int qtDay = weekday == 1 ? 7 : weekday - 1;
        const QString localized = context.calendar.weekDayName(context.locale, qtDay, QLocale::LongFormat).toLower();
        if ((!localized.isEmpty() && localized.startsWith(word))
            || QString::fromLatin1(kEnglishWeekdays[weekday - 1]).startsWith(word))
            weekdays.append(weekday);
    }
    return weekdays;
}

std::optional<DateScope> DateScope::resolveDay(int month, int day, std::optional<int> year, int currentYear,
                                               const SearchContext& context)
{
    // A year that was typed is taken as it is, even if the day lies ahead; there is no falling
    // back to another year.
    if (year) {
        if (validatedDay(*year, month, day, context))
            return onDay(*year, month, day);
        return std::nullopt;
    }
    // Without a year a day means its latest occurrence, today included.
    const auto thisYear = validatedDay(currentYear, month, day, context);
    // On 10 March 2025, "10 mar" stays in 2025 while "12 mar" has not begun and goes to 2024. A
    // day this year lacks also goes back one year: 29 February asked in 2025 gives 2024. The
    // chosen year is therefore validated again below.
    const int resolved = (!thisYear || context.startOf(*thisYear) > context.now) ? currentYear - 1 : currentYear;
    if (validatedDay(resolved, month, day, context))
        return onDay(resolved, month, day);
    return std::nullopt;
}

QList<DateScope> DateScope::parse(const QString& phrase, const SearchContext& context)
{
    const QString s = trimmedSpacesAndTabs(phrase.toLower());
    if (s.size() < 3)
        return {};
    const QDate today = context.today();
    if (!today.isValid())
        return {};
    const QCalendar::YearMonthDay now = context.calendar.partsFromDate(today);
    const int currentYear = now.year;
    const int currentMonth = now.month;

    if (const auto groups = captureGroups(s, kNumericPattern)) {
        const auto a = number(groups->value(0));
        const auto b = number(groups->value(1));
        if (a && b) {
            int month = *a;
            int day = *b;
            // A number above 12 can only be the day, so "14/3" and "3/14" are both 14 March in any
            // locale. The locale decides only when both could be months, as in "3/4".
            if (*a > 12 || (*b <= 12 && localeOrdersDayFirst(context))) {
                day = *a;
                month = *b;
            }
            if (const auto scope = resolveDay(month, day, parseYear(groups->value(2)), currentYear, context))
                return {*scope};
            return {};
        }
    }

    // An ambiguous month word yields one scope for each month in which the day can be resolved.
    auto daysInMonths = [&](const QString& monthWord, int day, std::optional<int> year) {
        QList<DateScope> scopes;
        for (int month : monthsMatching(monthWord, context)) {
            if (const auto scope = resolveDay(month, day, year, currentYear, context))
                scopes.append(*scope);
        }
        return scopes;
    };

    if (const auto groups = captureGroups(s, kDayMonthPattern)) {
        if (const auto day = number(groups->value(0)))
            return daysInMonths(groups->value(1).value_or(QString()), *day, parseYear(groups->value(2)));
    }
    if (const auto groups = captureGroups(s, kMonthDayPattern)) {
        if (const auto day = number(groups->value(1)))
            return daysInMonths(groups->value(0).value_or(QString()), *day, std::nullopt);
    }

    // Only a single bare name is left to try; a digit or a space, as in "mar 2024", ends the
    // reading here.
    if (!allLetters(s))
        return {};
    // Weekdays come before months, and one word can give both: "mar" in French starts "mardi" and
    // "mars".
    QList<DateScope> scopes;
    for (int weekday : weekdaysMatching(s, context))
        scopes.append(onWeekday(weekday));
    // A month still ahead means last year's: in March, "march" is this year and "april" the year
    // before.
    for (int month : monthsMatching(s, context))
        scopes.append(monthOf(month <= currentMonth ? currentYear : currentYear - 1, month));
    return scopes;
}

QString typedWord(const QString& text)
{
    if (text.endsWith(u' '))
        return {};
    // Without a space `lastIndexOf` gives -1, so the whole text is the word.
    return text.mid(text.lastIndexOf(u' ') + 1);
}

std::optional<std::pair<QString, qsizetype>> datePhrase(const QString& text, const SearchContext& context)
{
    if (text.endsWith(u' '))
        return std::nullopt;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // The pair goes first, or "5 mar" would be read as the month alone.
    if (words.size() >= 2) {
        const QString phrase = words[words.size() - 2] + u' ' + words.back();
        // The words are joined by one space, but the text may hold more between them. Callers cut
        // by the returned length, so the phrase must be exactly how the text ends.
        if (text.endsWith(phrase) && !DateScope::parse(phrase, context).isEmpty())
            return std::pair(phrase, phrase.size());
    }
    if (!words.isEmpty() && !DateScope::parse(words.back(), context).isEmpty())
        return std::pair(words.back(), words.back().size());
    return std::nullopt;
}

void SearchQuery::accept(const SearchToken& token, const SearchContext& context)
{
    // The phrase has to be found before `text` is changed, because its length counts from the
    // present end.
    std::optional<std::pair<QString, qsizetype>> phrase;
    if (token.kind == SearchToken::Kind::date)
        phrase = datePhrase(text, context);
    if (phrase) {
        text.chop(phrase->second);
    } else {
        // Empty after a trailing space, in which case the finished words are all kept.
        const QString word = typedWord(text);
        if (!word.isEmpty() && text.endsWith(word))
            text.chop(word.size());
    }
    // Leaves one space after the remaining words so that typing starts a new one: "report 5 mar"
    // becomes "report ".
    text = trimmedSpacesAndTabs(text);
    if (!text.isEmpty())
        text += u' ';
    add(token);
}

} // namespace pindra
