#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace pindra {

// The moments after which whoever sits at the computer may no longer be its
// owner. Main thread only.
class SessionEvents {
public:
    enum class Event { screenLocked, displaysAsleep, sessionSwitchedAway };

    virtual ~SessionEvents() = default;
    // `handler` runs on the main thread for every event from now on, until
    // `context` is destroyed.
    virtual void observe(QObject* context, std::function<void(Event)> handler) = 0;
};

// logind on the system bus and the screen saver on the session bus.
std::unique_ptr<SessionEvents> makeSessionEvents();

} // namespace pindra
