/*
 * Pins down how clips are turned into JSON and back, and how the small helpers on a clip behave.
 * The cases build clips from two fixtures or raw records from one template, pass them through the
 * encoder or decoder, and compare exact text, decoded values or error codes. Encoding is tried
 * both at once and handed out in pieces, and the two must agree byte for byte. Decoding is tried
 * strictly, where one bad clip refuses the whole list, and leniently, where a damaged record is
 * set aside and the rest are kept. The cases share only constants and builder functions, so they
 * can run in any order.
 */
#include "core/ClipboardItem.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

using namespace pindra;

namespace {

// Holds both letters and digits, so a change of letter case in reading or writing shows. The
// expected JSON repeats this text literally, so a new value here must be put there too.
const QUuid kClipId = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid kTagId = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
const QUuid kBoardId = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));

// Comparing as std::string makes a failed check print readable JSON.
std::string str(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// Sets only what differs from a default clip, so the other members show their defaults in the
// written text. The half second is exact in binary, which is why the date prints as plainly as it
// was typed.
ClipboardItem minimalClip()
{
    ClipboardItem item;
    item.id = kClipId;
    item.content = QStringLiteral("hi");
    item.timestamp = Date::fromReferenceSeconds(700000000.5);
    return item;
}

// Gives nearly every member a value of its own, so two members mixed up in coding cannot go
// unnoticed. isDeleted is the flag left false. Several cases compare against a second call, so the
// result must be the same each time: no random ids or current dates here.
ClipboardItem fullClip()
{
    ClipboardItem item;
    item.id = kClipId;
    // A quote, a line break and a character outside Latin: the first two must be escaped in JSON,
    // the third is expected as its plain UTF-8 bytes.
    item.content = QStringLiteral("Hello \"world\"\n\u2713");
    item.extras.edit().title = QStringLiteral("T");
    item.type = ClipboardType::link;
    item.timestamp = Date::fromReferenceSeconds(700000000.25);
    item.isPinned = true;
    item.isSensitive = true;
    item.isOneTimeCode = true;
    item.useCount = 3;
    item.lastUsedAt = Date::fromReferenceSeconds(700000100.5);
    item.extras.edit().linkTitle = QStringLiteral("LT");
    item.extras.edit().linkDescription = QStringLiteral("LD");
    item.extras.edit().linkMetadataImageUrl = QStringLiteral("meta_X.png");
    // The literal is split because "\xFFab" would be read as one long hex escape. The length is
    // given because the first byte is NUL, where a plain C string would end. The five bytes 00 01
    // FF 61 62 are "AAH/YWI=" in Base64, which the key order case expects.
    item.extras.edit().linkMetadataData = QByteArray("\x00\x01\xFF"
                                                     "ab",
                                                     5);
    item.extras.edit().linkIconFileName = QStringLiteral("icon_X.png");
    item.extras.edit().linkSiteName = QStringLiteral("Site");
    item.extras.edit().linkPreviewRevision = 7;
    item.sourceAppBundleID = QStringLiteral("org.example.app");
    item.sourceAppName = QStringLiteral("Example");
    item.sourceURL = QStringLiteral("https://e.org/");
    item.sourceTitle = QStringLiteral("Page");
    item.language = QStringLiteral("swift");
    item.extras.edit().extractedText = QStringLiteral("ET");
    item.extras.edit().barcodePayload = QStringLiteral("BP");
    item.hasRichText = true;
    item.richTextLabel = QStringLiteral("HTML");
    item.collectionID = kBoardId;
    item.tags = {ClipTag{kTagId, QStringLiteral("work"), QStringLiteral("6B7280")}};
    return item;
}

// The only keys a record needs.
constexpr const char* kMinimalRecord
    = R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","content":"c","type":"text","timestamp":1,"isPinned":false})";

// A one-clip array made from kMinimalRecord with `key` set to the raw JSON
// `value`, or removed when `value` is null.
QByteArray recordWith(const char* key, const char* value)
{
    // Works on the parsed record rather than its text, so a key can be replaced without leaving
    // the old one beside it. The changed key ends up last, as removal comes first and adding
    // appends.
    rapidjson::Document document;
    document.Parse(kMinimalRecord);
    document.RemoveMember(key);
    if (value) {
        // Shares the document's allocator, because AddMember moves the value over without copying
        // it. With an allocator of its own, the value's memory would be gone once this block ends.
        rapidjson::Document member(&document.GetAllocator());
        member.Parse(value);
        // Catches a mistyped value in a test table, which would otherwise look like a rejection by
        // the decoder.
        EXPECT_FALSE(member.HasParseError()) << value;
        document.AddMember(rapidjson::Value(key, document.GetAllocator()), member, document.GetAllocator());
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The brackets are written around the record by hand, since the decoder takes a list and the
    // document holds a single object.
    writer.StartArray();
    document.Accept(writer);
    writer.EndArray();
    return QByteArray(buffer.GetString());
}

// Uses non-fatal checks because a function that returns a value cannot use ASSERT. On failure, or
// when the list does not hold exactly one clip, a default clip comes back, so the caller's own
// comparison has to notice it.
ClipboardItem decodeOne(const QByteArray& json)
{
    auto decoded = decodeClipboardItems(json);
    EXPECT_TRUE(decoded.ok()) << (decoded.ok() ? "" : decoded.error().description.toStdString());
    if (!decoded.ok() || decoded->size() != 1)
        return {};
    return decoded->first();
}

} // namespace

// Shows which defaults are spelled out and which are left out: false is written for isPinned,
// isDeleted, isSensitive and hasRichText, and an empty list for tags, but a false isOneTimeCode, a
// zero useCount and unset optional members leave no key.
TEST(ClipboardItemTest, WritesMinimalClipWithoutOptionalKeys)
{
    EXPECT_EQ(str(encodeClipboardItems({minimalClip()})),
              R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","content":"hi","type":"text",)"
              R"("timestamp":700000000.5,"isPinned":false,"isDeleted":false,"isSensitive":false,)"
              R"("hasRichText":false,"tags":[]}])");
    EXPECT_EQ(str(encodeClipboardItems({})), "[]");
}

// Compares the whole text, so order counts as well as content. The order is the writer's own and
// not that of the assignments in the fixture: title follows barcodePayload, and useCount and
// lastUsedAt come after tags. The check mark sits in an ordinary literal between raw ones because
// escapes do not work inside raw strings.
TEST(ClipboardItemTest, WritesFullClipInKeyOrder)
{
    EXPECT_EQ(str(encodeClipboardItems({fullClip()})),
              R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","content":"Hello \"world\"\n)"
              "\xE2\x9C\x93"
              R"(","type":"link","timestamp":700000000.25,"isPinned":true,"isDeleted":false,)"
              R"("isSensitive":true,"isOneTimeCode":true,"linkTitle":"LT","linkDescription":"LD",)"
              R"("linkMetadataImageUrl":"meta_X.png","linkMetadataData":"AAH/YWI=",)"
              R"("sourceAppBundleID":"org.example.app","sourceAppName":"Example","sourceURL":"https://e.org/",)"
              R"("sourceTitle":"Page","language":"swift","extractedText":"ET","barcodePayload":"BP","title":"T",)"
              R"("hasRichText":true,"linkIconFileName":"icon_X.png","linkSiteName":"Site",)"
              R"("linkPreviewRevision":7,"richTextLabel":"HTML","collectionID":"11111111-2222-3333-4444-555555555555",)"
              R"("tags":[{"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","name":"work","colorHex":"6B7280"}],)"
              R"("useCount":3,"lastUsedAt":700000100.5}])");
}

