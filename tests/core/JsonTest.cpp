/*
 * Checks the JSON layer under the stored files: which values each reader takes, the exact text the
 * writers give, and the UTF-8 check and conversion measured against Qt's own. Reader tests parse a
 * short text and pass its values to a `JsonReader`, which keeps an error for the caller to ask
 * about. The UTF-8 tests go through `ourVerdict`, which compares two forms of the check on each
 * text, with `qtVerdict` as the reference. Fixed tables cover the known edge cases; a seeded
 * generator, shared by two tests, covers the rest.
 */
#include "core/Json.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

using namespace pindra;

namespace {

// One bit per type, so that a case can name several at once: 3 is an integer, a double and a date,
// 2 + 4 + 8 = 14.
enum Accepts : unsigned {
    asBool = 1,
    asInteger = 2,
    asDouble = 4,
    asDate = 8,
    asText = 16,
    asUuid = 32,
    asBytes = 64,
};

// Which readers take `value`: a bit per type that reads it without error.
unsigned acceptedBy(const rapidjson::Value& value)
{
    unsigned accepted = 0;
    auto check = [&](auto read, Accepts bit) {
        // A reader keeps its first error, so each type gets a fresh one; otherwise one refusal
        // would count against the types tried after it.
        JsonReader reader;
        const bool present = read(reader).has_value();
        // A value is either read or reported as an error, never neither. This does not hold for
        // null, which is absent without an error, so null has no place in the table of cases.
        EXPECT_EQ(present, reader.ok());
        if (present)
            accepted |= bit;
    };
    check([&](JsonReader& r) { return r.read<bool>(value, "k"); }, asBool);
    check([&](JsonReader& r) { return r.read<qint64>(value, "k"); }, asInteger);
    check([&](JsonReader& r) { return r.read<double>(value, "k"); }, asDouble);
    check([&](JsonReader& r) { return r.read<Date>(value, "k"); }, asDate);
    check([&](JsonReader& r) { return r.read<QString>(value, "k"); }, asText);
    check([&](JsonReader& r) { return r.read<QUuid>(value, "k"); }, asUuid);
    check([&](JsonReader& r) { return r.read<QByteArray>(value, "k"); }, asBytes);
    return accepted;
}

} // namespace

TEST(JsonTest, ReadersAcceptOnlyTheirType)
{
    struct Case {
        const char* json;
        unsigned accepted;
    };
    // A number within the range of dates is read as both. The range ends at 10,000 years of 365.25
    // days: 10,000 * 31,557,600 seconds = 315,576,000,000. That number is still a date, one more
    // is not.
    const unsigned number = asDouble | asDate;
    // A number counts as an integer by its value, not its spelling: 3.0 passes and 3.5 does not.
    // 9223372036854775808 is one past the largest `qint64`, so only a double takes it. Bytes need
    // complete base64: "AAH/YWI=" has its eight characters, and without the padding the same text
    // is only text.
    const Case cases[] = {
        {"true", asBool},
        {"3", asInteger | number},
        {"3.0", asInteger | number},
        // Beyond 10,000 years a number is no date.
        {"-9223372036854775808", asInteger | asDouble},
        {"9223372036854775807", asInteger | asDouble},
        {"9223372036854775808", asDouble},
        {"3.5", number},
        {"1e300", asDouble},
        {"315576000000", asInteger | number},
        {"315576000001", asInteger | asDouble},
        {R"("")", asText | asBytes},
        {R"("AAH/YWI=")", asText | asBytes},
        {R"("AAH/YWI")", asText},
        {R"("6f9619ff-8b86-d011-b42d-00c04fc964ff")", asText | asUuid},
        {R"("yes")", asText},
        {"[]", 0},
        {"{}", 0},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        ASSERT_TRUE(json::parse(document, QByteArray(c.json)).ok()) << c.json;
        // The whole set of bits is compared, so a type that newly accepts a value fails the test
        // just like one that stops accepting it.
        EXPECT_EQ(acceptedBy(document), c.accepted) << c.json;
    }
}

TEST(JsonTest, NullAndMissingAreAbsentWithoutError)
{
    rapidjson::Document document;
    ASSERT_TRUE(json::parse(document, QByteArray(R"({"a":null})")).ok());
    JsonReader reader;
    // Three ways to be absent: a key that holds null, a key that is not there, and a null value
    // handed over directly.
    EXPECT_FALSE(reader.optional<QString>(document, "a").has_value());
    EXPECT_FALSE(reader.optional<Date>(document, "b").has_value());
    EXPECT_FALSE(reader.read<QUuid>(document["a"], "a").has_value());
    EXPECT_TRUE(reader.ok());

    reader.required<bool>(document, "a");
    // The second failure must not replace the first: the error below still names "a", not "other".
    reader.required<bool>(document, "other");
    ASSERT_FALSE(reader.ok());
    EXPECT_EQ(reader.error().domain, QStringLiteral("json"));
    EXPECT_EQ(reader.error().code, json::missingKey);
    EXPECT_EQ(reader.error().description.toStdString(), R"("a": required key is missing or null)");
}

