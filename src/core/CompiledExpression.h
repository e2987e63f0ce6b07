#pragma once

#include <QRegularExpression>
#include <QString>

namespace pindra {

// Unicode-aware and compiled up front, so that threads sharing a static one
// only read it.
inline QRegularExpression compiledExpression(const QString& pattern, QRegularExpression::PatternOptions options = {})
{
    QRegularExpression expression(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

} // namespace pindra
