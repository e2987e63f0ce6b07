/*
 * Converts snippets to JSON and back, one record at a time or as a list. writeJson() and
 * snippetFromJson() must agree on keys and types, since the list functions pass them to the shared
 * JSON helpers for each record. Keys this code does not know travel in unknownMembers, so reading
 * and then writing a snippet keeps them.
 */
#include "snippets/Snippet.h"

#include "core/Json.h"

namespace pindra {

void writeJson(JsonWriter& writer, const Snippet& snippet)
{
    writer.StartObject();
    json::writeUuid(writer, "id", snippet.id);
    json::writeText(writer, "name", snippet.name);
    json::writeText(writer, "abbreviation", snippet.abbreviation);
    json::writeText(writer, "content", snippet.content);
    json::writeBool(writer, "isEnabled", snippet.isEnabled);
    json::writeDate(writer, "createdAt", snippet.createdAt);
    if (snippet.lastUsedAt)
        json::writeDate(writer, "lastUsedAt", *snippet.lastUsedAt);
    json::writeInteger(writer, "useCount", snippet.useCount);
    json::writeUnknownMembers(writer, snippet.unknownMembers);
    writer.EndObject();
}

Result<Snippet> snippetFromJson(const rapidjson::Value& object)
{
    if (!object.IsObject())
        return json::makeError(json::wrongType, QStringLiteral("expected an object"));
    // The fields are read one after another without a check in between; the reader is asked once
    // at the end, so a partly filled snippet is not returned.
    JsonReader reader;
    Snippet snippet;
    snippet.id = reader.required<QUuid>(object, "id");
    snippet.name = reader.required<QString>(object, "name");
    snippet.abbreviation = reader.required<QString>(object, "abbreviation");
    snippet.content = reader.required<QString>(object, "content");
    snippet.isEnabled = reader.required<bool>(object, "isEnabled");
    snippet.createdAt = reader.required<Date>(object, "createdAt");
    snippet.lastUsedAt = reader.optional<Date>(object, "lastUsedAt");
    snippet.useCount = reader.required<qint64>(object, "useCount");
    // The type check alone would let -1 through, so the range is tested separately.
    if (snippet.useCount < 0)
        reader.failInvalid("useCount", QStringLiteral("must not be negative"));
    if (!reader.ok())
        return reader.error();
    // This list must name every key read above. A known key missing from it would be kept as
    // unknown and then written a second time by writeJson().
    snippet.unknownMembers = json::unknownMembers(
        object, {"id", "name", "abbreviation", "content", "isEnabled", "createdAt", "lastUsedAt", "useCount"});
    return snippet;
}

QByteArray encodeSnippets(const QList<Snippet>& snippets)
{
    return json::encodeArray(snippets, [](JsonWriter& writer, const Snippet& snippet) { writeJson(writer, snippet); });
}

Result<QList<Snippet>> decodeSnippets(const QByteArray& json)
{
    return json::decodeArray<Snippet>(json, snippetFromJson);
}

Result<json::RecordsRead<Snippet>> readSnippets(const QByteArray& json, Date fileTime)
{
    return json::readRecords<Snippet>(
        json, snippetFromJson, [fileTime](rapidjson::Value& record, json::Allocator& allocator) {
            bool changed = json::repairCount(record, "useCount", &allocator);
            // Each repair stands to the left of "||" so that it runs even when an earlier one has
            // already changed the record; the other way round it would be skipped.
            changed = json::repairFlag(record, "isEnabled", allocator, true) || changed;
            changed = json::repairTime(record, "createdAt", allocator, fileTime, true) || changed;
            // No substitute time is given, because snippetFromJson() accepts a record without
            // "lastUsedAt".
            changed = json::repairTime(record, "lastUsedAt", allocator, std::nullopt) || changed;
            return changed;
        });
}

} // namespace pindra