TEST(JsonTest, DecodedValues)
{
    rapidjson::Document document;
    ASSERT_TRUE(json::parse(document, QByteArray(R"({"d":700000000.123456789,"b":"AAH/YWI=","i":4.0,)"
                                                 R"("t":"\u00e9\ud83d\ude00",)"
                                                 R"("u":"6f9619ff-8b86-d011-b42d-00c04fc964ff"})"))
                    .ok());
    JsonReader reader;
    // The same digits stand in the JSON and in the code, so the parser must arrive at the very
    // double the compiler does; an error in the last bit fails.
    EXPECT_EQ(reader.required<Date>(document, "d"), Date::fromReferenceSeconds(700000000.123456789));
    // The literal is split because `\xFF` would otherwise take the hex digits "ab" into its
    // escape. The length 5 is given because the first byte is zero and would end the text at once.
    EXPECT_EQ(reader.required<QByteArray>(document, "b"), QByteArray("\x00\x01\xFF"
                                                                     "ab",
                                                                     5));
    EXPECT_EQ(reader.required<qint64>(document, "i"), 4);
    EXPECT_EQ(reader.required<QString>(document, "t"), QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_EQ(reader.required<QUuid>(document, "u"),
              QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
    EXPECT_TRUE(reader.ok());
}

TEST(JsonTest, WritersUseTheStoredForms)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    // The 7 bytes are "a", the zero byte, four bytes of one character and the quotation mark.
    // Without the length the text would end at the zero.
    json::writeText(writer, "t", QString::fromUtf8("a\0\xF0\x9F\x98\x80\"", 7));
    json::writeUuid(writer, "u", QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
    json::writeDate(writer, "d", Date::fromReferenceSeconds(0.1));
    json::writeBytes(writer, "b", QByteArray("\xFF\xFE", 2));
    json::writeBytes(writer, "e", QByteArray());
    // JSON has no way to write infinity; the writer puts 0.0 so that the document stays readable.
    json::writeDouble(writer, "n", std::numeric_limits<double>::infinity());
    writer.EndObject();
    // The zero character is escaped while the character beyond ASCII stays as raw UTF-8, and the
    // UUID given in lower case comes out in upper case. The bytes FF FE fill two and two thirds
    // base64 digits, hence "//4" and one "=".
    EXPECT_EQ(json::toByteArray(buffer).toStdString(),
              "{\"t\":\"a\\u0000\xF0\x9F\x98\x80\\\"\",\"u\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\","
              "\"d\":0.1,\"b\":\"//4=\",\"e\":\"\",\"n\":0.0}");
}

TEST(JsonTest, RejectsMalformedDocuments)
{
    // The first four break the grammar, "{} {}" by a second value after the first. The last two
    // are well-formed strings around bytes that are not UTF-8: they get their own message but the
    // same error code.
    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {"", "invalid JSON at offset"},
        {"{", "invalid JSON at offset"},
        {"[1,]", "invalid JSON at offset"},
        {"{} {}", "invalid JSON at offset"},
        {QByteArray("\"\xFF\""), "the text is not valid UTF-8"},
        {QByteArray("\"\xED\xA0\x80\""), "the text is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        rapidjson::Document document;
        const Status parsed = json::parse(document, c.text);
        ASSERT_FALSE(parsed.ok()) << c.text.toStdString();
        EXPECT_EQ(parsed.error().code, json::syntaxError);
        // Only the beginning is compared, since the syntax message goes on with the offset.
        EXPECT_TRUE(parsed.error().description.startsWith(QLatin1String(c.message))) << c.text.toStdString();
    }
}

namespace {

bool qtVerdict(const QByteArray& bytes)
{
    return QByteArrayView(bytes).isValidUtf8();
}

QByteArray printable(const QByteArray& bytes)
{
    // As hex, because most of the texts that fail here could not be printed as they are.
    return bytes.toHex(' ');
}

// The check as it runs here, after making sure the one for processors
// without SSSE3 says the same.
bool ourVerdict(const QByteArray& bytes)
{
    const bool verdict = json::isValidUtf8(bytes.constData(), size_t(bytes.size()));
    EXPECT_EQ(json::isValidUtf8Basic(bytes.constData(), size_t(bytes.size())), verdict) << printable(bytes).constData();
    return verdict;
}

} // namespace

// Every class of malformed sequence, put where the fast ASCII path hands over
// to the sequence check: at the start, in the middle, at the end, and across
// the 16- and 32-byte blocks.
TEST(JsonTest, Utf8CheckRefusesEveryMalformedSequenceWhereverItIs)
{
    // Overlong forms spell a character in more bytes than it needs: C0 AF would be 2F, a plain
    // slash, and E0 9F BF would be U+07FF, which fits in two bytes. ED A0 80 and ED BF BF are
    // U+D800 and U+DFFF, the ends of the surrogate range, and F4 90 80 80 is U+110000, the first
    // value past the limit.
    const QByteArray invalid[] = {
        "\x80", // a lone continuation byte
        "\xBF",
        "\xC0\xAF", // overlong forms
        "\xC1\xBF",
        "\xE0\x9F\xBF",
        "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80", // surrogates
        "\xED\xBF\xBF",
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xF5\x80\x80\x80",
        "\xFF",
        "\xFE",
        "\xC3", // cut short
        "\xE2\x82",
        "\xF0\x9F\x98",
        "\xC3\x41", // a lead followed by ASCII or by another lead
        "\xE2\x82\x41",
        "\xF0\x9F\x98\xC3\xA9",
        "\xC3\xA9\xA9", // one continuation too many
    };
    // The direct neighbours of the refused forms: the first and last character of each length (C2
    // 80 is U+0080, DF BF is U+07FF) and those on either side of the surrogates, U+D7FF and
    // U+E000. The zero byte needs its length given, or the entry would be an empty text.
    const QByteArray valid[] = {
        "\xC2\x80",         "\xDF\xBF",         "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",     "\xEF\xBF\xBF",
        "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xC3\xA9",     "\xE2\x82\xAC", "\xF0\x9F\x98\x80", QByteArray("\0", 1),
    };
    // Filler before the sequence: ASCII, or other text, so the sequence also
    // ends a run of multi-byte characters.
    const QByteArray fillers[] = {"a", "\xC3\xA9"};
    for (const QByteArray& filler : fillers) {
        // With the two-byte filler an odd length is rounded down: 15 gives seven characters, 14
        // bytes, and 1 gives none.
        for (int before : {0, 1, 7, 13, 14, 15, 16, 17, 30, 31, 32, 33, 47, 63}) {
            // With 0 the sequence is the last thing in the text, so a character cut short runs
            // into the end; otherwise it runs into an ASCII letter.
            for (int after : {0, 1, 2, 15, 16, 40}) {
                // About `before` bytes, whole characters only.
                const QByteArray head = filler.repeated(before / filler.size());
                const QByteArray tail = QByteArray("z").repeated(after);
                for (const QByteArray& bad : invalid) {
                    const QByteArray text = head + bad + tail;
                    EXPECT_FALSE(ourVerdict(text)) << printable(text).constData();
                    // If the line above fails, this one tells whether our check or the list is
                    // wrong.
                    EXPECT_EQ(ourVerdict(text), qtVerdict(text)) << printable(text).constData();
                }
                for (const QByteArray& good : valid) {
                    const QByteArray text = head + good + tail;
                    EXPECT_TRUE(ourVerdict(text)) << printable(text).constData();
                }
            }
        }
    }
    EXPECT_TRUE(ourVerdict(QByteArray()));
}

// A whole history is checked in two halves: a text is split where a
// character starts, and a bad sequence anywhere near the split is found.
TEST(JsonTest, Utf8CheckOfALongTextFindsFaultsAroundWhereItIsSplit)
{
    const QByteArray characters("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\x89");
    // Four continuation bytes in a row are more than any character has, so a search for the start
    // of a character near the middle can meet more of them than sound text ever holds.
    const QByteArray bad[] = {"\x80", "\xC3", "\xED\xA0\x80", "\xF0\x9F\x98", "\x80\x80\x80\x80"};
    // Lengths that put the middle on each byte of a character.
    for (qsizetype extra = 0; extra < 2 * characters.size(); extra += 2) {
        // The pattern is 10 bytes long. Each round adds 2 bytes in front, which moves the middle
        // on by 1 but the pattern by 2, so over ten rounds the middle falls on each of the
        // pattern's ten bytes once.
        const QByteArray text = QByteArray(extra, 'z') + characters.repeated((5 << 20) / characters.size());
        SCOPED_TRACE(extra);
        EXPECT_EQ(ourVerdict(text), qtVerdict(text));
        const qsizetype middle = text.size() / 2;
        for (const QByteArray& sequence : bad) {
            // Inserted, each of these breaks the text wherever it goes.
            for (qsizetype at : {qsizetype(0), middle - 2, middle - 1, middle, middle + 1, text.size()}) {
                QByteArray damaged = text;
                damaged.insert(at, sequence);
                EXPECT_FALSE(ourVerdict(damaged)) << at << " " << printable(sequence).constData();
            }
        }
    }
}

namespace {

// Random and mutated byte strings of every length up to a few blocks, the
// same on every run.
std::vector<QByteArray> randomAndMutatedText()
{
    std::mt19937 random(19);
    // Gives 0 to n - 1. `n` must not be 0, as the remainder would then divide by zero.
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    // Encodes by size alone and refuses nothing: 0xD800 becomes ED A0 80 and 0x110000 becomes F4
    // 90 80 80, both invalid.
    const auto encode = [](char32_t code, QByteArray& out) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | code >> 6);
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | code >> 12);
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | code >> 18);
            out += char(0x80 | (code >> 12 & 0x3F));
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    };
    // Code points near every boundary that matters, and a few outside what
    // UTF-8 may hold, so the encoder itself makes bad forms.
    const char32_t edges[] = {0x0,    0x7F,   0x80,   0x7FF,  0x800,   0xFFF,   0xD7FF,   0xD800,
                              0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0x110000};
    const auto randomText = [&] {
        QByteArray text;
        const int characters = below(60);
        // Drawn once per text, from 0 to 100, so some texts have hardly any ASCII and others
        // nothing else. An ASCII piece is a run of 1 to 20 equal letters, which gives the fast
        // path something to run on.
        const int asciiShare = below(101);
        for (int i = 0; i < characters; ++i) {
            if (below(100) < asciiShare)
                text += QByteArray(below(20) + 1, char('a' + below(26)));
            else if (below(4) == 0)
                encode(edges[below(int(std::size(edges)))], text);
            else
                encode(char32_t(0x80 + below(0x10FFFF - 0x80)), text);
        }
        return text;
    };
    std::vector<QByteArray> texts;
    // The remainder of `round` chooses the kind: 0 gives raw bytes, 1 a text straight from the
    // encoder, 2 and 3 a text with one to three mutations. That makes 5,000, 5,000 and 10,000
    // texts.
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        if (round % 4 == 0) {
            // Plain random bytes, weighted towards the ones that matter.
            static const uchar interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                                0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
            const int length = below(80);
            for (int i = 0; i < length; ++i)
                text += below(2) ? char(interesting[below(int(std::size(interesting)))]) : char(below(256));
        } else {
            text = randomText();
            // Mutations: a byte changed, dropped, put in, or the text cut.
            const int mutations = round % 4 == 1 ? 0 : below(3) + 1;
            // Dropping or cutting can leave the text empty, and `below(0)` must not be called, so
            // the loop stops there.
            for (int m = 0; m < mutations && !text.isEmpty(); ++m) {
                const int at = below(int(text.size()));
                switch (below(4)) {
                case 0:
                    text[at] = char(below(256));
                    break;
                case 1:
                    text.remove(at, 1);
                    break;
                case 2:
                    text.insert(at, char(0x80 + below(0x80)));
                    break;
                case 3:
                    text.truncate(at);
                    break;
                }
            }
        }
        texts.push_back(text);
    }
    return texts;
}

} // namespace

