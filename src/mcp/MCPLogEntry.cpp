/*
 * Turns activity log entries into JSON and back, with one table giving the stored name of an
 * outcome in both directions. Writing goes from encodeMCPLogEntries through writeJson to rawValue.
 * Reading has two ways in, a strict one for a whole list and one that goes record by record with a
 * repair step, and both decode a record with mcpLogEntryFromJson, so they accept the same shape.
 */
#include "mcp/MCPLogEntry.h"

#include <array>
#include <utility>

namespace pindra {

namespace {

using Outcome = MCPLogEntry::Outcome;

// These names are what the file holds: renaming one makes entries already written fail to decode.
// A new outcome needs a row here and a larger array size.
const std::array<std::pair<Outcome, const char*>, 6> kOutcomeNames{{
    {Outcome::allowed, "allowed"},
    {Outcome::allowedByGrant, "allowedByGrant"},
    {Outcome::denied, "denied"},
    {Outcome::timedOut, "timedOut"},
    {Outcome::blockedOff, "blockedOff"},
    {Outcome::failed, "failed"},
}};

} // namespace

QString rawValue(MCPLogEntry::Outcome outcome)
{
    for (const auto& [value, name] : kOutcomeNames) {
        if (value == outcome)
            return QLatin1String(name);
    }
    // Reached when an outcome has no row in the table; reading finds no outcome for the empty text
    // written then.
    return {};
}

std::optional<MCPLogEntry::Outcome> mcpLogOutcomeFromRawValue(const QString& raw)
{
    for (const auto& [value, name] : kOutcomeNames) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

void writeJson(JsonWriter& writer, const MCPLogEntry& entry)
{
    writer.StartObject();
    json::writeUuid(writer, "id", entry.id);
    json::writeDate(writer, "date", entry.date);
    json::writeText(writer, "client", entry.client);
    json::writeText(writer, "request", entry.request);
    json::writeText(writer, "outcome", rawValue(entry.outcome));
    json::writeInteger(writer, "clipCount", entry.clipCount);
    json::writeUnknownMembers(writer, entry.unknownMembers);
    writer.EndObject();
}

Result<MCPLogEntry> mcpLogEntryFromJson(const rapidjson::Value& object)
{
    if (!object.IsObject())
        return json::makeError(json::wrongType, QStringLiteral("expected an object"));
    // The reader remembers a failure, so the fields are read without a check after each, and the
    // entry is handed out only if ok() still holds at the end.
    JsonReader reader;
    MCPLogEntry entry;
    entry.id = reader.required<QUuid>(object, "id");
    entry.date = reader.required<Date>(object, "date");
    entry.client = reader.required<QString>(object, "client");
    entry.request = reader.required<QString>(object, "request");
    entry.outcome = reader.requiredEnum<Outcome>(object, "outcome", mcpLogOutcomeFromRawValue);
    entry.clipCount = reader.required<qint64>(object, "clipCount");
    if (entry.clipCount < 0)
        reader.failInvalid("clipCount", QStringLiteral("must not be negative"));
    if (!reader.ok())
        return reader.error();
    // Must list the same keys that writeJson writes itself; one left out here would be kept as
    // unknown too and written twice.
    entry.unknownMembers = json::unknownMembers(object, {"id", "date", "client", "request", "outcome", "clipCount"});
    return entry;
}

QByteArray encodeMCPLogEntries(const QList<MCPLogEntry>& entries)
{
    return json::encodeArray(entries, [](JsonWriter& writer, const MCPLogEntry& entry) { writeJson(writer, entry); });
}

Result<QList<MCPLogEntry>> decodeMCPLogEntries(const QByteArray& json)
{
    return json::decodeArray<MCPLogEntry>(json, mcpLogEntryFromJson);
}

Result<json::RecordsRead<MCPLogEntry>> readMCPLogEntries(const QByteArray& json, Date fileTime)
{
    return json::readRecords<MCPLogEntry>(
        json, mcpLogEntryFromJson, [fileTime](rapidjson::Value& record, json::Allocator& allocator) {
            // Runs in a statement of its own because || skips its right side once the left is
            // true: a repaired date would otherwise leave the count unrepaired.
            const bool counted = json::repairCount(record, "clipCount", &allocator);
            return json::repairTime(record, "date", allocator, fileTime, true) || counted;
        });
}

} // namespace pindra
