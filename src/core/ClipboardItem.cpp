/*
 * Reads and writes clips and their tags as JSON. Decoding sends parser events, from text parsed in
 * place or replayed from a DOM value, through one state machine, so both sources obey the same
 * rules. Loading a history goes from fast to tolerant: a long list is decoded in parallel pieces
 * while its pages are given back, then by a single decoder, and last record by record with
 * repairs. Parsing in place overwrites the text, so a stage that follows such an attempt needs it
 * afresh. The writer's first two keys and the search that cuts a long list depend on each other.
 */
#include "core/ClipboardItem.h"

#include "platform/JsonWriting.h"

#include <QHash>
#include <QHashFunctions>
#include <QSet>
#include <QStringEncoder>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace pindra {

namespace {

// Indexed by the numeric value of ClipboardType, in both directions, so the order here has to be
// the order of the enumerators. These names are also what the files hold: changing one makes
// stored clips of that kind unreadable under the old name.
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

// Decoding starts from records without an id: the default draws a random
// UUID for every record only to overwrite it with the stored one.
ClipTag blankTag()
{
    return ClipTag{QUuid(), QString(), QString()};
}

// Built once, on first use, and copied for each clip that is begun. The language makes the
// initialisation of a local static safe across threads, which matters because several decoders may
// begin their first clip at the same moment.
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
enum class Field {
    // The values index the table in keyName, so both must keep the same order. `unknown` stays
    // first, matching the empty name there, and `tags` stays last, because the static_assert
    // beside the table takes it as the end.
    unknown,
    id,
    content,
    title,
    type,
    timestamp,
    isPinned,
    isDeleted,
    isSensitive,
    isOneTimeCode,
    useCount,
    lastUsedAt,
    linkTitle,
    linkDescription,
    linkMetadataImageUrl,
    linkMetadataData,
    linkIconFileName,
    linkSiteName,
    linkPreviewRevision,
    sourceAppBundleID,
    sourceAppName,
    sourceURL,
    sourceTitle,
    language,
    extractedText,
    barcodePayload,
    hasRichText,
    richTextLabel,
    collectionID,
    tags
};

// Dispatch on the name's length first, so most names cost one memcmp.
Field fieldOf(std::string_view name)
{
    // N counts the closing NUL of the literal: for "id" it is 3, and two bytes are compared. The
    // length test comes first, so memcmp does not read beyond a shorter name.
    auto is = [name]<size_t N>(const char(&key)[N]) {
        return name.size() == N - 1 && std::memcmp(name.data(), key, N - 1) == 0;
    };
    // A new member goes under the case of its exact length. Filed under another one it would never
    // match, and its values would be taken for those of an unknown key.
    switch (name.size()) {
    case 2:
        if (is("id"))
            return Field::id;
        break;
    case 4:
        if (is("type"))
            return Field::type;
        if (is("tags"))
            return Field::tags;
        break;
    case 5:
        if (is("title"))
            return Field::title;
        break;
    case 7:
        if (is("content"))
            return Field::content;
        break;
    case 8:
        if (is("isPinned"))
            return Field::isPinned;
        if (is("useCount"))
            return Field::useCount;
        if (is("language"))
            return Field::language;
        break;
    case 9:
        if (is("timestamp"))
            return Field::timestamp;
        if (is("isDeleted"))
            return Field::isDeleted;
        if (is("linkTitle"))
            return Field::linkTitle;
        if (is("sourceURL"))
            return Field::sourceURL;
        break;
    case 10:
        if (is("lastUsedAt"))
            return Field::lastUsedAt;
        break;
    case 11:
        if (is("isSensitive"))
            return Field::isSensitive;
        if (is("hasRichText"))
            return Field::hasRichText;
        if (is("sourceTitle"))
            return Field::sourceTitle;
        break;
    case 12:
        if (is("linkSiteName"))
            return Field::linkSiteName;
        if (is("collectionID"))
            return Field::collectionID;
        break;
    case 13:
        if (is("isOneTimeCode"))
            return Field::isOneTimeCode;
        if (is("sourceAppName"))
            return Field::sourceAppName;
        if (is("extractedText"))
            return Field::extractedText;
        if (is("richTextLabel"))
            return Field::richTextLabel;
        break;
    case 14:
        if (is("barcodePayload"))
            return Field::barcodePayload;
        break;
    case 15:
        if (is("linkDescription"))
            return Field::linkDescription;
        break;
    case 16:
        if (is("linkMetadataData"))
            return Field::linkMetadataData;
        if (is("linkIconFileName"))
            return Field::linkIconFileName;
        break;
    case 17:
        if (is("sourceAppBundleID"))
            return Field::sourceAppBundleID;
        break;
    case 19:
        if (is("linkPreviewRevision"))
            return Field::linkPreviewRevision;
        break;
    case 20:
        if (is("linkMetadataImageUrl"))
            return Field::linkMetadataImageUrl;
        break;
    default:
        break;
    }
    return Field::unknown;
}

// Wording for the error raised when an object or array stands where the member wants something
// else. For `tags` this is asked about an object alone, since StartArray accepts an array there
// before it gets this far.
const char* expectedType(Field field)
{
    switch (field) {
    case Field::id:
    case Field::collectionID:
        return "UUID text";
    case Field::timestamp:
    case Field::lastUsedAt:
        return "a date (a number)";
    case Field::isPinned:
    case Field::isDeleted:
    case Field::isSensitive:
    case Field::isOneTimeCode:
    case Field::hasRichText:
        return "a Boolean";
    case Field::useCount:
    case Field::linkPreviewRevision:
        return "an integer";
    case Field::linkMetadataData:
        return "Base64 text";
    case Field::tags:
        return "an array";
    default:
        return "text";
    }
}

enum class TagField { unknown, id, name, colorHex };

TagField tagFieldOf(std::string_view name)
{
    if (name == "id")
        return TagField::id;
    if (name == "name")
        return TagField::name;
    if (name == "colorHex")
        return TagField::colorHex;
    return TagField::unknown;
}

// One JSON scalar as the parser reports it.
struct Scalar {
    // `hugeInteger` is an unsigned number above the range of qint64, kept as a double. Dates
    // accept it, being doubles themselves; integer members reject it as a wrong type.
    enum Kind { null, boolean, integer, hugeInteger, real, text };
    Kind kind = null;
    bool boolean_ = false;
    qint64 integer_ = 0;
    double real_ = 0.0; // also holds hugeInteger
    // Borrowed from the parser's buffer or from the DOM value being replayed, so it is good for
    // the length of the event. Whatever is kept must be converted before the handler returns.
    std::string_view text_;
};

QString fromUtf8(std::string_view bytes)
{
    return json::textFromUtf8(bytes);
}

// Application names, languages, tag names and the pages copied from repeat
// across thousands of clips; they share one box (and its QString) instead of
// allocations each.
class TextCache {
public:
    // Looks the bytes up before anything is converted, so a repeated text costs one hash and no
    // new QString. Texts above 64 bytes skip the cache. Once 4096 entries are held nothing more is
    // added: the texts already there go on being shared, and a new one gets a box of its own.
    OptionalText text(std::string_view bytes)
    {
        if (bytes.size() > kLongest)
            return fromUtf8(bytes);
        if (auto it = m_texts.find(bytes); it != m_texts.end())
            return it->second;
        OptionalText text = fromUtf8(bytes);
        if (m_texts.size() < kMostEntries)
            m_texts.emplace(std::string(bytes), text);
        return text;
    }

private:
    static constexpr size_t kLongest = 64;
    static constexpr size_t kMostEntries = 4096;
    // Together with std::equal_to<> the is_transparent mark lets find() take a string_view as it
    // is; without it each lookup would have to build a std::string first.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, OptionalText, Hash, std::equal_to<>> m_texts;
};

// Board ids and preview revisions repeat as well: equal ones share a box.
template <typename T> class ValueCache {
public:
    // None is passed through without an entry. A value seen before returns the box stored for it;
    // a new one is boxed and, while there is room, entered under its own value, so the next equal
    // one finds it.
    SharedOptional<T> value(std::optional<T> value)
    {
        if (!value)
            return std::nullopt;
        if (auto it = m_values.constFind(*value); it != m_values.cend())
            return *it;
        SharedOptional<T> shared = std::move(value);
        if (m_values.size() < kMostEntries)
            m_values.insert(*shared, shared);
        return shared;
    }

private:
    static constexpr qsizetype kMostEntries = 4096;
    QHash<T, SharedOptional<T>> m_values;
};

// Decodes clips straight from the parser's events: no DOM for the history
// file, one pass, one conversion per text. The same handler reads a DOM value
// through Value::Accept, so both paths apply the same rules. Repeated keys:
// the last one wins, a null included.
class ClipDecoder {
public:
    enum class Mode { list, item, tag };

