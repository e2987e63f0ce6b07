#pragma once

#include <QString>

#include <functional>

namespace pindra {

// When the display connection breaks (the Wayland compositor or the X
// server gone, as at a logout or a crash) Qt and Xlib end the process at
// once, past the quit that writes the stores. While one of these lives,
// `flush` runs first: once, on the main thread.
class DisplayLossFlush {
public:
    explicit DisplayLossFlush(std::function<void()> flush);
    ~DisplayLossFlush();
    DisplayLossFlush(const DisplayLossFlush&) = delete;
    DisplayLossFlush& operator=(const DisplayLossFlush&) = delete;

    // Qt's last words before it ends the process over a lost connection.
    static bool isDisplayLossMessage(const QString& message);
    // Runs the flush of the living instance, if any and not yet run; from
    // another thread it waits for the main thread a few seconds at most.
    static void flushNow();
};

} // namespace pindra
