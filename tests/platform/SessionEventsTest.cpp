#include "platform/linux/LogindSessionEvents.h"

#include <gtest/gtest.h>

#include <QTest>

namespace pindra {
namespace {

// The events themselves are tested on a private bus (tests/platform/session);
// here only that no bus means no events, and no crash.
TEST(LogindSessionEventsWithoutBusTest, SendsNothing)
{
    const QDBusConnection none(QStringLiteral("pindra-no-such-connection"));
    ASSERT_FALSE(none.isConnected());
    LogindSessionEvents events(none, none);
    QObject context;
    int received = 0;
    events.observe(&context, [&](SessionEvents::Event) { ++received; });
    QTest::qWait(20);
    EXPECT_EQ(received, 0);
    EXPECT_TRUE(events.sessionPath().isEmpty());
}

} // namespace
} // namespace pindra
