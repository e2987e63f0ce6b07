#include "core/Json.h"

#include <gtest/gtest.h>

using namespace pindra;

namespace {

enum Accepts : unsigned {
    asBool = 1,
    asInteger = 2,
    asDouble = 4,
    asDate = 8,
    asText = 16,
    asUuid = 32,
    asBytes = 64,
};

// Which readers take `value`: a bit per type that reads it without error.
unsigned acceptedBy(const rapidjson::Value& value)
{
    unsigned accepted = 0;
    auto check = [&](auto read, Accepts bit) {
        JsonReader reader;
        const bool present = read(reader).has_value();
        EXPECT_EQ(present, reader.ok());
        if (present)
            accepted |= bit;
    };
    check([&](JsonReader& r) { return r.read<bool>(value, "k"); }, asBool);
    check([&](JsonReader& r) { return r.read<qint64>(value, "k"); }, asInteger);
    check([&](JsonReader& r) { return r.read<double>(value, "k"); }, asDouble);
    check([&](JsonReader& r) { return r.read<Date>(value, "k"); }, asDate);
    check([&](JsonReader& r) { return r.read<QString>(value, "k"); }, asText);
    check([&](JsonReader& r) { return r.read<QUuid>(value, "k"); }, asUuid);
    check([&](JsonReader& r) { return r.read<QByteArray>(value, "k"); }, asBytes);
    return accepted;
}

} // namespace

TEST(JsonTest, ReadersAcceptOnlyTheirType)
{
    struct Case {
        const char* json;
        unsigned accepted;
    };
    const unsigned number = asDouble | asDate;
    const Case cases[] = {
        {"true", asBool},
        {"3", asInteger | number},
        {"3.0", asInteger | number},
        // Beyond 10,000 years a number is no date.
        {"-9223372036854775808", asInteger | asDouble},
        {"9223372036854775807", asInteger | asDouble},
        {"9223372036854775808", asDouble},
        {"3.5", number},
        {"1e300", asDouble},
        {"315576000000", asInteger | number},
        {"315576000001", asInteger | asDouble},
        {R"("")", asText | asBytes},
        {R"("AAH/YWI=")", asText | asBytes},
        {R"("AAH/YWI")", asText},
        {R"("6f9619ff-8b86-d011-b42d-00c04fc964ff")", asText | asUuid},
        {R"("yes")", asText},
        {"[]", 0},
        {"{}", 0},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        ASSERT_TRUE(json::parse(document, QByteArray(c.json)).ok()) << c.json;
        EXPECT_EQ(acceptedBy(document), c.accepted) << c.json;
    }
}

TEST(JsonTest, NullAndMissingAreAbsentWithoutError)
{
    rapidjson::Document document;
    ASSERT_TRUE(json::parse(document, QByteArray(R"({"a":null})")).ok());
    JsonReader reader;
    EXPECT_FALSE(reader.optional<QString>(document, "a").has_value());
    EXPECT_FALSE(reader.optional<Date>(document, "b").has_value());
    EXPECT_FALSE(reader.read<QUuid>(document["a"], "a").has_value());
    EXPECT_TRUE(reader.ok());

    reader.required<bool>(document, "a");
    reader.required<bool>(document, "other");
    ASSERT_FALSE(reader.ok());
    EXPECT_EQ(reader.error().domain, QStringLiteral("json"));
    EXPECT_EQ(reader.error().code, json::missingKey);
    EXPECT_EQ(reader.error().description.toStdString(), R"("a": required key is missing or null)");
}

TEST(JsonTest, DecodedValues)
{
    rapidjson::Document document;
    ASSERT_TRUE(json::parse(document, QByteArray(R"({"d":700000000.123456789,"b":"AAH/YWI=","i":4.0,)"
                                                 R"("t":"\u00e9\ud83d\ude00",)"
                                                 R"("u":"6f9619ff-8b86-d011-b42d-00c04fc964ff"})"))
                    .ok());
    JsonReader reader;
    EXPECT_EQ(reader.required<Date>(document, "d"), Date::fromReferenceSeconds(700000000.123456789));
    EXPECT_EQ(reader.required<QByteArray>(document, "b"), QByteArray("\x00\x01\xFF"
                                                                     "ab",
                                                                     5));
    EXPECT_EQ(reader.required<qint64>(document, "i"), 4);
    EXPECT_EQ(reader.required<QString>(document, "t"), QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_EQ(reader.required<QUuid>(document, "u"),
              QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
    EXPECT_TRUE(reader.ok());
}

TEST(JsonTest, WritersUseTheStoredForms)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    json::writeText(writer, "t", QString::fromUtf8("a\0\xF0\x9F\x98\x80\"", 7));
    json::writeUuid(writer, "u", QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
    json::writeDate(writer, "d", Date::fromReferenceSeconds(0.1));
    json::writeBytes(writer, "b", QByteArray("\xFF\xFE", 2));
    json::writeBytes(writer, "e", QByteArray());
    json::writeDouble(writer, "n", std::numeric_limits<double>::infinity());
    writer.EndObject();
    EXPECT_EQ(json::toByteArray(buffer).toStdString(),
              "{\"t\":\"a\\u0000\xF0\x9F\x98\x80\\\"\",\"u\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\","
              "\"d\":0.1,\"b\":\"//4=\",\"e\":\"\",\"n\":0.0}");
}

TEST(JsonTest, RejectsMalformedDocuments)
{
    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {"", "invalid JSON at offset"},
        {"{", "invalid JSON at offset"},
        {"[1,]", "invalid JSON at offset"},
        {"{} {}", "invalid JSON at offset"},
        {QByteArray("\"\xFF\""), "the text is not valid UTF-8"},
        {QByteArray("\"\xED\xA0\x80\""), "the text is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        rapidjson::Document document;
        const Status parsed = json::parse(document, c.text);
        ASSERT_FALSE(parsed.ok()) << c.text.toStdString();
        EXPECT_EQ(parsed.error().code, json::syntaxError);
        EXPECT_TRUE(parsed.error().description.startsWith(QLatin1String(c.message))) << c.text.toStdString();
    }
}
