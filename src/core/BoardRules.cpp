/*
 * Turns the rules of a smart board into JSON and back. Enumerators are stored by name, and one
 * table per enumeration serves both directions: writers index it by value, readers search it for
 * the text. A rule set nests its rules through the functions for a single rule, and a failed read
 * returns an error in place of a partly filled object. Changing a name in a table makes data
 * stored under the old name unreadable.
 */
#include "core/BoardRules.h"

#include <QHashFunctions>

#include <array>

namespace pindra {

namespace {

// Raw values in declaration order; the enumerations index these tables.
constexpr std::array<std::string_view, 22> kFieldNames{
    "search",        "content", "type",   "contentKind", "app",       "site",    "sourceTitle", "language",
    "fileExtension", "tag",     "board",  "age",         "lastUsed",  "uses",    "day",         "hour",
    "length",        "lines",   "pinned", "imageText",   "sensitive", "richText"};
constexpr std::array<std::string_view, 15> kOpNames{"matches", "contains",  "notContains", "startsWith",  "endsWith",
                                                    "equals",  "notEquals", "regex",       "greaterThan", "lessThan",
                                                    "within",  "olderThan", "between",     "isTrue",      "isFalse"};
constexpr std::array<std::string_view, 8> kContentKindNames{"email", "url",    "phone",    "address",
                                                            "date",  "number", "hexColor", "json"};
constexpr std::array<std::string_view, 6> kSortNames{"newest",       "oldest",       "mostUsed",
                                                     "recentlyUsed", "alphabetical", "longest"};

// Field::richText has the value 21, so its table needs 22 names; an enumerator put in before it
// without a name stops the build. Only counts are compared, so the order of the names must be kept
// by hand. An enumerator appended at the end has to replace the one named here.
static_assert(kFieldNames.size() == size_t(BoardRule::Field::richText) + 1);
static_assert(kOpNames.size() == size_t(BoardRule::Op::isFalse) + 1);
static_assert(kContentKindNames.size() == size_t(BoardRule::ContentKind::json) + 1);
static_assert(kSortNames.size() == size_t(BoardRules::Sort::longest) + 1);

QLatin1StringView latin1(std::string_view name)
{
    return QLatin1StringView(name.data(), qsizetype(name.size()));
}

template <typename E, size_t N> QString rawName(const std::array<std::string_view, N>& names, E value)
{
    // The index is not checked, so the value must be a declared enumerator.
    return latin1(names[size_t(value)]);
}

// The enumeration type can't be deduced from the arguments, so callers name it. The position of
// the match becomes the value: "notContains" is found at index 2 and gives Op::notContains, while
// "NotContains" matches nothing and gives no value.
template <typename E, size_t N>
std::optional<E> fromRawName(const std::array<std::string_view, N>& names, const QString& raw)
{
    for (size_t i = 0; i < N; ++i) {
        if (raw == latin1(names[i]))
            return E(i);
    }
    return std::nullopt;
}

void writeName(JsonWriter& writer, std::string_view key, std::string_view name)
{
    json::writeKey(writer, key);
    // Passes the length along because a string_view need not end in a zero byte.
    writer.String(name.data(), rapidjson::SizeType(name.size()));
}

} // namespace

QString rawValue(BoardRule::Field field)
{
    return rawName(kFieldNames, field);
}
QString rawValue(BoardRule::Op op)
{
    return rawName(kOpNames, op);
}
QString rawValue(BoardRule::ContentKind kind)
{
    return rawName(kContentKindNames, kind);
}
QString rawValue(BoardRules::Sort sort)
{
    return rawName(kSortNames, sort);
}

std::optional<BoardRule::Field> boardRuleFieldFromRawValue(const QString& raw)
{
    return fromRawName<BoardRule::Field>(kFieldNames, raw);
}
std::optional<BoardRule::Op> boardRuleOpFromRawValue(const QString& raw)
{
    return fromRawName<BoardRule::Op>(kOpNames, raw);
}
std::optional<BoardRule::ContentKind> contentKindFromRawValue(const QString& raw)
{
    return fromRawName<BoardRule::ContentKind>(kContentKindNames, raw);
}
std::optional<BoardRules::Sort> boardSortFromRawValue(const QString& raw)
{
    return fromRawName<BoardRules::Sort>(kSortNames, raw);
}

// Covers the same four members that operator== compares, so equal rules get equal hashes. A member
// added to the struct may be left out here without breaking that, but one that equality ignores
// must not be added.
size_t qHash(const BoardRule& rule, size_t seed)
{
    return qHashMulti(seed, rule.id, latin1(kFieldNames[size_t(rule.field)]), latin1(kOpNames[size_t(rule.op)]),
                      rule.value);
}

void writeJson(JsonWriter& writer, const BoardRule& rule)
{
    writer.StartObject();
    json::writeUuid(writer, "id", rule.id);
    writeName(writer, "field", kFieldNames[size_t(rule.field)]);
    writeName(writer, "op", kOpNames[size_t(rule.op)]);
    json::writeText(writer, "value", rule.value);
    writer.EndObject();
}

void writeJson(JsonWriter& writer, const BoardRules& rules)
{
    // Both lists are written even when empty, as [], because boardRulesFromJson() reads them as
    // required keys.
    auto writeList = [&writer](std::string_view key, const QList<BoardRule>& list) {
        json::writeKey(writer, key);
        writer.StartArray();
        for (const BoardRule& rule : list)
            writeJson(writer, rule);
        writer.EndArray();
    };
    writer.StartObject();
    json::writeBool(writer, "matchAll", rules.matchAll);
    writeList("rules", rules.rules);
    writeList("exclusions", rules.exclusions);
    json::writeBool(writer, "includeManual", rules.includeManual);
    writeName(writer, "sort", kSortNames[size_t(rules.sort)]);
    // An absent limit leaves the key out, and the reader turns a missing key back into no value. A
    // limit of 0 is written as it is, so it comes back as 0 and the two sets still compare equal.
    if (rules.limit)
        json::writeInteger(writer, "limit", *rules.limit);
    writer.EndObject();
}

Result<BoardRule> boardRuleFromJson(const rapidjson::Value& object)
{
    if (!object.IsObject())
        return json::makeError(json::wrongType, QStringLiteral("expected an object"));
    JsonReader reader;
    // Built field by field: a default BoardRule would draw a random UUID only to drop it.
    BoardRule rule{QUuid(), BoardRule::Field::search, BoardRule::Op::matches, QString()};
    rule.id = reader.required<QUuid>(object, "id");
    rule.field = reader.requiredEnum<BoardRule::Field>(object, "field", boardRuleFieldFromRawValue);
    rule.op = reader.requiredEnum<BoardRule::Op>(object, "op", boardRuleOpFromRawValue);
    rule.value = reader.required<QString>(object, "value");
    // The reader is asked once, after the last field, so the reads above need no checks of their
    // own. Until then the rule may be incomplete and must not be used.
    if (!reader.ok())
        return reader.error();
    return rule;
}

Result<BoardRules> boardRulesFromJson(const rapidjson::Value& object)
{
    if (!object.IsObject())
        return json::makeError(json::wrongType, QStringLiteral("expected an object"));
    JsonReader reader;
    BoardRules rules;
    rules.matchAll = reader.required<bool>(object, "matchAll");
    // Each element goes through boardRuleFromJson(), so both lists hold to the same rules as a
    // single stored rule.
    rules.rules = reader.requiredList<BoardRule>(object, "rules", boardRuleFromJson);
    rules.exclusions = reader.requiredList<BoardRule>(object, "exclusions", boardRuleFromJson);
    rules.includeManual = reader.required<bool>(object, "includeManual");
    rules.sort = reader.requiredEnum<BoardRules::Sort>(object, "sort", boardSortFromRawValue);
    rules.limit = reader.optional<qint64>(object, "limit");
    if (!reader.ok())
        return reader.error();
    return rules;
}

} // namespace pindra
