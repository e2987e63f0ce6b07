#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QLinearGradient>
#include <QList>
#include <QPointF>
#include <QString>

#include <utility>

class QWidget;

namespace pindra {

class Appearance;

// The appearance names the application uses for itself; any name holding
// "dark" in any case (for example "HighContrastDark") counts as dark.
inline const QString lightAppearanceName = QStringLiteral("light");
inline const QString darkAppearanceName = QStringLiteral("dark");

// The widget property that gives a window (and everything inside it) its own
// appearance name, ahead of the desktop's.
inline constexpr const char* appearanceProperty = "pindraAppearance";

// The resolution rule of every adaptive colour: the dark colour when the
// lowercased appearance name holds "dark", else the light one.
QColor adaptiveColor(const QString& appearanceName, const QColor& dark, const QColor& light);
bool isDarkAppearanceName(const QString& appearanceName);

// The appearance `widget` is drawn in: the nearest appearanceProperty of it or
// its ancestors, else the shared Appearance, else its palette's lightness.
QString appearanceName(const QWidget* widget);
// The desktop's appearance without a widget: the shared Appearance, else the
// application palette.
QString currentAppearanceName();

// Registers `appearance` as the shared one and repaints every widget when its
// look changes, so open windows take the new colours without being rebuilt;
// windows' standard widgets take the matching palette (AppearancePalette.h).
void followAppearance(Appearance* appearance);

// A colour as views name it: fixed, or a light/dark pair resolved at each draw.
class Color {
public:
    Color() = default;
    Color(const QColor& color) // NOLINT: a fixed colour is a colour
        : m_light(color)
        , m_dark(color)
    {
    }
    Color(Qt::GlobalColor color)
        : Color(QColor(color))
    {
    }
    // An adaptive pair.
    Color(const QColor& light, const QColor& dark)
        : m_light(light)
        , m_dark(dark)
    {
    }
    static Color adaptive(const Color& light, const Color& dark) { return Color(light.m_light, dark.m_dark); }

    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }
    bool isAdaptive() const { return m_light != m_dark; }
    QColor resolved(const QString& appearanceName) const { return adaptiveColor(appearanceName, m_dark, m_light); }
    QColor resolved(const QWidget* widget) const { return resolved(appearanceName(widget)); }
    // Multiplies the alpha of both values.
    Color opacity(double opacity) const;

    bool operator==(const Color&) const = default;

    // 8-bit sRGB at full opacity.
    static QColor rgb(int red, int green, int blue) { return QColor::fromRgb(red, green, blue); }

    static const Color& black();
    static const Color& white();
    static const Color& clear();

    // Palette.
    static const Color& dsAccent();
    static const Color& dsAccentDeep();
    static const Color& dsGray50();
    static const Color& dsGray100();
    static const Color& dsGray200();
    static const Color& dsGray300();
    static const Color& dsGray700();
    static const Color& dsGray800();
    static const Color& dsGray850();
    static const Color& dsGray900();
    static const Color& dsGray950();
    static const Color& dsGray975();
    static const Color& dsIndigo();
    static const Color& dsViolet();
    static const Color& dsSky();
    static const Color& dsSkyDeep();
    static const Color& dsGreen();
    static const Color& dsAmber();
    static const Color& dsCream();
    static const Color& dsBrown();
    static const Color& dsRed();

    // Adaptive tokens.
    static Color dsBorder();
    static Color dsSubtleFill();
    static Color dsAccentTint();
    static Color dsHoverFill();
    static Color dsShelfSurface();
    static Color dsPanelFill();
    static Color dsBackdropTop();
    static Color dsBackdropMiddle();
    static Color dsBackdropBottom();
    static Color dsGlowBlue();
    static Color dsGlowSky();
    static Color dsInk();
    static Color dsInkSecondary();
    static Color dsInkFaint();
    static Color dsInk(double opacity);
    static Color dsGlassFill();
    static Color dsGlassFillFaint();
    // The canvas of windows: dsGray950 dark, dsGray50 otherwise.
    static Color dsWindowBackground();

    // The desktop's neutral text colours.
    static Color labelColor();
    static Color secondaryLabelColor();
    static Color tertiaryLabelColor();

    // Standard named colours; each has its own light and dark value.
    static Color blue();
    static Color green();
    static Color orange();
    static Color purple();
    static Color pink();
    static Color yellow();
    static Color cyan();
    static Color indigo();
    static Color gray();

private:
    QColor m_light;
    QColor m_dark;
};

// A linear gradient over colours, from `start` to `end` given as unit points
// of the rectangle it fills ((0, 0) top leading, (1, 1) bottom trailing).
struct LinearGradient {
    QList<std::pair<qreal, Color>> stops;
    QPointF start{0, 0};
    QPointF end{1, 1};

    QLinearGradient resolved(const QRectF& rect, const QString& appearanceName) const;
};

// A drop shadow: colour, blur radius and downward offset (never sideways).
struct DSShadow {
    Color color;
    qreal radius = 0;
    qreal y = 0;

    static const DSShadow& control();
    static const DSShadow& modal();
    static const DSShadow& panel();
};

// A transition's timing over a duration. A spring's duration is the time it
// takes to settle; its shape is computed, not held in `curve`.
struct Animation {
    enum class Kind { easeOut, spring, timingCurve };

    Kind kind = Kind::easeOut;
    int durationMs = 0;
    QEasingCurve curve;
    // Spring parameters (kind spring only).
    double response = 0;
    double dampingFraction = 0;
    double blendDuration = 0;

    // Eased progress (0 to 1, a spring may overshoot) at linear progress.
    qreal valueForProgress(qreal progress) const;

    static const Animation& dsQuick();
    // dsQuick under Reduce Motion, else a spring (response 0.2 s, damping
    // 0.85). Reads the setting at each call: the shared Appearance's, or none.
    static Animation dsResponsive();
    static Animation dsResponsive(bool reduceMotion);
    // A panel's spring; dsQuick under Reduce Motion, which replaces every
    // panel spring.
    static Animation springOrQuick(double response, double dampingFraction, bool reduceMotion);
    static Animation spring(double response, double dampingFraction, double blendDuration = 0);
    static Animation timingCurve(qreal x1, qreal y1, qreal x2, qreal y2, double durationSeconds);
};

// Sizes in the design are points of one logical pixel each; a desktop font
// point is 1/72 inch (4/3 pixel at 96 dpi). This sets `font` to a design
// size, so text keeps the proportions of the layout and still follows the
// desktop's font resolution.
void setDesignFontSize(QFont& font, qreal designPoints);

// The system font at a design size and weight.
QFont systemFont(qreal pointSize, QFont::Weight weight = QFont::Normal);
// The fixed-pitch system font at a design size and weight.
QFont monospacedSystemFont(qreal pointSize, QFont::Weight weight = QFont::Normal);

} // namespace pindra
