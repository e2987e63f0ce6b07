// Every reader of outside JSON against crafted numbers and deep nesting: an
// exact value or a clear error, never a crash or a wrong value.

#include "content/TextTransformation.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "core/Json.h"
#include "mcp/MCPLogEntry.h"
#include "mcp/MCPSocketProtocol.h"
#include "mcp/MCPToolArguments.h"
#include "paste/AppRules.h"
#include "platform/Clock.h"
#include "platform/linux/FileSecretStore.h"
#include "platform/linux/JsonPreferences.h"
#include "snippets/Snippet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace pindra {
namespace {

// What a reader makes of a number: the value, or none for an error.
using NumberRead = std::function<std::optional<double>(const QByteArray& number)>;
// Whether a reader refuses a document: true for an error.
using DepthRead = std::function<bool(const QByteArray& deepValue)>;

// Which numbers a reader's field takes besides the table's rule.
enum class Field { anyNumber, date, integer };

// One way into the program for outside JSON. The closure puts a number's text into a document of
// the shape this reader expects and digs the value out again, so one table of numbers can be run
// against them all.
struct Reader {
    const char* name;
    Field field;
    NumberRead number;
};

// Made at the first call and shared by the tests of this program; the directory is removed when
// the static is destroyed at exit.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = scratch().filePath(name);
    QFile file(path);
    // The same name is written again for each row of a table, so the old text has to go entirely:
    // the tail of a longer number would spoil a shorter document.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    // The QFile closes, and so flushes, on leaving this scope, before the caller opens the path.
    return path;
}

const char* kId = "\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";

// The timestamp is pasted in as raw text, not through a JSON writer, so the decoder meets exactly
// the digits, sign and exponent of the table. A non-empty extra must begin with its own comma.
QByteArray historyRecord(const QByteArray& timestamp, const QByteArray& extra = {})
{
    return "[{" + QByteArray(kId) + R"(,"content":"a","type":"text","isPinned":false,"timestamp":)" + timestamp + extra
           + "}]";
}

QByteArray snippetRecord(const QByteArray& createdAt)
{
    return "[{" + QByteArray(kId)
           + R"(,"name":"n","abbreviation":";a","content":"c","isEnabled":true,"useCount":0,)"
             R"("createdAt":)"
           + createdAt + "}]";
}

QByteArray logRecord(const QByteArray& date)
{
    return "[{" + QByteArray(kId) + R"(,"client":"c","request":"r","outcome":"allowed","clipCount":0,"date":)" + date
           + "}]";
}

QByteArray ruleRecord(const QByteArray& minutes)
{
    return R"([{"bundleID":"b","appName":"a","eraseAfterMinutes":)" + minutes + "}]";
}

// Turns a decoder's result into what the number test compares. The field function runs only on
// success, and the record helpers make lists of one, so it can take first(). T has to be named at
// the call, since it can't be deduced from a lambda passed for a std::function.
template <typename T> std::optional<double> valueOf(const Result<T>& result, std::function<double(const T&)> field)
{
    return result.ok() ? std::optional(field(result.value())) : std::nullopt;
}

