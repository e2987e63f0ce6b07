/*
 * Repairs damaged members of stored JSON records, carries members the program does not know
 * through a load and save, and keeps damaged records in an encrypted file beside the store. The
 * repair functions change a parsed record in place and return whether they changed it.
 * RecordSetAside works on whole files: each operation reads and decrypts the file, and those that
 * change its contents encrypt and replace it. Its file holds the records as JSON text plus a count
 * of those not yet reported, which keep raises and markTold resets.
 */
#include "core/StoredRecords.h"

#include "core/SecureStore.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pindra {

namespace json {

QByteArray valueText(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    value.Accept(writer);
    return toByteArray(buffer);
}

// For {"id":1,"x":2} with "id" known the result is {"x":2}. It is empty, not "{}", when nothing is
// left over, and writeUnknownMembers takes that as nothing to write.
QByteArray unknownMembers(const rapidjson::Value& record, std::initializer_list<std::string_view> known)
{
    if (!record.IsObject())
        return {};
    rapidjson::Document unknown(rapidjson::kObjectType);
    for (const auto& member : record.GetObject()) {
        if (std::any_of(known.begin(), known.end(), [&](std::string_view key) { return keyEquals(member.name, key); }))
            continue;
        // Deep copies made with the new document's allocator. AddMember moves its arguments, and
        // the source record is const and must stay whole.
        rapidjson::Value name(member.name, unknown.GetAllocator());
        rapidjson::Value value(member.value, unknown.GetAllocator());
        unknown.AddMember(name, value, unknown.GetAllocator());
    }
    return unknown.MemberCount() > 0 ? valueText(unknown) : QByteArray();
}

// Needs a writer inside an open object, since it emits bare key and value pairs without braces.
// Text that does not parse to an object adds nothing, so the surrounding output stays well formed.
void writeUnknownMembers(JsonWriter& writer, const QByteArray& members)
{
    if (members.isEmpty())
        return;
    rapidjson::Document document;
    if (!parse(document, members).ok() || !document.IsObject())
        return;
    for (const auto& member : document.GetObject()) {
        writer.Key(member.name.GetString(), member.name.GetStringLength());
        member.value.Accept(writer);
    }
}

namespace {

// The pointer leads into the record, so adding or erasing members can invalidate it. The repairs
// below therefore do not use it after dropMember or addMember.
rapidjson::Value* memberOf(rapidjson::Value& record, std::string_view key)
{
    if (!record.IsObject())
        return nullptr;
    // The last of repeated keys is the one a decoder reads.
    rapidjson::Value* found = nullptr;
    for (auto& member : record.GetObject()) {
        if (keyEquals(member.name, key))
            found = &member.value;
    }
    return found;
}

// Removes each repeat of the key, as an earlier one would otherwise come to light as the value.
// The record must be an object. EraseMember returns the next position, so the iterator advances
// only when nothing was erased.
void dropMember(rapidjson::Value& record, std::string_view key)
{
    for (auto it = record.MemberBegin(); it != record.MemberEnd();) {
        if (keyEquals(it->name, key))
            it = record.EraseMember(it);
        else
            ++it;
    }
}

// The key is copied, so it need not outlive the call. The allocator has to be the one of the
// document that owns the record.
void addMember(rapidjson::Value& record, std::string_view key, rapidjson::Value value, Allocator& allocator)
{
    rapidjson::Value name(key.data(), rapidjson::SizeType(key.size()), allocator);
    record.AddMember(name, value, allocator);
}

std::optional<double> numberOf(const rapidjson::Value& value)
{
    if (value.IsInt64())
        return double(value.GetInt64());
    if (value.IsNumber())
        return value.GetDouble();
    return std::nullopt;
}

} // namespace

// Missing and null counts are left alone unless an allocator is given, and then become 0.
// Otherwise 3.7 becomes 3, the string " 12 " becomes 12, and -2, "12.5" or true become 0.
bool repairCount(rapidjson::Value& record, std::string_view key, Allocator* addIfMissing)
{
    rapidjson::Value* value = memberOf(record, key);
    if (!value || value->IsNull()) {
        if (!addIfMissing || !record.IsObject())
            return false;
        // A null member is still there under this key; adding without dropping it would leave the
        // key twice.
        dropMember(record, key);
        addMember(record, key, rapidjson::Value(0), *addIfMissing);
        return true;
    }
    if (value->IsInt64() && value->GetInt64() >= 0)
        return false;
    std::optional<double> number = numberOf(*value);
    if (value->IsString()) {
        bool ok = false;
        const qint64 parsed
            = QString::fromUtf8(value->GetString(), qsizetype(value->GetStringLength())).trimmed().toLongLong(&ok);
        number = ok ? std::optional<double>(double(parsed)) : std::nullopt;
    }
    // The range is checked before the cast, because converting a NaN or an out-of-range double to
    // an integer is undefined. Non-negative 64-bit integers have already returned above, so the
    // limit does not touch them.
    qint64 count = 0;
    // Beyond 2^53 a double is no count anyone made.
    if (number && std::isfinite(*number) && *number >= 0 && *number <= 9007199254740992.0)
        count = qint64(std::trunc(*number));
    value->SetInt64(count);
    return true;
}

// A value that is present but not a boolean becomes false, even 1 or "true". Null is accepted
// unless the flag is required; a missing flag is added only if required.
bool repairFlag(rapidjson::Value& record, std::string_view key, Allocator& allocator, bool required)
{
    rapidjson::Value* value = memberOf(record, key);
    if (!value) {
        if (!required)
            return false;
        addMember(record, key, rapidjson::Value(false), allocator);
        return true;
    }
    if (value->IsBool() || (value->IsNull() && !required))
        return false;
    value->SetBool(false);
    return true;
}

// A time that dateValue accepts stays as it is. A bad one takes the fallback, or is removed when
// there is none, even if required. A missing or null one is filled in only when it is required and
// a fallback exists.
bool repairTime(rapidjson::Value& record, std::string_view key, Allocator& allocator, std::optional<Date> fallback,
                bool required)
{
    rapidjson::Value* value = memberOf(record, key);
    if (!value || value->IsNull()) {
        if (!required || !fallback)
            return false;
        dropMember(record, key);
        addMember(record, key, rapidjson::Value(fallback->referenceSeconds()), allocator);
        return true;
    }
    const std::optional<double> number = numberOf(*value);
    if (number && dateValue(*number))
        return false;
    if (!fallback) {
        dropMember(record, key);
        return true;
    }
    value->SetDouble(fallback->referenceSeconds());
    return true;
}

// The last repeat decides, but dropping removes all of them, including an earlier one that was
// text.
bool dropUnlessText(rapidjson::Value& record, std::string_view key)
{
    rapidjson::Value* value = memberOf(record, key);
    if (!value || value->IsNull() || value->IsString())
        return false;
    dropMember(record, key);
    return true;
}

} // namespace json

