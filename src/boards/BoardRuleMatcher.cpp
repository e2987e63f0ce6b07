/*
 * Turns a board rule into a yes-or-no test on a clip. The constructor hands the rule to buildTest,
 * which chooses a lambda by field and parses values, compiles patterns and fixes time limits once,
 * not per clip. Text comparisons end in compareTextAt, with compareLongText tried first for long
 * contents, and number comparisons end in numberHolds. Because time limits are fixed at
 * construction, a later `now` needs a new matcher. The functions at the end measure or scan a
 * clip's text for these tests.
 */
#include "boards/BoardRuleMatcher.h"

#include "boards/BoundedRegex.h"
#include "boards/TextDetectors.h"
#include "content/Graphemes.h"
#include "search/ClipMatching.h"
#include "search/SearchQuery.h"
#include "search/SearchText.h"

#include <QTextBoundaryFinder>
#include <QUrl>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace pindra {

namespace {

using Field = BoardRule::Field;
using Op = BoardRule::Op;
using Test = std::function<bool(const ClipboardItem&)>;

// The limit hasContentKind passes to leadingGraphemes: something that stands only beyond this part
// of a long clip is not found.
constexpr qsizetype kContentKindScanLimit = 5000;

// A number value read once: none means the comparison holds for every clip.
std::optional<qint64> numberValue(const QString& value)
{
    // Text that is no whole number gives none just as an empty value does, so a half-typed number
    // filters nothing out.
    if (value.isEmpty())
        return std::nullopt;
    return BoardRuleMatcher::parseWholeNumber(value);
}

bool numberHolds(qint64 n, Op op, const std::optional<qint64>& value, Field field)
{
    if (!value)
        return true;
    // "at least" and "at most" read inclusively for use counts.
    const bool inclusive = field == Field::uses;
    // With the value 3, greaterThan holds from 3 on for uses but only from 4 on for length and
    // lines.
    switch (op) {
    case Op::greaterThan:
        return inclusive ? n >= *value : n > *value;
    case Op::lessThan:
        return inclusive ? n <= *value : n < *value;
    default:
        return n == *value;
    }
}

// The text a rule reads, without copying it; null where the clip has none.
using TextOf = const QString* (*)(const ClipboardItem&);

// Of a clip's optional text or of a std::optional.
template <typename OptionalQString> const QString* present(const OptionalQString& text)
{
    // The pointer leads into the clip itself, so it may be used only while that clip is alive and
    // unchanged.
    return text ? &*text : nullptr;
}

bool compareTextAt(const QString* text, Op op, const QString& value)
{
    // A clip without the text cannot contain anything, so only notContains holds for it.
    if (!text)
        return op == Op::notContains;
    // An empty value makes both contains and notContains hold, so a rule with nothing typed yet
    // takes no clip away. The three other comparisons trim the text but not the value.
    switch (op) {
    case Op::contains:
        return value.isEmpty() || text->contains(value, Qt::CaseInsensitive);
    case Op::notContains:
        return value.isEmpty() || !text->contains(value, Qt::CaseInsensitive);
    case Op::startsWith:
        return text->trimmed().toLower().startsWith(value.toLower());
    case Op::endsWith:
        return text->trimmed().toLower().endsWith(value.toLower());
    case Op::equals:
        return text->trimmed().compare(value, Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

// `text` gives a clip's text as a pointer, or as an optional that holds it.
template <typename Text> Test textTest(Text text, const BoardRule& rule)
{
    if (rule.op == Op::regex) {
        // Compiled once and shared: std::function copies its callable, and each copy of the test
        // then points to the same expression.
        auto expression = std::make_shared<const BoundedRegex>(rule.value);
        if (!expression->isValid())
            return [](const ClipboardItem&) { return false; };
        return [expression, text](const ClipboardItem& item) {
            const auto subject = text(item);
            // A pattern that reaches the work bound matches nothing.
            return subject && expression->matches(*subject);
        };
    }
    return [text, op = rule.op, value = rule.value](const ClipboardItem& item) {
        // The result needs a name here: when `text` returns an optional, the pointer passed on
        // leads into this local and must not outlive it.
        const auto subject = text(item);
        return compareTextAt(subject ? &*subject : nullptr, op, value);
    };
}

// compareTextAt for a long text, read a slice at a time so that it is never
// converted whole; none for a comparison it does not make or a text it
// cannot slice. Case-insensitive matching folds each code point to one of
// the same length, so a match spans as many units as the value and a
// window of one unit less than the value carried from slice to slice finds
// a match across a cut. Lower-casing keeps at least one unit per code
// point, so the trimmed text's first and last value's length of units, and
// two more for a surrogate pair cut at either side, tell how it begins and
// ends.
std::optional<bool> compareLongText(const ClipText& text, Op op, const QString& value)
{
    // Anything but these five comparisons, a regex for one, returns none at once, and the caller
    // falls back to the whole text.
    const bool containment = op == Op::contains || op == Op::notContains;
    if (!containment && op != Op::startsWith && op != Op::endsWith && op != Op::equals)
        return std::nullopt;
    // Same answer as compareTextAt gives for an empty value. It also keeps value.size() - 1 below
    // from becoming negative.
    if (containment && value.isEmpty())
        return true;
    // For the value "abc" this is 5 units, the most that head, tail and spaces each hold on to.
    const qsizetype keep = value.toLower().size() + 2;
    QString window; // the last units of the text, for a match across a cut
    bool found = false;
    QString head; // the first units of the trimmed text
    QString tail; // the last units of the text read so far, up to its last non-space
    QString spaces; // the white space read since then
    qsizetype position = 0;
    qsizetype first = -1; // where the trimmed text begins and ends
    qsizetype end = -1;
    constexpr qsizetype kSlice = qsizetype(1) << 16;
    const bool sliced = forEachClipTextSlice(text, kSlice, [&](QStringView slice) {
        if (containment) {
            // With the value "cat" two units are carried over, so a text cut as "c" and "at" is
            // whole again in the next window. Fewer would miss such a match; more would only
            // search the same units again.
            window += slice;
            found = found || window.contains(value, Qt::CaseInsensitive);
            window.remove(0, std::max(qsizetype(0), window.size() - (value.size() - 1)));
        } else {
            qsizetype from = 0;
            // Leading white space is skipped until the first other character turns up, perhaps
            // several slices in. From then on `first` stays fixed, and later slices are added to
            // head from their start.
            if (first < 0) {
                while (from < slice.size() && slice[from].isSpace())
                    ++from;
                if (from < slice.size())
                    first = position + from;
            }
            if (first >= 0 && head.size() < keep)
                head += slice.sliced(from).first(std::min(slice.size() - from, keep - head.size()));
            // White space at the end of a slice may be the end of the text or lie in its middle,
            // so it waits in `spaces` until another character follows. Slices "ab  " and " c"
            // first give the tail "ab", then "ab   c", with `end` at 6.
            qsizetype last = slice.size() - 1;
            while (last >= 0 && slice[last].isSpace())
                --last;
            if (last >= 0) {
                tail += spaces;
                tail += slice.first(last + 1);
                tail = tail.right(keep);
                spaces = slice.sliced(last + 1).right(keep).toString();
                end = position + last + 1;
            } else {
                // A slice of white space alone moves neither tail nor `end`. Keeping its last
                // units is enough, as tail is cut to the same length once more text comes.
                spaces += slice;
                spaces = spaces.right(keep);
            }
        }
        // Counts the units of the slices before, so that `first` and `end` are offsets in the
        // whole text. It must come after both branches have used the old value.
        position += slice.size();
    });
    // What was gathered is dropped here, and the caller compares the converted text instead.
    if (!sliced)
        return std::nullopt;
    switch (op) {
    case Op::contains:
        return found;
    case Op::notContains:
        return !found;
    case Op::startsWith:
        return head.toLower().startsWith(value.toLower());
    case Op::endsWith:
        return tail.toLower().endsWith(value.toLower());
    default:
        // The trimmed length is compared first, so head, which holds just the beginning, is read
        // only when the text is exactly as long as the value. A text of white space alone has
        // length 0 and equals only an empty value.
        return (first < 0 ? 0 : end - first) == value.size()
               && head.first(value.size()).compare(value, Qt::CaseInsensitive) == 0;
    }
}

// Host of an absolute address, without a leading "www."; none otherwise.
std::optional<QString> hostOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Strict parsing refuses malformed text instead of repairing it, and an address without a
    // scheme is relative. Both give no host, so ordinary prose is not mistaken for a site.
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    QString host = url.host();
    if (host.isEmpty())
        return std::nullopt;
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

QString pathExtension(const QString& path)
{
    // Slashes at the end go first, so a folder path still yields its last name: "/a/b.tar.gz/"
    // gives "gz". Without a slash lastIndexOf returns -1, and the name starts at 0.
    QStringView rest(path);
    while (rest.endsWith(u'/'))
        rest.chop(1);
    const QStringView name = rest.sliced(rest.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.sliced(dot + 1).toString();
}

// The days of the week the locale works on; the rest are its weekend.
bool isWeekend(Date date, const SearchContext& context, const QList<Qt::DayOfWeek>& workdays)
{
    return !workdays.contains(Qt::DayOfWeek(context.day(date).dayOfWeek()));
}

std::optional<double> amountValue(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text) {
        if (c.isSpace())
            return std::nullopt;
    }
    bool ok = false;
    const double amount = QLocale::c().toDouble(text, &ok);
    // "inf" and "nan" can parse as numbers, but threshold could not make a usable time out of
    // them.
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    return amount;
}

QString regionOf(const QLocale& locale)
{
    if (locale.territory() == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToCode(locale.territory());
}

Test buildTest(const BoardRule& rule, const QList<ClipboardCollection>& collections, const SearchContext& context)
{
    // The lambdas below capture copies, because the rule, the boards and the context are only
    // references here and the test may outlive them. `negated` flips the finished answer, so for
    // those fields notEquals also takes the clips that lack the property altogether.
    const Op op = rule.op;
    const QString& value = rule.value;
    const bool negated = op == Op::notEquals;
    switch (rule.field) {
    case Field::search: {
        // A search rule without words holds for every clip, so it does not empty a board that is
        // still being edited.
        if (value.isEmpty())
            return [](const ClipboardItem&) { return true; };
        SearchQuery query;
        query.text = value;
        auto matcher = std::make_shared<const SearchMatcher>(query.matcher(collections, false, context));
        return [matcher](const ClipboardItem& item) { return matcher->matches(item); };
    }
    case Field::content: {
        // Converted for each clip and let go after it: a buffer kept for the
        // next would hold a clip of megabytes as long as the thread lives.
        Test whole = textTest(
            [](const ClipboardItem& item) -> std::optional<QString> {
                if (item.type == ClipboardType::image)
                    return std::nullopt;
                return item.content.toString();
            },
            rule);
        // A long text is compared slice by slice first. Only when compareLongText has no answer is
        // it converted whole, as a regex needs it. Images skip the long way and have no text in
        // `whole`, so notContains is the one comparison that holds for them.
        return [whole = std::move(whole), op, value](const ClipboardItem& item) {
            if (item.type != ClipboardType::image && item.content.isLong()) {
                if (const std::optional<bool> holds = compareLongText(item.content, op, value))
                    return *holds;
            }
            return whole(item);
        };
    }
    case Field::sourceTitle:
        return textTest([](const ClipboardItem& item) { return present(item.sourceTitle); }, rule);
    case Field::imageText:
        return textTest([](const ClipboardItem& item) { return present(item.extras->extractedText); }, rule);
    case Field::type:
        return [value, negated](const ClipboardItem& item) { return (rawValue(item.type) == value) != negated; };
    case Field::contentKind: {
        // A value that names no known kind is read as email.
        const BoardRule::ContentKind kind = contentKindFromRawValue(value).value_or(BoardRule::ContentKind::email);
        return [kind, negated, locale = context.locale](const ClipboardItem& item) {
            return hasContentKind(item, kind, locale) != negated;
        };
    }
    case Field::app:
        return [value, negated](const ClipboardItem& item) {
            // The value may be either the bundle ID or the name, and case counts. A clip with
            // neither is never the same app, so notEquals holds for it.
            const bool same = (item.sourceAppBundleID && *item.sourceAppBundleID == value)
                              || (item.sourceAppName && *item.sourceAppName == value);
            return same != negated;
        };
    case Field::site:
        return [op, value](const ClipboardItem& item) {
            // A link clip is judged by the address it holds, other clips by the page they came
            // from. Without a host only notContains holds.
            const std::optional<QString> host = item.type == ClipboardType::link ? hostOf(item.content)
                                                                                 : hostOf(item.sourceURL);
            return BoardRuleMatcher::compareText(host, op, value);
        };
    case Field::language:
        return [value, negated](const ClipboardItem& item) {
            // Clips that are not code have no language to compare: equals fails for them and
            // notEquals holds. Code without a known language is compared as an empty name.
            if (item.type != ClipboardType::code)
                return negated;
            const bool same = item.language.value_or(QString()).compare(value, Qt::CaseInsensitive) == 0;
            return same != negated;
        };
    case Field::fileExtension: {
        // Dots and spaces around the value are dropped and its case is ignored, so " .PDF" is
        // looked for as "pdf".
        QString wanted = value.toLower();
        qsizetype start = 0;
        qsizetype end = wanted.size();
        while (start < end && (wanted[start] == u'.' || wanted[start] == u' '))
            ++start;
        while (end > start && (wanted[end - 1] == u'.' || wanted[end - 1] == u' '))
            --end;
        wanted = wanted.sliced(start, end - start);
        return [wanted, negated](const ClipboardItem& item) {
            if (item.type != ClipboardType::file)
                return negated;
            // One path with the extension is enough for equals, while notEquals needs every path
            // of the clip to have another one. Clips that are not files were answered above.
            bool any = false;
            for (const QString& path : item.filePaths()) {
                if (pathExtension(path).toLower() == wanted) {
                    any = true;
                    break;
                }
            }
            return any != negated;
        };
    }
    case Field::tag:
        return [value, negated](const ClipboardItem& item) {
            // As with paths, notEquals holds only when no tag has the name, which includes clips
            // without tags.
            bool any = false;
            for (const ClipTag& tag : item.tags) {
                if (tag.name.compare(value, Qt::CaseInsensitive) == 0) {
                    any = true;
                    break;
                }
            }
            return any != negated;
        };
    case Field::board: {
        const QUuid parsed = parseUuid(value);
        // A value that is no UUID becomes an empty optional, which then stands for no board.
        const std::optional<QUuid> wanted = parsed.isNull() ? std::nullopt : std::optional<QUuid>(parsed);
        return [wanted, negated](const ClipboardItem& item) { return (item.collectionID == wanted) != negated; };
    }
    case Field::age: {
        // The limit is worked out here, not per clip, so it does not move with the clock. A clip
        // exactly at the limit is within; every clip falls on one side or the other.
        const Date limit = BoardRuleMatcher::threshold(value, context);
        if (op == Op::within)
            return [limit](const ClipboardItem& item) { return item.timestamp >= limit; };
        return [limit](const ClipboardItem& item) { return item.timestamp < limit; };
    }
    case Field::lastUsed: {
        const Date limit = BoardRuleMatcher::threshold(value, context);
        const bool within = op == Op::within;
        return [limit, within](const ClipboardItem& item) {
            // A clip never used is neither recently used nor used long ago, so both comparisons
            // fail for it.
            if (!item.lastUsedAt)
                return false;
            return within ? *item.lastUsedAt >= limit : *item.lastUsedAt < limit;
        };
    }
    case Field::uses:
        return [op, number = numberValue(value)](const ClipboardItem& item) {
            return numberHolds(item.useCount, op, number, Field::uses);
        };
    case Field::day: {
        // Any value other than "weekend" asks for a working day. The locale's working days are
        // read once and kept with the test.
        const bool wantsWeekend = value == QLatin1String("weekend");
        return [wantsWeekend, negated, context, workdays = context.locale.weekdays()](const ClipboardItem& item) {
            return (isWeekend(item.timestamp, context, workdays) == wantsWeekend) != negated;
        };
    }
    case Field::hour: {
        // "9-17" gives 9 and 17. A missing second number means the end of the day, so "9" runs
        // from 9 to 24, and no number at all means the whole day.
        QList<qint64> numbers;
        for (const QString& piece : value.split(u'-', Qt::SkipEmptyParts)) {
            if (const auto number = BoardRuleMatcher::parseWholeNumber(piece))
                numbers.append(*number);
        }
        const qint64 start = numbers.size() > 0 ? numbers[0] : 0;
        const qint64 end = numbers.size() > 1 ? numbers[1] : 24;
        return [start, end, context](const ClipboardItem& item) {
            const int hour = context.local(item.timestamp).time().hour();
            // The end hour is outside: with "9-17" a clip of 16:59 holds and one of 17:00 does
            // not. When the start is the later one, the span runs over midnight, so "22-6" takes
            // hours from 22 on and those before 6. Equal hours match nothing.
            if (start <= end)
                return start <= hour && hour < end;
            return hour >= start || hour < end;
        };
    }
    case Field::length:
        return [op, number = numberValue(value)](const ClipboardItem& item) {
            // An image has no text to measure, so it fails even when the value is empty and the
            // comparison would hold for other clips.
            if (item.type == ClipboardType::image)
                return false;
            return numberHolds(characterCount(item.content), op, number, Field::length);
        };
    case Field::lines:
        return [op, number = numberValue(value)](const ClipboardItem& item) {
            if (item.type == ClipboardType::image)
                return false;
            return numberHolds(lineCount(item.content), op, number, Field::lines);
        };
    case Field::pinned:
        // Any comparison other than isTrue asks for the opposite, here and in the two fields
        // below.
        return [isTrue = op == Op::isTrue](const ClipboardItem& item) { return item.isPinned == isTrue; };
    case Field::sensitive:
        return [isTrue = op == Op::isTrue](const ClipboardItem& item) { return item.isSensitive == isTrue; };
    case Field::richText:
        return [isTrue = op == Op::isTrue](const ClipboardItem& item) { return item.hasRichText == isTrue; };
    }
    // Reached only by a field value outside the enumeration. As the switch has no default, a
    // compiler can warn when a new field lacks a case.
    return [](const ClipboardItem&) { return false; };
}

} // namespace

BoardRuleMatcher::BoardRuleMatcher(const BoardRule& rule, const QList<ClipboardCollection>& collections,
                                   const SearchContext& context)
    : m_test(buildTest(rule, collections, context))
{
}

BoardRuleMatcher::BoardRuleMatcher(const BoardRule& rule, const QList<ClipboardCollection>& collections, Date now)
    : BoardRuleMatcher(rule, collections, SearchContext{now, QLocale(), QTimeZone::systemTimeZone(), QCalendar()})
{
}

bool BoardRuleMatcher::compareText(const std::optional<QString>& text, BoardRule::Op op, const QString& value)
{
    // Shares compareTextAt with the rules' own tests, so both give the same answer. A regex is not
    // handled there and comes out false.
    return compareTextAt(present(text), op, value);
}

bool BoardRuleMatcher::compareNumber(qint64 n, BoardRule::Op op, const QString& value, BoardRule::Field field)
{
    // Parses the value on each call. The tests made by buildTest parse it once and call
    // numberHolds directly.
    return numberHolds(n, op, numberValue(value), field);
}

std::optional<qint64> BoardRuleMatcher::parseWholeNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    // One sign is allowed, and a sign alone is no number. Spaces, separators and digits outside 0
    // to 9 are refused in the loop below.
    if (text.front() == u'+' || text.front() == u'-') {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate towards the negative end, which holds one more value.
    qint64 result = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests for overflow before it happens, as signed overflow is undefined. After
        // 922337203685477580 an 8 still fits and gives exactly `lowest`, while a 9 moves the bound
        // to -922337203685477579, which the result is already below.
        if (result < (lowest + digit) / 10)
            return std::nullopt;
        result = result * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so 9223372036854775808 without a minus is
        // out of range, and negating it would overflow.
        if (result == lowest)
            return std::nullopt;
        return -result;
    }
    return result;
}

Date BoardRuleMatcher::threshold(const QString& value, const SearchContext& context)
{
    // The one value that is a calendar day and not a span: it reaches back to the start of the
    // day, not 24 hours.
    if (value == QLatin1String("today"))
        return context.startOf(context.today());
    double unit = 86400;
    QStringView amountText;
    if (!value.isEmpty()) {
        // The unit is the last character, whatever it is.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, value);
        // Stepping back by a grapheme keeps a combined character whole. The value is not empty
        // here, so there is a boundary to step back to.
        finder.toEnd();
        const qsizetype lastStart = finder.toPreviousBoundary();
        const QStringView last = QStringView(value).sliced(lastStart);
        if (last == u"h")
            unit = 3600;
        else if (last == u"w")
            unit = 604800;
        else if (last == u"m")
            unit = 2592000;
        // The last character never belongs to the amount: "12h" is 12 times 3600 seconds, while
        // "30" has no unit letter and reads as 3 days.
        amountText = QStringView(value).first(lastStart);
    }
    // An empty or unreadable amount counts as 7 of the unit, so "h" alone reaches back 7 hours and
    // an empty value 7 days.
    const double amount = amountValue(amountText).value_or(7.0);
    return context.now.addingSeconds(-amount * unit);
}

const QRegularExpression& BoardRuleMatcher::emailPattern()
{
    // Not anchored, so it finds an address anywhere in the text. The case option lets A-Z stand
    // for small letters too. The part after the last dot needs at least two letters. A local
    // static is set up once, even when several threads ask for it first.
    static const QRegularExpression pattern(QStringLiteral(R"([A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,})"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& BoardRuleMatcher::numberPattern()
{
    // The look-around refuses digits that touch a letter, an underscore or a further dot, so
    // "1,200.50" and "-3" match but neither "v2" nor "1.2.3" does. The Unicode option extends \d
    // and \w beyond ASCII.
    static const QRegularExpression pattern(QStringLiteral(R"((?<![\w.])-?\d[\d,]*(\.\d+)?(?![\w.]))"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& BoardRuleMatcher::hexColorPattern()
{
    // Takes three or six digits only: in "#abcd" no word boundary follows the third digit, and
    // there are too few for six.
    static const QRegularExpression pattern(QStringLiteral(R"(#(?:[0-9a-fA-F]{3}){1,2}\b)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool hasContentKind(const ClipboardItem& item, BoardRule::ContentKind kind, const QLocale& locale)
{
    using Kind = BoardRule::ContentKind;
    // The cheap answers come first, since images, files, JSON and colour clips are settled by
    // their stored properties without reading any text.
    if (item.type == ClipboardType::image || item.type == ClipboardType::file)
        return false;
    if (kind == Kind::json)
        return item.language && *item.language == QLatin1String("json");
    if (kind == Kind::hexColor && item.type == ClipboardType::color)
        return true;
    const QString text = leadingGraphemes(item.content, kContentKindScanLimit);
    switch (kind) {
    case Kind::email:
        return BoardRuleMatcher::emailPattern().match(text).hasMatch();
    case Kind::url:
        return containsLink(text);
    case Kind::phone:
        return containsPhoneNumber(text, regionOf(locale));
    case Kind::address:
        return false; // no detector for postal addresses
    case Kind::date:
        return containsDateExpression(text);
    case Kind::number:
        return BoardRuleMatcher::numberPattern().match(text).hasMatch();
    case Kind::hexColor:
        return BoardRuleMatcher::hexColorPattern().match(text).hasMatch();
    // Already answered above; the case stays so that the switch names every kind.
    case Kind::json:
        break;
    }
    return false;
}

qsizetype lineCount(const QString& text)
{
    // Counts line breaks and adds one, so an empty text has 1 line and "a" followed by a line
    // break has 2.
    return text.count(u'\n') + 1;
}

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each step passes one grapheme, so a letter with a combining accent or a joined emoji counts
    // as 1 although it takes several units. An empty text gives 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace pindra
