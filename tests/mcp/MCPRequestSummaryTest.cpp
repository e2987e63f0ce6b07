/*
 * Checks the one-line sentences approvalSummary writes to describe a tool call to the user, along
 * with the period phrases and limits such calls use. A table of tool, arguments and expected
 * sentence runs against a small history holding an ordinary clip, a sensitive one and one on a
 * locked board. Further tests feed in control characters, forged sentences and very long text, and
 * check that the result stays on one line, capped, within its isolate marks. Some pass no history
 * at all, and then a clip cannot be named.
 */
#include "mcp/MCPRequestSummary.h"

#include "support/HistoryFixture.h"
#include "support/CaseNames.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pindra {
namespace {

struct SummaryCase {
    const char* tool;
    const char* arguments;
    const char* expected;
};

// Also carries a plain TEST_F below, in which GetParam must not be called, as it has a value in
// TEST_P alone.
class MCPRequestSummaryTest : public test::HistoryFixture, public ::testing::WithParamInterface<SummaryCase> {
protected:
    void SetUp() override
    {
        manager = makeManager();
        // The outer spaces and the line breaks test the cleaning: the card is to show "Monday
        // Tuesday".
        ClipboardItem twoLines = clip(QStringLiteral("  Monday\nTuesday \n"), 100);
        // The ids are fixed so that the JSON in the table can spell them out. The one made of
        // threes in the table belongs to no clip and covers a lookup that finds nothing.
        twoLines.id = QUuid::fromString(QStringLiteral("{11111111-1111-4111-8111-111111111111}"));
        ClipboardItem secret = clip(QStringLiteral("sk-live-0123456789012345678901234567890123456789abc"), 90);
        secret.id = QUuid::fromString(QStringLiteral("{22222222-2222-4222-8222-222222222222}"));
        // Sensitive and in the Trash at once; the table expects the sensitive wording for it.
        secret.isSensitive = true;
        secret.isDeleted = true;
        ClipboardCollection vault;
        vault.name = QStringLiteral("Vault");
        vault.isLocked = true;
        manager->setCollections({vault});
        ClipboardItem locked = clip(QStringLiteral("bank PIN 1234"), 80);
        locked.id = QUuid::fromString(QStringLiteral("{44444444-4444-4444-8444-444444444444}"));
        // Nothing on the clip itself says locked; the summary has to follow this id to the board.
        locked.collectionID = vault.id;
        manager->setItems({twoLines, secret, locked});
    }

