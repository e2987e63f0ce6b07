#pragma once

#include "platform/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pindra {

// Checks that the person at the keyboard is the account's owner, by the
// user's own password. Main thread only.
class Authenticator {
public:
    static constexpr auto kErrorDomain = "com.pindra.authentication";
    enum ErrorCode { cancelled = 1, failed = 2, unavailable = 3 };

    virtual ~Authenticator() = default;

    // False when the password cannot be checked on this computer (no PAM
    // service to ask, for one); then every request fails at once.
    virtual bool isAvailable() const = 0;
    // Asks for the password; `reason` follows the application's name in the
    // dialog. `done` runs exactly once, on the main thread: ok when the
    // password was right, an error when it was wrong, cancelled or could not
    // be checked.
    virtual void authenticate(const QString& reason, std::function<void(Status)> done) = 0;
};

// Asks the user for the password on the main thread, saying `reason`, and
// answers once: the password, or none when the user cancelled.
using PasswordQuestion
    = std::function<void(const QString& reason, std::function<void(std::optional<QString> password)> answer)>;

// The account password checked with PAM (service "PINDRA_PAM_SERVICE", by
// default "login"); `ask` shows the application's own password dialog.
std::unique_ptr<Authenticator> makeAuthenticator(PasswordQuestion ask);

} // namespace pindra
