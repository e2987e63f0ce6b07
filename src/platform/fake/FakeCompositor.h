/*
 * Holds one flag, on by default, and emits compositingChanged() only when setCompositing() alters
 * it; the value is stored first, so slots read the new state.
 */
#pragma once

#include "platform/Compositor.h"

namespace pindra {

// A desktop whose compositing the test switches.
class FakeCompositor final : public Compositor {
public:
    explicit FakeCompositor(bool compositing = true)
        : m_compositing(compositing)
    {
    }

    bool isCompositing() const override { return m_compositing; }

    void setCompositing(bool compositing)
    {
        if (compositing == m_compositing)
            return;
        m_compositing = compositing;
        Q_EMIT compositingChanged(compositing);
    }

private:
    bool m_compositing;
};

} // namespace pindra