    explicit ClipDecoder(Mode mode, qsizetype expectedItems = 0)
        : m_mode(mode)
    {
        if (mode == Mode::list) {
            // The clips start halfway into as much room again, so that copies
            // put in front never shift the whole history. Room not written
            // is only address space.
            m_items.reserve(2 * expectedItems + 2);
            // With 100 expected clips the room is for 202. The two throw-away entries make the
            // list settle its start inside that room, and clear() then empties it without giving
            // the room up, so these steps belong together and in this order.
            m_items.push_back(ClipboardItem());
            m_items.prepend(ClipboardItem());
            m_items.clear();
        }
        m_state = State::start;
    }

    // Stops at a member this version does not know, so that the caller can
    // read the clip in a way that keeps it.
    void stopAtUnknownMembers() { m_stopAtUnknown = true; }

    bool failed() const { return m_error.has_value(); }
    // Valid only when failed() is true, as it reads the stored error without a check.
    const Error& error() const { return *m_error; }
    QList<ClipboardItem> takeItems() { return std::move(m_items); }
    // To be called after a decode that did not fail: an input that was no object leaves the list
    // empty, and front() needs an entry.
    ClipboardItem takeItem() { return std::move(m_items.front()); }
    ClipTag takeTag() { return std::move(m_tag); }

    // The RapidJSON handler interface.
    bool Null() { return scalar(Scalar{}); }
    bool Bool(bool value)
    {
        Scalar scalar_;
        scalar_.kind = Scalar::boolean;
        scalar_.boolean_ = value;
        return scalar(scalar_);
    }
    bool Int(int value) { return integer(value); }
    bool Int64(int64_t value) { return integer(value); }
    bool Uint(unsigned value) { return integer(value); }
    // A value up to 9223372036854775807 stays exact as a qint64. A larger one would turn negative
    // if it were cast, so it goes on as a double, which may round it.
    bool Uint64(uint64_t value)
    {
        if (value <= uint64_t(std::numeric_limits<qint64>::max()))
            return integer(qint64(value));
        Scalar scalar_;
        scalar_.kind = Scalar::hugeInteger;
        scalar_.real_ = double(value);
        return scalar(scalar_);
    }
    bool Double(double value)
    {
        Scalar scalar_;
        scalar_.kind = Scalar::real;
        scalar_.real_ = value;
        return scalar(scalar_);
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        Scalar scalar_;
        scalar_.kind = Scalar::text;
        scalar_.text_ = std::string_view(text, length);
        return scalar(scalar_);
    }

    // What an object means depends on the state. At the top it opens a clip or a tag, according to
    // the mode; in the list it opens a clip and in the tag array a tag. Inside a clip or tag it
    // can only be a member's value, which no known member takes.
    bool StartObject()
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        switch (m_state) {
        case State::start:
            if (m_mode == Mode::list)
                return fail(json::makeError(json::wrongType, QStringLiteral("expected an array of clips")));
            if (m_mode == Mode::tag)
                return beginTag();
            return beginClip();
        case State::list:
            return beginClip();
        case State::clip:
            return nested(m_field == Field::unknown, expectedType(m_field));
        case State::tags:
            return beginTag();
        case State::tag:
            return nested(m_tagField == TagField::unknown, m_tagField == TagField::id ? "UUID text" : "text");
        case State::done:
            break;
        }
        // Nothing may follow a finished value. False stops the parser, and no error is recorded
        // here.
        return false;
    }

    bool Key(const char* name, rapidjson::SizeType length, bool)
    {
        // Keys inside a skipped value belong to that value. Taking them over would change the
        // field that the clip or tag is at, and with stopAtUnknownMembers they could end the
        // decoding for no reason.
        if (m_skipDepth > 0)
            return true;
        if (m_state == State::clip) {
            m_field = fieldOf(std::string_view(name, length));
            // The check is made at the key, before its value is seen, so even an unknown member
            // holding null stops the decoder. Without the stop its value is read over and lost.
            if (m_field == Field::unknown && m_stopAtUnknown)
                return fail(json::makeError(json::invalidValue, QStringLiteral("a member this version does not know")));
        } else {
            m_tagField = tagFieldOf(std::string_view(name, length));
            if (m_tagField == TagField::unknown && m_stopAtUnknown)
                return fail(json::makeError(json::invalidValue, QStringLiteral("a member this version does not know")));
        }
        return true;
    }

    bool EndObject(rapidjson::SizeType)
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        // With no skipped value open, the object that ends is either a clip or a tag, and the
        // matching method checks that its required members came.
        return m_state == State::clip ? endClip() : endTag();
    }

    bool StartArray()
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        switch (m_state) {
        case State::start:
            if (m_mode == Mode::list) {
                m_state = State::list;
                return true;
            }
            return fail(json::makeError(json::wrongType, QStringLiteral("expected an object")));
        case State::list:
        case State::tags:
            return fail(json::makeError(json::wrongType, QStringLiteral("expected an object")));
        case State::clip:
            if (m_field == Field::tags) {
                // A repeated "tags" key starts again from an empty list, so the last one wins as
                // it does for other members. The index starts over too, since it names the tag in
                // an error.
                m_items.back().tags.clear();
                m_tagIndex = 0;
                m_state = State::tags;
                return true;
            }
            return nested(m_field == Field::unknown, expectedType(m_field));
        case State::tag:
            return nested(m_tagField == TagField::unknown, m_tagField == TagField::id ? "UUID text" : "text");
        case State::done:
            break;
        }
        return false;
    }

    bool EndArray(rapidjson::SizeType)
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        // The end of the tag array leads back into its clip; the other array that can end here is
        // the list itself, after which no more values are taken.
        m_state = m_state == State::tags ? State::clip : State::done;
        return true;
    }

