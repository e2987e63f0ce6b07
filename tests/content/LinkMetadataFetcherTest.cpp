/*
 * Checks how a link given as text turns into a title, an image and an icon, without touching the
 * network. A fake transport holds prepared answers by address and keeps the requests it received,
 * so a test can judge both the metadata and the traffic that led to it. Tests fill the table
 * first, then call fetchNow, which starts a fetch and turns the event loop until the answer
 * arrives, and then read the recorded requests. The static helpers for address, page text and
 * title cleaning are called directly, with no transport.
 */
#include "content/LinkMetadataFetcher.h"

#include "support/Images.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <memory>

using namespace pindra;
using pindra::test::png;

namespace {

// Compared byte for byte with the header the fetcher sends, so a change of agent there has to be
// repeated here.
const QString desktopAgent = QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
                                            "(KHTML, like Gecko) Version/17.0 Safari/605.1.15");
const QString twitterbot = QStringLiteral("Twitterbot/1.0");

// Answers from a table of addresses and records every request; an address
// not in the table fails like an unreachable host.
class FakeLinkTransport final : public LinkTransport {
public:
    // Completes inside the call, before get returns. The lookup uses the full address text, so
    // port, path and scheme all have to match the entry.
    void get(const LinkRequest& request, Completion completion) override
    {
        // Recorded before completing, because the completion may issue the next request from
        // within this call. Appending afterwards would list such nested requests ahead of the one
        // that caused them.
        requests.append(request);
        completion(responses.value(request.url.toString(), LinkResponse{}));
    }

    // Addresses in the order they were requested, repeats included, so a retry of the same page
    // shows up as a second entry.
    QStringList requestedUrls() const
    {
        QStringList urls;
        for (const LinkRequest& request : requests)
            urls.append(request.url.toString());
        return urls;
    }

    // A page with an error status still counts as a delivered response, unlike an address missing
    // from the table.
    void page(const QString& url, const QByteArray& html, int status = 200)
    {
        responses.insert(url, LinkResponse{true, status, {}, html});
    }
    void redirect(const QString& from, const QString& location, int status = 302)
    {
        responses.insert(from, LinkResponse{true, status, QUrl(from).resolved(QUrl(location)), {}});
    }
    void image(const QString& url, const QByteArray& bytes)
    {
        responses.insert(url, LinkResponse{true, 200, {}, bytes});
    }

    QHash<QString, LinkResponse> responses;
    QList<LinkRequest> requests;
};

// Runs one fetch to its end on the calling thread. The outer optional tells whether the completion
// ran, the inner one whether it brought metadata. Both collapse to nullopt on return, so the
// expectation before the return is what tells a hung fetch from one that found nothing.
std::optional<LinkMetadata> fetchNow(LinkTransport& transport, const QString& text)
{
    std::optional<std::optional<LinkMetadata>> result;
    // The fetcher is a temporary and is gone when this statement ends, while the answer arrives in
    // the loop below. A fetch therefore must not depend on the fetcher object staying alive.
    LinkMetadataFetcher(transport).fetch(text, [&](const std::optional<LinkMetadata>& metadata) { result = metadata; });
    // Pages are parsed on a worker; the answer comes through the event loop.
    QElapsedTimer waited;
    waited.start();
    // Ten seconds bound the wait, so a completion that never comes fails the test and does not
    // hang the run.
    while (!result && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(result.has_value()) << "completion not called";
    return result.value_or(std::nullopt);
}

// Names are compared exactly, case included. A missing header gives an empty array, which fails a
// comparison with any real value.
QByteArray header(const LinkRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers) {
        if (key == name)
            return value;
    }
    return {};
}

