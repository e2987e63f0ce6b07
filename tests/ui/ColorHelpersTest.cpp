/*
 * Checks the colours and symbols that tell clips apart, with one table per function. The badge
 * comes from the clip's type, and for text also from the name of the source app. The source tint
 * looks for known words in the app's identity and falls back on the type. The card outlines are
 * gradients whose opacity depends on the appearance. Nothing is drawn: the tests compare the
 * returned values.
 */
#include "ui/ColorHelpers.h"
#include "ui/IconRegistry.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

// Lets the tables use plain literals and still tell "no value" from a text: a null pointer becomes
// nullopt.
std::optional<QString> optionalText(const char* value)
{
    if (value == nullptr)
        return std::nullopt;
    return QString::fromUtf8(value);
}

TEST(ColorHelpersTest, badgeByTypeAndEditor)
{
    // The label follows from the type alone. The app name changes only the symbol and tint.
    struct Case {
        ClipboardType type;
        const char* appName;
        const char* label;
        const char* symbol;
        Color tint;
    };
    // Only text clips look at the app: "Xcode" turns a text clip into orange braces but leaves an
    // image cyan with its photo symbol. "Notes" matches no editor, so that clip looks the same as
    // one without an app.
    const Case cases[] = {
        {ClipboardType::text, nullptr, "TEXT", "text.alignleft", Color::green()},
        {ClipboardType::text, "Xcode", "TEXT", "curlybraces", Color::orange()},
        {ClipboardType::text, "Visual Studio Code", "TEXT", "curlybraces", Color::orange()},
        {ClipboardType::text, "JetBrains IDE", "TEXT", "curlybraces", Color::orange()},
        // A plain substring test: "Slide" holds "ide".
        {ClipboardType::text, "Slide", "TEXT", "curlybraces", Color::orange()},
        {ClipboardType::text, "Notes", "TEXT", "text.alignleft", Color::green()},
        {ClipboardType::image, "Xcode", "IMAGE", "photo.fill", Color::cyan()},
        {ClipboardType::color, nullptr, "COLOR", "paintpalette.fill", Color::indigo()},
        {ClipboardType::link, nullptr, "LINK", "link", Color::blue()},
        {ClipboardType::code, nullptr, "CODE", "chevron.left.forwardslash.chevron.right", Color::purple()},
        {ClipboardType::file, nullptr, "FILE", "folder.fill", Color::green()},
    };
    for (const Case& c : cases) {
        ClipboardItem item;
        // The badge is expected to need just these two fields; the rest of the item keeps its
        // defaults.
        item.type = c.type;
        item.sourceAppName = optionalText(c.appName);
        const ClipTypeBadge badge = clipTypeBadge(item);
        // Names the failing row by label and app, because the label alone repeats across the text
        // rows.
        const QString what = QString::fromLatin1(c.label) + QLatin1Char('/')
                             + QString::fromUtf8(c.appName ? c.appName : "-");
        EXPECT_EQ(badge.label, QString::fromLatin1(c.label)) << what.toStdString();
        EXPECT_EQ(badge.symbol, QString::fromLatin1(c.symbol)) << what.toStdString();
        EXPECT_EQ(badge.tint, c.tint) << what.toStdString();
        // The background is the tint itself at 12 percent, so a new tint needs no second colour.
        EXPECT_EQ(badge.background, c.tint.opacity(0.12)) << what.toStdString();
        // A symbol name is only a string, so a typing error would compile. Looking it up in the
        // registry shows that an icon exists for it.
        EXPECT_TRUE(IconRegistry::contains(badge.symbol)) << what.toStdString();
    }
}

TEST(ColorHelpersTest, sourceAppTintByKeyThenType)
{
    // One text is searched: the bundle id if there is one, otherwise the app name. Only when no
    // known word is found does the type decide.
    struct Case {
        const char* bundleID;
        const char* appName;
        ClipboardType type;
        Color expected;
    };
    // "chrome-notes" holds words of two rows, a blue one and a yellow one, and comes out blue
    // because the blue row is tried first. "org.example.editor" matches nothing, and the name
    // "Spotify" beside it is not consulted, so the image type gives cyan instead of pink.
    const Case cases[] = {
        {"com.apple.Safari", "Anything", ClipboardType::text, Color::blue()},
        {nullptr, "Safari", ClipboardType::text, Color::blue()},
        // The name is not read when there is a bundle id.
        {"org.example.editor", "Spotify", ClipboardType::image, Color::cyan()},
        // Earlier rows win.
        {"chrome-notes", nullptr, ClipboardType::text, Color::blue()},
        {"org.gnome.Notes", nullptr, ClipboardType::text, Color::yellow()},
        {"com.spotify.client", nullptr, ClipboardType::text, Color::pink()},
        {"WhatsApp", nullptr, ClipboardType::file, Color::green()},
        {"code", nullptr, ClipboardType::text, Color::purple()},
        {"com.figma.Desktop", nullptr, ClipboardType::text, Color::orange()},
        // Nothing to go by: the type decides; text never turns orange.
        {nullptr, nullptr, ClipboardType::text, Color::green()},
        {nullptr, nullptr, ClipboardType::image, Color::cyan()},
        {nullptr, nullptr, ClipboardType::color, Color::indigo()},
        {nullptr, nullptr, ClipboardType::link, Color::blue()},
        {nullptr, nullptr, ClipboardType::code, Color::purple()},
        {nullptr, nullptr, ClipboardType::file, Color::green()},
        {"", "Safari", ClipboardType::code, Color::purple()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sourceAppTint(optionalText(c.bundleID), optionalText(c.appName), c.type), c.expected)
            << (c.bundleID ? c.bundleID : "-") << " " << (c.appName ? c.appName : "-");
}

TEST(ColorHelpersTest, cardStrokeGradientsPerAppearance)
{
    // Each pair holds the opacity at the first and the second stop.
    struct Case {
        LinearGradient gradient;
        double light[2];
        double dark[2];
    };
    // Hovering strengthens the outline at both stops in both appearances, for example from 0.80 to
    // 0.92 at the light start.
    const Case cases[] = {{cardStrokeGradient(), {0.80, 0.25}, {0.22, 0.04}},
                          {cardHoverStrokeGradient(), {0.92, 0.40}, {0.36, 0.07}}};
    for (const Case& c : cases) {
        // Must hold before the loop indexes the stops.
        ASSERT_EQ(c.gradient.stops.size(), 2);
        EXPECT_EQ(c.gradient.start, QPointF(0, 0));
        // The points are in unit coordinates, so the gradient runs from the top left corner to the
        // bottom right at any card size.
        EXPECT_EQ(c.gradient.end, QPointF(1, 1));
        for (int i = 0; i < 2; ++i) {
            const QColor light = c.gradient.stops[i].second.resolved(lightAppearanceName);
            const QColor dark = c.gradient.stops[i].second.resolved(darkAppearanceName);
            // rgb() reports an opaque colour whatever the alpha is, so this compares the hue
            // alone; the opacity is checked next.
            EXPECT_EQ(light.rgb(), QColor(Qt::white).rgb());
            // The tolerance leaves room for alpha kept in 8 bits: 0.25 becomes 64/255, about
            // 0.251, which still passes.
            EXPECT_NEAR(light.alphaF(), c.light[i], 0.003);
            EXPECT_NEAR(dark.alphaF(), c.dark[i], 0.003);
        }
    }
}

} // namespace
} // namespace pindra
