/*
 * Checks how desktop settings become a dark flag and a reduced-motion flag, in three stages. Pure
 * resolving functions are run over tables of inputs; then a PortalAppearance on an unconnected bus
 * is handed settings one by one while signal spies count the changes; last, one talks to a
 * FakePortal over a private D-Bus daemon. That last stage depends on order: the daemon gives its
 * address, the portal registers its object and service name, and the client connects after that.
 * Both ends run on the test's own thread, so answers arrive while the event loop turns.
 */
#include "platform/linux/PortalAppearance.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <map>

namespace pindra {
namespace {

TEST(AppearanceTest, darkFromPortalThenThemeThenPalette)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    struct Case {
        // Empty means the portal gave no answer, which is kept apart from 0, an answer without a
        // preference.
        std::optional<quint32> scheme;
        const char* theme;
        QColor window;
        bool dark;
    };
    // Schemes 1 and 2 outrank everything else: scheme 2 gives light even with a dark theme and a
    // black window. With 0, no answer or an unknown number such as 7, a dark theme name decides,
    // in either spelling and letter case. A plain theme name does not mean light, so {0,
    // "Adwaita", black} falls through to the window colour and comes out dark.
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
    // A missing scheme is printed as 99 in a failure message, a number that none of the cases
    // uses.
    for (const Case& c : cases)
        EXPECT_EQ(resolveDarkAppearance(c.scheme, QString::fromLatin1(c.theme), c.window), c.dark)
            << c.scheme.value_or(99) << " " << c.theme;
}

TEST(AppearanceTest, reduceMotionOnlyWhenAnimationsAreOff)
{
    EXPECT_TRUE(resolveReduceMotion(false));
    EXPECT_FALSE(resolveReduceMotion(true));
    // An unknown setting counts as animations being on, so motion is kept.
    EXPECT_FALSE(resolveReduceMotion(std::nullopt));
}

TEST(AppearanceTest, portalSettingsChangeTheAppearanceAndSignal)
{
    // A bus that is not connected: the portal's answers come in by hand.
    qunsetenv("GTK_THEME");
    PortalAppearance appearance(QDBusConnection(QStringLiteral("none")));
    // Both spies are attached before the first setting comes in, and the counts below are running
    // totals over the whole test.
    QSignalSpy dark(&appearance, &Appearance::darkChanged);
    QSignalSpy motion(&appearance, &Appearance::reduceMotionChanged);

    // Read replies wrap the value in one variant more.
    appearance.applySetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                            QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))));
    EXPECT_TRUE(appearance.isDark());
    ASSERT_EQ(dark.count(), 1);
    EXPECT_TRUE(dark.at(0).at(0).toBool());

    // This value lacks the extra variant layer of the one above, and both forms must be
    // understood.
    appearance.applySetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(2u));
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(dark.count(), 2);

    // No preference: a dark GTK theme decides.
    appearance.applySetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(0u));
    appearance.applySetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("gtk-theme"),
                            QVariant(QStringLiteral("Yaru-dark")));
    EXPECT_TRUE(appearance.isDark());

    appearance.applySetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                            QVariant(false));
    EXPECT_TRUE(appearance.reduceMotion());
    appearance.applySetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                            QVariant(true));
    EXPECT_FALSE(appearance.reduceMotion());
    // One signal for turning motion off and one for turning it back on.
    EXPECT_EQ(motion.count(), 2);

    // Other keys change nothing.
    appearance.applySetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("font-name"),
                            QVariant(QStringLiteral("dark")));
    // Three changes in all: dark by scheme 1, light by scheme 2, and dark again after scheme 0
    // gave up the decision. The font name adds none, though its value reads "dark".
    EXPECT_EQ(dark.count(), 3);
}

// The desktop's settings portal, answering from a table.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Keyed by group and key; a pair that is absent is answered with a NotFound error.
    std::map<std::pair<QString, QString>, QVariant> values;

public Q_SLOTS:
    // QtDBus fills in the trailing QDBusMessage itself, so callers on the bus see a method taking
    // just the two strings.
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message)
    {
        const auto it = values.find({group, key});
        if (it == values.end()) {
            // Marking the reply as delayed keeps QtDBus from sending the return value, so the
            // error sent here is the one answer the caller gets. The connection is looked up by
            // name and must be the one the test opened as "portal".
            message.setDelayedReply(true);
            QDBusConnection(QStringLiteral("portal"))
                .send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                               QStringLiteral("no such key")));
            // Not sent, as the reply was marked delayed above.
            return {};
        }
        // Read wraps the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(it->second)));
    }
};

// A private session bus for one test.
class PrivateBus {
public:
    PrivateBus()
    {
        // With --nofork the daemon stays the direct child of this QProcess, so terminate() reaches
        // it. With --print-address it writes its address to standard output, where the first line
        // is read.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" PINDRA_TEST_BUS_CONFIG),
                                                       QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // If the daemon does not start or prints nothing within five seconds, the address stays
        // empty, and the test skips itself on that.
        if (m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Both named connections are closed before the daemon they lead to is stopped.
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_daemon.terminate();
        m_daemon.waitForFinished(2000);
    }

    QString address;

private:
    QProcess m_daemon;
};

TEST(AppearanceTest, readsAndFollowsThePortalOverDBus)
{
    // A GTK_THEME inherited from the surrounding session is removed first, so that it cannot sway
    // the result.
    qunsetenv("GTK_THEME");
    // Declared before the portal and the appearance, so it is destroyed after them and the bus
    // outlives its users.
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "dbus-daemon did not start";
    QDBusConnection portalBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("portal"));
    ASSERT_TRUE(portalBus.isConnected());
    FakePortal portal;
    portal.values[{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")}] = QVariant::fromValue(
        1u);
    portal.values[{QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")}] = QVariant(
        false);
    // Exporting the slots makes Read callable, under the interface name given in the class info of
    // FakePortal.
    ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots));
    // The name has to be owned before the client is built, or its first reads would find nobody to
    // answer.
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    PortalAppearance appearance(QDBusConnection::connectToBus(bus.address, QStringLiteral("client")));
    QSignalSpy dark(&appearance, &Appearance::darkChanged);
    // Waits up to 100 times 20 ms, about two seconds, and stops as soon as both values are in.
    // qWait() runs the event loop, which the portal's slot needs in order to answer.
    for (int i = 0; i < 100 && !(appearance.isDark() && appearance.reduceMotion()); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(appearance.isDark());
    EXPECT_TRUE(appearance.reduceMotion());

    // The desktop switches to light: the portal signals and we follow.
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                      QStringLiteral("org.freedesktop.portal.Settings"),
                                                      QStringLiteral("SettingChanged"));
    // The signal carries group, key and value, with the value in a single variant, where a Read
    // reply has two.
    changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)));
    ASSERT_TRUE(portalBus.send(changed));
    for (int i = 0; i < 100 && appearance.isDark(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(appearance.isDark());
    EXPECT_FALSE(dark.isEmpty());
    // The argument of the last signal is what matters, so the test does not depend on how many
    // came before it.
    EXPECT_FALSE(dark.last().at(0).toBool());
}

} // namespace
} // namespace pindra

#include "AppearanceTest.moc"
