#include "content/LinkPreview.h"

#include <gtest/gtest.h>

using namespace pindra;

namespace {

struct PreviewCase {
    const char* text;
    const char* host;
    const char* title;
    const char* pathSummary;
    const char* monogram;
};

} // namespace

TEST(LinkPreviewTest, buildsPreviewFromLinkText)
{
    const PreviewCase cases[] = {
        {"  example.com/blog/2024/05/my-great-post/  ", "example.com", "My Great Post",
         "blog \u203A 2024 \u203A 05 \u203A my-great-post", "E"},
        {"https://WWW.Example.COM/", "Example.COM", "Example", "Example.COM", "E"},
        {"http://www.github.com", "github.com", "Github", "github.com", "G"},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&v=other", "youtube.com", "YouTube video dQw4w9WgXcQ", "watch",
         "Y"},
        {"https://youtube.com/watch?v=", "youtube.com", "Watch", "watch", "Y"},
        {"https://youtube.com/watch?x=1&v=&v=abc", "youtube.com", "Watch", "watch", "Y"},
        {"https://vimeo.com/watch?v=abc", "vimeo.com", "Watch", "watch", "V"},
        {"https://shop.example.com/products/12345", "shop.example.com", "Products", "products \u203A 12345", "E"},
        {"https://example.org/a/b", "example.org", "Example", "a \u203A b", "E"},
        {"https://example.com/files/Annual_Report-2023.pdf", "example.com", "Annual Report 2023",
         "files \u203A Annual_Report-2023.pdf", "E"},
        {"https://example.com/iPhone-tips", "example.com", "iPhone Tips", "iPhone-tips", "E"},
        {"https://example.com/guide/READ-THE-MANUAL-NOW", "example.com", "READ THE MANUAL NOW",
         "guide \u203A READ-THE-MANUAL-NOW", "E"},
        {"https://example.com/the%20best%20day", "example.com", "The Best Day", "the best day", "E"},
        {"https://example.com/good-post/---", "example.com", "Example", "good-post \u203A ---", "E"},
        {"https://example.com/good-post/--", "example.com", "Good Post", "good-post \u203A --", "E"},
        {"https://github.com/org/repo/commit/3f2a9c1b7e4d5f60a1b2", "github.com", "Commit",
         "org \u203A repo \u203A commit \u203A 3f2a9c1b7e4d5f60a1b2", "G"},
        {"https://example.com/notes/123e4567-e89b-12d3-a456-426614174000", "example.com", "Notes",
         "notes \u203A 123e4567-e89b-12d3-a456-426614174000", "E"},
        {"https://example.com/share/xKcdQwRtZpLmNbVv", "example.com", "Share", "share \u203A xKcdQwRtZpLmNbVv", "E"},
        {"https://bbc.co.uk/news", "bbc.co.uk", "News", "news", "B"},
        {"https://www.bbc.co.uk", "bbc.co.uk", "Bbc", "bbc.co.uk", "B"},
        {"https://news.co.com", "news.co.com", "Co", "news.co.com", "C"},
        {"https://user:pw@docs.example.com:8080/x", "docs.example.com", "Example", "x", "E"},
    };
    for (const auto& c : cases) {
        const auto preview = LinkPreview::fromURLString(QString::fromUtf8(c.text));
        ASSERT_TRUE(preview) << c.text;
        EXPECT_EQ(preview->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(preview->title, QString::fromUtf8(c.title)) << c.text;
        EXPECT_EQ(preview->pathSummary, QString::fromUtf8(c.pathSummary)) << c.text;
        EXPECT_EQ(preview->monogram, QString::fromUtf8(c.monogram)) << c.text;
        EXPECT_EQ(preview->hue, linkHue(preview->host)) << c.text;
    }
}

TEST(LinkPreviewTest, refusesTextsThatAreNoWebAddress)
{
    for (const char* text : {"", "   ", "word", "localhost:8080/path", "https://exa mple.com", "https://"}) {
        EXPECT_FALSE(LinkPreview::fromURLString(QString::fromUtf8(text))) << text;
    }
}

