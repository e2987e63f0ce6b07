#include "core/ClipboardItem.h"

#include <QHashFunctions>

#include <cstring>

namespace pindra {

namespace {

constexpr std::array<std::string_view, 6> kTypeNames{"text", "image", "color", "link", "code", "file"};

std::string_view typeName(ClipboardType type)
{
    return kTypeNames[size_t(type)];
}

std::optional<ClipboardType> typeFromName(std::string_view raw)
{
    for (size_t i = 0; i < kTypeNames.size(); ++i) {
        if (kTypeNames[i] == raw)
            return ClipboardType(i);
    }
    return std::nullopt;
}

// Decoding builds on records whose id is set from the file: a fresh random
// UUID per record (the default) would cost a system call each.
ClipTag blankTag()
{
    return ClipTag{QUuid(), QString(), QString()};
}

const ClipboardItem& blankItem()
{
    static const ClipboardItem blank = [] {
        ClipboardItem item;
        item.id = QUuid();
        return item;
    }();
    return blank;
}

// The members of a clip's JSON object.
enum class Key {
    unknown, id, content, title, type, timestamp, isPinned, isDeleted, isSensitive, isOneTimeCode, useCount,
    lastUsedAt, linkTitle, linkDescription, linkMetadataImageUrl, linkMetadataData, linkIconFileName,
    linkSiteName, linkPreviewRevision, sourceAppBundleID, sourceAppName, sourceURL, sourceTitle, language,
    extractedText, barcodePayload, hasRichText, richTextLabel, collectionID, tags
};

// Dispatch on the name's length first, so most names cost one memcmp.
Key keyOf(const rapidjson::Value& name)
{
    const char* s = name.GetString();
    const size_t n = name.GetStringLength();
    auto is = [s, n]<size_t N>(const char(&key)[N]) { return n == N - 1 && std::memcmp(s, key, N - 1) == 0; };
    switch (n) {
    case 2:
        if (is("id")) return Key::id;
        break;
    case 4:
        if (is("type")) return Key::type;
        if (is("tags")) return Key::tags;
        break;
    case 5:
        if (is("title")) return Key::title;
        break;
    case 7:
        if (is("content")) return Key::content;
        break;
    case 8:
        if (is("isPinned")) return Key::isPinned;
        if (is("useCount")) return Key::useCount;
        if (is("language")) return Key::language;
        break;
    case 9:
        if (is("timestamp")) return Key::timestamp;
        if (is("isDeleted")) return Key::isDeleted;
        if (is("linkTitle")) return Key::linkTitle;
        if (is("sourceURL")) return Key::sourceURL;
        break;
    case 10:
        if (is("lastUsedAt")) return Key::lastUsedAt;
        break;
    case 11:
        if (is("isSensitive")) return Key::isSensitive;
        if (is("hasRichText")) return Key::hasRichText;
        if (is("sourceTitle")) return Key::sourceTitle;
        break;
    case 12:
        if (is("linkSiteName")) return Key::linkSiteName;
        if (is("collectionID")) return Key::collectionID;
        break;
    case 13:
        if (is("isOneTimeCode")) return Key::isOneTimeCode;
        if (is("sourceAppName")) return Key::sourceAppName;
        if (is("extractedText")) return Key::extractedText;
        if (is("richTextLabel")) return Key::richTextLabel;
        break;
    case 14:
        if (is("barcodePayload")) return Key::barcodePayload;
        break;
    case 15:
        if (is("linkDescription")) return Key::linkDescription;
        break;
    case 16:
        if (is("linkMetadataData")) return Key::linkMetadataData;
        if (is("linkIconFileName")) return Key::linkIconFileName;
        break;
    case 17:
        if (is("sourceAppBundleID")) return Key::sourceAppBundleID;
        break;
    case 19:
        if (is("linkPreviewRevision")) return Key::linkPreviewRevision;
        break;
    case 20:
        if (is("linkMetadataImageUrl")) return Key::linkMetadataImageUrl;
        break;
    default:
        break;
    }
    return Key::unknown;
}

// Reads `object` into `item` (which starts as blankItem()) in one pass over
// its members. The last of repeated keys wins, a null included.
void decodeItem(const rapidjson::Value& object, ClipboardItem& item, JsonReader& reader)
{
    if (!object.IsObject()) {
        reader.fail(json::makeError(json::wrongType, QStringLiteral("expected an object")));
        return;
    }
    enum Required : unsigned { hasId = 1, hasContent = 2, hasType = 4, hasTimestamp = 8, hasPinned = 16 };
    unsigned seen = 0;
    auto mark = [&seen](Required bit, bool present) { seen = present ? (seen | bit) : (seen & ~unsigned(bit)); };

    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const rapidjson::Value& value = it->value;
        switch (keyOf(it->name)) {
        case Key::unknown:
            break;
        case Key::id: {
            std::optional<QUuid> id = reader.read<QUuid>(value, "id");
            item.id = id.value_or(QUuid());
            mark(hasId, id.has_value());
            break;
        }
        case Key::content: {
            std::optional<QString> content = reader.read<QString>(value, "content");
            mark(hasContent, content.has_value());
            item.content = content ? std::move(*content) : QString();
            break;
        }
        case Key::title:
            item.title = reader.read<QString>(value, "title");
            break;
        case Key::type:
            if (value.IsString()) {
                std::optional<ClipboardType> type = typeFromName(json::stringView(value));
                if (!type) {
                    reader.failInvalid("type", QStringLiteral("unknown value \"%1\"")
                                                   .arg(QString::fromUtf8(value.GetString(),
                                                                          qsizetype(value.GetStringLength()))));
                }
                item.type = type.value_or(ClipboardType::text);
                mark(hasType, type.has_value());
            } else {
                if (!value.IsNull())
                    reader.failWrongType("type", "text");
                mark(hasType, false);
            }
            break;
        case Key::timestamp: {
            std::optional<Date> timestamp = reader.read<Date>(value, "timestamp");
            item.timestamp = timestamp.value_or(Date());
            mark(hasTimestamp, timestamp.has_value());
            break;
        }
        case Key::isPinned: {
            std::optional<bool> pinned = reader.read<bool>(value, "isPinned");
            item.isPinned = pinned.value_or(false);
            mark(hasPinned, pinned.has_value());
            break;
        }
        case Key::isDeleted:
            item.isDeleted = reader.read<bool>(value, "isDeleted").value_or(false);
            break;
        case Key::isSensitive:
            item.isSensitive = reader.read<bool>(value, "isSensitive").value_or(false);
            break;
        case Key::isOneTimeCode:
            item.isOneTimeCode = reader.read<bool>(value, "isOneTimeCode").value_or(false);
            break;
        case Key::useCount:
            item.useCount = reader.read<qint64>(value, "useCount").value_or(0);
            break;
        case Key::lastUsedAt:
            item.lastUsedAt = reader.read<Date>(value, "lastUsedAt");
            break;
        case Key::linkTitle:
            item.linkTitle = reader.read<QString>(value, "linkTitle");
            break;
        case Key::linkDescription:
            item.linkDescription = reader.read<QString>(value, "linkDescription");
            break;
        case Key::linkMetadataImageUrl:
            item.linkMetadataImageUrl = reader.read<QString>(value, "linkMetadataImageUrl");
            break;
        case Key::linkMetadataData:
            item.linkMetadataData = reader.read<QByteArray>(value, "linkMetadataData");
            break;
        case Key::linkIconFileName:
            item.linkIconFileName = reader.read<QString>(value, "linkIconFileName");
            break;
        case Key::linkSiteName:
            item.linkSiteName = reader.read<QString>(value, "linkSiteName");
            break;
        case Key::linkPreviewRevision:
            item.linkPreviewRevision = reader.read<qint64>(value, "linkPreviewRevision");
            break;
        case Key::sourceAppBundleID:
            item.sourceAppBundleID = reader.read<QString>(value, "sourceAppBundleID");
            break;
        case Key::sourceAppName:
            item.sourceAppName = reader.read<QString>(value, "sourceAppName");
            break;
        case Key::sourceURL:
            item.sourceURL = reader.read<QString>(value, "sourceURL");
            break;
        case Key::sourceTitle:
            item.sourceTitle = reader.read<QString>(value, "sourceTitle");
            break;
        case Key::language:
            item.language = reader.read<QString>(value, "language");
            break;
        case Key::extractedText:
            item.extractedText = reader.read<QString>(value, "extractedText");
            break;
        case Key::barcodePayload:
            item.barcodePayload = reader.read<QString>(value, "barcodePayload");
            break;
        case Key::hasRichText:
            item.hasRichText = reader.read<bool>(value, "hasRichText").value_or(false);
            break;
        case Key::richTextLabel:
            item.richTextLabel = reader.read<QString>(value, "richTextLabel");
            break;
        case Key::collectionID:
            item.collectionID = reader.read<QUuid>(value, "collectionID");
            break;
        case Key::tags:
            item.tags = reader.readList<ClipTag>(value, "tags", clipTagFromJson).value_or(QList<ClipTag>());
            break;
        }
        if (!reader.ok())
            return;
    }

