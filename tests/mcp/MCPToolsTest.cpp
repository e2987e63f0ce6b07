/*
 * Drives the tools an AI application can call on the clipboard history and checks both the answers
 * and what they do to the history. A test builds clips with ages relative to a fake clock, hands
 * them to a ClipboardManager, then calls a tool by name with raw JSON arguments and reads the
 * outcome: an ok flag, a text that is mostly JSON or a sentence, and a clip count. Searches finish
 * on workers, so the helpers pump hand-driven executors and the Qt event loop until the answer
 * arrives. The long-history tests compare a search with a plain pass over the clips, and the index
 * tests compare one long-lived MCPTools with fresh ones. Time moves only when a test advances the
 * scheduler.
 */
#include "mcp/MCPTools.h"

#include "platform/fake/FakeSentenceEmbedder.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/linux/MemoryReturn.h"
#include "search/ClipMatching.h"
#include "search/SemanticSearch.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>

namespace pindra {
namespace {

// Holds one manager with an open board, Work, and a locked one, Vault. Tests fill the history
// through setHistory and call tools through run, or through runOn when the MCPTools object must
// survive between calls.
class MCPToolsTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        manager = makeManager();
        work.name = QStringLiteral("Work");
        vault.name = QStringLiteral("Vault");
        // A locked board hides its clips from the tools and is itself left out of board lists and
        // refused by name, which several tests below rely on.
        vault.isLocked = true;
        manager->setCollections({work, vault});
    }

    // Times are seconds before the fixture clock's now.
    ClipboardItem add(const QString& content, double secondsAgo, ClipboardType type = ClipboardType::text)
    {
        ClipboardItem item = clip(content, clock.now().referenceSeconds() - secondsAgo);
        item.type = type;
        return item;
    }
    void setHistory(QList<ClipboardItem> items)
    {
        // Sorted first so the manager starts in its usual order, with pinned clips on top; the
        // items may therefore be passed in whatever order is convenient. A test that wants another
        // order calls setItems directly.
        ClipboardManager::sortIntoHistoryOrder(items);
        manager->setItems(items);
    }

    // Makes a new MCPTools for each call, so no word index built by one call can serve the next.
    // Tests about the index keep their own object and use runOn.
    MCPToolOutcome run(const QString& tool, const QByteArray& arguments = "{}", SemanticSearch* semantic = nullptr)
    {
        MCPTools tools({manager.get(), semantic, clock});
        return runOn(tools, tool, arguments);
    }
    MCPToolOutcome runOn(MCPTools& tools, const QString& tool, const QByteArray& arguments)
    {
        // Left empty until the callback runs, which tells a missing answer from a default-made
        // outcome. The callback may already have run when runTool returns, and then the loop below
        // is skipped.
        std::optional<MCPToolOutcome> result;
        tools.runTool(tool, MCPToolArguments(arguments), [&](MCPToolOutcome outcome) { result = outcome; });
        // A search answers from a worker through the event loop.
        QElapsedTimer waited;
        waited.start();
        // Each turn runs the queued work of both executors, then delivers Qt events, since an
        // answer may need several hops between them. The short sleep gives real worker threads
        // time, and after 10 seconds the wait ends as a test failure instead of a hang.
        while (!result && waited.elapsed() < 10000) {
            executor.runAll();
            embedderExecutor.runAll();
            QCoreApplication::processEvents();
            if (!result)
                QThread::msleep(1);
        }
        // An EXPECT, because gtest's ASSERT macros need a function returning void; the default
        // outcome lets the caller carry on.
        EXPECT_TRUE(result) << "no answer";
        return result.value_or(MCPToolOutcome{});
    }

    // Text that is not a JSON array, such as an error sentence, parses to an empty array. Taking
    // at(0) of that gives an undefined value and then an empty object, so a failed call shows up
    // as a mismatch and not as a crash.
    static QJsonArray array(const MCPToolOutcome& outcome)
    {
        return QJsonDocument::fromJson(outcome.text.toUtf8()).array();
    }
    static QStringList texts(const MCPToolOutcome& outcome)
    {
        QStringList list;
        for (const QJsonValue& value : array(outcome))
            list << value.toObject().value("text").toString();
        return list;
    }
    // The id is sent in lower case although the tools write ids in upper case, so each lookup also
    // shows that case does not matter. The extra text is pasted in before the closing brace and
    // must begin with its own comma.
    static QByteArray idArgument(const ClipboardItem& item, const char* extra = "")
    {
        return "{\"id\":\"" + uuidText(item.id).toLower().toUtf8() + "\"" + extra + "}";
    }
    // The pointer leads into the manager's own list, so look the clip up again after a tool has
    // changed the history. The ClipboardItem a test built is a separate copy and does not follow
    // such changes.
    const ClipboardItem* find(const QUuid& id) const
    {
        for (const ClipboardItem& item : manager->items()) {
            if (item.id == id)
                return &item;
        }
        return nullptr;
    }

