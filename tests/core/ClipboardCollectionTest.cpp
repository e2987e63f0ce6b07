#include "core/ClipboardCollection.h"

#include <gtest/gtest.h>

using namespace pindra;

namespace {

const QUuid kCollectionId = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid kRuleId = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));
const QUuid kExclusionId = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000002"));

std::string collectionJson(const QByteArray& bytes)
{
    return bytes.toStdString();
}

ClipboardCollection manualBoard()
{
    ClipboardCollection board;
    board.id = kCollectionId;
    board.name = QStringLiteral("Work");
    board.icon = QStringLiteral("terminal");
    board.colorHex = QStringLiteral("1877F2");
    return board;
}

ClipboardCollection smartBoard()
{
    ClipboardCollection board = manualBoard();
    board.isLocked = true;
    board.keepsClips = false;
    board.note = QStringLiteral("recent \"links\"");
    board.showInPopup = true;
    BoardRules rules;
    rules.matchAll = false;
    rules.rules = {BoardRule{kRuleId, BoardRule::Field::age, BoardRule::Op::within, QStringLiteral("7d")}};
    rules.exclusions = {
        BoardRule{kExclusionId, BoardRule::Field::contentKind, BoardRule::Op::notEquals, QStringLiteral("hexColor")}};
    rules.includeManual = true;
    rules.sort = BoardRules::Sort::mostUsed;
    rules.limit = 25;
    board.rules = rules;
    return board;
}

constexpr const char* kMinimalBoard
    = R"({"id":"11111111-2222-3333-4444-555555555555","name":"Work","icon":"terminal","colorHex":"1877F2"})";

QByteArray arrayOf(const QByteArray& object)
{
    return "[" + object + "]";
}

// kMinimalBoard with extra members, e.g. `"rules":null`.
QByteArray boardWith(const QByteArray& members)
{
    QByteArray object(kMinimalBoard);
    object.chop(1);
    return arrayOf(object + "," + members + "}");
}

QByteArray rulesWith(const QByteArray& members)
{
    return boardWith(R"("rules":{)" + members + "}");
}

constexpr const char* kRule
    = R"({"id":"AAAAAAAA-0000-0000-0000-000000000001","field":"age","op":"within","value":"7d"})";

QByteArray ruleWith(const char* from, const char* to)
{
    return QByteArray(kRule).replace(from, to);
}

// A smart board with these rule and exclusion objects.
QByteArray ruleSet(const QByteArray& rules, const QByteArray& exclusions = {})
{
    return rulesWith(R"("matchAll":true,"rules":[)" + rules + R"(],"exclusions":[)" + exclusions
                     + R"(],"includeManual":false,"sort":"newest")");
}

} // namespace

TEST(ClipboardCollectionTest, WritesBoardWithRules)
{
    EXPECT_EQ(collectionJson(encodeClipboardCollections({smartBoard(), manualBoard()})),
              R"([{"id":"11111111-2222-3333-4444-555555555555","name":"Work","icon":"terminal","colorHex":"1877F2",)"
              R"("isLocked":true,"keepsClips":false,"note":"recent \"links\"","showInPopup":true,)"
              R"("rules":{"matchAll":false,)"
              R"("rules":[{"id":"AAAAAAAA-0000-0000-0000-000000000001","field":"age","op":"within","value":"7d"}],)"
              R"("exclusions":[{"id":"AAAAAAAA-0000-0000-0000-000000000002","field":"contentKind","op":"notEquals",)"
              R"("value":"hexColor"}],"includeManual":true,"sort":"mostUsed","limit":25}},)"
              R"({"id":"11111111-2222-3333-4444-555555555555","name":"Work","icon":"terminal","colorHex":"1877F2",)"
              R"("isLocked":false,"keepsClips":true,"note":"","showInPopup":false}])");
}

TEST(ClipboardCollectionTest, RoundTrips)
{
    ClipboardCollection noLimit = smartBoard();
    noLimit.rules->limit.reset();
    ClipboardCollection zeroLimit = smartBoard();
    zeroLimit.rules->limit = 0;
    ClipboardCollection emptyRules = manualBoard();
    emptyRules.rules = BoardRules();

    const QList<ClipboardCollection> boards{smartBoard(), manualBoard(), noLimit, zeroLimit, emptyRules};
    const QByteArray json = encodeClipboardCollections(boards);
    auto decoded = decodeClipboardCollections(json);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
    EXPECT_TRUE(*decoded == boards);
    EXPECT_FALSE((*decoded)[1].rules.has_value());
    EXPECT_TRUE((*decoded)[4].rules.has_value());
    EXPECT_EQ(encodeClipboardCollections(*decoded), json);
}