TEST(JsonTest, Utf8CheckAgreesWithQtOnRandomAndMutatedText)
{
    // Counts how often Qt says no. Of the 20,000 texts more than 4,000 must be invalid and more
    // than 4,000 valid, so a change to the generator that makes one verdict rare fails below.
    int invalidSeen = 0;
    for (const QByteArray& text : randomAndMutatedText()) {
        const bool expected = qtVerdict(text);
        invalidSeen += expected ? 0 : 1;
        // Stops at the first disagreement, whose bytes are printed, rather than going on through
        // thousands more.
        ASSERT_EQ(ourVerdict(text), expected) << printable(text).constData();
    }
    // Both verdicts were exercised often.
    EXPECT_GT(invalidSeen, 4000);
    EXPECT_LT(invalidSeen, 16000);
}

// The conversion gives Qt's characters, replacement characters included,
// with no room kept beyond them.
TEST(JsonTest, TextConversionMatchesQtAndKeepsNoSpareRoom)
{
    std::vector<QByteArray> texts = randomAndMutatedText();
    texts.push_back(QByteArray());
    texts.push_back(QByteArray("\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\x89").repeated(40));
    texts.push_back(QByteArray("plain ascii text, long enough for whole blocks").repeated(3));
    for (const QByteArray& text : texts) {
        const std::string_view bytes(text.constData(), size_t(text.size()));
        const QString expected = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        const QString converted = json::textFromUtf8(bytes);
        ASSERT_EQ(converted, expected) << printable(text).constData();
        // `==` treats a null and an empty QString as equal, so this difference needs its own
        // comparison.
        ASSERT_EQ(converted.isNull(), expected.isNull());
        // Exact room is asked for valid text only; where replacement characters come in, just the
        // result has to match.
        if (qtVerdict(text)) {
            ASSERT_EQ(converted.capacity(), converted.size()) << printable(text).constData();
        }
    }
}
