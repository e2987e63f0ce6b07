#pragma once

#include <QObject>

namespace pindra {

// The desktop's light or dark look and its Reduce Motion setting. Main
// thread only. Reads are cheap and always current; the signals fire when the
// desktop changes a setting, so views can repaint.
class Appearance : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Appearance() override = default;

    virtual bool isDark() const = 0;
    // True when the user asked the desktop to keep animations to a minimum.
    virtual bool reduceMotion() const = 0;

    // The instance the application registered at start-up; none in tests
    // that do not set one (views then fall back to their palette).
    static Appearance* shared() { return s_shared; }
    static void setShared(Appearance* appearance) { s_shared = appearance; }

Q_SIGNALS:
    void darkChanged(bool dark);
    void reduceMotionChanged(bool reduceMotion);

private:
    static inline Appearance* s_shared = nullptr;
};

} // namespace pindra