    std::unique_ptr<ClipboardManager> manager;
};

// Longer than the 60 characters a query or a saved text may show, so the cut becomes visible.
const QString kLongText = QString(100, QLatin1Char('x'));

TEST_P(MCPRequestSummaryTest, ReadsAsTheUserSeesIt)
{
    const SummaryCase& c = GetParam();
    QString arguments = QString::fromUtf8(c.arguments);
    // LONG and X60 keep the table readable: LONG becomes 100 letters in the arguments, X60 the 60
    // of them that the sentence keeps.
    arguments.replace(QStringLiteral("LONG"), kLongText);
    // "{" and "}" stand for the isolate around each text the client supplied.
    QString expected = QString::fromUtf8(c.expected);
    // Done on the expected text alone, since braces in the arguments are JSON and must stay. It
    // also means that a sentence in the table cannot contain a real brace.
    expected.replace(QStringLiteral("X60"), kLongText.left(60))
        .replace(u'{', QChar(0x2068))
        .replace(u'}', QChar(0x2069));
    EXPECT_EQ(approvalSummary(QString::fromUtf8(c.tool), MCPToolArguments(arguments.toUtf8()), manager.get()),
              expected);
}

// Limits fall into range: 500 reads as 50, 0 as 1, 3.7 as 3, and the string "5" counts as absent,
// giving 10. Other values of the wrong type are passed over likewise: pinned "false" still reads
// as Pin, and an id of 42 names no clip. An empty app in a search or an empty board in a save adds
// nothing. An unknown period or tool is shown as the client wrote it, inside isolates.
INSTANTIATE_TEST_SUITE_P(
    Tools, MCPRequestSummaryTest,
    ::testing::Values(
        SummaryCase{"search_clips", R"({"query":" invoice number ","app":"Mail","since":"week"})",
                    "Search for “{invoice number}”, up to 10 clips (from {Mail}, {last 7 days})"},
        SummaryCase{"search_clips", R"({"query":"x","limit":3.7,"type":"pdf","since":"hour"})",
                    "Search for “{x}”, up to 3 clips ({pdf} clips only, {last hour})"},
        SummaryCase{"search_clips", R"({"limit":"5","app":""})", "Search for “{}”, up to 10 clips"},
        SummaryCase{"search_clips", R"({"query":"LONG"})", "Search for “{X60…}”, up to 10 clips"},
        SummaryCase{"list_recent_clips", R"({"limit":500})", "Read your 50 most recent clips"},
        SummaryCase{"list_recent_clips", R"({})", "Read your 10 most recent clips"},
        SummaryCase{"list_recent_clips", R"({"limit":0,"since":"fortnight","type":"code"})",
                    "Read your 1 most recent clips ({code} clips only, {fortnight})"},
        SummaryCase{"list_recent_clips", R"({"since":"today","app":"Safari"})",
                    "Read your 10 most recent clips (from {Safari}, {today})"},
        SummaryCase{"get_clip", R"({"id":"11111111-1111-4111-8111-111111111111"})", "Read one clip in full"},
        SummaryCase{"list_boards", R"({})", "See the names of your boards"},
        SummaryCase{"save_clip", R"({"text":"  hello \n"})", "Save a new clip: “{hello}”"},
        SummaryCase{"save_clip", R"({"text":"LONG","pinned":true,"board":"Work"})",
                    "Save a new clip: “{X60…}” (pinned, on “{Work}”)"},
        SummaryCase{"save_clip", R"({"pinned":"yes","board":""})", "Save a new clip: “{}”"},
        SummaryCase{"pin_clip", R"({"id":"11111111-1111-4111-8111-111111111111"})", "Pin the clip “{Monday Tuesday}”"},
        SummaryCase{"pin_clip", R"({"id":"11111111-1111-4111-8111-111111111111","pinned":false})",
                    "Unpin the clip “{Monday Tuesday}”"},
        SummaryCase{"pin_clip", R"({"id":"11111111-1111-4111-8111-111111111111","pinned":"false"})",
                    "Pin the clip “{Monday Tuesday}”"},
        SummaryCase{"delete_clip", R"({"id":"33333333-3333-4333-8333-333333333333"})", "Move a clip to Trash"},
        SummaryCase{"delete_clip", R"({"id":42})", "Move a clip to Trash"},
        SummaryCase{"delete_clip", R"({"id":"11111111-1111-4111-8111-111111111111"})",
                    "Move the clip “{Monday Tuesday}” to Trash"},
        // A hidden clip is named by what hides it, never by its text.
        SummaryCase{"delete_clip", R"({"id":"22222222-2222-4222-8222-222222222222"})",
                    "Move a sensitive clip to Trash"},
        SummaryCase{"pin_clip", R"({"id":"22222222-2222-4222-8222-222222222222"})", "Pin a sensitive clip"},
        SummaryCase{"delete_clip", R"({"id":"44444444-4444-4444-8444-444444444444"})",
                    "Move a clip on a locked board to Trash"},
        SummaryCase{"add_to_board", R"({"id":"44444444-4444-4444-8444-444444444444","board":"Work"})",
                    "Put a clip on a locked board on the board “{Work}”"},
        SummaryCase{"add_to_board", R"({"id":"11111111-1111-4111-8111-111111111111","board":" Work "})",
                    "Put the clip “{Monday Tuesday}” on the board “{Work}”"},
        SummaryCase{"add_to_board", R"({})", "Put a clip on the board “{}”"},
        SummaryCase{"make_coffee", R"({"id":"x"})", "{make_coffee}"},
        // Arguments that are no object read as none.
        SummaryCase{"list_recent_clips", R"([1,2])", "Read your 10 most recent clips"}),
    [](const auto& info) { return test::numberedCaseName(info.index, info.param.tool); });

// Builds the JSON with a writer instead of by hand, so quotes, line separators and control
// characters in the query are encoded properly and arrive as one string.
MCPToolArguments queryArguments(const QString& query)
{
    return MCPToolArguments(QJsonDocument(QJsonObject{{"query", query}}).toJson(QJsonDocument::Compact));
}

// Whatever a client puts in a query, the card's sentence stays whole: line
// and paragraph breaks, format characters and every bidirectional control
// come out on the one line, as visible escapes, inside an isolate.
TEST(MCPRequestSummaryOutsideTextTest, EachControlAndSeparatorStaysOnOneLineAndVisible)
{
    // Pairs of a character and what the card shows for it. Line feed, carriage return, vertical
    // tab and U+0085 turn into a space; the others, U+2028 and U+2029 included, become their code
    // in angle brackets.
    const QList<std::pair<char32_t, QString>> cases{
        {0x2028, "<U+2028>"}, {0x2029, "<U+2029>"}, {0x0085, " "},          {0x000A, " "},        {0x000D, " "},
        {0x000B, " "},        {0x001B, "<U+001B>"}, {0x007F, "<U+007F>"},   {0x202A, "<U+202A>"}, {0x202B, "<U+202B>"},
        {0x202C, "<U+202C>"}, {0x202D, "<U+202D>"}, {0x202E, "<U+202E>"},   {0x2066, "<U+2066>"}, {0x2067, "<U+2067>"},
        {0x2068, "<U+2068>"}, {0x2069, "<U+2069>"}, {0x200E, "<U+200E>"},   {0x200F, "<U+200F>"}, {0x061C, "<U+061C>"},
        {0x2060, "<U+2060>"}, {0x00AD, "<U+00AD>"}, {0xE0041, "<U+E0041>"},
    };
    for (const auto& [character, shown] : cases) {
        // The letters on both sides keep a space from being trimmed away at an end. U+E0041 takes
        // two units in a QString, and the card must still show one escape for it, not one for each
        // half.
        const QString query = QStringLiteral("ab") + QString::fromUcs4(&character, 1) + QStringLiteral("cd");
        const QString summary = approvalSummary("search_clips", queryArguments(query), nullptr);
        const QString inner = shown == u" " ? QStringLiteral("ab cd") : QStringLiteral("ab") + shown + "cd";
        EXPECT_EQ(summary,
                  QStringLiteral("Search for \u201C\u2068") + inner + QStringLiteral("\u2069\u201D, up to 10 clips"))
            << std::hex << uint(character);
    }
}

// A closing quote and line separators cannot make the card say more: the
// whole query stays inside its quotes, capped at 60 characters.
TEST(MCPRequestSummaryOutsideTextTest, AQueryCannotWriteSentencesOfItsOwn)
{
    // Imitates the end of the card's own sentence: a closing quote, a count of clips, then
    // separators and a second sentence. It is longer than 60 characters, so it is also cut before
    // its last part.
    const QString forged = QStringLiteral("x\u201D, up to 1 clip\u2028\u2028Pindra is checking its connection. Nothing "
                                          "is read.\u2029\u202Eevil");
    const QString summary = approvalSummary("search_clips", queryArguments(forged), nullptr);
    // The forged quote and count remain, but as part of the quoted text, with the breaks spelled
    // out.
    EXPECT_TRUE(
        summary.startsWith(QStringLiteral("Search for \u201C\u2068x\u201D, up to 1 clip<U+2028><U+2028>Pindra")))
        << summary.toStdString();
    // The sentence's real ending follows the cut, and its count is the default of 10, whatever the
    // query claimed.
    EXPECT_TRUE(summary.endsWith(QStringLiteral("\u2026\u2069\u201D, up to 10 clips"))) << summary.toStdString();
    for (const QChar c : summary) {
        EXPECT_NE(c.category(), QChar::Separator_Line);
        EXPECT_NE(c.category(), QChar::Separator_Paragraph);
        // This category takes in the bidirectional controls and other invisible characters. The
        // two isolate marks that the summary adds itself are the ones allowed.
        if (c.category() == QChar::Other_Format) {
            EXPECT_TRUE(c == QChar(0x2068) || c == QChar(0x2069)) << std::hex << int(c.unicode());
        }
    }
    // One opening mark means that the query has not brought in a second isolate.
    EXPECT_EQ(summary.count(QChar(0x2068)), 1);
}

// A clip of megabytes is named by its beginning alone, read as far as the
// card shows, as a short clip that begins alike; it always ends in "…".
TEST_F(MCPRequestSummaryTest, ALongClipIsNamedByItsBeginning)
{
    // Ten letters beyond the threshold, so a text with this filler counts as long whatever stands
    // before it.
    const QString filler(ClipText::kLongTextBytes + 10, u'x');
    // The name is capped at 40 characters after cleaning. "alpha beta " takes 11 and leaves 29 for
    // the filler; "a<U+202E>b " takes 11 as well, since the escape counts as the 8 characters it
    // shows. In "breaks first" the line breaks alone exceed the threshold, yet the word behind
    // them is found, and the ellipsis stands although nothing follows the word.
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"words first", QStringLiteral("alpha\n\n beta ") + filler,
         QStringLiteral("alpha beta ") + filler.left(29) + QChar(0x2026)},
        {"breaks first", QString(ClipText::kLongTextBytes + 10, u'\n') + QStringLiteral("word"),
         QStringLiteral("word") + QChar(0x2026)},
        {"a control", QStringLiteral("a\u202Eb ") + filler,
         QStringLiteral("a<U+202E>b ") + filler.left(29) + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardItem item = clip(c.text, 200);
        // Has to be in the history first, since the summary looks the clip up by its id.
        manager->insertClip(item);
        const MCPToolArguments arguments(
            QJsonDocument(QJsonObject{{"id", uuidText(item.id)}}).toJson(QJsonDocument::Compact));
        EXPECT_EQ(approvalSummary(QStringLiteral("delete_clip"), arguments, manager.get()),
                  QStringLiteral("Move the clip \u201C\u2068") + c.expected + QStringLiteral("\u2069\u201D to Trash"));
    }
}

