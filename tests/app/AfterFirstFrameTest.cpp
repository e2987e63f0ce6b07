#include "app/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace pindra {
namespace {

// Turns the event loop until `done` or 5 s.
template <typename Done> bool spinUntil(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return done();
}

void spinFor(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds)
        QCoreApplication::processEvents();
}

TEST(AfterFirstFrameTest, WorkWaitsForAMainWindowOnScreenThenRunsOnceInOrder)
{
    AfterFirstFrame later(std::chrono::seconds(60));
    QStringList ran;
    later.add([&] { ran << "first"; });
    later.add([&] { ran << "second"; });

    // A panel is not the first frame the start waits for.
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(100, 100);
    panel.show();
    spinFor(200);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_FALSE(later.isDone());

    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, QStringList({"first", "second"}));

    // Work given afterwards runs on the next turn; nothing runs twice.
    later.add([&] { ran << "late"; });
    EXPECT_EQ(ran.size(), 2);
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 3; }));
    window.hide();
    window.show();
    spinFor(100);
    EXPECT_EQ(ran, QStringList({"first", "second", "late"}));
}

// Each piece of work has a turn of its own: what the first one posts (as a
// call from the bus would be) is handled before the second runs.
TEST(AfterFirstFrameTest, EachPieceRunsOnATurnOfItsOwn)
{
    AfterFirstFrame later(std::chrono::milliseconds(10));
    QStringList ran;
    QObject context;
    later.add([&] {
        ran << "first";
        QMetaObject::invokeMethod(
            &context, [&] { ran << "posted"; }, Qt::QueuedConnection);
    });
    later.add([&] { ran << "second"; });
    later.add([&] { ran << "third"; });
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, QStringList({"first", "posted", "second", "third"}));
}

TEST(AfterFirstFrameTest, WorkRunsAnywayWhenNoWindowIsShown)
{
    AfterFirstFrame later(std::chrono::milliseconds(50));
    bool ran = false;
    later.add([&] { ran = true; });
    EXPECT_TRUE(spinUntil([&] { return ran; }));
}

// Work that slows what the user does meanwhile waits for the first frame and
// then for a time without input, hot keys or keys in a window, and runs in
// order, each on a turn of its own.
TEST(AfterFirstFrameTest, QuietWorkWaitsUntilNoInputHasComeForAWhile)
{
    constexpr int kQuietMs = 1500;
    AfterFirstFrame later(std::chrono::seconds(60), std::chrono::milliseconds(kQuietMs));
    QStringList ran;
    QObject context;
    QElapsedTimer sinceInput;
    qint64 quietWhenRun = -1;
    later.whenQuiet([&] {
        quietWhenRun = sinceInput.elapsed();
        ran << "first";
        QMetaObject::invokeMethod(
            &context, [&] { ran << "posted"; }, Qt::QueuedConnection);
    });
    later.whenQuiet([&] { ran << "second"; });
    later.add([&] { ran << "at once"; });

    // Input before the first frame does not start the quiet time.
    later.noteInput();
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList({"at once"}));

    // Hot keys, then keys typed in a window, keep it waiting.
    QElapsedTimer input;
    input.start();
    while (input.elapsed() < 2 * kQuietMs) {
        sinceInput.start();
        if (input.elapsed() < kQuietMs) {
            later.noteInput();
        } else {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(window.windowHandle(), &key);
        }
        spinFor(20);
    }
    EXPECT_EQ(ran, QStringList({"at once"}));

    ASSERT_TRUE(spinUntil([&] { return ran.size() == 4; }));
    // A coarse timer may fire a twentieth early.
    EXPECT_GE(quietWhenRun, kQuietMs * 9 / 10);
    EXPECT_EQ(ran, QStringList({"at once", "first", "posted", "second"}));

    // Given later, it waits for a quiet time of its own.
    later.noteInput();
    later.whenQuiet([&] { ran << "late"; });
    spinFor(kQuietMs / 2);
    EXPECT_EQ(ran.size(), 4);
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 5; }));
}

} // namespace
} // namespace pindra
