#pragma once

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <optional>

// The one way outside JSON is read: RapidJSON's iterative reader (its stack
// lives on the heap), nesting refused beyond a fixed depth, and numbers taken
// as text and converted with std::from_chars, which is exact. The reader's
// own number conversion reads out of bounds on crafted numbers and gets
// others wrong (0E53, 184467440737095516155), so it is never used.

namespace pindra::json {

// A string value as text; its length, not a terminator, bounds it.
inline QString textOf(const rapidjson::Value& json)
{
    return QString::fromUtf8(json.GetString(), qsizetype(json.GetStringLength()));
}

// Deeper documents are refused. A DOM read here is at most this deep, so the
// recursive walks of a DOM (Accept, CopyFrom, a coder's own descent) stay
// within a few hundred frames.
inline constexpr int kMaxDepth = 512;

inline constexpr unsigned kReaderFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

// Why a document was refused, and where.
struct ParseFailure {
    size_t offset = 0;
    QString message;
};

enum class NumberKind { signedInteger, unsignedInteger, real };
struct Number {
    NumberKind kind = NumberKind::real;
    qint64 signedValue = 0;
    quint64 unsignedValue = 0;
    double realValue = 0.0;
};

// A JSON number's text (already checked against JSON's grammar) as an
// integer when it has no fraction or exponent and fits 64 bits, else as the
// nearest double. None when it is beyond the range of a double, overflow or
// underflow alike.
std::optional<Number> convertNumber(const char* text, size_t length);

// Sits between the reader and a handler: counts the depth, converts number
// texts, and passes everything else through unchanged.
template <typename Handler> class BoundedHandler {
public:
    explicit BoundedHandler(Handler& inner)
        : m_inner(inner)
    {
    }

    // Set when this layer stopped the reader.
    const std::optional<QString>& failure() const { return m_failure; }

    bool Null() { return m_inner.Null(); }
    bool Bool(bool value) { return m_inner.Bool(value); }
    bool Int(int value) { return m_inner.Int64(value); }
    bool Uint(unsigned value) { return m_inner.Uint64(value); }
    bool Int64(int64_t value) { return m_inner.Int64(value); }
    bool Uint64(uint64_t value) { return m_inner.Uint64(value); }
    bool Double(double value) { return m_inner.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const std::optional<Number> number = convertNumber(text, length);
        if (!number) {
            m_failure = QStringLiteral("number out of range");
            return false;
        }
        switch (number->kind) {
        case NumberKind::signedInteger:
            return m_inner.Int64(number->signedValue);
        case NumberKind::unsignedInteger:
            return m_inner.Uint64(number->unsignedValue);
        case NumberKind::real:
            return m_inner.Double(number->realValue);
        }
        return false;
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return m_inner.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_inner.Key(text, length, copy); }
    bool StartObject() { return enter() && m_inner.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        --m_depth;
        return m_inner.EndObject(members);
    }
    bool StartArray() { return enter() && m_inner.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --m_depth;
        return m_inner.EndArray(elements);
    }

private:
    bool enter()
    {
        if (++m_depth <= kMaxDepth)
            return true;
        m_failure = QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
        return false;
    }

    Handler& m_inner;
    int m_depth = 0;
    std::optional<QString> m_failure;
};

// The failure of a finished read: this layer's reason, else the reader's,
// else none (which may still mean the handler stopped the reader itself).
std::optional<ParseFailure> readFailure(const rapidjson::ParseResult& result, const std::optional<QString>& bounded);

// Reads a whole document from `stream` into `handler` (SAX events). Extra
// reader flags such as kParseInsituFlag are added to kReaderFlags.
template <unsigned ExtraFlags = 0, typename Stream, typename Handler>
std::optional<ParseFailure> readEvents(Stream& stream, Handler& handler)
{
    BoundedHandler<Handler> bounded(handler);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<kReaderFlags | ExtraFlags>(stream, bounded);
    return readFailure(result, bounded.failure());
}

// Reads a whole document into a DOM. The text is not checked for UTF-8
// here; callers that need it check it first (checkUtf8 in core/Json.h).
std::optional<ParseFailure> readDocument(rapidjson::Document& document, const char* data, size_t length);
inline std::optional<ParseFailure> readDocument(rapidjson::Document& document, const QByteArray& data)
{
    return readDocument(document, data.constData(), size_t(data.size()));
}

} // namespace pindra::json
