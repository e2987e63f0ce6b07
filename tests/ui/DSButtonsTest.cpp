/*
 * Pins down the design system's buttons at two levels. Most tests call plain functions that turn a
 * style and a state into metrics, frame sizes, hit results or a look (fill, stroke, shadow,
 * opacity, scale), which needs no widget. The others build real DSButton widgets and check that
 * size hints, clicks, hover, row alignment, the focus ring and disabled painting agree with those
 * values. A widget is larger than its visible frame, because it keeps room for the shadow, so
 * geometry is compared through frameRect() or with the shadow margins taken off.
 */
#include "ui/DSButtons.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace pindra {
namespace {

// Gives the concrete colour an adaptive Color takes in the light appearance, so that expectations
// can compare plain QColor values.
QColor light(const Color& color)
{
    return color.resolved(lightAppearanceName);
}
QColor dark(const Color& color)
{
    return color.resolved(darkAppearanceName);
}

TEST(DSButtonsTest, metricsPerSize)
{
    struct Case {
        DSButtonSize size;
        qreal font;
        int capsule;
        int ghost;
        int height;
    };
    // The columns are font size, capsule padding, ghost padding and height. The paddings count for
    // one side only, so a frame grows by twice the number.
    const Case cases[] = {{DSButtonSize::small, 11, 10, 6, 24},
                          {DSButtonSize::regular, 12, 14, 10, 30},
                          {DSButtonSize::large, 14, 20, 16, 38}};
    for (const Case& c : cases) {
        const DSButtonMetrics m = buttonMetrics(c.size);
        EXPECT_EQ(m.fontSize, c.font);
        EXPECT_EQ(m.capsulePadding, c.capsule);
        EXPECT_EQ(m.ghostPadding, c.ghost);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(buttonFont(c.size).weight(), QFont::DemiBold);
    }
    // A regular capsule hugs its label plus 2 x 14; a ghost plus 2 x 10.
    EXPECT_EQ(buttonFrameSize(DSButtonStyle::primary(false, DSButtonSize::regular), QSizeF(40, 15)), QSizeF(68, 30));
    EXPECT_EQ(buttonFrameSize(DSButtonStyle::ghost(DSButtonSize::regular), QSizeF(40, 15)), QSizeF(60, 30));
    // An icon button is a square of the given side and ignores the label: the 40 x 15 text leaves
    // it at 26 x 26.
    EXPECT_EQ(buttonFrameSize(DSButtonStyle::icon(26), QSizeF(40, 15)), QSizeF(26, 26));
}

TEST(DSButtonsTest, hitShapes)
{
    // With a height of 30 the capsule's ends are half circles of radius 15, centred at (15, 15)
    // and (85, 15). The point (1, 1) lies about 19.8 from the left centre and misses, while (8, 6)
    // lies about 11.4 from it and hits.
    const QRectF frame(0, 0, 100, 30);
    struct Case {
        DSButtonStyle style;
        QPointF point;
        bool hits;
    };
    const Case cases[] = {
        // Capsules: the rounded ends' transparent corners miss, their middles hit.
        {DSButtonStyle::primary(false, DSButtonSize::regular), {1, 1}, false},
        {DSButtonStyle::accent(false, DSButtonSize::regular), {99, 29}, false},
        {DSButtonStyle::secondary(false, DSButtonSize::regular), {2, 3}, false},
        {DSButtonStyle::destructive(false, DSButtonSize::regular), {98, 2}, false},
        {DSButtonStyle::primary(false, DSButtonSize::regular), {1, 15}, true},
        {DSButtonStyle::primary(false, DSButtonSize::regular), {50, 1}, true},
        {DSButtonStyle::secondary(false, DSButtonSize::regular), {8, 6}, true},
        {DSButtonStyle::primary(false, DSButtonSize::regular), {101, 15}, false},
        // Ghost and icon: the whole rectangle, corners included.
        {DSButtonStyle::ghost(DSButtonSize::regular), {1, 1}, true},
        {DSButtonStyle::ghost(DSButtonSize::regular), {99, 29}, true},
        {DSButtonStyle::icon(30), {0.5, 0.5}, true},
        {DSButtonStyle::icon(30), {100.5, 15}, false},
    };
    // The hit test goes by the frame it is handed, not by the style's own size: icon(30) is tried
    // on a frame 100 wide and misses only beyond the right edge, at 100.5.
    for (const Case& c : cases)
        EXPECT_EQ(buttonHitTest(c.style, frame, c.point), c.hits)
            << int(c.style.kind) << " at " << c.point.x() << "," << c.point.y();
}

TEST(DSButtonsTest, primaryInvertsPerAppearanceAndDimsWhenDisabled)
{
    const DSButtonStyle style = DSButtonStyle::primary(false, DSButtonSize::regular);
    // A state's braces read hovering, pressed, enabled. Empty braces mean an enabled button at
    // rest.
    const DSButtonLook rest = buttonLook(style, {});
    EXPECT_EQ(light(rest.fill), light(Color::dsGray975()));
    EXPECT_EQ(dark(rest.fill), QColor(Qt::white));
    EXPECT_EQ(light(rest.foreground), QColor(Qt::white));
    // Fill and text swap between the appearances: the dark text is the same gray, in its light
    // value, that fills the button in light.
    EXPECT_EQ(dark(rest.foreground), light(Color::dsGray975()));
    EXPECT_EQ(rest.scale, 1.0);

    const DSButtonLook pressed = buttonLook(style, {false, true, true});
    EXPECT_EQ(light(pressed.fill), light(Color::dsGray800()));
    EXPECT_EQ(dark(pressed.fill), light(Color::dsGray200()));
    EXPECT_EQ(pressed.scale, 0.98);

    const DSButtonLook disabled = buttonLook(style, {false, false, false});
    EXPECT_EQ(disabled.opacity, 0.4);
    // The fill stays the same when disabled. The dimming comes from the opacity alone, so changing
    // both would fade the button twice.
    EXPECT_EQ(disabled.fill, rest.fill);
}

TEST(DSButtonsTest, disabledOpacityPerKind)
{
    // Every capsule that acts dims when disabled, fill and stroke kept, so a
    // disabled accent or destructive button never reads as ready.
    const struct {
        DSButtonStyle style;
        qreal disabledOpacity;
    } cases[] = {
        {DSButtonStyle::primary(false, DSButtonSize::small), 0.4},
        {DSButtonStyle::secondary(false, DSButtonSize::small), 0.4},
        {DSButtonStyle::accent(false, DSButtonSize::small), 0.4},
        {DSButtonStyle::destructive(false, DSButtonSize::small), 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style.kind));
        const DSButtonLook rest = buttonLook(c.style, {});
        const DSButtonLook disabled = buttonLook(c.style, {false, false, false});
        EXPECT_EQ(rest.opacity, 1.0);
        EXPECT_EQ(disabled.opacity, c.disabledOpacity);
        EXPECT_EQ(disabled.fill, rest.fill);
        // The strokes are optional values, and two empty ones compare equal. That is how primary,
        // which has no stroke, passes this line.
        EXPECT_EQ(disabled.stroke, rest.stroke);
    }
}