TEST(LinkMetadataFetcherTest, normalizesTheLinkText)
{
    const struct {
        const char* text;
        const char* expected; // nullptr: not fetchable
    } cases[] = {
        {"example.com/docs/page", "https://example.com/docs/page"},
        {"  HTTP://Example.com/Path \n", "http://example.com/Path"},
        {"intranet", nullptr},
        {"intranet:8080/x", nullptr},
        {"ftp://example.com/file", nullptr},
        {"javascript:alert(1)", nullptr},
        {"https://printer.local/", nullptr},
        {"https://127.1/", nullptr},
        {"http://0x7f.0.0.1/", nullptr},
        {"https://2130706433/", nullptr},
        {"http://[::ffff:127.0.0.1]/", nullptr},
        {"https://172.32.0.1/", "https://172.32.0.1/"},
    };
    for (const auto& c : cases) {
        const auto url = LinkMetadataFetcher::normalizedLinkURL(QString::fromUtf8(c.text));
        // An empty optional compares unequal to a QUrl, so a wrongly refused address fails here
        // without being dereferenced.
        if (c.expected)
            EXPECT_EQ(url, QUrl(QString::fromUtf8(c.expected))) << c.text;
        else
            EXPECT_FALSE(url) << c.text;
    }
}

TEST(LinkMetadataFetcherTest, privateHostsAreRefusedBeforeAnyRequest)
{
    // These reach private ranges by name, by number and in disguise: 0177 is octal for 127, and
    // the trailing dot in "127.0.0.1." still names the same host. "example" is refused because it
    // has no dot.
    for (const char* text :
         {"http://localhost/", "https://db.internal/x", "http://10.1.2.3/", "http://127.0.0.1:8080/",
          "http://169.254.169.254/latest/meta-data/", "http://192.168.1.1/", "http://0.0.0.0/", "http://0177.1/",
          "http://127.0.0.1./", "http://100.64.0.1/", "http://[fd00::1]/", "example"}) {
        FakeLinkTransport transport;
        EXPECT_EQ(fetchNow(transport, QString::fromLatin1(text)), std::nullopt) << text;
        // The table is empty, so nullopt alone would also result from a request that failed. The
        // empty request list is what proves the refusal came first.
        EXPECT_TRUE(transport.requests.isEmpty()) << text;
    }
}

TEST(LinkMetadataFetcherTest, pageRequestCarriesBrowserHeadersAndKeepsTheFirstMegabyte)
{
    FakeLinkTransport transport;
    transport.page(QStringLiteral("https://example.com/a"), "<title>A</title>");
    // The result is not needed. A page with just a title leads to further requests, so the checks
    // below look at the first one.
    fetchNow(transport, QStringLiteral("example.com/a"));

    ASSERT_FALSE(transport.requests.isEmpty());
    const LinkRequest& first = transport.requests.first();
    // List equality includes the order, so adding or moving a header breaks this check.
    EXPECT_EQ(first.headers, (QList<QPair<QByteArray, QByteArray>>{{"User-Agent", desktopAgent.toUtf8()},
                                                                   {"Accept", "text/html,application/xhtml+xml"},
                                                                   {"Accept-Language", "en-US,en;q=0.9"}}));
    EXPECT_EQ(first.maxBytes, 1'000'000);
    // A page longer than the limit is cut and still read, since its head comes first. Images are
    // requested the other way round, with truncation off.
    EXPECT_TRUE(first.truncateAtLimit);
}

