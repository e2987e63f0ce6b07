/*
 * Turns the data of the stores into one JSON object and back. For a backup, makeBackupPayload
 * copies the stores into a BackupPayload and encode writes it out; for a restore, decode reads the
 * bytes and applyBackupPayload merges the result. The two reading steps differ in strictness:
 * decode rejects the whole document when a required key is missing or has the wrong type, while
 * clips, boards, snippets and rules pass through it as opaque bytes. They are read only in
 * applyBackupPayload, where one unreadable list does not stop the others.
 */
#include "backup/BackupPayload.h"

#include "backup/BackupJson.h"
#include "core/ClipboardManager.h"
#include "core/Json.h"
#include "platform/JsonWriting.h"
#include "paste/AppRuleStore.h"
#include "paste/AppRules.h"
#include "snippets/Snippet.h"
#include "snippets/SnippetStore.h"

#include <QSet>

#include <optional>

namespace pindra {

QByteArray BackupPayload::encode() const
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    json::writeInteger(writer, "version", version);
    json::writeDate(writer, "createdAt", createdAt);
    json::writeBytes(writer, "history", history);
    json::writeBytes(writer, "collections", collections);
    json::writeBytes(writer, "snippets", snippets);
    json::writeBytes(writer, "appRules", appRules);
    json::writeKey(writer, "excludedBundleIDs");
    writer.StartArray();
    for (const QString& id : excludedBundleIDs)
        json::writeText(writer, id);
    writer.EndArray();
    json::writeKey(writer, "settings");
    writer.StartObject();
    for (const auto& [key, value] : settings) {
        // A key read from a backup may hold any character.
        const QByteArray name = key.toUtf8();
        // Written with its length, so a NUL inside the name is not taken for its end.
        json::writeString(writer, name.constData(), size_t(name.size()));
        writer.Int64(value);
    }
    writer.EndObject();
    writer.EndObject();
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

Result<BackupPayload> BackupPayload::decode(const QByteArray& bytes)
{
    rapidjson::Document document;
    if (Status parsed = backupjson::parseObject(document, bytes); !parsed)
        return parsed.error();

    // The reader remembers a failed read, so the fields can be read in a row and checked once with
    // ok() before any of them is used.
    json::JsonReader reader;
    BackupPayload payload;
    payload.version = reader.required<qint64>(document, "version");
    payload.createdAt = reader.required<Date>(document, "createdAt");
    payload.history = reader.required<QByteArray>(document, "history");
    payload.collections = reader.required<QByteArray>(document, "collections");
    payload.snippets = reader.required<QByteArray>(document, "snippets");
    payload.appRules = reader.required<QByteArray>(document, "appRules");
    payload.excludedBundleIDs = reader.requiredList<QString>(
        document, "excludedBundleIDs", [](const rapidjson::Value& value) -> Result<QString> {
            if (!value.IsString())
                return json::makeError(json::wrongType, QStringLiteral("expected a string"));
            return QString::fromUtf8(value.GetString(), qsizetype(value.GetStringLength()));
        });
    if (!reader.ok())
        return reader.error();

    // Read by hand because the names inside are not fixed: each name and number is kept, known or
    // not, and applyBackupPayload picks out those it understands.
    const rapidjson::Value* settings = json::JsonReader::member(document, "settings");
    if (!settings)
        return json::keyError(json::missingKey, "settings", QStringLiteral("required key is missing or null"));
    if (!settings->IsObject())
        return json::keyError(json::wrongType, "settings", QStringLiteral("expected an object"));
    for (auto member = settings->MemberBegin(); member != settings->MemberEnd(); ++member) {
        const std::string_view key = json::stringView(member->name);
        const std::optional<qint64> value = reader.read<qint64>(member->value, key);
        if (!reader.ok())
            return reader.error();
        // A read can end without an error and still give no value. That is refused too, so the
        // optional is never dereferenced empty below.
        if (!value)
            return json::keyError(json::wrongType, key, QStringLiteral("expected a number"));
        // Appended without a search for duplicates: {"historyLimit":100,"historyLimit":500} gives
        // two entries, and applyBackupPayload lets the later one, 500, win.
        payload.settings.append({QString::fromUtf8(key.data(), qsizetype(key.size())), *value});
    }
    return payload;
}

BackupPayload makeBackupPayload(const BackupStores& stores, Date now)
{
    BackupPayload payload;
    payload.version = 1;
    payload.createdAt = now;
    if (ClipboardManager* history = stores.history) {
        QList<ClipboardItem> kept;
        kept.reserve(history->items().size());
        for (const ClipboardItem& item : history->items()) {
            // CloudBackup::backUpNow counts clips with this same test for its status text, so the
            // two must change together.
            if (!item.isDeleted)
                kept.append(item);
        }
        payload.history = encodeClipboardItems(kept);
        payload.collections = encodeClipboardCollections(history->collections());
        const QSet<QString>& excluded = history->excludedBundleIDs();
        payload.excludedBundleIDs = QStringList(excluded.begin(), excluded.end());
        // A QSet has no fixed order; sorting makes the same set give the same list in each backup.
        payload.excludedBundleIDs.sort();
        payload.settings = {{BackupPayload::kHistoryLimit, history->historyLimit()},
                            {BackupPayload::kHistoryDays, history->historyDays()},
                            {BackupPayload::kOneTimeCodeMinutes, history->oneTimeCodeMinutes()},
                            {BackupPayload::kAutoPurgeMinutes, history->autoPurgeMinutes()}};
    } else {
        // "[]" is a valid empty list, which empty bytes would not be. The excluded applications
        // and the settings simply stay empty here.
        payload.history = payload.collections = QByteArrayLiteral("[]");
    }
    // A store that is absent is encoded as an empty list, so the payload has the same shape
    // whichever stores exist.
    payload.snippets = encodeSnippets(stores.snippets ? stores.snippets->snippets() : QList<Snippet>());
    payload.appRules = encodeAppRules(stores.rules ? stores.rules->rules() : QList<AppRule>());
    return payload;
}

qint64 applyBackupPayload(const BackupPayload& payload, const BackupStores& stores)
{
    ClipboardManager* history = stores.history;
    // Without a history nothing is merged, not even the snippets and rules.
    if (!history)
        return 0;

    // Record by record: a damaged clip or board costs itself. What could
    // not be read (or is of a kind this version does not know) is kept
    // beside the stores, as damage found in their own files is.
    auto items = readClipboardItems(payload.history, payload.createdAt);
    auto boards = readClipboardCollections(payload.collections);
    // When a whole list cannot be read, its result is empty and empty lists are passed on below,
    // so the rest of the backup is still merged.
    QList<QByteArray> clipsAside;
    if (items)
        clipsAside = items->setAside + items->carried;
    history->keepDamagedRecords(clipsAside, boards ? boards->setAside : QList<QByteArray>());
    const qint64 added = history->mergeBackup(items ? items->records : QList<ClipboardItem>(),
                                              boards ? boards->records : QList<ClipboardCollection>());

    // Snippets and rules are optional extras: a store that is absent or a list that cannot be read
    // is skipped without an error, and what they add is not part of the returned count.
    if (stores.snippets) {
        if (const auto snippets = readSnippets(payload.snippets, payload.createdAt))
            stores.snippets->importSnippets(snippets->records);
    }
    if (stores.rules) {
        if (const Result<QList<AppRule>> rules = decodeAppRules(payload.appRules))
            stores.rules->mergeRules(*rules);
    }

    // The setter takes the whole set, so the union is built on a copy: local {a, b} and backup {b,
    // c} give {a, b, c}. Passing only the backup's list would drop a.
    QSet<QString> excluded = history->excludedBundleIDs();
    for (const QString& id : payload.excludedBundleIDs)
        excluded.insert(id);
    history->setExcludedBundleIDs(std::move(excluded));

    // An empty optional means the backup has no such setting, which keeps that case apart from a
    // stored 0. Names that match none of the four are passed over.
    std::optional<qint64> limit, days, oneTimeCode, autoPurge;
    for (const auto& [key, value] : payload.settings) {
        if (key == BackupPayload::kHistoryLimit)
            limit = value;
        else if (key == BackupPayload::kHistoryDays)
            days = value;
        else if (key == BackupPayload::kOneTimeCodeMinutes)
            oneTimeCode = value;
        else if (key == BackupPayload::kAutoPurgeMinutes)
            autoPurge = value;
    }
    history->takeRestoredHistorySettings(limit, days, oneTimeCode, autoPurge);
    return added;
}

} // namespace pindra