const QList<Reader>& readers()
{
    // Built once, at the first call. A new reader of outside JSON joins the number test by one
    // more entry here.
    static const QList<Reader> list = {
        {"document", Field::anyNumber,
         [](const QByteArray& n) -> std::optional<double> {
             rapidjson::Document document;
             if (!json::parse(document, "{\"v\":" + n + "}"))
                 return std::nullopt;
             // GetDouble also converts numbers that the parser holds as integers, so 42 and 3.0
             // can be compared in the same way.
             return document["v"].GetDouble();
         }},
        {"history", Field::date,
         [](const QByteArray& n) {
             return valueOf<QList<ClipboardItem>>(decodeClipboardItems(historyRecord(n)), [](const auto& items) {
                 return items.first().timestamp.referenceSeconds();
             });
         }},
        {"snippets", Field::date,
         [](const QByteArray& n) {
             return valueOf<QList<Snippet>>(decodeSnippets(snippetRecord(n)), [](const auto& snippets) {
                 return snippets.first().createdAt.referenceSeconds();
             });
         }},
        {"activity log", Field::date,
         [](const QByteArray& n) {
             return valueOf<QList<MCPLogEntry>>(decodeMCPLogEntries(logRecord(n)), [](const auto& entries) {
                 return entries.first().date.referenceSeconds();
             });
         }},
        {"app rules", Field::integer,
         [](const QByteArray& n) {
             // The minutes are an integer, turned back into a double here so that the result fits
             // the common NumberRead type.
             return valueOf<QList<AppRule>>(decodeAppRules(ruleRecord(n)),
                                            [](const auto& rules) { return double(*rules.first().eraseAfterMinutes); });
         }},
        {"preferences", Field::anyNumber,
         [](const QByteArray& n) -> std::optional<double> {
             const JsonPreferences preferences(writeFile(QStringLiteral("defaults.json"), "{\"v\":" + n + "}"));
             const QVariant value = preferences.value(QStringLiteral("v"));
             // value() returns no error, so a refused file shows only as an invalid QVariant.
             return value.isValid() ? std::optional(value.toDouble()) : std::nullopt;
         }},
        {"MCP line", Field::anyNumber,
         [](const QByteArray& n) -> std::optional<double> {
             // The number stands in the request's id, and a refusal of the line as a whole comes
             // back as an empty optional.
             const auto request = parseJSONObjectLine(R"({"jsonrpc":"2.0","id":)" + n + R"(,"method":"ping"})");
             return request ? std::optional((*request)["id"].GetDouble()) : std::nullopt;
         }},
        {"MCP arguments", Field::anyNumber,
         [](const QByteArray& n) -> std::optional<double> {
             const MCPToolArguments arguments("{\"limit\":" + n + "}");
             const rapidjson::Value* value = arguments.value("limit");
             return value ? std::optional(value->GetDouble()) : std::nullopt;
         }},
        {"JSON reformatting", Field::anyNumber,
         [](const QByteArray& n) -> std::optional<double> {
             // The transformation gives text, not a value, so its output is parsed once more. A
             // digit lost or changed while minifying would show up as a different number.
             const auto minified = TextTransformation(TextTransformation::jsonMinify).apply("[" + n + "]");
             rapidjson::Document document;
             if (!minified || !json::parse(document, minified->toUtf8()))
                 return std::nullopt;
             return document[0].GetDouble();
         }},
    };
    return list;
}

struct NumberCase {
    const char* text;
    std::optional<double> value; // none: every reader refuses it
};

// Numbers too large for a double, or so small that they would become zero, must be refused, not
// turned into infinity or 0: 1e-400 is an error, while 5e-324, the smallest positive double, is
// read. Rounding to the nearest double is allowed: 9007199254740993 is 2^53 + 1, halfway between
// two doubles, and goes to the even one, 9007199254740992.
const NumberCase kNumbers[] = {
    // Crafted numbers that crashed or were read wrongly.
    {"0.1234567890123456789e-330", std::nullopt},
    {"0E53", 0.0},
    {"0.00000000000000000000000", 0.0},
    {"184467440737095516155", 184467440737095516155.0},
    {"2e308", std::nullopt},
    {"-2e308", std::nullopt},
    {"1e-400", std::nullopt},
    {"1e400", std::nullopt},
    // Ordinary ones.
    {"0", 0.0},
    {"42", 42.0},
    {"-7", -7.0},
    {"-0", 0.0},
    {"-0.0", -0.0},
    {"3.0", 3.0},
    {"700000000.123456789", 700000000.123456789},
    {"0.1", 0.1},
    {"1.5e3", 1500.0},
    {"-2.5E-3", -0.0025},
    {"9007199254740993", 9007199254740992.0},
    {"-9223372036854775808", -9223372036854775808.0},
    {"18446744073709551615", 18446744073709551615.0},
    {"5e-324", std::numeric_limits<double>::denorm_min()},
    {"1.7976931348623157e308", std::numeric_limits<double>::max()},
};

