#include "ui/ScrollBars.h"

#include "ui/DSButtons.h"
#include "ui/ScrollBarThumb.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

// A stock text box made anywhere in the application gets the design's bars.
TEST(ScrollBarsTest, EveryScrollBarGetsTheDesignLookOnceShown)
{
    DSButton first(QStringLiteral("Any control"), DSButtonStyle::secondary(false, DSButtonSize::regular));
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("A line long enough to need sideways scrolling in a small box, number %1\n").arg(i);
    edit.setPlainText(lines);
    edit.resize(240, 160);
    edit.show();
    QCoreApplication::processEvents();
    for (QScrollBar* bar : {edit.verticalScrollBar(), edit.horizontalScrollBar()}) {
        EXPECT_EQ(bar->style(), ScrollBarStyle::shared());
        EXPECT_EQ(bar->orientation() == Qt::Vertical ? bar->width() : bar->height(), scrollBarLook().extent);
    }
}

// The thumb's length follows the share shown and its place the value, from
// end to end of the bar (there are no arrow buttons to leave room for).
TEST(ScrollBarsTest, TheThumbSpansTheBarByTheShareShown)
{
    QScrollBar bar(Qt::Vertical);
    styleScrollBar(&bar);
    bar.resize(10, 400);
    struct Case {
        int maximum;
        int pageStep;
        int value;
        QRect thumb;
    };
    const QList<Case> cases{
        {300, 100, 0, QRect(0, 0, 10, 100)},
        {300, 100, 300, QRect(0, 300, 10, 100)},
        {300, 100, 150, QRect(0, 150, 10, 100)},
        // A long list keeps a thumb that can be grabbed.
        {100000, 10, 0, QRect(0, 0, 10, 28)},
        {100000, 10, 100000, QRect(0, 372, 10, 28)},
    };
    for (const Case& c : cases) {
        bar.setRange(0, c.maximum);
        bar.setPageStep(c.pageStep);
        bar.setValue(c.value);
        EXPECT_EQ(test::scrollBarThumb(&bar), c.thumb) << c.maximum << " " << c.value;
    }
}

} // namespace
