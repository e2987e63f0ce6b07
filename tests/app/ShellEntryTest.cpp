/*
 * Checks how the program is started and how its keys are read: the argument that selects the
 * bridge, the dashboard titles used as lookup keys, the Ctrl keys that edit text, and the lock and
 * bus call that keep a single instance running. The first tests compare tables of input and
 * result. The lock test depends on object lifetime, as destroying the holder frees the lock. The
 * last test starts its own bus daemon and needs two threads, one that blocks in the call and one
 * that runs the event loop to answer it.
 */
#include "app/AppBusService.h"
#include "app/BridgeMode.h"
#include "app/EditShortcutMonitor.h"
#include "app/SingleInstance.h"
#include "dashboard/DashboardCategory.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUuid>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

// The flag counts as a whole argument and may follow others, as in "-v --mcp". A value, another
// case, a single dash or a leading space makes it a different argument.
TEST(BridgeModeTest, OnlyAnExactArgumentChoosesTheBridge)
{
    const QList<std::pair<QStringList, bool>> cases{
        {{"/usr/bin/pindra", "--mcp"}, true},   {{"/usr/bin/pindra", "-v", "--mcp"}, true},
        {{"/usr/bin/pindra"}, false},           {{"/usr/bin/pindra", "--mcp=1"}, false},
        {{"/usr/bin/pindra", "--MCP"}, false},  {{"/usr/bin/pindra", "-mcp"}, false},
        {{"/usr/bin/pindra", " --mcp"}, false},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(isBridgeMode(arguments), expected) << arguments.join(' ').toStdString();
}

// The lookup is case-sensitive and takes the title, not the enumerator's name: "All Clips" is
// found, while "all" and "all clips" are not. The two can differ entirely, as with pasteRules,
// whose title is "App Rules".
TEST(DashboardCategoryTest, TitlesAreTheRawValues)
{
    EXPECT_EQ(dashboardCategoryFromRawValue("All Clips"), DashboardCategory::all);
    EXPECT_EQ(dashboardCategoryFromRawValue("App Rules"), DashboardCategory::pasteRules);
    for (const char* raw : {"all", "all clips", ""})
        EXPECT_FALSE(dashboardCategoryFromRawValue(raw).has_value()) << raw;
    for (DashboardCategory category : allDashboardCategories)
        EXPECT_EQ(dashboardCategoryFromRawValue(rawValue(category)), category);
    EXPECT_EQ(rawValue(DashboardCategory::stats), "Analytics");
    EXPECT_EQ(icon(DashboardCategory::code), "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(icon(DashboardCategory::settings), "gearshape");
}

TEST(EditShortcutMonitorTest, ControlKeysMapToTheTextActions)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // Null where the keys must give no action.
        const char* expected;
    };
    const QList<Case> cases{
        {Qt::Key_X, Qt::ControlModifier, "cut"},
        {Qt::Key_C, Qt::ControlModifier, "copy"},
        {Qt::Key_V, Qt::ControlModifier, "paste"},
        {Qt::Key_A, Qt::ControlModifier, "selectAll"},
        {Qt::Key_Z, Qt::ControlModifier, "undo"},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "redo"},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, nullptr},
        {Qt::Key_C, Qt::ControlModifier | Qt::MetaModifier, nullptr},
        {Qt::Key_C, Qt::NoModifier, nullptr},
        {Qt::Key_B, Qt::ControlModifier, nullptr},
    };
    for (const Case& c : cases) {
        // The modifiers must match as a set: Shift turns Ctrl+Z into redo, but Ctrl+Shift+C gives
        // nothing rather than falling back to copy.
        const auto action = EditShortcutMonitor::editActionFor(c.key, c.modifiers);
        if (c.expected)
            EXPECT_STREQ(action.value_or(""), c.expected);
        else
            EXPECT_FALSE(action.has_value());
    }
}

