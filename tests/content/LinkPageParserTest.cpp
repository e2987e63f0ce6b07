/*
 * Pins down how tags are read from raw page text: which attribute spellings match, which tag wins,
 * how entities are decoded and how addresses are resolved. The small lookups are tested first with
 * hand-written pages, then parseLinkPage, which combines them into metadata and ordered lists of
 * image and icon addresses. The last test builds random pages and compares the hand-written
 * scanners with regular expressions run through firstCapture, so the patterns serve as the
 * definition of correct behaviour.
 */
#include "content/LinkPageParser.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>
#include <random>

using namespace pindra;
using namespace pindra::LinkPageParser;

namespace {

// Wraps a literal so that expected values have the same type as the lookup results and can stand
// beside std::nullopt.
std::optional<QString> text(const char* value)
{
    return QString::fromUtf8(value);
}

struct LookupCase {
    // Becomes part of the generated test name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    const char* page;
    const char* key;
    // nullopt means that the lookup finds nothing, which differs from finding an empty string.
    std::optional<QString> expected;
};

class MetaContentTest : public ::testing::TestWithParam<LookupCase> { };

TEST_P(MetaContentTest, findsTheFirstMatchingTag)
{
    const LookupCase& c = GetParam();
    EXPECT_EQ(metaContent(QString::fromUtf8(c.page), QString::fromUtf8(c.key)), c.expected) << c.name;
}

// The less obvious rules: either quote sign closes a value, whichever opened it, so "It's here"
// gives "It". The first matching tag decides even when its content is empty, and a later filled
// one is not used. The key must fill the whole attribute, so og:image does not match
// og:image:width, and its dot is a plain character, not a wildcard.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaContentTest,
    ::testing::Values(
        LookupCase{"propertyFirst", R"(<meta property="og:title" content="Hello">)", "og:title", text("Hello")},
        LookupCase{"contentFirst", R"(<meta content="Hello" property="og:title">)", "og:title", text("Hello")},
        LookupCase{"nameServesAsProperty", R"(<meta name="description" content="About">)", "description",
                   text("About")},
        LookupCase{"keyIgnoresCase", R"(<META PROPERTY="OG:TITLE" CONTENT="Loud">)", "og:title", text("Loud")},
        LookupCase{"mixedQuotes", R"(<meta property='og:title" content="Mixed'>)", "og:title", text("Mixed")},
        LookupCase{"attributesOverLines", "<meta\n  property=\"og:title\"\n  content=\"Spread\"\n>", "og:title",
                   text("Spread")},
        LookupCase{"apostropheCutsValue", R"(<meta property="og:title" content="It's here">)", "og:title", text("It")},
        LookupCase{"emptyFirstTagHidesLaterOne",
                   R"(<meta property="og:title" content=""><meta property="og:title" content="Later">)", "og:title",
                   std::nullopt},
        LookupCase{"longerPropertyIsNotTheKey", R"(<meta property="og:image:width" content="600">)", "og:image",
                   std::nullopt},
        LookupCase{"keyCharactersAreLiteral", R"(<meta property="ogXtitle" content="No">)", "og.title", std::nullopt},
        LookupCase{"valueIsDecodedAfterTrimming", R"(<meta name="description" content="  Tom &amp; Jerry ">)",
                   "description", text("Tom & Jerry")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkHrefTest, relationMustMatchTheWholeAttribute)
{
    // "icon" has to pass over "shortcut icon", although that tag comes first and contains the
    // word. The second tag also puts href before rel and uses capitals, and neither may matter.
    const QString page = QStringLiteral(R"(<link rel="shortcut icon" href="/a.ico"><LINK HREF="/b.png" REL="Icon">)");
    EXPECT_EQ(linkHref(page, QStringLiteral("icon")), text("/b.png"));
    EXPECT_EQ(linkHref(page, QStringLiteral("shortcut icon")), text("/a.ico"));
    EXPECT_EQ(linkHref(page, QStringLiteral("apple-touch-icon")), std::nullopt);
    // An empty href never matches, unlike an empty meta content.
    EXPECT_EQ(
        linkHref(QStringLiteral(R"(<link rel="icon" href=""><link rel="icon" href="/c.png">)"), QStringLiteral("icon")),
        text("/c.png"));
}

TEST(FirstCaptureTest, titleElementRules)
{
    // Requires at least one character other than "<" between the tags. An empty title therefore
    // does not match and the search moves on to "Later", while a title of spaces does match, is
    // trimmed to nothing and ends the search. A nested tag such as <b> breaks the match
    // altogether.
    const QString title = QStringLiteral("<title[^>]*>([^<]+)</title>");
    const struct {
        const char* page;
        std::optional<QString> expected;
    } cases[] = {
        {"<title>First</title><title>Second</title>", text("First")},
        {"<title></title><title>Later</title>", text("Later")},
        {"<title>   </title><title>Later</title>", std::nullopt},
        {"<title>A <b>bold</b> one</title>", std::nullopt},
        {"<TITLE lang=\"en\">Line one\nline two</TITLE>", text("Line one\nline two")},
    };
    for (const auto& c : cases) {
        const QString page = QString::fromUtf8(c.page);
        EXPECT_EQ(firstCapture(page, title), c.expected) << c.page;
        // parseLinkPage finds the title with its own scan, so the same table is run through both
        // ways. The line break inside a title survives here; collapsing white space is left to a
        // later step.
        EXPECT_EQ(parseLinkPage(page, QUrl()).metadata.title, c.expected) << c.page;
    }
    // A pattern that does not compile counts as not found.
    EXPECT_EQ(firstCapture(QStringLiteral("abc"), QStringLiteral("(unclosed")), std::nullopt);
}

// Numeric references go first, so "&#38;lt;" becomes "&lt;" and then "<". The output of "&amp;" is
// not decoded again, so "&amp;lt;" stops at "&lt;". Anything not understood stays as written: a
// capital X, names in capitals and names outside the known set.
TEST(DecodeHTMLEntitiesTest, numericFirstThenTheSixNamesInOrder)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&#38;lt;", "<"},
        {"&amp;lt;", "&lt;"},
        {"&#X41;", "&#X41;"},
        {"&#x41;&#65;&#x1F600;", "AA\xF0\x9F\x98\x80"},
        {"&#xD800; &#1114112; &#99999999999;", "&#xD800; &#1114112; &#99999999999;"},
        {"&lt;&gt;&quot;&apos;&nbsp;", "<>\"' "},
        {"&copy; &LT;", "&copy; &LT;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeHTMLEntities(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(ResolvedCandidateURLsTest, resolvesAgainstBaseKeepsHttpOnlyOnce)
{
    const QUrl base(QStringLiteral("https://example.com/articles/one.html"));
    // White space around an address is removed before resolving. "//cdn.example.net/b.png" takes
    // https from the base, and "c.png" lands beside one.html in /articles/. The data and ftp
    // entries are dropped.
    const QList<QUrl> urls = resolvedCandidateURLs(
        {QStringLiteral(" \t/img/a.png\t"), QStringLiteral("//cdn.example.net/b.png"), QStringLiteral("c.png"),
         QStringLiteral("data:image/png;base64,AAAA"), QStringLiteral("ftp://example.com/d.png"),
         QStringLiteral("https://example.com/img/a.png"), QStringLiteral("http://other.org/e.jpg")},
        base);
    // Duplicates are judged after resolving, so the absolute form of /img/a.png adds nothing and
    // the first position is kept.
    const QList<QUrl> expected{
        QUrl(QStringLiteral("https://example.com/img/a.png")), QUrl(QStringLiteral("https://cdn.example.net/b.png")),
        QUrl(QStringLiteral("https://example.com/articles/c.png")), QUrl(QStringLiteral("http://other.org/e.jpg"))};
    EXPECT_EQ(urls, expected);
}

TEST(ParseLinkPageTest, takesSourcesInOrderOfPreference)
{
    // The sources stand in the page in a different order from their preference, so a parser that
    // simply took the first tag would fail: the plain description precedes the card's, og:image
    // precedes its secure_url, and the icon precedes the touch icon.
    const QString head = QStringLiteral(R"(<html><head>
<title>Element title</title>
<meta name="twitter:title" content="Card title">
<meta name="description" content="Plain description">
<meta name="twitter:description" content="Card description">
<meta name="application-name" content="App">
<meta property="twitter:image" content="/shared.png">
<meta property="og:image" content="https://example.com/shared.png">
<meta property="og:image:secure_url" content="https://example.com/secure.png">
<link rel="image_src" href="/linked.png">
<link rel="icon" href="/favicon-32.png">
<link rel="apple-touch-icon" href="/touch.png">
</head>)");
    const LinkPage page = parseLinkPage(head, QUrl(QStringLiteral("https://example.com/post")));
    EXPECT_EQ(page.metadata.title, text("Card title"));
    EXPECT_EQ(page.metadata.summary, text("Card description"));
    // With no other site name on the page, the application name is used.
    EXPECT_EQ(page.metadata.siteName, text("App"));
    // The parser hands out addresses and no bytes, so both data fields stay empty at this stage.
    EXPECT_FALSE(page.metadata.imageData);
    EXPECT_FALSE(page.metadata.iconData);
    // og:image and twitter:image name one address; it stays in og:image's place.
    EXPECT_EQ(page.imageCandidates, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/secure.png")),
                                                 QUrl(QStringLiteral("https://example.com/shared.png")),
                                                 QUrl(QStringLiteral("https://example.com/linked.png"))}));
    // The touch icon leads although it comes last in the page.
    EXPECT_EQ(page.iconCandidates, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/touch.png")),
                                                QUrl(QStringLiteral("https://example.com/favicon-32.png"))}));
}

