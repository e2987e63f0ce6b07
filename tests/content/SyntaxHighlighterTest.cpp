#include "content/SyntaxHighlighter.h"
#include "content/views/SyntaxHighlighter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <ostream>
#include <vector>

namespace pindra {

static void PrintTo(const HighlightRun& run, std::ostream* out)
{
    *out << "{" << run.start << ", " << run.length << (run.kind == TokenKind::keyword ? ", keyword}" : ", plain}");
}

namespace {

constexpr TokenKind plain = TokenKind::plain;
constexpr TokenKind keyword = TokenKind::keyword;

struct HighlightCase {
    const char* name;
    QString code;
    QString language;
    QString text;
    std::vector<HighlightRun> runs;
};

TEST(HighlightCodeTest, RunsPerLanguage)
{
    const std::vector<HighlightCase> cases = {
        {"swift, trimmed", "  let x = 1  ", "swift", "let x = 1", {{0, 3, keyword}, {3, 6, plain}}},
        {"id in any case", "let x", "SWIFT", "let x", {{0, 3, keyword}, {3, 2, plain}}},
        {"matching is case-sensitive", "Let x", "swift", "Let x", {{0, 5, plain}}},
        {"keyword at the end", "x in", "swift", "x in", {{0, 2, plain}, {2, 2, keyword}}},
        {"keywords next to punctuation",
         "if(x){return}",
         "swift",
         "if(x){return}",
         {{0, 2, keyword}, {2, 4, plain}, {6, 6, keyword}, {12, 1, plain}}},
        {"longer word holding a keyword", "iffy letter", "swift", "iffy letter", {{0, 11, plain}}},
        {"attribute name is its own word",
         "@State var n",
         "swift",
         "@State var n",
         {{0, 7, plain}, {7, 3, keyword}, {10, 2, plain}}},
        {"identifier joined by underscore or digits", "if_x let2", "swift", "if_x let2", {{0, 9, plain}}},
        {"javascript",
         "const f = async () => null",
         "javascript",
         "const f = async () => null",
         {{0, 5, keyword}, {5, 5, plain}, {10, 5, keyword}, {15, 7, plain}, {22, 4, keyword}}},
        {"typescript shares the list", "x: string", "typescript", "x: string", {{0, 3, plain}, {3, 6, keyword}}},
        {"tsx shares the list", "new X", "tsx", "new X", {{0, 3, keyword}, {3, 2, plain}}},
        {"jsx shares the list", "new X", "JSX", "new X", {{0, 3, keyword}, {3, 2, plain}}},
        {"swift words are not javascript's", "func f", "javascript", "func f", {{0, 6, plain}}},
        {"python True", "x = True", "python", "x = True", {{0, 4, plain}, {4, 4, keyword}}},
        {"python true", "x = true", "python", "x = true", {{0, 8, plain}}},
        {"keywords in strings and comments count",
         "# not in 'if'",
         "python",
         "# not in 'if'",
         {{0, 2, plain},
          {2, 3, keyword},
          {5, 1, plain},
          {6, 2, keyword},
          {8, 2, plain},
          {10, 2, keyword},
          {12, 1, plain}}},
        // UAX #29 keeps letters around a full stop together: one word.
        {"member access is one word", "self.x", "python", "self.x", {{0, 6, plain}}},
        {"multiple lines",
         "def f():\n\treturn",
         "python",
         "def f():\n\treturn",
         {{0, 3, keyword}, {3, 7, plain}, {10, 6, keyword}}},
        {"language without keywords", "  func main() {}\n", "go", "func main() {}", {{0, 14, plain}}},
        {"empty language", "if x", "", "if x", {{0, 4, plain}}},
        {"markdown", "# if", "markdown", "# if", {{0, 4, plain}}},
        {"only white space", " \n\t ", "swift", "", {}},
        {"only white space, no keywords", " \n ", "go", "", {}},
    };
    for (const HighlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HighlightedCode result = highlightCode(c.code, c.language);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(std::vector<HighlightRun>(result.runs.begin(), result.runs.end()), c.runs);
    }
}

TEST(HighlightCodeTest, TokenStyles)
{
    const TokenStyle keywordStyle = tokenStyle(TokenKind::keyword);
    EXPECT_EQ(keywordStyle.foreground, QColor(24, 119, 242));
    EXPECT_TRUE(keywordStyle.bold);
    const TokenStyle plainStyle = tokenStyle(TokenKind::plain);
    EXPECT_FALSE(plainStyle.foreground.has_value());
    EXPECT_FALSE(plainStyle.bold);
}

// The format of the character at `position`.
QTextCharFormat formatAt(const QTextDocument* document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

TEST(SyntaxHighlighterViewTest, ShowsTheTrimmedCodeWithKeywordFormats)
{
    SyntaxHighlighter view("\n  const x = 1\nreturn x  \n", "javascript");
    const QTextDocument* document = view.document();
    EXPECT_EQ(document->toPlainText(), "const x = 1\nreturn x");

    const QTextCharFormat keywordFormat = formatAt(document, 0);
    EXPECT_EQ(keywordFormat.foreground().color(), QColor(24, 119, 242));
    EXPECT_EQ(keywordFormat.fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(document, 12).fontWeight(), QFont::Bold); // "return"

    const QTextCharFormat plainFormat = formatAt(document, 6); // "x"
    EXPECT_FALSE(plainFormat.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_NE(plainFormat.fontWeight(), QFont::Bold);
    EXPECT_EQ(document->defaultFont().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

TEST(SyntaxHighlighterViewTest, NewCodeReplacesTheOldFormats)
{
    SyntaxHighlighter view("def f", "python");
    view.setCode("def f", "go");
    EXPECT_EQ(view.document()->toPlainText(), "def f");
    EXPECT_FALSE(formatAt(view.document(), 0).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_NE(formatAt(view.document(), 0).fontWeight(), QFont::Bold);
}

TEST(SyntaxHighlighterViewTest, LongLinesScrollInsteadOfWrapping)
{
    SyntaxHighlighter view(QString("let x = 1; ").repeated(40), "swift");
    view.resize(200, 120);
    view.show();
    QApplication::processEvents();
    const QTextBlock block = view.document()->firstBlock();
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_EQ(block.layout()->lineCount(), 1);
    int horizontalRange = 0;
    for (const QScrollBar* bar : view.findChildren<QScrollBar*>()) {
        if (bar->orientation() == Qt::Horizontal)
            horizontalRange = bar->maximum();
    }
    EXPECT_GT(horizontalRange, 0);
}

TEST(SyntaxHighlighterViewTest, ABoxShorterThanTheCodeShowsItsFirstLines)
{
    QString code;
    for (int i = 1; i <= 40; ++i)
        code += QStringLiteral("let value%1 = %1\n").arg(i);
    // The last line is the widest: it must not pull the view sideways either.
    code += QString("let last = 1; ").repeated(20);
    SyntaxHighlighter view(code, "swift");
    view.resize(200, 120);
    view.show();
    QApplication::processEvents();
    const QList<QScrollBar*> bars = view.findChildren<QScrollBar*>();
    ASSERT_FALSE(bars.isEmpty());
    for (const QScrollBar* bar : bars) {
        EXPECT_GT(bar->maximum(), 0) << "the code is larger than the box";
        EXPECT_EQ(bar->value(), 0);
    }
}

TEST(SyntaxHighlighterViewTest, BoxFollowsTheAppearance)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        SyntaxHighlighter view("x", "swift");
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
        view.setPalette(palette);
        view.resize(160, 80);
        EXPECT_EQ(view.isDarkAppearance(), dark);

        // Left of the text's padding, halfway down: the box's fill.
        const QImage image = view.grab().toImage();
        const CodeBoxColors colors = codeBoxColors(dark);
        EXPECT_EQ(image.pixelColor(4, image.height() / 2).rgb(), colors.background.rgb());
        EXPECT_EQ(image.pixelColor(image.width() / 2, 0).rgb(), colors.border.rgb());
    }
}

} // namespace
} // namespace pindra