TEST(DSButtonsTest, fillsPerState)
{
    struct Case {
        DSButtonStyle style;
        DSButtonState state;
        Color fill;
        qreal scale;
    };
    const DSButtonStyle accent = DSButtonStyle::accent(false, DSButtonSize::regular);
    const DSButtonStyle secondary = DSButtonStyle::secondary(false, DSButtonSize::regular);
    const DSButtonStyle destructive = DSButtonStyle::destructive(false, DSButtonSize::regular);
    const DSButtonStyle ghost = DSButtonStyle::ghost(DSButtonSize::regular);
    // Secondary uses one fill for both hover and press, so both rows below share this colour.
    const Color secondaryActive = Color::adaptive(Color::dsGray100(), Color::dsGray900());
    // A press shows in different ways: accent takes a deeper fill and shrinks to 0.98, destructive
    // doubles its tint from 0.08 to 0.16, and ghost moves to a stronger fill. The last three keep
    // a scale of 1.
    const Case cases[] = {
        {accent, {}, Color::dsAccent(), 1},
        {accent, {true, false, true}, Color::dsAccent(), 1},
        {accent, {false, true, true}, Color::dsAccentDeep(), 0.98},
        {secondary, {}, Color::adaptive(Color::white(), Color::dsGray950()), 1},
        {secondary, {true, false, true}, secondaryActive, 1},
        {secondary, {false, true, true}, secondaryActive, 1},
        {destructive, {}, Color::dsRed().opacity(0.08), 1},
        {destructive, {true, false, true}, Color::dsRed().opacity(0.08), 1},
        {destructive, {false, true, true}, Color::dsRed().opacity(0.16), 1},
        {ghost, {}, Color::clear(), 1},
        {ghost, {true, false, true}, Color::dsSubtleFill(), 1},
        // Pressed wins over hover.
        {ghost, {true, true, true}, Color::dsHoverFill(), 1},
        {ghost, {false, true, true}, Color::dsHoverFill(), 1},
    };
    for (const Case& c : cases) {
        const DSButtonLook look = buttonLook(c.style, c.state);
        EXPECT_EQ(look.fill, c.fill) << int(c.style.kind) << c.state.hovering << c.state.pressed;
        EXPECT_EQ(look.scale, c.scale) << int(c.style.kind);
    }
    // Stroke and shadow are optional parts of a look. Secondary has both, destructive only a
    // stroke, accent a shadow tinted with its own colour, and primary no stroke.
    EXPECT_EQ(*buttonLook(secondary, {}).stroke, Color::adaptive(Color::dsGray200(), Color::dsGray800()));
    EXPECT_EQ(*buttonLook(destructive, {}).stroke, Color::dsRed().opacity(0.22));
    EXPECT_FALSE(buttonLook(DSButtonStyle::primary(false, DSButtonSize::small), {}).stroke.has_value());
    EXPECT_EQ(buttonLook(secondary, {}).shadow->radius, DSShadow::control().radius);
    EXPECT_FALSE(buttonLook(destructive, {}).shadow.has_value());
    EXPECT_EQ(buttonLook(accent, {}).shadow->color, Color::dsAccent().opacity(0.3));
}