TEST(LinkPreviewTest, cutsLongTitlesAtNinetyCharacters)
{
    const QString host = QStringLiteral("example.com");
    const QString ninety = QStringLiteral("hello").repeated(18);
    EXPECT_EQ(derivedTitle({ninety}, host, std::nullopt), u'H' + ninety.mid(1));
    const QString longer = ninety + QStringLiteral("hello");
    EXPECT_EQ(derivedTitle({longer}, host, std::nullopt), u'H' + ninety.mid(1) + QStringLiteral("\u2026"));
    // Characters are user-perceived: a combining accent does not count.
    const QString accented = QStringLiteral("he\u0301llo").repeated(18) + QStringLiteral("x");
    EXPECT_EQ(derivedTitle({accented}, host, std::nullopt),
              u'H' + QStringLiteral("he\u0301llo").repeated(18).mid(1) + QStringLiteral("\u2026"));
}

TEST(LinkPreviewTest, recognisesIdentifiers)
{
    const struct {
        const char* segment;
        bool identifier;
    } cases[] = {
        {"123E4567-E89B-12D3-A456-426614174000", true},
        {"2024", true},
        {"\u0663\u0664", true}, // Arabic-Indic digits
        {"deadbeefcafe", true},
        {"deadbeefcaf", false}, // eleven characters
        {"xKcdQwRtZpLmNbVv", true},
        {"xKcdQwRtZpLmNbV", false}, // fifteen characters
        {"xKcd-QwRtZpLmNbVv", false},
        {"internationalization", false},
        {"my-great-post", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looksLikeIdentifier(QString::fromUtf8(c.segment)), c.identifier) << c.segment;
}

TEST(LinkPreviewTest, namesTheSite)
{
    const struct {
        const char* host;
        const char* label;
    } cases[] = {
        {"localhost", "localhost"},
        {"example.com", "example"},
        {"docs.example.com", "example"},
        {"bbc.co.uk", "bbc"},
        {"gov.ac.in", "gov"},
        {"example.co.com", "co"},
        {"example.CO.uk", "CO"},
        {"a.b.c.example.org.au", "example"},
        {".example..com.", "example"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(siteLabel(QString::fromUtf8(c.host)), QString::fromUtf8(c.label)) << c.host;
}

TEST(LinkPreviewTest, hueFollowsTheSiteLabel)
{
    EXPECT_DOUBLE_EQ(linkHue(QString()), 0.037);
    EXPECT_EQ(linkHue(QStringLiteral("example.com")), linkHue(QStringLiteral("www.example.org")));
    EXPECT_NE(linkHue(QStringLiteral("example.com")), linkHue(QStringLiteral("Example.com")));
    // 64-bit FNV-1a of the label's UTF-8 bytes, modulo 1000.
    EXPECT_DOUBLE_EQ(linkHue(QStringLiteral("example.com")), 0.769);
    EXPECT_DOUBLE_EQ(linkHue(QStringLiteral("caf\u00e9.fr")), 0.713);
}

TEST(LinkPreviewTest, previewsCompareByEveryField)
{
    const auto a = LinkPreview::fromURLString(QStringLiteral("https://example.com/post"));
    const auto b = LinkPreview::fromURLString(QStringLiteral("https://example.com/post"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    auto changed = *a;
    changed.hue += 0.001;
    EXPECT_NE(changed, *a);
    changed = *a;
    changed.monogram = QStringLiteral("X");
    EXPECT_NE(changed, *a);
}

TEST(LinkPreviewTest, kindSymbolComesFromTheFirstMatchingRow)
{
    const struct {
        const char* host;
        const char* symbol;
    } cases[] = {
        {"GitHub.com", "chevron.left.forwardslash.chevron.right"},
        {"youtu.be", "play.rectangle.fill"},
        {"figma.com", "paintbrush.fill"},
        {"docs.google.com", "doc.text.fill"},
        {"maps.apple.com", "map.fill"},
        {"mail.proton.me", "envelope.fill"},
        {"example.com", "link"},
        {"github-mail.example.com", "chevron.left.forwardslash.chevron.right"},
        {"vimeo-notion.example.com", "play.rectangle.fill"},
    };
    for (const auto& c : cases) {
        LinkPreview preview;
        preview.host = QString::fromUtf8(c.host);
        EXPECT_EQ(preview.linkKindSymbol(), QString::fromUtf8(c.symbol)) << c.host;
    }
}
