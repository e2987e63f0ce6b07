#include "core/Json.h"

#include "platform/JsonWriting.h"

#include <QStringEncoder>
#include <QVarLengthArray>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <future>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace pindra::json {

namespace {

QString quotedKey(std::string_view key)
{
    return QLatin1Char('"') + QString::fromUtf8(key.data(), qsizetype(key.size())) + QLatin1Char('"');
}

// A hex digit's value by its byte; 0x100 marks any other byte.
constexpr std::array<quint16, 256> makeHexTable()
{
    std::array<quint16, 256> table{};
    for (auto& entry : table)
        entry = 0x100;
    for (int i = 0; i < 10; ++i)
        table['0' + i] = quint16(i);
    for (int i = 0; i < 6; ++i) {
        table['A' + i] = quint16(10 + i);
        table['a' + i] = quint16(10 + i);
    }
    return table;
}
constexpr std::array<quint16, 256> kHexTable = makeHexTable();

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

// The end of the well-formed sequence that starts with the non-ASCII byte at
// `p`, or nullptr: no overlong forms, no surrogates, nothing above U+10FFFF,
// nothing cut short.
inline const uchar* sequenceEnd(const uchar* p, const uchar* end)
{
    const uchar lead = p[0];
    const ptrdiff_t left = end - p;
    const auto follows = [](uchar byte) { return (byte & 0xC0) == 0x80; };
    if (lead < 0xC2)
        return nullptr; // a continuation byte, or the lead of an overlong pair
    if (lead < 0xE0)
        return left >= 2 && follows(p[1]) ? p + 2 : nullptr;
    if (lead < 0xF0) {
        // E0 needs A0..BF (else overlong), ED 80..9F (else a surrogate).
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return left >= 3 && p[1] >= low && p[1] <= high && follows(p[2]) ? p + 3 : nullptr;
    }
    if (lead < 0xF5) {
        // F0 needs 90..BF (else overlong), F4 80..8F (else above U+10FFFF).
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && p[1] >= low && p[1] <= high && follows(p[2]) && follows(p[3]) ? p + 4 : nullptr;
    }
    return nullptr;
}

} // namespace

bool isValidUtf8Basic(const char* data, size_t length)
{
    const auto* p = reinterpret_cast<const uchar*>(data);
    const uchar* const end = p + length;
#if defined(__SSE2__)
    // Runs of ASCII, most of a history, go 32 or 16 bytes at a time; from the
    // first other byte, sequences are checked one by one up to the next
    // ASCII byte.
    while (end - p >= 16) {
        if (end - p >= 32) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            if (_mm_movemask_epi8(_mm_or_si128(first, second)) == 0) {
                p += 32;
                continue;
            }
        }
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
        if (mask == 0) {
            p += 16;
            continue;
        }
        p += std::countr_zero(mask);
        do {
            p = sequenceEnd(p, end);
            if (!p)
                return false;
        } while (p < end && *p >= 0x80);
    }
#endif
    // The rest (and everything where SSE2 is missing): 8 ASCII bytes at a time.
    while (p < end) {
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        p = sequenceEnd(p, end);
        if (!p)
            return false;
    }
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

struct Ssse3Check {
    __m128i error;
    __m128i previous;
    __m128i previousUnfinished;
};