    std::unique_ptr<ClipboardManager> manager;
    ClipboardCollection work;
    ClipboardCollection vault;
    // Work given to a SemanticSearch waits here until runAll is called, so a test decides when the
    // clips' vectors are ready.
    ManualExecutor embedderExecutor;
};

// Sensitive, trashed and locked-board clips get the same words as an id that does not exist, so an
// answer does not reveal that they are there.
TEST_F(MCPToolsTest, ClipsAnAIMayNotSeeAreAnsweredAsMissing)
{
    ClipboardItem shown = add("alpha shown", 10);
    ClipboardItem sensitive = add("alpha sensitive", 20);
    sensitive.isSensitive = true;
    ClipboardItem trashed = add("alpha trashed", 30);
    trashed.isDeleted = true;
    ClipboardItem locked = add("alpha locked", 40);
    locked.collectionID = vault.id;
    ClipboardItem onWork = add("alpha work", 50);
    onWork.collectionID = work.id;
    ClipboardItem noBoard = add("alpha gone board", 60);
    // An id that belongs to no board: a clip whose board is gone counts as shared, unlike one on a
    // locked board.
    noBoard.collectionID = QUuid::createUuid();
    setHistory({shown, sensitive, trashed, locked, onWork, noBoard});

    const QStringList visible{"alpha shown", "alpha work", "alpha gone board"};
    EXPECT_EQ(texts(run("list_recent_clips")), visible);
    EXPECT_EQ(texts(run("search_clips", R"({"query":"alpha"})")), visible);
    for (const ClipboardItem& hidden : {sensitive, trashed, locked}) {
        for (const char* tool : {"get_clip", "pin_clip", "add_to_board", "delete_clip"}) {
            // The board named here exists and is unlocked, so a refusal by add_to_board can only
            // come from the clip. The other tools are sent the same argument and still answer only
            // about the clip.
            const MCPToolOutcome outcome = run(tool, idArgument(hidden, R"(,"board":"Work")"));
            EXPECT_EQ(outcome, (MCPToolOutcome{false, "No clip with that id.", 0})) << tool;
        }
    }
    EXPECT_EQ(*find(sensitive.id), sensitive) << "a hidden clip was changed";
    EXPECT_EQ(run("get_clip", R"({"id":"not-a-uuid"})").text, "No clip with that id.");
    EXPECT_EQ(run("get_clip").text, "No clip with that id.");
}

TEST_F(MCPToolsTest, AClipIsWrittenOutWithWhatItHas)
{
    ClipboardItem link = add("https://example.com/a/b", 0, ClipboardType::link);
    // The 700 milliseconds are there to be dropped: the answer must read 09:30:00, neither rounded
    // up to 09:30:01 nor given a fraction.
    link.timestamp = Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 700), Qt::UTC));
    link.extras.edit().linkTitle = "Example";
    link.sourceAppName = "Firefox";
    link.sourceURL = "https://example.com/";
    link.sourceTitle = "Home";
    // The user's own title is set but missing from the expected object. As the objects are
    // compared whole, a field added to the answer would fail here too.
    link.extras.edit().title = "my own title";
    link.isPinned = true;
    link.collectionID = work.id;
    ClipTag tag;
    tag.name = "todo";
    link.tags = {tag};
    setHistory({link});

    const QJsonObject object = array(run("get_clip", idArgument(link))).at(0).toObject();
    EXPECT_EQ(object, (QJsonObject{{"id", uuidText(link.id)},
                                   {"type", "link"},
                                   {"text", "https://example.com/a/b"},
                                   {"copied_at", "2026-03-01T09:30:00Z"},
                                   {"source_app", "Firefox"},
                                   {"source_url", "https://example.com/"},
                                   {"source_title", "Home"},
                                   {"link_title", "Example"},
                                   {"tags", QJsonArray{"todo"}},
                                   {"pinned", true},
                                   {"board", "Work"}}));
    // Looks at the raw text, because parsing turns an escaped slash back into a plain one and the
    // comparison above could not tell them apart.
    EXPECT_TRUE(run("get_clip", idArgument(link)).text.contains("https://example.com/a/b")) << "slashes escaped";
}

TEST_F(MCPToolsTest, EachKindIsSentAsText)
{
    ClipboardItem withText = add("photo.png", 1, ClipboardType::image);
    withText.extras.edit().extractedText = "Invoice 42";
    ClipboardItem withoutText = add("photo2.png", 2, ClipboardType::image);
    // Paths stand one to a line; the blank line in the middle and the line break at the end must
    // not reach the answer.
    ClipboardItem files = add("/home/me/a.txt\n\n/home/me/b.txt\n", 3, ClipboardType::file);
    ClipboardItem notLink = add("plain", 4);
    // A link title counts only on a clip of type link, so on this text clip it must be left out.
    notLink.extras.edit().linkTitle = "ignored";
    setHistory({withText, withoutText, files, notLink});

    const MCPToolOutcome outcome = run("list_recent_clips");
    EXPECT_EQ(texts(outcome),
              QStringList({"[Image. Text recognised in it:]\nInvoice 42", "[Image with no recognisable text]",
                           "/home/me/a.txt\n/home/me/b.txt", "plain"}));
    EXPECT_EQ(array(outcome).at(0).toObject().value("type"), "image");
    EXPECT_FALSE(array(outcome).at(3).toObject().contains("link_title"));
    EXPECT_EQ(outcome.clipCount, 4);
}

