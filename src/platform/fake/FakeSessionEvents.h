/*
 * Keeps handlers in the order of observe() and calls them directly from send(), so they have run
 * when it returns.
 */
#pragma once

#include "platform/SessionEvents.h"

#include <QList>
#include <QPointer>

#include <utility>

namespace pindra {

// Sends the session events when the test says so.
class FakeSessionEvents final : public SessionEvents {
public:
    void observe(QObject* context, std::function<void(Event)> handler) override
    {
        m_observers.append({QPointer<QObject>(context), std::move(handler)});
    }

    void send(Event event)
    {
        for (const auto& [context, handler] : std::as_const(m_observers)) {
            // The QPointer becomes null once its context is destroyed, which silences that
            // handler.
            if (context)
                handler(event);
        }
    }

private:
    QList<std::pair<QPointer<QObject>, std::function<void(Event)>>> m_observers;
};

} // namespace pindra
