#include "platform/linux/wayland/KWinWorkspace.h"

#include "support/FakeDesktopPortal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using test::FakeDesktopPortal;

constexpr int kwinWaitMs = 5000;
const QString kFrontWindow = u"com.pindra.app.FrontWindow"_s;

// What a script loaded into KWin calls: its bus name, object path and secret,
// read from its text.
struct ScriptCalls {
    QString service;
    QString path;
    QString secret;
};

std::optional<ScriptCalls> readScript(const QString& text)
{
    const auto secret = QRegularExpression(uR"re(var secret = "([0-9a-f]+)";)re"_s).match(text);
    const auto call = QRegularExpression(
                          uR"re(callDBus\("([^"]+)", "([^"]+)", "com.pindra.app.FrontWindow", "Ready")re"_s)
                          .match(text);
    if (!secret.hasMatch() || !call.hasMatch())
        return std::nullopt;
    return ScriptCalls{call.captured(1), call.captured(2), secret.captured(1)};
}

// KWin as far as the scripts go: it loads a script, and on "run" reads the
// file and, when the script follows the activation signal this KWin has
// (`signal`), makes its first calls from KWin's own name.
class KWinStandIn {
public:
    explicit KWinStandIn(int loadedId, QString signal = u"windowActivated"_s)
        : m_signal(std::move(signal))
    {
        kwin.versions.insert(u"org.kde.kwin.Scripting"_s, 1);
        kwin.replies.insert(u"loadScript"_s, {loadedId});
        kwin.replies.insert(u"isScriptLoaded"_s, {true});
        kwin.onCall = [this](const FakeDesktopPortal::Call& call) {
            if (call.method == u"loadScript")
                m_file = call.arguments.value(0).toString();
            if (call.method != u"run")
                return;
            QFile file(m_file);
            if (!file.open(QIODevice::ReadOnly))
                return;
            const QString text = QString::fromUtf8(file.readAll());
            const std::optional<ScriptCalls> calls = readScript(text);
            if (!calls || !text.contains(u"workspace."_s + m_signal))
                return;
            scriptText = text;
            script = calls;
            kwin.callClient(calls->service, calls->path, kFrontWindow, u"Ready"_s, {calls->secret});
        };
    }
    bool start() { return kwin.start(); }

    // A call made by a script KWin runs: Pindra's own (with its secret) or
    // another program's (which can only guess).
    void relay(const QString& path, const QVariantList& arguments)
    {
        kwin.callClient(QDBusConnection::sessionBus().baseService(), path, kFrontWindow, u"Activated"_s, arguments);
    }

    FakeDesktopPortal kwin{u"org.kde.KWin"_s, u"/Scripting"_s};
    std::optional<ScriptCalls> script;
    QString scriptText;

private:
    QString m_signal;
    QString m_file;
};

class KWinWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(entries.isValid());
        QFile entry(QDir(entries.path()).filePath(u"org.kde.kate.desktop"_s));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Kate\nExec=kate\nStartupWMClass=kate\n");
    }

    std::unique_ptr<KWinWorkspace> connect()
    {
        return KWinWorkspace::connect(QDBusConnection::sessionBus(), scripts.path(), {entries.path()}, u"en"_s);
    }

    static QString front(const KWinWorkspace& workspace)
    {
        const auto app = workspace.frontmostApplication();
        return app ? app->bundleIdentifier.value_or(u"(no id)"_s) : u"(none)"_s;
    }

    QTemporaryDir scripts;
    QTemporaryDir entries;
};

