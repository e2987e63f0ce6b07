#include "core/Json.h"

#include <QStringEncoder>
#include <QVarLengthArray>

#include <array>
#include <cmath>

namespace pindra::json {

namespace {

QString quotedKey(std::string_view key)
{
    return QLatin1Char('"') + QString::fromUtf8(key.data(), qsizetype(key.size())) + QLatin1Char('"');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// 255 marks a character outside the standard alphabet.
constexpr std::array<uchar, 256> makeBase64Table()
{
    std::array<uchar, 256> table{};
    for (auto& entry : table)
        entry = 255;
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[uchar(alphabet[i])] = uchar(i);
    return table;
}
constexpr std::array<uchar, 256> kBase64Table = makeBase64Table();

} // namespace

Error makeError(ErrorCode code, const QString& message)
{
    return Error{kErrorDomain, code, message};
}

Error keyError(ErrorCode code, std::string_view key, const QString& problem)
{
    return makeError(code, quotedKey(key) + QLatin1String(": ") + problem);
}

Error withContext(const Error& error, const QString& context)
{
    Error result = error;
    result.description = context + QLatin1String(": ") + error.description;
    return result;
}

Error parseError(const ParseFailure& failure)
{
    return makeError(syntaxError,
                     QStringLiteral("invalid JSON at offset %1: %2").arg(failure.offset).arg(failure.message));
}

Status checkUtf8(const char* data, size_t length)
{
    if (!QByteArrayView(data, qsizetype(length)).isValidUtf8())
        return makeError(syntaxError, QStringLiteral("the text is not valid UTF-8"));
    return {};
}

Status parse(rapidjson::Document& document, const char* data, size_t length)
{
    if (Status valid = checkUtf8(data, length); !valid)
        return valid;
    if (const std::optional<ParseFailure> failure = readDocument(document, data, length))
        return parseError(*failure);
    return {};
}

void uuidToChars(const QUuid& id, char (&out)[36])
{
    static constexpr char digits[] = "0123456789ABCDEF";
    int pos = 0;
    auto put = [&](quint64 value, int hexDigits) {
        for (int shift = (hexDigits - 1) * 4; shift >= 0; shift -= 4)
            out[pos++] = digits[(value >> shift) & 0xF];
    };
    put(id.data1, 8);
    out[pos++] = '-';
    put(id.data2, 4);
    out[pos++] = '-';
    put(id.data3, 4);
    out[pos++] = '-';
    put(id.data4[0], 2);
    put(id.data4[1], 2);
    out[pos++] = '-';
    for (int i = 2; i < 8; ++i)
        put(id.data4[i], 2);
}

std::optional<QUuid> uuidFromChars(std::string_view text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    uchar bytes[16];
    int byte = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byte++] = uchar(high << 4 | low);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

std::optional<qint64> integralValue(double value)
{
    // -2^63 <= value < 2^63 converts without overflow.
    if (std::isfinite(value) && std::trunc(value) == value && value >= -9223372036854775808.0
        && value < 9223372036854775808.0)
        return qint64(value);
    return std::nullopt;
}

std::optional<Date> dateValue(double referenceSeconds)
{
    if (!Date::isWithinLimit(referenceSeconds))
        return std::nullopt;
    return Date::fromReferenceSeconds(referenceSeconds);
}

std::optional<QByteArray> decodeBase64(std::string_view text)
{
    const size_t length = text.size();
    if (length % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    if (length > 0 && text[length - 1] == '=')
        padding = (length > 1 && text[length - 2] == '=') ? 2 : 1;

    QByteArray bytes(qsizetype(length / 4 * 3 - padding), Qt::Uninitialized);
    char* out = bytes.data();
    const size_t dataLength = length - padding;
    quint32 accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < dataLength; ++i) {
        const uchar value = kBase64Table[uchar(text[i])];
        if (value == 255)
            return std::nullopt;
        accumulator = accumulator << 6 | value;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out++ = char((accumulator >> bits) & 0xFF);
        }
    }
    return bytes;
}

// ---- JsonReader

void JsonReader::fail(Error error)
{
    if (!m_error)
        m_error = std::move(error);
}

void JsonReader::failMissing(std::string_view key)
{
    if (!m_error)
        m_error = keyError(missingKey, key, QStringLiteral("required key is missing or null"));
}

void JsonReader::failWrongType(std::string_view key, const char* expected)
{
    if (!m_error)
        m_error = keyError(wrongType, key, QLatin1String("expected ") + QLatin1String(expected));
}

void JsonReader::failInvalid(std::string_view key, const QString& problem)
{
    if (!m_error)
        m_error = keyError(invalidValue, key, problem);
}

const rapidjson::Value* JsonReader::member(const rapidjson::Value& object, std::string_view key)
{
    if (!object.IsObject())
        return nullptr;
    // Of repeated keys the last one counts, as in the clip decoder.
    const rapidjson::Value* found = nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (keyEquals(it->name, key))
            found = &it->value;
    }
    return found && !found->IsNull() ? found : nullptr;
}

