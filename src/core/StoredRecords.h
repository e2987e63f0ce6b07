#pragma once

#include "core/Json.h"
#include "platform/Date.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

// Stored lists are read record by record: a record that cannot be read costs
// itself, never its file. A wrong type or an impossible value is repaired
// where a safe value exists; otherwise the record is left out. Either way the
// record as it was is kept in a sealed file beside the store, so nothing the
// user had is lost to a reader that did not understand it.

namespace pindra {

class SecureStore;

namespace json {

using Allocator = rapidjson::Document::AllocatorType;

// The compact text of a value.
QByteArray valueText(const rapidjson::Value& value);

// What reading a stored list record by record found.
template <typename T> struct RecordsRead {
    QList<T> records;
    // Records of a kind this version does not know (a newer one's): kept out
    // of the list but written back unchanged.
    QList<QByteArray> carried;
    // Damaged records as they stood in the file, repaired or left out.
    QList<QByteArray> setAside;
    qsizetype repaired = 0;
    qsizetype leftOut() const { return setAside.size() - repaired; }
};

// Edits a copy of a record that failed to decode; true when it changed it.
using RecordRepair = std::function<bool(rapidjson::Value& record, Allocator& allocator)>;
// Whether a record is of a kind this version does not know.
using RecordKindCheck = std::function<bool(const rapidjson::Value& record)>;

// The document must be one array: only its syntax or its shape fails the
// whole read. `repair` and `unknownKind` may be empty.
template <typename T, typename Decode>
Result<RecordsRead<T>> readRecords(const rapidjson::Value& array, Decode&& decode, const RecordRepair& repair,
                                   const RecordKindCheck& unknownKind = {})
{
    if (!array.IsArray())
        return makeError(wrongType, QStringLiteral("expected an array"));
    RecordsRead<T> read;
    read.records.reserve(qsizetype(array.Size()));
    rapidjson::Document scratch;
    for (const rapidjson::Value& record : array.GetArray()) {
        if (unknownKind && record.IsObject() && unknownKind(record)) {
            read.carried.append(valueText(record));
            continue;
        }
        Result<T> decoded = decode(record);
        if (decoded.ok()) {
            read.records.append(std::move(decoded).value());
            continue;
        }
        read.setAside.append(valueText(record));
        if (!repair || !record.IsObject())
            continue;
        rapidjson::Value copy(record, scratch.GetAllocator());
        if (!repair(copy, scratch.GetAllocator()))
            continue;
        Result<T> repaired = decode(copy);
        if (repaired.ok()) {
            read.records.append(std::move(repaired).value());
            ++read.repaired;
        }
    }
    return read;
}

template <typename T, typename Decode>
Result<RecordsRead<T>> readRecords(const QByteArray& json, Decode&& decode, const RecordRepair& repair,
                                   const RecordKindCheck& unknownKind = {})
{
    rapidjson::Document document;
    if (Status parsed = parse(document, json); !parsed)
        return parsed.error();
    return readRecords<T>(document, std::forward<Decode>(decode), repair, unknownKind);
}

// The members of `record` whose names are not in `known` (a newer version's),
// as one compact JSON object; empty when there are none.
QByteArray unknownMembers(const rapidjson::Value& record, std::initializer_list<std::string_view> known);
// Writes such members back into the object being written.
void writeUnknownMembers(JsonWriter& writer, const QByteArray& members);

// Repairs of one member of a record; each returns true when it changed it.
// A count that is not a whole number of zero or more becomes its integer
// (1.5 and "3" give 1 and 3), or 0 when it has none (-5, 1e300, "x"); a
// missing one becomes 0 when an allocator to add it is given.
bool repairCount(rapidjson::Value& record, std::string_view key, Allocator* addIfMissing = nullptr);
// A flag that is not true or false becomes false; a missing one too when
// `required`.
bool repairFlag(rapidjson::Value& record, std::string_view key, Allocator& allocator, bool required = false);
// A time that is not a date in range (or a missing one, when `required`)
// becomes `fallback`; without a fallback a bad one is dropped.
bool repairTime(rapidjson::Value& record, std::string_view key, Allocator& allocator, std::optional<Date> fallback,
                bool required = false);
// An optional member of the wrong type (not text) is dropped.
bool dropUnlessText(rapidjson::Value& record, std::string_view key);

} // namespace json

// The sealed file beside a store that keeps its set-aside records:
// "<store>.set-aside-records". Records are added once each however often
// they are met (a backup copy may hold them again); the count not yet told
// to the user stays until told.
class RecordSetAside {
public:
    static QString pathFor(const QString& storePath);

    // Adds `records` (each once) and counts those new as not yet told.
    static Status keep(SecureStore& store, const QString& storePath, const QList<QByteArray>& records, Date now);
    // Every record kept for the store, oldest first; none when the file is
    // missing or cannot be read.
    static QList<QByteArray> records(SecureStore& store, const QString& storePath);
    static qsizetype untold(SecureStore& store, const QString& storePath);
    static void markTold(SecureStore& store, const QString& storePath);
    static void remove(const QString& storePath);
};

} // namespace pindra
