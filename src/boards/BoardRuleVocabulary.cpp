/*
 * Supplies the words, symbols, operator lists and starting values for each rule field. One static
 * table, indexed by the field's number, answers the label, icon, operator and default-value
 * lookups, and newBoardRule combines the last two into a ready condition. An operator's wording
 * can depend on the field too, so a switch works it out instead of the table. The field, kind,
 * sort and group lists are built on first use and handed out by const reference, so callers share
 * one copy.
 */
#include "boards/BoardRuleVocabulary.h"

namespace pindra {

namespace {

using Field = BoardRule::Field;
using Op = BoardRule::Op;

struct FieldWords {
    const char* label;
    const char* icon;
    // The list does not own its elements. Because the rows are brace-initialised inside a static
    // table, the arrays behind them live as long as the table does. The order matters:
    // newBoardRule takes the first entry.
    std::initializer_list<Op> operators;
    // Text even for numbers and spans, because a rule stores its value as a string: "2" for a
    // count, "7d" for an age, "9-17" for hours.
    const char* defaultValue;
};

// The field's number is used as the index without a check, so it must lie between 0 and 21.
const FieldWords& wordsOf(Field field)
{
    // A row belongs to a field by position alone. A field inserted into or moved within the enum
    // needs its row at the same place here, or the fields after it show each other's words. With
    // too few rows the array still compiles, and its last entries hold null pointers and no
    // operators.
    static const std::array<FieldWords, 22> table{{
        {"Search", "magnifyingglass", {Op::matches}, ""},
        {"Text",
         "text.alignleft",
         {Op::contains, Op::notContains, Op::startsWith, Op::endsWith, Op::equals, Op::regex},
         ""},
        {"Kind", "square.grid.2x2", {Op::equals, Op::notEquals}, "text"},
        {"Contains", "text.viewfinder", {Op::equals, Op::notEquals}, "email"},
        {"Copied from app", "app", {Op::equals, Op::notEquals}, ""},
        {"Website", "globe", {Op::contains, Op::notContains, Op::equals}, ""},
        {"Page or document",
         "doc.richtext",
         {Op::contains, Op::notContains, Op::startsWith, Op::endsWith, Op::equals, Op::regex},
         ""},
        {"Code language", "chevron.left.forwardslash.chevron.right", {Op::equals, Op::notEquals}, "swift"},
        {"File type", "doc", {Op::equals, Op::notEquals}, "pdf"},
        {"Tag", "number", {Op::equals, Op::notEquals}, ""},
        {"Added to board", "square.stack", {Op::equals, Op::notEquals}, ""},
        {"Copied", "calendar", {Op::within, Op::olderThan}, "7d"},
        {"Last pasted", "arrow.uturn.backward", {Op::within, Op::olderThan}, "7d"},
        {"Times pasted", "arrow.uturn.backward", {Op::greaterThan, Op::lessThan, Op::equals}, "2"},
        {"Copied on", "calendar", {Op::equals, Op::notEquals}, "weekday"},
        {"Copied between", "calendar", {Op::between}, "9-17"},
        {"Length", "ruler", {Op::greaterThan, Op::lessThan, Op::equals}, "200"},
        {"Lines", "ruler", {Op::greaterThan, Op::lessThan, Op::equals}, "5"},
        {"Pinned", "pin", {Op::isTrue, Op::isFalse}, ""},
        {"Text in image",
         "photo",
         {Op::contains, Op::notContains, Op::startsWith, Op::endsWith, Op::equals, Op::regex},
         ""},
        {"Sensitive", "eye.slash", {Op::isTrue, Op::isFalse}, ""},
        {"Formatting", "textformat", {Op::isTrue, Op::isFalse}, ""},
    }};
    return table[size_t(field)];
}

} // namespace

const std::array<BoardRule::Field, 22>& allBoardRuleFields()
{
    // Casting 0 to 21 back to fields relies on the enum being numbered from zero without gaps,
    // just as the table lookup does.
    static const std::array<Field, 22> fields = [] {
        std::array<Field, 22> all{};
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = Field(i);
        return all;
    }();
    return fields;
}

const std::array<BoardRule::ContentKind, 8>& allContentKinds()
{
    using K = BoardRule::ContentKind;
    // Written out by hand, so a new kind has to be added here and the array size raised with it. A
    // size larger than the list compiles and fills the rest with the kind numbered 0.
    static const std::array<K, 8> kinds{K::email, K::url,    K::phone,    K::address,
                                        K::date,  K::number, K::hexColor, K::json};
    return kinds;
}

const std::array<BoardRules::Sort, 6>& allBoardSorts()
{
    using S = BoardRules::Sort;
    static const std::array<S, 6> sorts{S::newest,       S::oldest,       S::mostUsed,
                                        S::recentlyUsed, S::alphabetical, S::longest};
    return sorts;
}

QString label(BoardRule::Field field)
{
    return QString::fromUtf8(wordsOf(field).label);
}
QString icon(BoardRule::Field field)
{
    return QString::fromUtf8(wordsOf(field).icon);
}
QList<BoardRule::Op> operators(BoardRule::Field field)
{
    // Copies the row's operators into a new list, so a caller may change the result without
    // touching the table.
    return QList<Op>(wordsOf(field).operators);
}
QString defaultValue(BoardRule::Field field)
{
    return QString::fromUtf8(wordsOf(field).defaultValue);
}

// Words the operator so that it reads on from the field's label: "Contains" with equals gives
// "Contains a", and with notEquals "Contains no". Fields without a special case get the general
// wording.
QString label(BoardRule::Op op, BoardRule::Field field)
{
    switch (op) {
    case Op::matches:
        return QStringLiteral("matches");
    case Op::contains:
        return QStringLiteral("contains");
    case Op::notContains:
        return QStringLiteral("doesn\u2019t contain");
    case Op::startsWith:
        return QStringLiteral("starts with");
    case Op::endsWith:
        return QStringLiteral("ends with");
    case Op::equals:
        switch (field) {
        case Field::contentKind:
            return QStringLiteral("a");
        case Field::tag:
            return QStringLiteral("includes");
        case Field::uses:
        case Field::length:
        case Field::lines:
            return QStringLiteral("exactly");
        default:
            return QStringLiteral("is");
        }
    case Op::notEquals:
        switch (field) {
        case Field::contentKind:
            return QStringLiteral("no");
        case Field::tag:
            return QStringLiteral("doesn\u2019t include");
        default:
            return QStringLiteral("is not");
        }
    case Op::regex:
        return QStringLiteral("matches pattern");
    case Op::greaterThan:
        // Counts of pastes are worded inclusively and other numbers strictly: a value of 2 reads
        // "at least 2" for uses, while 200 reads "more than 200" for length. The wording has to
        // agree with how the comparison treats the field.
        return field == Field::uses ? QStringLiteral("at least") : QStringLiteral("more than");
    case Op::lessThan:
        return field == Field::uses ? QStringLiteral("at most") : QStringLiteral("less than");
    case Op::within:
        return QStringLiteral("in the last");
    case Op::olderThan:
        return QStringLiteral("longer ago than");
    case Op::between:
        return QStringLiteral("hours");
    case Op::isTrue:
        return field == Field::richText ? QStringLiteral("kept") : QStringLiteral("yes");
    case Op::isFalse:
        return field == Field::richText ? QStringLiteral("none") : QStringLiteral("no");
    }
    // Reached when the operator has no case above; the result is then a null string.
    return {};
}

const QList<BoardRuleFieldGroup>& boardRuleFieldGroups()
{
    // The order here is that of the menu and is independent of the enum. Nothing derives these
    // sections from the field list, so a new field must be placed in one by hand.
    static const QList<BoardRuleFieldGroup> groups{
        {QStringLiteral("Content"), {Field::search, Field::content, Field::contentKind, Field::imageText}},
        {QStringLiteral("Kind"),
         {Field::type, Field::language, Field::fileExtension, Field::length, Field::lines, Field::richText}},
        {QStringLiteral("Source"), {Field::app, Field::site, Field::sourceTitle}},
        {QStringLiteral("Organisation"), {Field::board, Field::tag, Field::pinned, Field::sensitive}},
        {QStringLiteral("Time & Use"), {Field::age, Field::day, Field::hour, Field::lastUsed, Field::uses}},
    };
    return groups;
}

BoardRule newBoardRule(BoardRule::Field field)
{
    BoardRule rule;
    rule.id = QUuid::createUuid();
    rule.field = field;
    // Taking the first element requires a non-empty list, which every table row provides. For uses
    // this gives greaterThan with the value "2", read as "at least 2".
    rule.op = operators(field).constFirst();
    rule.value = defaultValue(field);
    return rule;
}

} // namespace pindra
