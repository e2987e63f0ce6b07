#pragma once

#include "platform/Clock.h"
#include "platform/KeyInjector.h"

#include <QList>

#include <functional>

namespace pindra {

// Remembers every press and, given a clock, when it came.
class RecordingKeyInjector final : public KeyInjector {
public:
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Date time;

        bool operator==(const Press&) const = default;
    };

    explicit RecordingKeyInjector(const Clock* clock = nullptr)
        : m_clock(clock)
    {
    }

    bool isAvailable() const override { return available; }
    bool isReady() const override { return available && ready; }
    void dropWaiting() override { ++drops; }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) override
    {
        presses.append(Press{key, modifiers, m_clock ? m_clock->now() : Date()});
        if (onPress)
            onPress(presses.last());
    }

    // Plays the desktop refusing the presses it took.
    void refuse() { reportRefused(); }

    QList<Press> presses;
    bool available = true;
    // False plays a desktop that still asks before it lets keys through.
    bool ready = true;
    int drops = 0;
    // Runs after each press is recorded, e.g. to look at the clipboard then.
    std::function<void(const Press&)> onPress;

private:
    const Clock* m_clock;
};

} // namespace pindra