TEST(DSButtonsTest, iconForegroundFollowsHoverUnlessTinted)
{
    const DSButtonStyle plain = DSButtonStyle::icon(28);
    EXPECT_EQ(buttonLook(plain, {}).foreground, Color::secondaryLabelColor());
    EXPECT_EQ(buttonLook(plain, {true, false, true}).foreground, Color::labelColor());
    const DSButtonStyle tinted = DSButtonStyle::icon(28, Color::dsRed());
    const DSButtonStyle ghost = DSButtonStyle::ghost(DSButtonSize::small, Color::dsViolet());
    // Rest, hover and press while hovering: a tint given to the style has to win in each of them,
    // for icon and ghost alike.
    for (const DSButtonState& state :
         {DSButtonState{}, DSButtonState{true, false, true}, DSButtonState{true, true, true}}) {
        EXPECT_EQ(buttonLook(tinted, state).foreground, Color::dsRed());
        EXPECT_EQ(buttonLook(ghost, state).foreground, Color::dsViolet());
    }
    // Hover brightens the foreground of an untinted icon but not of an untinted ghost, whose hover
    // shows in its fill instead.
    EXPECT_EQ(buttonLook(DSButtonStyle::ghost(DSButtonSize::small), {true, false, true}).foreground,
              Color::secondaryLabelColor());
}

