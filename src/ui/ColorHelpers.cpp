/*
 * Chooses the colours, labels, symbol names and gradients that clips and cards are shown with. Two
 * separate paths lead to a colour: a badge follows the clip's type, with the source application's
 * name consulted for text clips only, while sourceAppTint looks for a known application first and
 * falls back to typeTint when no hint matches. Nothing changes between calls; the two lookup
 * tables are constants local to their functions.
 */
#include "ui/ColorHelpers.h"

#include <QHash>

#include <array>
#include <utility>

namespace pindra {

namespace {

// Matches a hint anywhere in the lower-cased name, so "Visual Studio Code" counts through "code".
// An absent name is not an editor.
bool isCodeEditorName(const std::optional<QString>& appName)
{
    if (!appName)
        return false;
    const QString name = appName->toLower();
    for (const char* hint : {"ide", "code", "xcode"}) {
        if (name.contains(QLatin1String(hint)))
            return true;
    }
    return false;
}

Color typeTint(ClipboardType type)
{
    switch (type) {
    case ClipboardType::text:
        return Color::green();
    case ClipboardType::image:
        return Color::cyan();
    case ClipboardType::color:
        return Color::indigo();
    case ClipboardType::link:
        return Color::blue();
    case ClipboardType::code:
        return Color::purple();
    case ClipboardType::file:
        return Color::green();
    }
    // Reached only by a value outside the enumerators; such a clip is tinted like text.
    return Color::green();
}

ClipTypeBadge badge(const char* label, const char* symbol, const Color& tint)
{
    return ClipTypeBadge{QString::fromLatin1(label), tint, tint.opacity(0.12), QString::fromLatin1(symbol)};
}

// The arguments go stop by stop, light before dark: the first two are the white opacities at
// position 0, the last two those at position 1.
LinearGradient whiteGradient(double lightFirst, double darkFirst, double lightSecond, double darkSecond)
{
    const Color white = Color::white();
    LinearGradient gradient;
    gradient.stops = {{0.0, Color::adaptive(white.opacity(lightFirst), white.opacity(darkFirst))},
                      {1.0, Color::adaptive(white.opacity(lightSecond), white.opacity(darkSecond))}};
    return gradient;
}

} // namespace

ClipTypeBadge clipTypeBadge(ClipboardType type, const std::optional<QString>& sourceAppName)
{
    switch (type) {
    case ClipboardType::text:
        // The label stays TEXT for a clip from a code editor; only the symbol and the tint change.
        if (isCodeEditorName(sourceAppName))
            return badge("TEXT", "curlybraces", Color::orange());
        return badge("TEXT", "text.alignleft", Color::green());
    case ClipboardType::image:
        return badge("IMAGE", "photo.fill", Color::cyan());
    case ClipboardType::color:
        return badge("COLOR", "paintpalette.fill", Color::indigo());
    case ClipboardType::link:
        return badge("LINK", "link", Color::blue());
    case ClipboardType::code:
        return badge("CODE", "chevron.left.forwardslash.chevron.right", Color::purple());
    case ClipboardType::file:
        return badge("FILE", "folder.fill", Color::green());
    }
    return badge("TEXT", "text.alignleft", Color::green());
}

ClipTypeBadge clipTypeBadge(const ClipboardItem& item)
{
    return clipTypeBadge(item.type, item.sourceAppName);
}

Color sourceAppTint(const std::optional<QString>& bundleID, const std::optional<QString>& appName, ClipboardType type)
{
    // A present bundle id hides the application name completely, even when the id matches no hint
    // and the name would have.
    const QString key = (bundleID ? *bundleID : appName ? *appName : QString()).toLower();
    // Holds the colour functions rather than colours, so a Color is made just for the hint that
    // matches. The hints must be lower case, since the key is.
    static const std::array<std::pair<const char*, Color (*)()>, 11> table{{
        {"safari", &Color::blue},
        {"chrome", &Color::blue},
        {"message", &Color::green},
        {"whatsapp", &Color::green},
        {"notes", &Color::yellow},
        {"music", &Color::pink},
        {"spotify", &Color::pink},
        {"xcode", &Color::purple},
        {"code", &Color::purple},
        {"ide", &Color::purple},
        {"figma", &Color::orange},
    }};
    // The first hint found in the key wins, so a more specific hint with another colour belongs
    // above a broader one. "com.apple.Safari" is lowered, contains "safari" and gives blue.
    for (const auto& [hint, color] : table) {
        if (key.contains(QLatin1String(hint)))
            return color();
    }
    return typeTint(type);
}

LinearGradient cardStrokeGradient()
{
    return whiteGradient(0.80, 0.22, 0.25, 0.04);
}
LinearGradient cardHoverStrokeGradient()
{
    return whiteGradient(0.92, 0.36, 0.40, 0.07);
}

QString colorName(const QString& hex)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("1877F2"), QStringLiteral("Blue")},   {QStringLiteral("3B82F6"), QStringLiteral("Blue")},
        {QStringLiteral("38BDF8"), QStringLiteral("Sky")},    {QStringLiteral("06B6D4"), QStringLiteral("Cyan")},
        {QStringLiteral("14B8A6"), QStringLiteral("Teal")},   {QStringLiteral("10B981"), QStringLiteral("Green")},
        {QStringLiteral("84CC16"), QStringLiteral("Lime")},   {QStringLiteral("F59E0B"), QStringLiteral("Amber")},
        {QStringLiteral("F97316"), QStringLiteral("Orange")}, {QStringLiteral("EF4444"), QStringLiteral("Red")},
        {QStringLiteral("EC4899"), QStringLiteral("Pink")},   {QStringLiteral("8B5CF6"), QStringLiteral("Purple")},
        {QStringLiteral("6366F1"), QStringLiteral("Indigo")}, {QStringLiteral("6B7280"), QStringLiteral("Gray")},
    };
    QString key = hex.toUpper();
    if (key.startsWith(u'#'))
        key.remove(0, 1);
    // "#3b82f6" becomes the key "3B82F6" and gives "Blue"; "abc123" is not listed and comes back
    // as "#ABC123". The text is not checked for being a valid colour.
    return names.value(key, u'#' + key);
}

} // namespace pindra