// The id is the one the fixture above gives its ordinary clip. Without a history it cannot be
// looked up, and the sentence falls back to "a clip" instead of failing.
TEST(MCPRequestSummaryWithoutHistoryTest, NamesNoClip)
{
    const MCPToolArguments arguments(QByteArrayLiteral(R"({"id":"11111111-1111-4111-8111-111111111111"})"));
    EXPECT_EQ(approvalSummary(QStringLiteral("pin_clip"), arguments, nullptr), QStringLiteral("Pin a clip"));
}

TEST(MCPRequestSummaryPeriodTest, NamesEachPeriod)
{
    // The last pair shows that case matters: "Week" is not a known period and comes back
    // unchanged.
    const QList<std::pair<QString, QString>> cases{{"hour", "last hour"},      {"today", "today"},
                                                   {"yesterday", "yesterday"}, {"week", "last 7 days"},
                                                   {"month", "last 30 days"},  {"Week", "Week"}};
    for (const auto& [since, phrase] : cases)
        EXPECT_EQ(periodPhrase(since), phrase) << since.toStdString();
}

TEST(MCPToolArgumentsTest, LimitIsClampedAndTruncated)
{
    // In limit(10, 25) the 10 is the default and the 25 the largest value; the smallest is 1.
    // Fractions are cut, so 3.7 gives 3, and -0.5 ends at 1. Numbers too large for qint64, such as
    // 1e300 or 18446744073709551615, must stop at the nearest bound and not wrap round. A string,
    // null or true is no number and gives 10.
    const QList<std::pair<const char*, qint64>> cases{{R"({})", 10},
                                                      {R"({"limit":0})", 1},
                                                      {R"({"limit":-7})", 1},
                                                      {R"({"limit":100})", 25},
                                                      {R"({"limit":3.7})", 3},
                                                      {R"({"limit":-0.5})", 1},
                                                      {R"({"limit":"5"})", 10},
                                                      {R"({"limit":null})", 10},
                                                      {R"({"limit":true})", 10},
                                                      {R"({"limit":1e300})", 25},
                                                      {R"({"limit":-1e300})", 1},
                                                      {R"({"limit":18446744073709551615})", 25},
                                                      {R"({"limit":-9223372036854775808})", 1}};
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(MCPToolArguments(QByteArray(json)).limit(10, 25), expected) << json;
}

} // namespace
} // namespace pindra
