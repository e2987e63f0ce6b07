#pragma once

#include "core/Json.h"

namespace pindra::backupjson {

// A whole document that must be one JSON object.
inline Status parseObject(rapidjson::Document& document, const QByteArray& bytes)
{
    if (Status parsed = json::parse(document, bytes); !parsed)
        return parsed;
    if (!document.IsObject())
        return json::makeError(json::wrongType, QStringLiteral("expected an object"));
    return {};
}

} // namespace pindra::backupjson
