/*
 * Turns the design's colours, gradients, shadows, fonts and motion into Qt values. A Color carries
 * a light and a dark QColor, and the choice between them waits until a draw passes in an
 * appearance name. That name comes from a property on the widget or its ancestors, then the shared
 * Appearance, then a palette, so a change of look needs only the repaint that followAppearance
 * queues. An Animation carries a duration with either an easing curve or spring parameters, and
 * valueForProgress eases linear progress from whichever applies.
 */
#include "ui/DesignTokens.h"

#include "platform/Appearance.h"
#include "ui/AppearancePalette.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pindra {

bool isDarkAppearanceName(const QString& appearanceName)
{
    return appearanceName.toLower().contains(QLatin1String("dark"));
}

// Dark comes before light here, the reverse of Color's two-colour constructor; swapping them
// compiles and silently inverts the theme.
QColor adaptiveColor(const QString& appearanceName, const QColor& dark, const QColor& light)
{
    return isDarkAppearanceName(appearanceName) ? dark : light;
}

namespace {

QString nameForPalette(const QPalette& palette)
{
    // Judged by HSL lightness, the mean of the largest and smallest channel: a window of (24, 24,
    // 27) gives about 0.1 and is dark, while exactly 0.5 counts as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? darkAppearanceName : lightAppearanceName;
}

} // namespace

QString currentAppearanceName()
{
    if (const Appearance* shared = Appearance::shared())
        return shared->isDark() ? darkAppearanceName : lightAppearanceName;
    return nameForPalette(QApplication::palette());
}

QString appearanceName(const QWidget* widget)
{
    // The appearance is a dynamic property: widgets without any are passed
    // over without a search of their class's declared properties, which
    // each colour of each paint would otherwise make up the whole chain.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->dynamicPropertyNames().isEmpty())
            continue;
        // A widget may carry other dynamic properties, so an invalid value here means the walk
        // goes on. parentWidget() also leads from a dialog to its owner, so a dialog inherits the
        // owner's appearance. Setting the property to an invalid QVariant removes it and restores
        // that inheritance.
        const QVariant own = w->property(appearanceProperty);
        if (own.isValid())
            return own.toString();
    }
    if (const Appearance* shared = Appearance::shared())
        return shared->isDark() ? darkAppearanceName : lightAppearanceName;
    // A null widget skips the loop and ends at the application palette through
    // currentAppearanceName.
    return widget != nullptr ? nameForPalette(widget->palette()) : currentAppearanceName();
}

void followAppearance(Appearance* appearance)
{
    // Set before the refresh, so names asked for during it already come from the new appearance.
    // Null clears the shared one; the refresh still runs, and there is then nothing to connect.
    Appearance::setShared(appearance);
    // Standard widgets take the desktop's appearance too (or drop ours).
    refreshAppearancePalettes();
    if (appearance == nullptr)
        return;
    // The appearance is both sender and context, so the connection ends with it. update() only
    // queues a paint event for each widget.
    QObject::connect(appearance, &Appearance::darkChanged, appearance, [] {
        refreshAppearancePalettes();
        for (QWidget* widget : QApplication::allWidgets())
            widget->update();
    });
}

Color Color::opacity(double opacity) const
{
    QColor light = m_light;
    QColor dark = m_dark;
    // Scales the alpha already there, so calls compound: 0.5 on a colour at 0.5 gives 0.25. The
    // result stays within Qt's 0 to 1 range as long as `opacity` does.
    light.setAlphaF(light.alphaF() * opacity);
    dark.setAlphaF(dark.alphaF() * opacity);
    return Color(light, dark);
}

namespace {

// Replaces the alpha outright, unlike Color::opacity, which multiplies it.
QColor withAlpha(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(alpha);
    return c;
}

QColor blackAt(double alpha)
{
    return withAlpha(Qt::black, alpha);
}
QColor whiteAt(double alpha)
{
    return withAlpha(Qt::white, alpha);
}

const QColor navy = QColor::fromRgb(15, 30, 61);

} // namespace

