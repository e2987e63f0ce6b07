/*
 * Checks which clips get an entry in the search index, what the entry holds, and when entries are
 * dropped or rebuilt. SpotlightIndexer turns a clip into an entry, decides from the privacy
 * settings and the history store whether it may be shown, and sends its requests to a
 * LocalSearchIndex. Single entries appear and vanish during the call, but the index gives its
 * answers later, through the event queue. A test therefore calls settle before it looks at what
 * follows from an answer, such as the indexing half of a rebuild. The last test uses the index on
 * its own.
 */
#include "core/SpotlightIndexer.h"

#include "core/PrivacySettings.h"
#include "platform/linux/LocalSearchIndex.h"
#include "support/HistoryFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace pindra {
namespace {

// Delivers the index's answers and what they post in turn.
void settle()
{
    // A rebuild needs more than one step, as the clear must be answered before the clips are
    // indexed. Only events posted to this thread are delivered, so work waiting for a timer or
    // another thread would not be seen here.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

// Collects warnings and critical messages only, so other log output does not disturb the
// comparisons.
QStringList errorLines(const test::LogCapture& log)
{
    QStringList lines;
    for (const auto& entry : log.entries(QStringLiteral("com.pindra.app"))) {
        if (entry.type == QtCriticalMsg || entry.type == QtWarningMsg)
            lines << entry.message;
    }
    return lines;
}

// The description is the part that shows up after the colon in the expected log lines.
const Error kIndexDown{QStringLiteral("SearchIndex"), 3, QStringLiteral("index unavailable")};

class SpotlightIndexerTest : public test::HistoryFixture {
public:
    PrivacySettings privacy{preferences};
    LocalSearchIndex index;
    // Held by pointer so that a test can destroy the store while the indexer lives on.
    std::unique_ptr<ClipboardManager> manager = makeManager();
    // Declared last, so it is destroyed first, while the index and the settings it was built with
    // still exist.
    SpotlightIndexer indexer{index, privacy};

    // The store is set before indexing is switched on, and settle then finishes what the switch
    // started. A clear still waiting in the queue could otherwise remove entries a test has just
    // put in.
    void SetUp() override
    {
        indexer.setHistoryStore(manager.get());
        privacy.setSpotlightIndexingEnabled(true);
        settle();
    }

    bool isIndexed(const ClipboardItem& item) const { return index.item(uuidText(item.id)).has_value(); }
    // An entry without a title shows as an empty string, so an unexpected one still fails a
    // comparison. Sorting keeps the order of the index out of the checks.
    QStringList indexedTitles() const
    {
        QStringList titles;
        for (const auto& entry : index.items())
            titles << entry.attributes.title.value_or(QString());
        titles.sort();
        return titles;
    }
    // Puts an entry for the clip straight into the index, as an earlier
    // indexing would have.
    void seed(const ClipboardItem& item)
    {
        // Goes past the indexer's own decision, so an entry can exist even for a clip that may not
        // be shown.
        index.indexSearchableItems({SpotlightIndexer::searchableItem(item, std::nullopt)}, {});
    }
    static ClipboardItem make(const QString& content, ClipboardType type = ClipboardType::text)
    {
        ClipboardItem item = clip(content, 100);
        item.type = type;
        return item;
    }
};

// The kind decides title and description. A link uses its page title, or its content when it has
// none; a colour puts "Color: " before its code; an image names the app it came from; text, code
// and files use the content as title and name the app in the description.
TEST_F(SpotlightIndexerTest, EachKindOfClipGetsItsAttributes)
{
    struct Case {
        const char* name;
        ClipboardItem item;
        SearchableItemAttributes expected;
    };
    // Leaves url, textContent and thumbnailURL unset, so a case that expects one of them sets it
    // itself and the others are checked to be absent. The keywords are compared in order, and a
    // clip without a source app has an empty string in third place.
    const auto attributes = [](std::optional<QString> title, std::optional<QString> description, QString app,
                               QString kind) {
        SearchableItemAttributes a;
        a.title = std::move(title);
        a.contentDescription = std::move(description);
        a.keywords = {QStringLiteral("clipboard"), QStringLiteral("pindra"), std::move(app), std::move(kind)};
        return a;
    };
    std::vector<Case> cases;
    {
        ClipboardItem item = make(QStringLiteral("https://example.com/a?b=1"), ClipboardType::link);
        item.extras.edit().linkTitle = QStringLiteral("Example page");
        item.sourceAppName = QStringLiteral("Firefox");
        auto expected = attributes(QStringLiteral("Example page"), item.content, QStringLiteral("Firefox"),
                                   QStringLiteral("link"));
        expected.url = QUrl(QStringLiteral("https://example.com/a?b=1"));
        cases.push_back({"link with a page title", item, expected});
    }
    {
        // The space in the host means this is no valid URL. The clip is still indexed by its
        // content, and only the url stays unset.
        ClipboardItem item = make(QStringLiteral("http://exa mple.com/%zz"), ClipboardType::link);
        cases.push_back({"link that is no address", item,
                         attributes(item.content, item.content, QString(), QStringLiteral("link"))});
    }
    {
        ClipboardItem item = make(QStringLiteral("#FF8800"), ClipboardType::color);
        cases.push_back({"colour", item,
                         attributes(QStringLiteral("Color: #FF8800"), QStringLiteral("Hex Color Code"), QString(),
                                    QStringLiteral("color"))});
    }
    {
        ClipboardItem item = make(QStringLiteral("Image"), ClipboardType::image);
        auto expected = attributes(QStringLiteral("Image from Unknown App"),
                                   QStringLiteral("Image copied to clipboard"), QString(), QStringLiteral("image"));
        // The thumbnail points into the media folder of the store, so the indexer needs the store
        // to build this address.
        expected.thumbnailURL = QUrl::fromLocalFile(manager->mediaURL() + "/" + *item.imageFileName());
        cases.push_back({"image without text or source", item, expected});
    }
    {
        ClipboardItem item = make(QStringLiteral("Image"), ClipboardType::image);
        item.sourceAppName = QStringLiteral("GIMP");
        // Recognised text appears twice: in the description after "Text in image: ", and alone as
        // textContent.
        item.extras.edit().extractedText = QStringLiteral("Total: 42");
        auto expected = attributes(QStringLiteral("Image from GIMP"), QStringLiteral("Text in image: Total: 42"),
                                   QStringLiteral("GIMP"), QStringLiteral("image"));
        expected.textContent = QStringLiteral("Total: 42");
        expected.thumbnailURL = QUrl::fromLocalFile(manager->mediaURL() + "/" + *item.imageFileName());
        cases.push_back({"image with recognised text", item, expected});
    }
    {
        // The title is compared with all 2000 characters, so shortening it would fail here.
        ClipboardItem item = make(QString(2000, QLatin1Char('x')));
        item.extras.edit().title = QStringLiteral("My own title");
        cases.push_back(
            {"long text, own title unused", item,
             attributes(item.content, QStringLiteral("Copied from Unknown App"), QString(), QStringLiteral("text"))});
    }
    {
        ClipboardItem item = make(QStringLiteral("int main() {}"), ClipboardType::code);
        item.sourceAppName = QStringLiteral("Kate");
        cases.push_back({"code", item,
                         attributes(item.content, QStringLiteral("Copied from Kate"), QStringLiteral("Kate"),
                                    QStringLiteral("code"))});
    }
    {
        ClipboardItem item = make(QStringLiteral("/home/me/a.txt"), ClipboardType::file);
        item.sourceAppName = QStringLiteral("Files");
        cases.push_back({"file", item,
                         attributes(item.content, QStringLiteral("Copied from Files"), QStringLiteral("Files"),
                                    QStringLiteral("file"))});
    }

    for (const Case& c : cases) {
        // No settle is needed before the look-up, because the entry is in the index when the call
        // returns.
        indexer.indexInSpotlight(c.item);
        // Spells out the form of the identifier: the clip's UUID in upper case without braces. The
        // other look-ups go through uuidText.
        const auto entry = index.item(c.item.id.toString(QUuid::WithoutBraces).toUpper());
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->domainIdentifier, QStringLiteral("com.pindra.history")) << c.name;
        EXPECT_EQ(entry->attributes.contentType, QStringLiteral("public.content")) << c.name;
        EXPECT_EQ(entry->attributes.title, c.expected.title) << c.name;
        EXPECT_EQ(entry->attributes.contentDescription, c.expected.contentDescription) << c.name;
        EXPECT_EQ(entry->attributes.textContent, c.expected.textContent) << c.name;
        EXPECT_EQ(entry->attributes.url, c.expected.url) << c.name;
        EXPECT_EQ(entry->attributes.thumbnailURL, c.expected.thumbnailURL) << c.name;
        EXPECT_EQ(entry->attributes.keywords, c.expected.keywords) << c.name;
    }
}

// Indexing a clip works both ways: it writes the entry when the clip may be shown and takes an
// existing one away when it may not.
TEST_F(SpotlightIndexerTest, OnlyClipsThatMayBeShownKeepAnEntry)
{
    ClipboardCollection locked;
    locked.isLocked = true;
    ClipboardCollection open;
    // A clip carries only the id of its board, and the lock is known to the store. An id that
    // matches no board counts as not locked, as the row for a board that is gone shows.
    manager->setCollections({locked, open});

    struct Case {
        const char* name;
        std::function<void(ClipboardItem&)> prepare;
        bool indexingOn;
        bool excludeSensitive;
        bool indexed;
    };
    // A row is indexed only if nothing stands against it. A sensitive clip, for example, is kept
    // out while excludeSensitive is true and let in when it is false, with indexing on both times.
    const Case cases[] = {
        {"plain clip", [](ClipboardItem&) {}, true, true, true},
        {"indexing off", [](ClipboardItem&) {}, false, true, false},
        {"in the trash", [](ClipboardItem& c) { c.isDeleted = true; }, true, true, false},
        {"on a locked board", [&](ClipboardItem& c) { c.collectionID = locked.id; }, true, true, false},
        {"on a board without a lock", [&](ClipboardItem& c) { c.collectionID = open.id; }, true, true, true},
        {"on a board that is gone", [](ClipboardItem& c) { c.collectionID = QUuid::createUuid(); }, true, true, true},
        {"sensitive, excluded", [](ClipboardItem& c) { c.isSensitive = true; }, true, true, false},
        {"sensitive, allowed", [](ClipboardItem& c) { c.isSensitive = true; }, true, false, true},
    };
    for (const Case& c : cases) {
        privacy.setSpotlightIndexingEnabled(c.indexingOn);
        privacy.setExcludeSensitiveFromSpotlight(c.excludeSensitive);
        // Changing the switches can start a clear and a rebuild. These must be over before the
        // clip is seeded, or a late clear could remove the entry and hide a wrong decision.
        settle();
        ClipboardItem item = make(QString::fromLatin1(c.name));
        c.prepare(item);
        // Starting with an entry in place means a row that expects none proves a removal, not just
        // that nothing was added.
        seed(item);

        EXPECT_EQ(indexer.shouldIndexInSpotlight(item), c.indexed) << c.name;
        indexer.indexInSpotlight(item);
        EXPECT_EQ(isIndexed(item), c.indexed) << c.name;
    }
}

// Entries are keyed by the clip's id, so the second request overwrites the first: the count stays
// 1 and the description changes to the recognised text.
TEST_F(SpotlightIndexerTest, IndexingAgainReplacesTheEntry)
{
    ClipboardItem image = make(QStringLiteral("Image"), ClipboardType::image);
    indexer.indexInSpotlight(image);
    image.extras.edit().extractedText = QStringLiteral("recognised");
    indexer.indexInSpotlight(image);

    EXPECT_EQ(index.count(), 1);
    EXPECT_EQ(index.item(uuidText(image.id))->attributes.contentDescription,
              QStringLiteral("Text in image: recognised"));

    indexer.removeClip(image);
    EXPECT_EQ(index.count(), 0);
}

TEST_F(SpotlightIndexerTest, RebuildDropsEveryEntryAndIndexesTheStoresClipsAsTheyAreThen)
{
    ClipboardItem kept = make(QStringLiteral("kept"));
    ClipboardItem trashed = make(QStringLiteral("trashed"));
    trashed.isDeleted = true;
    ClipboardItem stale = make(QStringLiteral("stale"));
    seed(stale);
    seed(trashed);
    // An entry from another domain shows that a rebuild empties the whole index and not only the
    // domain of the clips. If it stayed, its missing title would appear as an empty string in the
    // list below.
    index.indexSearchableItems({{QStringLiteral("other"), QStringLiteral("com.example.other"), {}}}, {});
    manager->setItems({kept, trashed});

    // The list passed here does not yet hold the late clip. That clip can be indexed only because
    // the indexer reads the store again after the clear has been answered.
    indexer.rebuildIndex(manager->items());
    // A clip that arrives before the index is cleared is indexed too.
    ClipboardItem late = make(QStringLiteral("late"));
    // The trashed clip is in the store both times and had an entry, yet it must be gone at the
    // end, since a rebuild applies the same decision as single indexing.
    manager->setItems({late, kept, trashed});
    settle();

    EXPECT_EQ(indexedTitles(), (QStringList{QStringLiteral("kept"), QStringLiteral("late")}));
}

TEST_F(SpotlightIndexerTest, RebuildIndexesNothingOnceTheStoreIsGone)
{
    manager->setItems({make(QStringLiteral("a"))});
    indexer.rebuildSpotlightIndex();
    // The store goes away between the request to clear and its answer. The indexer must notice
    // this when the answer arrives and not reach for the destroyed store.
    manager.reset();
    settle();
    EXPECT_EQ(index.count(), 0);
}

TEST_F(SpotlightIndexerTest, WithoutAStoreARebuildIndexesTheClipsItIsGiven)
{
    // This indexer never gets a history store, so there is no newer list to read and the clips
    // passed to rebuildIndex are the ones used.
    SpotlightIndexer alone(index, privacy);
    alone.rebuildIndex({make(QStringLiteral("given"))});
    settle();
    EXPECT_EQ(indexedTitles(), QStringList{QStringLiteral("given")});
}

TEST_F(SpotlightIndexerTest, TheSpotlightSwitchesClearAndRebuildTheIndex)
{
    ClipboardItem plain = make(QStringLiteral("plain"));
    ClipboardItem secret = make(QStringLiteral("secret"));
    secret.isSensitive = true;
    manager->setItems({plain, secret});

    privacy.setSpotlightIndexingEnabled(false);
    settle();
    EXPECT_EQ(index.count(), 0);
    // Asking for a single clip must not bring entries back while indexing is off.
    indexer.indexInSpotlight(plain);
    EXPECT_EQ(index.count(), 0);

    privacy.setSpotlightIndexingEnabled(true);
    settle();
    // The sensitive clip stays out although this test has not touched that switch, so sensitive
    // clips are excluded from the start.
    EXPECT_EQ(indexedTitles(), QStringList{QStringLiteral("plain")});

    // Allowing sensitive clips rebuilds the index from the store, which brings in the secret clip
    // without a separate request for it.
    privacy.setExcludeSensitiveFromSpotlight(false);
    settle();
    EXPECT_EQ(indexedTitles(), (QStringList{QStringLiteral("plain"), QStringLiteral("secret")}));

    // With indexing off the switch only clears.
    privacy.setSpotlightIndexingEnabled(false);
    // Seeded directly, because the indexer would refuse the clip with indexing off. The entry
    // gives the next switch something to clear.
    seed(plain);
    privacy.setExcludeSensitiveFromSpotlight(true);
    settle();
    EXPECT_EQ(index.count(), 0);
}

TEST_F(SpotlightIndexerTest, WithoutAHistoryStoreTheSwitchesTouchNothing)
{
    ClipboardItem plain = make(QStringLiteral("plain"));
    seed(plain);
    // The indexer was given this store in SetUp and has to see that it is gone. The switch then
    // leaves the index alone, so the seeded entry survives.
    manager.reset();
    privacy.setSpotlightIndexingEnabled(false);
    settle();
    EXPECT_TRUE(isIndexed(plain));
}

TEST_F(SpotlightIndexerTest, FailedRequestsAreLoggedAndChangeNothing)
{
    ClipboardItem plain = make(QStringLiteral("plain"));
    manager->setItems({plain});
    seed(plain);
    struct Case {
        const char* name;
        std::function<void()> request;
        QStringList lines;
    };
    const QString down = QStringLiteral(": index unavailable");
    // A rebuild logs two lines, in this order, because indexing is still tried after the clear has
    // failed. Switching off has to be the last row: it turns indexing off, and the rows that index
    // need it on.
    const Case cases[] = {
        {"index", [&] { indexer.indexInSpotlight(plain); }, {"Spotlight indexing failed" + down}},
        {"remove", [&] { indexer.removeClipFromSpotlight(plain.id); }, {"Spotlight deindexing failed" + down}},
        {"rebuild",
         [&] { indexer.rebuildSpotlightIndex(); },
         {"Spotlight index clear failed before rebuild" + down, "Spotlight indexing failed" + down}},
        {"clear", [&] { indexer.clearSpotlightIndex(); }, {"Spotlight index clear failed" + down}},
        {"switch off", [&] { privacy.setSpotlightIndexingEnabled(false); }, {"Spotlight index clear failed" + down}},
    };
    // Set only after the clip has been seeded, so there is an entry that each failed request must
    // leave in place.
    index.setFailure(kIndexDown);
    for (const Case& c : cases) {
        // A new capture for each row keeps the lines of one request out of the next comparison.
        test::LogCapture log;
        c.request();
        settle();
        EXPECT_EQ(errorLines(log), c.lines) << c.name;
        EXPECT_TRUE(isIndexed(plain)) << c.name;
    }
}

TEST_F(SpotlightIndexerTest, ClearingForTheHistoryStoreLeavesTheWordingToIt)
{
    seed(make(QStringLiteral("a")));
    index.setFailure(kIndexDown);
    test::LogCapture log;
    // The outer optional tells whether the answer has come, the inner one whether it was an error.
    // An answer that holds nothing inside means success.
    std::optional<std::optional<Error>> answer;
    indexer.deleteAllItems([&](std::optional<Error> error) { answer = error; });
    // The callback must not run inside the call, even when the request fails.
    EXPECT_FALSE(answer);
    settle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, kIndexDown);
    // The error reaches the caller through the callback, so the indexer must not log it as well.
    // clearSpotlightIndex, which has no caller to tell, does log it.
    EXPECT_TRUE(errorLines(log).isEmpty());

