// The running application in a Wayland session: the pindra executable on the
// private sway (Qt on Wayland, its own home), its hot-key actions called as
// the line the settings give for sway's configuration runs them.

#include "Screenshot.h"
#include "SwayIpc.h"

#include "platform/linux/wayland/VirtualKeyboardInjector.h"
#include "shell/CompositorBindings.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int waitMs = 20000;
const QString kPopup = u"Pindra Cursor Popup"_s;

class CursorPopupSwayTest : public ::testing::Test {
protected:
    static inline std::unique_ptr<QTemporaryDir> home;
    static inline std::unique_ptr<QProcess> app;
    // What the application printed, passed on as it comes.
    static inline QByteArray log;

    static void SetUpTestSuite()
    {
        home = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(home->isValid());
        for (const char* folder : {"data", "config/Pindra", "cache", "runtime"})
            ASSERT_TRUE(QDir().mkpath(home->filePath(QString::fromLatin1(folder))));
        QFile::setPermissions(home->filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile defaults(home->filePath(u"config/Pindra/defaults.json"_s));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"hasCompletedOnboarding": true})");
        defaults.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
        environment.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
        environment.insert(u"XDG_CURRENT_DESKTOP"_s, u"sway"_s);
        environment.insert(u"HOME"_s, home->path());
        environment.insert(u"XDG_CONFIG_HOME"_s, home->filePath(u"config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, home->filePath(u"data"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, home->filePath(u"cache"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, home->filePath(u"runtime"_s));
        environment.insert(u"PINDRA_SECRET_STORE"_s, u"file"_s);
        app = std::make_unique<QProcess>();
        app->setProcessEnvironment(environment);
        app->setProcessChannelMode(QProcess::MergedChannels);
        log.clear();
        QObject::connect(app.get(), &QProcess::readyReadStandardOutput, [] {
            const QByteArray output = app->readAllStandardOutput();
            log += output;
            std::fwrite(output.constData(), 1, size_t(output.size()), stderr);
        });
        app->start(QStringLiteral(PINDRA_EXECUTABLE), {});
        ASSERT_TRUE(app->waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(u"com.pindra.app"_s).value(); },
            waitMs))
            << "Pindra never took its name on the session bus";
        // The dashboard opens at start and closes the panels: the tests begin
        // once it is there.
        const test::SwayIpc sway;
        ASSERT_TRUE(QTest::qWaitFor([&] { return sway.window(u"Pindra"_s).has_value(); }, waitMs))
            << "the dashboard did not open";
    }

    static void TearDownTestSuite()
    {
        if (app) {
            app->terminate();
            if (!app->waitForFinished(10000))
                app->kill();
            app.reset();
        }
        home.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(app && app->state() == QProcess::Running);
        ASSERT_TRUE(sway.isValid()) << "no IPC socket of the private sway";
    }

    // The hot key's binding line, as sway runs it.
    static ::testing::AssertionResult pressHotKey()
    {
        QProcess shell;
        shell.start(u"/bin/sh"_s, {u"-c"_s, compositor_bindings::command(ShortcutAction::cursorHUD)});
        if (!shell.waitForFinished(waitMs) || shell.exitCode() != 0)
            return ::testing::AssertionFailure() << "the binding's command failed: " << shell.readAll().toStdString();
        return ::testing::AssertionSuccess();
    }

    test::SwayIpc sway;
    // The seat has a keyboard, as a user's has: windows take its focus.
    VirtualKeyboardInjector keyboard;
};

