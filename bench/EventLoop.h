#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace pindra::bench {

// Runs the event loop until `done` holds (or ten seconds have passed),
// looking every `checkMs`.
template <typename Done> void runEventLoopUntil(Done done, int checkMs = 2)
{
    constexpr qint64 giveUpMs = 10000;
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer check;
    check.setInterval(checkMs);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || waited.elapsed() > giveUpMs)
            loop.quit();
    });
    check.start();
    if (!done())
        loop.exec();
}

// The longest time the main thread stays away from its event loop while
// `work` runs and then until `done` holds, in milliseconds.
template <typename Work, typename Done> qint64 longestBlock(Work work, Done done)
{
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    ticker.start();
    sinceTick.start();
    QElapsedTimer call;
    call.start();
    work();
    longest = std::max(longest, call.elapsed());
    runEventLoopUntil(done);
    return std::max(longest, sinceTick.elapsed());
}

} // namespace pindra::bench
