/*
 * Checks what appLog(), logInfo() and logError() hand to Qt's logging. Each write happens while a
 * LogCapture exists, and the entries it holds for the application's category are compared by
 * count, type and exact text.
 */
#include "platform/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

// Has to stay equal to the category name checked in the first test, or the captures below would be
// searched for a category nothing writes to.
const QString kCategory = QStringLiteral("com.pindra.app");

TEST(LogTest, CategoryIsTheApplicationsAndInfoIsOnByDefault)
{
    EXPECT_STREQ(appLog().categoryName(), "com.pindra.app");
    EXPECT_TRUE(appLog().isInfoEnabled());
    EXPECT_TRUE(appLog().isCriticalEnabled());
}

TEST(LogTest, InfoWritesTheMessageAlone)
{
    test::LogCapture capture;
    // A "%" and a trailing blank come through as written.
    logInfo(QStringLiteral("Loaded 12 clips (100%s) "));

    const auto entries = capture.entries(kCategory);
    // Stops the test here when nothing was captured, because entries[0] is read next.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].type, QtInfoMsg);
    EXPECT_EQ(entries[0].message, QStringLiteral("Loaded 12 clips (100%s) "));
}

TEST(LogTest, ErrorJoinsMessageAndDescription)
{
    struct Case {
        const char* name;
        std::function<void()> write;
        QString expected;
    };
    // Of an Error only the description reaches the text: neither "io" nor 28 is in the expected
    // line.
    const Error diskFull{QStringLiteral("io"), 28, QStringLiteral("No space left on device")};
    // An empty description still gets the separator, so its line ends in a colon and a blank.
    const Error silent{QStringLiteral("io"), 5, QString()};
    const std::vector<Case> cases = {
        {"with error", [&] { logError(QStringLiteral("Could not save history"), diskFull); },
         QStringLiteral("Could not save history: No space left on device")},
        {"error with empty description", [&] { logError(QStringLiteral("Could not save history"), silent); },
         QStringLiteral("Could not save history: ")},
        {"without error", [] { logError(QStringLiteral("BACKEND_URL is not configured")); },
         QStringLiteral("BACKEND_URL is not configured")},
        {"description text", [] { logError(QStringLiteral("Hot key failed"), QStringLiteral("grab refused")); },
         QStringLiteral("Hot key failed: grab refused")},
        {"empty description text", [] { logError(QStringLiteral("Hot key failed"), QString()); },
         QStringLiteral("Hot key failed: ")},
        // The message is an argument, never a format.
        {"percent and non-ASCII", [] { logError(QStringLiteral("100% %s ✓ größer"), QStringLiteral("%d ✗")); },
         QStringLiteral("100% %s ✓ größer: %d ✗")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the earlier cases' entries out of the count of one.
        test::LogCapture capture;
        c.write();
        const auto entries = capture.entries(kCategory);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].type, QtCriticalMsg);
        EXPECT_EQ(entries[0].message, c.expected);
    }
}

} // namespace
} // namespace pindra