    if (!(seen & hasId))
        reader.failMissing("id");
    else if (!(seen & hasContent))
        reader.failMissing("content");
    else if (!(seen & hasType))
        reader.failMissing("type");
    else if (!(seen & hasTimestamp))
        reader.failMissing("timestamp");
    else if (!(seen & hasPinned))
        reader.failMissing("isPinned");
}

void writeOptionalText(JsonWriter& writer, std::string_view key, const std::optional<QString>& text)
{
    if (text)
        json::writeText(writer, key, *text);
}

} // namespace

QString rawValue(ClipboardType type)
{
    const std::string_view name = typeName(type);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

std::optional<ClipboardType> clipboardTypeFromRawValue(const QString& raw)
{
    for (ClipboardType type : allClipboardTypes) {
        const std::string_view name = typeName(type);
        if (raw == QLatin1StringView(name.data(), qsizetype(name.size())))
            return type;
    }
    return std::nullopt;
}

size_t qHash(const ClipTag& tag, size_t seed)
{
    return qHashMulti(seed, tag.id, tag.name, tag.colorHex);
}

QStringList ClipboardItem::filePaths() const
{
    if (type != ClipboardType::file)
        return {};
    return content.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<QString> ClipboardItem::imageFileName() const
{
    if (type != ClipboardType::image)
        return std::nullopt;
    return uuidText(id) + QLatin1String(".png");
}

QString ClipboardItem::sourceDisplayName() const
{
    if (sourceAppName && !sourceAppName->isEmpty() && *sourceAppName != QLatin1String("Pindra"))
        return *sourceAppName;
    switch (type) {
    case ClipboardType::image:
        return QStringLiteral("Image");
    case ClipboardType::file:
        return QStringLiteral("Finder");
    default:
        return QStringLiteral("Clipboard");
    }
}

QString uuidText(const QUuid& id)
{
    char text[36];
    json::uuidToChars(id, text);
    return QString::fromLatin1(text, 36);
}

QUuid parseUuid(QStringView text)
{
    if (text.size() != 36)
        return {};
    char latin1[36];
    for (int i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7F)
            return {};
        latin1[i] = char(c);
    }
    return json::uuidFromChars(std::string_view(latin1, 36)).value_or(QUuid());
}

void writeJson(JsonWriter& writer, const ClipTag& tag)
{
    writer.StartObject();
    json::writeUuid(writer, "id", tag.id);
    json::writeText(writer, "name", tag.name);
    json::writeText(writer, "colorHex", tag.colorHex);
    writer.EndObject();
}

void writeJson(JsonWriter& writer, const ClipboardItem& item)
{
    writer.StartObject();
    json::writeUuid(writer, "id", item.id);
    json::writeText(writer, "content", item.content);
    json::writeKey(writer, "type");
    const std::string_view type = typeName(item.type);
    writer.String(type.data(), rapidjson::SizeType(type.size()));
    json::writeDate(writer, "timestamp", item.timestamp);
    json::writeBool(writer, "isPinned", item.isPinned);
    json::writeBool(writer, "isDeleted", item.isDeleted);
    json::writeBool(writer, "isSensitive", item.isSensitive);
    if (item.isOneTimeCode)
        json::writeBool(writer, "isOneTimeCode", true);
    writeOptionalText(writer, "linkTitle", item.linkTitle);
    writeOptionalText(writer, "linkDescription", item.linkDescription);
    writeOptionalText(writer, "linkMetadataImageUrl", item.linkMetadataImageUrl);
    if (item.linkMetadataData)
        json::writeBytes(writer, "linkMetadataData", *item.linkMetadataData);
    writeOptionalText(writer, "sourceAppBundleID", item.sourceAppBundleID);
    writeOptionalText(writer, "sourceAppName", item.sourceAppName);
    writeOptionalText(writer, "sourceURL", item.sourceURL);
    writeOptionalText(writer, "sourceTitle", item.sourceTitle);
    writeOptionalText(writer, "language", item.language);
    writeOptionalText(writer, "extractedText", item.extractedText);
    writeOptionalText(writer, "barcodePayload", item.barcodePayload);
    writeOptionalText(writer, "title", item.title);
    json::writeBool(writer, "hasRichText", item.hasRichText);
    writeOptionalText(writer, "linkIconFileName", item.linkIconFileName);
    writeOptionalText(writer, "linkSiteName", item.linkSiteName);
    if (item.linkPreviewRevision)
        json::writeInteger(writer, "linkPreviewRevision", *item.linkPreviewRevision);
    writeOptionalText(writer, "richTextLabel", item.richTextLabel);
    if (item.collectionID)
        json::writeUuid(writer, "collectionID", *item.collectionID);
    json::writeKey(writer, "tags");
    writer.StartArray();
    for (const ClipTag& tag : item.tags)
        writeJson(writer, tag);
    writer.EndArray();
    if (item.useCount >= 1)
        json::writeInteger(writer, "useCount", item.useCount);
    if (item.lastUsedAt)
        json::writeDate(writer, "lastUsedAt", *item.lastUsedAt);
    writer.EndObject();
}

Result<ClipTag> clipTagFromJson(const rapidjson::Value& object)
{
    if (!object.IsObject())
        return json::makeError(json::wrongType, QStringLiteral("expected an object"));
    JsonReader reader;
    ClipTag tag = blankTag();
    tag.id = reader.required<QUuid>(object, "id");
    tag.name = reader.required<QString>(object, "name");
    tag.colorHex = reader.required<QString>(object, "colorHex");
    if (!reader.ok())
        return reader.error();
    return tag;
}

Result<ClipboardItem> clipboardItemFromJson(const rapidjson::Value& object)
{
    JsonReader reader;
    ClipboardItem item = blankItem();
    decodeItem(object, item, reader);
    if (!reader.ok())
        return reader.error();
    return item;
}

QByteArray encodeClipboardItems(const QList<ClipboardItem>& items)
{
    // Room for the keys and a short text per clip, so the buffer rarely grows.
    size_t capacity = 64;
    for (const ClipboardItem& item : items)
        capacity += 320 + size_t(item.content.size()) + size_t(item.tags.size()) * 96;
    return json::encodeArray(items, [](JsonWriter& writer, const ClipboardItem& item) { writeJson(writer, item); },
                             capacity);
}

Result<QList<ClipboardItem>> decodeClipboardItems(const QByteArray& json)
{
    rapidjson::Document document;
    if (Status parsed = json::parse(document, json); !parsed)
        return parsed.error();
    if (!document.IsArray())
        return json::makeError(json::wrongType, QStringLiteral("expected an array of clips"));

    QList<ClipboardItem> items;
    items.reserve(qsizetype(document.Size()));
    JsonReader reader;
    const ClipboardItem& blank = blankItem();
    for (rapidjson::SizeType i = 0; i < document.Size(); ++i) {
        items.push_back(blank);
        decodeItem(document[i], items.back(), reader);
        if (!reader.ok())
            return json::withContext(reader.error(), QStringLiteral("[%1]").arg(i));
    }
    return items;
}

} // namespace pindra
