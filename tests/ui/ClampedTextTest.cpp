/*
 * Checks how text is cut to a width and a number of lines, first in the free function and then in
 * the two widgets that show its kind of result. Widths are measured from the font in use instead
 * of being written down, so the expected breaks do not depend on one machine's fonts. The plain
 * widget is also limited by its own height, while the selectable one must hold the cut text
 * itself. In both, the accessible name keeps the full text.
 */
#include "ui/ClampedText.h"

#include "ui/DesignTokens.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <cmath>

using namespace pindra;

namespace {

const QChar kEllipsis(0x2026);

// The words a set of lines shows, an ellipsis left out.
QStringList wordsOf(const QStringList& lines)
{
    // Joining with a space undoes the wrapping, so the result can be compared with the title's
    // words wherever the lines broke.
    QString joined = lines.join(u' ');
    joined.remove(kEllipsis);
    return joined.split(u' ', Qt::SkipEmptyParts);
}

TEST(ClampedTextTest, AClampedTextShowsEveryWordOrEndsInAnEllipsis)
{
    const QFont font = systemFont(14, QFont::DemiBold);
    const QString title = QStringLiteral("Done — merged and deployed.");
    const QFontMetricsF metrics(font);
    // Rounding up and adding one pixel keeps a fractional advance from forcing a break in text
    // that is meant to fit.
    const int whole = int(std::ceil(metrics.horizontalAdvance(title))) + 1;
    // Wide enough for all but the last word.
    const int nearly = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Done — merged and ")))) + 1;
    // A maxLines of 0 means no limit. With keepsLineBreaks off, a newline in the text counts as a
    // space.
    struct Case {
        const char* name;
        QString text;
        int width;
        int maxLines;
        bool keepsLineBreaks;
        QStringList expected;
    };
    // With breaks kept, three paragraphs and two lines, the last line takes the remainder with its
    // break turned into a space: "second third". Empty text and a width of 0 both give no lines at
    // all, not one empty line.
    const QList<Case> cases{
        {"fits one line", title, whole, 2, false, {title}},
        {"a little more than one line", title, nearly, 2, false, {"Done — merged and", "deployed."}},
        {"no limit", "a b c", int(metrics.horizontalAdvance("a b")) + 1, 0, false, {"a b", "c"}},
        {"line breaks count as spaces", "first\nsecond", whole, 2, false, {"first second"}},
        {"line breaks kept", "first\nsecond\nthird", whole, 2, true, {"first", "second third"}},
        {"empty", QString(), whole, 2, false, {}},
        {"no width", title, 0, 2, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampedLines(c.text, font, c.width, c.maxLines, c.keepsLineBreaks), c.expected) << c.name;

    // One line for a text that needs two: it ends in "…" and shows the
    // words before the cut in order.
    const QStringList cut = clampedLines(title, font, nearly, 1);
    // Stops the test here if the list is empty, because first() needs an element.
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut.first().endsWith(kEllipsis)) << cut.first().toStdString();
    // The ellipsis is a single character, so chopped(1) removes all of it and trimmed() a space
    // left before it. What remains must be a prefix of the title.
    EXPECT_TRUE(title.startsWith(cut.first().chopped(1).trimmed()));
    // The ellipsis counts towards the width, so room for it has to be found before the cut.
    EXPECT_LE(metrics.horizontalAdvance(cut.first()), nearly);
    // A long token breaks anywhere, and the third line of three ends in "…".
    const QString token = QString(200, u'x');
    const QStringList three = clampedLines(token, font, 100, 3);
    ASSERT_EQ(three.size(), 3);
    EXPECT_TRUE(three.last().endsWith(kEllipsis));
}

TEST(ClampedTextTest, TheWidgetGivenLessHeightThanItsLinesEndsTheLastFittingLineInAnEllipsis)
{
    const QFont font = systemFont(14, QFont::DemiBold);
    const QString title = QStringLiteral("Done — merged and deployed.");
    const int nearly = int(std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Done — merged and ")))) + 1;
    ClampedText text(title, font, Color::labelColor(), 2);
    EXPECT_EQ(text.accessibleName(), title);
    EXPECT_EQ(text.heightForWidth(nearly), 2 * text.lineHeight());

    text.resize(nearly, text.heightForWidth(nearly));
    EXPECT_EQ(wordsOf(text.shownLines()), title.split(u' '));
    // Two lines are allowed, but the height holds only one. The height must win, and the line that
    // still fits has to show that text was dropped.
    text.resize(nearly, text.lineHeight());
    const QStringList shown = text.shownLines();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith(kEllipsis)) << shown.first().toStdString();

    // New text replaces the accessible name as well and drops the earlier ellipsis.
    text.setText(QStringLiteral("Short"));
    text.resize(nearly, text.lineHeight());
    EXPECT_EQ(text.shownLines(), QStringList{"Short"});
    EXPECT_EQ(text.accessibleName(), "Short");
}

TEST(ClampedTextTest, TheSelectableFormShowsTheSameLinesForSelectionAndCopy)
{
    const QFont font = systemFont(12);
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    const int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("one two three ")))) + 1;
    SelectableClampedText label(text, font, Color::labelColor(), 2);
    // Lets show() run its normal course without a window appearing on screen.
    label.setAttribute(Qt::WA_DontShowOnScreen);
    label.show();
    EXPECT_TRUE(label.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(label.textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    label.resize(width, label.heightForWidth(width));
    // The label's own text is the cut lines joined by newlines, so selecting and copying yields
    // what is seen, ellipsis included. Three words fit a line and two lines are allowed, so twelve
    // words must be cut.
    EXPECT_EQ(label.text(), clampedLines(text, font, width, 2, true).join(u'\n'));
    EXPECT_TRUE(label.text().endsWith(kEllipsis));
    EXPECT_EQ(label.accessibleName(), text);
    // No resize follows, so setFullText has to lay the lines out again at the current width.
    label.setFullText(QStringLiteral("short"));
    EXPECT_EQ(label.text(), QStringLiteral("short"));
    // One line's height is the font's line spacing rounded up, so a fractional spacing does not
    // clip it.
    EXPECT_EQ(label.heightForWidth(width), int(std::ceil(QFontMetricsF(font).lineSpacing())));
}

} // namespace
