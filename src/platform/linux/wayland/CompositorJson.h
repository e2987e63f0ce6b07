#pragma once

#include "platform/JsonParsing.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <rapidjson/document.h>

#include <cmath>
#include <optional>

// Reading what a compositor's IPC answers: every field may be missing, of
// another type, or out of any sensible range, and then counts as missing.

namespace pindra::compositor_json {

// A reply as a document; none when it is missing, not UTF-8 or not JSON.
inline std::optional<rapidjson::Document> parsed(const std::optional<QByteArray>& reply)
{
    if (!reply || !QByteArrayView(*reply).isValidUtf8())
        return std::nullopt;
    rapidjson::Document document;
    if (json::readDocument(document, *reply))
        return std::nullopt;
    return document;
}

// Coordinates and sizes beyond this are no real desktop's.
inline constexpr qint64 kCoordinateLimit = 1 << 20;

inline const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// A whole number within ±`limit`; a number with a fraction is rounded.
inline std::optional<qint64> number(const rapidjson::Value* value, qint64 limit = kCoordinateLimit)
{
    if (!value)
        return std::nullopt;
    if (value->IsInt64()) {
        const qint64 whole = value->GetInt64();
        return whole >= -limit && whole <= limit ? std::optional<qint64>(whole) : std::nullopt;
    }
    if (value->IsDouble()) {
        const double real = value->GetDouble();
        if (std::isfinite(real) && std::fabs(real) <= double(limit))
            return qint64(std::llround(real));
    }
    return std::nullopt;
}

inline std::optional<qint64> number(const rapidjson::Value& object, const char* name, qint64 limit = kCoordinateLimit)
{
    return number(member(object, name), limit);
}

inline std::optional<double> real(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* value = member(object, name);
    if (!value || !value->IsNumber())
        return std::nullopt;
    const double result = value->GetDouble();
    return std::isfinite(result) ? std::optional<double>(result) : std::nullopt;
}

inline std::optional<QString> text(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* value = member(object, name);
    if (!value || !value->IsString())
        return std::nullopt;
    return QString::fromUtf8(value->GetString(), qsizetype(value->GetStringLength()));
}

inline bool flag(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* value = member(object, name);
    return value && value->IsBool() && value->GetBool();
}

// {"x", "y", "width", "height"}; none with a negative size.
inline std::optional<QRect> rect(const rapidjson::Value* value)
{
    if (!value)
        return std::nullopt;
    const auto x = number(*value, "x");
    const auto y = number(*value, "y");
    const auto width = number(*value, "width");
    const auto height = number(*value, "height");
    if (!x || !y || !width || !height || *width < 0 || *height < 0)
        return std::nullopt;
    return QRect(int(*x), int(*y), int(*width), int(*height));
}

} // namespace pindra::compositor_json