// Handed out in pieces, the history's text is the same as made at once.
TEST(ClipboardItemTest, EncodingInPiecesGivesTheSameText)
{
    // Short and full clips alternate, and the texts run from 0 to 699 letters plus the number, so
    // the ends of pieces fall at many different places within a record.
    QList<ClipboardItem> items;
    for (int i = 0; i < 4000; ++i) {
        ClipboardItem item = i % 2 ? fullClip() : minimalClip();
        item.content = QString(i % 700, QLatin1Char('x')) + QString::number(i);
        items << item;
    }
    for (const QList<ClipboardItem>& list : {items, QList<ClipboardItem>{}}) {
        QByteArray joined;
        int pieces = 0;
        // The callback's result says whether to go on. Pieces are appended at once, so nothing
        // relies on a view staying valid after the call.
        ASSERT_TRUE(encodeClipboardItems(list, [&](QByteArrayView piece) {
            joined += piece;
            ++pieces;
            return true;
        }));
        EXPECT_EQ(joined, encodeClipboardItems(list));
        // An empty list comes as exactly one piece: more than one is ruled out here, and none
        // would not have joined to "[]".
        EXPECT_EQ(pieces > 1, !list.isEmpty());
    }
    // A receiver that refuses a piece makes the whole encoding report failure.
    EXPECT_FALSE(encodeClipboardItems(items, [](QByteArrayView) { return false; }));
}

// Long texts are handed out a piece at a time, with the save asked between
// pieces whether to go on; joined, the pieces are the text made at once,
// whatever falls on a cut: an escaped character, a surrogate pair, a lone
// surrogate.
TEST(ClipboardItemTest, LongTextsAreEncodedInPiecesAsTheyAreAtOnce)
{
    constexpr qsizetype kMiB = qsizetype(1) << 20;
    // Overwrites as many units as it puts in, so the length stays the same and the first unit of
    // `across` is the last one before the cut. With a cut at 1 MiB, the two halves of an emoji
    // land at index 1 MiB - 1 and 1 MiB, one on each side.
    auto around = [&](QString text, qsizetype cut, const QString& across) {
        text.replace(cut - 1, across.size(), across);
        return text;
    };
    // Each letter takes one byte in UTF-8, so positions in the text and in its bytes agree up to
    // the first cut. An "é" placed at 1 MiB - 1 therefore has its two bytes on either side of it.
    const QString plain(3 * kMiB, u'a');
    // More than half of it outside Latin, so that it is kept in UTF-16.
    const QString wide(3 * kMiB, QChar(0x65E5));
    // Lone surrogates have no valid UTF-8 form, so the rows that hold one only ask that both ways
    // of encoding treat it alike. The last row passes a cut one unit further on, which puts the
    // low surrogate at index 1 MiB, first after the cut.
    const struct {
        const char* name;
        QString text;
    } table[] = {
        {"escapes at the cuts", around(around(plain, kMiB, QStringLiteral("\"\n")), 2 * kMiB, QStringLiteral("\\\t"))},
        {"UTF-8 sequences at the cuts", around(plain, kMiB, QStringLiteral("é日🎉"))},
        {"a pair at a cut in UTF-16", around(wide, kMiB, QStringLiteral("🎉"))},
        {"a lone high surrogate at a cut", around(wide, kMiB, QString(QChar(0xD83C)))},
        {"a lone high surrogate last", wide + QChar(0xD83C)},
        {"a lone low surrogate after a cut", around(wide, kMiB + 1, QString(QChar(0xDF89)))},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        ClipboardItem item = fullClip();
        item.content = row.text;
        // Guards the test itself: a text not counted as long would not have to take the path this
        // case is about.
        ASSERT_TRUE(item.content.isLong());
        // Short clips on both sides check that what comes before and after the long text is joined
        // on in the right order.
        const QList<ClipboardItem> items{minimalClip(), item, fullClip()};
        QByteArray joined;
        int asked = 0;
        // The second callback is asked whether to go on. It counts its calls and answers yes to
        // each, as the counter is above zero from the first call.
        ASSERT_TRUE(encodeClipboardItems(
            items,
            [&](QByteArrayView piece) {
                joined += piece;
                return true;
            },
            [&] { return ++asked > 0; }, {}));
        EXPECT_EQ(joined, encodeClipboardItems(items));
        // Before each clip and after each quarter megabyte of the long one,
        // so that a save given up waits for little of it.
        EXPECT_GE(asked, 3 + 12);
    }
    // A save given up within a long text stops there, at the next quarter
    // megabyte, and hands on nothing more.
    ClipboardItem item = minimalClip();
    item.content = plain;
    QByteArray handed;
    // Counts only the questions put after the first piece was handed on. The first of these is
    // answered yes and the second no, so giving up happens inside the long text and not before it.
    int askedAfter = 0;
    EXPECT_FALSE(encodeClipboardItems(
        {item},
        [&](QByteArrayView piece) {
            handed += piece;
            return true;
        },
        [&] { return handed.isEmpty() || ++askedAfter < 2; }, {}));
    // Exactly two: after the no, the encoder must not ask again.
    EXPECT_EQ(askedAfter, 2);
    // At least one full mebibyte came out before the stop, and less than a quarter more. The extra
    // 64 bytes leave room for the start of the record in front of the text.
    EXPECT_GE(handed.size(), kMiB);
    EXPECT_LT(handed.size(), kMiB + kMiB / 4 + 64);
}

