#pragma once

#include "platform/Date.h"
#include "platform/Error.h"
#include "platform/JsonParsing.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

// Shared helpers of every JSON coder: strict typed reading of a RapidJSON DOM
// and writing in the one form all stored files use (UTF-8, upper-case UUIDs,
// dates as seconds since 2001, standard Base64 with padding).

namespace pindra {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

namespace json {

inline const QString kErrorDomain = QStringLiteral("json");

enum ErrorCode {
    syntaxError = 1, // not JSON at all, or not UTF-8
    missingKey, // a required key is missing or null
    wrongType, // a value of the wrong JSON type, or a number out of range
    invalidValue, // right type, but not an allowed value (raw value, UUID, Base64)
};

Error makeError(ErrorCode code, const QString& message);
// `"key": problem`
Error keyError(ErrorCode code, std::string_view key, const QString& problem);
// Puts `context` (for example `"tags"[2]`) in front of a nested error's message.
Error withContext(const Error& error, const QString& context);

// Documents are read as platform/JsonParsing.h says: iteratively, at most
// kMaxDepth deep, numbers converted exactly, so a date read from a file is
// written back bit for bit. UTF-8 is checked once over the whole text before
// parsing (checkUtf8), which is several times faster than the reader's own
// check.

// Whether the bytes are well-formed UTF-8 (the same verdict as
// QByteArrayView::isValidUtf8, several times faster on mostly ASCII text).
bool isValidUtf8(const char* data, size_t length);
// The same check where the processor lacks SSSE3.
bool isValidUtf8Basic(const char* data, size_t length);

// The text as a QString of exactly its length (QString::fromUtf8 keeps room
// for as many characters as there are bytes); malformed input converts as
// QString::fromUtf8 converts it.
QString textFromUtf8(std::string_view bytes);

// A syntax error when the text is not valid UTF-8.
Status checkUtf8(const char* data, size_t length);

// The error of a refused document, with its offset.
Error parseError(const ParseFailure& failure);

// Checks the UTF-8 and parses a whole document.
Status parse(rapidjson::Document& document, const char* data, size_t length);
inline Status parse(rapidjson::Document& document, const QByteArray& json)
{
    return parse(document, json.constData(), size_t(json.size()));
}

// UUID text: 36 characters, hyphenated, written upper case, read in either case.
void uuidToChars(const QUuid& id, char (&out)[36]);
// None for anything but the 36-character hyphenated form.
std::optional<QUuid> uuidFromChars(std::string_view text);

// A double that holds a whole number within 64 bits; none for fractions,
// infinities and out-of-range values.
std::optional<qint64> integralValue(double value);

// A stored date; none beyond Date::kLimitSeconds (NaN included), which a
// decoder refuses as an invalid value with kDateOutOfRange.
std::optional<Date> dateValue(double referenceSeconds);
inline const QString kDateOutOfRange = QStringLiteral("date out of range");

// Standard Base64 with padding; none for anything else (whitespace included).
std::optional<QByteArray> decodeBase64(std::string_view text);

inline bool keyEquals(const rapidjson::Value& name, std::string_view key)
{
    return name.GetStringLength() == key.size() && std::memcmp(name.GetString(), key.data(), key.size()) == 0;
}
inline std::string_view stringView(const rapidjson::Value& text)
{
    return {text.GetString(), text.GetStringLength()};
}

// Reads values strictly and keeps the first error. A missing key and JSON null
// both count as absent; a present value of the wrong type is an error, never a
// default. Typical use:
//
//     JsonReader reader;
//     thing.name = reader.required<QString>(object, "name");
//     thing.enabled = reader.optional<bool>(object, "enabled").value_or(true);
//     if (!reader.ok()) return reader.error();
//
// T is one of QString, bool, qint64 (integral numbers only; 2.0 is accepted,
// 2.5 is not), double, QUuid, Date or QByteArray (Base64).
class JsonReader {
public:
    bool ok() const { return !m_error.has_value(); }
    const Error& error() const { return *m_error; }
    Status status() const { return m_error ? Status(*m_error) : Status(); }

    void fail(Error error);
    void failMissing(std::string_view key);
    void failWrongType(std::string_view key, const char* expected);
    void failInvalid(std::string_view key, const QString& problem);

    // The member `key` of `object` (the last one when repeated); nullptr when
    // it is missing, null, or `object` is not an object.
    static const rapidjson::Value* member(const rapidjson::Value& object, std::string_view key);

