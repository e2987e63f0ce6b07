// What the detail pane shows for a clip, without a display: the addresses
// its buttons may open, the thumbnail, the header's kind line, the sections
// and preview per kind, the source and link cards, and the content preview.

#include "dashboard/ClipDisplayTexts.h"
#include "dashboard/detail/DetailPaneModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

ClipboardItem paneClip(const QString& content, ClipboardType type = ClipboardType::text)
{
    ClipboardItem item;
    item.content = content;
    item.type = type;
    return item;
}

QString touch(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
}

} // namespace

TEST(DetailPaneModelTest, ALinkCardOpensItsAddressOverHttps)
{
    EXPECT_EQ(linkOpenAddress(" example.com/docs \n"), "https://example.com/docs");
    EXPECT_EQ(linkOpenAddress("HTTP://example.com"), "HTTP://example.com");
    EXPECT_EQ(linkOpenAddress("http://example.com"), "http://example.com");
    // A foreign scheme turns into no usable web address.
    EXPECT_EQ(linkOpenAddress("javascript:alert(1)"), std::nullopt);
    EXPECT_EQ(linkOpenAddress("   "), std::nullopt);
}

TEST(DetailPaneModelTest, VisitSiteAndSendEmailOpenOnlyBrowsableAddresses)
{
    struct Case {
        ClipboardItem item;
        std::optional<QString> title;
        std::optional<QString> url;
    };
    const QList<Case> cases{
        {paneClip("https://example.com", ClipboardType::link), "Visit Site", "https://example.com"},
        {paneClip("www.example.com", ClipboardType::link), "Visit Site", "https://www.example.com"},
        {paneClip("javascript:alert(1)", ClipboardType::link), std::nullopt, std::nullopt},
        {paneClip("file:///home/ada/.ssh/id_rsa", ClipboardType::link), std::nullopt, std::nullopt},
        {paneClip("mailto:ann@example.com"), "Send Email", "mailto:ann@example.com"},
        {paneClip("  ann@example.com ", ClipboardType::code), "Send Email", "mailto:ann@example.com"},
    };
    for (const Case& c : cases) {
        const std::optional<InfoButton> button = informationButton(c.item);
        EXPECT_EQ(button ? std::optional(button->title) : std::nullopt, c.title) << c.item.content.toStdString();
        EXPECT_EQ(button ? std::optional(button->url) : std::nullopt, c.url) << c.item.content.toStdString();
    }
}

