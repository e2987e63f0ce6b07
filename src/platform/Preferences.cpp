/*
 * Reads settings with a strict type check. Each reader fetches the QVariant through the virtual
 * value(), branches on its metatype id and returns none for a type it does not accept, so an
 * absent key (an invalid QVariant) and a wrongly typed one look the same to the caller. The
 * integer and Boolean readers share storedInteger() for the range check.
 */
#include "platform/Preferences.h"

#include <cmath>
#include <limits>

namespace pindra {

namespace {

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isFloatingType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// An integer-typed value that fits in qint64.
std::optional<qint64> storedInteger(const QVariant& value)
{
    const int typeId = value.metaType().id();
    if (!isIntegerType(typeId))
        return std::nullopt;
    // Only the unsigned types of up to 64 bits can exceed qint64, so they are compared while still
    // unsigned: 9223372036854775807 passes, 9223372036854775808 gives none.
    if (typeId == QMetaType::ULongLong || typeId == QMetaType::ULong) {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    return value.toLongLong();
}

} // namespace

std::optional<qint64> Preferences::integer(const QString& key) const
{
    const QVariant stored = value(key);
    const int typeId = stored.metaType().id();
    if (typeId == QMetaType::Bool)
        return stored.toBool() ? 1 : 0;
    if (isFloatingType(typeId)) {
        // The truncation test turns away fractions and NaN, which never equals itself, and the
        // bounds turn away infinities: 3.0 reads as 3, 3.5 as none. All of it must precede the
        // cast, which is undefined for a double out of range.
        const double number = stored.toDouble();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (std::trunc(number) != number || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(number);
    }
    return storedInteger(stored);
}

std::optional<double> Preferences::floating(const QString& key) const
{
    const QVariant stored = value(key);
    const int typeId = stored.metaType().id();
    if (typeId == QMetaType::Bool)
        return stored.toBool() ? 1.0 : 0.0;
    if (isFloatingType(typeId))
        return stored.toDouble();
    if (isIntegerType(typeId))
        return typeId == QMetaType::ULongLong || typeId == QMetaType::ULong ? double(stored.toULongLong())
                                                                            : double(stored.toLongLong());
    return std::nullopt;
}

std::optional<bool> Preferences::boolean(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.metaType().id() == QMetaType::Bool)
        return stored.toBool();
    // Using storedInteger() instead of integer() keeps floating-point values out: a stored 1.0
    // gives none here, though integer() reads it as 1. An empty optional equals neither 0 nor 1,
    // so it is not dereferenced below.
    const std::optional<qint64> number = storedInteger(stored);
    if (number == 0 || number == 1)
        return *number == 1;
    return std::nullopt;
}

std::optional<QString> Preferences::text(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

std::optional<QByteArray> Preferences::bytes(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.metaType().id() != QMetaType::QByteArray)
        return std::nullopt;
    return stored.toByteArray();
}

std::optional<QStringList> Preferences::textArray(const QString& key) const
{
    const QVariant stored = value(key);
    const int typeId = stored.metaType().id();
    if (typeId == QMetaType::QStringList)
        return stored.toStringList();
    if (typeId != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    // One element of another type rejects the whole list; an empty list gives an empty
    // QStringList, not none.
    for (const QVariant& element : stored.toList()) {
        if (element.metaType().id() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

} // namespace pindra
