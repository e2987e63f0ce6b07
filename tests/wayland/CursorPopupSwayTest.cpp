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
#include <cstdlib>
#include <functional>
#include <memory>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int popupWaitMs = 20000;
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
        // As a sway session has it: Pindra places its windows through it.
        environment.insert(u"SWAYSOCK"_s, test::SwayIpc().socketPath());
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
            popupWaitMs))
            << "Pindra never took its name on the session bus";
        // The dashboard opens at start and closes the panels: the tests begin
        // once it is there.
        const test::SwayIpc sway;
        ASSERT_TRUE(QTest::qWaitFor([&] { return sway.window(u"Pindra"_s).has_value(); }, popupWaitMs))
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
    static ::testing::AssertionResult pressHotKey(ShortcutAction action = ShortcutAction::cursorHUD)
    {
        QProcess shell;
        shell.start(u"/bin/sh"_s, {u"-c"_s, compositor_bindings::command(action)});
        if (!shell.waitForFinished(popupWaitMs) || shell.exitCode() != 0)
            return ::testing::AssertionFailure() << "the binding's command failed: " << shell.readAll().toStdString();
        return ::testing::AssertionSuccess();
    }

    test::SwayIpc sway;
    // The seat has a keyboard, as a user's has: windows take its focus.
    VirtualKeyboardInjector keyboard;
};

// Every window of Pindra's floats, each at its own size and place: the
// dashboard and the settings whole and centred on the output, not squeezed
// into a tile narrower than their least size.
TEST_F(CursorPopupSwayTest, theDashboardAndSettingsFloatWholeAtTheirOwnSizeCentred)
{
    struct Case {
        QString title;
        // The window's own size, and the room it leaves on a screen for a
        // window manager's frame.
        QSize size;
        QSize room;
    };
    const QList<test::SwayIpc::Output> outputs = sway.outputs();
    for (const Case& c : {Case{u"Pindra"_s, QSize(1100, 720), QSize(4, 36)},
                          Case{u"Pindra Settings"_s, QSize(820, 680), QSize(16, 64)}}) {
        SCOPED_TRACE(c.title.toStdString());
        if (c.title == u"Pindra Settings") {
            // Its key on the dashboard's application menu.
            ASSERT_TRUE(sway.command({uR"([title="^Pindra$"])"_s, u"focus"_s}));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return sway.window(u"Pindra"_s).value_or(test::SwayIpc::Window{}).focused; }, popupWaitMs));
            ASSERT_TRUE(keyboard.isAvailable());
            keyboard.press(Qt::Key_Comma, Qt::ControlModifier);
        }
        test::SwayIpc::Window window;
        test::SwayIpc::Output output;
        // As far as the output holds it with sway's title bar and border.
        QSize expected;
        const auto placed = [&] {
            const std::optional<test::SwayIpc::Window> found = sway.window(c.title);
            if (!found)
                return false;
            window = *found;
            for (const auto& candidate : outputs) {
                if (candidate.name == window.output)
                    output = candidate;
            }
            expected = c.size.boundedTo(output.rect.size() - c.room)
                           .boundedTo(output.rect.size() - (window.frame.size() - window.content.size()));
            // Sway may size the window before it moves it to the centre.
            return window.floating && window.content.size() == expected && output.rect.contains(window.frame)
                   && (window.frame.center() - output.rect.center()).manhattanLength() <= 2;
        };
        EXPECT_TRUE(QTest::qWaitFor(placed, popupWaitMs))
            << "floating " << window.floating << ", " << window.content.width() << "x" << window.content.height()
            << " for " << expected.width() << "x" << expected.height();
        EXPECT_TRUE(output.rect.contains(window.frame))
            << window.frame.x() << "," << window.frame.y() << " " << window.frame.width() << "x"
            << window.frame.height() << " is not whole on the output";
        EXPECT_LE((window.frame.center() - output.rect.center()).manhattanLength(), 2) << "not centred";
    }
}

// The panels open where they do on X11, on the output in use: the cursor
// popup at the caret, else (sway tells no pointer) centred on the focused
// output; the clip list at its top right; the shelf along its bottom.
TEST_F(CursorPopupSwayTest, thePanelsOpenInTheirPlacesOnTheFocusedOutput)
{
    ASSERT_TRUE(sway.command({u"create_output"_s}));
    const auto outputs = sway.outputs();
    ASSERT_GE(outputs.size(), 2);
    const auto disableSecond = qScopeGuard([&] { sway.command({u"output"_s, outputs.last().name, u"disable"_s}); });
    const test::SwayIpc::Output output = outputs.last();
    ASSERT_TRUE(sway.command({u"focus"_s, u"output"_s, output.name}));
    const QRect area = output.rect;

    struct Case {
        ShortcutAction action;
        QString title;
        std::function<QRect(const QSize& size)> frame;
    };
    const Case cases[] = {
        {ShortcutAction::cursorHUD, kPopup,
         [&](const QSize& size) {
             return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                          size.width(), size.height());
         }},
        {ShortcutAction::menuBarPopover, u"Pindra Clip List"_s,
         [&](const QSize&) { return QRect(area.x() + area.width() - 380 - 16, area.y() + 8, 380, 480); }},
        {ShortcutAction::shelf, u"Pindra Paste Shelf"_s,
         [&](const QSize&) { return QRect(area.x(), area.y() + area.height() - 280, area.width(), 280); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        ASSERT_TRUE(pressHotKey(c.action));
        test::SwayIpc::Window panel;
        const auto placed = [&] {
            const std::optional<test::SwayIpc::Window> found = sway.window(c.title);
            if (found)
                panel = *found;
            return found && found->output == output.name && found->content == c.frame(found->content.size());
        };
        EXPECT_TRUE(QTest::qWaitFor(placed, popupWaitMs))
            << "on " << panel.output.toStdString() << " at " << panel.content.x() << "," << panel.content.y() << " "
            << panel.content.width() << "x" << panel.content.height();
        EXPECT_EQ(panel.rect, panel.content) << "sway drew a border around the panel";
        ASSERT_TRUE(pressHotKey(c.action));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sway.window(c.title); }, popupWaitMs))
            << "the action did not close it";
    }
}

// Without a caret (sway tells no pointer) the popup is centred on the
// output that has the focus, where it keeps the keyboard until the action
// closes it or the focus moves on.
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
        ASSERT_TRUE(QTest::qWaitFor(shownWithTheKeyboard, popupWaitMs))
            << "the cursor popup never mapped with the keyboard";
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
            EXPECT_TRUE(QTest::qWaitFor([&] { return !sway.window(kPopup); }, popupWaitMs))
                << "the action did not close the cursor popup";
        } else {
            ASSERT_TRUE(sway.command({u"focus"_s, u"output"_s, outputs.last().name}));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !sway.window(kPopup); }, popupWaitMs))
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return sway.window(kPopup).has_value() == (i == 0); }, popupWaitMs));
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
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (shelf = sway.window(u"Pindra Paste Shelf"_s)).has_value(); }, popupWaitMs))
        << "the shelf never mapped";
    // It has slid in, and been moved to its place where the compositor
    // allows that: read where it lies now.
    QTest::qWait(1000);
    const std::optional<QImage> after = test::screenshot();
    ASSERT_TRUE(after) << "grim could not read the screen";
    shelf = sway.window(u"Pindra Paste Shelf"_s);
    ASSERT_TRUE(shelf.has_value()) << "the shelf closed by itself";

    constexpr int side = 20;
    const QRect window = shelf->content;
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