TEST(DSButtonsTest, whichChangesAnimate)
{
    // The pressed state keeps hovering true, so the step from hovered to pressed changes one flag
    // only and the result can be put down to the press.
    const DSButtonState rest{}, hovered{true, false, true}, pressed{true, true, true};
    const DSButtonStyle secondary = DSButtonStyle::secondary(false, DSButtonSize::regular);
    const DSButtonStyle ghost = DSButtonStyle::ghost(DSButtonSize::regular);
    // The two styles are opposites: secondary animates the press but not the hover, ghost the
    // hover but not the press.
    EXPECT_FALSE(buttonChangeAnimates(secondary, rest, hovered));
    EXPECT_TRUE(buttonChangeAnimates(secondary, hovered, pressed));
    EXPECT_TRUE(buttonChangeAnimates(ghost, rest, hovered));
    EXPECT_FALSE(buttonChangeAnimates(ghost, hovered, pressed));
}

TEST(DSButtonsTest, widgetSizesAndClicks)
{
    DSButton hugging(QStringLiteral("Save"), DSButtonStyle::primary(false, DSButtonSize::regular));
    const QMargins margins = buttonShadowMargins(hugging.buttonStyle());
    const qreal label = QFontMetricsF(buttonFont(DSButtonSize::regular)).horizontalAdvance(QStringLiteral("Save"));
    // The size hint includes the shadow's room, so the margins come off before comparing. The 28
    // is the regular capsule padding of 14 on both sides, and the tolerance of 1 allows for
    // rounding to whole pixels.
    EXPECT_NEAR(hugging.sizeHint().width() - margins.left() - margins.right(), label + 28, 1.0);
    EXPECT_EQ(hugging.sizeHint().height() - margins.top() - margins.bottom(), 30);
    EXPECT_EQ(hugging.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    DSButton wide(QStringLiteral("Continue"), DSButtonStyle::primary(true, DSButtonSize::small));
    // The style's first argument decides whether the button fills the width: true gives an
    // Expanding policy, while false, as in the button above, gives Fixed.
    EXPECT_EQ(wide.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    // A click in the capsule's transparent corner does not trigger it.
    DSButton button(QStringLiteral("Delete"), DSButtonStyle::destructive(false, DSButtonSize::large));
    // No layout manages this button, so it is given its preferred size by hand. The click
    // positions below are taken from the frame that results.
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    const QRect frame = button.frameRect().toRect();
    // (QTest takes (0, 0) for "the centre", so one pixel in.)
    QTest::mouseClick(&button, Qt::LeftButton, {}, frame.topLeft() + QPoint(1, 1));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, frame.center());
    EXPECT_EQ(clicks.count(), 1);

    // Hover is the widget's own state.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The events are sent straight to the widget, so the result does not depend on where the real
    // pointer is.
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovering());
}

// Buttons of every style side by side in a row stand on one line: their
// frames, not their boxes with the shadows' room, line up.
TEST(DSButtonsTest, buttonsOfEveryStyleInARowLineUp)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    QList<DSButton*> buttons;
    for (const DSButtonStyle& style :
         {DSButtonStyle::destructive(false, DSButtonSize::regular),
          DSButtonStyle::secondary(false, DSButtonSize::regular), DSButtonStyle::primary(false, DSButtonSize::regular),
          DSButtonStyle::accent(false, DSButtonSize::regular)}) {
        // The row is the buttons' parent and deletes them, so the list holds plain pointers that
        // are valid only while the row lives.
        buttons << new DSButton(QStringLiteral("Go"), style, &row);
        layout->addWidget(buttons.last());
    }
    row.show();
    // Runs the layout at once, so that pos() below holds the final positions and not those from
    // before the layout.
    layout->activate();
    for (DSButton* button : buttons) {
        // frameRect() is in the button's own coordinates. Adding pos() brings every frame into the
        // row's coordinates, where the tops can be compared.
        const QRectF frame = button->frameRect().translated(button->pos());
        EXPECT_EQ(frame.top(), buttons.first()->frameRect().translated(buttons.first()->pos()).top())
            << int(button->buttonStyle().kind);
        EXPECT_EQ(frame.height(), 30);
    }
}

