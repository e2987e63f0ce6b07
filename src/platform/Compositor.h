#pragma once

#include <QObject>

#include <memory>

namespace pindra {

// Whether a compositing manager draws the desktop. Without one, see-through
// pixels of a window show as black, so panels then draw no shadow and an
// opaque background. Main thread only.
class Compositor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Compositor() override = default;

    virtual bool isCompositing() const = 0;

    // The instance the application registered at start-up; without one,
    // windows draw as on a compositing desktop.
    static Compositor* shared() { return s_shared; }
    static void setShared(Compositor* compositor) { s_shared = compositor; }
    static bool sharedIsCompositing() { return !s_shared || s_shared->isCompositing(); }

Q_SIGNALS:
    // A compositing manager started or stopped.
    void compositingChanged(bool compositing);

private:
    static inline Compositor* s_shared = nullptr;
};

// The X11 desktop of $DISPLAY: compositing while some client owns the
// "_NET_WM_CM_S<screen>" selection, watched through XFixes. On other
// platforms (offscreen, Wayland) it always composites.
std::unique_ptr<Compositor> makeCompositor();

} // namespace pindra
