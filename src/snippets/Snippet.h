#pragma once

#include "core/StoredRecords.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <optional>

namespace pindra {

// A named text with the abbreviation that expands into it. A snippet made
// without explicit values gets a fresh id and is created now.
struct Snippet {
    QUuid id = QUuid::createUuid();
    QString name;
    QString abbreviation;
    QString content;
    bool isEnabled = true;
    Date createdAt = SystemClock::instance().now();
    std::optional<Date> lastUsedAt;
    qint64 useCount = 0;
    // Members a newer version wrote, as one JSON object: written back unchanged.
    QByteArray unknownMembers;

    bool operator==(const Snippet&) const = default;
};

// Keys in field order; "lastUsedAt" is left out when absent.
void writeJson(rapidjson::Writer<rapidjson::StringBuffer>& writer, const Snippet& snippet);
// Strict: every key but "lastUsedAt" must be there with its JSON type.
Result<Snippet> snippetFromJson(const rapidjson::Value& object);

QByteArray encodeSnippets(const QList<Snippet>& snippets);
// All or nothing: one snippet that fails to decode fails the whole list.
Result<QList<Snippet>> decodeSnippets(const QByteArray& json);
// Record by record (core/StoredRecords.h): a bad flag, count or time is
// repaired (a missing creation time becomes `fileTime`), any other damage
// leaves that snippet out.
Result<json::RecordsRead<Snippet>> readSnippets(const QByteArray& json, Date fileTime);

} // namespace pindra