// Keys this version does not know (a newer one's) are kept and written
// back after the known ones.
TEST(ClipboardCollectionTest, MissingAndNullKeysGiveDefaults)
{
    const struct {
        QByteArray json;
        QByteArray unknown;
    } cases[] = {
        {arrayOf(kMinimalBoard), {}},
        {boardWith(R"("isLocked":null,"keepsClips":null,"note":null,"showInPopup":null,"rules":null)"), {}},
        {boardWith(R"("unknown":[1,{"a":2}],"Rules":5)"), R"({"unknown":[1,{"a":2}],"Rules":5})"},
    };
    for (const auto& c : cases) {
        auto decoded = decodeClipboardCollections(c.json);
        ASSERT_TRUE(decoded.ok()) << c.json.toStdString();
        ASSERT_EQ(decoded->size(), 1);
        ClipboardCollection board = decoded->first();
        EXPECT_EQ(board.unknownMembers, c.unknown) << c.json.toStdString();
        EXPECT_TRUE(board.keepsClips);
        QByteArray expected = encodeClipboardCollections({manualBoard()});
        if (!c.unknown.isEmpty())
            expected.insert(expected.size() - 2, "," + c.unknown.mid(1, c.unknown.size() - 2));
        EXPECT_EQ(encodeClipboardCollections(*decoded), expected);
        board.unknownMembers.clear();
        EXPECT_TRUE(board == manualBoard()) << c.json.toStdString();
    }
}

TEST(ClipboardCollectionTest, RulesWithoutLimitDecodeAndEncodeWithoutLimit)
{
    auto decoded = decodeClipboardCollections(
        rulesWith(R"("matchAll":false,"rules":[],"exclusions":[],"includeManual":true,"sort":"oldest")"));
    ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
    const BoardRules& rules = *decoded->first().rules;
    EXPECT_FALSE(rules.matchAll);
    EXPECT_TRUE(rules.includeManual);
    EXPECT_EQ(rules.sort, BoardRules::Sort::oldest);
    EXPECT_FALSE(rules.limit.has_value());
    EXPECT_FALSE(encodeClipboardCollections(*decoded).contains("limit"));
}

TEST(ClipboardCollectionTest, LimitZeroDiffersFromNoLimit)
{
    auto zero = decodeClipboardCollections(
        rulesWith(R"("matchAll":true,"rules":[],"exclusions":[],"includeManual":false,"sort":"newest","limit":0)"));
    auto null = decodeClipboardCollections(
        rulesWith(R"("matchAll":true,"rules":[],"exclusions":[],"includeManual":false,"sort":"newest","limit":null)"));
    ASSERT_TRUE(zero.ok());
    ASSERT_TRUE(null.ok());
    EXPECT_EQ(zero->first().rules->limit, 0);
    EXPECT_FALSE(null->first().rules->limit.has_value());
    EXPECT_FALSE(zero->first() == null->first());
}

TEST(ClipboardCollectionTest, RejectsInvalidBoards)
{
    const QByteArray validRules = R"("matchAll":true,"rules":[],"exclusions":[],"includeManual":false,"sort":"newest")";
    struct Case {
        QByteArray json;
        int code;
    };
    const Case cases[] = {
        {R"([{"id":"11111111-2222-3333-4444-555555555555","icon":"terminal","colorHex":"1877F2"}])", json::missingKey},
        {R"([{"id":"11111111-2222-3333-4444-555555555555","name":null,"icon":"t","colorHex":"1877F2"}])",
         json::missingKey},
        {R"([{"name":"Work","icon":"terminal","colorHex":"1877F2"}])", json::missingKey},
        {R"([{"id":"1","name":"Work","icon":"terminal","colorHex":"1877F2"}])", json::invalidValue},
        {R"([{"id":"11111111-2222-3333-4444-555555555555","name":"Work","icon":7,"colorHex":"1877F2"}])",
         json::wrongType},
        {boardWith(R"("isLocked":"yes")"), json::wrongType},
        {boardWith(R"("isLocked":true,"isLocked":"yes")"), json::wrongType},
        {boardWith(R"("keepsClips":0)"), json::wrongType},
        {boardWith(R"("note":false)"), json::wrongType},
        {boardWith(R"("rules":[])"), json::wrongType},
        {rulesWith(R"("rules":[],"exclusions":[],"includeManual":false,"sort":"newest")"), json::missingKey},
        {rulesWith(R"("matchAll":true,"exclusions":[],"includeManual":false,"sort":"newest")"), json::missingKey},
        {rulesWith(R"("matchAll":true,"rules":[],"exclusions":null,"includeManual":false,"sort":"newest")"),
         json::missingKey},
        {rulesWith(R"("matchAll":true,"rules":[],"exclusions":[],"includeManual":false)"), json::missingKey},
        {rulesWith(validRules.chopped(8) + R"("Oldest")"), json::invalidValue},
        {rulesWith(validRules.chopped(8) + R"("random")"), json::invalidValue},
        {rulesWith(validRules + R"(,"limit":2.5)"), json::wrongType},
        {rulesWith(validRules + R"(,"limit":"5")"), json::wrongType},
        {rulesWith(QByteArray(validRules).replace("\"rules\":[]", "\"rules\":{}")), json::wrongType},
        {ruleSet(ruleWith("\"age\"", "\"Age\"")), json::invalidValue},
        {ruleSet(ruleWith("\"age\"", "\"colour\"")), json::invalidValue},
        {ruleSet({}, ruleWith("\"within\"", "\"Within\"")), json::invalidValue},
        {ruleSet(ruleWith(",\"value\":\"7d\"", "")), json::missingKey},
        {ruleSet(ruleWith("\"7d\"", "7")), json::wrongType},
        {ruleSet(kRule, "5"), json::wrongType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        auto decoded = decodeClipboardCollections(c.json);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().domain, QStringLiteral("json"));
        EXPECT_EQ(decoded.error().code, c.code) << decoded.error().description.toStdString();
    }
}