// Without layer-shell (not buildable against Debian 12's Qt) the popup is an
// ordinary window of a fixed size: sway floats it, centred on the output that
// has the focus, where it keeps the keyboard until the action closes it or
// the focus moves on.
TEST_F(CursorPopupSwayTest, theDBusHotKeyActionOpensTheCursorPopupCentredOnTheActiveOutput)
{
    ASSERT_TRUE(sway.command({u"create_output"_s}));
    const auto outputs = sway.outputs();
    ASSERT_GE(outputs.size(), 2);
    // The tests after this one have the one output again (sway 1.7 cannot
    // remove one).
    const auto disableSecond = qScopeGuard([&] { sway.command({u"output"_s, outputs.last().name, u"disable"_s}); });

    for (const auto& output : {outputs.last(), outputs.first()}) {
        SCOPED_TRACE(output.name.toStdString());
        ASSERT_TRUE(sway.command({u"focus"_s, u"output"_s, output.name}));
        ASSERT_EQ(sway.focusedOutput().value_or(test::SwayIpc::Output{}).name, output.name);

        ASSERT_TRUE(pressHotKey());
        test::SwayIpc::Window popup;
        const auto shownWithTheKeyboard = [&] {
            const std::optional<test::SwayIpc::Window> found = sway.window(kPopup);
            if (found)
                popup = *found;
            return found && found->focused;
        };
        ASSERT_TRUE(QTest::qWaitFor(shownWithTheKeyboard, waitMs)) << "the cursor popup never mapped with the keyboard";
        EXPECT_EQ(popup.output, output.name);
        EXPECT_TRUE(output.rect.contains(popup.rect))
            << "the popup " << popup.rect.x() << "," << popup.rect.y() << " " << popup.rect.width() << "x"
            << popup.rect.height() << " is not whole on the output";
        EXPECT_LE((popup.rect.center() - output.rect.center()).manhattanLength(), 2) << "not centred";
        EXPECT_LT(popup.rect.width(), output.rect.width()) << "stretched over the output";

        // It does not close by itself.
        QTest::qWait(500);
        ASSERT_TRUE(shownWithTheKeyboard()) << "the popup closed or lost the keyboard by itself";

        if (output.name == outputs.last().name) {
            ASSERT_TRUE(pressHotKey());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !sway.window(kPopup); }, waitMs))
                << "the action did not close the cursor popup";
        } else {
            ASSERT_TRUE(sway.command({u"focus"_s, u"output"_s, outputs.last().name}));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !sway.window(kPopup); }, waitMs))
                << "the cursor popup stayed open when the focus moved on";
        }
    }
}

// Wayland windows cannot be made see-through as a whole: the panels do not
// ask (Qt would warn at each step of each fade).
TEST_F(CursorPopupSwayTest, thePanelsAskNoWindowOpacityOfWayland)
{
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pressHotKey());
        ASSERT_TRUE(QTest::qWaitFor([&] { return sway.window(kPopup).has_value() == (i == 0); }, waitMs));
    }
    QTest::qWait(500);
    EXPECT_FALSE(log.contains("window opacity")) << log.toStdString();
}

// The shelf's card lies inside its window with room beside it: there the
// screen behind shows through unchanged. A shadow the window cut off would
// show as a grey band.
TEST_F(CursorPopupSwayTest, besideTheShelfTheScreenBehindShowsUnchanged)
{
    const std::optional<QImage> before = test::screenshot();
    ASSERT_TRUE(before) << "grim could not read the screen";
    const auto callShell = [](const QString& method) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            u"com.pindra.app"_s, u"/com/pindra/app/Shell"_s, u"com.pindra.app.Shell"_s, method));
        return reply.type() == QDBusMessage::ReplyMessage;
    };
    ASSERT_TRUE(callShell(u"ShowShelf"_s));
    const auto closeShelf = qScopeGuard([&] { callShell(u"ToggleShelf"_s); });
    std::optional<test::SwayIpc::Window> shelf;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shelf = sway.window(u"Pindra Paste Shelf"_s)).has_value(); }, waitMs))
        << "the shelf never mapped";
    // It has slid in.
    QTest::qWait(1000);
    const std::optional<QImage> after = test::screenshot();
    ASSERT_TRUE(after) << "grim could not read the screen";

    constexpr int side = 20;
    const QRect window = shelf->contentRect;
    for (const QRect& strip : {QRect(window.left(), window.top(), side, window.height()),
                               QRect(window.right() - side + 1, window.top(), side, window.height())}) {
        SCOPED_TRACE(strip.x());
        // The dashboard behind may redraw a few pixels as it loses the keyboard.
        EXPECT_LT(test::changedPixels(*before, *after, strip), strip.width() * strip.height() / 100);
    }
    // The shelf itself is there.
    EXPECT_GT(test::changedPixels(*before, *after, window.adjusted(side, 0, -side, 0)),
              (window.width() - 2 * side) * window.height() / 4);
}

} // namespace
} // namespace pindra
