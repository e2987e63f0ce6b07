/*
 * Checks the switch that starts the program at login, in two layers. The manager tests run against
 * a fake login item and follow how the on/off value is read at construction, changed by toggling
 * and corrected after a failure. The XDG tests use the real login item on a temporary folder,
 * where registering means writing a desktop entry, unregistering means deleting it, and the status
 * is read from that file. The quoting of the program path in the Exec line is tested separately,
 * without touching the disk.
 */
#include "shell/LaunchAtLoginManager.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/linux/XdgAutostartLoginItem.h"

#include "support/Files.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

TEST(LaunchAtLoginManagerTest, StartsFromTheLoginItemsStatus)
{
    // At construction Enabled is the one status that counts as on. An item still waiting for
    // approval starts as off, unlike one that has just been registered by toggle().
    const std::pair<LoginItemStatus, bool> cases[] = {
        {LoginItemStatus::Enabled, true},
        {LoginItemStatus::NotRegistered, false},
        {LoginItemStatus::RequiresApproval, false},
        {LoginItemStatus::NotFound, false},
    };
    for (const auto& [status, enabled] : cases) {
        FakeLoginItem item;
        item.currentStatus = status;
        EXPECT_EQ(LaunchAtLoginManager(item).isEnabled(), enabled) << int(status);
    }
}

TEST(LaunchAtLoginManagerTest, ToggleRegistersAndUnregisters)
{
    FakeLoginItem item;
    LaunchAtLoginManager manager(item);
    // Counts one change per toggle, so the two toggles below must give exactly two signals.
    QSignalSpy changed(&manager, &LaunchAtLoginManager::isEnabledChanged);

    manager.toggle();
    EXPECT_TRUE(manager.isEnabled());
    EXPECT_EQ(item.currentStatus, LoginItemStatus::Enabled);
    manager.toggle();
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_EQ(item.currentStatus, LoginItemStatus::NotRegistered);
    EXPECT_EQ(item.registerCalls, 1);
    EXPECT_EQ(item.unregisterCalls, 1);
    EXPECT_EQ(changed.count(), 2);
}

TEST(LaunchAtLoginManagerTest, RegistrationAwaitingApprovalStillCountsAsOn)
{
    FakeLoginItem item;
    // Registration succeeds but ends in a state other than Enabled. The manager must still show
    // on, because the user's request was accepted. A new manager reading this same status would
    // start as off.
    item.statusAfterRegister = LoginItemStatus::RequiresApproval;
    LaunchAtLoginManager manager(item);
    manager.toggle();
    EXPECT_TRUE(manager.isEnabled());
}

TEST(LaunchAtLoginManagerTest, FailureIsLoggedAndTheStatusReadAgain)
{
    FakeLoginItem item;
    // The manager reads Enabled here and starts as on, so the toggle below takes the unregister
    // path.
    item.currentStatus = LoginItemStatus::Enabled;
    LaunchAtLoginManager manager(item);
    // Switched off elsewhere meanwhile, and the removal fails.
    item.currentStatus = LoginItemStatus::NotRegistered;
    item.failure = Error{u"test"_s, 13, u"denied"_s};

    test::LogCapture log;
    // The call fails, so the manager cannot derive its value from the request. It asks the item
    // again and finds NotRegistered. Keeping the old value would leave it at on and fail the next
    // check.
    manager.toggle();
    EXPECT_FALSE(manager.isEnabled());
    const auto entries = log.entries(u"com.pindra.app"_s);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().message, u"Launch at login toggle failed: denied"_s);
}

// setEnabled() changes just the value that is shown, while toggle() is what reaches the login
// item. Registering from the setter would raise registerCalls above 0.
TEST(LaunchAtLoginManagerTest, WritingTheValueDoesNotRegister)
{
    FakeLoginItem item;
    LaunchAtLoginManager manager(item);
    manager.setEnabled(true);
    EXPECT_TRUE(manager.isEnabled());
    EXPECT_EQ(item.registerCalls, 0);
}

TEST(XdgAutostartLoginItemTest, DefaultFolderFollowsXdgConfigHome)
{
    const auto env = [](QHash<QString, QString> values) {
        return [values](const QString& name) -> std::optional<QString> {
            if (!values.contains(name))
                return std::nullopt;
            return values.value(name);
        };
    };
    EXPECT_EQ(XdgAutostartLoginItem::defaultFolder(
                  AppPaths(env({{u"HOME"_s, u"/home/u"_s}, {u"XDG_CONFIG_HOME"_s, u"/cfg"_s}}))),
              u"/cfg/autostart"_s);
    EXPECT_EQ(XdgAutostartLoginItem::defaultFolder(AppPaths(env({{u"HOME"_s, u"/home/u"_s}}))),
              u"/home/u/.config/autostart"_s);
}