TEST(ClipboardItemTest, RoundTripsEveryField)
{
    ClipboardItem second = minimalClip();
    second.id = QUuid::createUuid();
    // The length is needed to get past the NUL: 4 bytes of emoji, 12 up to the NUL, the NUL itself
    // and 7 after it make 24.
    second.content = QString::fromUtf8("\xF0\x9F\x98\x80 with a NUL \0 inside", 24);
    second.type = ClipboardType::image;
    second.extras.edit().linkMetadataData = QByteArray(); // present but empty
    second.extras.edit().title = QString(); // present but empty

    const QList<ClipboardItem> items{fullClip(), second, minimalClip()};
    const QByteArray json = encodeClipboardItems(items);
    auto decoded = decodeClipboardItems(json);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
    // Comparing lists also checks that the clips keep their order.
    EXPECT_TRUE(*decoded == items);
    // Presence is checked on its own, so that an empty value cannot pass by being read as absent.
    EXPECT_TRUE((*decoded)[1].extras->linkMetadataData.has_value());
    EXPECT_TRUE((*decoded)[1].extras->title.has_value());
    // Writing what was read must give the same bytes, so loading and saving a history leaves its
    // text unchanged.
    EXPECT_EQ(encodeClipboardItems(*decoded), json);
}

TEST(ClipboardItemTest, DatesRoundTripBitForBit)
{
    // Picks values that shortened or rounded digits would damage: 0.1 + 0.2 is
    // 0.30000000000000004, and the smallest denormal has almost no precision to spare. Both limits
    // are themselves valid dates. Negative zero has to keep its sign.
    const double cases[] = {
        0.1 + 0.2,           700000000.123456789,  -978307200.5,        1e-7, std::numeric_limits<double>::denorm_min(),
        Date::kLimitSeconds, -Date::kLimitSeconds, 123456789012.345678, -0.0};
    for (double seconds : cases) {
        ClipboardItem item = minimalClip();
        item.timestamp = Date::fromReferenceSeconds(seconds);
        // Dividing by three gives most of these values a long binary fraction, and puts a
        // different number in the second date so the two cannot be swapped unseen.
        item.lastUsedAt = Date::fromReferenceSeconds(seconds / 3);
        const ClipboardItem back = decodeOne(encodeClipboardItems({item}));
        // Compares bits because == treats -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<quint64>(back.timestamp.referenceSeconds()), std::bit_cast<quint64>(seconds))
            << seconds;
        ASSERT_TRUE(back.lastUsedAt.has_value());
        EXPECT_EQ(std::bit_cast<quint64>(back.lastUsedAt->referenceSeconds()), std::bit_cast<quint64>(seconds / 3))
            << seconds;
    }
}

// JSON has no way to write NaN, and putting it in as it is would make the whole history
// unreadable. Only readability is asked for here, not which date comes back.
TEST(ClipboardItemTest, NonFiniteDateStillWritesReadableJson)
{
    ClipboardItem item = minimalClip();
    item.timestamp = Date::fromReferenceSeconds(std::nan(""));
    EXPECT_TRUE(decodeClipboardItems(encodeClipboardItems({item})).ok());
}

// The expected clip leaves its type unset although the record says "text", so this also fixes text
// as the default type.
TEST(ClipboardItemTest, MinimalRecordDecodesToDefaults)
{
    ClipboardItem expected;
    expected.id = kClipId;
    expected.content = QStringLiteral("c");
    expected.timestamp = Date::fromReferenceSeconds(1);
    EXPECT_TRUE(decodeOne(QByteArray("[") + kMinimalRecord + "]") == expected);
}

// Lists optional keys only. For a required key such as content, null is an error, which
// RejectsInvalidRecords covers.
TEST(ClipboardItemTest, NullCountsAsAbsentForOptionalKeys)
{
    QByteArray json = QByteArray("[") + kMinimalRecord;
    // Takes off the closing brace so that members can be appended; it is put back, together with
    // the bracket, after the loop.
    json.chop(1);
    for (const char* key : {"title",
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
                            "tags"})
        json += QByteArray(",\"") + key + "\":null";
    json += "}]";

    EXPECT_TRUE(decodeOne(json) == decodeOne(QByteArray("[") + kMinimalRecord + "]"));
}

