#pragma once

#include <QList>
#include <QObject>

#include <functional>

namespace pindra {

class Scheduler;

// How a demo's state change is shown; the views turn it into their timing.
enum class DemoMotion {
    none, // at once
    quick, // the quick ease-out, under Reduce Motion
    spring, // response 0.28 s, damping 0.82
    slowSpring, // response 0.34 s, damping 0.86
    expansionSpring, // response 0.2 s, damping 0.85
    fadeOut, // ease-out over 0.6 s
};

// One step of a demo script: wait `pause` seconds, then run `action`
// (which may be empty, for a last pause that holds the final picture).
struct DemoStep {
    double pause = 0;
    std::function<void()> action;
};
using DemoScript = QList<DemoStep>;

// Builds a script from pauses and actions in the order a demo tells them.
class DemoScriptBuilder {
public:
    void pause(double seconds) { m_pending += seconds; }
    void run(std::function<void()> action);
    // Appends each character of `text` through `append`, waiting
    // `secondsPerCharacter` after each.
    void type(const QString& text, double secondsPerCharacter, std::function<void(QChar)> append);
    DemoScript finish();

private:
    DemoScript m_steps;
    double m_pending = 0;
};

// A demo's state, its script and its end picture.
class DemoModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // One run of the animation; every run starts by resetting the state.
    virtual DemoScript script() = 0;
    // The end of the story at once, for Reduce Motion.
    virtual void applyFinalState() = 0;

Q_SIGNALS:
    void changed(DemoMotion motion);
};

// Plays a demo's script over and over on the scheduler while the demo is on
// screen, or shows its final state once under Reduce Motion. Cancelling
// mid-run lets the rest of the run happen without its pauses and starts no
// new run. Main thread only.
class DemoPlayer : public QObject {
    Q_OBJECT
public:
    DemoPlayer(DemoModel& model, Scheduler& scheduler, QObject* parent = nullptr);
    ~DemoPlayer() override;

    // Starts from the script's first step; a running loop starts over.
    void start(bool reduceMotion);
    void cancel();
    bool isRunning() const { return m_running; }
    // Runs started since the last start().
    int runCount() const { return m_runs; }

private:
    void beginRun();
    void advance();
    void stopTimer();

    DemoModel& m_model;
    Scheduler& m_scheduler;
    DemoScript m_script;
    int m_next = 0;
    int m_runs = 0;
    bool m_running = false;
    quint64 m_timer = 0;
};

} // namespace pindra
