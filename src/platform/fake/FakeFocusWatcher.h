/*
 * Reports password field focus only between a successful start() and stop().
 */
#pragma once

#include "platform/FocusWatcher.h"

namespace pindra {

// Focus changes the test makes up.
class FakeFocusWatcher final : public FocusWatcher {
public:
    bool start() override
    {
        m_running = available;
        return m_running;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    bool isPasswordFieldFocused() override { return m_running && m_password; }

    void focusPasswordField(bool focused)
    {
        // Remembered while stopped too: after a later start(), isPasswordFieldFocused() tells it,
        // although no signal was sent.
        m_password = focused;
        if (m_running)
            Q_EMIT passwordFieldFocusChanged(focused);
    }

    bool available = true;

private:
    bool m_running = false;
    bool m_password = false;
};

} // namespace pindra