TEST(LinkMetadataFetcherTest, pagesAreParsedOffTheCallingThread)
{
    FakeLinkTransport transport;
    transport.page(QStringLiteral("https://example.com/a"),
                   "<meta property=\"og:title\" content=\"T\"><meta name=\"description\" content=\"D\">");
    // Shared with the completion by value, so the flag lives as long as either side still holds
    // it.
    auto answered = std::make_shared<bool>(false);
    LinkMetadataFetcher(transport).fetch(QStringLiteral("example.com/a"),
                                         [answered](const std::optional<LinkMetadata>&) { *answered = true; });
    // The transport answered at once, yet the page is still being read elsewhere.
    EXPECT_FALSE(*answered);
    // Waiting for this second fetch also turns the loop for the first. Their order is not assumed,
    // so the loop below covers a first answer that is still outstanding.
    EXPECT_TRUE(fetchNow(transport, QStringLiteral("example.com/a")).has_value());
    QElapsedTimer waited;
    waited.start();
    while (!*answered && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(*answered);
}

// With no image found, the page is requested again as Twitterbot, and with no icon found,
// /favicon.ico is tried. The favicon address drops the page's port 8443. The table goes by address
// alone, so both agents get the same page here; the next test gives them different ones.
TEST(LinkMetadataFetcherTest, titleOnlyPageTriesTwitterbotThenTheFaviconWithTheBrowserAgent)
{
    FakeLinkTransport transport;
    transport.page(QStringLiteral("https://example.com:8443/post"), "<title>First  title\n</title>");
    const auto metadata = fetchNow(transport, QStringLiteral("https://example.com:8443/post"));

    // Every page lookup failed but the first; the title stays from it.
    EXPECT_EQ(transport.requestedUrls(), (QStringList{QStringLiteral("https://example.com:8443/post"),
                                                      QStringLiteral("https://example.com:8443/post"),
                                                      QStringLiteral("https://example.com/favicon.ico")}));
    EXPECT_EQ(header(transport.requests.at(1), "User-Agent"), twitterbot.toUtf8());
    EXPECT_EQ(header(transport.requests.at(2), "User-Agent"), desktopAgent.toUtf8());
    EXPECT_EQ(header(transport.requests.at(2), "Accept"), "image/*");
    ASSERT_TRUE(metadata);
    // The double space and the line break in the element are collapsed and trimmed before the
    // title is handed out.
    EXPECT_EQ(metadata->title, QStringLiteral("First title"));
    // The favicon is not in the table. Its failure leaves the icon empty but does not cost the
    // title already found.
    EXPECT_FALSE(metadata->iconData);
}

TEST(LinkMetadataFetcherTest, firstTitleStaysAndTheSecondAgentFindsTheImage)
{
    // The site answers crawlers differently: only Twitterbot gets an image.
    class ByAgent final : public LinkTransport {
    public:
        // Chooses the answer by path first, then by agent. Any path other than /wide.png gets
        // HTML, so the favicon request receives a page that cannot be used as an icon.
        void get(const LinkRequest& request, Completion completion) override
        {
            agents.append(header(request, "User-Agent"));
            if (request.url.path() == u"/wide.png") {
                completion(LinkResponse{true, 200, {}, png(400, 20)});
                return;
            }
            const bool bot = header(request, "User-Agent") == "Twitterbot/1.0";
            completion(LinkResponse{true,
                                    200,
                                    {},
                                    bot ? "<meta property=\"og:title\" content=\"Bot title\"><meta "
                                          "property=\"og:image\" content=\"/wide.png\">"
                                        : "<meta property=\"og:title\" content=\"Browser title\">"});
        }
        QList<QByteArray> agents;
    } transport;

    const auto metadata = fetchNow(transport, QStringLiteral("https://example.com/"));
    ASSERT_TRUE(metadata);
    // The second page adds what the first lacked and does not overwrite its title.
    EXPECT_EQ(metadata->title, QStringLiteral("Browser title"));
    EXPECT_EQ(metadata->imageData, png(400, 20));
    EXPECT_EQ(transport.agents.size(), 4); // page, page, image, favicon
}

// Each candidate tests one rule. Images: 150 pixels is too narrow, the second is one byte too
// large, and 200 pixels is just accepted. Icons: the first does not decode, and the 16 pixel one
// passes because the minimum width does not apply to icons.
TEST(LinkMetadataFetcherTest, imageLimitsAndNextCandidates)
{
    FakeLinkTransport transport;
    transport.page(QStringLiteral("https://example.com/"), R"(<head>
<meta property="og:image" content="/narrow.png">
<meta name="twitter:image" content="/huge.png">
<link rel="image_src" href="/wide.png">
<link rel="apple-touch-icon" href="/broken.png">
<link rel="icon" href="/tiny.png">
</head>)");
    transport.image(QStringLiteral("https://example.com/narrow.png"), png(150, 20));
    QByteArray huge = png(300, 20);
    // Pads the file to 5,242,881 bytes, one over the limit. Its 300 pixels would pass the width
    // rule, so size alone rules it out. The fake ignores maxBytes and delivers the whole body,
    // which leaves the size check to the fetcher.
    huge.append(QByteArray(5'242'881 - huge.size(), '\0'));
    transport.image(QStringLiteral("https://example.com/huge.png"), huge);
    transport.image(QStringLiteral("https://example.com/wide.png"), png(200, 20));
    transport.image(QStringLiteral("https://example.com/broken.png"), "not an image");
    transport.image(QStringLiteral("https://example.com/tiny.png"), png(16, 16));

    const auto metadata = fetchNow(transport, QStringLiteral("https://example.com/"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->imageData, png(200, 20));
    EXPECT_EQ(metadata->iconData, png(16, 16));
    // An image is enough for a record, even when the page has no title.
    EXPECT_FALSE(metadata->title);
    // An image with a preview found: no second agent and no favicon.
    EXPECT_EQ(transport.requests.size(), 6);
    // Skips the page request. An image cut at the limit would be of no use, so these ask for
    // failure and not truncation.
    for (const LinkRequest& request : transport.requests.mid(1)) {
        EXPECT_EQ(request.maxBytes, 5'242'880);
        EXPECT_FALSE(request.truncateAtLimit);
    }
}

// The first hop is public and the second leads to a refused target, so checking just the typed
// address or the first redirect would not pass. The file and gopher targets are refused for their
// scheme.
TEST(LinkMetadataFetcherTest, everyRedirectHopIsCheckedBeforeItIsRequested)
{
    const char* privateTargets[] = {"http://127.0.0.1/admin", "http://0x7f.1/",          "http://[::1]/",
                                    "https://localhost./",    "http://169.254.169.254/", "file:///etc/passwd",
                                    "gopher://example.org/"};
    for (const char* target : privateTargets) {
        FakeLinkTransport transport;
        transport.redirect(QStringLiteral("https://example.com/"), QStringLiteral("https://hop.example.net/"));
        transport.redirect(QStringLiteral("https://hop.example.net/"), QString::fromLatin1(target), 307);
        EXPECT_EQ(fetchNow(transport, QStringLiteral("example.com/")), std::nullopt) << target;
        // The refused targets have no table entry and would give nullopt even if requested, so the
        // recorded addresses carry the proof.
        for (const QString& url : transport.requestedUrls()) {
            EXPECT_TRUE(url.startsWith(u"https://example.com/") || url.startsWith(u"https://hop.example.net/"))
                << target << " reached " << url.toStdString();
        }
    }
}

// "icon.png" must become /articles/icon.png. Resolved against the typed address it would be
// /icon.png, which the table does not hold, and the icon would be missing.
TEST(LinkMetadataFetcherTest, redirectEndingInAPageResolvesAgainstTheFinalAddress)
{
    FakeLinkTransport transport;
    transport.redirect(QStringLiteral("https://example.com/short"), QStringLiteral("/articles/long"), 301);
    transport.page(QStringLiteral("https://example.com/articles/long"),
                   R"(<title>Long</title><link rel="icon" href="icon.png"></head><link rel="icon" href="/late.png">)");
    transport.image(QStringLiteral("https://example.com/articles/icon.png"), png(32, 32));

    const auto metadata = fetchNow(transport, QStringLiteral("https://example.com/short"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->title, QStringLiteral("Long"));
    EXPECT_EQ(metadata->iconData, png(32, 32));
}

TEST(LinkMetadataFetcherTest, redirectLimit)
{
    // Builds /0 to /1 and so on, with the page at the address numbered hops. Three hops, for
    // instance, mean three redirects and a page at /3.
    const auto chain = [](FakeLinkTransport& transport, int hops) {
        for (int i = 0; i < hops; ++i)
            transport.redirect(QStringLiteral("https://example.com/%1").arg(i), QStringLiteral("/%1").arg(i + 1));
        transport.page(QStringLiteral("https://example.com/%1").arg(hops), "<title>End</title>");
    };
    FakeLinkTransport withinLimit;
    chain(withinLimit, LinkMetadataFetcher::maximumRedirects);
    const auto reached = fetchNow(withinLimit, QStringLiteral("https://example.com/0"));
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->title, QStringLiteral("End"));

    // The page past the limit does exist in the table, so nullopt here comes from the limit and
    // not from a missing address. The last check shows that the extra hop is not even requested.
    FakeLinkTransport tooMany;
    chain(tooMany, LinkMetadataFetcher::maximumRedirects + 1);
    EXPECT_EQ(fetchNow(tooMany, QStringLiteral("https://example.com/0")), std::nullopt);
    EXPECT_FALSE(tooMany.requestedUrls().contains(
        QStringLiteral("https://example.com/%1").arg(LinkMetadataFetcher::maximumRedirects + 1)));
}

TEST(LinkMetadataFetcherTest, failedPagesAndDescriptionOnlyGiveNothing)
{
    FakeLinkTransport notFound;
    // The body has a usable title, so the 404 status must be what discards it.
    notFound.page(QStringLiteral("https://example.com/"), "<title>Missing</title>", 404);
    EXPECT_EQ(fetchNow(notFound, QStringLiteral("https://example.com/")), std::nullopt);

    FakeLinkTransport descriptionOnly;
    // A summary and a site name do not make a record by themselves, without a title or an image.
    descriptionOnly.page(QStringLiteral("https://example.com/"),
                         R"(<meta name="description" content="Words"><meta property="og:site_name" content="Site">)");
    EXPECT_EQ(fetchNow(descriptionOnly, QStringLiteral("https://example.com/")), std::nullopt);
}

TEST(LinkMetadataFetcherTest, pageTextDecodingAndHeadCut)
{
    const QByteArray eAcute = "\xC3\xA9";
    // 999,999 letters and a two-byte character make 1,000,001 bytes. The cut at 1,000,000 leaves a
    // lone C3, which is not valid UTF-8, so the whole text is read as Latin-1 and ends in U+00C3.
    QByteArray cutInsideCharacter(999'999, 'a');
    cutInsideCharacter += eAcute;
    QByteArray longHead = "<head>" + QByteArray(1'000'100, 'x') + "</head>";

    // The closing head tag is found in either case and kept, and what follows it is dropped.
    // Without one the body stays. In the long head, the six characters of "<head>" leave room for
    // 999,994 of the x's.
    const struct {
        const char* name;
        QByteArray body;
        QString expected;
    } cases[] = {
        {"utf8", "<title>Caf" + eAcute + "</title></HEAD><body>", QStringLiteral("<title>Caf\u00e9</title></HEAD>")},
        {"latin1", "<title>Caf\xE9</title>", QStringLiteral("<title>Caf\u00e9</title>")},
        {"noHeadCloseKeepsBody", "<p>body</p>", QStringLiteral("<p>body</p>")},
        {"cutInsideCharacterIsLatin1", cutInsideCharacter, QString(999'999, u'a') + QChar(0xC3)},
        {"longHeadIsCut", longHead, QStringLiteral("<head>") + QString(1'000'000 - 6, u'x')},
    };
    for (const auto& c : cases) {
        const QString text = LinkMetadataFetcher::pageHeadText(c.body);
        EXPECT_EQ(text.size(), c.expected.size()) << c.name;
        // Prints just the last 20 characters, since EXPECT_EQ would write out a million of them on
        // failure.
        EXPECT_TRUE(text == c.expected) << c.name << ": " << text.right(20).toStdString();
    }
}

TEST(LinkMetadataFetcherTest, cleanedLinkText)
{
    // The no-break space counts as white space and is collapsed like the others. Text that has
    // nothing else left becomes nullopt, so callers need not test for an empty title.
    EXPECT_EQ(LinkMetadataFetcher::cleanedLinkText(QStringLiteral("  A\n\t title \u00a0 here ")),
              QStringLiteral("A title here"));
    EXPECT_EQ(LinkMetadataFetcher::cleanedLinkText(QStringLiteral(" \n ")), std::nullopt);
    EXPECT_EQ(LinkMetadataFetcher::cleanedLinkText(std::nullopt), std::nullopt);
}

} // namespace