// The fixed colours are built once, on first read (a thread-safe static).
#define PINDRA_FIXED_COLOR(name, value)                                                                                \
    const Color& Color::name()                                                                                         \
    {                                                                                                                  \
        static const Color color(value);                                                                               \
        return color;                                                                                                  \
    }

// Each value fills both halves of its Color, so isAdaptive() is false. Commas inside the
// parentheses of rgb(...) do not split the macro's arguments.
PINDRA_FIXED_COLOR(black, QColor(Qt::black))
PINDRA_FIXED_COLOR(white, QColor(Qt::white))
PINDRA_FIXED_COLOR(clear, QColor(0, 0, 0, 0))
PINDRA_FIXED_COLOR(dsAccent, rgb(24, 119, 242))
PINDRA_FIXED_COLOR(dsAccentDeep, rgb(11, 87, 208))
PINDRA_FIXED_COLOR(dsGray50, rgb(249, 250, 251))
PINDRA_FIXED_COLOR(dsGray100, rgb(243, 244, 246))
PINDRA_FIXED_COLOR(dsGray200, rgb(229, 231, 235))
PINDRA_FIXED_COLOR(dsGray300, rgb(209, 213, 219))
PINDRA_FIXED_COLOR(dsGray700, rgb(68, 68, 72))
PINDRA_FIXED_COLOR(dsGray800, rgb(46, 46, 50))
PINDRA_FIXED_COLOR(dsGray850, rgb(38, 38, 41))
PINDRA_FIXED_COLOR(dsGray900, rgb(31, 31, 35))
PINDRA_FIXED_COLOR(dsGray950, rgb(24, 24, 27))
PINDRA_FIXED_COLOR(dsGray975, rgb(20, 20, 22))
PINDRA_FIXED_COLOR(dsIndigo, rgb(99, 102, 241))
PINDRA_FIXED_COLOR(dsViolet, rgb(139, 92, 246))
PINDRA_FIXED_COLOR(dsSky, rgb(56, 189, 248))
PINDRA_FIXED_COLOR(dsSkyDeep, rgb(2, 132, 199))
PINDRA_FIXED_COLOR(dsGreen, rgb(16, 185, 129))
PINDRA_FIXED_COLOR(dsAmber, rgb(245, 158, 11))
PINDRA_FIXED_COLOR(dsCream, rgb(255, 251, 235))
PINDRA_FIXED_COLOR(dsBrown, rgb(133, 77, 14))
PINDRA_FIXED_COLOR(dsRed, rgb(239, 68, 68))

#undef PINDRA_FIXED_COLOR

Color Color::dsBorder()
{
    // A faint black darkens light surfaces and a faint white lightens dark ones, so the token
    // adapts to whatever surface lies below it.
    return Color(blackAt(0.06), whiteAt(0.08));
}
Color Color::dsSubtleFill()
{
    return Color(blackAt(0.04), whiteAt(0.06));
}
Color Color::dsAccentTint()
{
    // adaptive() keeps the light half of its first argument and the dark half of its second: here
    // one blue, twice as strong in dark.
    return adaptive(dsAccent().opacity(0.10), dsAccent().opacity(0.20));
}
Color Color::dsHoverFill()
{
    return Color(blackAt(0.07), whiteAt(0.10));
}
Color Color::dsShelfSurface()
{
    return adaptive(dsGray200().opacity(0.70), dsGray850());
}
Color Color::dsPanelFill()
{
    return adaptive(Color(whiteAt(0.82)), dsGray975().opacity(0.80));
}
Color Color::dsBackdropTop()
{
    return Color(rgb(179, 217, 255), rgb(21, 33, 58));
}
Color Color::dsBackdropMiddle()
{
    return Color(rgb(230, 242, 255), rgb(16, 24, 42));
}
Color Color::dsBackdropBottom()
{
    return Color(QColor(Qt::white), rgb(11, 15, 25));
}
Color Color::dsGlowBlue()
{
    return Color(QColor::fromRgbF(0.4f, 0.6f, 0.9f, 0.45f), QColor::fromRgbF(0.4f, 0.6f, 0.9f, 0.22f));
}
Color Color::dsGlowSky()
{
    return Color(QColor::fromRgbF(0.5f, 0.7f, 1.0f, 0.45f), QColor::fromRgbF(0.5f, 0.7f, 1.0f, 0.14f));
}
Color Color::dsInk()
{
    return Color(navy, QColor(Qt::white));
}
Color Color::dsInk(double opacity)
{
    return Color(withAlpha(navy, opacity), whiteAt(opacity));
}
Color Color::dsInkSecondary()
{
    return dsInk(0.70);
}
Color Color::dsInkFaint()
{
    return dsInk(0.12);
}
Color Color::dsGlassFill()
{
    return Color(whiteAt(0.85), whiteAt(0.16));
}
Color Color::dsGlassFillFaint()
{
    return Color(whiteAt(0.50), whiteAt(0.08));
}
Color Color::dsWindowBackground()
{
    return adaptive(dsGray50(), dsGray950());
}

