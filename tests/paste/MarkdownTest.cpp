#include "paste/Markdown.h"
#include "paste/RichTextReader.h"

#include "platform/Pasteboard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

struct Style {
    double size = 12;
    bool bold = false;
    bool italic = false;
    bool mono = false;
    std::optional<QString> link = std::nullopt;
};

StyledRun run(const QString& text, Style style = {})
{
    return StyledRun{text, style.size, style.bold, style.italic, style.mono, style.link};
}

StyledRun unstyled(const QString& text)
{
    return StyledRun{text, 0, false, false, false, std::nullopt};
}

StyledText paragraphs(QList<QList<StyledRun>> list)
{
    StyledText text;
    for (QList<StyledRun>& runs : list)
        text.paragraphs.append(StyledParagraph{std::move(runs)});
    return text;
}

// Body text in 12 points around the paragraph under test, so the body size
// is 12 whatever the paragraph's own size.
StyledText withBody(QList<StyledRun> runs)
{
    return paragraphs({std::move(runs), {run(QStringLiteral("Body text that sets the body size well"))}});
}

QString firstLine(const QString& markdown)
{
    return markdown.section(QLatin1Char('\n'), 0, 0);
}

struct ParagraphCase {
    const char* name;
    QList<StyledRun> runs;
    QString expected;
};

class MarkdownParagraphTest : public ::testing::TestWithParam<ParagraphCase> { };

TEST_P(MarkdownParagraphTest, ConvertsOneParagraph)
{
    const ParagraphCase& c = GetParam();
    const QString markdown = markdownFromStyledText(withBody(c.runs));
    EXPECT_EQ(markdown.left(markdown.lastIndexOf(QLatin1Char('\n'))), c.expected);
}

const QString kPage = QStringLiteral("https://example.com/page");
const QString kSep = QString(QChar::LineSeparator);

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownParagraphTest,
    ::testing::Values(
        ParagraphCase{"BulletItem", {run("\t\u2022\tMilk")}, "- Milk"},
        ParagraphCase{"BulletItemTwoDeep", {run("\t\t\u2022\tMilk")}, "  - Milk"},
        ParagraphCase{"BulletItemThreeDeep", {run("\t\t\t\u25E6\tMilk")}, "    - Milk"},
        ParagraphCase{"NumberedWithParenthesis", {run("\t3)\tEggs")}, "3) Eggs"},
        ParagraphCase{"NumberedWithPoint", {run("\t12.\tEggs")}, "12. Eggs"},
        ParagraphCase{"EmptyBulletItem", {run("\t\u2022\t")}, "- "},
        ParagraphCase{"HyphenMarkerWithoutTabBefore", {run("-\tflour")}, "- flour"},
        ParagraphCase{"MarkerWithoutTabAfterIsText", {run("\u2022 Milk")}, "\u2022 Milk"},
        ParagraphCase{"MarkerInOwnRunThenBold", {run("\t\u2022\t"), run("Milk", {.bold = true})}, "- **Milk**"},
        ParagraphCase{"MarkerSplitsARun", {run("\t\u2022\tfresh ", {.italic = true}), run("Milk")}, "- *fresh* Milk"},
        ParagraphCase{"Heading1", {run("Title", {.size = 20})}, "# Title"},
        ParagraphCase{"Heading2", {run("Title", {.size = 16})}, "## Title"},
        ParagraphCase{"Heading3NeedsBold", {run("Title", {.size = 14, .bold = true})}, "### Title"},
        ParagraphCase{"LargerRegularIsNoHeading", {run("Title", {.size = 14})}, "Title"},
        ParagraphCase{"ListItemIsNeverAHeading", {run("\t\u2022\tBig", {.size = 20})}, "- Big"},
        ParagraphCase{"HeadingTrimsAndDropsBold",
                      {run("  Big ", {.size = 20, .bold = true}), run("word", {.size = 20, .italic = true}), run(" ")},
                      "# Big *word*"},
        ParagraphCase{"UnstyledFirstRunIsNoHeading", {unstyled("Title"), run(" more", {.size = 20})}, "Title more"},
        ParagraphCase{
            "BlanksStayOutsideMarkers", {run("a"), run(" bold ", {.bold = true}), run("word")}, "a **bold** word"},
        ParagraphCase{"BoldItalic", {run("text", {.bold = true, .italic = true})}, "***text***"},
        ParagraphCase{"MonospaceWinsOverBold", {run("text", {.bold = true, .mono = true})}, "`text`"},
        ParagraphCase{"Link", {run("text", {.link = kPage})}, "[text](https://example.com/page)"},
        ParagraphCase{
            "ItalicLink", {run("text", {.italic = true, .link = kPage})}, "[*text*](https://example.com/page)"},
        ParagraphCase{"EmptyLinkIsNoLink", {run("text", {.link = QString()})}, "text"},
        ParagraphCase{"WhiteRunUnchanged", {run("a"), run(" \u00A0 ", {.bold = true}), run("b")}, "a \u00A0 b"},
        ParagraphCase{"AdjacentBoldRunsNotMerged", {run("a", {.bold = true}), run("b", {.bold = true})}, "**a****b**"},
        ParagraphCase{"NothingEscaped", {run("2 * 3 = [x](y) _z_")}, "2 * 3 = [x](y) _z_"},
        ParagraphCase{"LineSeparator", {run("one" + kSep + "two")}, "one  \ntwo"},
        ParagraphCase{"SeparatorAfterBoldRun", {run("one" + kSep, {.bold = true}), run("two")}, "**one**  \ntwo"},
        ParagraphCase{"UnstyledRunHasNoMarkers", {unstyled("plain")}, "plain"}),
    [](const ::testing::TestParamInfo<ParagraphCase>& info) { return std::string(info.param.name); });

