/*
 * Checks two sources of ready-made board rules: the fixed list of templates, and the conversion of
 * a search into rules. Both tests flatten rules to short strings before comparing, since rule ids
 * are generated and cannot be written into an expectation. Ids are then checked separately:
 * templates keep theirs between calls, while the rules of one converted search get different ones.
 */
#include "boards/BoardTemplates.h"
#include "BoardTestSupport.h"

#include <gtest/gtest.h>

using namespace pindra;
using namespace pindra::test;
using Field = BoardRule::Field;
using Op = BoardRule::Op;

namespace {

// "field op value" per rule, ids left out.
QStringList described(const QList<BoardRule>& rules)
{
    QStringList list;
    // The separator is added even when the value is empty, so a rule without a value ends in a
    // space. That is why the expectations read "sensitive isTrue " and "pinned isTrue ".
    for (const BoardRule& rule : rules)
        list.append(rawValue(rule.field) + u' ' + rawValue(rule.op) + u' ' + rule.value);
    return list;
}

TEST(BoardTemplates, TheFiveTemplates)
{
    // Templates are compared by position, so the rows must keep their order. Contact Details is
    // the one row with matchAll false, and its three rules each name a different contentKind. Work
    // Hours is the one row with an exclusion, kept apart from its ordinary rules.
    const struct {
        QString name;
        QString icon;
        const char* color;
        QString summary;
        bool matchAll;
        QStringList rules;
        QStringList exclusions;
        BoardRules::Sort sort;
    } expected[] = {
        {QStringLiteral("Today\u2019s Links"),
         "link",
         "1877F2",
         "Links copied since midnight",
         true,
         {"type equals link", "age within today"},
         {},
         BoardRules::Sort::newest},
        {"Contact Details",
         QString::fromUcs4(U"\U0001F4C7"),
         "10B981",
         "Emails, phone numbers, addresses",
         false,
         {"contentKind equals email", "contentKind equals phone", "contentKind equals address"},
         {},
         BoardRules::Sort::newest},
        {"Screenshots",
         "camera.viewfinder",
         "38BDF8",
         "Screenshots from the past week",
         true,
         {"type equals image", "app equals com.apple.screencapture", "age within 7d"},
         {},
         BoardRules::Sort::newest},
        {"Terminal Commands",
         "terminal",
         "6366F1",
         "Shell commands, latest pasted first",
         true,
         {"language equals shell"},
         {},
         BoardRules::Sort::recentlyUsed},
        {QString::fromUcs4(U"Work Hours"),
         QString::fromUcs4(U"\U0001F4BC"),
         "8B5CF6",
         QStringLiteral("Copied 9\u20135 on weekdays, no secrets"),
         true,
         {"day equals weekday", "hour between 9-17"},
         {"sensitive isTrue "},
         BoardRules::Sort::newest},
    };
    const QList<BoardTemplate>& templates = boardTemplates();
    // Stops the test on a length mismatch, because the loop indexes expected with the template
    // count.
    ASSERT_EQ(templates.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < templates.size(); ++i) {
        const auto& want = expected[i];
        const BoardTemplate& got = templates[i];
        SCOPED_TRACE(want.name.toStdString());
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.icon, want.icon);
        EXPECT_EQ(got.colorHex, QString::fromUtf8(want.color));
        EXPECT_EQ(got.summary, want.summary);
        EXPECT_EQ(got.rules.matchAll, want.matchAll);
        EXPECT_EQ(described(got.rules.rules), want.rules);
        EXPECT_EQ(described(got.rules.exclusions), want.exclusions);
        // This and the missing limit are the same for every template, so they are not columns of
        // the table.
        EXPECT_TRUE(got.rules.includeManual);
        EXPECT_EQ(got.rules.sort, want.sort);
        EXPECT_EQ(got.rules.limit, std::nullopt);
    }
    // Made once: the same ids on every call.
    EXPECT_EQ(boardTemplates()[0].rules.rules[0].id, templates[0].rules.rules[0].id);
    EXPECT_EQ(&boardTemplates(), &templates);
}

TEST(SearchToRules, TokensThenText)
{
    // The id is random, so the expected board rule is built from it with uuidText instead of being
    // a fixed string.
    const QUuid boardID = QUuid::createUuid();
    // Tokens become rules in the order given, and the trimmed text comes last as a search rule;
    // blank text adds none. An app token uses its bundle id and falls back to the name when there
    // is none. Relative dates turn into age spans, with yesterday as "2d" and week as "7d", while
    // a given day, weekday or month yields no rule at all.
    const struct {
        const char* name;
        QString text;
        QList<SearchToken> tokens;
        QStringList rules;
    } cases[] = {
        {"nothing", "", {}, {}},
        {"blank text", "  \n", {}, {}},
        {"trimmed text", "  invoice ", {}, {"search matches invoice"}},
        {"kind, site, text in order",
         "report",
         {SearchToken::type(ClipboardType::link), SearchToken::site("github.com")},
         {"type equals link", "site contains github.com", "search matches report"}},
        {"app with bundle id",
         "",
         {SearchToken::app(QStringLiteral("org.gnome.Terminal"), "Terminal")},
         {"app equals org.gnome.Terminal"}},
        {"app without bundle id", "", {SearchToken::app(std::nullopt, "Terminal")}, {"app equals Terminal"}},
        {"relative dates",
         "",
         {SearchToken::date(DateScope::of(DateScope::Kind::lastHour)),
          SearchToken::date(DateScope::of(DateScope::Kind::today)),
          SearchToken::date(DateScope::of(DateScope::Kind::yesterday)),
          SearchToken::date(DateScope::of(DateScope::Kind::week)),
          SearchToken::date(DateScope::of(DateScope::Kind::month))},
         {"age within 1h", "age within today", "age within 2d", "age within 7d", "age within 30d"}},
        {"particular dates give nothing",
         "",
         {SearchToken::date(DateScope::onDay(2026, 3, 2)), SearchToken::date(DateScope::onWeekday(2)),
          SearchToken::date(DateScope::monthOf(2026, 2))},
         {}},
        {"board, tag, pinned",
         "",
         {SearchToken::board(boardID, "Travel"), SearchToken::tag("work"), SearchToken::pinned()},
         {"board equals " + uuidText(boardID), "tag equals work", "pinned isTrue "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BoardRules rules = boardRulesFromSearch(c.text, c.tokens);
        EXPECT_EQ(described(rules.rules), c.rules);
        // The remaining settings do not depend on the input, so they hold even for the cases that
        // produce no rules.
        EXPECT_TRUE(rules.matchAll);
        EXPECT_TRUE(rules.exclusions.isEmpty());
        EXPECT_TRUE(rules.includeManual);
        EXPECT_EQ(rules.sort, BoardRules::Sort::newest);
        EXPECT_EQ(rules.limit, std::nullopt);
    }
    const BoardRules twice = boardRulesFromSearch("a", {SearchToken::pinned()});
    // Index 0 is the pinned rule and index 1 the search rule for "a", which shows that ids differ
    // within a single call.
    EXPECT_NE(twice.rules[0].id, twice.rules[1].id);
}

} // namespace