// Surfaces here are opaque, with no desktop blur behind them to darken or
// lighten them: lighter greys would put secondary and tertiary text below
// 4.5:1 on the lighter rows and fills. These reach it on every surface and
// keep the three steps apart.
Color Color::labelColor()
{
    return Color(blackAt(0.85), whiteAt(0.85));
}
Color Color::secondaryLabelColor()
{
    return Color(blackAt(0.68), whiteAt(0.68));
}
Color Color::tertiaryLabelColor()
{
    // The faintest of the three steps: black at 0.56 over white gives grey 112, about 4.95:1.
    return Color(blackAt(0.56), whiteAt(0.56));
}

Color Color::blue()
{
    return Color(rgb(0, 122, 255), rgb(10, 132, 255));
}
Color Color::green()
{
    return Color(rgb(52, 199, 89), rgb(48, 209, 88));
}
Color Color::orange()
{
    return Color(rgb(255, 149, 0), rgb(255, 159, 10));
}
Color Color::purple()
{
    return Color(rgb(175, 82, 222), rgb(191, 90, 242));
}
Color Color::pink()
{
    return Color(rgb(255, 45, 85), rgb(255, 55, 95));
}
Color Color::yellow()
{
    return Color(rgb(255, 204, 0), rgb(255, 214, 10));
}
Color Color::cyan()
{
    return Color(rgb(50, 173, 230), rgb(100, 210, 255));
}
Color Color::indigo()
{
    return Color(rgb(88, 86, 214), rgb(94, 92, 230));
}
Color Color::gray()
{
    return Color(rgb(142, 142, 147), rgb(152, 152, 157));
}

QLinearGradient LinearGradient::resolved(const QRectF& rect, const QString& appearanceName) const
{
    // Maps a unit point into the rectangle: x 0.5 in one with left 10 and width 200 lands at 110.
    const auto at = [&](const QPointF& unit) {
        return QPointF(rect.left() + unit.x() * rect.width(), rect.top() + unit.y() * rect.height());
    };
    QLinearGradient gradient(at(start), at(end));
    // Locations must lie within 0 to 1, as setColorAt ignores others. With no stops at all Qt
    // paints black to white.
    for (const auto& [location, color] : stops)
        gradient.setColorAt(location, color.resolved(appearanceName));
    return gradient;
}

const DSShadow& DSShadow::control()
{
    static const DSShadow shadow{Color::black().opacity(0.08), 2, 1};
    return shadow;
}

const DSShadow& DSShadow::modal()
{
    static const DSShadow shadow{Color::black().opacity(0.18), 24, 8};
    return shadow;
}

const DSShadow& DSShadow::panel()
{
    static const DSShadow shadow{Color::black().opacity(0.28), 30, 12};
    return shadow;
}