TEST(MarkdownTest, BlankParagraphsCollapseToOneEmptyLine)
{
    const StyledText text = paragraphs({{run("a")}, {}, {run(" \t")}, {}, {run("b")}, {}});
    EXPECT_EQ(markdownFromStyledText(text), "a\n\nb\n");
    // A blank first line is kept.
    EXPECT_EQ(markdownFromStyledText(paragraphs({{}, {}, {run("a")}})), "\na");
}

TEST(MarkdownTest, BodySizeIsTheSizeOfMostText)
{
    // Most text in 20 points: nothing is a heading; a 12 point line is plain.
    const StyledText large = paragraphs({{run("Short", {.size = 12})}, {run("A much longer paragraph", {.size = 20})}});
    EXPECT_EQ(markdownFromStyledText(large), "Short\nA much longer paragraph");
    // Without any font there is no body size and no heading.
    EXPECT_EQ(markdownFromStyledText(paragraphs({{unstyled("Title")}})), "Title");
    // Equal lengths: the smaller size is the body, so the larger heads.
    EXPECT_EQ(
        firstLine(markdownFromStyledText(paragraphs({{run("Title", {.size = 24})}, {run("Texts", {.size = 12})}}))),
        "# Title");
}

// --- HTML

std::optional<QString> markdownOfHTML(const QByteArray& html)
{
    return markdownFromFlavors({{QString(PasteboardType::html), html}});
}

TEST(HtmlReaderTest, ReadsStylesListsLinksAndBreaks)
{
    const QByteArray html = "<meta charset='utf-8'><h1>Groceries</h1>"
                            "<p>Buy <b>fresh</b> <i>and</i> <code>cheap</code> food at "
                            "<a href=\"https://shop.example/a?b=1\">the shop</a>.<br>Soon.</p>"
                            "<ul><li>Milk</li><li>Eggs<ul><li>brown</li></ul></li></ul>"
                            "<ol><li>first</li><li>second</li></ol>"
                            "<h2>Notes</h2><h3>Small</h3><p>caf\xC3\xA9</p>";
    const std::optional<QString> markdown = markdownOfHTML(html);
    ASSERT_TRUE(markdown);
    EXPECT_EQ(*markdown, "# Groceries\n"
                         "Buy **fresh** *and* `cheap` food at [the shop](https://shop.example/a?b=1).  \nSoon.\n"
                         "- Milk\n"
                         "- Eggs\n"
                         "  - brown\n"
                         "1. first\n"
                         "2. second\n"
                         "## Notes\n"
                         "### Small\n"
                         "caf\u00E9");
}

