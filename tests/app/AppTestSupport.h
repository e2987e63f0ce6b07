#pragma once

#include "platform/Paths.h"

#include <QHash>
#include <QString>

namespace pindra::test {

// An environment of the given variables only.
inline AppPaths::EnvironmentReader environmentOf(QHash<QString, QString> values)
{
    return [values = std::move(values)](const QString& name) -> std::optional<QString> {
        if (!values.contains(name))
            return std::nullopt;
        return values.value(name);
    };
}

} // namespace pindra::test