// The result tells whether the widget took the action. "selectAll" is used on the two editors
// because its effect can be read back from the widget; the label has to report false.
TEST(EditShortcutMonitorTest, ActionsReachTextFieldsOnly)
{
    QTextEdit editor;
    editor.setPlainText("hello");
    EXPECT_TRUE(EditShortcutMonitor::perform(&editor, "selectAll"));
    EXPECT_EQ(editor.textCursor().selectedText(), "hello");
    QLineEdit field("abc");
    EXPECT_TRUE(EditShortcutMonitor::perform(&field, "selectAll"));
    EXPECT_EQ(field.selectedText(), "abc");
    QLabel label("x");
    EXPECT_FALSE(EditShortcutMonitor::perform(&label, "copy"));
}

TEST(SingleInstanceTest, ASecondClaimFindsTheLockHeld)
{
    QTemporaryDir dir;
    // The folders config/Pindra do not exist yet, so taking the lock has to create them.
    const QString path = dir.filePath("config/Pindra/instance.lock");
    auto first = std::make_unique<SingleInstance>(path);
    EXPECT_EQ(first->claim(), SingleInstance::Claim::acquired);
    SingleInstance second(path);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::heldByOther);
    // Destroying the holder releases the lock. The second object, which failed to get it, is still
    // alive here and must not stand in the third one's way.
    first.reset();
    SingleInstance third(path);
    EXPECT_EQ(third.claim(), SingleInstance::Claim::acquired);

    // No folder can be made under /proc, whoever runs the test. That must be told apart from a
    // lock held by another instance.
    SingleInstance unwritable("/proc/pindra-test/instance.lock");
    EXPECT_EQ(unwritable.claim(), SingleInstance::Claim::unavailable);
}

// The running application on a private bus; a second start asks it to reopen.
TEST(SingleInstanceTest, ASecondStartHandsOverOnTheBus)
{
    QProcess daemon;
    daemon.start("dbus-daemon", {"--config-file=" PINDRA_TEST_BUS_CONFIG, "--nofork", "--print-address"});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(daemon.waitForReadyRead(10000));
    // The daemon prints its address as one line; the line break has to go before the text can
    // serve as an address.
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // Qt keeps bus connections by name for the whole process, so a fresh suffix keeps these apart
    // from others.
    const QString suffix = QUuid::createUuid().toString();
    {
        QDBusConnection server = QDBusConnection::connectToBus(address, "server" + suffix);
        QDBusConnection client = QDBusConnection::connectToBus(address, "client" + suffix);
        ASSERT_TRUE(server.isConnected());

        // Nobody owns the name yet.
        EXPECT_FALSE(SingleInstance::askRunningInstanceToReopen(client, 2000));

        NotificationCenter notifications;
        // Answers no to whatever it is asked. The reopening below still has to happen, so it
        // cannot depend on a yes from here.
        class Refusing final : public IntentConfirmation {
        public:
            void confirm(const QString&, std::function<void(bool)> done) override { done(false); }
        } confirmation;
        AppBusService service(notifications, confirmation);
        int reopened = 0;
        service.setReopenHandler([&] { ++reopened; });
        ASSERT_TRUE(service.registerOn(server));

        // The call blocks this thread, so the answer comes from a helper
        // thread's connection while this one serves the object.
        std::atomic<bool> answered = false;
        std::atomic<bool> done = false;
        std::thread caller([&] {
            QDBusConnection other = QDBusConnection::connectToBus(address, "caller" + suffix);
            answered = SingleInstance::askRunningInstanceToReopen(other, 5000);
            QDBusConnection::disconnectFromBus("caller" + suffix);
            done = true;
        });
        QElapsedTimer waited;
        waited.start();
        // The limit is twice the 5000 ms that the call may take, so an unanswered call ends by its
        // own timeout and join() does not hang.
        while (!done && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        caller.join();
        EXPECT_EQ(reopened, 1);
        EXPECT_TRUE(answered);
    }
    // A connection stays open while a QDBusConnection object still refers to it; the block above
    // has ended, so server and client are gone by now.
    QDBusConnection::disconnectFromBus("server" + suffix);
    QDBusConnection::disconnectFromBus("client" + suffix);
    daemon.kill();
    daemon.waitForFinished();
}

} // namespace
