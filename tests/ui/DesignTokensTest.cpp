/*
 * Checks the design tokens (colours, shadows and animations) and how a widget finds the appearance
 * its colours resolve against. The table-driven tests walk lists of named tokens and print the
 * name when a check fails. Translucent colours are flattened with composite before their contrast
 * is measured. Tests that install a FakeAppearance change state shared by the whole process, so
 * each clears it with nullptr before its local fake goes out of scope; their EXPECT checks carry
 * on after a failure, so that cleanup is still reached. The widget tests need a QApplication to
 * exist before they run.
 */
#include "Contrast.h"
#include "platform/fake/FakeAppearance.h"
#include "ui/DesignTokens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pindra {
namespace {

// Takes red, green and blue as 0 to 255 but alpha as a fraction from 0 to 1, the way the shadow
// table below writes it.
QColor rgba(int r, int g, int b, double alpha)
{
    QColor color = QColor::fromRgb(r, g, b);
    color.setAlphaF(alpha);
    return color;
}

// Colour channels must match exactly, while alpha may differ by less than one 8-bit step (1/255,
// about 0.0039). That absorbs rounding: 0.08 stored in 8 bits becomes 20/255, or 0.0784, which is
// 0.0016 off and still passes.
void expectSame(const QColor& actual, const QColor& expected, const char* what)
{
    EXPECT_EQ(actual.red(), expected.red()) << what;
    EXPECT_EQ(actual.green(), expected.green()) << what;
    EXPECT_EQ(actual.blue(), expected.blue()) << what;
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.003) << what;
}

// Keeps a pointer to the accessor instead of its result, so the test can call it twice and compare
// the addresses it returns.
struct TokenCase {
    const char* name;
    const Color& (*token)();
};

TEST(DesignTokensTest, fixedTokensLookTheSameInEveryAppearance)
{
    const TokenCase cases[] = {
        {"dsAccent", &Color::dsAccent},   {"dsAccentDeep", &Color::dsAccentDeep}, {"dsGray50", &Color::dsGray50},
        {"dsGray100", &Color::dsGray100}, {"dsGray200", &Color::dsGray200},       {"dsGray300", &Color::dsGray300},
        {"dsGray700", &Color::dsGray700}, {"dsGray800", &Color::dsGray800},       {"dsGray850", &Color::dsGray850},
        {"dsGray900", &Color::dsGray900}, {"dsGray950", &Color::dsGray950},       {"dsGray975", &Color::dsGray975},
        {"dsIndigo", &Color::dsIndigo},   {"dsViolet", &Color::dsViolet},         {"dsSky", &Color::dsSky},
        {"dsSkyDeep", &Color::dsSkyDeep}, {"dsGreen", &Color::dsGreen},           {"dsAmber", &Color::dsAmber},
        {"dsCream", &Color::dsCream},     {"dsBrown", &Color::dsBrown},           {"dsRed", &Color::dsRed},
    };
    for (const TokenCase& c : cases) {
        const Color& token = c.token();
        EXPECT_FALSE(token.isAdaptive()) << c.name;
        EXPECT_EQ(token.resolved(darkAppearanceName), token.resolved(lightAppearanceName)) << c.name;
        EXPECT_EQ(token.light().alpha(), 255) << c.name;
        // Built once: every read is the same object.
        EXPECT_EQ(&c.token(), &token) << c.name;
    }
    // The gray ramp darkens step by step.
    const Color& (*grays[])() = {&Color::dsGray50,  &Color::dsGray100, &Color::dsGray200, &Color::dsGray300,
                                 &Color::dsGray700, &Color::dsGray800, &Color::dsGray850, &Color::dsGray900,
                                 &Color::dsGray950, &Color::dsGray975};
    // Starts at 1 because each gray is compared with the one before it. The comparison is strict,
    // so two neighbours of equal lightness fail as well.
    for (std::size_t i = 1; i < std::size(grays); ++i)
        EXPECT_LT(grays[i]().light().lightnessF(), grays[i - 1]().light().lightnessF()) << "gray step " << i;
}

// Holds the colour by value, so accessors that take an optional argument, such as dsInk, fit in
// the same table as the others.
struct AdaptiveCase {
    const char* name;
    Color token;
};