// Most clips carry none of the rarely set members (a title, a link's
// preview, recognised text); they get no record of them, and a record
// emptied again reads, compares and writes as none.
TEST(ClipboardItemTest, ClipsWithoutRareMembersCarryNoRecordOfThem)
{
    const QByteArray minimal = QByteArray("[") + kMinimalRecord + "]";
    // Drops the final "}]", adds the members and closes both again, so the additions follow the
    // required keys. This works on text because repeated keys are wanted in one row.
    auto with = [&](const char* members) {
        QByteArray json = minimal;
        json.chop(2);
        return json + "," + members + "}]";
    };
    struct Case {
        QByteArray json;
        // Whether memory for the rare members is expected after reading, even if nothing is left
        // in it.
        bool record;
        bool sameAsMinimal;
    };
    // In the second row the nulls must not create a record, while sourceURL, which lives outside
    // it, still makes the clip differ. In the last row the title creates the record and the later
    // null empties it: the record stays, yet the clip equals one that never had it.
    const Case cases[] = {
        {minimal, false, true},
        {with(R"("title":null,"linkTitle":null,"linkMetadataData":null,"linkPreviewRevision":null,)"
              R"("extractedText":null,"barcodePayload":null,"sourceURL":"https://e.org/")"),
         false, false},
        {with(R"("barcodePayload":"BP")"), true, false},
        {with(R"("title":"T","title":null)"), true, true},
    };
    const QByteArray minimalWritten = encodeClipboardItems({decodeOne(minimal)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const ClipboardItem item = decodeOne(c.json);
        EXPECT_EQ(item.extras.isAllocated(), c.record);
        EXPECT_EQ(item == decodeOne(minimal), c.sameAsMinimal);
        // Compares the written text as well, since equality alone would not show an emptied record
        // leaving keys behind.
        EXPECT_EQ(encodeClipboardItems({item}) == minimalWritten, c.sameAsMinimal);
        EXPECT_TRUE(decodeOne(encodeClipboardItems({item})) == item);
    }
}

TEST(ClipboardItemTest, AcceptsOtherSpellingsOfValidValues)
{
    // Lower-case UUIDs, whole numbers written as doubles and integer dates are all valid input.
    const ClipboardItem item = decodeOne(
        QByteArray(R"([{"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","content":"c","type":"code","timestamp":700000000,)"
                   R"("isPinned":true,"useCount":3.0,"linkPreviewRevision":-2,)"
                   R"("collectionID":"11111111-2222-3333-4444-555555555555",)"
                   R"("tags":[]}])"));
    // Reading ignores the case of a UUID's letters, and the check at the end shows that writing
    // turns them into capitals.
    EXPECT_EQ(item.id, kClipId);
    EXPECT_EQ(item.timestamp, Date::fromReferenceSeconds(700000000.0));
    EXPECT_EQ(item.useCount, 3);
    // Negative revisions are accepted, unlike negative use counts.
    EXPECT_EQ(item.extras->linkPreviewRevision, -2);
    EXPECT_EQ(item.collectionID, kBoardId);
    EXPECT_TRUE(str(encodeClipboardItems({item})).find("6F9619FF-8B86-D011-B42D-00C04FC964FF") != std::string::npos);
}

// Changes one key of a valid record at a time, so the error can only come from that key.
TEST(ClipboardItemTest, RejectsInvalidRecords)
{
    struct Case {
        const char* key;
        const char* value; // raw JSON; null removes the key
        int code;
    };
    const char* kTag = R"("id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE")";
    // These strings must outlive the table below, which keeps bare pointers into them.
    const std::string tagNoColor = std::string("[{") + kTag + R"(,"name":"a"}])";
    const std::string tagNullName = std::string("[{") + kTag + R"(,"name":null,"colorHex":"FFF"}])";
    const std::string tagNumberColor = std::string("[{") + kTag + R"(,"name":"a","colorHex":5}])";
    // Three kinds of failure are told apart. A required key that is absent or null is missing; a
    // value of the wrong JSON kind has the wrong type; a value of the right kind that is out of
    // range or badly spelled is invalid. Numbers split the same way: a use count of 1.5, or of
    // 2^64 - 1, which no qint64 holds, is a wrong type, while -1 is an invalid value. Base64 must
    // be strict: spaces, missing or misplaced padding and the URL alphabet are refused.
    const Case cases[] = {
        {"id", nullptr, json::missingKey},
        {"content", nullptr, json::missingKey},
        {"type", nullptr, json::missingKey},
        {"timestamp", nullptr, json::missingKey},
        {"isPinned", nullptr, json::missingKey},
        {"id", "null", json::missingKey},
        {"content", "null", json::missingKey},
        {"isPinned", "null", json::missingKey},
        {"isPinned", R"("yes")", json::wrongType},
        {"content", "5", json::wrongType},
        {"timestamp", R"("2020-01-01")", json::wrongType},
        {"isDeleted", R"("yes")", json::wrongType},
        {"hasRichText", "1", json::wrongType},
        {"title", "false", json::wrongType},
        {"lastUsedAt", R"("yesterday")", json::wrongType},
        {"type", R"("video")", json::invalidValue},
        {"type", R"("Text")", json::invalidValue},
        {"type", "0", json::wrongType},
        {"useCount", "1.5", json::wrongType},
        {"useCount", R"("3")", json::wrongType},
        {"useCount", "1e30", json::wrongType},
        {"useCount", "18446744073709551615", json::wrongType},
        // Values the writer would not give back as read.
        {"useCount", "-1", json::invalidValue},
        {"timestamp", "75786666666666663", json::invalidValue},
        {"timestamp", "7.6e29", json::invalidValue},
        {"timestamp", "-315576000001", json::invalidValue},
        {"lastUsedAt", "1e300", json::invalidValue},
        {"linkPreviewRevision", "2.5", json::wrongType},
        {"linkMetadataData", R"("YWJj ")", json::invalidValue},
        {"linkMetadataData", R"("YWI")", json::invalidValue},
        {"linkMetadataData", R"("YW=j")", json::invalidValue},
        {"linkMetadataData", R"("YW-_")", json::invalidValue},
        {"linkMetadataData", "[1,2]", json::wrongType},
        {"id", R"("not-a-uuid")", json::invalidValue},
        {"id", R"("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")", json::invalidValue},
        {"collectionID", R"("6F9619FF8B86D011B42D00C04FC964FF")", json::invalidValue},
        {"collectionID", R"("6F9619FF-8B86-D011-B42D-00C04FC964FG")", json::invalidValue},
        {"tags", R"("work")", json::wrongType},
        {"tags", "[5]", json::wrongType},
        {"tags", tagNoColor.c_str(), json::missingKey},
        {"tags", tagNullName.c_str(), json::missingKey},
        {"tags", tagNumberColor.c_str(), json::wrongType},
    };
    for (const Case& c : cases) {
        // A null value cannot be put into a std::string, so a removed key gets a word of its own.
        SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(missing)"));
        const QByteArray json = recordWith(c.key, c.value);
        auto decoded = decodeClipboardItems(json);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().domain, QStringLiteral("json"));
        EXPECT_EQ(decoded.error().code, c.code) << decoded.error().description.toStdString();
        // For a fault inside a tag the message must still name the outer key, "tags".
        EXPECT_TRUE(decoded.error().description.contains(QLatin1String(c.key)))
            << decoded.error().description.toStdString();

        // The single-object decoder for embedded clips applies the same rules.
        rapidjson::Document document;
        // Parsed again because this decoder takes a JSON value. The record is the first element,
        // as recordWith wraps it in an array.
        document.Parse(json.constData());
        auto single = clipboardItemFromJson(document[0]);
        ASSERT_FALSE(single.ok());
        EXPECT_EQ(single.error().code, c.code);
    }
}

// These writers add one object to a JSON text that the caller has opened, so the brackets here
// belong to the test.
TEST(ClipboardItemTest, EmbeddedObjectCoders)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartArray();
    writeJson(writer, fullClip());
    writeJson(writer, fullClip().tags[0]);
    writer.EndArray();
    rapidjson::Document document;
    ASSERT_TRUE(json::parse(document, json::toByteArray(buffer)).ok());

    auto item = clipboardItemFromJson(document[0]);
    ASSERT_TRUE(item.ok()) << item.error().description.toStdString();
    EXPECT_TRUE(*item == fullClip());
    auto tag = clipTagFromJson(document[1]);
    ASSERT_TRUE(tag.ok()) << tag.error().description.toStdString();
    EXPECT_EQ(*tag, fullClip().tags[0]);

    // Changes the parsed tag in place, so the checks after this see a tag without its name.
    document[1].RemoveMember("name");
    EXPECT_EQ(clipTagFromJson(document[1]).error().code, json::missingKey);
    // The document itself is an array, which is the wrong kind for a tag.
    EXPECT_EQ(clipTagFromJson(document).error().code, json::wrongType);
    // A tag's object has an id but no content, so read as a clip it fails on a missing key and not
    // on its type.
    EXPECT_EQ(clipboardItemFromJson(document[1]).error().code, json::missingKey);
}

