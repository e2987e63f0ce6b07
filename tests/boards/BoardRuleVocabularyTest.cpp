/*
 * Pins the vocabulary that board rules are shown and stored with: the words, symbols, permitted
 * operators and starting value for each field, plus the field groups and raw value spellings.
 * Expected values sit in literal tables or lists and are compared with what the lookup functions
 * return, so a change of wording or order has to be made here too. The tests share no state of
 * their own and can run in any order, though several go through the same field list.
 */
#include "boards/BoardRuleVocabulary.h"

#include "ui/IconRegistry.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace pindra;
using Field = BoardRule::Field;
using Op = BoardRule::Op;

namespace {

TEST(BoardRuleVocabulary, FieldWords)
{
    // Row order matters, because row i is compared with entry i of allBoardRuleFields(). A new
    // field therefore needs its row at the matching position, not just anywhere in the table.
    const struct {
        Field field;
        const char* label;
        const char* icon;
        QList<Op> operators;
        const char* defaultValue;
    } cases[] = {
        {Field::search, "Search", "magnifyingglass", {Op::matches}, ""},
        {Field::content,
         "Text",
         "text.alignleft",
         {Op::contains, Op::notContains, Op::startsWith, Op::endsWith, Op::equals, Op::regex},
         ""},
        {Field::type, "Kind", "square.grid.2x2", {Op::equals, Op::notEquals}, "text"},
        {Field::contentKind, "Contains", "text.viewfinder", {Op::equals, Op::notEquals}, "email"},
        {Field::app, "Copied from app", "app", {Op::equals, Op::notEquals}, ""},
        {Field::site, "Website", "globe", {Op::contains, Op::notContains, Op::equals}, ""},
        {Field::sourceTitle,
         "Page or document",
         "doc.richtext",
         {Op::contains, Op::notContains, Op::startsWith, Op::endsWith, Op::equals, Op::regex},
         ""},
        {Field::language,
         "Code language",
         "chevron.left.forwardslash.chevron.right",
         {Op::equals, Op::notEquals},
         "swift"},
        {Field::fileExtension, "File type", "doc", {Op::equals, Op::notEquals}, "pdf"},
        {Field::tag, "Tag", "number", {Op::equals, Op::notEquals}, ""},
        {Field::board, "Added to board", "square.stack", {Op::equals, Op::notEquals}, ""},
        {Field::age, "Copied", "calendar", {Op::within, Op::olderThan}, "7d"},
        {Field::lastUsed, "Last pasted", "arrow.uturn.backward", {Op::within, Op::olderThan}, "7d"},
        {Field::uses, "Times pasted", "arrow.uturn.backward", {Op::greaterThan, Op::lessThan, Op::equals}, "2"},
        {Field::day, "Copied on", "calendar", {Op::equals, Op::notEquals}, "weekday"},
        {Field::hour, "Copied between", "calendar", {Op::between}, "9-17"},
        {Field::length, "Length", "ruler", {Op::greaterThan, Op::lessThan, Op::equals}, "200"},
        {Field::lines, "Lines", "ruler", {Op::greaterThan, Op::lessThan, Op::equals}, "5"},
        {Field::pinned, "Pinned", "pin", {Op::isTrue, Op::isFalse}, ""},
        {Field::imageText,
         "Text in image",
         "photo",
         {Op::contains, Op::notContains, Op::startsWith, Op::endsWith, Op::equals, Op::regex},
         ""},
        {Field::sensitive, "Sensitive", "eye.slash", {Op::isTrue, Op::isFalse}, ""},
        {Field::richText, "Formatting", "textformat", {Op::isTrue, Op::isFalse}, ""},
    };
    // This has to be an ASSERT: the loop below indexes both lists with one counter, so unequal
    // lengths would read past the end of the field list or leave its last fields unchecked.
    ASSERT_EQ(std::size(cases), allBoardRuleFields().size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // The EXPECT checks carry on after a failure, so the trace tells which field's row a
        // message belongs to.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(allBoardRuleFields()[i], c.field);
        EXPECT_EQ(label(c.field), QString::fromUtf8(c.label));
        EXPECT_EQ(icon(c.field), QString::fromUtf8(c.icon));
        // The field menu shows each field with its symbol.
        EXPECT_TRUE(IconRegistry::contains(icon(c.field)));
        // List equality is ordered, so this fixes the sequence of operators as well as the set.
        // For uses and content, the first operator here is also the one a new rule starts with.
        EXPECT_EQ(operators(c.field), c.operators);
        EXPECT_EQ(defaultValue(c.field), QString::fromUtf8(c.defaultValue));
    }
}

TEST(BoardRuleVocabulary, OperatorWordsByField)
{
    // The wording depends on the operator and the field together. Op::equals reads "is" for type,
    // "a" for contentKind, "includes" for tag and "exactly" for uses. Likewise greaterThan is "at
    // least" for uses but "more than" for length. The rows are a selection of pairs, not the full
    // product.
    const struct {
        Op op;
        Field field;
        const char* label;
    } cases[] = {
        {Op::matches, Field::search, "matches"},
        {Op::contains, Field::content, "contains"},
        {Op::notContains, Field::content, "doesn\u2019t contain"},
        {Op::startsWith, Field::sourceTitle, "starts with"},
        {Op::endsWith, Field::imageText, "ends with"},
        {Op::equals, Field::type, "is"},
        {Op::equals, Field::contentKind, "a"},
        {Op::equals, Field::tag, "includes"},
        {Op::equals, Field::uses, "exactly"},
        {Op::equals, Field::length, "exactly"},
        {Op::equals, Field::lines, "exactly"},
        {Op::notEquals, Field::app, "is not"},
        {Op::notEquals, Field::contentKind, "no"},
        {Op::notEquals, Field::tag, "doesn\u2019t include"},
        {Op::regex, Field::content, "matches pattern"},
        {Op::greaterThan, Field::uses, "at least"},
        {Op::greaterThan, Field::length, "more than"},
        {Op::lessThan, Field::uses, "at most"},
        {Op::lessThan, Field::lines, "less than"},
        {Op::within, Field::age, "in the last"},
        {Op::olderThan, Field::lastUsed, "longer ago than"},
        {Op::between, Field::hour, "hours"},
        {Op::isTrue, Field::pinned, "yes"},
        {Op::isTrue, Field::richText, "kept"},
        {Op::isFalse, Field::sensitive, "no"},
        {Op::isFalse, Field::richText, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Decoding as UTF-8 keeps the curly apostrophe in "doesn’t contain" as one character; a
        // label with a straight apostrophe would not match.
        EXPECT_EQ(label(c.op, c.field), QString::fromUtf8(c.label));
    }
}

TEST(BoardRuleVocabulary, GroupsHoldEveryFieldOnce)
{
    const QList<BoardRuleFieldGroup>& groups = boardRuleFieldGroups();
    QStringList titles;
    // Fields are gathered across group borders, so a field repeated in two different groups shows
    // up as well as one repeated within a group.
    QList<Field> seen;
    for (const BoardRuleFieldGroup& group : groups) {
        titles.append(group.title);
        seen.append(group.fields);
    }
    EXPECT_EQ(titles, (QStringList{"Content", "Kind", "Source", "Organisation", "Time & Use"}));
    // Positions follow the titles checked above: 0 is Content and 4 is Time & Use. Order inside a
    // group is its own: here day and hour come before lastUsed, while allBoardRuleFields() puts
    // lastUsed right after age.
    EXPECT_EQ(groups[0].fields, (QList<Field>{Field::search, Field::content, Field::contentKind, Field::imageText}));
    EXPECT_EQ(groups[4].fields, (QList<Field>{Field::age, Field::day, Field::hour, Field::lastUsed, Field::uses}));
    EXPECT_EQ(seen.size(), qsizetype(allBoardRuleFields().size()));
    // The count above and this one work as a pair. If a group lost type and another listed age
    // twice, seen would still hold 22 entries, but the set would shrink to 21 and fail here.
    EXPECT_EQ(QSet<Field>(seen.begin(), seen.end()).size(), seen.size());
    // Equal addresses show that the groups are one shared list returned by reference, not rebuilt
    // for each call.
    EXPECT_EQ(&groups, &boardRuleFieldGroups());
}

TEST(BoardRuleVocabulary, NewRuleTakesTheFieldDefaults)
{
    const BoardRule first = newBoardRule(Field::uses);
    // Made from the same field as the first, so the two rules can differ only in what is generated
    // per call.
    const BoardRule second = newBoardRule(Field::uses);
    EXPECT_EQ(first.field, Field::uses);
    EXPECT_EQ(first.op, Op::greaterThan);
    EXPECT_EQ(first.value, QStringLiteral("2"));
    EXPECT_NE(first.id, second.id);
    // Equality takes the id into account: two rules with the same field, operator and value are
    // still unequal. Code comparing rules by content has to leave the id out.
    EXPECT_NE(first, second);
    EXPECT_EQ(newBoardRule(Field::content).op, Op::contains);
}

TEST(BoardRuleVocabulary, CaseListsAndContentKindNames)
{
    QStringList kinds;
    for (BoardRule::ContentKind kind : allContentKinds())
        kinds.append(rawValue(kind));
    // These are the raw spellings that contentKindFromRawValue reads back, not display labels, and
    // their listing order is checked too.
    EXPECT_EQ(kinds, (QStringList{"email", "url", "phone", "address", "date", "number", "hexColor", "json"}));
    QStringList sorts;
    for (BoardRules::Sort sort : allBoardSorts())
        sorts.append(rawValue(sort));
    EXPECT_EQ(sorts, (QStringList{"newest", "oldest", "mostUsed", "recentlyUsed", "alphabetical", "longest"}));
    EXPECT_EQ(contentKindFromRawValue(QStringLiteral("hexColor")), BoardRule::ContentKind::hexColor);
    // Lookup is case-sensitive, and an unknown spelling gives an empty optional instead of falling
    // back to some kind.
    EXPECT_EQ(contentKindFromRawValue(QStringLiteral("hexcolor")), std::nullopt);
}

} // namespace
