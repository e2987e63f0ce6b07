#include "platform/linux/JsonPreferences.h"

#include "platform/AtomicFile.h"
#include "platform/Executor.h"
#include "platform/JsonParsing.h"
#include "platform/JsonWriting.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cerrno>
#include <limits>

namespace pindra {

namespace {

using JsonWriter = json::PrettyWriter;

const char kDataTag[] = "$data";
const char kDateTag[] = "$date";
// Wraps an object that would otherwise read as a tagged value.
const char kMapTag[] = "$map";

bool writeText(JsonWriter& writer, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()), true);
}

bool writeKey(JsonWriter& writer, const QString& key)
{
    const QByteArray utf8 = key.toUtf8();
    return writer.Key(utf8.constData(), rapidjson::SizeType(utf8.size()), true);
}

bool writeTagged(JsonWriter& writer, const char* tag, const QString& text)
{
    return writer.StartObject() && writer.Key(tag) && writeText(writer, text) && writer.EndObject();
}

bool writeVariant(JsonWriter& writer, const QVariant& value);

// `nested`: a value inside the file, where a lone "$..." key would read
// back as a tag; the file's top level is never read that way.
bool writeMap(JsonWriter& writer, const QVariantMap& map, bool nested = true)
{
    const bool wrap = nested && map.size() == 1 && map.firstKey().startsWith(QLatin1Char('$'));
    if (wrap && !(writer.StartObject() && writer.Key(kMapTag)))
        return false;
    if (!writer.StartObject())
        return false;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!writeKey(writer, it.key()) || !writeVariant(writer, it.value()))
            return false;
    }
    return writer.EndObject() && (!wrap || writer.EndObject());
}

// False for a value that has no place in the file; the writer's output is
// unusable then.
bool writeVariant(JsonWriter& writer, const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return writer.Null();
    case QMetaType::Bool:
        return writer.Bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return writer.Int64(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return writer.Uint64(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        // RapidJSON writes "5.0" for 5.0 and refuses NaN and infinities.
        return writer.Double(value.toDouble());
    case QMetaType::QString:
        return writeText(writer, value.toString());
    case QMetaType::QByteArray:
        return writeTagged(writer, kDataTag, QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        return date.isValid() && writeTagged(writer, kDateTag, date.toUTC().toString(Qt::ISODateWithMs));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        if (!writer.StartArray())
            return false;
        for (const QVariant& element : value.toList()) {
            if (!writeVariant(writer, element))
                return false;
        }
        return writer.EndArray();
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return writeMap(writer, value.toMap());
    default:
        return false;
    }
}

// Every text in the value, object keys included, is valid UTF-8.
bool isValidUtf8(const rapidjson::Value& json)
{
    if (json.IsString())
        return QByteArrayView(json.GetString(), qsizetype(json.GetStringLength())).isValidUtf8();
    if (json.IsArray()) {
        for (const auto& element : json.GetArray()) {
            if (!isValidUtf8(element))
                return false;
        }
    } else if (json.IsObject()) {
        for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it) {
            if (!isValidUtf8(it->name) || !isValidUtf8(it->value))
                return false;
        }
    }
    return true;
}

using json::textOf;

// Control characters written raw inside strings, as an older writer did,
// taken as if they were escaped.
QByteArray escapeRawControls(const QByteArray& data)
{
    static constexpr char hex[] = "0123456789abcdef";
    QByteArray text;
    text.reserve(data.size());
    bool inString = false;
    bool escaped = false;
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        if (inString && byte < 0x20) {
            text += "\\u00";
            text += hex[byte >> 4];
            text += hex[byte & 15];
            escaped = false;
            continue;
        }
        text += c;
        if (escaped)
            escaped = false;
        else if (inString && c == '\\')
            escaped = true;
        else if (c == '"')
            inString = !inString;
    }
    return text;
}

// A file people edit by hand: a comma before a closing bracket, comments and
// raw control characters in strings are taken as they were meant.
std::optional<json::ParseFailure> readHandWritten(rapidjson::Document& document, const QByteArray& data)
{
    const QByteArray text = escapeRawControls(data);
    std::optional<json::ParseFailure> failure;
    auto fill = [&](rapidjson::Document& handler) {
        rapidjson::MemoryStream stream(text.constData(), size_t(text.size()));
        failure = json::readEvents<rapidjson::kParseTrailingCommasFlag | rapidjson::kParseCommentsFlag>(stream,
                                                                                                        handler);
        return !failure;
    };
    document.Populate(fill);
    if (failure)
        document.SetNull();
    return failure;
}