// Sixteen bytes at a time whatever they hold, by the published three-lookup
// method: three table look-ups classify each byte with the one before it,
// and a saturating subtraction marks where the second and third
// continuation bytes must be. Errors are collected and tested once at the end.
__attribute__((target("ssse3"), always_inline)) inline void checkBlock(Ssse3Check& state, __m128i input)
{
    // Error bits, each a rule on a byte and the one before it.
    constexpr char tooShort = 1 << 0; // a lead or ASCII, then a lead or ASCII where a continuation is due
    constexpr char tooLong = 1 << 1; // ASCII, then a continuation
    constexpr char overlong3 = 1 << 2; // E0 80..9F
    constexpr char tooLarge = 1 << 3; // F4 90..BF, F5..FF
    constexpr char surrogate = 1 << 4; // ED A0..BF
    constexpr char overlong2 = 1 << 5; // C0, C1
    constexpr char tooLarge1000 = 1 << 6; // F5..FF 80..8F
    constexpr char overlong4 = 1 << 6; // F0 80..8F
    constexpr char twoConts = char(1 << 7); // a continuation after a continuation
    constexpr char carry = tooShort | tooLong | twoConts;

    // By the high nibble of the byte before.
    const __m128i firstHigh = _mm_setr_epi8(tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, tooLong,
                                            twoConts, twoConts, twoConts, twoConts, tooShort | overlong2, tooShort,
                                            tooShort | overlong3 | surrogate,
                                            tooShort | tooLarge | tooLarge1000 | overlong4);
    // By the low nibble of the byte before.
    const __m128i firstLow = _mm_setr_epi8(
        carry | overlong3 | overlong2 | overlong4, carry | overlong2, carry, carry, carry | tooLarge,
        carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
        carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
        carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000 | surrogate,
        carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000);
    // By the high nibble of the byte itself.
    constexpr char continuation = tooLong | overlong2 | twoConts;
    const __m128i secondHigh = _mm_setr_epi8(tooShort, tooShort, tooShort, tooShort, tooShort, tooShort, tooShort,
                                             tooShort, continuation | overlong3 | tooLarge1000 | overlong4,
                                             continuation | overlong3 | tooLarge, continuation | surrogate | tooLarge,
                                             continuation | surrogate | tooLarge, tooShort, tooShort, tooShort,
                                             tooShort);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    // A lead in the last three bytes of a block starts a sequence the next
    // block has to finish.
    const __m128i lastLeads = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, char(0xF0 - 1),
                                            char(0xE0 - 1), char(0xC0 - 1));

    if (_mm_movemask_epi8(input) == 0) {
        state.error = _mm_or_si128(state.error, state.previousUnfinished);
        state.previousUnfinished = _mm_setzero_si128();
    } else {
        const __m128i before1 = _mm_alignr_epi8(input, state.previous, 15);
        const __m128i special = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(before1, 4), nibble)),
                          _mm_shuffle_epi8(firstLow, _mm_and_si128(before1, nibble))),
            _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), nibble)));
        const __m128i before2 = _mm_alignr_epi8(input, state.previous, 14);
        const __m128i before3 = _mm_alignr_epi8(input, state.previous, 13);
        // Bit 7 where two or three bytes back is a lead of three or four.
        const __m128i dueContinuation = _mm_and_si128(
            _mm_or_si128(_mm_subs_epu8(before2, _mm_set1_epi8(char(0xE0 - 0x80))),
                         _mm_subs_epu8(before3, _mm_set1_epi8(char(0xF0 - 0x80)))),
            _mm_set1_epi8(char(0x80)));
        state.error = _mm_or_si128(state.error, _mm_xor_si128(dueContinuation, special));
        state.previousUnfinished = _mm_subs_epu8(input, lastLeads);
    }
    state.previous = input;
}