TEST(XdgAutostartLoginItemTest, RegisteringWritesAnEntryThatStartsTheProgram)
{
    QTemporaryDir dir;
    // This folder does not exist yet, so registerItem() has to create it along with its parent.
    const QString folder = dir.path() + u"/config/autostart"_s;
    // The space in the path makes the quoting matter: unquoted, Exec would be split into the
    // program "/opt/Pindra" and an argument.
    XdgAutostartLoginItem item(folder, u"/opt/Pindra Apps/bin/pindra"_s);
    EXPECT_EQ(item.status(), LoginItemStatus::NotRegistered);

    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItemStatus::Enabled);
    const QByteArray contents = test::contentsOf(folder + u"/com.pindra.app.desktop"_s);
    EXPECT_TRUE(contents.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(contents.contains("\nType=Application\n"));
    // The surrounding newlines tie the match to one complete line, so extra text after the closing
    // quote would fail.
    EXPECT_TRUE(contents.contains("\nExec=\"/opt/Pindra Apps/bin/pindra\"\n"));

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_EQ(item.status(), LoginItemStatus::NotRegistered);
    EXPECT_FALSE(QFile::exists(folder + u"/com.pindra.app.desktop"_s));
    // Nothing to remove is no failure.
    EXPECT_TRUE(item.unregisterItem());
}

TEST(XdgAutostartLoginItemTest, ExecQuotesReservedCharacters)
{
    // Two layers of escaping add up. Quoting puts a backslash before $, `, " and \, and the string
    // format of desktop entries then doubles every backslash. So $ becomes \\$ in the file, and
    // one backslash becomes four. The C++ literals double them once more, which is why eight are
    // written for that case. A percent sign starts a field code in Exec and is written as %%.
    const std::pair<QString, QString> cases[] = {
        {u"/usr/bin/pindra"_s, u"\"/usr/bin/pindra\""_s},
        {u"/a b/p"_s, u"\"/a b/p\""_s},
        {u"/x/$HOME/p"_s, u"\"/x/\\\\$HOME/p\""_s},
        {u"/x/`id`"_s, u"\"/x/\\\\`id\\\\`\""_s},
        {u"/x/\"q\""_s, u"\"/x/\\\\\"q\\\\\"\""_s},
        {u"/x/back\\slash"_s, u"\"/x/back\\\\\\\\slash\""_s},
        {u"/x/100%u"_s, u"\"/x/100%%u\""_s},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(XdgAutostartLoginItem::execValue(path), exec) << path.toStdString();
}

TEST(XdgAutostartLoginItemTest, PathWithALineBreakIsRefused)
{
    QTemporaryDir dir;
    // Written as it is, this path would end the Exec line early and begin a second one. Escaping
    // is not tried: registering fails, and no entry file may be left behind.
    XdgAutostartLoginItem item(dir.path(), u"/tmp/x\nExec=/bin/evil"_s);
    EXPECT_FALSE(item.registerItem());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
}

TEST(XdgAutostartLoginItemTest, EntrySwitchedOffByTheUserCountsAsNotRegistered)
{
    QTemporaryDir dir;
    XdgAutostartLoginItem item(dir.path(), u"/usr/bin/pindra"_s);
    // Either key alone is enough to count as off, even though the file exists and has an Exec
    // line.
    const QByteArray bodies[] = {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"};
    for (const QByteArray& body : bodies) {
        // Each round overwrites the file under the same item, so status() has to read it again and
        // not rely on an earlier answer.
        test::writePlain(item.entryPath(), "[Desktop Entry]\nType=Application\nExec=pindra\n" + body);
        EXPECT_EQ(item.status(), LoginItemStatus::NotRegistered) << body.constData();
    }
}

TEST(XdgAutostartLoginItemTest, RunningExecutableIsCanonical)
{
    const QString path = XdgAutostartLoginItem::runningExecutable();
    EXPECT_TRUE(path.startsWith(u'/'));
    // A path equal to its own canonical form has no symbolic links or ".." left in it.
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(), path);
}

} // namespace
} // namespace pindra