// A clip of megabytes is cut where the whole text would be, though only its
// beginning is read: at the 4000th character as a user counts them.
TEST_F(MCPToolsTest, LongTextsAreCutInListsAndWholeWhenRead)
{
    // The listedUnits are UTF-16 units, which differ from characters as a user counts them. In the
    // second text an e with three combining marks is one character of four units, so 4000
    // characters are 16000 units out of 48000.
    const struct {
        const char* name;
        QString text;
        qsizetype listedUnits;
        bool keptAsLong;
    } cases[] = {
        {"a few thousand letters", QString(5000, QLatin1Char('a')), 4000, false},
        {"a long text of accented letters", QStringLiteral("e\u0301\u0302\u0303").repeated(12000), 16000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardItem longClip = add(c.text, 1);
        // Makes sure the case really covers the kind of storage it is meant for: 5000 units are
        // kept as ordinary text, 48000 as long text.
        ASSERT_EQ(longClip.content.isLong(), c.keptAsLong);
        setHistory({longClip});
        // An empty query matches by filters alone, so search_clips works as a listing here and
        // cuts texts like one.
        const QJsonObject listed = array(run("search_clips", R"({"query":""})")).at(0).toObject();
        EXPECT_EQ(listed.value("text").toString(), c.text.left(c.listedUnits));
        EXPECT_EQ(listed.value("truncated"), true);
        const QJsonObject read = array(run("get_clip", idArgument(longClip))).at(0).toObject();
        EXPECT_EQ(read.value("text").toString(), c.text);
        EXPECT_FALSE(read.contains("truncated"));
    }
}

TEST_F(MCPToolsTest, ListingsFilterSortAndLimit)
{
    QList<ClipboardItem> items;
    // Clip 0 is a minute old and each further one is an hour older, so clip 59 is about two and a
    // half days old. Only the pinned clip, at nine days, lies beyond a week.
    for (int i = 0; i < 60; ++i)
        items << add(QStringLiteral("clip %1").arg(i), 60 + i * 3600.0);
    ClipboardItem fromMail = add("from mail", 30);
    fromMail.sourceAppName = "Mail";
    ClipboardItem code = add("int x;", 20, ClipboardType::code);
    ClipboardItem pinnedOld = add("pinned old", 9 * 86400.0);
    pinnedOld.isPinned = true;
    items << fromMail << code << pinnedOld;
    setHistory(items);

    EXPECT_EQ(texts(run("list_recent_clips")).mid(0, 3), QStringList({"int x;", "from mail", "clip 0"}))
        << "newest first, pins not first";
    struct Case {
        QByteArray arguments;
        qsizetype count;
    };
    // A limit is held between 1 and 50 and loses its fraction, so 3.7 gives 3; one that is not a
    // number falls back to 10. An unknown type or period filters nothing. The last hour holds the
    // clips aged 20, 30 and 60 seconds, while clip 1 at 3660 seconds is just outside.
    const QList<Case> cases{{R"({"limit":0})", 1},
                            {R"({"limit":100})", 50},
                            {R"({"limit":3.7})", 3},
                            {R"({"limit":"5"})", 10},
                            {R"({"type":"code"})", 1},
                            {R"({"type":"pdf"})", 10},
                            {R"({"app":"Mail"})", 1},
                            {R"({"since":"hour","limit":50})", 3},
                            {R"({"since":"fortnight","limit":50})", 50},
                            {R"({"since":"week","limit":50})", 50},
                            {R"({"since":"month","limit":50})", 50}};
    for (const Case& c : cases) {
        const MCPToolOutcome outcome = run("list_recent_clips", c.arguments);
        EXPECT_EQ(array(outcome).size(), c.count) << c.arguments.constData();
        EXPECT_EQ(outcome.clipCount, c.count) << c.arguments.constData();
    }
    EXPECT_FALSE(texts(run("list_recent_clips", R"({"since":"week","limit":50})")).contains("pinned old"));
    const QStringList searched = texts(run("search_clips", R"({"query":"clip","limit":100})"));
    // A search stops at 25 clips where a plain listing goes up to 50, though 60 clips match here.
    EXPECT_EQ(searched.size(), 25);
    EXPECT_EQ(searched.first(), "clip 0");
}

TEST_F(MCPToolsTest, ALongHistoryIsSearchedInChunksWithTheSameAnswer)
{
    // Over a few thousand clips the search runs in chunks on several
    // threads; the answer is the newest shared matches, as for a short one.
    QList<ClipboardItem> items;
    QStringList expected;
    for (int i = 0; i < 6000; ++i) {
        const bool needle = i % 7 == 0;
        // Age grows with i, so going up through i is going from newest to oldest, and the first 25
        // fitting clips met in this loop are already the expected answer in order.
        ClipboardItem item = add(QStringLiteral("%1 clip %2").arg(needle ? "needle" : "hay").arg(i), i + 1,
                                 i % 3 == 0 ? ClipboardType::code : ClipboardType::text);
        item.isSensitive = i % 11 == 0;
        item.isDeleted = i % 13 == 0;
        if (i % 17 == 0)
            item.collectionID = vault.id;
        // The hidden clips fall among the first matches: needle 77 is sensitive, 91 is trashed and
        // 119 is on the locked board. Being on a board at all is enough to exclude a clip here,
        // because Vault is the only one used.
        if (needle && !item.isSensitive && !item.isDeleted && !item.collectionID && item.type == ClipboardType::text
            && expected.size() < 25)
            expected << item.content;
        items << item;
    }
    setHistory(items);
    EXPECT_EQ(texts(run("search_clips", R"({"query":"needle","type":"text","limit":25})")), expected);
}

// The newest shared clips that the filters and the query let through, by a
// plain reading of every clip: what a search must answer.
QStringList expectedSearch(const ClipboardManager& manager, const QByteArray& json, const Clock& clock)
{
    const MCPToolArguments arguments(json);
    const SearchContext context = SearchContext::current(clock);
    SearchQuery full = MCPTools::filterQuery(arguments);
    full.text = arguments.trimmedText("query");
    const SearchMatcher filters = MCPTools::filterQuery(arguments).matcher(manager.collections(), true, context);
    const SearchMatcher matcher = full.matcher(manager.collections(), true, context);
    QList<ClipboardItem> found;
    for (const ClipboardItem& item : MCPTools::sharedClips(manager.items(), manager.collections())) {
        if (filters.matches(item) && matcher.matches(item))
            found.append(item);
    }
    MCPTools::sortNewestFirst(found);
    QStringList ids;
    // The same bounds as the search tool: 10 clips when no limit is given, at most 25.
    for (const ClipboardItem& item : found.mid(0, arguments.limit(10, 25)))
        ids << uuidText(item.id);
    return ids;
}

TEST_F(MCPToolsTest, ASearchOfALongHistoryAnswersTheNewestMatchesAsTheHistoryChanges)
{
    // Enough clips for the search to stop early in some cases and read
    // everything in others; pinned clips, equal times, typos and hidden
    // clips among them.
    const QStringList words{"deploy", "cluster", "invoice", "meeting", "résumé", "kubernetes", "release", "token"};
    QList<ClipboardItem> items;
    for (int i = 0; i < 9000; ++i) {
        // Dividing i by 3 as an integer gives three clips in a row the same time: 0, 1 and 2 are
        // 60 seconds old, 3, 4 and 5 are 70. The two word choices run through the pairs of words,
        // so clip 8 reads "deploy cluster 8".
        ClipboardItem item = add(words[i % 8] + QLatin1Char(' ') + words[(i / 8) % 8] + QStringLiteral(" %1").arg(i),
                                 60 + (i / 3) * 10.0, i % 5 == 0 ? ClipboardType::code : ClipboardType::text);
        item.isPinned = i % 997 == 0;
        item.isSensitive = i % 101 == 0;
        item.isDeleted = i % 103 == 0;
        if (i % 89 == 0)
            item.collectionID = vault.id;
        items << item;
    }
    // These three are older than the 9000 others, whose ages end at 30050 seconds, so a search for
    // them cannot stop early among the newer clips.
    ClipboardItem rare = add("a unique needle phrase", 50000);
    ClipboardItem twin = add("twin entry", 40000);
    ClipboardItem pinnedTwin = add("twin entry", 40000);
    pinnedTwin.isPinned = true;
    items << rare << twin << pinnedTwin;
    setHistory(items);

    // Among them are common words that fill the limit quickly, a misspelling, words typed without
    // their accents, a phrase found nowhere and an empty query.
    const QList<QByteArray> searches{
        R"({"query":"deploy cluster"})",
        R"({"query":"invoice","limit":25})",
        R"({"query":"kubernetes release","type":"code","limit":3})",
        R"({"query":"needle"})",
        R"({"query":"neddle"})",
        R"({"query":"twin"})",
        R"({"query":"resume token","since":"hour"})",
        R"({"query":"nothing like this anywhere"})",
        R"({"query":"","limit":25})",
    };
    auto searched = [&](const QByteArray& json) {
        QStringList ids;
        for (const QJsonValue& value : array(run("search_clips", json)))
            ids << value.toObject().value("id").toString();
        return ids;
    };
    auto expectAll = [&](const char* when) {
        for (const QByteArray& json : searches) {
            // Worked out afresh on each call from what the manager holds now, so the expected
            // answer follows the inserts, deletes and edits below.
            const QStringList expected = expectedSearch(*manager, json, clock);
            EXPECT_EQ(searched(json), expected) << when << ": " << json.constData();
        }
    };
    expectAll("as loaded");
    EXPECT_EQ(searched(R"({"query":"needle"})"), QStringList{uuidText(rare.id)});
    // Text and time are equal, so only the pin differs, and the pinned twin comes first. A pin
    // does not lift a clip above newer ones in these answers.
    EXPECT_EQ(searched(R"({"query":"twin"})"), QStringList({uuidText(pinnedTwin.id), uuidText(twin.id)}));

    // Holds both "deploy cluster" and "needle" and is one second old, so it must lead the first
    // search. It also has to be deleted together with the rare clip below before "needle" finds
    // nothing.
    ClipboardItem captured = add("deploy cluster needle just copied", 1);
    manager->insertClip(captured);
    expectAll("after a new clip");
    EXPECT_EQ(searched(R"({"query":"deploy cluster"})").value(0), uuidText(captured.id));

    manager->deleteItems({captured.id, rare.id});
    expectAll("after a delete");
    EXPECT_TRUE(searched(R"({"query":"needle"})").isEmpty());

    const QString newest = searched(R"({"query":"invoice"})").value(0);
    // Replaces the whole text, so the clip must stop matching "invoice" and start matching
    // "needle"; a search still using the old words would fail one or the other.
    manager->updateContent(QStringLiteral("edited to a needle"), QUuid::fromString(newest));
    expectAll("after an edit");
    EXPECT_FALSE(searched(R"({"query":"invoice"})").contains(newest));

    // A history out of its usual order reads newest first all the same.
    QList<ClipboardItem> shuffled = manager->items();
    std::reverse(shuffled.begin(), shuffled.end());
    manager->setItems(shuffled);
    expectAll("out of order");
}

TEST_F(MCPToolsTest, NoMatchIsAnAnswerNotAFailure)
{
    setHistory({add("hello", 1)});
    // The query is repeated without its outer spaces. A search without matches answers with a
    // sentence, whereas an empty listing answers with an empty array; both are ok with a count of
    // 0.
    EXPECT_EQ(run("search_clips", R"({"query":"  zebra  "})"), (MCPToolOutcome{true, "No clips matched “zebra”.", 0}));
    setHistory({});
    EXPECT_EQ(run("list_recent_clips"), (MCPToolOutcome{true, "[]", 0}));
}

// Each answer, found or not, is work after which the free memory goes back
// once the application is quiet.
TEST_F(MCPToolsTest, AnsweredToolsLetTheFreeMemoryGoBackOnceQuiet)
{
    const ClipboardItem hello = add("hello there", 1);
    setHistory({hello, add("another", 2)});
    // The give-back runs on this executor, so the count can change only when runAll is called, and
    // the test calls it before each check.
    ManualExecutor worker;
    int givenBack = 0;
    MemoryReturn memory(scheduler, worker, [&] { ++givenBack; });
    MemoryReturn::setShared(&memory);
    const std::pair<const char*, QByteArray> calls[] = {
        {"search_clips", R"({"query":"hello"})"}, {"search_clips", R"({"query":"zebra"})"}, {"list_recent_clips", "{}"},
        {"get_clip", idArgument(hello)},          {"get_clip", R"({"id":"not an id"})"},
    };
    for (const auto& [tool, arguments] : calls) {
        SCOPED_TRACE(std::string(tool) + " " + arguments.toStdString());
        givenBack = 0;
        run(tool, arguments);
        // Stops one second short of the quiet time, when nothing may have happened yet; the one
        // further second below completes it. Each call must start the wait anew and lead to
        // exactly one give-back.
        scheduler.advance(MemoryReturn::kQuietSeconds - 1);
        worker.runAll();
        EXPECT_EQ(givenBack, 0) << "went back during the work";
        scheduler.advance(1);
        worker.runAll();
        EXPECT_EQ(givenBack, 1);
    }
}

// Once the index of the history's words is made, searches read it; their
// answers are the ones a search reading every clip gives.
TEST_F(MCPToolsTest, SearchesAnswerAsBeforeOnceTheHistoryIsIndexed)
{
    FakeSentenceEmbedder embedder;
    SemanticSearch semantic(embedder, embedderExecutor);
    ClipboardItem invoice = add("quarterly invoice", 5);
    ClipboardItem bill = add("bill for the accounts", 10);
    ClipboardItem cluster = add("deploy the Zürich cluster", 20);
    ClipboardItem hidden = add("kangaroo secret", 30);
    hidden.isSensitive = true;
    setHistory({invoice, bill, cluster, hidden});
    // Vectors of about length one, so their product with the query's vector {1, 0} is the
    // closeness: 1 for the invoice, 0.7 for the bill and 0 for the cluster.
    embedder.setVector("quarterly invoice", {1, 0});
    embedder.setVector("bill for the accounts", {0.7, 0.714});
    embedder.setVector("deploy the Zürich cluster", {0, 1});
    // The sensitive clip is not handed over, so it has no vector here, and the "kangaroo" query
    // below looks for a word that only a hidden clip has.
    semantic.update({{invoice.id, invoice.content}, {bill.id, bill.content}, {cluster.id, cluster.content}}, {});
    embedderExecutor.runAll();
    embedder.setVector("invoice walrus", {1, 0});

    MCPTools tools({manager.get(), &semantic, clock});
    const QByteArray queries[] = {R"({"query":"zyxwvu qqqqjj"})",  R"({"query":"kangaroo"})",
                                  R"({"query":"invoice walrus"})", R"({"query":"zurich"})",
                                  R"({"query":"clustr deploy"})",  R"({"query":"walrus","type":"text"})"};
    // The first round runs before the test has waited for the index, the second after it is
    // finished. In both, the kept tools must answer exactly like a fresh MCPTools, including the
    // sentences for no match.
    for (int round = 0; round < 2; ++round) {
        for (const QByteArray& query : queries)
            EXPECT_EQ(runOn(tools, "search_clips", query), run("search_clips", query, &semantic)) << query.data();
        tools.waitForWordIndex();
    }
    EXPECT_EQ(texts(runOn(tools, "search_clips", R"({"query":"invoice walrus"})")),
              QStringList({"quarterly invoice", "bill for the accounts"}));

    // Clips saved or changed since are searched too.
    ASSERT_TRUE(runOn(tools, "save_clip", R"({"text":"a walrus on the beach"})").ok);
    EXPECT_EQ(texts(runOn(tools, "search_clips", R"({"query":"walrus"})")), QStringList{"a walrus on the beach"});
    // Works on a copy of the list and sets it back whole, so the tools have to notice that a clip
    // with a known id now has other text.
    QList<ClipboardItem> items = manager->items();
    for (ClipboardItem& item : items) {
        if (item.id == bill.id)
            item.content = QStringLiteral("bill for the meadow");
    }
    manager->setItems(items);
    EXPECT_EQ(texts(runOn(tools, "search_clips", R"({"query":"meadow"})")), QStringList{"bill for the meadow"});
}

// The index is kept while an AI application is connected, quiet or not, and
// goes once the last one has left and the application is quiet; a search
// after it answers as before, and the next call makes it again.
TEST_F(MCPToolsTest, TheWordIndexGoesOnceNoAIApplicationIsConnectedAndTheApplicationIsQuiet)
{
    setHistory({add("quarterly invoice", 5), add("deploy the cluster", 10), add("invoice for the cluster", 20)});
    ManualExecutor worker;
    // Giving memory back does nothing here; only the quiet time it measures matters, as the index
    // goes by the same clock.
    MemoryReturn memory(scheduler, worker, [] {});
    MemoryReturn::setShared(&memory);
    MCPTools tools({manager.get(), nullptr, clock});
    const QByteArray queries[] = {R"({"query":"invoice"})", R"({"query":"zyxwvu"})", R"({"query":"cluster"})"};
    const auto answers = [&] {
        QList<MCPToolOutcome> found;
        for (const QByteArray& query : queries)
            found.append(runOn(tools, "search_clips", query));
        return found;
    };
    tools.setOpenConnections(1);
    const QList<MCPToolOutcome> first = answers();
    ASSERT_EQ(texts(first[0]), QStringList({"quarterly invoice", "invoice for the cluster"}));
    tools.waitForWordIndex();
    ASSERT_EQ(answers(), first);
    EXPECT_TRUE(tools.holdsWordIndex());

    // Connected: quiet times pass and it stays.
    tools.setOpenConnections(2);
    scheduler.advance(MemoryReturn::kQuietSeconds + 1);
    tools.setOpenConnections(1);
    scheduler.advance(MemoryReturn::kQuietSeconds + 1);
    EXPECT_TRUE(tools.holdsWordIndex());

    // The quiet time counts from the last connection's end.
    tools.setOpenConnections(0);
    scheduler.advance(MemoryReturn::kQuietSeconds - 1);
    EXPECT_TRUE(tools.holdsWordIndex());
    scheduler.advance(1);
    EXPECT_FALSE(tools.holdsWordIndex());

    // The answers are compared twice: right after reconnecting, when the index has been dropped,
    // and again once the calls have led to a new one.
    tools.setOpenConnections(1);
    EXPECT_EQ(answers(), first);
    tools.waitForWordIndex();
    EXPECT_TRUE(tools.holdsWordIndex());
    EXPECT_EQ(answers(), first);
}

TEST_F(MCPToolsTest, MeaningFillsUpSearchesOfSeveralWords)
{
    FakeSentenceEmbedder embedder;
    SemanticSearch semantic(embedder, embedderExecutor);
    ClipboardItem words = add("quarterly invoice", 5);
    ClipboardItem close = add("bill for the accounts", 10);
    ClipboardItem closer = add("payment request", 20);
    ClipboardItem far = add("holiday photos", 30);
    setHistory({words, close, closer, far});
    embedder.setVector("quarterly invoice", {1, 0});
    embedder.setVector("bill for the accounts", {0.7, 0.714});
    // Closeness to the query {1, 0} is 0.9 here, 0.7 for the bill and 0 for the photos. The answer
    // puts this clip before the bill although it is older, so clips found by meaning are ordered
    // by closeness and not by age, and the photos are too far off to appear.
    embedder.setVector("payment request", {0.9, 0.436});
    embedder.setVector("holiday photos", {0, 1});
    semantic.update(
        {{words.id, words.content}, {close.id, close.content}, {closer.id, closer.content}, {far.id, far.content}}, {});
    embedderExecutor.runAll();

    embedder.setVector("invoice total", {1, 0});
    EXPECT_EQ(texts(run("search_clips", R"({"query":"invoice total"})", &semantic)),
              QStringList({"quarterly invoice", "payment request", "bill for the accounts"}));
    // Clears the record of embedded texts, so whatever it holds afterwards must come from the
    // one-word search that follows.
    embedder.clearEmbedded();
    EXPECT_EQ(texts(run("search_clips", R"({"query":"invoice"})", &semantic)), QStringList{"quarterly invoice"});
    EXPECT_TRUE(embedder.embedded().isEmpty()) << "one word asked for meaning";
}

TEST_F(MCPToolsTest, BoardsAreListedUnlockedWithTheirClipCounts)
{
    ClipboardCollection empty;
    empty.name = "Empty";
    // Replaces the whole set of boards, so the two from SetUp have to be named again.
    manager->setCollections({work, vault, empty});
    ClipboardItem a = add("a", 1);
    a.collectionID = work.id;
    ClipboardItem b = add("b", 2);
    b.collectionID = work.id;
    b.isDeleted = true;
    ClipboardItem c = add("c", 3);
    c.collectionID = vault.id;
    setHistory({a, b, c});

    const MCPToolOutcome outcome = run("list_boards");
    EXPECT_TRUE(outcome.ok);
    // The count is of clips handed out, and a list of boards hands out none even though it states
    // how many clips each has.
    EXPECT_EQ(outcome.clipCount, 0);
    // Work holds two clips but counts one, since the other is in the trash. Vault is missing
    // altogether, and an empty board is still listed.
    EXPECT_EQ(array(outcome),
              (QJsonArray{QJsonObject{{"name", "Work"}, {"clips", 1}}, QJsonObject{{"name", "Empty"}, {"clips", 0}}}));
}

TEST_F(MCPToolsTest, SavingMakesATextClipFromPindra)
{
    ClipboardItem pinned = add("pinned", 100);
    pinned.isPinned = true;
    setHistory({pinned, add("older", 50)});

    // The spaces and line break around the text are to be trimmed before saving, and the board is
    // to be found despite its spaces and small letter.
    const MCPToolOutcome saved = run("save_clip", R"({"text":"  remember this \n","board":" work "})");
    ASSERT_TRUE(saved.ok) << saved.text.toStdString();
    EXPECT_EQ(saved.clipCount, 1);
    ASSERT_TRUE(saved.text.startsWith("Saved. Clip id: "));
    // The words before the id, checked just above, are 16 characters long.
    const QString id = saved.text.mid(16);
    EXPECT_EQ(id, id.toUpper());
    const ClipboardItem* item = find(parseUuid(id));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->content, "remember this");
    EXPECT_EQ(item->type, ClipboardType::text);
    EXPECT_EQ(item->sourceAppName, "Pindra");
    EXPECT_EQ(item->collectionID, work.id);
    EXPECT_EQ(item->timestamp, clock.now());
    EXPECT_FALSE(item->isSensitive);
    // The new clip goes below the pinned one, although that is 100 seconds old, and above the
    // unpinned older one.
    EXPECT_EQ(HistoryFixture::contents(manager->items()), QStringList({"pinned", "remember this", "older"}));
    EXPECT_TRUE(manager->hasPendingSave());

    // The same text twice gives two clips; a pin request pins it.
    EXPECT_TRUE(run("save_clip", R"({"text":"remember this","pinned":true})").ok);
    // Once pinned, the newer clip stands ahead of the earlier pin. The history has grown from two
    // clips to four, so the repeated text was not merged.
    EXPECT_EQ(manager->items().first().content, "remember this");
    EXPECT_TRUE(manager->items().first().isPinned);
    EXPECT_EQ(manager->items().size(), 4);
}

