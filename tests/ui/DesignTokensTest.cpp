#include "platform/fake/FakeAppearance.h"
#include "ui/DesignTokens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

namespace pindra {
namespace {

QColor rgba(int r, int g, int b, double alpha)
{
    QColor color = QColor::fromRgb(r, g, b);
    color.setAlphaF(alpha);
    return color;
}

void expectSame(const QColor& actual, const QColor& expected, const char* what)
{
    EXPECT_EQ(actual.red(), expected.red()) << what;
    EXPECT_EQ(actual.green(), expected.green()) << what;
    EXPECT_EQ(actual.blue(), expected.blue()) << what;
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.003) << what;
}

struct PaletteCase {
    const char* name;
    const Color& (*token)();
    const char* hex;
};

TEST(DesignTokensTest, paletteHoldsTheFixedSRGBValues)
{
    const PaletteCase cases[] = {
        {"dsAccent", &Color::dsAccent, "#1877F2"},     {"dsAccentDeep", &Color::dsAccentDeep, "#0B57D0"},
        {"dsGray50", &Color::dsGray50, "#F9FAFB"},     {"dsGray100", &Color::dsGray100, "#F3F4F6"},
        {"dsGray200", &Color::dsGray200, "#E5E7EB"},   {"dsGray300", &Color::dsGray300, "#D1D5DB"},
        {"dsGray700", &Color::dsGray700, "#444448"},   {"dsGray800", &Color::dsGray800, "#2E2E32"},
        {"dsGray850", &Color::dsGray850, "#262629"},   {"dsGray900", &Color::dsGray900, "#1F1F23"},
        {"dsGray950", &Color::dsGray950, "#18181B"},   {"dsGray975", &Color::dsGray975, "#141416"},
        {"dsIndigo", &Color::dsIndigo, "#6366F1"},     {"dsViolet", &Color::dsViolet, "#8B5CF6"},
        {"dsSky", &Color::dsSky, "#38BDF8"},           {"dsSkyDeep", &Color::dsSkyDeep, "#0284C7"},
        {"dsGreen", &Color::dsGreen, "#10B981"},       {"dsAmber", &Color::dsAmber, "#F59E0B"},
        {"dsCream", &Color::dsCream, "#FFFBEB"},       {"dsBrown", &Color::dsBrown, "#854D0E"},
        {"dsRed", &Color::dsRed, "#EF4444"},
    };
    for (const PaletteCase& c : cases) {
        const Color& token = c.token();
        EXPECT_FALSE(token.isAdaptive()) << c.name;
        EXPECT_EQ(token.light().name(QColor::HexRgb).toUpper(), QString::fromLatin1(c.hex)) << c.name;
        EXPECT_EQ(token.light().alpha(), 255) << c.name;
        // Built once: every read is the same object.
        EXPECT_EQ(&c.token(), &token) << c.name;
    }
    EXPECT_DOUBLE_EQ(Color::dsAccent().light().redF(), float(24 / 255.0));
}

struct AdaptiveCase {
    const char* name;
    Color token;
    QColor light;
    QColor dark;
};

TEST(DesignTokensTest, adaptiveTokensResolvePerAppearance)
{
    const AdaptiveCase cases[] = {
        {"dsBorder", Color::dsBorder(), rgba(0, 0, 0, 0.06), rgba(255, 255, 255, 0.08)},
        {"dsSubtleFill", Color::dsSubtleFill(), rgba(0, 0, 0, 0.04), rgba(255, 255, 255, 0.06)},
        {"dsAccentTint", Color::dsAccentTint(), rgba(24, 119, 242, 0.10), rgba(24, 119, 242, 0.20)},
        {"dsHoverFill", Color::dsHoverFill(), rgba(0, 0, 0, 0.07), rgba(255, 255, 255, 0.10)},
        {"dsShelfSurface", Color::dsShelfSurface(), rgba(229, 231, 235, 0.70), rgba(38, 38, 41, 1)},
        {"dsPanelFill", Color::dsPanelFill(), rgba(255, 255, 255, 0.82), rgba(20, 20, 22, 0.80)},
        {"dsBackdropTop", Color::dsBackdropTop(), rgba(179, 217, 255, 1), rgba(21, 33, 58, 1)},
        {"dsBackdropMiddle", Color::dsBackdropMiddle(), rgba(230, 242, 255, 1), rgba(16, 24, 42, 1)},
        {"dsBackdropBottom", Color::dsBackdropBottom(), rgba(255, 255, 255, 1), rgba(11, 15, 25, 1)},
        {"dsGlowBlue", Color::dsGlowBlue(), rgba(102, 153, 230, 0.45), rgba(102, 153, 230, 0.22)},
        {"dsGlowSky", Color::dsGlowSky(), rgba(128, 179, 255, 0.45), rgba(128, 179, 255, 0.14)},
        {"dsInk", Color::dsInk(), rgba(15, 30, 61, 1), rgba(255, 255, 255, 1)},
        {"dsInkSecondary", Color::dsInkSecondary(), rgba(15, 30, 61, 0.62), rgba(255, 255, 255, 0.62)},
        {"dsInkFaint", Color::dsInkFaint(), rgba(15, 30, 61, 0.12), rgba(255, 255, 255, 0.12)},
        {"dsGlassFill", Color::dsGlassFill(), rgba(255, 255, 255, 0.85), rgba(255, 255, 255, 0.16)},
        {"dsGlassFillFaint", Color::dsGlassFillFaint(), rgba(255, 255, 255, 0.50), rgba(255, 255, 255, 0.08)},
        {"dsWindowBackground", Color::dsWindowBackground(), rgba(249, 250, 251, 1), rgba(24, 24, 27, 1)},
    };
    // Any name holding "dark", in any case, is dark; every other name is light.
    const char* darkNames[] = {"dark", "DarkAqua", "NSAppearanceNameVibrantDark", "HighContrastDARK"};
    const char* lightNames[] = {"light", "Aqua", "NSAppearanceNameVibrantLight", "HighContrastLight", ""};
    for (const AdaptiveCase& c : cases) {
        for (const char* name : darkNames)
            expectSame(c.token.resolved(QString::fromLatin1(name)), c.dark, c.name);
        for (const char* name : lightNames)
            expectSame(c.token.resolved(QString::fromLatin1(name)), c.light, c.name);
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
    const Case cases[] = {{DSShadow::control(), 0.08, 2, 1}, {DSShadow::modal(), 0.18, 24, 8}, {DSShadow::panel(), 0.28, 30, 12}};
    for (const Case& c : cases) {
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
    Appearance::setShared(&appearance);

    Animation spring = Animation::dsResponsive();
    EXPECT_EQ(spring.kind, Animation::Kind::spring);
    EXPECT_DOUBLE_EQ(spring.response, 0.2);
    EXPECT_DOUBLE_EQ(spring.dampingFraction, 0.85);
    EXPECT_DOUBLE_EQ(spring.blendDuration, 0.0);
    EXPECT_GT(spring.durationMs, 200);
    EXPECT_LT(spring.durationMs, 400);
    EXPECT_DOUBLE_EQ(spring.valueForProgress(0.0), 0.0);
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
    light.setColor(QPalette::Window, Qt::white);
    window.setPalette(light);
    EXPECT_EQ(appearanceName(child), lightAppearanceName);

    Appearance::setShared(&appearance);
    EXPECT_EQ(appearanceName(child), darkAppearanceName);
    appearance.setDark(false);
    EXPECT_EQ(appearanceName(child), lightAppearanceName);

    // A window's own appearance wins over the desktop's.
    window.setProperty(appearanceProperty, QStringLiteral("HighContrastDark"));
    expectSame(Color::dsBorder().resolved(child), rgba(255, 255, 255, 0.08), "child of a dark window");
    Appearance::setShared(nullptr);
}

// Paints the window background token over the whole widget.
class BorderSwatch : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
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
    QCoreApplication::processEvents();
    EXPECT_EQ(swatch.grab().toImage().pixelColor(4, 4), Color::dsGray50().light());

    const int before = swatch.paints;
    appearance.setDark(true);
    QCoreApplication::processEvents();
    EXPECT_GT(swatch.paints, before);
    EXPECT_EQ(swatch.grab().toImage().pixelColor(4, 4), Color::dsGray950().light());
    followAppearance(nullptr);
}

} // namespace
} // namespace pindra