private:
    enum class State { start, list, clip, tags, tag, done };
    // One bit for each member a clip cannot do without. setRequired sets and clears them, and
    // endClip asks for them all.
    enum Required : unsigned { hasId = 1, hasContent = 2, hasType = 4, hasTimestamp = 8, hasPinned = 16 };
    enum TagRequired : unsigned { tagHasId = 1, tagHasName = 2, tagHasColor = 4 };

    // Puts where it happened in front of the error, and stops the parser.
    bool fail(Error error)
    {
        // The first error is the one reported. Later calls still return false, so a helper may
        // fail without asking whether something failed before it.
        if (m_error)
            return false;
        // The context is added from the inside out. For the second tag of the fourth clip the
        // error first gets "tags"[1], and then [3] goes in front of it. A tag decoded by itself
        // has no such place and gets neither.
        if (m_mode != Mode::tag && (m_state == State::tags || m_state == State::tag))
            error = json::withContext(error, QStringLiteral("\"tags\"[%1]").arg(m_tagIndex));
        if (m_mode == Mode::list && m_state != State::start)
            error = json::withContext(error, QStringLiteral("[%1]").arg(m_index));
        m_error = std::move(error);
        return false;
    }
    bool failWrongType(std::string_view key, const char* expected)
    {
        return fail(json::keyError(json::wrongType, key, QLatin1String("expected ") + QLatin1String(expected)));
    }
    bool failMissing(std::string_view key)
    {
        return fail(json::keyError(json::missingKey, key, QStringLiteral("required key is missing or null")));
    }

    // An object or array as a member's value: skipped under an unknown key,
    // an error under a known one.
    bool nested(bool unknownKey, const char* expected)
    {
        if (unknownKey) {
            // The bracket just opened counts as the first level. For an unknown member {"a":[1]}
            // the depth goes to 1 here, to 2 at the inner array and back to 0 after the two ends;
            // the next key is then read as the clip's own.
            m_skipDepth = 1;
            return true;
        }
        return failWrongType(m_state == State::clip ? keyName(m_field) : tagKeyName(m_tagField), expected);
    }

    static std::string_view keyName(Field field);
    static std::string_view tagKeyName(TagField field)
    {
        return field == TagField::id ? "id" : field == TagField::name ? "name" : "colorHex";
    }

    bool integer(qint64 value)
    {
        Scalar scalar_;
        scalar_.kind = Scalar::integer;
        scalar_.integer_ = value;
        return scalar(scalar_);
    }

    // The common end of the events for null, Booleans, numbers and texts. Inside a clip or tag the
    // value goes to the member named by the last key; at the top, in the list and in the tag array
    // a bare value is an error, as those places want an object or array.
    bool scalar(const Scalar& value)
    {
        if (m_skipDepth > 0)
            return true;
        switch (m_state) {
        case State::start:
            return fail(json::makeError(json::wrongType, m_mode == Mode::list
                                                             ? QStringLiteral("expected an array of clips")
                                                             : QStringLiteral("expected an object")));
        case State::list:
        case State::tags:
            return fail(json::makeError(json::wrongType, QStringLiteral("expected an object")));
        case State::clip:
            return clipValue(value);
        case State::tag:
            return tagValue(value);
        case State::done:
            break;
        }
        return false;
    }

    // Typed views of a scalar; null gives none, a wrong type gives none and fails.
    std::optional<bool> asBool(const Scalar& value, std::string_view key)
    {
        if (value.kind == Scalar::boolean)
            return value.boolean_;
        if (value.kind != Scalar::null)
            failWrongType(key, "a Boolean");
        return std::nullopt;
    }
    std::optional<qint64> asInteger(const Scalar& value, std::string_view key)
    {
        if (value.kind == Scalar::integer)
            return value.integer_;
        // A number written as 3.0 or 3e0 reaches the handler as a double. It is accepted where
        // integralValue finds an integer in it; otherwise it falls through to the type error
        // below.
        if (value.kind == Scalar::real) {
            if (std::optional<qint64> integral = json::integralValue(value.real_))
                return integral;
        }
        if (value.kind != Scalar::null)
            failWrongType(key, "an integer");
        return std::nullopt;
    }
    std::optional<Date> asDate(const Scalar& value, std::string_view key)
    {
        // Shared by all number kinds, so an integer date meets the same range check as a
        // fractional one. A number that dateValue refuses is reported as out of range and not as a
        // wrong type.
        const auto within = [&](double seconds) {
            std::optional<Date> date = json::dateValue(seconds);
            if (!date)
                fail(json::keyError(json::invalidValue, key, json::kDateOutOfRange));
            return date;
        };
        switch (value.kind) {
        case Scalar::integer:
            return within(double(value.integer_));
        case Scalar::hugeInteger:
        case Scalar::real:
            return within(value.real_);
        case Scalar::null:
            return std::nullopt;
        default:
            failWrongType(key, "a date (a number)");
            return std::nullopt;
        }
    }
    // Kept in its compact form straight from the file's bytes.
    std::optional<ClipText> asContent(const Scalar& value)
    {
        if (value.kind == Scalar::text)
            return ClipText::fromUtf8(value.text_);
        if (value.kind != Scalar::null)
            failWrongType("content", "text");
        return std::nullopt;
    }
    std::optional<QString> asText(const Scalar& value, std::string_view key)
    {
        if (value.kind == Scalar::text)
            return fromUtf8(value.text_);
        if (value.kind != Scalar::null)
            failWrongType(key, "text");
        return std::nullopt;
    }
    // For values that repeat across clips: equal ones share one box.
    OptionalText asSharedText(const Scalar& value, std::string_view key)
    {
        if (value.kind == Scalar::text)
            return m_texts.text(value.text_);
        if (value.kind != Scalar::null)
            failWrongType(key, "text");
        return std::nullopt;
    }
    std::optional<QUuid> asUuid(const Scalar& value, std::string_view key)
    {
        // Two different errors are possible here: a text that is no UUID has an invalid value,
        // while a number or Boolean in its place has the wrong type. Null is neither and gives
        // none.
        if (value.kind == Scalar::text) {
            std::optional<QUuid> id = json::uuidFromChars(value.text_);
            if (!id)
                fail(json::keyError(json::invalidValue, key, QStringLiteral("not a UUID")));
            return id;
        }
        if (value.kind != Scalar::null)
            failWrongType(key, "UUID text");
        return std::nullopt;
    }
    std::optional<QByteArray> asBytes(const Scalar& value, std::string_view key)
    {
        if (value.kind == Scalar::text) {
            std::optional<QByteArray> bytes = json::decodeBase64(value.text_);
            if (!bytes)
                fail(json::keyError(json::invalidValue, key, QStringLiteral("not valid Base64")));
            return bytes;
        }
        if (value.kind != Scalar::null)
            failWrongType(key, "Base64 text");
        return std::nullopt;
    }
    std::optional<ClipboardType> asType(const Scalar& value)
    {
        if (value.kind == Scalar::text) {
            std::optional<ClipboardType> type = typeFromName(value.text_);
            if (!type) {
                fail(json::keyError(json::invalidValue, "type",
                                    QStringLiteral("unknown value \"%1\"").arg(fromUtf8(value.text_))));
            }
            return type;
        }
        if (value.kind != Scalar::null)
            failWrongType("type", "text");
        return std::nullopt;
    }

    template <typename T> void setRequired(T& field, std::optional<T> value, Required bit)
    {
        // No value clears the bit again and resets the field. In {"content":"a","content":null}
        // the second key therefore undoes the first, and endClip reports the content as missing
        // instead of keeping "a".
        m_seen = value ? (m_seen | bit) : (m_seen & ~unsigned(bit));
        field = value ? std::move(*value) : T();
    }

    // A rarely present member: a clip gets its record of them only for a value.
    template <typename T, typename V>
    static void setExtra(ClipboardItem& item, SharedOptional<T> ClipExtras::*member, V&& value)
    {
        // A null on a clip without a record of extras changes nothing, so none is made for it.
        // Once the record exists the null is written, because it has to undo a value that an
        // earlier key of the same name gave.
        SharedOptional<T> given(std::forward<V>(value));
        if (given || item.extras.isAllocated())
            item.extras.edit().*member = std::move(given);
    }

    bool beginClip()
    {
        // Members are written straight into the list's last entry, not into a clip on the side.
        // After an error that entry is left half filled, which is why the callers ask failed()
        // before they take the list.
        m_items.push_back(blankItem());
        m_seen = 0;
        m_field = Field::unknown;
        m_state = State::clip;
        return true;
    }

    bool clipValue(const Scalar& value)
    {
        ClipboardItem& item = m_items.back();
        switch (m_field) {
        // A scalar under an unknown key is dropped here; objects and arrays under one are skipped
        // by depth in nested.
        case Field::unknown:
            return true;
        case Field::id:
            setRequired(item.id, asUuid(value, "id"), hasId);
            break;
        case Field::content:
            setRequired(item.content, asContent(value), hasContent);
            break;
        case Field::type:
            setRequired(item.type, asType(value), hasType);
            break;
        case Field::timestamp:
            setRequired(item.timestamp, asDate(value, "timestamp"), hasTimestamp);
            break;
        case Field::isPinned:
            setRequired(item.isPinned, asBool(value, "isPinned"), hasPinned);
            break;
        case Field::title:
            setExtra(item, &ClipExtras::title, asText(value, "title"));
            break;
        case Field::isDeleted:
            item.isDeleted = asBool(value, "isDeleted").value_or(false);
            break;
        case Field::isSensitive:
            item.isSensitive = asBool(value, "isSensitive").value_or(false);
            break;
        case Field::isOneTimeCode:
            item.isOneTimeCode = asBool(value, "isOneTimeCode").value_or(false);
            break;
        case Field::useCount:
            // Null counts as zero. A wrong type gives zero as well at this point, but it has set
            // the error, which the check at the end of the method turns into a stop.
            item.useCount = asInteger(value, "useCount").value_or(0);
            // The writer leaves out counts below one, so a negative one
            // would not survive a save.
            if (item.useCount < 0)
                return fail(json::keyError(json::invalidValue, "useCount", QStringLiteral("must not be negative")));
            break;
        case Field::lastUsedAt:
            item.lastUsedAt = asDate(value, "lastUsedAt");
            break;
        case Field::linkTitle:
            setExtra(item, &ClipExtras::linkTitle, asText(value, "linkTitle"));
            break;
        case Field::linkDescription:
            setExtra(item, &ClipExtras::linkDescription, asText(value, "linkDescription"));
            break;
        case Field::linkMetadataImageUrl:
            setExtra(item, &ClipExtras::linkMetadataImageUrl, asText(value, "linkMetadataImageUrl"));
            break;
        case Field::linkMetadataData:
            setExtra(item, &ClipExtras::linkMetadataData, asBytes(value, "linkMetadataData"));
            break;
        case Field::linkIconFileName:
            setExtra(item, &ClipExtras::linkIconFileName, asText(value, "linkIconFileName"));
            break;
        case Field::linkSiteName:
            setExtra(item, &ClipExtras::linkSiteName, asSharedText(value, "linkSiteName"));
            break;
        case Field::linkPreviewRevision:
            // Few distinct revisions and boards occur among many clips, so both pass through a
            // cache of boxes. The inner call may fail and give none, which the cache hands through
            // untouched.
            setExtra(item, &ClipExtras::linkPreviewRevision,
                     m_revisions.value(asInteger(value, "linkPreviewRevision")));
            break;
        case Field::sourceAppBundleID:
            item.sourceAppBundleID = asSharedText(value, "sourceAppBundleID");
            break;
        case Field::sourceAppName:
            item.sourceAppName = asSharedText(value, "sourceAppName");
            break;
        case Field::sourceURL:
            item.sourceURL = asSharedText(value, "sourceURL");
            break;
        case Field::sourceTitle:
            item.sourceTitle = asText(value, "sourceTitle");
            break;
        case Field::language:
            item.language = asSharedText(value, "language");
            break;
        case Field::extractedText:
            setExtra(item, &ClipExtras::extractedText, asText(value, "extractedText"));
            break;
        case Field::barcodePayload:
            setExtra(item, &ClipExtras::barcodePayload, asText(value, "barcodePayload"));
            break;
        case Field::hasRichText:
            item.hasRichText = asBool(value, "hasRichText").value_or(false);
            break;
        case Field::richTextLabel:
            item.richTextLabel = asSharedText(value, "richTextLabel");
            break;
        case Field::collectionID:
            item.collectionID = m_boards.value(asUuid(value, "collectionID"));
            break;
        case Field::tags:
            // An array does not come this way, as StartArray takes it. Null empties the list, so
            // that a null after an array wins over it; other scalars are errors.
            if (value.kind != Scalar::null)
                return failWrongType("tags", "an array");
            item.tags.clear();
            break;
        }
        // The helpers above return none both for null and for a failure, and their results have
        // already been stored. The recorded error is what tells the two apart, and false makes the
        // parser stop.
        return !m_error;
    }

    // Runs once all members are in, so their order in the file does not matter. A member whose
    // last value was null has no bit and counts as missing. With several missing, the first in
    // this order is the one named.
    bool endClip()
    {
        if (!(m_seen & hasId))
            return failMissing("id");
        if (!(m_seen & hasContent))
            return failMissing("content");
        if (!(m_seen & hasType))
            return failMissing("type");
        if (!(m_seen & hasTimestamp))
            return failMissing("timestamp");
        if (!(m_seen & hasPinned))
            return failMissing("isPinned");
        // Counted after the checks, so an error raised inside a clip or by these checks carries
        // the index of that clip, counted from zero.
        ++m_index;
        m_state = m_mode == Mode::list ? State::list : State::done;
        return true;
    }

    bool beginTag()
    {
        // endTag moves the finished tag away, and a moved-from object is in no state to rely on.
        // Each tag therefore begins from a blank one with no bits set.
        m_tag = blankTag();
        m_tagSeen = 0;
        m_tagField = TagField::unknown;
        m_state = State::tag;
        return true;
    }

    bool tagValue(const Scalar& value)
    {
        // Unlike setRequired this leaves the old value in place on null and clears just the bit.
        // That is enough: endTag refuses a tag lacking a bit, so a stale value cannot get out.
        auto set = [this](auto& field, auto result, unsigned bit) {
            m_tagSeen = result ? (m_tagSeen | bit) : (m_tagSeen & ~bit);
            if (result)
                field = std::move(*result);
        };
        switch (m_tagField) {
        case TagField::unknown:
            return true;
        case TagField::id:
            set(m_tag.id, asUuid(value, "id"), tagHasId);
            break;
        case TagField::name:
            set(m_tag.name, asSharedText(value, "name"), tagHasName);
            break;
        case TagField::colorHex:
            set(m_tag.colorHex, asSharedText(value, "colorHex"), tagHasColor);
            break;
        }
        return !m_error;
    }

    bool endTag()
    {
        if (!(m_tagSeen & tagHasId))
            return failMissing("id");
        if (!(m_tagSeen & tagHasName))
            return failMissing("name");
        if (!(m_tagSeen & tagHasColor))
            return failMissing("colorHex");
        // A tag decoded by itself stays in m_tag, where takeTag fetches it. Within a clip it joins
        // the list of the clip being read, and the state returns to the array for the next one.
        if (m_mode == Mode::tag) {
            m_state = State::done;
        } else {
            m_items.back().tags.push_back(std::move(m_tag));
            ++m_tagIndex;
            m_state = State::tags;
        }
        return true;
    }

    Mode m_mode;
    State m_state;
    QList<ClipboardItem> m_items;
    ClipTag m_tag = blankTag();
    // Value events carry no name, so the last key is remembered here and in m_tagField until its
    // value comes.
    Field m_field = Field::unknown;
    TagField m_tagField = TagField::unknown;
    unsigned m_seen = 0;
    unsigned m_tagSeen = 0;
    // Open brackets of a value being skipped; zero means that events count. The four start and end
    // handlers keep it, and keys and scalars look at it first.
    int m_skipDepth = 0;
    qsizetype m_index = 0;
    qsizetype m_tagIndex = 0;
    // The three caches belong to one decoder. Decoders on different threads therefore share
    // nothing and need no lock, at the price of one box per decoder for an equal value.
    TextCache m_texts;
    ValueCache<QUuid> m_boards;
    ValueCache<qint64> m_revisions;
    std::optional<Error> m_error;
    bool m_stopAtUnknown = false;
};