    // One value in hand (for coders that walk an object's members once).
    // Null gives none; a wrong type gives none and records an error naming `key`.
    template <typename T> std::optional<T> read(const rapidjson::Value& value, std::string_view key);

    template <typename T> std::optional<T> optional(const rapidjson::Value& object, std::string_view key)
    {
        const rapidjson::Value* value = member(object, key);
        return value ? read<T>(*value, key) : std::nullopt;
    }
    // Missing or null records an error; the result is then T's default.
    template <typename T> T required(const rapidjson::Value& object, std::string_view key)
    {
        const rapidjson::Value* value = member(object, key);
        if (!value) {
            failMissing(key);
            return T{};
        }
        std::optional<T> result = read<T>(*value, key);
        return result ? std::move(*result) : T{};
    }

    // An enumeration stored as its raw value text; `parseRaw` maps the text
    // (exactly, case-sensitive) to a case or none.
    template <typename E, typename Parse>
    std::optional<E> readEnum(const rapidjson::Value& value, std::string_view key, Parse parseRaw);
    template <typename E, typename Parse>
    std::optional<E> optionalEnum(const rapidjson::Value& object, std::string_view key, Parse parseRaw)
    {
        const rapidjson::Value* value = member(object, key);
        return value ? readEnum<E>(*value, key, parseRaw) : std::nullopt;
    }
    template <typename E, typename Parse>
    E requiredEnum(const rapidjson::Value& object, std::string_view key, Parse parseRaw)
    {
        const rapidjson::Value* value = member(object, key);
        if (!value) {
            failMissing(key);
            return E{};
        }
        return readEnum<E>(*value, key, parseRaw).value_or(E{});
    }

    // A nested value decoded by `decode(const rapidjson::Value&) -> Result<T>`;
    // its error is recorded with `"key": ` in front.
    template <typename T, typename Decode>
    std::optional<T> readWith(const rapidjson::Value& value, std::string_view key, Decode&& decode);
    template <typename T, typename Decode>
    std::optional<T> optionalWith(const rapidjson::Value& object, std::string_view key, Decode&& decode)
    {
        const rapidjson::Value* value = member(object, key);
        return value ? readWith<T>(*value, key, std::forward<Decode>(decode)) : std::nullopt;
    }

