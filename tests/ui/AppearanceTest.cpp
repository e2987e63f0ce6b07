#include "platform/linux/PortalAppearance.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>

namespace pindra {
namespace {

TEST(AppearanceTest, darkFromPortalThenThemeThenPalette)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    struct Case {
        std::optional<quint32> scheme;
        const char* theme;
        QColor window;
        bool dark;
    };
    const Case cases[] = {
        {1u, "Adwaita", white, true},
        {2u, "Adwaita-dark", black, false},
        {0u, "Adwaita-dark", white, true},
        {std::nullopt, "Adwaita:DARK", white, true},
        {0u, "Adwaita", black, true},
        {0u, "Adwaita", white, false},
        {std::nullopt, "", QColor(40, 40, 40), true},
        {7u, "", QColor(230, 230, 230), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveDarkAppearance(c.scheme, QString::fromLatin1(c.theme), c.window), c.dark)
            << c.scheme.value_or(99) << " " << c.theme;
}

TEST(AppearanceTest, reduceMotionOnlyWhenAnimationsAreOff)
{
    EXPECT_TRUE(resolveReduceMotion(false));
    EXPECT_FALSE(resolveReduceMotion(true));
    EXPECT_FALSE(resolveReduceMotion(std::nullopt));
}

TEST(AppearanceTest, portalSettingsChangeTheAppearanceAndSignal)
{
    // A bus that is not connected: the portal's answers come in by hand.
    qunsetenv("GTK_THEME");
    PortalAppearance appearance(QDBusConnection(QStringLiteral("none")));
    QSignalSpy dark(&appearance, &Appearance::darkChanged);
    QSignalSpy motion(&appearance, &Appearance::reduceMotionChanged);

    // Read replies wrap the value in one variant more.
    appearance.applySetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                            QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))));
    EXPECT_TRUE(appearance.isDark());
    ASSERT_EQ(dark.count(), 1);
    EXPECT_TRUE(dark.at(0).at(0).toBool());

    appearance.applySetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(2u));
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(dark.count(), 2);

    // No preference: a dark GTK theme decides.
    appearance.applySetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(0u));
    appearance.applySetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("gtk-theme"),
                            QVariant(QStringLiteral("Yaru-dark")));
    EXPECT_TRUE(appearance.isDark());

    appearance.applySetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), QVariant(false));
    EXPECT_TRUE(appearance.reduceMotion());
    appearance.applySetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), QVariant(true));
    EXPECT_FALSE(appearance.reduceMotion());
    EXPECT_EQ(motion.count(), 2);

    // Other keys change nothing.
    appearance.applySetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("font-name"), QVariant(QStringLiteral("dark")));
    EXPECT_EQ(dark.count(), 3);
}

} // namespace
} // namespace pindra