TEST(DesignTokensTest, adaptiveTokensResolvePerAppearance)
{
    const AdaptiveCase cases[] = {
        {"dsBorder", Color::dsBorder()},
        {"dsSubtleFill", Color::dsSubtleFill()},
        {"dsAccentTint", Color::dsAccentTint()},
        {"dsHoverFill", Color::dsHoverFill()},
        {"dsShelfSurface", Color::dsShelfSurface()},
        {"dsPanelFill", Color::dsPanelFill()},
        {"dsBackdropTop", Color::dsBackdropTop()},
        {"dsBackdropMiddle", Color::dsBackdropMiddle()},
        {"dsBackdropBottom", Color::dsBackdropBottom()},
        {"dsGlowBlue", Color::dsGlowBlue()},
        {"dsGlowSky", Color::dsGlowSky()},
        {"dsInk", Color::dsInk()},
        {"dsInkSecondary", Color::dsInkSecondary()},
        {"dsInkFaint", Color::dsInkFaint()},
        {"dsGlassFill", Color::dsGlassFill()},
        {"dsGlassFillFaint", Color::dsGlassFillFaint()},
        {"dsWindowBackground", Color::dsWindowBackground()},
    };
    // Any name holding "dark", in any case, is dark; every other name is light.
    const char* darkNames[] = {"dark", "DarkAqua", "NSAppearanceNameVibrantDark", "HighContrastDARK"};
    const char* lightNames[] = {"light", "Aqua", "NSAppearanceNameVibrantLight", "HighContrastLight", ""};
    for (const AdaptiveCase& c : cases) {
        EXPECT_TRUE(c.token.isAdaptive()) << c.name;
        // The two variants must differ, or the name checks below could not tell which of them was
        // picked.
        EXPECT_NE(c.token.resolved(darkAppearanceName), c.token.resolved(lightAppearanceName)) << c.name;
        for (const char* name : darkNames)
            expectSame(c.token.resolved(QString::fromLatin1(name)), c.token.dark(), c.name);
        for (const char* name : lightNames)
            expectSame(c.token.resolved(QString::fromLatin1(name)), c.token.light(), c.name);
    }
}

TEST(DesignTokensTest, inkStandsOutFromTheWindowInBothAppearances)
{
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        const double background = Color::dsWindowBackground().resolved(appearance).lightnessF();
        // The absolute difference covers both directions, ink darker or lighter than its window.
        // Lightness runs from 0 to 1, so a background at 0.98 needs ink below 0.28. Alpha plays no
        // part in lightnessF.
        EXPECT_GT(std::abs(Color::dsInk().resolved(appearance).lightnessF() - background), 0.7)
            << appearance.toStdString();
        // Secondary ink is the same colour, fainter.
        const QColor secondary = Color::dsInkSecondary().resolved(appearance);
        // QColor::rgb() reports alpha as opaque, so this compares only the colour channels and the
        // next line checks the fainter alpha on its own.
        EXPECT_EQ(secondary.rgb(), Color::dsInk().resolved(appearance).rgb()) << appearance.toStdString();
        EXPECT_LT(secondary.alphaF(), 1.0);
    }
}

TEST(DesignTokensTest, inkWithFullOpacityIsInk)
{
    EXPECT_EQ(Color::dsInk(1.0), Color::dsInk());
}

TEST(DesignTokensTest, shadowPresets)
{
    struct Case {
        const DSShadow& shadow;
        double alpha;
        qreal radius;
        qreal y;
    };
    const Case cases[] = {
        {DSShadow::control(), 0.08, 2, 1}, {DSShadow::modal(), 0.18, 24, 8}, {DSShadow::panel(), 0.28, 30, 12}};
    for (const Case& c : cases) {
        // Resolving for one appearance is enough, because the next check establishes that the
        // colour is not adaptive.
        expectSame(c.shadow.color.resolved(darkAppearanceName), rgba(0, 0, 0, c.alpha), "shadow");
        EXPECT_FALSE(c.shadow.color.isAdaptive());
        EXPECT_EQ(c.shadow.radius, c.radius);
        EXPECT_EQ(c.shadow.y, c.y);
    }
}

TEST(DesignTokensTest, quickIsAShortEaseOut)
{
    const Animation& quick = Animation::dsQuick();
    EXPECT_EQ(quick.kind, Animation::Kind::easeOut);
    EXPECT_EQ(quick.durationMs, 120);
    // Ease-out: ahead of linear early on, ending exactly at 1.
    EXPECT_GT(quick.valueForProgress(0.25), 0.3);
    EXPECT_NEAR(quick.valueForProgress(1.0), 1.0, 1e-6);
}

