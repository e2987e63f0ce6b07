#pragma once

#include "core/BoardRules.h"
#include "core/StoredRecords.h"
#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pindra {

// A board: a named, coloured collection of clips. Without rules it is a
// manual board; with rules, a smart board.
struct ClipboardCollection {
    QUuid id = QUuid::createUuid();
    QString name;
    QString icon; // symbol name or one emoji
    QString colorHex; // six hex digits without "#"
    bool isLocked = false;
    bool keepsClips = true;
    QString note;
    bool showInPopup = false;
    std::optional<BoardRules> rules;
    // Members a newer version wrote, as one JSON object: written back unchanged.
    QByteArray unknownMembers;

    bool operator==(const ClipboardCollection&) const = default;
};

// One board as a JSON object, for files that embed boards.
void writeJson(JsonWriter& writer, const ClipboardCollection& board);
Result<ClipboardCollection> clipboardCollectionFromJson(const rapidjson::Value& object);

// The JSON array of boards of "collections.json" (and of a backup), compact.
QByteArray encodeClipboardCollections(const QList<ClipboardCollection>& boards);
// All or nothing: one board that fails to decode fails the whole list.
Result<QList<ClipboardCollection>> decodeClipboardCollections(const QByteArray& json);
// Record by record (core/StoredRecords.h): a bad flag is repaired to the
// value that keeps the board's clips safe (kept, locked), any other damage
// leaves that board out.
Result<json::RecordsRead<ClipboardCollection>> readClipboardCollections(const QByteArray& json);

} // namespace pindra