__attribute__((target("ssse3"))) bool isValidUtf8Ssse3(const uchar* p, size_t length)
{
    Ssse3Check state{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    const uchar* const end = p + length;
    for (; end - p >= 16; p += 16)
        checkBlock(state, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    if (p < end) {
        // The rest padded with NULs: ASCII, so a sequence cut short shows.
        alignas(16) uchar last[16] = {};
        std::memcpy(last, p, size_t(end - p));
        checkBlock(state, _mm_load_si128(reinterpret_cast<const __m128i*>(last)));
    }
    const __m128i error = _mm_or_si128(state.error, state.previousUnfinished);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

} // namespace
#endif

namespace {

bool isValidUtf8Here(const char* data, size_t length)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        return isValidUtf8Ssse3(reinterpret_cast<const uchar*>(data), length);
#endif
    return isValidUtf8Basic(data, length);
}

} // namespace

bool isValidUtf8(const char* data, size_t length)
{
    // A whole history is checked in two halves at once, split where a
    // character starts: two well-formed texts make a well-formed one and
    // the other way round. Valid text never has more than three
    // continuation bytes in a row.
    constexpr size_t kSplitFrom = size_t(4) << 20;
    if (length < kSplitFrom)
        return isValidUtf8Here(data, length);
    size_t middle = length / 2;
    for (int skipped = 0; (uchar(data[middle]) & 0xC0) == 0x80; ++middle) {
        if (++skipped > 3)
            return false;
    }
    std::future<bool> firstHalf;
    try {
        firstHalf = std::async(std::launch::async, [=] { return isValidUtf8Here(data, middle); });
    } catch (const std::system_error&) { // no thread to be had
        return isValidUtf8Here(data, length);
    }
    const bool secondValid = isValidUtf8Here(data + middle, length - middle);
    return firstHalf.get() && secondValid;
}

QString textFromUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return QString::fromUtf8(bytes.data(), 0);
    const auto* const begin = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = begin + bytes.size();

    // The UTF-16 length if the text is well-formed: one unit per byte that
    // is no continuation, two for a four-byte sequence. Malformed text only
    // shows below; whatever it holds, what is written there never exceeds
    // this count of the bytes read so far.
    qsizetype units = 0;
    const uchar* p = begin;
#if defined(__SSE2__)
    // Per byte 1, less one for a continuation, plus one for a four-byte lead
    // (a comparison gives -1 where it holds), summed in byte lanes that are
    // added up before they can overflow.
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i lanes = zero;
        for (int round = 0; round < 127 && end - p >= 16; ++round, p += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // As signed bytes: continuations are -128..-65, four-byte leads -16..-1.
            const __m128i continuation = _mm_cmplt_epi8(chunk, _mm_set1_epi8(-64));
            const __m128i fourByteLead = _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8(-17)),
                                                       _mm_cmplt_epi8(chunk, zero));
            lanes = _mm_add_epi8(
                lanes, _mm_sub_epi8(_mm_sub_epi8(_mm_set1_epi8(1), fourByteLead), _mm_sub_epi8(zero, continuation)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        units += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; p < end; ++p)
        units += (*p & 0xC0) == 0x80 ? 0 : *p >= 0xF0 ? 2 : 1;

    QString text(units, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const outEnd = out + units;
    for (p = begin; p < end;) {
#if defined(__SSE2__)
        // Sixteen bytes widened at once wherever the text has room for them;
        // only the ASCII ones in front count, the rest is written over next.
        if (end - p >= 16 && outEnd - out >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(chunk, zero));
            const unsigned mask = unsigned(_mm_movemask_epi8(chunk));
            const int ascii = mask ? std::countr_zero(mask) : 16;
            p += ascii;
            out += ascii;
            if (!mask)
                continue;
        }
#endif
        const uchar lead = *p;
        if (lead < 0x80) {
            *out++ = lead;
            ++p;
            continue;
        }
        const uchar* const next = sequenceEnd(p, end);
        if (!next) // Qt's replacement characters for what is malformed
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        switch (next - p) {
        case 2:
            *out++ = char16_t((lead & 0x1F) << 6 | (p[1] & 0x3F));
            break;
        case 3:
            *out++ = char16_t((lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            break;
        default: {
            const char32_t code = char32_t(lead & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6
                                  | char32_t(p[3] & 0x3F);
            *out++ = char16_t(0xD7C0 + (code >> 10));
            *out++ = char16_t(0xDC00 | (code & 0x3FF));
            break;
        }
        }
        p = next;
    }
    return text;
}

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
    if (!isValidUtf8(data, length))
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
    // Where each byte's two digits start.
    static constexpr uchar kDigits[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    uchar bytes[16];
    unsigned invalid = 0;
    for (int i = 0; i < 16; ++i) {
        const unsigned high = kHexTable[uchar(text[kDigits[i]])];
        const unsigned low = kHexTable[uchar(text[kDigits[i] + 1])];
        invalid |= high | low;
        bytes[i] = uchar(high << 4 | low);
    }
    if (invalid & 0x100)
        return std::nullopt;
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
        return textFromUtf8(stringView(value));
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
    writeString(writer, buffer.data(), size_t(end - buffer.data()));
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