QVariant readVariant(const rapidjson::Value& json);

QVariantMap readMap(const rapidjson::Value& json)
{
    QVariantMap map;
    for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it)
        map.insert(textOf(it->name), readVariant(it->value));
    return map;
}

// A one-key object with a known tag and a well-formed payload; anything
// else that looks similar stays an ordinary object.
std::optional<QVariant> readTagged(const rapidjson::Value& json)
{
    if (json.MemberCount() != 1)
        return std::nullopt;
    const auto& member = *json.MemberBegin();
    const QString tag = textOf(member.name);
    if (tag == QLatin1String(kMapTag) && member.value.IsObject())
        return QVariant(readMap(member.value));
    if (!member.value.IsString())
        return std::nullopt;
    if (tag == QLatin1String(kDataTag)) {
        auto decoded = QByteArray::fromBase64Encoding(textOf(member.value).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return QVariant(*decoded);
    } else if (tag == QLatin1String(kDateTag)) {
        const QDateTime date = QDateTime::fromString(textOf(member.value), Qt::ISODateWithMs);
        if (date.isValid())
            return QVariant(date.toUTC());
    }
    return std::nullopt;
}

QVariant readVariant(const rapidjson::Value& json)
{
    if (json.IsBool())
        return json.GetBool();
    if (json.IsInt64())
        return qint64(json.GetInt64());
    if (json.IsNumber())
        return json.GetDouble();
    if (json.IsString())
        return textOf(json);
    if (json.IsArray()) {
        QVariantList list;
        list.reserve(json.Size());
        for (const auto& element : json.GetArray())
            list.append(readVariant(element));
        return list;
    }
    if (json.IsObject()) {
        if (auto tagged = readTagged(json))
            return *tagged;
        return readMap(json);
    }
    return {};
}

} // namespace

JsonPreferences::JsonPreferences(const QString& path, const Clock& clock, Executor* writer)
    : m_path(path)
    , m_clock(clock)
    , m_writer(writer)
{
    load();
}

QString JsonPreferences::defaultPath()
{
    return AppPaths().preferencesFile();
}

QVariant JsonPreferences::value(const QString& key) const
{
    return m_values.value(key);
}

void JsonPreferences::setValue(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    rapidjson::StringBuffer scratch;
    JsonWriter check(scratch);
    if (!writeVariant(check, value)) {
        logError(QStringLiteral("Preference \"%1\" not saved: a %2 value cannot be stored")
                     .arg(key, QString::fromLatin1(value.metaType().name())));
        return;
    }
    m_values.insert(key, value);
    save(key);
}

void JsonPreferences::remove(const QString& key)
{
    m_values.remove(key);
    save(key);
}

void JsonPreferences::removeSetAsideCopies()
{
    const QFileInfo file(m_path);
    QDir folder = file.absoluteDir();
    for (const QString& name : folder.entryList({file.fileName() + QStringLiteral(".unreadable-*")},
                                                QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
    m_keptAsidePath.reset();
}

std::optional<JsonPreferences::FileValues> JsonPreferences::parse(const QByteArray& contents) const
{
    // A byte-order mark, as some editors write, is no part of the JSON.
    QByteArrayView text(contents);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);

    rapidjson::Document document;
    const std::optional<json::ParseFailure> failure = readHandWritten(document, text.toByteArray());
    if (failure || !document.IsObject()) {
        const QString reason = failure ? QStringLiteral("%1 at offset %2").arg(failure->message).arg(failure->offset)
                                       : QStringLiteral("not a JSON object");
        logError(QStringLiteral("The preferences file \"%1\" cannot be read (%2); starting with defaults")
                     .arg(m_path, reason));
        return std::nullopt;
    }
    FileValues file;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        // A value that is not text as it should be costs its own key only.
        if (!isValidUtf8(it->name) || !isValidUtf8(it->value)) {
            logError(QStringLiteral("A setting in \"%1\" is not valid UTF-8; it is ignored").arg(m_path));
            file.skippedKeys = true;
            continue;
        }
        // A null reads as "not set", like a key that is absent.
        if (!it->value.IsNull())
            file.values.insert(textOf(it->name), readVariant(it->value));
    }
    return file;
}

