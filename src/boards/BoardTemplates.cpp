/*
 * Builds complete rule sets from two sources: a fixed list of templates and the current search.
 * Both go through makeRule for single conditions and makeRules for the whole set, so rule ids and
 * the handling of hand-added clips are decided in one place. For a search, ruleFor translates one
 * chip at a time and may decline, and the free text follows as a last condition.
 */
#include "boards/BoardTemplates.h"

namespace pindra {

namespace {

using Field = BoardRule::Field;
using Op = BoardRule::Op;

// Each call draws a new id, so two rules with the same field, operator and value still differ. The
// value is stored as given, without checking that it suits the operator.
BoardRule makeRule(Field field, Op op, const QString& value)
{
    BoardRule rule;
    rule.id = QUuid::createUuid();
    rule.field = field;
    rule.op = op;
    rule.value = value;
    return rule;
}

// The lists are taken by value and moved into the result, so a caller's own list stays intact.
// Members not set here keep the defaults of BoardRules.
BoardRules makeRules(bool matchAll, QList<BoardRule> rules, QList<BoardRule> exclusions, BoardRules::Sort sort)
{
    BoardRules result;
    result.matchAll = matchAll;
    result.rules = std::move(rules);
    result.exclusions = std::move(exclusions);
    result.includeManual = true;
    result.sort = sort;
    return result;
}

// An empty result means the chip has no counterpart among the rules, and the caller leaves it out.
std::optional<BoardRule> ruleFor(const SearchToken& token)
{
    switch (token.kind) {
    case SearchToken::Kind::app:
        // The bundle ID is preferred as the app's identity; the chip's text stands in when there
        // is none.
        return makeRule(Field::app, Op::equals, token.bundleID.value_or(token.text));
    case SearchToken::Kind::type:
        return makeRule(Field::type, Op::equals, rawValue(token.clipType));
    case SearchToken::Kind::date: {
        // Age rules measure back from now, so each scope becomes a span in the text form that time
        // values use.
        QString age;
        switch (token.scope.kind) {
        case DateScope::Kind::lastHour:
            age = QStringLiteral("1h");
            break;
        case DateScope::Kind::today:
            age = QStringLiteral("today");
            break;
        case DateScope::Kind::yesterday:
            // Yesterday has no span of its own: "2d" reaches back far enough to cover it and takes
            // in today's clips as well.
            age = QStringLiteral("2d");
            break;
        case DateScope::Kind::week:
            age = QStringLiteral("7d");
            break;
        case DateScope::Kind::month:
            age = QStringLiteral("30d");
            break;
        case DateScope::Kind::day:
        case DateScope::Kind::weekday:
        case DateScope::Kind::monthOf:
            // A particular day, weekday or month is not a span ending now, so no age value can
            // express it.
            return std::nullopt;
        }
        return makeRule(Field::age, Op::within, age);
    }
    case SearchToken::Kind::site:
        return makeRule(Field::site, Op::contains, token.text);
    case SearchToken::Kind::board:
        // Boards are compared by id, written as text because rule values are strings.
        return makeRule(Field::board, Op::equals, uuidText(token.boardID));
    case SearchToken::Kind::tag:
        return makeRule(Field::tag, Op::equals, token.text);
    case SearchToken::Kind::pinned:
        // isTrue needs no operand, so the value is left empty.
        return makeRule(Field::pinned, Op::isTrue, QString());
    }
    return std::nullopt;
}

} // namespace

const QList<BoardTemplate>& boardTemplates()
{
    using Sort = BoardRules::Sort;
    // Contact Details passes false for matchAll because a clip with just an email or just a phone
    // number should qualify; the other templates require all their conditions together. Work Hours
    // puts the sensitive condition among the exclusions, which keeps it apart from the conditions
    // a clip has to meet. Copying a template's rules copies their ids too.
    static const QList<BoardTemplate> templates{
        {QStringLiteral("Today\u2019s Links"), QStringLiteral("link"), QStringLiteral("1877F2"),
         QStringLiteral("Links copied since midnight"),
         makeRules(true,
                   {makeRule(Field::type, Op::equals, QStringLiteral("link")),
                    makeRule(Field::age, Op::within, QStringLiteral("today"))},
                   {}, Sort::newest)},
        {QStringLiteral("Contact Details"), QString::fromUcs4(U"\U0001F4C7"), QStringLiteral("10B981"),
         QStringLiteral("Emails, phone numbers, addresses"),
         makeRules(false,
                   {makeRule(Field::contentKind, Op::equals, QStringLiteral("email")),
                    makeRule(Field::contentKind, Op::equals, QStringLiteral("phone")),
                    makeRule(Field::contentKind, Op::equals, QStringLiteral("address"))},
                   {}, Sort::newest)},
        {QStringLiteral("Screenshots"), QStringLiteral("camera.viewfinder"), QStringLiteral("38BDF8"),
         QStringLiteral("Screenshots from the past week"),
         makeRules(true,
                   {makeRule(Field::type, Op::equals, QStringLiteral("image")),
                    makeRule(Field::app, Op::equals, QStringLiteral("com.apple.screencapture")),
                    makeRule(Field::age, Op::within, QStringLiteral("7d"))},
                   {}, Sort::newest)},
        {QStringLiteral("Terminal Commands"), QStringLiteral("terminal"), QStringLiteral("6366F1"),
         QStringLiteral("Shell commands, latest pasted first"),
         makeRules(true, {makeRule(Field::language, Op::equals, QStringLiteral("shell"))}, {}, Sort::recentlyUsed)},
        {QStringLiteral("Work Hours"), QString::fromUcs4(U"\U0001F4BC"), QStringLiteral("8B5CF6"),
         QStringLiteral("Copied 9\u20135 on weekdays, no secrets"),
         makeRules(true,
                   {makeRule(Field::day, Op::equals, QStringLiteral("weekday")),
                    makeRule(Field::hour, Op::between, QStringLiteral("9-17"))},
                   {makeRule(Field::sensitive, Op::isTrue, QString())}, Sort::newest)},
    };
    return templates;
}

BoardRules boardRulesFromSearch(const QString& searchText, const QList<SearchToken>& tokens)
{
    QList<BoardRule> rules;
    for (const SearchToken& token : tokens) {
        // Declined chips are skipped without a trace, so the result can hold fewer rules than
        // there were chips, or none.
        if (auto rule = ruleFor(token))
            rules.append(*rule);
    }
    // Trimming comes before the emptiness test, so a field of spaces adds no condition. A tag chip
    // "work", a yesterday chip and the text "  invoice " give three rules: tag equals "work", age
    // within "2d" and search matches "invoice".
    const QString text = searchText.trimmed();
    if (!text.isEmpty())
        rules.append(makeRule(Field::search, Op::matches, text));
    return makeRules(true, rules, {}, BoardRules::Sort::newest);
}

} // namespace pindra