TEST(DetailPaneModelTest, ThumbnailsByKind)
{
    QTemporaryDir dir;
    const QString existing = touch(dir, "report.pdf");
    ClipboardItem link = paneClip("https://example.com/blog", ClipboardType::link);
    link.extras.edit().linkMetadataImageUrl = "meta_1.png";
    link.extras.edit().linkIconFileName = "../icon.png";
    using Kind = ClipThumbnailSpec::Kind;
    struct Case {
        ClipboardItem item;
        Kind kind;
        QString symbol;
        std::optional<QColor> tint;
    };
    const QList<Case> cases{
        {paneClip("ann@example.com"), Kind::iconTile, "envelope", emailTint()},
        {paneClip("mailto:ann@example.com", ClipboardType::link), Kind::iconTile, "envelope", emailTint()},
        {paneClip("plain words"), Kind::iconTile, "text.alignleft", std::nullopt},
        {paneClip("not a colour", ClipboardType::color), Kind::iconTile, "text.alignleft", std::nullopt},
        {paneClip("#FF0000", ClipboardType::color), Kind::colorSwatch, "", std::nullopt},
        {paneClip("Screenshot", ClipboardType::image), Kind::image, "photo", std::nullopt},
        {paneClip("let x = 1", ClipboardType::code), Kind::iconTile, "chevron.left.forwardslash.chevron.right",
         codeTint()},
        {paneClip("/nowhere/moved.txt", ClipboardType::file), Kind::iconTile, "folder", fileTint()},
        {paneClip(existing, ClipboardType::file), Kind::fileIcon, "", std::nullopt},
        {paneClip("not a link at all", ClipboardType::link), Kind::iconTile, "link", linkTint()},
        {link, Kind::linkTile, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const ClipThumbnailSpec spec = clipThumbnail(c.item);
        EXPECT_EQ(spec.kind, c.kind) << c.item.content.toStdString();
        EXPECT_EQ(spec.symbol, c.symbol) << c.item.content.toStdString();
        EXPECT_EQ(spec.tint, c.tint) << c.item.content.toStdString();
    }
    EXPECT_EQ(clipThumbnail(paneClip("#FF000080", ClipboardType::color)).color.alphaF(), 128.0f / 255.0f);
    // A masked picture is not shown, even small.
    EXPECT_EQ(clipThumbnail(paneClip("QR", ClipboardType::image), true), iconTileSpec("photo"));
    // Media names with a path are never looked up.
    const ClipThumbnailSpec tile = clipThumbnail(link);
    EXPECT_EQ(tile.imageName, "meta_1.png");
    EXPECT_EQ(tile.iconName, std::nullopt);
}

TEST(DetailPaneModelTest, KindLinesShowNothingOfAMaskedClip)
{
    struct Case {
        ClipboardItem item;
        QString shown;
        QString masked;
    };
    const QList<Case> cases{
        {paneClip(" ann@example.com "), "Email Address \u2022 @example.com", "Email Address"},
        {paneClip("mailto:ann@example.com", ClipboardType::link), "Email Address \u2022 @example.com", "Email Address"},
        {paneClip("https://www.example.com/a", ClipboardType::link), "example.com", "Link"},
        {paneClip("hello"), "Text", "Text"},
        {paneClip("x", ClipboardType::image), "Image", "Image"},
        {paneClip("#fff", ClipboardType::color), "Color", "Color"},
        {paneClip("x", ClipboardType::code), "Code", "Code"},
        {paneClip("/a", ClipboardType::file), "File", "File"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detailKindLine(c.item, false), c.shown) << c.item.content.toStdString();
        EXPECT_EQ(detailKindLine(c.item, true), c.masked) << c.item.content.toStdString();
    }
}

TEST(DetailPaneModelTest, PreviewAndSectionsPerKind)
{
    QTemporaryDir dir;
    const QString png = touch(dir, "picture.png");
    const QString other = touch(dir, "second.png");
    const QString text = touch(dir, "notes.txt");
    using Kind = PreviewChoice::Kind;
    ClipboardItem code = paneClip("print(1)", ClipboardType::code);
    ClipboardItem python = code;
    python.language = "python";
    struct Case {
        ClipboardItem item;
        bool imageLoads;
        Kind kind;
    };
    const QList<Case> cases{
        {paneClip("just words"), false, Kind::none},
        {paneClip("ann@example.com"), false, Kind::email},
        {paneClip("ann@example.com", ClipboardType::link), false, Kind::email},
        {paneClip("Screenshot", ClipboardType::image), true, Kind::image},
        {paneClip("Screenshot", ClipboardType::image), false, Kind::none},
        {paneClip("#10B981", ClipboardType::color), false, Kind::color},
        {paneClip("greenish", ClipboardType::color), false, Kind::none},
        {code, false, Kind::code},
        {paneClip("https://example.com", ClipboardType::link), false, Kind::link},
        {paneClip(png, ClipboardType::file), false, Kind::imageFile},
        {paneClip(dir.filePath("deleted.png"), ClipboardType::file), false, Kind::none},
        {paneClip(png + "\n" + other, ClipboardType::file), false, Kind::none},
        {paneClip(text, ClipboardType::file), false, Kind::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewChoice(c.item, c.imageLoads).kind, c.kind) << c.item.content.toStdString();

    EXPECT_EQ(previewChoice(code, false).language, "text");
    EXPECT_EQ(previewChoice(python, false).language, "python");
    EXPECT_EQ(previewChoice(paneClip("#00000000", ClipboardType::color), false).color.alpha, 0);
    const PreviewChoice email = previewChoice(paneClip("  ann@example.com "), false);
    EXPECT_EQ(email.address, "ann@example.com");
    EXPECT_EQ(emailSecondLine(email.domain), "Email · example.com");
    EXPECT_EQ(emailSecondLine(""), "Email address");

    using S = DetailSection;
    const ClipboardItem words = paneClip("just words");
    EXPECT_EQ(detailPaneSections(words, previewChoice(words, false)),
              (QList<S>{S::header, S::actionRow, S::actions, S::board, S::tags, S::content, S::information}));
    ClipboardItem fromPage = code;
    fromPage.sourceTitle = "Docs";
    EXPECT_EQ(detailPaneSections(fromPage, previewChoice(fromPage, false)),
              (QList<S>{S::header, S::actionRow, S::sourceCard, S::preview, S::actions, S::board, S::tags, S::content,
                        S::information}));
}

TEST(DetailPaneModelTest, SourceCards)
{
    EXPECT_EQ(sourceCardTexts(paneClip("x"), "example.com"), std::nullopt);

    ClipboardItem window = paneClip("x");
    window.sourceTitle = "Budget.ods";
    window.sourceAppName = "LibreOffice Calc";
    // The label equal to the title is not said twice.
    EXPECT_EQ(sourceCardTexts(window, "Budget.ods"), (SourceCardTexts{"Budget.ods", "LibreOffice Calc"}));
    // Without a page the label is the application's name.
    EXPECT_EQ(sourceCardTexts(window, "LibreOffice Calc"), (SourceCardTexts{"Budget.ods", "LibreOffice Calc"}));

    ClipboardItem page = paneClip("x");
    page.sourceURL = "https://example.com/a";
    page.sourceAppName = "Firefox";
    EXPECT_EQ(sourceCardTexts(page, "example.com"), (SourceCardTexts{"Firefox", "Firefox · example.com"}));
    EXPECT_FALSE(isFileSource(page));

    ClipboardItem document = paneClip("x", ClipboardType::image);
    document.sourceURL = "file:///home/ada/notes.odt";
    EXPECT_EQ(sourceCardTexts(document, std::nullopt), (SourceCardTexts{"Image", ""}));
    EXPECT_TRUE(isFileSource(document));
    EXPECT_EQ(goToSourceLabel(true), "Open");
    EXPECT_EQ(goToSourceLabel(false), "Go to source");
    EXPECT_EQ(goToSourceTooltip(true), "Open the document this was copied from");
    EXPECT_EQ(goToSourceTooltip(false), "Open the page and highlight what you copied");
}

TEST(DetailPaneModelTest, LinkCards)
{
    EXPECT_EQ(linkCardFields(paneClip("no link here", ClipboardType::link), false), std::nullopt);

    ClipboardItem link = paneClip("https://www.example.com/blog/clipboard-tips", ClipboardType::link);
    link.extras.edit().linkDescription = "";
    const std::optional<LinkCardFields> offline = linkCardFields(link, true);
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->title, offline->preview.title);
    EXPECT_EQ(offline->summary, std::nullopt);
    EXPECT_TRUE(offline->isLoading);
    EXPECT_EQ(offline->accessibleName, "Link preview: " + offline->preview.title + ", example.com");

    link.extras.edit().linkTitle = "Ten clipboard tips";
    link.extras.edit().linkDescription = "Work faster";
    link.extras.edit().linkSiteName = "Example";
    link.extras.edit().linkMetadataImageUrl = "meta_A.png";
    link.extras.edit().linkIconFileName = "/etc/icon.png";
    const std::optional<LinkCardFields> fetched = linkCardFields(link, false);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->title, "Ten clipboard tips");
    EXPECT_EQ(fetched->summary, "Work faster");
    EXPECT_EQ(fetched->siteName, "Example");
    EXPECT_EQ(fetched->imageName, "meta_A.png");
    EXPECT_EQ(fetched->iconName, std::nullopt);
    EXPECT_EQ(fetched->accessibleName, "Link preview: Ten clipboard tips, example.com");
}