// Tells whether a number that is a valid double is also one this field accepts. The limits come
// from the program's own helpers, so the test shows that the readers apply them, not where they
// lie.
bool takes(Field field, double value)
{
    switch (field) {
    case Field::anyNumber:
        return true;
    case Field::date:
        return Date::isWithinLimit(value);
    case Field::integer:
        return json::integralValue(value).has_value();
    }
    // For a value outside the enum. As the switch has no default label, a compiler can warn when a
    // new Field lacks its case.
    return false;
}

TEST(JsonReadersTest, EveryReaderReadsNumbersExactlyOrRefusesThem)
{
    for (const Reader& reader : readers()) {
        for (const NumberCase& number : kNumbers) {
            SCOPED_TRACE(std::string(reader.name) + ": " + number.text);
            const std::optional<double> read = reader.number(QByteArray(number.text));
            std::optional<double> expected = number.value;
            // A number the field can't take has to be refused like a malformed one, so the
            // expectation changes from a value to none.
            if (expected && !takes(reader.field, *expected))
                expected.reset();
            // An integer field holds no negative zero.
            if (reader.field == Field::integer && expected)
                expected = double(*json::integralValue(*expected));
            // An ASSERT, because the check below dereferences both optionals. A mismatch ends the
            // whole test, with the remaining readers untried; the trace names the reader and the
            // number.
            ASSERT_EQ(read.has_value(), expected.has_value()) << (read ? *read : 0.0);
            // Exact equality; the sign of a zero is the parser's own test below.
            if (expected) {
                // No tolerance: a result one rounding step off fails. -0.0 and 0.0 compare equal,
                // though.
                EXPECT_EQ(*read, *expected);
            }
        }
    }
}

TEST(JsonReadersTest, NegativeZeroKeepsItsSignInAFraction)
{
    rapidjson::Document document;
    ASSERT_TRUE(json::parse(document, QByteArray("[-0.0,-0]")));
    // With a fraction the number stays a double and keeps its sign bit. Without one, -0 is read as
    // an integer, which has no negative zero.
    EXPECT_TRUE(std::signbit(document[0].GetDouble()));
    EXPECT_TRUE(document[1].IsInt64());
}

// A value nested `depth` deep: arrays and objects in turn, so both kinds of
// container count.
QByteArray nested(int depth)
{
    // Even steps open an array and odd ones an object, so nested(3) gives [{"k":[0]}]. The 0 in
    // the middle is no container, so the depth is exactly the number of brackets. A depth of 0
    // gives the bare 0.
    QByteArray open;
    QByteArray close;
    // More than the five bytes of the longer opener for each level, so even 200000 levels are
    // built without growing the buffer.
    open.reserve(depth * 6);
    close.reserve(depth);
    for (int i = 0; i < depth; ++i) {
        if (i % 2 == 0) {
            open += '[';
            close.prepend(']');
        } else {
            open += "{\"k\":";
            close.prepend('}');
        }
    }
    return open + "0" + close;
}

// outerLevels is taken off the limit before the nested value is built. A snippet record sits in an
// array and an object, so the value under its unknown key may be at most kMaxDepth - 2 deep.
struct DepthReader {
    const char* name;
    int outerLevels; // containers around the nested value; -1: no valid document holds it
    DepthRead refuses;
};

// A valid record of each list with the nested value under a key of its own.
QByteArray withUnknownKey(const QByteArray& record, const QByteArray& value)
{
    QByteArray json = record;
    // The last closing brace belongs to the record itself, so the new key lands behind its last
    // field. The text begins with a comma, so the record must already have a field.
    json.insert(json.lastIndexOf('}'), ",\"unknown\":" + value);
    return json;
}

