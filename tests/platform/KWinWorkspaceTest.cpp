#include "platform/linux/wayland/KWinWorkspace.h"

#include "support/FakeDesktopPortal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using test::FakeDesktopPortal;

constexpr int kWaitMs = 5000;

class KWinWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(entries.isValid());
        QFile entry(QDir(entries.path()).filePath(u"org.kde.kate.desktop"_s));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Kate\nExec=kate\nStartupWMClass=kate\n");
    }

    ::testing::AssertionResult startKWin(int loadedId)
    {
        kwin = std::make_unique<FakeDesktopPortal>(u"org.kde.KWin"_s, u"/Scripting"_s);
        kwin->versions.insert(u"org.kde.kwin.Scripting"_s, 1);
        kwin->replies.insert(u"loadScript"_s, {loadedId});
        if (!kwin->start())
            return ::testing::AssertionFailure() << "no private session bus";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<KWinWorkspace> connect()
    {
        return KWinWorkspace::connect(QDBusConnection::sessionBus(), scripts.path(), {entries.path()}, u"en"_s);
    }

    QString front(const KWinWorkspace& workspace) const
    {
        const auto app = workspace.frontmostApplication();
        return app ? app->bundleIdentifier.value_or(u"(no id)"_s) : u"(none)"_s;
    }

    QTemporaryDir scripts;
    QTemporaryDir entries;
    std::unique_ptr<FakeDesktopPortal> kwin;
};

TEST_F(KWinWorkspaceTest, TheScriptTellsTheFrontWindowAndOnlyKWinIsHeard)
{
    ASSERT_TRUE(startKWin(3));
    const auto workspace = connect();
    ASSERT_TRUE(workspace);
    const auto loads = kwin->callsOf(u"loadScript"_s);
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads.first().arguments.value(1).toString(), KWinWorkspace::pluginName);
    QFile script(loads.first().arguments.value(0).toString());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    EXPECT_TRUE(text.contains(QDBusConnection::sessionBus().baseService())) << text.toStdString();
    EXPECT_TRUE(text.contains(u"workspace.windowActivated.connect(follow)"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"current.captionChanged.connect(reportCurrent)"_s)) << text.toStdString();
    ASSERT_EQ(kwin->callsOf(u"run"_s).size(), 1);
    EXPECT_EQ(kwin->callsOf(u"run"_s).first().path, u"/Scripting/Script3"_s);
    EXPECT_EQ(front(*workspace), u"(none)"_s);

    const QString service = QDBusConnection::sessionBus().baseService();
    const auto activated = [&](const QVariantList& args) {
        kwin->callClient(service, KWinWorkspace::objectPath, u"com.pindra.app.FrontWindow"_s, u"Activated"_s, args);
    };
    // Named by its desktop entry, found from the window class.
    activated({u""_s, u"kate"_s, u"notes.txt — Kate"_s, 4242});
    ASSERT_TRUE(QTest::qWaitFor([&] { return front(*workspace) == u"org.kde.kate"_s; }, kWaitMs));
    EXPECT_EQ(workspace->frontmostApplication()->localizedName, u"Kate"_s);
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, 4242);
    EXPECT_EQ(workspace->frontmostApplication()->windowTitle, u"notes.txt — Kate"_s);
    // The same window, retitled.
    activated({u""_s, u"kate"_s, u"plans.txt — Kate"_s, 4242});
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->frontmostApplication()->windowTitle == u"plans.txt — Kate"_s; },
                                kWaitMs));
    activated({u"org.example.Unknown"_s, u"unknown"_s, u" "_s, 7});
    ASSERT_TRUE(QTest::qWaitFor([&] { return front(*workspace) == u"org.example.Unknown"_s; }, kWaitMs));
    EXPECT_EQ(workspace->frontmostApplication()->windowTitle, std::nullopt);
    EXPECT_EQ(workspace->runningApplications().size(), 1);

    // Another client cannot pass itself off as KWin.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"kwin-impostor"_s);
    QDBusMessage spoof = QDBusMessage::createMethodCall(service, KWinWorkspace::objectPath,
                                                        u"com.pindra.app.FrontWindow"_s, u"Activated"_s);
    spoof << u"org.kde.kate"_s << u"kate"_s << u"x"_s << 1;
    other.send(spoof);
    QTest::qWait(300);
    EXPECT_EQ(front(*workspace), u"org.example.Unknown"_s);
    EXPECT_EQ(workspace->frontmostApplication()->windowTitle, std::nullopt);
    QDBusConnection::disconnectFromBus(u"kwin-impostor"_s);
}

TEST_F(KWinWorkspaceTest, NoKWinOrARefusedScriptIsNoWorkspace)
{
    EXPECT_FALSE(connect());
    ASSERT_TRUE(startKWin(-1));
    EXPECT_FALSE(connect());
}

} // namespace
} // namespace pindra
