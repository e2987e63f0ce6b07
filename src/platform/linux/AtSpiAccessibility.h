#pragma once

#include "platform/Accessibility.h"
#include "platform/FocusWatcher.h"

#include <QTimer>

#include <future>

#include <optional>

namespace pindra {

// AT-SPI 2 through libatspi. The library keeps global state and is not
// thread-safe, so every call holds one process-wide lock and runs on a main
// context of its own that Qt's event loop never dispatches.
class AtSpiAccessibility final : public Accessibility {
public:
    bool isTrusted() const override;
    AccessibleElementPtr application(qint64 processID, double timeoutSeconds) override;
};

// Focus changes from the accessibility bus: toolkits announce them only to
// registered listeners, so the watcher registers one and reads the events
// on the library's own main context, under its lock, a few times a second
// and before every answer.
class AtSpiFocusWatcher final : public FocusWatcher {
    Q_OBJECT
public:
    explicit AtSpiFocusWatcher(QObject* parent = nullptr);
    ~AtSpiFocusWatcher() override;

    bool start() override;
    void stop() override;
    // Also while its listener is being registered.
    bool isRunning() const override { return m_listener != nullptr || m_registration.valid(); }
    bool isPasswordFieldFocused() override;

    // Called by the library's event callback, under its lock.
    void focusChanged(void* source, bool gained);

private:
    void pump();
    // Takes the listener once registered; false while that is still going
    // on and `wait` is false.
    bool takeRegistration(bool wait);

    void* m_listener = nullptr;
    std::future<void*> m_registration;
    // The element that last gained the focus (a reference is held).
    void* m_focused = nullptr;
    bool m_password = false;
    std::optional<bool> m_changed;
    QTimer m_pumpTimer;
};

} // namespace pindra