void JsonPreferences::load()
{
    const Result<QByteArray> contents = readFileContents(m_path);
    if (!contents) {
        if (contents.error().code == ENOENT)
            return;
        logError(QStringLiteral("Could not read the preferences; starting with defaults"), contents.error());
        m_setAsidePending = true;
        m_startedUnreadable = true;
        return;
    }
    m_onDisk->contents = *contents;
    std::optional<FileValues> file = parse(*contents);
    if (!file) {
        m_setAsidePending = true;
        m_startedUnreadable = true;
        return;
    }
    m_values = std::move(file->values);
    // The keys left out are kept in a copy of the file, not written over.
    m_setAsidePending = file->skippedKeys;
}

QStringList JsonPreferences::takeChangesOnDisk(const QString& key)
{
    QByteArray known;
    {
        std::lock_guard lock(m_onDisk->mutex);
        // Our own write still on its way: the file holds values older than
        // ours, not another program's.
        if (m_onDisk->pendingWrites > 0)
            return {};
        known = m_onDisk->contents;
    }
    const Result<QByteArray> contents = readFileContents(m_path);
    // Gone or unchanged since read or written here: nothing to take. A file
    // removed under us does not reset every setting.
    if (!contents || *contents == known)
        return {};
    std::optional<FileValues> file = parse(*contents);
    if (!file || file->skippedKeys)
        m_setAsidePending = true;
    if (!file)
        return {};
    QStringList changed;
    QVariantMap values = std::move(file->values);
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (it.key() != key && values.value(it.key()) != it.value())
            changed << it.key();
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() != key && !m_values.contains(it.key()))
            changed << it.key();
    }
    // The key changed here wins, for itself alone.
    if (m_values.contains(key))
        values.insert(key, m_values.value(key));
    else
        values.remove(key);
    m_values = std::move(values);
    return changed;
}

void JsonPreferences::save(const QString& key)
{
    // What another program wrote since is taken first, so that this write
    // keeps it.
    const QStringList changedElsewhere = takeChangesOnDisk(key);
    write();
    for (const QString& changed : changedElsewhere)
        announce(changed);
    announce(key);
}

void JsonPreferences::write()
{
    // None of our writes is on its way here: the file is found unreadable
    // only while none is (takeChangesOnDisk), and is set aside before the
    // next is posted.
    if (m_setAsidePending) {
        const Result<QString> asidePath = setFileAside(m_path, m_clock.now());
        if (!asidePath && asidePath.error().code != ENOENT) {
            // Writing now would destroy the file the user may still want.
            logError(QStringLiteral("Preferences not saved"), asidePath.error());
            return;
        }
        if (asidePath) {
            logInfo(QStringLiteral("Kept the unreadable preferences file as \"%1\"").arg(*asidePath));
            m_keptAsidePath = *asidePath;
        }
        m_setAsidePending = false;
    }

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.SetIndent(' ', 2);
    // Every stored value passed the check in setValue, or came from the file.
    if (!writeMap(writer, m_values, false)) {
        logError(QStringLiteral("Preferences not saved: a value cannot be stored"));
        return;
    }
    QByteArray json(buffer.GetString(), qsizetype(buffer.GetSize()));
    json.append('\n');

    auto store = [path = m_path, json, onDisk = m_onDisk] {
        Status status = createFolder(QFileInfo(path).absolutePath());
        if (status)
            status = writeFileAtomically(path, json, 0600);
        std::lock_guard lock(onDisk->mutex);
        if (!status)
            logError(QStringLiteral("Preferences not saved"), status.error());
        else
            onDisk->contents = json;
    };
    if (!m_writer) {
        store();
        return;
    }
    {
        std::lock_guard lock(m_onDisk->mutex);
        ++m_onDisk->pendingWrites;
    }
    m_writer->post([store = std::move(store), onDisk = m_onDisk] {
        store();
        std::lock_guard lock(onDisk->mutex);
        --onDisk->pendingWrites;
    });
}

} // namespace pindra