std::string_view ClipDecoder::keyName(Field field)
{
    static constexpr std::string_view names[] = {"",
                                                 "id",
                                                 "content",
                                                 "title",
                                                 "type",
                                                 "timestamp",
                                                 "isPinned",
                                                 "isDeleted",
                                                 "isSensitive",
                                                 "isOneTimeCode",
                                                 "useCount",
                                                 "lastUsedAt",
                                                 "linkTitle",
                                                 "linkDescription",
                                                 "linkMetadataImageUrl",
                                                 "linkMetadataData",
                                                 "linkIconFileName",
                                                 "linkSiteName",
                                                 "linkPreviewRevision",
                                                 "sourceAppBundleID",
                                                 "sourceAppName",
                                                 "sourceURL",
                                                 "sourceTitle",
                                                 "language",
                                                 "extractedText",
                                                 "barcodePayload",
                                                 "hasRichText",
                                                 "richTextLabel",
                                                 "collectionID",
                                                 "tags"};
    // Catches a member added to the enum before `tags` without its name, or the reverse. It does
    // not notice two names in the wrong order, which would make errors blame another key.
    static_assert(std::size(names) == size_t(Field::tags) + 1);
    return names[size_t(field)];
}

// An absent text leaves out its key instead of writing null. An empty text that is present is
// written, so the two stay distinct across a save.
void writeOptionalText(JsonWriter& writer, std::string_view key, const OptionalText& text)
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

QString clipboardTypePluralName(ClipboardType type)
{
    switch (type) {
    case ClipboardType::text:
        return QStringLiteral("Text");
    case ClipboardType::image:
        return QStringLiteral("Images");
    case ClipboardType::color:
        return QStringLiteral("Colors");
    case ClipboardType::link:
        return QStringLiteral("Links");
    case ClipboardType::code:
        return QStringLiteral("Code");
    case ClipboardType::file:
        return QStringLiteral("Files");
    }
    // Reached only by a value that is none of the enumerators. The result is then empty, while the
    // singular name falls back to "Text".
    return {};
}

QString clipboardTypeSingularName(ClipboardType type)
{
    switch (type) {
    case ClipboardType::text:
        return QStringLiteral("Text");
    case ClipboardType::image:
        return QStringLiteral("Image");
    case ClipboardType::color:
        return QStringLiteral("Color");
    case ClipboardType::link:
        return QStringLiteral("Link");
    case ClipboardType::code:
        return QStringLiteral("Code");
    case ClipboardType::file:
        return QStringLiteral("File");
    }
    return QStringLiteral("Text");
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
    // A tag without unknown members hashes like one whose unknown members are empty. A hash may do
    // that; what it must not do is differ for equal tags.
    return qHashMulti(seed, tag.id, tag.name, tag.colorHex, tag.unknownMembers.value_or(QByteArray()));
}

