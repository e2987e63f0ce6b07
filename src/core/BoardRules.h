#pragma once

#include "core/Json.h"
#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pindra {

// One condition of a smart board.
struct BoardRule {
    enum class Field {
        search,
        content,
        type,
        contentKind,
        app,
        site,
        sourceTitle,
        language,
        fileExtension,
        tag,
        board,
        age,
        lastUsed,
        uses,
        day,
        hour,
        length,
        lines,
        pinned,
        imageText,
        sensitive,
        richText
    };
    enum class Op {
        matches,
        contains,
        notContains,
        startsWith,
        endsWith,
        equals,
        notEquals,
        regex,
        greaterThan,
        lessThan,
        within,
        olderThan,
        between,
        isTrue,
        isFalse
    };
    enum class ContentKind { email, url, phone, address, date, number, hexColor, json };

    QUuid id = QUuid::createUuid();
    Field field = Field::search;
    Op op = Op::matches;
    QString value; // as typed, never normalised

    bool operator==(const BoardRule&) const = default;
};
size_t qHash(const BoardRule& rule, size_t seed = 0);

// The rule set of a smart board.
struct BoardRules {
    enum class Sort { newest, oldest, mostUsed, recentlyUsed, alphabetical, longest };

    bool matchAll = true;
    QList<BoardRule> rules;
    QList<BoardRule> exclusions;
    bool includeManual = false;
    Sort sort = Sort::newest;
    std::optional<qint64> limit; // no limit when absent or below 1

    bool operator==(const BoardRules&) const = default;
};

QString rawValue(BoardRule::Field field);
QString rawValue(BoardRule::Op op);
QString rawValue(BoardRule::ContentKind kind);
QString rawValue(BoardRules::Sort sort);
// Exact, case-sensitive; none for any other text.
std::optional<BoardRule::Field> boardRuleFieldFromRawValue(const QString& raw);
std::optional<BoardRule::Op> boardRuleOpFromRawValue(const QString& raw);
std::optional<BoardRule::ContentKind> contentKindFromRawValue(const QString& raw);
std::optional<BoardRules::Sort> boardSortFromRawValue(const QString& raw);

// JSON objects as stored inside a board's "rules" key. Unknown raw values
// (letter case counts) fail to decode.
void writeJson(JsonWriter& writer, const BoardRule& rule);
void writeJson(JsonWriter& writer, const BoardRules& rules);
Result<BoardRule> boardRuleFromJson(const rapidjson::Value& object);
Result<BoardRules> boardRulesFromJson(const rapidjson::Value& object);

} // namespace pindra