    // An array whose elements are decoded by `decode(const rapidjson::Value&)
    // -> Result<T>`; one bad element fails the whole list.
    template <typename T, typename Decode>
    std::optional<QList<T>> readList(const rapidjson::Value& value, std::string_view key, Decode&& decode);
    template <typename T, typename Decode>
    std::optional<QList<T>> optionalList(const rapidjson::Value& object, std::string_view key, Decode&& decode)
    {
        const rapidjson::Value* value = member(object, key);
        return value ? readList<T>(*value, key, std::forward<Decode>(decode)) : std::nullopt;
    }
    template <typename T, typename Decode>
    QList<T> requiredList(const rapidjson::Value& object, std::string_view key, Decode&& decode)
    {
        const rapidjson::Value* value = member(object, key);
        if (!value) {
            failMissing(key);
            return {};
        }
        return readList<T>(*value, key, std::forward<Decode>(decode)).value_or(QList<T>());
    }

private:
    std::optional<Error> m_error;
};

template <> std::optional<QString> JsonReader::read<QString>(const rapidjson::Value& value, std::string_view key);
template <> std::optional<bool> JsonReader::read<bool>(const rapidjson::Value& value, std::string_view key);
template <> std::optional<qint64> JsonReader::read<qint64>(const rapidjson::Value& value, std::string_view key);
template <> std::optional<double> JsonReader::read<double>(const rapidjson::Value& value, std::string_view key);
template <> std::optional<QUuid> JsonReader::read<QUuid>(const rapidjson::Value& value, std::string_view key);
template <> std::optional<Date> JsonReader::read<Date>(const rapidjson::Value& value, std::string_view key);
template <> std::optional<QByteArray> JsonReader::read<QByteArray>(const rapidjson::Value& value, std::string_view key);

template <typename E, typename Parse>
std::optional<E> JsonReader::readEnum(const rapidjson::Value& value, std::string_view key, Parse parseRaw)
{
    std::optional<QString> raw = read<QString>(value, key);
    if (!raw)
        return std::nullopt;
    std::optional<E> result = parseRaw(*raw);
    if (!result)
        failInvalid(key, QStringLiteral("unknown value \"%1\"").arg(*raw));
    return result;
}

template <typename T, typename Decode>
std::optional<T> JsonReader::readWith(const rapidjson::Value& value, std::string_view key, Decode&& decode)
{
    if (value.IsNull())
        return std::nullopt;
    Result<T> result = decode(value);
    if (!result.ok()) {
        fail(withContext(result.error(),
                         QLatin1Char('"') + QLatin1StringView(key.data(), qsizetype(key.size())) + QLatin1Char('"')));
        return std::nullopt;
    }
    return std::move(result).value();
}

template <typename T, typename Decode>
std::optional<QList<T>> JsonReader::readList(const rapidjson::Value& value, std::string_view key, Decode&& decode)
{
    if (value.IsNull())
        return std::nullopt;
    if (!value.IsArray()) {
        failWrongType(key, "an array");
        return std::nullopt;
    }
    QList<T> list;
    list.reserve(qsizetype(value.Size()));
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
        Result<T> element = decode(value[i]);
        if (!element.ok()) {
            fail(withContext(
                element.error(),
                QStringLiteral("\"%1\"[%2]").arg(QLatin1StringView(key.data(), qsizetype(key.size()))).arg(i)));
            return std::nullopt;
        }
        list.push_back(std::move(element).value());
    }
    return list;
}

// A whole document that is one array, every element decoded by `decode`;
// all or nothing.
template <typename T, typename Decode> Result<QList<T>> decodeArray(const QByteArray& json, Decode&& decode)
{
    rapidjson::Document document;
    if (Status parsed = parse(document, json); !parsed)
        return parsed.error();
    if (!document.IsArray())
        return makeError(wrongType, QStringLiteral("expected an array"));
    QList<T> list;
    list.reserve(qsizetype(document.Size()));
    for (rapidjson::SizeType i = 0; i < document.Size(); ++i) {
        Result<T> element = decode(document[i]);
        if (!element.ok())
            return withContext(element.error(), QStringLiteral("[%1]").arg(i));
        list.push_back(std::move(element).value());
    }
    return list;
}

// Writing. Texts go out as UTF-8, dates as plain numbers (non-finite ones as
// 0, so the file stays readable), bytes as standard Base64 with padding.
inline void writeKey(JsonWriter& writer, std::string_view key)
{
    writer.Key(key.data(), rapidjson::SizeType(key.size()));
}
void writeText(JsonWriter& writer, QStringView text);
void writeUuid(JsonWriter& writer, const QUuid& id);
void writeDouble(JsonWriter& writer, double value);
inline void writeDate(JsonWriter& writer, Date date)
{
    writeDouble(writer, date.referenceSeconds());
}
void writeBytes(JsonWriter& writer, const QByteArray& bytes);

// Key and value in one call.
inline void writeText(JsonWriter& writer, std::string_view key, QStringView text)
{
    writeKey(writer, key);
    writeText(writer, text);
}
inline void writeBool(JsonWriter& writer, std::string_view key, bool value)
{
    writeKey(writer, key);
    writer.Bool(value);
}
inline void writeInteger(JsonWriter& writer, std::string_view key, qint64 value)
{
    writeKey(writer, key);
    writer.Int64(value);
}
inline void writeDouble(JsonWriter& writer, std::string_view key, double value)
{
    writeKey(writer, key);
    writeDouble(writer, value);
}
inline void writeUuid(JsonWriter& writer, std::string_view key, const QUuid& id)
{
    writeKey(writer, key);
    writeUuid(writer, id);
}
inline void writeDate(JsonWriter& writer, std::string_view key, Date date)
{
    writeKey(writer, key);
    writeDate(writer, date);
}
inline void writeBytes(JsonWriter& writer, std::string_view key, const QByteArray& bytes)
{
    writeKey(writer, key);
    writeBytes(writer, bytes);
}

inline QByteArray toByteArray(const rapidjson::StringBuffer& buffer)
{
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

// A whole document that is one array, every element written by
// `write(JsonWriter&, const T&)`.
template <typename T, typename Write> QByteArray encodeArray(const QList<T>& list, Write&& write, size_t capacity = 0)
{
    rapidjson::StringBuffer buffer(nullptr, capacity ? capacity : 256 + size_t(list.size()) * 256);
    JsonWriter writer(buffer);
    writer.StartArray();
    for (const T& element : list)
        write(writer, element);
    writer.EndArray();
    return toByteArray(buffer);
}

} // namespace json

using json::JsonReader;

} // namespace pindra