// Nothing in the call marks the text as sensitive; that is decided from the text itself while
// saving. The save still succeeds, but the id it returns can no longer be read through the tools.
TEST_F(MCPToolsTest, ASavedSecretIsKeptFromTheAI)
{
    const MCPToolOutcome saved = run("save_clip", R"({"text":"sk-proj-abcdefghijklmnopqrstuvwxyz0123456789"})");
    ASSERT_TRUE(saved.ok);
    const QString id = saved.text.mid(16);
    EXPECT_TRUE(find(parseUuid(id))->isSensitive);
    EXPECT_EQ(run("get_clip", "{\"id\":\"" + id.toUtf8() + "\"}").text, "No clip with that id.");
}

TEST_F(MCPToolsTest, SavingRefusesWhatItCannotKeep)
{
    // One letter over the limit of 200000; the same string cut by one is used below to show that
    // the limit itself is allowed.
    const QString tooLong = QString(200001, QLatin1Char('z'));
    const QByteArray longArguments = "{\"text\":\"" + tooLong.toUtf8() + "\"}";
    struct Case {
        QByteArray arguments;
        QString text;
    };
    // Text that is blank or not a string counts as no text. A locked board is refused like an
    // unknown one and is not named among the existing boards. The refused name is repeated as
    // typed, spaces included.
    const QList<Case> cases{{R"({"text":" \n\t "})", "There was no text to save."},
                            {R"({"text":42})", "There was no text to save."},
                            {longArguments, "That text is too long to save as a clip."},
                            {R"({"text":"x","board":"Vault"})", "No board called “Vault”. Existing boards: “Work”."},
                            {R"({"text":"x","board":" Nope "})", "No board called “ Nope ”. Existing boards: “Work”."}};
    for (const Case& c : cases)
        EXPECT_EQ(run("save_clip", c.arguments), (MCPToolOutcome{false, c.text, 0})) << c.text.toStdString();
    EXPECT_TRUE(manager->items().isEmpty());

    // Exactly the limit is still saved.
    EXPECT_TRUE(run("save_clip", "{\"text\":\"" + tooLong.left(200000).toUtf8() + "\"}").ok);
    // With only the locked board left, the answer must say there are none and not hint at it.
    manager->setCollections({vault});
    EXPECT_EQ(run("save_clip", R"({"text":"x","board":"Work"})").text,
              "No board called “Work”. Existing boards: none yet.");
}

