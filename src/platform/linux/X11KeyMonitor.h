#pragma once

#include "platform/KeyMonitor.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

struct _XDisplay;
class QSocketNotifier;

namespace pindra {

// Key and mouse presses of every X client, through the RECORD extension:
// the recording runs on a connection and a thread of its own, which turns
// key codes into text with xkbcommon (the server's keymap, the keyboard
// state followed press by press, compose sequences of the user's locale)
// and hands each press to the main thread. Switches of the active window
// come from the root window's _NET_ACTIVE_WINDOW.
class X11KeyMonitor final : public KeyMonitor {
    Q_OBJECT
public:
    // `displayName` empty: $DISPLAY, and unavailable in a Wayland session.
    explicit X11KeyMonitor(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11KeyMonitor() override;

    bool isAvailable() const override { return m_available; }
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }

private:
    struct Recording;
    struct Prepared;

    // A recording's keyboard and connection, made on a thread of its own
    // ahead of the first start, which takes them if made at most this long
    // before it.
    static constexpr std::chrono::seconds kPreparedRecordingKept{30};
    static std::shared_ptr<Prepared> prepareRecording(const QByteArray& displayName);
    void prepareNextRecording();

    void readControlEvents();
    void deliver(const MonitoredKey& key, quint64 generation);

    QByteArray m_displayName;
    bool m_available = false;
    bool m_running = false;
    // Presses queued by a recording that has since stopped are dropped.
    quint64 m_generation = 0;
    _XDisplay* m_control = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    unsigned long m_activeWindowAtom = 0;
    std::unique_ptr<Recording> m_recording;
    std::future<std::shared_ptr<Prepared>> m_nextRecording;
    std::chrono::steady_clock::time_point m_preparedAt;
};

} // namespace pindra