// Unknown keys are used for the lists on purpose: a decoder that ignores a key must still count
// the levels of the value it skips.
const QList<DepthReader>& depthReaders()
{
    static const QList<DepthReader> list = {
        {"document", 0,
         [](const QByteArray& v) {
             rapidjson::Document document;
             return !json::parse(document, v).ok();
         }},
        {"history (skipped key)", 2,
         [](const QByteArray& v) { return !decodeClipboardItems(historyRecord("1", ",\"unknown\":" + v)).ok(); }},
        {"boards", 2,
         [](const QByteArray& v) {
             const QByteArray board = "[{" + QByteArray(kId) + R"(,"name":"b","icon":"tray","colorHex":"FFF"}])";
             return !decodeClipboardCollections(withUnknownKey(board, v)).ok();
         }},
        {"snippets", 2,
         [](const QByteArray& v) { return !decodeSnippets(withUnknownKey(snippetRecord("1"), v)).ok(); }},
        {"app rules", 2, [](const QByteArray& v) { return !decodeAppRules(withUnknownKey(ruleRecord("1"), v)).ok(); }},
        {"activity log", 2,
         [](const QByteArray& v) { return !decodeMCPLogEntries(withUnknownKey(logRecord("1"), v)).ok(); }},
        {"preferences", 1,
         [](const QByteArray& v) {
             const JsonPreferences preferences(writeFile(QStringLiteral("deep.json"), "{\"v\":" + v + "}"));
             return !preferences.value(QStringLiteral("v")).isValid();
         }},
        {"secrets file", -1,
         [](const QByteArray& v) {
             // QFile creates no directories, so the folder has to exist before the file is
             // written.
             QDir(scratch().path()).mkpath(QStringLiteral("secrets"));
             writeFile(QStringLiteral("secrets/secrets.json"), "{\"s\":{\"a\":" + v + "}}");
             FileSecretStore store(scratch().filePath(QStringLiteral("secrets")));
             // Compared with Failed exactly: a lookup that ends in any other status counts as not
             // refused.
             return store.read(QStringLiteral("s"), QStringLiteral("a")).status == SecretStore::LookupStatus::Failed;
         }},
        {"MCP line", 1,
         [](const QByteArray& v) {
             return !parseJSONObjectLine(R"({"id":1,"method":"ping","params":)" + v + "}").has_value();
         }},
        {"MCP arguments", 1,
         [](const QByteArray& v) { return MCPToolArguments("{\"limit\":" + v + "}").value("limit") == nullptr; }},
        {"JSON reformatting", 0,
         [](const QByteArray& v) {
             // Input that is refused gives an empty optional instead of text.
             return !TextTransformation(TextTransformation::jsonPrettify).apply(QString::fromUtf8(v)).has_value();
         }},
    };
    return list;
}

TEST(JsonReadersTest, EveryReaderRefusesDocumentsDeeperThanTheLimit)
{
    for (const DepthReader& reader : depthReaders()) {
        SCOPED_TRACE(reader.name);
        // The deepest document that is read, then one level more, then far more.
        const int outer = std::max(reader.outerLevels, 0);
        // Skipped for the secrets file, where even a shallow nested value isn't a valid document.
        // Its outer count is then taken as 0.
        if (reader.outerLevels >= 0) {
            EXPECT_FALSE(reader.refuses(nested(json::kMaxDepth - outer)));
        }
        EXPECT_TRUE(reader.refuses(nested(json::kMaxDepth + 1 - outer)));
        // Deep enough that a parser recursing once for each level could run out of stack instead
        // of returning an error.
        EXPECT_TRUE(reader.refuses(nested(200000)));
    }
}

TEST(JsonReadersTest, TheDepthErrorSaysWhy)
{
    rapidjson::Document document;
    const Status parsed = json::parse(document, nested(100000));
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().code, json::syntaxError);
    // The limit is spelled out in this text, so a change to the number or the wording of the
    // message needs a change here too.
    EXPECT_TRUE(parsed.error().description.contains(QLatin1String("nested deeper than 512 levels")))
        << parsed.error().description.toStdString();
}

} // namespace
} // namespace pindra
