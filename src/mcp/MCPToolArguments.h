#pragma once

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>

#include <optional>
#include <string_view>

namespace pindra {

// The arguments object of one tool call, read leniently: a key that is
// missing, or whose value has another JSON type, counts as absent.
class MCPToolArguments {
public:
    // Anything but a JSON object reads as an empty object.
    explicit MCPToolArguments(const QByteArray& json = QByteArrayLiteral("{}"));
    MCPToolArguments(const MCPToolArguments& other);
    MCPToolArguments& operator=(const MCPToolArguments& other);

    // The value when it is a JSON string.
    std::optional<QString> text(std::string_view key) const;
    // The string trimmed of white space and line breaks; empty when absent.
    QString trimmedText(std::string_view key) const;
    // The value when it is a non-empty JSON string.
    std::optional<QString> nonEmptyText(std::string_view key) const;
    // The value when it is a JSON boolean.
    std::optional<bool> boolean(std::string_view key) const;
    // "limit": an integer as it is, another number truncated toward zero,
    // anything else the default; then clamped to 1...maximum.
    qint64 limit(qint64 defaultValue, qint64 maximum) const;

    const rapidjson::Value* value(std::string_view key) const;
    QByteArray json() const { return m_json; }

private:
    void parse();

    QByteArray m_json;
    rapidjson::Document m_document;
};

// The value of "limit" (none when absent) by the rule above.
qint64 limitArgument(const rapidjson::Value* value, qint64 defaultValue, qint64 maximum);

} // namespace pindra
