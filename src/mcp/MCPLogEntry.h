#pragma once

#include "core/Json.h"
#include "core/StoredRecords.h"
#include "platform/Date.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pindra {

// One tool call of an AI application as the activity log keeps it.
struct MCPLogEntry {
    enum class Outcome { allowed, allowedByGrant, denied, timedOut, blockedOff, failed };

    QUuid id = QUuid::createUuid();
    Date date;
    QString client;
    QString request;
    Outcome outcome = Outcome::allowed;
    qint64 clipCount = 0;
    // Members a newer version wrote, as one JSON object: written back unchanged.
    QByteArray unknownMembers;

    bool operator==(const MCPLogEntry&) const = default;

    // The tool ran and succeeded.
    static bool wasAllowed(Outcome outcome)
    {
        return outcome == Outcome::allowed || outcome == Outcome::allowedByGrant;
    }
};

QString rawValue(MCPLogEntry::Outcome outcome);
// Exact, case-sensitive; none for any other text.
std::optional<MCPLogEntry::Outcome> mcpLogOutcomeFromRawValue(const QString& raw);

void writeJson(JsonWriter& writer, const MCPLogEntry& entry);
// Every one of the six keys is required.
Result<MCPLogEntry> mcpLogEntryFromJson(const rapidjson::Value& object);

// The JSON array of "ai-activity.json", in list order.
QByteArray encodeMCPLogEntries(const QList<MCPLogEntry>& entries);
// All or nothing: one entry that fails to decode fails the whole list.
Result<QList<MCPLogEntry>> decodeMCPLogEntries(const QByteArray& json);
// Record by record (core/StoredRecords.h): a bad count or time is repaired (a
// missing time becomes `fileTime`), any other damage leaves that entry out.
Result<json::RecordsRead<MCPLogEntry>> readMCPLogEntries(const QByteArray& json, Date fileTime);

} // namespace pindra
