#pragma once

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// RapidJSON's Writer<StringBuffer>, built with RAPIDJSON_SSE2, has a
// specialised scan that lets the bytes 0x1A-0x1F through unescaped, which no
// reader takes back. The writers here escape every control character: a
// stack allocator type of our own selects RapidJSON's plain scan.

namespace pindra::json {

struct WriterStackAllocator : rapidjson::CrtAllocator { };

using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, WriterStackAllocator>;
using PrettyWriter
    = rapidjson::PrettyWriter<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, WriterStackAllocator>;

// Whether a string holds a byte JSON must escape: a control character, a
// quotation mark or a backslash.
inline bool needsEscape(const char* text, size_t length)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // Unsigned bytes <= 0x1F are those whose maximum with 0x1F is 0x1F.
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                          _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
        if (_mm_movemask_epi8(hits) != 0)
            return true;
    }
#endif
    for (; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == '"' || byte == '\\')
            return true;
    }
    return false;
}

// The string as a JSON string literal, quotes included, escaped as
// RapidJSON's plain writer escapes it.
inline std::string quotedString(const char* text, size_t length)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length + length / 8 + 2);
    out += '"';
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// Writes a string through any RapidJSON writer, every control character
// escaped whatever the writer's own scan does.
template <typename AnyWriter> bool writeString(AnyWriter& writer, const char* text, size_t length)
{
    if (!needsEscape(text, length))
        return writer.String(text, rapidjson::SizeType(length));
    const std::string quoted = quotedString(text, length);
    return writer.RawValue(quoted.data(), quoted.size(), rapidjson::kStringType);
}

} // namespace pindra::json