TEST(ClipboardItemTest, ErrorMessageNamesKeyAndElement)
{
    const QByteArray good = QByteArray(kMinimalRecord);
    // Strips the brackets that recordWith adds, so the record can stand second in a list.
    const QByteArray bad = recordWith("isDeleted", R"("yes")").mid(1).chopped(1);
    auto decoded = decodeClipboardItems("[" + good + "," + bad + "]");
    ASSERT_FALSE(decoded.ok());
    // Positions count from zero, so the second clip is [1]. The text is compared whole because it
    // must lead to the clip and the key.
    EXPECT_EQ(decoded.error().description.toStdString(), R"([1]: "isDeleted": expected a Boolean)");
}

TEST(ClipboardItemTest, RejectsDocumentsThatAreNotClipArrays)
{
    // Covers text that is not complete JSON, valid JSON of another shape, anything after the
    // closing bracket, and broken UTF-8: C3 opens a two-byte character, but 28 cannot continue it.
    const QByteArray cases[] = {
        "",
        "[",
        "{}",
        "[5]",
        "[null]",
        QByteArray("[") + kMinimalRecord + "]x",
        QByteArray(R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","content":")") + "\xC3\x28"
            + R"(","type":"text","timestamp":1,"isPinned":false}])",
    };
    for (const QByteArray& json : cases) {
        auto decoded = decodeClipboardItems(json);
        ASSERT_FALSE(decoded.ok()) << json.toStdString();
        EXPECT_EQ(decoded.error().domain, QStringLiteral("json"));
    }
    // An empty history is valid, unlike an empty text.
    EXPECT_TRUE(decodeClipboardItems("[]").ok());
}

TEST(ClipboardItemTest, UnknownKeysAreIgnoredAndNotWrittenBack)
{
    // Unknown values may nest and hold known key names; none of it is read.
    ClipboardItem item = decodeOne(QByteArray(
        R"([{"extra":{"id":5,"tags":"x","deeper":[{"isPinned":"no"},[]]},"Content":5,)"
        R"("id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","content":"hi","type":"text","timestamp":700000000.5,)"
        R"("isPinned":false,"ISDELETED":"yes","tags":[{"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",)"
        R"("more":{"name":1},"name":"work","colorHex":"6B7280","list":[["id"]]}]}])"));
    // Key names are matched with their case: "Content" and "ISDELETED" hold values that would be
    // refused under the real names, so the result shows they were skipped.
    ClipboardItem expected = minimalClip();
    expected.tags = fullClip().tags;
    EXPECT_EQ(encodeClipboardItems({item}), encodeClipboardItems({expected}));
}

