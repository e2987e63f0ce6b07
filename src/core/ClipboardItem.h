#pragma once

#include "core/ClipText.h"
#include "core/Json.h"
#include "core/SharedOptional.h"
#include "core/StoredRecords.h"
#include "platform/Date.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

namespace pindra {

// The kind of a clip.
enum class ClipboardType : quint8 { text, image, color, link, code, file };

QString rawValue(ClipboardType type);
// Exact, case-sensitive; none for any other text.
std::optional<ClipboardType> clipboardTypeFromRawValue(const QString& raw);
// The kind as a group of clips is named to the user: "Text", "Images", …
QString clipboardTypePluralName(ClipboardType type);
// One clip of the kind: "Text", "Image", "Color", "Link", "Code", "File".
QString clipboardTypeSingularName(ClipboardType type);
constexpr std::array<ClipboardType, 6> allClipboardTypes{ClipboardType::text,  ClipboardType::image,
                                                         ClipboardType::color, ClipboardType::link,
                                                         ClipboardType::code,  ClipboardType::file};

// A user tag on a clip.
struct ClipTag {
    ClipTag() = default;
    ClipTag(QUuid id_, QString name_, QString colorHex_)
        : id(id_)
        , name(std::move(name_))
        , colorHex(std::move(colorHex_))
    {
    }

    QUuid id = QUuid::createUuid();
    QString name;
    QString colorHex; // hex digits without "#"
    // Members a newer version wrote, as one JSON object: written back
    // unchanged. One pointer, as most tags have none.
    OptionalBytes unknownMembers;

    bool operator==(const ClipTag&) const = default;
};
size_t qHash(const ClipTag& tag, size_t seed = 0);

} // namespace pindra

// Every member of a tag and of a clip (Qt texts and containers, optionals of
// them, plain values) can be moved in memory as bytes, so the history list
// shifts clips with a memmove instead of moving them one by one.
Q_DECLARE_TYPEINFO(pindra::ClipTag, Q_RELOCATABLE_TYPE);

namespace pindra {

// The members of a clip that only some kinds of clips or a user's edit set:
// a link's preview, a title, text recognised in an image. Kept apart so that
// the other clips carry one pointer for them all.
struct ClipExtras {
    OptionalText title;
    OptionalText linkTitle;
    OptionalText linkDescription;
    OptionalText linkMetadataImageUrl;
    OptionalBytes linkMetadataData;
    OptionalText linkIconFileName;
    OptionalText linkSiteName;
    SharedOptional<qint64> linkPreviewRevision;
    OptionalText extractedText;
    OptionalText barcodePayload;
    // Members this version does not know (a newer one's), as one JSON
    // object: written back unchanged.
    OptionalBytes unknownMembers;

    bool operator==(const ClipExtras&) const = default;
};

// One clip of the history. Members are ordered to leave no padding: with
// 100,000 clips every word of the record is most of a megabyte. The kind and
// the flags sit in the bytes the text leaves free after its own flag.
struct ClipboardItem {
    QUuid id = QUuid::createUuid();
    [[no_unique_address]] ClipText content;
    ClipboardType type = ClipboardType::text;
    bool isPinned = false;
    bool isDeleted = false;
    bool isSensitive = false;
    bool isOneTimeCode = false;
    bool hasRichText = false;
    Date timestamp;
    qint64 useCount = 0;
    SharedOptional<Date> lastUsedAt;
    OptionalText sourceAppBundleID;
    OptionalText sourceAppName;
    OptionalText sourceURL;
    OptionalText sourceTitle;
    OptionalText language;
    OptionalText richTextLabel;
    // Read as `extras->linkTitle`, written as `extras.edit().linkTitle = …`.
    SharedRecord<ClipExtras> extras;
    SharedOptional<QUuid> collectionID;
    QList<ClipTag> tags;

    bool operator==(const ClipboardItem&) const = default;

    // File clip: the paths of `content`, one per line, empty lines dropped.
    QStringList filePaths() const;
    // Image clip: "<UUID>.png" (upper case); none for other kinds.
    std::optional<QString> imageFileName() const;
    // The source application's name, or a stand-in by kind.
    QString sourceDisplayName() const;

    // The detectors run on every new or edited clip text (core/SensitiveContent.h).
    static bool looksLikeSecret(const QString& text);
    static bool looksLikeOneTimeCode(const QString& text, const std::optional<QString>& bundleID);
};

} // namespace pindra

Q_DECLARE_TYPEINFO(pindra::ClipboardItem, Q_RELOCATABLE_TYPE);
static_assert(sizeof(pindra::ClipboardItem) <= 160, "the flags share the text's last word");

namespace pindra {

// The tags of the clips outside the Trash, in history order, each name once
// (compared case-insensitively; the first spelling stays).
QList<ClipTag> distinctTags(const QList<ClipboardItem>& items);

// UUID text as every stored file writes it: hyphenated, upper case.
QString uuidText(const QUuid& id);
// Parses the 36-character hyphenated form in either letter case; null otherwise.
QUuid parseUuid(QStringView text);

// One tag or clip as a JSON object, for files that embed them.
void writeJson(JsonWriter& writer, const ClipTag& tag);
void writeJson(JsonWriter& writer, const ClipboardItem& item);
Result<ClipTag> clipTagFromJson(const rapidjson::Value& object);
Result<ClipboardItem> clipboardItemFromJson(const rapidjson::Value& object);

// The JSON array of clips of "history.json" (and of a backup), compact.
QByteArray encodeClipboardItems(const QList<ClipboardItem>& items);
// The same text handed to `sink` in pieces of about a megabyte; false when
// the sink refused one, or when `keepGoing` (asked before each clip and
// after each quarter megabyte of a long text) said no. Once either has said
// no, no clip is read again: the list may be let go at once.
// `carried` are records kept unchanged after the clips (see readClipboardItems).
bool encodeClipboardItems(const QList<ClipboardItem>& items, const std::function<bool(QByteArrayView)>& sink,
                          const std::function<bool()>& keepGoing = {}, const QList<QByteArray>& carried = {});
// All or nothing: one clip that fails to decode fails the whole list. Takes
// the text by value: it is parsed in place (move it in to spare a copy).
Result<QList<ClipboardItem>> decodeClipboardItems(QByteArray json);

// The same list read record by record (core/StoredRecords.h): only broken
// syntax or a document that is not an array fails it. A clip with a bad
// count, flag or time is repaired (a missing or bad time becomes `fileTime`),
// a damaged tag is dropped from its clip (tags that are not a list all of
// them), a clip with a bad id, content or board is left out; a clip of a kind
// this version does not know is carried unchanged. The text is first decoded
// in place; when that finds anything to repair or carry, `readAgain` gives
// the text once more for the slower reading (none reads a copy kept before).
Result<json::RecordsRead<ClipboardItem>> readClipboardItems(QByteArray json, Date fileTime,
                                                            const std::function<QByteArray()>& readAgain = {});

} // namespace pindra
