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

TEST(DesktopNotificationTest, NoServerIsToldSoTheNoticeShowsElsewhere)
{
    bool failed = false;
    notifyDesktop(QDBusConnection::sessionBus(), u"Press Ctrl+V to paste"_s, [&] { failed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed; }, 5000));
}

} // namespace
} // namespace pindra