TEST(DesignTokensTest, responsiveFollowsReduceMotionAtEachRead)
{
    FakeAppearance appearance;
    // Registers the address of a local object, so the setShared(nullptr) at the end has to run
    // before this test returns.
    Appearance::setShared(&appearance);

    // A copy taken while motion is not reduced. The checks after setReduceMotion call
    // dsResponsive() again, since the choice between spring and ease-out is made at each read.
    Animation spring = Animation::dsResponsive();
    EXPECT_EQ(spring.kind, Animation::Kind::spring);
    EXPECT_DOUBLE_EQ(spring.response, 0.2);
    EXPECT_DOUBLE_EQ(spring.dampingFraction, 0.85);
    EXPECT_DOUBLE_EQ(spring.blendDuration, 0.0);
    EXPECT_GT(spring.durationMs, 200);
    EXPECT_LT(spring.durationMs, 400);
    EXPECT_DOUBLE_EQ(spring.valueForProgress(0.0), 0.0);
    // The spring covers most of its way early, with over 0.7 of the distance done at 0.3 of the
    // time. By 0.99 it is within 0.01 of the target, so the final step to 1 makes no visible jump.
    EXPECT_GT(spring.valueForProgress(0.3), 0.7);
    EXPECT_NEAR(spring.valueForProgress(0.99), 1.0, 0.01);
    EXPECT_DOUBLE_EQ(spring.valueForProgress(1.0), 1.0);

    appearance.setReduceMotion(true);
    EXPECT_EQ(Animation::dsResponsive().kind, Animation::Kind::easeOut);
    EXPECT_EQ(Animation::dsResponsive().durationMs, 120);
    appearance.setReduceMotion(false);
    EXPECT_EQ(Animation::dsResponsive().kind, Animation::Kind::spring);

    Appearance::setShared(nullptr);
}

TEST(DesignTokensTest, widgetsTakeTheNearestAppearance)
{
    FakeAppearance appearance(true);
    QWidget window;
    QWidget* child = new QWidget(&window);

    // The palette decides without a registered appearance.
    QPalette light;
    // White is set explicitly so that the result does not depend on the palette of the desktop
    // running the test.
    light.setColor(QPalette::Window, Qt::white);
    window.setPalette(light);
    EXPECT_EQ(appearanceName(child), lightAppearanceName);

    Appearance::setShared(&appearance);
    // The palette is still white here, so a dark answer shows that the registered appearance takes
    // precedence over it.
    EXPECT_EQ(appearanceName(child), darkAppearanceName);
    appearance.setDark(false);
    EXPECT_EQ(appearanceName(child), lightAppearanceName);

    // A window's own appearance wins over the desktop's.
    window.setProperty(appearanceProperty, QStringLiteral("HighContrastDark"));
    // The shared appearance was just switched to light, so dark can only come from the window's
    // property, found by walking up from the child.
    expectSame(Color::dsBorder().resolved(child), Color::dsBorder().dark(), "child of a dark window");
    Appearance::setShared(nullptr);
}

TEST(DesignTokensTest, nearestAppearanceIsFoundPastWidgetsWithOtherProperties)
{
    QWidget window;
    window.setProperty(appearanceProperty, darkAppearanceName);
    auto* middle = new QWidget(&window);
    middle->setProperty("unrelated", 1);
    // The chain is window, middle, inner, leaf. Only window and inner carry an appearance; the
    // other properties on middle and inner must neither end the search nor be taken for one.
    auto* inner = new QWidget(middle);
    inner->setProperty("also", QStringLiteral("set"));
    inner->setProperty(appearanceProperty, lightAppearanceName);
    auto* leaf = new QWidget(inner);

    EXPECT_EQ(appearanceName(leaf), lightAppearanceName);
    EXPECT_EQ(appearanceName(middle), darkAppearanceName);
    // Dropping the nearer one leaves its other properties, and the window's
    // appearance shows through them.
    inner->setProperty(appearanceProperty, QVariant());
    EXPECT_EQ(appearanceName(leaf), darkAppearanceName);
    window.setProperty(appearanceProperty, QStringLiteral("HighContrastDark"));
    // The name comes back exactly as it was set, not reduced to the plain dark name, and the new
    // value shows although the leaf was already asked before.
    EXPECT_EQ(appearanceName(leaf), QStringLiteral("HighContrastDark"));
}

// Paints the window background token over the whole widget.
class BorderSwatch : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        // The token is resolved on each paint and not stored, so a repaint alone is enough to pick
        // up a changed appearance.
        painter.fillRect(rect(), Color::dsWindowBackground().resolved(this));
    }

public:
    int paints = 0;
};

