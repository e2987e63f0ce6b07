/*
 * Checks the frame around a clip card at three levels. The look is tested as a pure function of
 * the selected, pinned and hovering flags. Then a card that is never shown gets hover events sent
 * straight to it, and its signal, its animation and its displayed look are read back. Last, real
 * clicks go through a shown window to find out which widget receives them, which depends on the
 * card's rounded shape.
 */
#include "ui/ClipCardChrome.h"

#include "SharedAppearanceGuard.h"
#include "support/Transitions.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace pindra {
namespace {

using test::isQuickEaseOut;
using test::SharedAppearanceGuard;

// Sends the event directly, so no real pointer is needed. sendEvent delivers before it returns,
// and the caller can check the result at once.
void hover(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QCoreApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
    }
}

// Counts the presses that reach it.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // An accepted press stops here. Were it ignored, Qt would pass it on to the parent, and a
        // click on the content could be counted by the window too.
        event->accept();
    }
};

TEST(ClipCardLookTest, ByState)
{
    const Color plainFill(QColor(Qt::white), Color::dsGray950().dark());
    const Color plainBorder(Color::dsGray200().light(), Color::dsGray800().dark());
    const Color hoverBorder(Color::dsGray300().light(), Color::dsGray700().dark());
    // One row per combination under test. The shadow's offset and colour are not listed, because
    // they follow from hovering alone and are worked out in the loop.
    struct Case {
        bool selected;
        bool pinned;
        bool hovering;
        Color fill;
        Color border;
        qreal borderWidth;
        qreal shadowRadius;
        qreal lift;
    };
    // Hovering a card that is not selected darkens or lightens its border and lifts it by -1; a
    // selected card keeps its accent border of 1.5 and stays at 0. Pinning changes only the fill:
    // its border is the plain one, or the hover one under the pointer.
    const Case cases[] = {
        {false, false, false, plainFill, plainBorder, 1, 4, 0},
        {false, false, true, plainFill, hoverBorder, 1, 10, -1},
        // Selected wins over pinned.
        {true, true, false, Color::dsAccentTint(), Color::dsAccent().opacity(0.55), 1.5, 4, 0},
        // Selected and hovered: the larger shadow, no lift, the accent border.
        {true, false, true, Color::dsAccentTint(), Color::dsAccent().opacity(0.55), 1.5, 10, 0},
        {false, true, false, Color::dsAmber().opacity(0.06), plainBorder, 1, 4, 0},
        {false, true, true, Color::dsAmber().opacity(0.06), hoverBorder, 1, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.pinned << c.hovering);
        const ClipCardLook look = clipCardLook(c.selected, c.pinned, c.hovering);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.border, c.border);
        EXPECT_EQ(look.borderWidth, c.borderWidth);
        EXPECT_EQ(look.shadowRadius, c.shadowRadius);
        EXPECT_EQ(look.shadowY, c.hovering ? 4 : 1);
        EXPECT_EQ(look.shadowColor, Color::black().opacity(c.hovering ? 0.08 : 0.04));
        EXPECT_EQ(look.lift, c.lift);
    }
    // The pinned amber is the same in both appearances.
    EXPECT_FALSE(Color::dsAmber().opacity(0.06).isAdaptive());
}

TEST(ClipCardChromeTest, ContentHearsTheHoverFlag)
{
    SharedAppearanceGuard shared(false, true);
    auto* content = new QWidget;
    content->resize(200, 100);
    ClipCardChrome card(false, false, content);
    card.resize(200, 100);
    // The frame adds nothing to the content's size. This content has no layout, so its hint is
    // Qt's invalid size, which must pass through unchanged.
    EXPECT_EQ(card.sizeHint(), content->sizeHint());
    QSignalSpy spy(&card, &ClipCardChrome::hoveringChanged);
    hover(card, true);
    // Entering a second time changes nothing and must not signal again: three events, two signals.
    hover(card, true);
    hover(card, false);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    // Reduce Motion: the hover transition is the quick ease-out.
    EXPECT_TRUE(isQuickEaseOut(card.runningAnimation()));
    // The displayed look moves with the animation, so it can be compared with a final value only
    // once the transition has ended.
    test::finishTransitions(&card);
    EXPECT_EQ(card.displayedLook().lift, 0);

    // Selection is not animated by the card.
    card.setSelected(true);
    // Read without finishing any transition, so the new fill has to be there immediately.
    EXPECT_EQ(card.displayedLook().fill, Color::dsAccentTint());
}

TEST(ClipCardChromeTest, OnlyTheRoundedShapeTakesThePointer)
{
    PressCounter window;
    window.resize(300, 200);
    auto* content = new PressCounter;
    auto* card = new ClipCardChrome(false, false, content, &window);
    card->setGeometry(50, 50, 200, 100);
    window.show();
    // The clicks below go to the native window, which has to be on screen before it can take them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A corner of the bounding rectangle, outside the rounded shape: the
    // press falls through to what lies beneath, not to the card.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(51, 51));
    EXPECT_EQ(content->presses, 0);
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(window.childAt(QPoint(51, 51)), nullptr);
    // The same distance from the opposite corner, bottom right.
    EXPECT_EQ(window.childAt(QPoint(248, 148)), nullptr);

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(content->presses, 1);
    // Inside the rounded edge, near the corner, still reaches the card.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(content->presses, 2);
    // Still the one press from the corner: the two clicks inside the shape did not reach the
    // window.
    EXPECT_EQ(window.presses, 1);
}

} // namespace
} // namespace pindra
