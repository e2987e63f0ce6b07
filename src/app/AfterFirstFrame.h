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
    explicit AfterFirstFrame(std::chrono::milliseconds latest, QObject* parent = nullptr);
    ~AfterFirstFrame() override;

    // Runs `work` then, or on the next turn of the event loop once that has
    // passed.
    void add(std::function<void()> work);
    bool isDone() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();
    void runNext();

    std::vector<std::function<void()>> m_work;
    QTimer m_latest;
    bool m_done = false;
    bool m_filtering = false;
};

} // namespace pindra