    index.setFailure(std::nullopt);
    // Forgets the first answer, so the check below can only be met by the second call.
    answer.reset();
    indexer.deleteAllItems([&](std::optional<Error> error) { answer = error; });
    settle();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    EXPECT_EQ(index.count(), 0);
}

TEST_F(SpotlightIndexerTest, TheHistoryStoreDrivesItThroughItsServices)
{
    // The fixture's store is removed first, so the one built below is the only store in this test.
    manager.reset();
    HistoryServices services;
    services.searchIndex = &indexer;
    ClipboardManager store(ClipboardManager::Dependencies{preferences, secureStore, clock, scheduler, executor,
                                                          notifications, dataHome(), services});
    // The link runs both ways: the store calls the indexer through its services, and the indexer
    // reads clips and boards from the store.
    indexer.setHistoryStore(&store);
    // Setting two clips does not trim them to the limit of 1. Both are still indexed below, and
    // the older one goes only when enforceHistoryLimit is called.
    store.setHistoryLimit(1);
    ClipboardItem newer = clip(QStringLiteral("newer"), 200);
    ClipboardItem older = clip(QStringLiteral("older"), 100);
    store.setItems({newer, older});

    store.rebuildSpotlightIndex();
    settle();
    EXPECT_EQ(indexedTitles(), (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));

    // An edited clip is indexed again at once.
    store.updateContent(QStringLiteral("edited"), newer.id);
    // No settle comes before this check, so the new title must be in place when updateContent
    // returns.
    EXPECT_EQ(indexedTitles(), (QStringList{QStringLiteral("edited"), QStringLiteral("older")}));

    // Trimming removes the entry of each clip it drops.
    store.enforceHistoryLimit();
    EXPECT_EQ(indexedTitles(), QStringList{QStringLiteral("edited")});
}

TEST(LocalSearchIndexTest, DeletesByDomainAndAnswersOnlyLater)
{
    LocalSearchIndex index;
    const auto entry = [](const char* id, const char* domain) {
        return SearchableItem{QLatin1String(id), QLatin1String(domain), {}};
    };
    int answers = 0;
    const auto count = [&](std::optional<Error> error) {
        EXPECT_FALSE(error);
        ++answers;
    };
    // Entries a and c share a domain and b has another, so deleting domain "one" must leave b
    // alone.
    index.indexSearchableItems({entry("a", "one"), entry("b", "two"), entry("c", "one")}, count);
    index.deleteSearchableItemsInDomains({QStringLiteral("one")}, count);
    // Both requests have been made, yet neither callback may have run before events are delivered.
    // Callers can rely on not being called back from inside their own request.
    EXPECT_EQ(answers, 0);
    settle();
    // Each request is answered once, however many entries it touched: three were added and two
    // deleted, but there are two answers.
    EXPECT_EQ(answers, 2);
    ASSERT_EQ(index.count(), 1);
    EXPECT_EQ(index.items().first().uniqueIdentifier, QStringLiteral("b"));
}

} // namespace
} // namespace pindra