TEST(ParseLinkPageTest, pageWithoutTagsGivesAnEmptyRecord)
{
    const LinkPage page = parseLinkPage(QStringLiteral("<html><body><p>Hi</p>"),
                                        QUrl(QStringLiteral("https://example.com/")));
    EXPECT_EQ(page.metadata, LinkMetadata{});
    EXPECT_TRUE(page.imageCandidates.isEmpty());
    // The usual /favicon.ico is not offered here, even though the base address is known. That
    // fallback belongs to the fetcher.
    EXPECT_TRUE(page.iconCandidates.isEmpty());
}

TEST(ParseLinkPageTest, entityDeclarationsAreNotExpanded)
{
    // A page cannot make the parser load or expand anything it declares.
    const QString page = QStringLiteral(R"(<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>
<meta property="og:title" content="&e; &amp;e;">)");
    // "&e;" is no known name and stays as text, and "&amp;e;" decodes to the same letters without
    // being looked up again.
    EXPECT_EQ(parseLinkPage(page, QUrl(QStringLiteral("https://example.com/"))).metadata.title, text("&e; &e;"));
}

// metaContent, linkHref and the title lookup scan the page themselves rather
// than backtrack; on any page they must give what the patterns give.
TEST(LinkPageParserTest, lookupsAgreeWithThePatternsOnGeneratedPages)
{
    // Two alternatives cover the two attribute orders, each with its own group, so firstCapture
    // has to return whichever group took part. "[^>]*" keeps a match inside one tag, and escaping
    // the key makes its characters literal.
    const auto metaPattern = [](const QString& key) {
        const QString k = QRegularExpression::escape(key);
        return QStringLiteral(R"(<meta[^>]*(?:property|name)\s*=\s*["'])") + k
               + QStringLiteral(R"(["'][^>]*content\s*=\s*["']([^"']*)["'])")
               + QStringLiteral(R"(|<meta[^>]*content\s*=\s*["']([^"']*)["'][^>]*(?:property|name)\s*=\s*["'])") + k
               + QStringLiteral(R"(["'])");
    };
    // The address needs at least one character ("+"), where the meta pattern also accepts none
    // ("*"). This is why an empty href is passed over while an empty content ends the search.
    const auto linkPattern = [](const QString& rel) {
        const QString r = QRegularExpression::escape(rel);
        return QStringLiteral(R"(<link[^>]*rel\s*=\s*["'])") + r
               + QStringLiteral(R"(["'][^>]*href\s*=\s*["']([^"']+)["'])")
               + QStringLiteral(R"(|<link[^>]*href\s*=\s*["']([^"']+)["'][^>]*rel\s*=\s*["'])") + r
               + QStringLiteral(R"(["'])");
    };
    // Whole attributes alone would mostly give well-formed tags. The loose quotes, brackets and
    // half-open tags produce unclosed values and tags that run into each other, and near misses
    // such as "og:titles" test the end of the key.
    const QStringList tokens{QStringLiteral("<meta "),
                             QStringLiteral("<META"),
                             QStringLiteral("<link "),
                             QStringLiteral("<title>"),
                             QStringLiteral("</title>"),
                             QStringLiteral("<title x"),
                             QStringLiteral("property"),
                             QStringLiteral("NAME"),
                             QStringLiteral("name"),
                             QStringLiteral("rel"),
                             QStringLiteral("href"),
                             QStringLiteral("content"),
                             QStringLiteral("Content"),
                             QStringLiteral("="),
                             QStringLiteral(" "),
                             QStringLiteral("\n"),
                             QStringLiteral("\""),
                             QStringLiteral("'"),
                             QStringLiteral(">"),
                             QStringLiteral("<"),
                             QStringLiteral("og:title"),
                             QStringLiteral("OG:Title"),
                             QStringLiteral("icon"),
                             QStringLiteral("x"),
                             QStringLiteral("&amp;"),
                             QStringLiteral(" v "),
                             QStringLiteral("og:titles"),
                             QStringLiteral("<title></title>"),
                             QStringLiteral("<title>t</title>"),
                             QStringLiteral(R"(property="og:title")"),
                             QStringLiteral(R"( content="a")"),
                             QStringLiteral(" content='b c' "),
                             QStringLiteral("name='OG:TITLE'"),
                             QStringLiteral(R"(rel="icon")"),
                             QStringLiteral(" href='h'"),
                             QStringLiteral(R"(<meta property="og:title")"),
                             QStringLiteral("<link rel='icon'")};
    // The fixed seed repeats the same pages on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> length(1, 24);
    // Both bounds are included, hence the minus one. Tokens may repeat within a page.
    std::uniform_int_distribution<qsizetype> pick(0, tokens.size() - 1);
    const QString title = QStringLiteral("<title[^>]*>([^<]+)</title>");
    for (int round = 0; round < 6000; ++round) {
        QString page;
        for (int n = length(random); n > 0; --n)
            page += tokens.at(pick(random));
        // Stops at the first page that differs and prints it, as later rounds would mostly repeat
        // the same disagreement.
        ASSERT_EQ(metaContent(page, QStringLiteral("og:title")),
                  firstCapture(page, metaPattern(QStringLiteral("og:title"))))
            << page.toStdString();
        ASSERT_EQ(linkHref(page, QStringLiteral("icon")), firstCapture(page, linkPattern(QStringLiteral("icon"))))
            << page.toStdString();
        // A meta title takes precedence over the title element, so the element's pattern is a fair
        // comparison just for pages without og:title. The test ignores case because the key lookup
        // does, and no token can form a twitter:title.
        if (!page.contains(u"og:title", Qt::CaseInsensitive)) {
            ASSERT_EQ(parseLinkPage(page, QUrl()).metadata.title, firstCapture(page, title)) << page.toStdString();
        }
    }
}

} // namespace