QStringList ClipboardItem::filePaths() const
{
    if (type != ClipboardType::file)
        return {};
    // A file clip holds one path per line, and empty lines are dropped: "a\n\nb" gives two paths.
    // The content is converted and split on every call, so a caller in a loop does well to keep
    // the list.
    return content.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<QString> ClipboardItem::imageFileName() const
{
    if (type != ClipboardType::image)
        return std::nullopt;
    // Derived from the id alone, with no look at the disk. A clip given another id therefore
    // refers to another file name.
    return uuidText(id) + QLatin1String(".png");
}

QString ClipboardItem::sourceDisplayName() const
{
    // The application name compared here counts as no name, as do an absent and an empty one. Such
    // clips are labelled by kind, and kinds other than image and file share one general label.
    if (sourceAppName && !sourceAppName->isEmpty() && *sourceAppName != QLatin1String("Pindra"))
        return *sourceAppName;
    switch (type) {
    case ClipboardType::image:
        return QStringLiteral("Image");
    case ClipboardType::file:
        return QStringLiteral("Files");
    default:
        return QStringLiteral("Clipboard");
    }
}

QList<ClipTag> distinctTags(const QList<ClipboardItem>& items)
{
    QList<ClipTag> kept;
    QSet<QString> names;
    for (const ClipboardItem& item : items) {
        if (item.isDeleted)
            continue;
        for (const ClipTag& tag : item.tags) {
            // Names are compared without regard to case, and the first tag met is kept whole. With
            // "Work" in one clip and "work" in a later one, the result holds "Work" with the id
            // and colour it had there.
            const QString folded = tag.name.toLower();
            if (!names.contains(folded)) {
                names.insert(folded);
                kept.append(tag);
            }
        }
    }
    return kept;
}

QString uuidText(const QUuid& id)
{
    char text[36];
    json::uuidToChars(id, text);
    // The 36 characters fill the array and leave no room for a closing NUL, so the length must be
    // passed.
    return QString::fromLatin1(text, 36);
}

// A null UUID stands for failure, so the text of the null UUID itself cannot be told from a bad
// one. Just the bare form of 36 characters is taken: braces around it make the text too long.
QUuid parseUuid(QStringView text)
{
    if (text.size() != 36)
        return {};
    char latin1[36];
    for (int i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        // Must come before the narrowing below, which keeps the low byte alone: U+0161 would turn
        // into 0x61, the letter "a", and pass for a hexadecimal digit.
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
    if (tag.unknownMembers)
        json::writeUnknownMembers(writer, *tag.unknownMembers);
    writer.EndObject();
}

namespace {

// Has nothing to stop for and so returns true; the result is there because writeClip takes this
// function and the one that writes in pieces alike.
bool writeContent(JsonWriter& writer, const ClipText& content)
{
    if (content.isUtf16()) {
        const QByteArray& units = content.storedBytes();
        json::writeText(writer, QStringView(reinterpret_cast<const char16_t*>(units.constData()), units.size() / 2));
    } else {
        // Already UTF-8, written without a conversion.
        const QByteArray& utf8 = content.storedBytes();
        json::writeString(writer, utf8.constData(), size_t(utf8.size()));
    }
    return true;
}

// A clip, its content written by `content`; false when that stopped.
template <typename ContentWriter> bool writeClip(JsonWriter& writer, const ClipboardItem& item, ContentWriter&& content)
{
    writer.StartObject();
    // "id" and "content" must remain the first two keys, in this order and with nothing between
    // them. nextClipStart searches for just that beginning to cut a long list; with another order
    // it finds no cut and the list is decoded on one thread.
    json::writeUuid(writer, "id", item.id);
    json::writeKey(writer, "content");
    // A stop leaves the object open and the text cut off inside it. The false has to travel up to
    // the caller, who must not use what was written.
    if (!content(writer, item.content))
        return false;
    json::writeKey(writer, "type");
    const std::string_view type = typeName(item.type);
    writer.String(type.data(), rapidjson::SizeType(type.size()));
    json::writeDate(writer, "timestamp", item.timestamp);
    json::writeBool(writer, "isPinned", item.isPinned);
    json::writeBool(writer, "isDeleted", item.isDeleted);
    json::writeBool(writer, "isSensitive", item.isSensitive);
    // Written only when true; the decoder reads a missing key as false. The flags above are
    // written either way.
    if (item.isOneTimeCode)
        json::writeBool(writer, "isOneTimeCode", true);
    writeOptionalText(writer, "linkTitle", item.extras->linkTitle);
    writeOptionalText(writer, "linkDescription", item.extras->linkDescription);
    writeOptionalText(writer, "linkMetadataImageUrl", item.extras->linkMetadataImageUrl);
    if (item.extras->linkMetadataData)
        json::writeBytes(writer, "linkMetadataData", *item.extras->linkMetadataData);
    writeOptionalText(writer, "sourceAppBundleID", item.sourceAppBundleID);
    writeOptionalText(writer, "sourceAppName", item.sourceAppName);
    writeOptionalText(writer, "sourceURL", item.sourceURL);
    writeOptionalText(writer, "sourceTitle", item.sourceTitle);
    writeOptionalText(writer, "language", item.language);
    writeOptionalText(writer, "extractedText", item.extras->extractedText);
    writeOptionalText(writer, "barcodePayload", item.extras->barcodePayload);
    writeOptionalText(writer, "title", item.extras->title);
    json::writeBool(writer, "hasRichText", item.hasRichText);
    writeOptionalText(writer, "linkIconFileName", item.extras->linkIconFileName);
    writeOptionalText(writer, "linkSiteName", item.extras->linkSiteName);
    if (item.extras->linkPreviewRevision)
        json::writeInteger(writer, "linkPreviewRevision", *item.extras->linkPreviewRevision);
    writeOptionalText(writer, "richTextLabel", item.richTextLabel);
    if (item.collectionID)
        json::writeUuid(writer, "collectionID", *item.collectionID);
    json::writeKey(writer, "tags");
    writer.StartArray();
    for (const ClipTag& tag : item.tags)
        writeJson(writer, tag);
    writer.EndArray();
    // A count of zero is left out and read back as zero.
    if (item.useCount >= 1)
        json::writeInteger(writer, "useCount", item.useCount);
    if (item.lastUsedAt)
        json::writeDate(writer, "lastUsedAt", *item.lastUsedAt);
    // The kept members are merged into the clip's own object, after the known keys, so a newer
    // version finds them where it wrote them. They go through a parse first: a text that is no
    // JSON object is passed over, since writing it raw would spoil the whole list.
    if (const OptionalBytes& unknown = item.extras->unknownMembers) {
        rapidjson::Document members;
        if (json::parse(members, *unknown).ok() && members.IsObject()) {
            for (const auto& member : members.GetObject()) {
                writer.Key(member.name.GetString(), member.name.GetStringLength());
                member.value.Accept(writer);
            }
        }
    }
    writer.EndObject();
    return true;
}

// A long content, escaped as the writer escapes it, straight into `buffer`
// a piece at a time: the save may stop after each piece, and the buffer is
// handed on once it holds a megabyte, so a clip of megabytes neither grows
// the buffer to its size nor holds up a store that gives the save up for
// longer than a quarter megabyte takes to read.
bool writeContentInPieces(JsonWriter& writer, rapidjson::StringBuffer& buffer, const ClipText& content,
                          const std::function<bool()>& handOn, const std::function<bool()>& keepGoing)
{
    constexpr qsizetype kPiece = qsizetype(1) << 18;
    constexpr size_t kHandOnAt = size_t(1) << 20;
    // Puts text into the buffer without the writer, which would want the whole content in one
    // call. Where escaping is needed the piece is quoted as a text of its own and both quotes are
    // cut off: a"b becomes "a\"b", six characters, of which the middle four are copied.
    const auto put = [&](const char* text, size_t length) {
        if (!json::needsEscape(text, length)) {
            std::memcpy(buffer.Push(length), text, length);
            return;
        }
        const std::string quoted = json::quotedString(text, length);
        std::memcpy(buffer.Push(quoted.size() - 2), quoted.data() + 1, quoted.size() - 2);
    };
    // True means go on. The buffer is handed on only from a megabyte upwards, and a refusal by the
    // receiver ends the writing just as keepGoing does. An empty keepGoing is allowed and means
    // there is no asking.
    const auto next = [&] { return (buffer.GetSize() < kHandOnAt || handOn()) && (!keepGoing || keepGoing()); };
    // The opening quote goes through the writer, which places what comes
    // before a value.
    writer.RawValue("\"", 1, rapidjson::kStringType);
    const QByteArray& bytes = content.storedBytes();
    if (!content.isUtf16()) {
        // JSON escapes only ASCII bytes: UTF-8 is cut anywhere.
        for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
            put(bytes.constData() + at, size_t(std::min(kPiece, bytes.size() - at)));
            if (!next())
                return false;
        }
    } else {
        const QStringView units(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        // A piece is 262144 units. If the last of them, at index 262143, is a high surrogate, the
        // piece ends one unit earlier and the next one begins with the pair. The start therefore
        // moves to `end` and not by a fixed step. Converting half a pair would put a replacement
        // character in its place.
        for (qsizetype at = 0; at < units.size();) {
            qsizetype end = std::min(at + kPiece, units.size());
            // A piece ends before a high surrogate, so each converts as it
            // would within the whole text.
            if (end < units.size() && units[end - 1].isHighSurrogate())
                --end;
            QStringEncoder encoder(QStringEncoder::Utf8);
            const QByteArray utf8 = encoder.encode(units.sliced(at, end - at));
            put(utf8.constData(), size_t(utf8.size()));
            at = end;
            if (!next())
                return false;
        }
    }
    *buffer.Push(1) = '"';
    return true;
}

} // namespace

void writeJson(JsonWriter& writer, const ClipboardItem& item)
{
    writeClip(writer, item, writeContent);
}

Result<ClipTag> clipTagFromJson(const rapidjson::Value& object)
{
    ClipDecoder decoder(ClipDecoder::Mode::tag);
    // Replays the DOM value as parser events. The result of Accept can be ignored: for a single
    // value each refusal by the decoder records an error, which the next line asks for.
    object.Accept(decoder);
    if (decoder.failed())
        return decoder.error();
    return decoder.takeTag();
}

// The strict reading of one clip: unknown members are dropped without a word, and any bad member
// fails the clip. Callers that have to keep unknown members go through clipKeepingUnknownMembers,
// which builds on this.
Result<ClipboardItem> clipboardItemFromJson(const rapidjson::Value& object)
{
    ClipDecoder decoder(ClipDecoder::Mode::item);
    object.Accept(decoder);
    if (decoder.failed())
        return decoder.error();
    return decoder.takeItem();
}

QByteArray encodeClipboardItems(const QList<ClipboardItem>& items)
{
    // Room for the keys and a short text per clip, so the buffer rarely grows.
    size_t capacity = 64;
    // A clip of 100 stored bytes with two tags counts as 320 + 100 + 192 = 612 bytes.
    for (const ClipboardItem& item : items)
        capacity += 320 + size_t(item.content.storedSize()) + size_t(item.tags.size()) * 96;
    return json::encodeArray(
        items, [](JsonWriter& writer, const ClipboardItem& item) { writeJson(writer, item); }, capacity);
}

// Writes the list as one JSON array and passes it to `sink` in chunks instead of building it
// whole. False means that the sink refused a chunk or that keepGoing asked to stop; the sink may
// by then have received the beginning of an array, which is no valid JSON and has to be thrown
// away. The records in `carried` are finished JSON objects and follow the clips.
bool encodeClipboardItems(const QList<ClipboardItem>& items, const std::function<bool(QByteArrayView)>& sink,
                          const std::function<bool()>& keepGoing, const QList<QByteArray>& carried)
{
    // The buffer is tested after each clip, so one that is just below the limit still takes
    // another. That is what the 65536 bytes beyond the 1048576 are for; a larger clip makes the
    // buffer grow.
    constexpr size_t kPiece = size_t(1) << 20;
    rapidjson::StringBuffer buffer(nullptr, kPiece + 64 * 1024);
    JsonWriter writer(buffer);
    const auto flush = [&] {
        // The view points into the buffer, which is cleared right after, so the sink must use or
        // copy the bytes before it returns.
        const bool taken = sink(QByteArrayView(buffer.GetString(), qsizetype(buffer.GetSize())));
        // The writer keeps its own nesting; only the text written so far goes.
        buffer.Clear();
        return taken;
    };
    const std::function<bool()> handOn = flush;
    const auto inPieces = [&](JsonWriter& to, const ClipText& content) {
        return writeContentInPieces(to, buffer, content, handOn, keepGoing);
    };
    writer.StartArray();
    for (const ClipboardItem& item : items) {
        // Asked before every clip, and for long contents also after each piece, so the wait for a
        // stop depends little on how large the clips are.
        if (keepGoing && !keepGoing())
            return false;
        // Short contents are written in one go, as stopping inside them would gain nothing. Long
        // ones take the path that can hand on the buffer and stop halfway.
        if (!(item.content.isLong() ? writeClip(writer, item, inPieces) : writeClip(writer, item, writeContent)))
            return false;
        if (buffer.GetSize() >= kPiece && !flush())
            return false;
    }
    // Copied byte for byte with no check: each entry must be one complete JSON object, or the
    // whole array becomes unreadable. The writer still places the commas between them.
    for (const QByteArray& record : carried)
        writer.RawValue(record.constData(), size_t(record.size()), rapidjson::kObjectType);
    writer.EndArray();
    // The array must be closed before the rest is handed on. This last flush carries whatever is
    // below the limit, so an empty list too reaches the sink, as "[]".
    return writer.IsComplete() && flush();
}

// Takes the text by value because parsing writes into it: data() detaches from a buffer shared
// with the caller, whose text stays whole. The list is all or nothing, with unknown members
// dropped; readClipboardItems is the reading that repairs.
Result<QList<ClipboardItem>> decodeClipboardItems(QByteArray json)
{
    // A written clip takes a few hundred bytes; guessing high only reserves
    // address space, while growing would move every clip.
    if (Status valid = json::checkUtf8(json.constData(), size_t(json.size())); !valid)
        return valid.error();
    ClipDecoder decoder(ClipDecoder::Mode::list, json.size() / 160 + 16);
    // Parsed in place: texts are unescaped inside the buffer and converted
    // from there, with no copy in between. A QByteArray always ends in a NUL,
    // which the in-place reader needs; a NUL inside the text ends it early,
    // and the document is then incomplete.
    rapidjson::InsituStringStream input(json.data());
    const std::optional<json::ParseFailure> failure = json::readEvents<rapidjson::kParseInsituFlag>(input, decoder);
    // The decoder's error goes first. When the decoder stops the parser, the parser reports a
    // failure as well, but one that says nothing about which clip or member was wrong.
    if (decoder.failed())
        return decoder.error();
    if (failure)
        return json::parseError(*failure);
    return decoder.takeItems();
}

namespace {

// True for a type that is text but no known name, as a newer version might write. A missing type,
// or one that is no text, is not this case and is left to count as damage.
bool isUnknownKind(const rapidjson::Value& record)
{
    const rapidjson::Value* type = JsonReader::member(record, "type");
    return type && type->IsString() && !typeFromName(json::stringView(*type));
}

Result<ClipboardItem> clipKeepingUnknownMembers(const rapidjson::Value& record)
{
    // The decoder decides first whether the clip is readable at all; only then are the members it
    // passed over gathered in a second walk over the same object.
    Result<ClipboardItem> item = clipboardItemFromJson(record);
    if (!item.ok() || !record.IsObject())
        return item;
    rapidjson::Document unknown(rapidjson::kObjectType);
    for (const auto& member : record.GetObject()) {
        if (fieldOf(json::stringView(member.name)) != Field::unknown)
            continue;
        // Name and value are copied with the allocator of the new document. Moving them would take
        // them out of the record, which the caller still owns.
        rapidjson::Value name(member.name, unknown.GetAllocator());
        rapidjson::Value value(member.value, unknown.GetAllocator());
        unknown.AddMember(name, value, unknown.GetAllocator());
    }
    // The extras are touched only when something was found, as edit() would otherwise give every
    // plain clip a record of its own.
    if (unknown.MemberCount() > 0)
        (*item).extras.edit().unknownMembers = json::valueText(unknown);
    // The clip decoded, so every tag in its (last) list did, in order.
    if (const rapidjson::Value* tags = JsonReader::member(record, "tags");
        tags && tags->IsArray() && qsizetype(tags->Size()) == (*item).tags.size()) {
        // Pairs tags by position, which the equal counts in the condition make possible. The
        // counts can differ when "tags" occurs more than once; the unknown members are then given
        // up, not attached to the wrong tag.
        for (rapidjson::SizeType i = 0; i < tags->Size(); ++i) {
            QByteArray members = json::unknownMembers((*tags)[i], {"id", "name", "colorHex"});
            if (!members.isEmpty())
                (*item).tags[i].unknownMembers = std::move(members);
        }
    }
    return item;
}

// A tag that cannot be read costs itself, not its clip; tags that are not a
// list cost the clip its tags.
bool repairTags(rapidjson::Value& record)
{
    rapidjson::Value* tags = nullptr;
    // Walks to the end without stopping at the first match, because the decoder lets the last of
    // repeated keys win, and that is the one to repair.
    for (auto& member : record.GetObject()) {
        if (json::keyEquals(member.name, "tags"))
            tags = &member.value;
    }
    if (!tags || tags->IsNull())
        return false;
    if (!tags->IsArray()) {
        // Null is what the decoder reads as no tags, so the clip can be decoded afterwards.
        tags->SetNull();
        return true;
    }
    bool changed = false;
    // Erase returns the place of the following tag, so the iterator is moved on by hand in the
    // other branch alone. End() is asked again on each round because every removal shifts it.
    for (auto it = tags->Begin(); it != tags->End();) {
        if (clipTagFromJson(*it).ok()) {
            ++it;
        } else {
            it = tags->Erase(it);
            changed = true;
        }
    }
    return changed;
}

// Mends what a clip can do without or what has a sensible replacement, and says whether anything
// changed. The id, the content, the type and the collectionID are left as they are: there is no
// value to guess for them, so a clip damaged there still fails to decode.
bool repairClip(rapidjson::Value& record, json::Allocator& allocator, Date fileTime)
{
    bool changed = false;
    // The repair is an argument and so has run before this is entered; the order of the operands
    // cannot skip it. One change anywhere makes the result true.
    const auto note = [&](bool repaired) { changed = repaired || changed; };
    note(json::repairCount(record, "useCount"));
    for (const char* flag : {"isDeleted", "isSensitive", "isOneTimeCode", "hasRichText"})
        note(json::repairFlag(record, flag, allocator));
    // The decoder requires isPinned and timestamp, unlike the four flags above and lastUsedAt. The
    // time of the file is passed along for the timestamp, while lastUsedAt has no such substitute.
    note(json::repairFlag(record, "isPinned", allocator, true));
    note(json::repairTime(record, "timestamp", allocator, fileTime, true));
    note(json::repairTime(record, "lastUsedAt", allocator, std::nullopt));
    note(repairTags(record));
    // A revision of a preview only asks for it to be made again.
    if (const rapidjson::Value* revision = JsonReader::member(record, "linkPreviewRevision");
        revision && !revision->IsInt64()) {
        record.RemoveMember("linkPreviewRevision");
        changed = true;
    }
    // Descriptions of a clip, never what it holds or where it is kept.
    for (const char* text : {"title", "linkTitle", "linkDescription", "linkMetadataImageUrl", "linkIconFileName",
                             "linkSiteName", "sourceAppBundleID", "sourceAppName", "sourceURL", "sourceTitle",
                             "language", "extractedText", "barcodePayload", "richTextLabel"})
        note(json::dropUnlessText(record, text));
    if (const rapidjson::Value* data = JsonReader::member(record, "linkMetadataData");
        data && (!data->IsString() || !json::decodeBase64(json::stringView(*data)))) {
        record.RemoveMember("linkMetadataData");
        changed = true;
    }
    return changed;
}

// A long history's text is given back to the system page by page as its
// records are decoded, so that the text and the clips are not held whole at
// once: the records are read one at a time from the text in place.
constexpr size_t kReleasingLeast = size_t(8) << 20;
// Pages go back a megabyte at a time and not after each record, which would mean one system call
// for every few hundred bytes.
constexpr size_t kReleaseStep = size_t(1) << 20;

bool isJsonSpace(char c)
{
    // The four characters JSON allows between values. isspace would accept others and depends on
    // the locale.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Gives back the whole pages of [from, to) once nothing reads them again.
void releasePages(char* base, size_t from, size_t to)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so bytes outside the range keep their pages. With
    // pages of 4096 bytes and an aligned base, 5000 to 13000 gives back 8192 to 12288, a single
    // page. The page that holds the border of two neighbouring ranges stays, as neither covers it
    // whole. What is given back loses its contents, so nothing before `to` may be needed again.
    const quintptr first = (quintptr(base + from) + page - 1) & ~quintptr(page - 1);
    const quintptr last = quintptr(base + to) & ~quintptr(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// The clips of a long list, decoded as they are by the single decoder.
// notTried: short, or not a list; failed: the syntax is broken somewhere
// (the text was written into, and is to be read again for the reader's own
// account of it); recordFailed: a record this decoder cannot take.
enum class Releasing { notTried, failed, recordFailed, decoded };

// The records of [begin, end) of a list's text: `begin` opens a record, and
// `end` is where the record after the piece's last one opens, or the size of
// the text for the piece that ends the list.
struct ListPiece {
    size_t begin = 0;
    size_t end = 0;
    QList<ClipboardItem> clips;
    // Starts as failed, so that the early returns in decodePiece which mean broken syntax or a
    // wrong cut need not set it.
    Releasing outcome = Releasing::failed;
};

// Decodes the records of one piece, parsing each as a document of its own so that the text behind
// it can be given back between two of them. Success needs the piece to end exactly where it
// should: at the start of the next piece, or at the end of the text for the last one. The clips
// and the outcome are left in `piece`; nothing else is shared with the other pieces but the text.
void decodePiece(char* text, size_t size, ListPiece& piece, qsizetype expected)
{
    ClipDecoder decoder(ClipDecoder::Mode::list, expected);
    decoder.stopAtUnknownMembers();
    json::BoundedHandler<ClipDecoder> bounded(decoder);
    // The parser sees single records and not the array around them, so its opening is reported by
    // hand. Without it the decoder would still wait for a list and refuse the first clip as an
    // object in the wrong place.
    bounded.StartArray();
    const size_t start = piece.begin;
    const bool last = piece.end == size;
    rapidjson::InsituStringStream input(text + start);
    size_t released = start;
    for (;;) {
        rapidjson::Reader reader;
        // With kParseStopWhenDoneFlag the parser returns after one record and leaves the stream
        // behind it. Without the flag the comma that follows would be an error.
        const rapidjson::ParseResult result = reader.Parse<json::kReaderFlags | rapidjson::kParseInsituFlag
                                                           | rapidjson::kParseStopWhenDoneFlag>(input, bounded);
        // Asked before the parser's result, since a stop by the decoder shows there too. The two
        // lead to different next steps: a refused record goes to the repairing reader, broken
        // syntax to the single decoder.
        if (decoder.failed()) {
            piece.outcome = Releasing::recordFailed;
            return;
        }
        if (result.IsError() || bounded.failure())
            return;
        while (isJsonSpace(input.Peek()))
            input.Take();
        // Every record before here is decoded, and its text copied out.
        const size_t at = start + input.Tell();
        if (at - released >= kReleaseStep) {
            releasePages(text, released, at);
            released = at;
        }
        if (input.Peek() != ',')
            break;
        input.Take();
        while (isJsonSpace(input.Peek()))
            input.Take();
        // Past the comma the stream stands on the next record. If the piece ends at 5000 and a
        // record opens at exactly 5000, the piece is done. If the next one opens at 5300, the cut
        // lay inside the record just read, and the outcome stays failed.
        if (!last && start + input.Tell() >= piece.end) {
            // A cut inside a record is a guess that was wrong.
            if (start + input.Tell() != piece.end)
                return;
            bounded.EndArray(0);
            piece.clips = decoder.takeItems();
            piece.outcome = Releasing::decoded;
            return;
        }
    }
    // The comma chain ended here. Only the last piece may meet the end of the list; another one
    // has run out of records before its border, so its cut was wrong.
    if (!last || input.Peek() != ']')
        return;
    input.Take();
    while (isJsonSpace(input.Peek()))
        input.Take();
    // Nothing but white space may follow the list. Both tests are needed: a NUL in the middle of
    // the text also ends the scan, but short of the full size.
    if (start + input.Tell() != size || input.Peek() != '\0')
        return;
    bounded.EndArray(0);
    piece.clips = decoder.takeItems();
    piece.outcome = Releasing::decoded;
}

// A long list is decoded in pieces on as many threads, cut where the encoder
// starts a clip: `},{"id":"`, a UUID and `","content":`. A quote after a
// brace is never inside a text, where quotes are escaped; each piece but the
// last must end exactly where the next begins, else the cut was inside a
// record (a newer version's member) and the text is read again.
constexpr size_t kPieceLeast = size_t(4) << 20;
// An upper limit on the threads, and so on the decoders with their caches, however many cores
// there are.
constexpr size_t kMostPieces = 4;

// Returns the offset of the brace that opens the next clip at or after `from`, or 0 for none. Zero
// is free for that, as a list begins with its bracket. The match is a guess from the text's look,
// which decodePiece confirms.
size_t nextClipStart(const char* text, size_t size, size_t from)
{
    static constexpr std::string_view opening = "},{\"id\":\"";
    static constexpr std::string_view afterId = "\",\"content\":";
    constexpr size_t kUuidLength = 36;
    const std::string_view all(text, size);
    for (size_t at = all.find(opening, from); at != std::string_view::npos; at = all.find(opening, at + 1)) {
        // The opening is 9 characters long. Found at 100, it puts the end of the UUID at 100 + 9 +
        // 36 = 145, where the second text must begin; the result is then 102, past the closing
        // brace and the comma.
        const size_t rest = at + opening.size() + kUuidLength;
        // substr throws for a start beyond the end. Later matches would lie further back still, so
        // the search is over.
        if (rest > size)
            return 0;
        if (all.substr(rest).starts_with(afterId))
            return at + 2; // the brace that opens the next clip
    }
    return 0;
}

// Tries the fast reading of a long list and reports how it went. With notTried the text is
// untouched. With any other outcome it has been overwritten in places and pages of it may be gone,
// so the caller must not read it again. `clips` is filled only when every piece was decoded.
Releasing decodeReleasing(QByteArray& json, QList<ClipboardItem>& clips)
{
    const size_t size = size_t(json.size());
    if (size < kReleasingLeast)
        return Releasing::notTried;
    // data() detaches a shared buffer, so the writing and the giving back of pages concern this
    // copy alone.
    char* text = json.data();
    size_t start = 0;
    while (start < size && isJsonSpace(text[start]))
        ++start;
    if (start == size || text[start] != '[')
        return Releasing::notTried;
    ++start;
    while (start < size && isJsonSpace(text[start]))
        ++start;
    // An empty list is left to the single decoder.
    if (start == size || text[start] != '{')
        return Releasing::notTried;

    // hardware_concurrency may return 0 when the number is not known; the clamp below needs an
    // upper bound of at least 1.
    const size_t threads = std::max<size_t>(1, std::thread::hardware_concurrency());
    // One piece for each 4 MiB, within the limits: 8 MiB make two pieces; 20 MiB would make five
    // and are held to four, or to fewer on a machine with fewer threads.
    const size_t wanted = std::clamp<size_t>(size / kPieceLeast, 1, std::min(kMostPieces, threads));
    std::vector<ListPiece> pieces(1);
    pieces.front().begin = start;
    for (size_t k = 1; k < wanted; ++k) {
        // Looks for a clip from each even share onwards, for four pieces at a quarter, a half and
        // three quarters. Beginning at least one past the previous cut keeps the cuts rising even
        // where a huge clip covers more than one share.
        const size_t cut = nextClipStart(text, size, std::max(size * k / wanted, pieces.back().begin + 1));
        // No later clip start was found, so the current last piece simply takes the rest of the
        // text.
        if (cut == 0)
            break;
        pieces.back().end = cut;
        pieces.emplace_back().begin = cut;
    }
    pieces.back().end = size;
    const auto expectedIn = [](const ListPiece& piece) { return qsizetype(piece.end - piece.begin) / 160 + 16; };
    {
        // The block is what ends the helpers: jthread joins when it is destroyed, so after the
        // brace every outcome is final. The vector of pieces must not grow once a helper has
        // started, as each holds a reference into it.
        std::vector<std::jthread> helpers;
        for (size_t k = 1; k < pieces.size(); ++k) {
            helpers.emplace_back([text, size, &piece = pieces[k], expected = expectedIn(pieces[k])] {
                decodePiece(text, size, piece, expected);
            });
        }
        // The first piece's list takes the others: room for the whole history.
        decodePiece(text, size, pieces.front(), qsizetype(size) / 160 + 16);
    }
    // One piece that failed spoils the whole attempt, and its outcome decides how the caller goes
    // on. With several, the earliest in the text counts.
    for (const ListPiece& piece : pieces) {
        if (piece.outcome != Releasing::decoded)
            return piece.outcome;
    }
    // The pieces are joined in the order of the text, which keeps the order of the history. Each
    // list is emptied once it has been moved over, so its memory does not wait for the last one.
    clips = std::move(pieces.front().clips);
    for (size_t k = 1; k < pieces.size(); ++k) {
        clips.append(std::move(pieces[k].clips));
        pieces[k].clips = {};
    }
    return Releasing::decoded;
}

} // namespace

// Loads a history in up to three readings, each slower and more tolerant than the one before: in
// pieces, by a single decoder, and record by record with repairs. Broken JSON syntax that the
// single decoder meets ends the load with an error; a refused record or an unknown member leads on
// to the repairs. `readAgain` should supply the same text once more; without it a copy is held for
// the whole call.
Result<json::RecordsRead<ClipboardItem>> readClipboardItems(QByteArray json, Date fileTime,
                                                            const std::function<QByteArray()>& readAgain)
{
    // Without a way to read the text again, a copy of it is kept.
    const QByteArray kept = readAgain ? QByteArray() : json;
    // Checked while the text is still as it was read, before a parser writes into it.
    if (Status valid = json::checkUtf8(json.constData(), size_t(json.size())); !valid)
        return valid.error();
    // Up to here the text and its kept copy share one buffer. Separating them makes sure that the
    // in-place parser leaves the copy alone.
    if (!readAgain)
        json.detach();
    json::RecordsRead<ClipboardItem> released;
    const Releasing releasing = decodeReleasing(json, released.records);
    if (releasing == Releasing::decoded)
        return released;
    // Written into: the single decoder reads the text afresh, or, when a
    // record is one it cannot take, the reading that repairs records.
    if (releasing == Releasing::failed)
        json = readAgain ? readAgain() : QByteArray(kept.constData(), kept.size());
    // A record already refused in pieces would be refused here as well, so this reading is skipped
    // for it. It serves the short lists and those where the cuts or the syntax were wrong.
    if (releasing != Releasing::recordFailed) {
        ClipDecoder decoder(ClipDecoder::Mode::list, json.size() / 160 + 16);
        // This decoder has no place for unknown members and would lose them at the next save. It
        // stops at the first, and the reading below then keeps them.
        decoder.stopAtUnknownMembers();
        rapidjson::InsituStringStream input(json.data());
        const std::optional<json::ParseFailure> failure = json::readEvents<rapidjson::kParseInsituFlag>(input, decoder);
        // Without a refusal by the decoder, a failure is one of syntax, and its position is right
        // because the text was fresh. After a refusal the result is dropped and the whole list is
        // read again below.
        if (!decoder.failed()) {
            if (failure)
                return json::parseError(*failure);
            json::RecordsRead<ClipboardItem> read;
            read.records = decoder.takeItems();
            return read;
        }
    }
    // The attempts before this have unescaped texts in place and perhaps given pages back, so the
    // last reading begins from the untouched text.
    json = readAgain ? readAgain() : kept;
    // Works on a DOM: each record is decoded with its unknown members kept, and the repair step is
    // there for one that fails. Records of a kind not known here are told apart from damaged ones.
    return json::readRecords<ClipboardItem>(
        json, clipKeepingUnknownMembers,
        [fileTime](rapidjson::Value& record, json::Allocator& allocator) {
            return repairClip(record, allocator, fileTime);
        },
        isUnknownKind);
}

} // namespace pindra
