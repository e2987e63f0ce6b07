#include "platform/linux/DesktopNotification.h"

#include "support/FakeDesktopPortal.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using test::FakeDesktopPortal;

const QString kNotifications = u"org.freedesktop.Notifications"_s;

TEST(DesktopNotificationTest, ATransientNoticeGoesToTheServer)
{
    FakeDesktopPortal server(kNotifications, u"/org/freedesktop/Notifications"_s);
    server.versions.insert(kNotifications, 1);
    server.replies.insert(u"Notify"_s, {uint(7)});
    ASSERT_TRUE(server.start());
    bool failed = false;
    notifyDesktop(QDBusConnection::sessionBus(), u"Press Ctrl+V to paste"_s, [&] { failed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.callsOf(u"Notify"_s).isEmpty(); }, 5000));
    const QVariantList arguments = server.callsOf(u"Notify"_s).first().arguments;
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[3].toString(), u"Press Ctrl+V to paste"_s);
    EXPECT_TRUE(arguments[6].toMap().value(u"transient"_s).toBool());
    EXPECT_GT(arguments[7].toInt(), 0);
    QTest::qWait(100);
    EXPECT_FALSE(failed);
}

// A notice that must stay (capture paused with no end) never expires by
// itself and is closed by the id the server gave it.
TEST(DesktopNotificationTest, ALastingNoticeStaysUntilClosed)
{
    FakeDesktopPortal server(kNotifications, u"/org/freedesktop/Notifications"_s);
    server.versions.insert(kNotifications, 1);
    server.replies.insert(u"Notify"_s, {uint(9)});
    ASSERT_TRUE(server.start());
    std::optional<uint> shown;
    notifyDesktopUntilClosed(QDBusConnection::sessionBus(), u"Capture paused until you resume it."_s,
                             [&](uint id) { shown = id; }, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 5000));
    EXPECT_EQ(*shown, 9u);
    const QVariantList arguments = server.callsOf(u"Notify"_s).first().arguments;
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_FALSE(arguments[6].toMap().value(u"transient"_s).toBool());
    EXPECT_TRUE(arguments[6].toMap().value(u"resident"_s).toBool());
    EXPECT_EQ(arguments[7].toInt(), 0);
    closeDesktopNotification(QDBusConnection::sessionBus(), *shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.callsOf(u"CloseNotification"_s).isEmpty(); }, 5000));
    EXPECT_EQ(server.callsOf(u"CloseNotification"_s).first().arguments.value(0).toUInt(), 9u);
}

// One lasting notice at a time: a new one replaces it, and one withdrawn
// before the server answered is closed once it does.
TEST(DesktopNotificationTest, ALastingNoticeIsWithdrawnOrReplacedWhateverTheTiming)
{
    FakeDesktopPortal server(kNotifications, u"/org/freedesktop/Notifications"_s);
    server.versions.insert(kNotifications, 1);
    server.replies.insert(u"Notify"_s, {uint(11)});
    ASSERT_TRUE(server.start());
    const auto closed = [&] { return server.callsOf(u"CloseNotification"_s).size(); };
    LastingDesktopNotice notice(QDBusConnection::sessionBus());

    // Withdrawn at once, before the server's answer came back.
    notice.show(u"Pindra can't save your clips"_s, {});
    notice.withdraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed() == 1; }, 5000));
    EXPECT_EQ(server.callsOf(u"CloseNotification"_s).first().arguments.value(0).toUInt(), 11u);

    // Shown, then replaced: the first is closed; a copy withdraws the second.
    notice.show(u"first"_s, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.callsOf(u"Notify"_s).size() == 2; }, 5000));
    QTest::qWait(100);
    notice.show(u"second"_s, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.callsOf(u"Notify"_s).size() == 3; }, 5000));
    QTest::qWait(100);
    LastingDesktopNotice copy = notice;
    copy.withdraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed() == 3; }, 5000));
    // Nothing is left to close.
    notice.withdraw();
    QTest::qWait(200);
    EXPECT_EQ(closed(), 3);
}

// Where no server answers, a notice withdrawn meanwhile is not shown
// elsewhere either.
TEST(DesktopNotificationTest, ALastingNoticeWithdrawnBeforeNoServerAnsweredIsNotShownElsewhere)
{
    LastingDesktopNotice notice(QDBusConnection::sessionBus());
    int failed = 0;
    notice.show(u"Capture paused until you resume it."_s, [&] { ++failed; });
    notice.withdraw();
    notice.show(u"Capture paused until you resume it."_s, [&] { ++failed; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed > 0; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(failed, 1);
}

TEST(DesktopNotificationTest, NoServerIsToldSoTheNoticeShowsElsewhere)
{
    bool failed = false;
    notifyDesktop(QDBusConnection::sessionBus(), u"Press Ctrl+V to paste"_s, [&] { failed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed; }, 5000));
}

} // namespace
} // namespace pindra
