#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

namespace pindra {

// Start-up work that can wait until the first window is on screen: run once,
// in the order given, each on a turn of the event loop of its own, from the
// turn after a main window or dialog of this application is first exposed
// (and so painted), or after `latest` when none is shown by then.
class AfterFirstFrame : public QObject {
public:
    // How long without input work given to whenQuiet() waits by default.
    static constexpr std::chrono::milliseconds kQuiet{300};

    explicit AfterFirstFrame(std::chrono::milliseconds latest, std::chrono::milliseconds quiet = kQuiet,
                             QObject* parent = nullptr);
    ~AfterFirstFrame() override;

    // Runs `work` then, or on the next turn of the event loop once that has
    // passed.
    void add(std::function<void()> work);
    // Work that slows down what the user does meanwhile (it loads the
    // display server or every thread): run in order, each once the first
    // frame is up and no input has come for the quiet time, so that a hot
    // key pressed as soon as the window shows is not answered while it runs.
    void whenQuiet(std::function<void()> work);
    // Input this application's windows do not see: its hot keys.
    void noteInput();
    bool isDone() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();
    void runNext();
    void runNextQuiet();
    void filterEvents(bool on);

    std::vector<std::function<void()>> m_work;
    std::vector<std::function<void()>> m_quietWork;
    QTimer m_latest;
    QTimer m_quiet;
    std::chrono::milliseconds m_quietTime;
    bool m_done = false;
    bool m_filtering = false;
};

} // namespace pindra
