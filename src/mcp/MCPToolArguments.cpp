/*
 * Keeps a tool call's arguments both as JSON text and as a parsed document, and reads typed values
 * from the document. parse() runs after each change of the text and keeps the two in step. The
 * typed readers all reach the document through value().
 */
#include "mcp/MCPToolArguments.h"

#include "core/Json.h"

#include <algorithm>
#include <cmath>

namespace pindra {

MCPToolArguments::MCPToolArguments(const QByteArray& json)
    : m_json(json)
{
    parse();
}

// The copy parses the text again, so each object owns its own document.
MCPToolArguments::MCPToolArguments(const MCPToolArguments& other)
    : m_json(other.m_json)
{
    parse();
}

MCPToolArguments& MCPToolArguments::operator=(const MCPToolArguments& other)
{
    if (this != &other) {
        m_json = other.m_json;
        parse();
    }
    return *this;
}

void MCPToolArguments::parse()
{
    // Ends the life of pointers that value() gave out before.
    m_document = rapidjson::Document();
    if (!json::parse(m_document, m_json) || !m_document.IsObject()) {
        m_document.SetObject();
        m_json = QByteArrayLiteral("{}");
    }
}

const rapidjson::Value* MCPToolArguments::value(std::string_view key) const
{
    return JsonReader::member(m_document, key);
}

std::optional<QString> MCPToolArguments::text(std::string_view key) const
{
    const rapidjson::Value* found = value(key);
    if (!found || !found->IsString())
        return std::nullopt;
    return QString::fromUtf8(found->GetString(), qsizetype(found->GetStringLength()));
}

QString MCPToolArguments::trimmedText(std::string_view key) const
{
    return text(key).value_or(QString()).trimmed();
}

std::optional<QString> MCPToolArguments::nonEmptyText(std::string_view key) const
{
    std::optional<QString> found = text(key);
    if (!found || found->isEmpty())
        return std::nullopt;
    return found;
}

std::optional<bool> MCPToolArguments::boolean(std::string_view key) const
{
    const rapidjson::Value* found = value(key);
    if (!found || !found->IsBool())
        return std::nullopt;
    return found->GetBool();
}

qint64 MCPToolArguments::limit(qint64 defaultValue, qint64 maximum) const
{
    return limitArgument(value("limit"), defaultValue, maximum);
}

qint64 limitArgument(const rapidjson::Value* value, qint64 defaultValue, qint64 maximum)
{
    qint64 limit = defaultValue;
    if (value && value->IsInt64()) {
        limit = value->GetInt64();
    } else if (value && value->IsUint64()) {
        // Beyond the signed range: above any maximum.
        limit = maximum;
    } else if (value && value->IsNumber()) {
        // Clamped before the conversion, which is undefined out of range.
        const double truncated = std::trunc(value->GetDouble());
        // With a maximum of 25, 7.9 gives 7, 1e300 gives 25, and -3.5 gives 0, which the final
        // clamp raises to 1.
        limit = qint64(std::clamp(truncated, 0.0, double(maximum)));
    }
    // The default is clamped as well. maximum must be at least 1, since std::clamp needs its
    // bounds in order.
    return std::clamp<qint64>(limit, 1, maximum);
}

} // namespace pindra