TEST(ClipboardCollectionTest, OneBadBoardFailsTheWholeArray)
{
    QByteArray json = encodeClipboardCollections({smartBoard(), manualBoard()});
    json.replace(R"(,"name":"Work","icon":"terminal","colorHex":"1877F2","isLocked":false)",
                 R"(,"icon":"terminal","colorHex":"1877F2","isLocked":false)");
    auto decoded = decodeClipboardCollections(json);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().description.toStdString(), R"([1]: "name": required key is missing or null)");
}

TEST(ClipboardCollectionTest, NestedErrorNamesThePath)
{
    auto decoded = decodeClipboardCollections(ruleSet(kRule + QByteArray(",") + ruleWith("\"age\"", "\"AGE\"")));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().description.toStdString(), R"([0]: "rules": "rules"[1]: "field": unknown value "AGE")");
}

TEST(ClipboardCollectionTest, EqualityAndHashOfRules)
{
    const BoardRule rule{kRuleId, BoardRule::Field::age, BoardRule::Op::within, QStringLiteral("7d")};
    BoardRule sameMeaning = rule;
    sameMeaning.id = kExclusionId;
    EXPECT_NE(rule, sameMeaning);
    EXPECT_EQ(qHash(rule, 7), qHash(BoardRule(rule), 7));

    ClipboardCollection a = smartBoard();
    ClipboardCollection b = smartBoard();
    EXPECT_TRUE(a == b);
    std::swap(b.rules->rules, b.rules->exclusions);
    EXPECT_FALSE(a == b);
    b = manualBoard();
    EXPECT_FALSE(a == b);
    a = manualBoard();
    EXPECT_TRUE(a == b);
}

TEST(ClipboardCollectionTest, RawValues)
{
    const char* fields[] = {"search",      "content",   "type",          "contentKind", "app",    "site",
                            "sourceTitle", "language",  "fileExtension", "tag",         "board",  "age",
                            "lastUsed",    "uses",      "day",           "hour",        "length", "lines",
                            "pinned",      "imageText", "sensitive",     "richText"};
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(rawValue(BoardRule::Field(i)).toStdString(), fields[i]);
        EXPECT_EQ(boardRuleFieldFromRawValue(QLatin1String(fields[i])), BoardRule::Field(i));
    }
    const char* ops[] = {"matches", "contains",  "notContains", "startsWith",  "endsWith",
                         "equals",  "notEquals", "regex",       "greaterThan", "lessThan",
                         "within",  "olderThan", "between",     "isTrue",      "isFalse"};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(rawValue(BoardRule::Op(i)).toStdString(), ops[i]);
        EXPECT_EQ(boardRuleOpFromRawValue(QLatin1String(ops[i])), BoardRule::Op(i));
    }
    const char* kinds[] = {"email", "url", "phone", "address", "date", "number", "hexColor", "json"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rawValue(BoardRule::ContentKind(i)).toStdString(), kinds[i]);
        EXPECT_EQ(contentKindFromRawValue(QLatin1String(kinds[i])), BoardRule::ContentKind(i));
    }
    const char* sorts[] = {"newest", "oldest", "mostUsed", "recentlyUsed", "alphabetical", "longest"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rawValue(BoardRules::Sort(i)).toStdString(), sorts[i]);
        EXPECT_EQ(boardSortFromRawValue(QLatin1String(sorts[i])), BoardRules::Sort(i));
    }
    EXPECT_FALSE(contentKindFromRawValue(QStringLiteral("hexcolor")).has_value());
    EXPECT_FALSE(boardRuleFieldFromRawValue(QStringLiteral("Search")).has_value());
    EXPECT_FALSE(boardRuleOpFromRawValue(QString()).has_value());
    EXPECT_FALSE(boardSortFromRawValue(QStringLiteral("newest ")).has_value());
}