TEST(HtmlReaderTest, WhiteSpaceBetweenBlocksAddsNothing)
{
    EXPECT_EQ(
        markdownOfHTML("<html><body>\n<!--StartFragment--><p>a</p>\n\n<p>b <b>c</b> </p>\n<!--EndFragment-->\n</body>"
                       "</html>"),
        QStringLiteral("a\nb **c**"));
}

TEST(HtmlReaderTest, ReadsSizesFromStyles)
{
    const std::optional<StyledText> text = styledTextFromHTML(
        "<p><span style=\"font-size:32px\">Big</span></p><p><span style=\"font-size:15pt\">Mid</span>"
        "<span style=\"font-family:'DejaVu Sans Mono'\">x</span></p>");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->paragraphs.size(), 2);
    EXPECT_EQ(text->paragraphs[0].runs.value(0).pointSize, 24);
    EXPECT_EQ(text->paragraphs[1].runs.value(0).pointSize, 15);
    EXPECT_TRUE(text->paragraphs[1].runs.value(1).monospace);
}

TEST(HtmlReaderTest, NeverLoadsResourcesItNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString css = dir.filePath(QStringLiteral("style.css"));
    QFile file(css);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("p { font-weight: bold; font-family: monospace; font-size: 40pt }");
    file.close();
    const QString url = QUrl::fromLocalFile(css).toString();
    const QByteArray html = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + url.toUtf8()
                            + "\"><style>@import url(\"" + url.toUtf8()
                            + "\");</style></head><body><p>secret</p></body></html>";

    // An ordinary document would have read the file: the case is real.
    QTextDocument plain;
    plain.setHtml(QString::fromUtf8(html));
    ASSERT_EQ(plain.begin().charFormat().fontWeight(), QFont::Bold);

    const std::optional<StyledText> text = styledTextFromHTML(html);
    ASSERT_TRUE(text);
    ASSERT_FALSE(text->paragraphs.isEmpty());
    const StyledRun first = text->paragraphs.first().runs.value(0);
    EXPECT_EQ(first.text, "secret");
    EXPECT_FALSE(first.bold);
    EXPECT_FALSE(first.monospace);
    EXPECT_EQ(first.pointSize, kDefaultPointSize);
}

TEST(HtmlReaderTest, ReadsUtf16WithOrWithoutByteOrderMark)
{
    const QString html = QStringLiteral("<b>h\u00E9</b>");
    QByteArray withMark("\xFF\xFE");
    withMark.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    EXPECT_EQ(markdownOfHTML(withMark), QStringLiteral("**h\u00E9**"));
    EXPECT_EQ(markdownOfHTML(withMark.mid(2)), QStringLiteral("**h\u00E9**"));
    EXPECT_EQ(markdownOfHTML("\xEF\xBB\xBF<i>x</i>"), QStringLiteral("*x*"));
}

TEST(HtmlReaderTest, DeepOrLongHtmlIsLeftToThePlainText)
{
    const auto repeated = [](const char* part, qsizetype times) { return QByteArray(part).repeated(times); };
    // Nesting slows the reader down with its square: 20,000 levels took a minute.
    EXPECT_EQ(styledTextFromHTML(repeated("<div>", 20000) + "x" + repeated("</div>", 20000)), std::nullopt);
    EXPECT_EQ(styledTextFromHTML(repeated("<ul><li>", 20000) + "x"), std::nullopt);
    EXPECT_EQ(styledTextFromHTML(repeated("<div>", 129) + "x" + repeated("</div>", 129)), std::nullopt);
    EXPECT_EQ(styledTextFromHTML("<p>" + repeated("word ", 53000) + "</p>"), std::nullopt);
    // Within the bounds, and tags without end tags or contents do not count.
    EXPECT_TRUE(styledTextFromHTML(repeated("<div>", 128) + "x" + repeated("</div>", 128)));
    EXPECT_TRUE(styledTextFromHTML("<ul>" + repeated("<li>item<br>", 2000) + "</ul>"));
    EXPECT_TRUE(styledTextFromHTML(repeated("<p>text<img src=\"a.png\"/>", 2000)));

    ClipFlavors flavors;
    flavors.insert(QString(PasteboardType::html), repeated("<div>", 20000));
    flavors.insert(QString(PasteboardType::rtf), "{\\rtf1 from RTF}");
    EXPECT_EQ(markdownFromFlavors(flavors), QStringLiteral("from RTF"));
}

