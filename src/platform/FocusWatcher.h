#pragma once

#include <QObject>

#include <memory>

namespace pindra {

// Follows the element that has the keyboard focus anywhere on the desktop,
// as far as the accessibility service reports it, to tell when a password
// field has it. A toolkit without accessibility (or a terminal's password
// prompt, which is plain text to the service) is never seen as one. Main
// thread only.
class FocusWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FocusWatcher() override = default;

    // Begins following the focus; false when the service does not answer.
    // Starting twice does nothing.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Whether the focused element is a password field, with every focus
    // change reported so far taken into account.
    virtual bool isPasswordFieldFocused() = 0;

Q_SIGNALS:
    void passwordFieldFocusChanged(bool focused);
};

// AT-SPI 2 on the session's accessibility bus.
std::unique_ptr<FocusWatcher> makeFocusWatcher();

} // namespace pindra