// On KWin 6 and on KWin 5.27 alike Pindra's script runs and is heard; a call
// KWin relays for another program's script is not, whether it uses the old
// fixed path or guesses at the secret.
TEST_F(KWinWorkspaceTest, OnlyPindrasOwnScriptIsHeardOnBothKWins)
{
    for (const QString& signal : {u"windowActivated"_s, u"clientActivated"_s}) {
        SCOPED_TRACE(signal.toStdString());
        KWinStandIn kwin(3, signal);
        ASSERT_TRUE(kwin.start());
        const auto workspace = connect();
        ASSERT_TRUE(workspace);
        ASSERT_TRUE(kwin.script);
        EXPECT_EQ(kwin.script->path, workspace->objectPath());
        EXPECT_EQ(kwin.script->service, QDBusConnection::sessionBus().baseService());
        EXPECT_TRUE(kwin.scriptText.contains(u"current.captionChanged.connect(reportCurrent)"_s));

        // A name and path of this run alone; the file is gone once it runs.
        const auto loads = kwin.kwin.callsOf(u"loadScript"_s);
        ASSERT_EQ(loads.size(), 1);
        EXPECT_EQ(loads.first().arguments.value(1).toString(), workspace->pluginName());
        EXPECT_NE(workspace->pluginName(), KWinWorkspace::legacyPluginName);
        EXPECT_FALSE(QFile::exists(loads.first().arguments.value(0).toString()));
        EXPECT_EQ(kwin.kwin.callsOf(u"run"_s).first().path, u"/Scripting/Script3"_s);
        EXPECT_EQ(front(*workspace), u"(none)"_s);

        const QString secret = kwin.script->secret;
        kwin.relay(workspace->objectPath(), {secret, u""_s, u"kate"_s, u"notes.txt — Kate"_s, 4242});
        ASSERT_TRUE(QTest::qWaitFor([&] { return front(*workspace) == u"org.kde.kate"_s; }, kwinWaitMs));
        EXPECT_EQ(workspace->frontmostApplication()->localizedName, u"Kate"_s);
        EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, 4242);
        EXPECT_EQ(workspace->frontmostApplication()->windowTitle, u"notes.txt — Kate"_s);
        kwin.relay(workspace->objectPath(), {secret, u""_s, u"kate"_s, u"plans.txt — Kate"_s, 4242});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return workspace->frontmostApplication()->windowTitle == u"plans.txt — Kate"_s; }, kwinWaitMs));
        kwin.relay(workspace->objectPath(), {secret, u"org.example.Unknown"_s, u"unknown"_s, u" "_s, 7});
        ASSERT_TRUE(QTest::qWaitFor([&] { return front(*workspace) == u"org.example.Unknown"_s; }, kwinWaitMs));
        EXPECT_EQ(workspace->frontmostApplication()->windowTitle, std::nullopt);

        // Another program's script, relayed by KWin itself.
        kwin.relay(u"/com/pindra/app/FrontWindow"_s, {u""_s, u"firefox"_s, u"Mozilla Firefox"_s, 1});
        kwin.relay(workspace->objectPath(), {u"guess"_s, u"firefox"_s, u"firefox"_s, u"Mozilla Firefox"_s, 1});
        kwin.relay(workspace->objectPath(), {QString(), u"firefox"_s, u"firefox"_s, u"Mozilla Firefox"_s, 1});
        // And a client that is not KWin, with the secret.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"kwin-impostor"_s);
        QDBusMessage spoof = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                            workspace->objectPath(), kFrontWindow, u"Activated"_s);
        spoof << secret << u"org.kde.kate"_s << u"kate"_s << u"x"_s << 1;
        other.send(spoof);
        QTest::qWait(300);
        EXPECT_EQ(front(*workspace), u"org.example.Unknown"_s);
        QDBusConnection::disconnectFromBus(u"kwin-impostor"_s);
    }
}

// Another program may unload the script by its name: Pindra notices, stops
// trusting what it was told and loads the script again.
TEST_F(KWinWorkspaceTest, AnUnloadedScriptIsLoadedAgain)
{
    KWinStandIn kwin(5);
    kwin.kwin.replies.insert(u"isScriptLoaded"_s, {false});
    ASSERT_TRUE(kwin.start());
    const auto workspace = connect();
    ASSERT_TRUE(workspace);
    const QString secret = kwin.script->secret;
    kwin.relay(workspace->objectPath(), {secret, u""_s, u"kate"_s, u"notes.txt — Kate"_s, 4242});
    ASSERT_TRUE(QTest::qWaitFor([&] { return front(*workspace) == u"org.kde.kate"_s; }, kwinWaitMs));

    workspace->checkScriptLoaded();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kwin.kwin.callsOf(u"loadScript"_s).size() == 2; }, kwinWaitMs));
    EXPECT_EQ(kwin.kwin.callsOf(u"isScriptLoaded"_s).first().arguments.value(0).toString(), workspace->pluginName());
    EXPECT_EQ(front(*workspace), u"(none)"_s);
    // The script runs again (its file then goes) and is heard again.
    const QString reloaded = kwin.kwin.callsOf(u"loadScript"_s).last().arguments.value(0).toString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(reloaded); }, kwinWaitMs));
    kwin.relay(workspace->objectPath(), {secret, u""_s, u"kate"_s, u"plans.txt — Kate"_s, 4242});
    EXPECT_TRUE(QTest::qWaitFor([&] { return front(*workspace) == u"org.kde.kate"_s; }, kwinWaitMs));
}

// Set-up fails, and says so, when KWin refuses the script or the script
// never runs (the KWin 5.27 of earlier versions: no windowActivated there).
TEST_F(KWinWorkspaceTest, NoKWinARefusedScriptOrOneThatNeverRunsIsNoWorkspace)
{
    EXPECT_FALSE(connect());
    {
        KWinStandIn refusing(-1);
        ASSERT_TRUE(refusing.start());
        EXPECT_FALSE(connect());
    }
    KWinStandIn silent(4, u"neverActivated"_s);
    ASSERT_TRUE(silent.start());
    EXPECT_FALSE(connect());
    // Its file is removed and the script unloaded.
    const auto loads = silent.kwin.callsOf(u"loadScript"_s);
    ASSERT_EQ(loads.size(), 1);
    EXPECT_FALSE(QFile::exists(loads.first().arguments.value(0).toString()));
    const auto unloads = silent.kwin.callsOf(u"unloadScript"_s);
    ASSERT_FALSE(unloads.isEmpty());
    EXPECT_EQ(unloads.last().arguments.value(0).toString(), loads.first().arguments.value(1).toString());
}

} // namespace
} // namespace pindra