TEST(HtmlReaderTest, DropsImages)
{
    const std::optional<QString> markdown = markdownOfHTML("<p>a<img src=\"file:///etc/hostname\">b</p>");
    ASSERT_TRUE(markdown);
    EXPECT_EQ(*markdown, "ab");
}

// --- RTF

std::optional<QString> markdownOfRTF(const QByteArray& rtf)
{
    return markdownFromFlavors({{QString(PasteboardType::rtf), rtf}});
}

struct RtfCase {
    const char* name;
    QByteArray rtf;
    QString expected;
};

class RtfReaderTest : public ::testing::TestWithParam<RtfCase> { };

TEST_P(RtfReaderTest, ConvertsToMarkdown)
{
    const RtfCase& c = GetParam();
    const std::optional<QString> markdown = markdownOfRTF(c.rtf);
    ASSERT_TRUE(markdown) << c.rtf.constData();
    EXPECT_EQ(*markdown, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfReaderTest,
    ::testing::Values(
        RtfCase{"BoldItalicAndPlain",
                "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs24 a {\\b bold} and \\i it\\i0  "
                "\\b\\i both\\plain  end\\par}",
                "a **bold** and *it* ***both*** end"},
        RtfCase{"HeadingBySize", "{\\rtf1\\ansi{\\fs48 Title\\par}\\fs24 Body text that is long enough\\par}",
                "# Title\nBody text that is long enough"},
        RtfCase{"FixedPitchFonts",
                "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times;}{\\f1\\fmodern Courier;}{\\f2\\fnil Menlo-Regular;}"
                "{\\f3\\fswiss\\fprq1 Anything;}}\\f0 run \\f1 code\\f0  and {\\f2 menlo} {\\f3 fixed}\\par}",
                "run `code` and `menlo` `fixed`"},
        RtfCase{"FontTableWithoutGroups",
                "{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\fnil Consolas;}\\f0 x \\f1 y\\par}", "x `y`"},
        RtfCase{"HyperlinkField",
                "{\\rtf1\\ansi see {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/x\"}}{\\fldrslt{\\i here}}} "
                "now\\par}",
                "see [*here*](https://example.com/x) now"},
        RtfCase{"LineBreaksAndParagraphs", "{\\rtf1 one\\line two\\par\\par\\par three\\par}", "one  \ntwo\n\nthree"},
        RtfCase{"UnicodeEscapes", "{\\rtf1\\ansi caf\\u233?\\uc0\\u8364 \\uc1\\u-10179?\\u-8704? \\par}",
                "caf\u00E9\u20AC\U0001F600 "},
        RtfCase{"UnicodeSkipsItsFallback", "{\\rtf1 caf\\u233\\'e9!{\\uc2\\u8364 EU}\\par}", "caf\u00E9!\u20AC"},
        RtfCase{"AnsiCodePage", "{\\rtf1\\ansi\\ansicpg1252 \\'93q\\'94 \\'e9\\par}", "\u201Cq\u201D \u00E9"},
        RtfCase{"OtherCodePage", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\par}", "\u041F\u0440\u0438"},
        RtfCase{"CocoaList",
                "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
                "{\\*\\expandedcolortbl;;}\n{\\*\\listtable{\\list\\listtemplateid1{\\listlevel{\\*\\levelmarker "
                "\\{disc\\}}{\\leveltext \\'01\\uc0\\u8226 ;}}}}\n\\pard\\f0\\fs24 "
                "\\ls1\\ilvl0{\\listtext\t\\uc0\\u8226 \t}Milk\\\n{\\listtext\t\\uc0\\u8226 \t}Eggs\\\n"
                "\\ilvl1{\\listtext\t\t\\uc0\\u8226 \t}Brown\\\n}",
                "- Milk\n- Eggs\n  - Brown"},
        RtfCase{"WordListWithSymbolBullet",
                "{\\rtf1\\ansi{\\fonttbl{\\f0 Calibri;}{\\f3\\ftech\\fcharset2 Symbol;}}"
                "{\\*\\pnseclvl1\\pnucrm\\pnstart1{\\pntxta .}}"
                "\\pard{\\listtext\\pard\\plain\\f3\\'b7\\tab}\\f0 Milk\\par"
                "{\\listtext\\pard\\plain\\f0 2.\\tab}Eggs\\par}",
                "- Milk\n2. Eggs"},
        RtfCase{"SkipsDestinations",
                "{\\rtf1{\\info{\\title Secret}}{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                "{\\*\\generator Writer;}{\\pict\\pngblip 89504e47}{\\*\\unknown stuff}text\\par}",
                "text"},
        RtfCase{"BinaryDataIsSkipped", QByteArray("{\\rtf1 a{\\*\\blipuid x}{\\pict\\bin4 }{\\}}b\\par}"), "ab"},
        RtfCase{"EscapedSymbols", "{\\rtf1 a\\{b\\}c\\\\d\\~e\\par}", "a{b}c\\d\u00A0e"}),
    [](const ::testing::TestParamInfo<RtfCase>& info) { return std::string(info.param.name); });