TEST(ClipboardItemTest, LastOfRepeatedKeysCounts)
{
    // The repeated key is put in as text, because recordWith replaces a member and cannot leave
    // two. The later null undoes the earlier value, so a required key counts as missing.
    const QByteArray nullLast = recordWith("content", R"("c")")
                                    .replace(R"("content":"c")", R"("content":"c","content":null)");
    EXPECT_EQ(decodeClipboardItems(nullLast).error().code, json::missingKey);

    const char* tagA = R"({"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","name":"a","colorHex":"FFF"})";
    const char* tagB = R"({"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","name":"b","colorHex":"000"})";
    // The list holding "b" comes first and the one holding "a" second. One tag named "a" must
    // remain: the later list replaces the earlier one and is not appended to it.
    const QByteArray tagsTwice = recordWith("tags", "[]")
                                     .replace(R"("tags":[])",
                                              QByteArray(R"("tags":[)") + tagB + R"(],"tags":[)" + tagA + "]");
    const ClipboardItem item = decodeOne(tagsTwice);
    ASSERT_EQ(item.tags.size(), 1);
    EXPECT_EQ(item.tags[0].name, QStringLiteral("a"));
}

// The strict decoder returns no partial list. A single capital in the middle clip's type is
// enough, although both its neighbours are valid.
TEST(ClipboardItemTest, OneBadClipFailsTheWholeList)
{
    QList<ClipboardItem> items{minimalClip(), fullClip(), minimalClip()};
    QByteArray json = encodeClipboardItems(items);
    json.replace(R"("type":"link")", R"("type":"Link")");
    EXPECT_FALSE(decodeClipboardItems(json).ok());
}

TEST(ClipboardItemTest, UseCountBelowOneIsNotWritten)
{
    // The decoder refuses a negative count, so writing one would make the list unreadable. Leaving
    // the key out turns it into 0 when read.
    for (qint64 count : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min()}) {
        ClipboardItem item = minimalClip();
        item.useCount = count;
        const QByteArray json = encodeClipboardItems({item});
        EXPECT_FALSE(json.contains("useCount")) << count;
        EXPECT_EQ(decodeOne(json).useCount, 0);
    }
    ClipboardItem item = minimalClip();
    item.useCount = std::numeric_limits<qint64>::max();
    // The largest count has more digits than a double can hold exactly, so it must stay an integer
    // all the way through.
    EXPECT_EQ(decodeOne(encodeClipboardItems({item})).useCount, std::numeric_limits<qint64>::max());
}

TEST(ClipboardItemTest, FilePaths)
{
    struct Case {
        ClipboardType type;
        QString content;
        QStringList paths;
    };
    // Content is split at line breaks and empty lines are dropped, so "/a\n\n/b\n" gives two
    // paths. Spaces belong to the path and are kept, even a leading one. Other types have no
    // paths, whatever their text looks like.
    const Case cases[] = {
        {ClipboardType::file, QStringLiteral("/a\n\n/b\n"), {QStringLiteral("/a"), QStringLiteral("/b")}},
        {ClipboardType::file, QStringLiteral("/only"), {QStringLiteral("/only")}},
        {ClipboardType::file, QStringLiteral("/x y\n /z"), {QStringLiteral("/x y"), QStringLiteral(" /z")}},
        {ClipboardType::file, QString(), {}},
        {ClipboardType::text, QStringLiteral("/a\n/b"), {}},
    };
    for (const Case& c : cases) {
        ClipboardItem item;
        item.type = c.type;
        item.content = c.content;
        EXPECT_EQ(item.filePaths(), c.paths) << c.content.toStdString();
    }
}

TEST(ClipboardItemTest, SourceDisplayName)
{
    struct Case {
        ClipboardType type;
        std::optional<QString> appName;
        const char* shown;
    };
    // A name is shown as it is unless it is absent, empty or exactly "Pindra"; then the type
    // decides: Image, Files, or Clipboard for the rest. The comparison minds case, so "pindra" is
    // shown like any other application.
    const Case cases[] = {
        {ClipboardType::text, QStringLiteral("Kate"), "Kate"},
        {ClipboardType::image, QStringLiteral("GIMP"), "GIMP"},
        {ClipboardType::text, QStringLiteral("pindra"), "pindra"},
        {ClipboardType::image, std::nullopt, "Image"},
        {ClipboardType::file, QString(), "Files"},
        {ClipboardType::file, QStringLiteral("Pindra"), "Files"},
        {ClipboardType::text, QStringLiteral("Pindra"), "Clipboard"},
        {ClipboardType::link, std::nullopt, "Clipboard"},
        {ClipboardType::code, QString(), "Clipboard"},
        {ClipboardType::color, std::nullopt, "Clipboard"},
    };
    for (const Case& c : cases) {
        ClipboardItem item;
        item.type = c.type;
        item.sourceAppName = c.appName;
        EXPECT_EQ(item.sourceDisplayName().toStdString(), c.shown);
    }
}

