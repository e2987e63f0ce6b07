/*
 * Turns JSON text into a RapidJSON document and number texts into typed values. readDocument()
 * lets the document pull its content through DocumentFill, which runs readEvents(); each number
 * text met on the way goes through convertNumber(), and readFailure() turns the reader's result
 * into an optional failure.
 */
#include "platform/JsonParsing.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

#include <charconv>
#include <system_error>

namespace pindra::json {

std::optional<Number> convertNumber(const char* text, size_t length)
{
    const char* end = text + length;
    bool integral = true;
    for (const char* p = text; p != end; ++p) {
        if (*p == '.' || *p == 'e' || *p == 'E') {
            integral = false;
            break;
        }
    }
    Number number;
    if (integral) {
        // std::from_chars takes a minus sign only for signed types, so the sign picks the type:
        // "-5" becomes signed -5, "5" unsigned 5. "-9223372036854775809" does not fit and falls
        // through to the double below.
        if (length > 0 && text[0] == '-') {
            qint64 value = 0;
            const auto [last, error] = std::from_chars(text, end, value);
            if (error == std::errc() && last == end) {
                number.kind = NumberKind::signedInteger;
                number.signedValue = value;
                return number;
            }
        } else {
            quint64 value = 0;
            const auto [last, error] = std::from_chars(text, end, value);
            if (error == std::errc() && last == end) {
                number.kind = NumberKind::unsignedInteger;
                number.unsignedValue = value;
                return number;
            }
        }
        // Beyond 64 bits: the nearest double, as for any other number.
    }
    double value = 0.0;
    const auto [last, error] = std::from_chars(text, end, value, std::chars_format::general);
    if (error != std::errc() || last != end)
        return std::nullopt;
    number.kind = NumberKind::real;
    number.realValue = value;
    return number;
}

std::optional<ParseFailure> readFailure(const rapidjson::ParseResult& result, const std::optional<QString>& bounded)
{
    if (!result.IsError())
        return std::nullopt;
    // When the bounding layer stops the reader, the reader itself knows only that it was
    // terminated, so the layer's own reason is preferred.
    if (bounded)
        return ParseFailure{result.Offset(), *bounded};
    return ParseFailure{result.Offset(), QString::fromUtf8(rapidjson::GetParseError_En(result.Code()))};
}

namespace {

// Feeds the reader's events into a document (the document is a handler).
struct DocumentFill {
    const char* data;
    size_t length;
    std::optional<ParseFailure> failure;

    bool operator()(rapidjson::Document& document)
    {
        rapidjson::MemoryStream stream(data, length);
        failure = readEvents(stream, document);
        return !failure;
    }
};

} // namespace

std::optional<ParseFailure> readDocument(rapidjson::Document& document, const char* data, size_t length)
{
    DocumentFill fill{data, length, std::nullopt};
    document.Populate(fill);
    // Populate() takes over the parsed value only when the fill returns true. Without this reset,
    // a document used before would still hold its earlier content after a failed read.
    if (fill.failure)
        document.SetNull();
    return fill.failure;
}

} // namespace pindra::json
