#include "mcp/MCPRequestSummary.h"

#include "support/HistoryFixture.h"
#include "support/CaseNames.h"

namespace pindra {
namespace {

struct SummaryCase {
    const char* tool;
    const char* arguments;
    const char* expected;
};

class MCPRequestSummaryTest : public test::HistoryFixture, public ::testing::WithParamInterface<SummaryCase> {
protected:
    void SetUp() override
    {
        manager = makeManager();
        ClipboardItem twoLines = clip(QStringLiteral("  Monday\nTuesday \n"), 100);
        twoLines.id = QUuid::fromString(QStringLiteral("{11111111-1111-4111-8111-111111111111}"));
        ClipboardItem secret = clip(QStringLiteral("sk-live-0123456789012345678901234567890123456789abc"), 90);
        secret.id = QUuid::fromString(QStringLiteral("{22222222-2222-4222-8222-222222222222}"));
        secret.isSensitive = true;
        secret.isDeleted = true;
        ClipboardCollection vault;
        vault.name = QStringLiteral("Vault");
        vault.isLocked = true;
        manager->setCollections({vault});
        ClipboardItem locked = clip(QStringLiteral("bank PIN 1234"), 80);
        locked.id = QUuid::fromString(QStringLiteral("{44444444-4444-4444-8444-444444444444}"));
        locked.collectionID = vault.id;
        manager->setItems({twoLines, secret, locked});
    }

    std::unique_ptr<ClipboardManager> manager;
};

const QString kLongText = QString(100, QLatin1Char('x'));

TEST_P(MCPRequestSummaryTest, ReadsAsTheUserSeesIt)
{
    const SummaryCase& c = GetParam();
    QString arguments = QString::fromUtf8(c.arguments);
    arguments.replace(QStringLiteral("LONG"), kLongText);
    QString expected = QString::fromUtf8(c.expected);
    expected.replace(QStringLiteral("X80"), kLongText.left(80)).replace(QStringLiteral("X60"), kLongText.left(60));
    EXPECT_EQ(approvalSummary(QString::fromUtf8(c.tool), MCPToolArguments(arguments.toUtf8()), manager.get()),
              expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, MCPRequestSummaryTest,
    ::testing::Values(
        SummaryCase{"search_clips", R"({"query":" invoice number ","app":"Mail","since":"week"})",
                    "Search for “invoice number”, up to 10 clips (from Mail, last 7 days)"},
        SummaryCase{"search_clips", R"({"query":"x","limit":3.7,"type":"pdf","since":"hour"})",
                    "Search for “x”, up to 3 clips (pdf clips only, last hour)"},
        SummaryCase{"search_clips", R"({"limit":"5","app":""})", "Search for “”, up to 10 clips"},
        SummaryCase{"search_clips", R"({"query":"LONG"})", "Search for “X80”, up to 10 clips"},
        SummaryCase{"list_recent_clips", R"({"limit":500})", "Read your 50 most recent clips"},
        SummaryCase{"list_recent_clips", R"({})", "Read your 10 most recent clips"},
        SummaryCase{"list_recent_clips", R"({"limit":0,"since":"fortnight","type":"code"})",
                    "Read your 1 most recent clips (code clips only, fortnight)"},
        SummaryCase{"list_recent_clips", R"({"since":"today","app":"Safari"})",
                    "Read your 10 most recent clips (from Safari, today)"},
        SummaryCase{"get_clip", R"({"id":"11111111-1111-4111-8111-111111111111"})", "Read one clip in full"},
        SummaryCase{"list_boards", R"({})", "See the names of your boards"},
        SummaryCase{"save_clip", R"({"text":"  hello \n"})", "Save a new clip: “hello”"},
        SummaryCase{"save_clip", R"({"text":"LONG","pinned":true,"board":"Work"})",
                    "Save a new clip: “X60…” (pinned, on “Work”)"},
        SummaryCase{"save_clip", R"({"pinned":"yes","board":""})", "Save a new clip: “”"},
        SummaryCase{"pin_clip", R"({"id":"11111111-1111-4111-8111-111111111111"})", "Pin the clip “Monday Tuesday”"},
        SummaryCase{"pin_clip", R"({"id":"11111111-1111-4111-8111-111111111111","pinned":false})",
                    "Unpin the clip “Monday Tuesday”"},
        SummaryCase{"pin_clip", R"({"id":"11111111-1111-4111-8111-111111111111","pinned":"false"})",
                    "Pin the clip “Monday Tuesday”"},
        SummaryCase{"delete_clip", R"({"id":"33333333-3333-4333-8333-333333333333"})", "Move a clip to Trash"},
        SummaryCase{"delete_clip", R"({"id":42})", "Move a clip to Trash"},
        SummaryCase{"delete_clip", R"({"id":"11111111-1111-4111-8111-111111111111"})",
                    "Move the clip “Monday Tuesday” to Trash"},
        // A hidden clip is named by what hides it, never by its text.
        SummaryCase{"delete_clip", R"({"id":"22222222-2222-4222-8222-222222222222"})",
                    "Move a sensitive clip to Trash"},
        SummaryCase{"pin_clip", R"({"id":"22222222-2222-4222-8222-222222222222"})", "Pin a sensitive clip"},
        SummaryCase{"delete_clip", R"({"id":"44444444-4444-4444-8444-444444444444"})",
                    "Move a clip on a locked board to Trash"},
        SummaryCase{"add_to_board", R"({"id":"44444444-4444-4444-8444-444444444444","board":"Work"})",
                    "Put a clip on a locked board on the board “Work”"},
        SummaryCase{"add_to_board", R"({"id":"11111111-1111-4111-8111-111111111111","board":" Work "})",
                    "Put the clip “Monday Tuesday” on the board “ Work ”"},
        SummaryCase{"add_to_board", R"({})", "Put a clip on the board “”"},
        SummaryCase{"make_coffee", R"({"id":"x"})", "make_coffee"},
        // Arguments that are no object read as none.
        SummaryCase{"list_recent_clips", R"([1,2])", "Read your 10 most recent clips"}),
    [](const auto& info) { return test::numberedCaseName(info.index, info.param.tool); });

TEST(MCPRequestSummaryWithoutHistoryTest, NamesNoClip)
{
    const MCPToolArguments arguments(QByteArrayLiteral(R"({"id":"11111111-1111-4111-8111-111111111111"})"));
    EXPECT_EQ(approvalSummary(QStringLiteral("pin_clip"), arguments, nullptr), QStringLiteral("Pin a clip"));
}

TEST(MCPRequestSummaryPeriodTest, NamesEachPeriod)
{
    const QList<std::pair<QString, QString>> cases{{"hour", "last hour"},      {"today", "today"},
                                                   {"yesterday", "yesterday"}, {"week", "last 7 days"},
                                                   {"month", "last 30 days"},  {"Week", "Week"}};
    for (const auto& [since, phrase] : cases)
        EXPECT_EQ(periodPhrase(since), phrase) << since.toStdString();
}

TEST(MCPToolArgumentsTest, LimitIsClampedAndTruncated)
{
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
