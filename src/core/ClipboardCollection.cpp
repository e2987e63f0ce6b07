/*
 * Turns boards into JSON and back, one object per board. Writing emits the known keys in a fixed
 * order and then the members kept from a newer version; reading takes the known keys by name and
 * gathers the rest. The strict decoder takes a whole list or fails it, while the tolerant one
 * passes the repair step along, which mends flags and drops a bad note before a record is decoded
 * again.
 */
#include "core/ClipboardCollection.h"

namespace pindra {

void writeJson(JsonWriter& writer, const ClipboardCollection& board)
{
    writer.StartObject();
    json::writeUuid(writer, "id", board.id);
    json::writeText(writer, "name", board.name);
    json::writeText(writer, "icon", board.icon);
    json::writeText(writer, "colorHex", board.colorHex);
    json::writeBool(writer, "isLocked", board.isLocked);
    json::writeBool(writer, "keepsClips", board.keepsClips);
    json::writeText(writer, "note", board.note);
    json::writeBool(writer, "showInPopup", board.showInPopup);
    if (board.rules) {
        json::writeKey(writer, "rules");
        writeJson(writer, *board.rules);
    }
    json::writeUnknownMembers(writer, board.unknownMembers);
    writer.EndObject();
}

Result<ClipboardCollection> clipboardCollectionFromJson(const rapidjson::Value& object)
{
    if (!object.IsObject())
        return json::makeError(json::wrongType, QStringLiteral("expected an object"));
    JsonReader reader;
    ClipboardCollection board;
    board.id = reader.required<QUuid>(object, "id");
    board.name = reader.required<QString>(object, "name");
    board.icon = reader.required<QString>(object, "icon");
    board.colorHex = reader.required<QString>(object, "colorHex");
    // Keys that may be absent: such a board counts as unlocked, keeps its clips, has an empty note
    // and stays out of the popup.
    board.isLocked = reader.optional<bool>(object, "isLocked").value_or(false);
    board.keepsClips = reader.optional<bool>(object, "keepsClips").value_or(true);
    board.note = reader.optional<QString>(object, "note").value_or(QString());
    board.showInPopup = reader.optional<bool>(object, "showInPopup").value_or(false);
    board.rules = reader.optionalWith<BoardRules>(object, "rules", boardRulesFromJson);
    if (!reader.ok())
        return reader.error();
    // Every key read above must be listed here. One left out would be kept as unknown and written
    // a second time after its own member.
    board.unknownMembers = json::unknownMembers(
        object, {"id", "name", "icon", "colorHex", "isLocked", "keepsClips", "note", "showInPopup", "rules"});
    return board;
}

QByteArray encodeClipboardCollections(const QList<ClipboardCollection>& boards)
{
    return json::encodeArray(boards,
                             [](JsonWriter& writer, const ClipboardCollection& board) { writeJson(writer, board); });
}

Result<QList<ClipboardCollection>> decodeClipboardCollections(const QByteArray& json)
{
    return json::decodeArray<ClipboardCollection>(json, clipboardCollectionFromJson);
}

namespace {

bool repairBoard(rapidjson::Value& record, json::Allocator& allocator)
{
    bool changed = false;
    // What keeps a board's clips safe is the safe value of these flags.
    for (const char* flag : {"keepsClips", "isLocked"}) {
        // A flag of the wrong type, such as "isLocked": 1, is replaced by true; an absent one is
        // left to the decoder's defaults.
        if (const rapidjson::Value* value = JsonReader::member(record, flag); value && !value->IsBool()) {
            record.RemoveMember(flag);
            record.AddMember(rapidjson::Value(flag, allocator), rapidjson::Value(true), allocator);
            changed = true;
        }
    }
    // The repair stands left of || so that it runs even when an earlier one has already changed
    // the record.
    changed = json::repairFlag(record, "showInPopup", allocator) || changed;
    changed = json::dropUnlessText(record, "note") || changed;
    return changed;
}

} // namespace

Result<json::RecordsRead<ClipboardCollection>> readClipboardCollections(const QByteArray& json)
{
    return json::readRecords<ClipboardCollection>(json, clipboardCollectionFromJson, repairBoard);
}

} // namespace pindra