TEST(DetailPaneModelTest, BoundedPreviews)
{
    auto lines = [](int count, const QString& end = "\n") {
        QString text;
        for (int i = 1; i <= count; ++i)
            text += QStringLiteral("line %1").arg(i) + end;
        return text;
    };
    EXPECT_EQ(boundedPreview(""), (BoundedPreview{{""}, false}));
    EXPECT_EQ(boundedPreview("a\nb\n"), (BoundedPreview{{"a", "b"}, false}));
    EXPECT_EQ(boundedPreview("a\rb\r"), (BoundedPreview{{"a", "b"}, false}));
    EXPECT_EQ(boundedPreview("a\r\n\r\nb"), (BoundedPreview{{"a", "", "b"}, false}));
    EXPECT_EQ(boundedPreview(QString("a") + QChar(0x2028) + "b"), (BoundedPreview{{"a", "b"}, false}));

    const BoundedPreview exact = boundedPreview(lines(400));
    EXPECT_EQ(exact.lines.size(), 400);
    EXPECT_FALSE(exact.truncated);
    const BoundedPreview over = boundedPreview(lines(401, "\r\n"));
    EXPECT_EQ(over.lines.size(), 400);
    EXPECT_EQ(over.lines.last(), "line 400");
    EXPECT_TRUE(over.truncated);

    const BoundedPreview wide = boundedPreview(QString(5000, u'x'));
    EXPECT_EQ(wide.lines, QStringList{QString(1000, u'x') + QChar(0x2026)});
    EXPECT_TRUE(wide.truncated);

    // A thousand emoji are a thousand characters: shown whole.
    QString emoji;
    for (int i = 0; i < 1000; ++i)
        emoji += QStringLiteral("\U0001F600");
    EXPECT_EQ(boundedPreview(emoji), (BoundedPreview{{emoji}, false}));
}

TEST(DetailPaneModelTest, ContentHeadings)
{
    struct Case {
        ClipboardItem item;
        ContentHeader header;
    };
    const QList<Case> cases{
        {paneClip(""), {"Content", "1 line · 0 chars"}},
        {paneClip("a\nb\n"), {"Content", "3 lines · 4 chars"}},
        {paneClip("a\r\nb"), {"Content", "2 lines · 4 chars"}},
        {paneClip("a\rb\rc"), {"Content", "3 lines · 5 chars"}},
        {paneClip("let x = 1", ClipboardType::code), {"Code", "1 line · 9 chars"}},
        // UTF-16 units: an emoji counts twice.
        {paneClip(QStringLiteral("\U0001F600")), {"Content", "1 line · 2 chars"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contentSectionHeader(c.item), c.header) << c.item.content.toStdString();
    EXPECT_EQ(imageSizeLine(QSizeF(1200.7, 800.2)), "1200 × 800 px");
}