TEST_F(MCPToolsTest, PinningFilingAndDeletingChangeOneClip)
{
    ClipboardItem item = add("target", 1);
    setHistory({item, add("other", 2)});

    EXPECT_EQ(run("pin_clip", idArgument(item)), (MCPToolOutcome{true, "Pinned.", 1}));
    EXPECT_TRUE(find(item.id)->isPinned);
    // A value that is not a boolean is ignored and the default, to pin, applies; only a real false
    // unpins.
    EXPECT_EQ(run("pin_clip", idArgument(item, R"(,"pinned":"no")")).text, "Pinned.");
    EXPECT_EQ(run("pin_clip", idArgument(item, R"(,"pinned":false)")), (MCPToolOutcome{true, "Unpinned.", 1}));
    EXPECT_FALSE(find(item.id)->isPinned);

    EXPECT_EQ(run("add_to_board", idArgument(item, R"(,"board":"  WORK ")")),
              (MCPToolOutcome{true, "Added to “Work”.", 1}));
    EXPECT_EQ(find(item.id)->collectionID, work.id);
    EXPECT_EQ(run("add_to_board", idArgument(item, R"(,"board":"vault")")).text,
              "No board called “vault”. Existing boards: “Work”.");
    // A missing board argument is read as an empty name and refused like an unknown one. The clip
    // stays on Work, as the clip is changed only once a board is found.
    EXPECT_EQ(run("add_to_board", idArgument(item)).text, "No board called “”. Existing boards: “Work”.");

    EXPECT_EQ(run("delete_clip", idArgument(item)),
              (MCPToolOutcome{true, "Moved to Trash. The user can restore it from there.", 1}));
    EXPECT_TRUE(find(item.id)->isDeleted);
    // A trashed clip is hidden from the tools, so a second delete finds nothing and the clip stays
    // in the trash for the user to restore.
    EXPECT_EQ(run("delete_clip", idArgument(item)).text, "No clip with that id.") << "deleted for good";
}

TEST(MCPToolsWithoutHistoryTest, EveryToolSaysItIsNotReady)
{
    FakeClock clock;
    // Without a manager there is no history to work on, so this test needs neither the fixture nor
    // its boards.
    MCPTools tools({nullptr, nullptr, clock});
    for (const char* tool : {"search_clips", "list_recent_clips", "get_clip", "list_boards", "save_clip", "pin_clip",
                             "add_to_board", "delete_clip"}) {
        std::optional<MCPToolOutcome> result;
        // No executor or event loop is run here, so the answer has to come before runTool returns;
        // an empty result would fail the comparison. The arguments are empty as well, so the
        // missing history must be reported ahead of a missing id or text.
        tools.runTool(tool, MCPToolArguments(), [&](MCPToolOutcome outcome) { result = outcome; });
        EXPECT_EQ(result, (MCPToolOutcome{false, "Pindra isn't ready yet.", 0})) << tool;
    }
}

} // namespace
} // namespace pindra