TEST(ClipboardItemTest, ImageFileNameOnlyForImages)
{
    // One clip is used for both checks, so only the change of type can make the name appear. The
    // name is the id in capitals with ".png", so it changes if the UUID spelling does.
    ClipboardItem item = minimalClip();
    EXPECT_FALSE(item.imageFileName().has_value());
    item.type = ClipboardType::image;
    EXPECT_EQ(item.imageFileName(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF.png"));
}

TEST(ClipboardItemTest, EqualityCoversTags)
{
    const ClipboardItem a = fullClip();
    ClipboardItem b = fullClip();
    EXPECT_TRUE(a == b);
    // Only the letter case differs from the fixture's colour, so colours are compared as text and
    // not by the shade they mean.
    b.tags[0].colorHex = QStringLiteral("6b7280");
    EXPECT_FALSE(a == b);
    EXPECT_NE(a.tags[0], b.tags[0]);

    ClipTag copy = a.tags[0];
    // Equal tags must hash alike, or a hash container would not find them.
    EXPECT_EQ(qHash(copy), qHash(a.tags[0]));
    copy.name = QStringLiteral("Work");
    EXPECT_NE(copy, a.tags[0]);

    // What a newer version wrote into the tag is part of it.
    ClipTag future = a.tags[0];
    future.unknownMembers = QByteArray(R"({"x":1})");
    EXPECT_NE(future, a.tags[0]);
    // Unequal values may share a hash in general; this checks that the unknown members take part
    // in it.
    EXPECT_NE(qHash(future), qHash(a.tags[0]));
    ClipTag same = future;
    same.unknownMembers = QByteArray(R"({"x":1})");
    EXPECT_EQ(same, future);
    EXPECT_EQ(qHash(same), qHash(future));
}

// Values that repeat across the history (application, language, page,
// site, label, tags, board, preview revision) are held once however many
// clips carry them.
TEST(ClipboardItemTest, DecodedClipsShareTheirRepeatedValues)
{
    // Differs from the fixture in id and application name only, so the other repeated values
    // should be shared with it too.
    ClipboardItem other = fullClip();
    other.id = QUuid::createUuid();
    other.sourceAppName = QStringLiteral("Another");
    // The clips pass through JSON text, so any sharing found afterwards was set up by the decoder
    // and not carried over from these objects.
    const QList<ClipboardItem> items{fullClip(), fullClip(), other};
    auto decoded = decodeClipboardItems(encodeClipboardItems(items));
    ASSERT_TRUE(decoded.ok());
    ASSERT_TRUE(*decoded == items);
    const ClipboardItem& a = (*decoded)[0];
    const ClipboardItem& b = (*decoded)[1];
    // Goes through the members by pointer and compares the addresses of the held values. Equal
    // contents would not be enough, since separate copies are equal as well.
    for (const OptionalText ClipboardItem::*field :
         {&ClipboardItem::sourceAppName, &ClipboardItem::sourceAppBundleID, &ClipboardItem::language,
          &ClipboardItem::richTextLabel, &ClipboardItem::sourceURL})
        EXPECT_EQ(&*(a.*field), &*(b.*field));
    EXPECT_EQ(&*a.extras->linkSiteName, &*b.extras->linkSiteName);
    // A QString shares its buffer between copies, so equal data pointers mean that the characters
    // are held once.
    EXPECT_EQ(a.tags[0].name.constData(), b.tags[0].name.constData());
    EXPECT_EQ(&*a.collectionID, &*b.collectionID);
    EXPECT_EQ(&*a.extras->linkPreviewRevision, &*b.extras->linkPreviewRevision);
    // Sharing goes by value and not by clip: the differing name has its own storage, while the
    // language is still shared with the third clip.
    EXPECT_NE(&*a.sourceAppName, &*(*decoded)[2].sourceAppName);
    EXPECT_EQ(&*a.language, &*(*decoded)[2].language);
}

TEST(ClipboardItemTest, UuidText)
{
    EXPECT_EQ(uuidText(kClipId), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(uuidText(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));

    struct Case {
        QString text;
        QUuid id;
    };
    // Only the form with dashes after 8, 4, 4 and 4 digits is read, in either or mixed case;
    // anything else gives a null id. One row moves a dash but keeps the length at 36, so a check
    // of length alone would not do. Another ends in U+0660, a digit in Unicode but not a hex
    // digit.
    const Case cases[] = {
        {QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"), kClipId},
        {QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"), kClipId},
        {QStringLiteral("6f9619FF-8b86-D011-b42d-00C04fc964FF"), kClipId},
        {QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), {}},
        {QStringLiteral("6F9619FF8B86D011B42D00C04FC964FF"), {}},
        {QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964F"), {}},
        {QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FG"), {}},
        {QStringLiteral("6F9619FF-8B86-D011-B42D00-C04FC964FF"), {}},
        {QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964F\u0660"), {}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseUuid(c.text), c.id) << c.text.toStdString();
}

TEST(ClipboardItemTest, TypeRawValues)
{
    // Must stay in the order of allClipboardTypes. The loop runs to the length of that array, so a
    // new type needs its name here at the same position.
    const char* names[] = {"text", "image", "color", "link", "code", "file"};
    for (size_t i = 0; i < allClipboardTypes.size(); ++i) {
        EXPECT_EQ(rawValue(allClipboardTypes[i]).toStdString(), names[i]);
        EXPECT_EQ(clipboardTypeFromRawValue(QLatin1String(names[i])), allClipboardTypes[i]);
    }
    // Names are matched exactly: no change of case and no trimming of the trailing space.
    for (const char* other : {"Text", "video", "", "text "})
        EXPECT_FALSE(clipboardTypeFromRawValue(QLatin1String(other)).has_value()) << other;
}

namespace pindra {
namespace {

// A list long enough that its text is let go of as its records are read:
// what is read is what the single reading gives, a damaged record costs only
// itself, and a text cut short is refused.
TEST(ClipboardItemTest, LongListsAreReadAsInOneGo)
{
    struct Case {
        const char* name;
        QString ending; // at the end of every clip's text
        bool damaged; // one clip in the second half has an unreadable id
        bool cutShort; // the list's closing bracket is missing
        // Every clip starts with a newer version's member holding objects
        // that look like the start of a clip, where a long list is cut.
        bool clipLikeMembers = false;
    };
    const QList<Case> cases{
        {"plain", QString(), false, false},
        // A text ending like the space between two records.
        {"records' boundary inside texts", QStringLiteral("},{"), false, false},
        {"one damaged record", QString(), true, false},
        {"cut short", QString(), false, true},
        {"clip-like objects inside records", QString(), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ClipboardItem> items;
        // 40000 texts of more than 300 letters bring the JSON past 12 MiB once the keys are added.
        // Each id is random, so a record lost, repeated or out of place shows in the comparison
        // below.
        for (int i = 0; i < 40000; ++i) {
            ClipboardItem item = minimalClip();
            item.id = QUuid::createUuid();
            item.content = QStringLiteral("clip %1 ").arg(i) + QString(300, QLatin1Char('x')) + c.ending;
            items.append(item);
        }
        QByteArray json = encodeClipboardItems(items);
        // Fails early if the records ever become too small for this to count as a long list.
        ASSERT_GT(json.size(), 12 << 20);
        const qsizetype damagedAt = 30000;
        if (c.damaged) {
            const QByteArray id = uuidText(items[damagedAt].id).toLatin1();
            ASSERT_TRUE(json.contains(id));
            // A number in place of the quoted id keeps the JSON well formed, so only this record
            // is unreadable and not the text after it.
            json.replace("\"" + id + "\"", "17");
        }
        if (c.cutShort)
            json.chop(1);
        if (c.clipLikeMembers) {
            ClipboardItem decoy = minimalClip();
            decoy.content = QStringLiteral("decoy");
            // Without its brackets the encoded list is one bare record, ready to be placed inside
            // another.
            const QByteArray record = encodeClipboardItems({decoy}).sliced(1).chopped(1);
            // Each record starts with its id, so this match puts the new member in front of it:
            // {"future":[{},decoy,decoy],"id":"... The replacement is not searched again, so the
            // ids inside the decoys are left alone. A decoy taken for a clip would make the record
            // count wrong.
            json.replace(R"({"id":")", R"({"future":[{},)" + record + ',' + record + R"(],"id":")");
        }
        // Reads each list twice: once with a function that can supply the text again, once
        // without. Both must give the same result.
        for (const bool canReadAgain : {true, false}) {
            SCOPED_TRACE(canReadAgain ? "read again" : "kept");
            const auto readAgain = [json] { return json; };
            const auto read = canReadAgain ? readClipboardItems(json, Date(), readAgain)
                                           : readClipboardItems(json, Date());
            // Records ahead of the cut are not handed out as a success; the read fails as a whole.
            if (c.cutShort) {
                EXPECT_FALSE(read.ok());
                continue;
            }
            ASSERT_TRUE(read.ok()) << read.error().description.toStdString();
            EXPECT_EQ(read->setAside.size(), c.damaged ? 1 : 0);
            ASSERT_EQ(read->records.size(), items.size() - (c.damaged ? 1 : 0));
            // Here i walks the clips written and j the records read. Once the damaged clip is
            // skipped j lags by one, so clip 30001 is compared with record 30000.
            for (qsizetype i = 0, j = 0; i < items.size(); ++i) {
                if (c.damaged && i == damagedAt)
                    continue;
                const ClipboardItem& back = read->records[j++];
                ASSERT_EQ(back.id, items[i].id) << i;
                ASSERT_EQ(back.content.toString(), items[i].content.toString()) << i;
            }
        }
    }
}

// A clip's kind and flags share the last word of its text: every way of
// giving a clip another text leaves them as they were, and setting them
// leaves the text as it was, in either stored form.
TEST(ClipboardItemTest, KindAndFlagsSurviveEveryNewText)
{
    const ClipText utf16(QStringLiteral("\u65E5\u672C\u8A9E"));
    const ClipText utf8(QStringLiteral("plain"));
    // The case needs one text in each stored form; without that the table would not cross from one
    // to the other.
    ASSERT_TRUE(utf16.isUtf16());
    ASSERT_FALSE(utf8.isUtf16());
    const struct {
        const char* how;
        std::function<void(ClipboardItem&)> replace;
        ClipText expected;
    } cases[] = {
        {"copied", [&](ClipboardItem& item) { item.content = utf16; }, utf16},
        {"moved", [&](ClipboardItem& item) { item.content = ClipText(utf8); }, utf8},
        {"from a QString", [](ClipboardItem& item) { item.content = QStringLiteral("\u00E9t\u00E9"); },
         ClipText(QStringLiteral("\u00E9t\u00E9"))},
        {"emptied", [](ClipboardItem& item) { item.content = ClipText(); }, ClipText()},
        {"swapped",
         [&](ClipboardItem& item) {
             // Only the text is swapped with this second clip, whose kind and flags are still the
             // defaults. If they travelled with the text, the checks below would find them on the
             // wrong clip.
             ClipboardItem other;
             other.content = utf16;
             std::swap(item.content, other.content);
         },
         utf16},
        {"from stored bytes",
         [&](ClipboardItem& item) { item.content = ClipText::fromStored(utf16.storedBytes(), true); }, utf16},
    };
    // Starting from both forms makes six replacements into twelve runs, including those where the
    // stored form changes from UTF-8 to UTF-16 or back.
    for (const ClipText& first : {utf8, utf16}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.how) + (first.isUtf16() ? " over UTF-16" : " over UTF-8"));
            ClipboardItem item;
            item.content = first;
            item.type = ClipboardType::code;
            // Sets every flag and a kind other than the default, so any of them cleared by the new
            // text is noticed.
            item.isPinned = item.isDeleted = item.isSensitive = item.isOneTimeCode = item.hasRichText = true;
            // First direction: setting kind and flags must not disturb the text or the form it is
            // stored in.
            EXPECT_EQ(item.content, first);
            EXPECT_EQ(item.content.isUtf16(), first.isUtf16());
            c.replace(item);
            EXPECT_EQ(item.content, c.expected);
            EXPECT_EQ(item.content.isUtf16(), c.expected.isUtf16());
            EXPECT_EQ(item.type, ClipboardType::code);
            EXPECT_TRUE(item.isPinned && item.isDeleted && item.isSensitive && item.isOneTimeCode && item.hasRichText);
            // Clears two flags and changes the kind after the replacement, as the new text must
            // also survive later writes to them.
            item.isPinned = item.hasRichText = false;
            item.type = ClipboardType::file;
            EXPECT_EQ(item.content, c.expected);
            EXPECT_EQ(item.content.isUtf16(), c.expected.isUtf16());
        }
    }
}

} // namespace
} // namespace pindra