template <> std::optional<QString> JsonReader::read<QString>(const rapidjson::Value& value, std::string_view key)
{
    if (value.IsString())
        return QString::fromUtf8(value.GetString(), qsizetype(value.GetStringLength()));
    if (!value.IsNull())
        failWrongType(key, "text");
    return std::nullopt;
}

template <> std::optional<bool> JsonReader::read<bool>(const rapidjson::Value& value, std::string_view key)
{
    if (value.IsBool())
        return value.GetBool();
    if (!value.IsNull())
        failWrongType(key, "a Boolean");
    return std::nullopt;
}

template <> std::optional<qint64> JsonReader::read<qint64>(const rapidjson::Value& value, std::string_view key)
{
    if (value.IsInt64())
        return value.GetInt64();
    if (value.IsDouble()) {
        // Other coders may write whole numbers as 3.0.
        if (std::optional<qint64> integral = integralValue(value.GetDouble()))
            return integral;
    }
    if (!value.IsNull())
        failWrongType(key, "an integer");
    return std::nullopt;
}

template <> std::optional<double> JsonReader::read<double>(const rapidjson::Value& value, std::string_view key)
{
    if (value.IsNumber())
        return value.GetDouble();
    if (!value.IsNull())
        failWrongType(key, "a number");
    return std::nullopt;
}

template <> std::optional<QUuid> JsonReader::read<QUuid>(const rapidjson::Value& value, std::string_view key)
{
    if (value.IsString()) {
        std::optional<QUuid> id = uuidFromChars(stringView(value));
        if (!id)
            failInvalid(key, QStringLiteral("not a UUID"));
        return id;
    }
    if (!value.IsNull())
        failWrongType(key, "UUID text");
    return std::nullopt;
}

template <> std::optional<Date> JsonReader::read<Date>(const rapidjson::Value& value, std::string_view key)
{
    if (value.IsNumber()) {
        if (std::optional<Date> date = dateValue(value.GetDouble()))
            return date;
        failInvalid(key, kDateOutOfRange);
        return std::nullopt;
    }
    if (!value.IsNull())
        failWrongType(key, "a date (a number)");
    return std::nullopt;
}

template <> std::optional<QByteArray> JsonReader::read<QByteArray>(const rapidjson::Value& value, std::string_view key)
{
    if (value.IsString()) {
        std::optional<QByteArray> bytes = decodeBase64(stringView(value));
        if (!bytes)
            failInvalid(key, QStringLiteral("not valid Base64"));
        return bytes;
    }
    if (!value.IsNull())
        failWrongType(key, "Base64 text");
    return std::nullopt;
}

// ---- writing

void writeText(JsonWriter& writer, QStringView text)
{
    // Straight into a stack buffer: no QByteArray per string.
    QStringEncoder encoder(QStringEncoder::Utf8);
    QVarLengthArray<char, 512> buffer(encoder.requiredSpace(text.size()));
    const char* end = encoder.appendToBuffer(buffer.data(), text);
    writer.String(buffer.data(), rapidjson::SizeType(end - buffer.data()));
}

void writeUuid(JsonWriter& writer, const QUuid& id)
{
    char text[36];
    uuidToChars(id, text);
    writer.String(text, 36);
}

void writeDouble(JsonWriter& writer, double value)
{
    writer.Double(std::isfinite(value) ? value : 0.0);
}

void writeBytes(JsonWriter& writer, const QByteArray& bytes)
{
    const QByteArray text = bytes.toBase64();
    writer.String(text.constData(), rapidjson::SizeType(text.size()));
}

} // namespace pindra::json