TEST(DesignTokensTest, switchingTheDesktopAppearanceRecoloursOpenWidgets)
{
    FakeAppearance appearance(false);
    followAppearance(&appearance);
    BorderSwatch swatch;
    swatch.resize(8, 8);
    swatch.show();
    // Lets the first paint caused by show() happen now, so it is not counted later as a reaction
    // to the switch.
    QCoreApplication::processEvents();
    EXPECT_EQ(swatch.grab().toImage().pixelColor(4, 4), Color::dsGray50().light());

    // grab() paints the widget too, so the count is read after the first grab and checked before
    // the second. Any increase in between comes from the appearance change.
    const int before = swatch.paints;
    appearance.setDark(true);
    QCoreApplication::processEvents();
    EXPECT_GT(swatch.paints, before);
    // dsGray950 is a fixed token, so light() gives its single value, here the window background
    // expected in dark.
    EXPECT_EQ(swatch.grab().toImage().pixelColor(4, 4), Color::dsGray950().light());
    followAppearance(nullptr);
}

// ---- Text contrast

// `top` laid over the opaque `bottom`.
QColor composite(const QColor& top, const QColor& bottom)
{
    // Each channel is top * a + bottom * (1 - a): black at alpha 0.08 over white gives 0.92. The
    // result is opaque, and the alpha of bottom is ignored, so bottom must already be opaque.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

using test::contrastRatio;

// The colour may be translucent, so it has to be laid over the canvas before anything is measured
// against it.
struct TokenSurface {
    const char* name;
    Color color;
};

// The surfaces text is drawn on, each laid over the window's canvas as it is
// on screen: the canvas, cards and fields, raised controls, rows hovered,
// selected or filled, the shelf and the glass of the rail and sheets.
QList<TokenSurface> textSurfaces()
{
    // Where a surface is built from two colours, the first is for light and the second for dark: a
    // card is white in light and dsGray900 in dark.
    return {
        {"window", Color::dsWindowBackground()},
        {"card", Color(Qt::white, Color::dsGray900().dark())},
        {"raised", Color(Color::dsGray100().light(), Color::dsGray850().dark())},
        {"button", Color(Color::dsGray200().light(), Color::dsGray800().dark())},
        {"subtle fill", Color::dsSubtleFill()},
        {"hover", Color::dsHoverFill()},
        {"selected", Color::dsAccentTint()},
        {"shelf", Color::dsShelfSurface()},
        {"glass", Color::dsGlassFill()},
    };
}

// The minimum is a contrast ratio to one, and reaching it exactly is enough: 4.5 means at least
// 4.5:1.
struct TextToken {
    const char* name;
    Color color;
    double minimum;
};

TEST(DesignTokensTest, everyTextTokenReadsOnEverySurfaceItIsDrawnOn)
{
    // 4.5:1 for body text; placeholders (the tertiary colour in fields) and
    // text of 18 px and more need 3:1, which the tertiary colour exceeds.
    const TextToken texts[] = {
        {"labelColor", Color::labelColor(), 4.5},
        {"secondaryLabelColor", Color::secondaryLabelColor(), 4.5},
        {"tertiaryLabelColor", Color::tertiaryLabelColor(), 4.5},
        {"dsInk", Color::dsInk(), 4.5},
        {"dsInkSecondary", Color::dsInkSecondary(), 4.5},
    };
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        const QColor canvas = Color::dsWindowBackground().resolved(appearance);
        for (const TokenSurface& surface : textSurfaces()) {
            // Flattening goes from the bottom up: the surface over the canvas, then the text over
            // that result. Translucent text takes on some of the colour beneath it, so its
            // contrast has to be worked out again for each surface.
            const QColor ground = composite(surface.color.resolved(appearance), canvas);
            for (const TextToken& text : texts) {
                const double ratio = contrastRatio(composite(text.color.resolved(appearance), ground), ground);
                EXPECT_GE(ratio, text.minimum) << text.name << " on " << surface.name << " in "
                                               << appearance.toStdString() << ": " << ratio << ":1";
            }
        }
    }
}

TEST(DesignTokensTest, textTokensKeepTheirOrderPrimarySecondaryTertiary)
{
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        const QColor canvas = Color::dsWindowBackground().resolved(appearance);
        // Measures contrast instead of comparing alpha or lightness, so the same ordering check
        // holds for dark text on light and light text on dark.
        const auto ratio = [&](const Color& text) {
            return contrastRatio(composite(text.resolved(appearance), canvas), canvas);
        };
        EXPECT_GT(ratio(Color::labelColor()), ratio(Color::secondaryLabelColor())) << appearance.toStdString();
        EXPECT_GT(ratio(Color::secondaryLabelColor()), ratio(Color::tertiaryLabelColor())) << appearance.toStdString();
        EXPECT_GT(ratio(Color::dsInk()), ratio(Color::dsInkSecondary())) << appearance.toStdString();
    }
}

} // namespace
} // namespace pindra