TEST(RtfReaderTest, DataThatIsNoRtfCannotBeRead)
{
    EXPECT_EQ(styledTextFromRTF("plain words"), std::nullopt);
    EXPECT_EQ(styledTextFromRTF(""), std::nullopt);
}

TEST(RtfReaderTest, ReadsSizesAndStyleIntoRuns)
{
    const std::optional<StyledText> text = styledTextFromRTF("{\\rtf1 a{\\fs40\\b b}c}");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->paragraphs.size(), 1);
    const QList<StyledRun> expected{run("a"), run("b", {.size = 20, .bold = true}), run("c")};
    EXPECT_EQ(text->paragraphs[0].runs, expected);
}

TEST(RtfReaderTest, GroupsBeyondTheDepthLimitReadOnInTheEnclosingStyle)
{
    // Once one state per "{": 10 MB of them took a gigabyte.
    const int depth = 200000;
    const QByteArray rtf = "{\\rtf1 a{\\b b" + QByteArray(depth, '{') + "c" + QByteArray(depth, '}') + "}d}";
    const std::optional<StyledText> text = styledTextFromRTF(rtf);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->paragraphs.size(), 1);
    const QList<StyledRun> expected{run("a"), run("bc", {.bold = true}), run("d")};
    EXPECT_EQ(text->paragraphs[0].runs, expected);
}

// --- flavors

TEST(MarkdownFromFlavorsTest, PrefersHtmlThenRtfAndGivesNoneForBlankOrUnreadable)
{
    const QString html = PasteboardType::html;
    const QString rtf = PasteboardType::rtf;
    EXPECT_EQ(markdownFromFlavors({{html, "<b>from html</b>"}, {rtf, "{\\rtf1 from rtf}"}}), "**from html**");
    EXPECT_EQ(markdownFromFlavors({{html, ""}, {rtf, "{\\rtf1 from {\\i rtf}}"}}), "from *rtf*");
    EXPECT_EQ(markdownFromFlavors({{rtf, "not rtf"}}), std::nullopt);
    EXPECT_EQ(markdownFromFlavors({{html, "<p> </p><p><br></p>"}}), std::nullopt);
    EXPECT_EQ(markdownFromFlavors({{QStringLiteral("com.apple.flat-rtfd"), "rtfd"}}), std::nullopt);
    EXPECT_EQ(markdownFromFlavors({{QString(PasteboardType::plainText), "text"}}), std::nullopt);
    // Not trimmed when there is something.
    EXPECT_EQ(markdownFromFlavors({{rtf, "{\\rtf1 \\par x\\par}"}}), "\nx");
}

} // namespace
