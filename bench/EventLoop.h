#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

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

} // namespace pindra::bench