// A keyboard user sees which button has focus; a click leaves no ring.
TEST(DSButtonsTest, focusRingOnlyForKeyboardFocus)
{
    for (const DSButtonStyle& style :
         {DSButtonStyle::secondary(false, DSButtonSize::regular), DSButtonStyle::primary(false, DSButtonSize::regular),
          DSButtonStyle::accent(false, DSButtonSize::regular), DSButtonStyle::icon(28)}) {
        SCOPED_TRACE(int(style.kind));
        QWidget window;
        // The field is a second place for the focus. It is created before the button, and Qt's tab
        // order follows creation, so one Tab from the field lands on the button.
        auto* first = new QLineEdit(&window);
        auto* button = new DSButton(QStringLiteral("Save"), style, &window);
        button->setSymbol(QStringLiteral("xmark"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only in an active window, so without this wait the focus
        // checks could fail by timing alone.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::OtherFocusReason);
        // The reference picture of the button without focus. It is used twice: the picture after
        // Tab must differ from it, and the one after a click must match it exactly.
        const QImage unfocused = button->grab().toImage();

        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_TRUE(button->showsFocusRing());
        EXPECT_NE(button->grab().toImage(), unfocused);

        // Takes the focus away again, so that the click below has to bring it back and the reason
        // for the focus is the mouse, not the earlier Tab.
        first->setFocus(Qt::OtherFocusReason);
        EXPECT_FALSE(button->showsFocusRing());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->frameRect().center().toPoint());
        // Without this check a button that never took the focus would also show no ring, and the
        // next line would prove nothing.
        ASSERT_TRUE(button->hasFocus());
        EXPECT_FALSE(button->showsFocusRing());
        EXPECT_EQ(button->grab().toImage(), unfocused);
    }
}

TEST(DSButtonsTest, everyFilledKindLooksDisabledWhenDisabled)
{
    const DSButtonState disabled{false, false, false};
    for (const DSButtonStyle& style :
         {DSButtonStyle::primary(false, DSButtonSize::regular), DSButtonStyle::accent(false, DSButtonSize::regular),
          DSButtonStyle::secondary(false, DSButtonSize::regular),
          DSButtonStyle::destructive(false, DSButtonSize::regular)}) {
        // The resting opacity is checked as well, so a kind that was dimmed in every state could
        // not pass.
        EXPECT_EQ(buttonLook(style, {}).opacity, 1.0) << int(style.kind);
        EXPECT_EQ(buttonLook(style, disabled).opacity, 0.4) << int(style.kind);
    }
    // The accent's glow would still call for a press.
    EXPECT_FALSE(buttonLook(DSButtonStyle::accent(false, DSButtonSize::regular), disabled).shadow.has_value());
}

TEST(DSButtonsTest, disabledSecondaryPaintsDimmed)
{
    DSButton button(QStringLiteral("Cancel"), DSButtonStyle::secondary(false, DSButtonSize::regular));
    button.resize(button.sizeHint());
    // grab() paints the widget without showing it. This covers the painting itself, where the
    // tests on buttonLook() cover only the values it is given.
    const QImage enabled = button.grab().toImage();
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    ASSERT_EQ(enabled.size(), disabled.size());
    // The label's darkest ink fades towards the background.
    const auto darkest = [](const QImage& image) {
        // Starts at 765, the sum for white and the highest possible, so any darker pixel replaces
        // it. Pixels that are not fully opaque are skipped, because their stored colour is not
        // what a viewer would see.
        int least = 255 * 3;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 255)
                    least = std::min(least, pixel.red() + pixel.green() + pixel.blue());
            }
        return least;
    };
    // The margin of 150 out of 765 is well below a full fade: black ink painted at 0.4 opacity
    // over white goes from 0 to 459. Small differences in smoothing the glyphs therefore do not
    // decide the result.
    EXPECT_GT(darkest(disabled), darkest(enabled) + 150);
}

} // namespace
} // namespace pindra
