/*
 * Holds two flags in memory and emits the matching signal when a setter changes one; the
 * constructor sets the starting values silently.
 */
#pragma once

#include "platform/Appearance.h"

namespace pindra {

// An appearance the test switches by hand; switching signals like the real one.
class FakeAppearance final : public Appearance {
public:
    explicit FakeAppearance(bool dark = false, bool reduceMotion = false)
        : m_dark(dark)
        , m_reduceMotion(reduceMotion)
    {
    }

    bool isDark() const override { return m_dark; }
    bool reduceMotion() const override { return m_reduceMotion; }

    void setDark(bool dark)
    {
        if (dark == m_dark)
            return;
        // Stored before the signal, so a slot that calls isDark() already reads the new value.
        m_dark = dark;
        Q_EMIT darkChanged(dark);
    }
    void setReduceMotion(bool reduce)
    {
        if (reduce == m_reduceMotion)
            return;
        m_reduceMotion = reduce;
        Q_EMIT reduceMotionChanged(reduce);
    }

private:
    bool m_dark;
    bool m_reduceMotion;
};

} // namespace pindra