Animation Animation::timingCurve(qreal x1, qreal y1, qreal x2, qreal y2, double durationSeconds)
{
    Animation animation;
    animation.kind = Kind::timingCurve;
    animation.durationMs = int(std::lround(durationSeconds * 1000));
    animation.curve = QEasingCurve(QEasingCurve::BezierSpline);
    // The curve runs from an implied (0, 0) to (1, 1). x1 and x2 are times and belong within 0 to
    // 1, or the curve would fold back in time.
    animation.curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return animation;
}

const Animation& Animation::dsQuick()
{
    static const Animation quick = [] {
        // The standard ease-out curve.
        Animation animation = timingCurve(0, 0, 0.58, 1, 0.12);
        // Only the label changes; valueForProgress still reads the Bezier curve for every kind but
        // spring.
        animation.kind = Kind::easeOut;
        return animation;
    }();
    return quick;
}

// `response` is the undamped period in seconds and must be above zero, since the frequency divides
// by it.
Animation Animation::spring(double response, double dampingFraction, double blendDuration)
{
    Animation animation;
    animation.kind = Kind::spring;
    animation.response = response;
    animation.dampingFraction = dampingFraction;
    animation.blendDuration = blendDuration;

    // The spring has settled once its envelope is below a thousandth of the
    // distance.
    const double omega = 2 * std::numbers::pi / response;
    // The floor keeps the settling time finite at zero damping; the cap treats overdamped springs
    // as critically damped.
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    // Solves exp(-zeta * omega * t) = 1/1000 for t. Response 0.2 and damping 0.85 give omega 31.4
    // and 6.908 / 26.7 = 0.259 s, so 259 ms.
    const double settle = std::log(1000.0) / (zeta * omega);
    animation.durationMs = std::max(1, int(std::lround(settle * 1000)));
    animation.curve = QEasingCurve(QEasingCurve::Linear);
    return animation;
}

qreal Animation::valueForProgress(qreal progress) const
{
    progress = std::clamp<qreal>(progress, 0, 1);
    if (kind != Kind::spring)
        return curve.valueForProgress(progress);
    // The formula still has a residue of about a thousandth at the end; returning exactly 1 lands
    // the transition on its target.
    if (progress >= 1)
        return 1;
    // A damped spring from 0 to 1, released at rest.
    const double omega = 2 * std::numbers::pi / response;
    // Must match the clamp in spring(), or the motion would not settle within the stored duration.
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    // Back to real seconds, so changing durationMs alone would cut or extend the motion, not
    // change its speed.
    const double t = progress * durationMs / 1000.0;
    // Critical damping needs its own formula: `damped` below would be zero and divide by zero.
    if (zeta >= 1.0)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    // With response 0.2 and damping 0.85, half progress gives about 0.974; the value peaks near
    // 1.006 at about 73 % and then falls back, so callers must accept values above 1.
    return 1 - std::exp(-zeta * omega * t) * (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
}

Animation Animation::dsResponsive(bool reduceMotion)
{
    return springOrQuick(0.2, 0.85, reduceMotion);
}

Animation Animation::springOrQuick(double response, double dampingFraction, bool reduceMotion)
{
    return reduceMotion ? dsQuick() : spring(response, dampingFraction);
}

Animation Animation::dsResponsive()
{
    const Appearance* shared = Appearance::shared();
    // With no shared Appearance, motion is not reduced and the spring plays.
    return dsResponsive(shared != nullptr && shared->reduceMotion());
}

void setDesignFontSize(QFont& font, qreal designPoints)
{
    // A design size of 13 becomes 9.75 points, which is 13 pixels again at 96 dpi. The size must
    // be above zero for Qt to accept it.
    font.setPointSizeF(designPoints * 72.0 / 96.0);
}

QFont systemFont(qreal pointSize, QFont::Weight weight)
{
    // Starts from the application font, so family and style carry over while size and weight are
    // replaced.
    QFont font = QApplication::font();
    setDesignFontSize(font, pointSize);
    font.setWeight(weight);
    return font;
}

QFont monospacedSystemFont(qreal pointSize, QFont::Weight weight)
{
    // Taken from the platform rather than QApplication::font(), so a change of application font
    // does not reach fixed-pitch text.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setDesignFontSize(font, pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace pindra