namespace {

// `records` holds each damaged record as JSON text, and `untold` counts those added since the last
// markTold.
struct SetAsideFile {
    qint64 untold = 0;
    QList<QByteArray> records;
};

// Missing, undecryptable and malformed files all give nullopt; keep separates the first case from
// the others by asking whether the file exists.
std::optional<SetAsideFile> readSetAside(SecureStore& store, const QString& path)
{
    auto sealed = readFileContents(path);
    if (!sealed)
        return std::nullopt;
    auto plain = store.decrypt(*sealed);
    if (!plain)
        return std::nullopt;
    rapidjson::Document document;
    if (!json::parse(document, *plain) || !document.IsObject())
        return std::nullopt;
    SetAsideFile file;
    JsonReader reader;
    // An absent count reads as 0 and a negative one is raised to 0.
    file.untold = std::max<qint64>(0, reader.optional<qint64>(document, "untold").value_or(0));
    if (const rapidjson::Value* records = JsonReader::member(document, "records"); records && records->IsArray()) {
        for (const rapidjson::Value& record : records->GetArray())
            file.records.append(json::valueText(record));
    }
    return file;
}

Status writeSetAside(SecureStore& store, const QString& path, const SetAsideFile& file)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    json::writeInteger(writer, "untold", file.untold);
    json::writeKey(writer, "records");
    writer.StartArray();
    // RawValue writes the bytes without checking them, so each record must be one complete JSON
    // value or the whole file becomes unreadable.
    for (const QByteArray& record : file.records)
        writer.RawValue(record.constData(), size_t(record.size()), rapidjson::kObjectType);
    writer.EndArray();
    writer.EndObject();
    auto sealed = store.encrypt(json::toByteArray(buffer));
    if (!sealed)
        return sealed.error();
    // Encryption has succeeded by now, so a failure there leaves the previous file untouched. The
    // mode lets only the owner read and write.
    return writeFileAtomically(path, *sealed, 0600);
}

} // namespace

// "history.json" gives "history.json.set-aside-records", in the same folder as the store.
QString RecordSetAside::pathFor(const QString& storePath)
{
    return storePath + QStringLiteral(".set-aside-records");
}

Status RecordSetAside::keep(SecureStore& store, const QString& storePath, const QList<QByteArray>& records, Date now)
{
    if (records.isEmpty())
        return {};
    const QString path = pathFor(storePath);
    std::optional<SetAsideFile> file = readSetAside(store, path);
    if (!file) {
        // One that cannot be opened is kept aside itself, never written over.
        if (QFile::exists(path)) {
            // If the unreadable file cannot be moved away, keep gives up before writing, so its
            // contents survive.
            if (auto aside = setFileAside(path, now); !aside)
                return aside.error();
        }
        file.emplace();
    }
    // Compared byte for byte, so the same record with other spacing or member order counts as new.
    // With A in the file and none untold, keeping A, B and B leaves A and B with one untold; the
    // set grows in the loop to catch repeats within the argument.
    QSet<QByteArray> known(file->records.cbegin(), file->records.cend());
    for (const QByteArray& record : records) {
        if (known.contains(record))
            continue;
        known.insert(record);
        file->records.append(record);
        ++file->untold;
    }
    Status written = writeSetAside(store, path, *file);
    if (!written)
        logError(QStringLiteral("Keeping damaged records failed"), written.error());
    return written;
}

// An unreadable file gives an empty list, the same as no file.
QList<QByteArray> RecordSetAside::records(SecureStore& store, const QString& storePath)
{
    std::optional<SetAsideFile> file = readSetAside(store, pathFor(storePath));
    return file ? file->records : QList<QByteArray>();
}

qsizetype RecordSetAside::untold(SecureStore& store, const QString& storePath)
{
    std::optional<SetAsideFile> file = readSetAside(store, pathFor(storePath));
    return file ? qsizetype(file->untold) : 0;
}

// Resets only the count; the records stay for later retrieval. A count already at 0 saves the
// rewrite.
void RecordSetAside::markTold(SecureStore& store, const QString& storePath)
{
    const QString path = pathFor(storePath);
    std::optional<SetAsideFile> file = readSetAside(store, path);
    if (!file || file->untold == 0)
        return;
    file->untold = 0;
    if (Status written = writeSetAside(store, path, *file); !written)
        logError(QStringLiteral("Keeping damaged records failed"), written.error());
}

void RecordSetAside::remove(const QString& storePath)
{
    QFile::remove(pathFor(storePath));
}

} // namespace pindra
