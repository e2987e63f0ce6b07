/*
 * Checks the parts of a panel: its chrome, the appear animation, header, keycaps and hint bar, and
 * the notation of shortcuts. Pure functions such as PanelChrome::style, panelAppearState,
 * keycapSize and linuxShortcutText are compared with exact values, while text-dependent widgets
 * are mostly measured for relations that hold with whatever fonts are installed. Tests that depend
 * on time or layout let the event loop run before they look, with a bounded wait for the animation
 * and processEvents after a resize.
 */
#include "ui/DSPanel.h"
#include "ui/KeyGlyphs.h"
#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>

namespace pindra {
namespace {

TEST(DSPanelTest, chromeStylePerContext)
{
    // Embedded: fill and material only, whatever the radius.
    for (qreal radius : {0.0, 16.0, 20.0}) {
        const PanelChromeStyle embedded = PanelChrome::style(PanelChrome::Context::embedded, radius);
        EXPECT_FALSE(embedded.clips);
        EXPECT_FALSE(embedded.outline.has_value());
        EXPECT_FALSE(embedded.shadow.has_value());
        EXPECT_EQ(embedded.fill, Color::dsPanelFill());
    }
    const PanelChromeStyle floating = PanelChrome::style(PanelChrome::Context::floating, 16);
    EXPECT_TRUE(floating.clips);
    EXPECT_EQ(floating.cornerRadius, 16);
    EXPECT_EQ(floating.outline, Color::dsBorder());
    EXPECT_EQ(floating.outlineWidth, 0.8);
    ASSERT_TRUE(floating.shadow.has_value());
    EXPECT_EQ(floating.shadow->radius, 30);
    EXPECT_EQ(floating.shadow->y, 12);
    EXPECT_EQ(floating.fill, Color::dsPanelFill());
}

TEST(DSPanelTest, floatingChromeKeepsRoomForItsShadow)
{
    auto* content = new QLabel(QStringLiteral("content"));
    content->setFixedSize(380, 460);
    PanelChrome floating(PanelChrome::Context::floating, 20, content);
    floating.adjustSize();
    // The content's fixed size sets the surface, not the widget: the chrome margins for the shadow
    // come on top, and the content starts where the surface does.
    EXPECT_EQ(floating.surfaceRect().size(), QSizeF(380, 460));
    EXPECT_EQ(content->geometry().topLeft(), floating.surfaceRect().topLeft().toPoint());

    auto* inner = new QLabel(QStringLiteral("content"));
    inner->setFixedSize(380, 480);
    PanelChrome embedded(PanelChrome::Context::embedded, 20, inner);
    embedded.adjustSize();
    // Without a shadow there are no margins, so the widget is exactly as large as its content.
    EXPECT_EQ(embedded.size(), QSize(380, 480));
    EXPECT_TRUE(embedded.chromeMargins().isNull());
}

TEST(DSPanelTest, appearStatesAndTiming)
{
    EXPECT_EQ(panelAppearState(false, false), (PanelAppearState{0, 0.97, -4}));
    // With the second flag set, the state before appearing differs from the final one in its first
    // value alone: 0.97 and -4 give way to the resting 1 and 0.
    EXPECT_EQ(panelAppearState(false, true), (PanelAppearState{0, 1, 0}));
    EXPECT_EQ(panelAppearState(true, false), (PanelAppearState{1, 1, 0}));
    EXPECT_EQ(panelAppearState(true, true), (PanelAppearState{1, 1, 0}));
    EXPECT_EQ(panelAppearAnimation(false).durationMs, 160);
    EXPECT_EQ(panelAppearAnimation(true).durationMs, 100);
    // A strong ease-out: most of the way there at a quarter of the time.
    EXPECT_GT(panelAppearAnimation(false).valueForProgress(0.25), 0.6);
}

TEST(DSPanelTest, appearRunsOnceOnFirstShow)
{
    QWidget panel;
    auto* modifier = new PanelAppearModifier(&panel, QPointF(0.5, 0));
    EXPECT_FALSE(modifier->isShown());
    panel.show();
    EXPECT_TRUE(modifier->isShown());
    // The effect is there as soon as show() returns, so the panel does not flash in its final
    // state first.
    EXPECT_NE(panel.graphicsEffect(), nullptr);
    // Once in place the panel draws directly again.
    for (int i = 0; i < 100 && panel.graphicsEffect() != nullptr; ++i)
        QTest::qWait(20);
    // The wait gives up after 100 rounds of 20 ms, about 2 s against an animation of 160 ms. A
    // null effect here means the animation ended and took its effect away.
    EXPECT_EQ(panel.graphicsEffect(), nullptr);
    panel.hide();
    panel.show();
    // A second show would install the effect again if the animation restarted.
    EXPECT_EQ(panel.graphicsEffect(), nullptr);
}

TEST(DSPanelTest, headerShowsThePasteTargetOnlyWhenNamed)
{
    EXPECT_EQ(pastingIntoText(QStringLiteral("TextEdit")), QStringLiteral("Pasting into TextEdit"));
    // An empty name and a missing one are treated alike, so the header never reads "Pasting into"
    // with nothing after it.
    EXPECT_FALSE(pastingIntoText(QString()).has_value());
    EXPECT_FALSE(pastingIntoText(std::nullopt).has_value());

    DSPanelHeader named(QStringLiteral("Clipboard"), QStringLiteral("Firefox"));
    EXPECT_EQ(named.targetText(), QStringLiteral("Pasting into Firefox"));
    DSPanelHeader unnamed(QStringLiteral("Clipboard"), QString());
    EXPECT_TRUE(unnamed.targetText().isEmpty());
}

TEST(DSPanelTest, keycapSizes)
{
    // The width is the text's plus 10 and the height the text's own, both at least 18: 6 + 10 = 16
    // is raised to 18, 8 + 10 is just 18, and 30 + 10 gives 40. The height 20 stays as it is,
    // without padding.
    EXPECT_EQ(keycapSize(QSizeF(6, 13)), QSizeF(18, 18));
    EXPECT_EQ(keycapSize(QSizeF(8, 20)), QSizeF(18, 20));
    EXPECT_EQ(keycapSize(QSizeF(30, 13)), QSizeF(40, 18));

    DSKeycap one(QStringLiteral("1"));
    EXPECT_GE(one.sizeHint().width(), 18);
    DSKeycap long_(QStringLiteral("Ctrl+Shift+Return"));
    // Measured with the real font, so the bound follows the platform: the text's width plus the 10
    // of padding.
    const qreal text = QFontMetricsF(systemFont(10, QFont::Medium))
                           .horizontalAdvance(QStringLiteral("Ctrl+Shift+Return"));
    EXPECT_GE(long_.sizeHint().width(), text + 10);
}

TEST(DSPanelTest, hintBarKeepsHintsWholeWhenNarrow)
{
    DSKeyHintBar bar(
        {{QStringLiteral("Enter"), QStringLiteral("Paste")}, {QStringLiteral("Ctrl+1"), QStringLiteral("Quick paste")}},
        QStringLiteral("24 clips"));
    const int natural = bar.sizeHint().width();
    bar.resize(natural, bar.sizeHint().height());
    bar.show();
    // The hints and the trailing text keep their size hints: the bar cannot
    // get narrower than them (the spacer's 4 points included).
    EXPECT_EQ(bar.minimumSizeHint().width(), natural);

    DSKeyHintBar empty({}, QStringLiteral("Nothing"));
    EXPECT_GT(empty.sizeHint().width(), 0);
}

TEST(DSPanelTest, aBarTooNarrowForItsHintsShowsTheWholeOnesThatFit)
{
    // A panel of fixed width holds the bar, as the cursor popup does.
    QWidget panel;
    // The panel is laid out and gets its events as if shown, but no window comes up on the screen.
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    auto* esc = new DSKeycap(QStringLiteral("Esc"));
    DSKeyHintBar& bar = *new DSKeyHintBar({{QStringLiteral("Enter"), QStringLiteral("Paste")},
                                           {QStringLiteral("Shift+Enter"), QStringLiteral("Plain")},
                                           {QStringLiteral("Ctrl+Enter"), QStringLiteral("Stack")},
                                           {QStringLiteral("Ctrl+Y"), QStringLiteral("Preview")}},
                                          esc, &panel);
    panel.resize(1000, 100);
    panel.show();
    // The panel has no layout, so the bar keeps the width given here and the test can squeeze it
    // at will.
    bar.resize(900, bar.sizeHint().height());
    // The count is read after pending events have run, so work the resize has queued is done by
    // then.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.shownHintCount(), 4);
    bar.resize(380, bar.sizeHint().height());
    QCoreApplication::processEvents();
    // How many hints fit into 380 depends on the font, so the test asks for some but not all four.
    EXPECT_GE(bar.shownHintCount(), 1);
    EXPECT_LT(bar.shownHintCount(), 4);
    // Each shown hint lies whole in the bar, left of Esc.
    for (QWidget* hint : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The direct children include Esc itself and the hints that were dropped, which are hidden
        // and whose geometry says nothing.
        if (hint == esc || hint->isHidden())
            continue;
        EXPECT_LE(hint->geometry().right(), esc->geometry().left());
        EXPECT_GE(hint->width(), hint->sizeHint().width());
    }
    // Widening must bring the dropped hints back, so dropping one may not be final.
    bar.resize(900, bar.sizeHint().height());
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.shownHintCount(), 4);
}

TEST(DSPanelTest, shortcutsInLinuxNotation)
{
    struct Case {
        const char* mac;
        bool global;
        const char* linux;
    };
    // Without the global flag the command glyph becomes Ctrl, with it Super. Modifiers come out as
    // Ctrl, Alt, Shift, Super whatever their order in the input, so "⌘⇧V" gives "Ctrl+Shift+V" or
    // "Shift+Super+V". Key glyphs get names, but the up arrow stays a glyph, and text without
    // glyphs, such as "esc", passes unchanged.
    const Case cases[] = {
        {"⌘⇧V", false, "Ctrl+Shift+V"},
        {"⌘⇧V", true, "Shift+Super+V"},
        {"⇧⌥⌘K", false, "Ctrl+Alt+Shift+K"},
        {"⇧⌥⌘K", true, "Alt+Shift+Super+K"},
        {"⌃Tab", false, "Ctrl+Tab"},
        {"⌘1", false, "Ctrl+1"},
        {"↩", false, "Enter"},
        {"↵", false, "Enter"},
        {"⇥", false, "Tab"},
        {"⌃⇥", false, "Ctrl+Tab"},
        {"⌫", false, "Backspace"},
        {"⌦", false, "Delete"},
        {"⎋", false, "Esc"},
        {"↖", false, "Home"},
        {"↘", false, "End"},
        {"⇞", false, "Page Up"},
        {"⇟", true, "Page Down"},
        {"⌘⇧⇟", true, "Shift+Super+Page Down"},
        {"↑", false, "↑"},
        {"⇧↵", false, "Shift+Enter"},
        {"⌘↵", false, "Ctrl+Enter"},
        {"⌥↩", false, "Alt+Enter"},
        {"esc", false, "esc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linuxShortcutText(QString::fromUtf8(c.mac), c.global), QString::fromUtf8(c.linux)) << c.mac;
    // The flags hold no order, so the fixed order of the output comes from the function.
    EXPECT_EQ(
        shortcutText(Qt::MetaModifier | Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, QStringLiteral("P")),
        QStringLiteral("Ctrl+Alt+Shift+Super+P"));
}

} // namespace
} // namespace pindra
