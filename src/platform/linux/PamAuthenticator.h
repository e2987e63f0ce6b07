#pragma once

#include "platform/Authenticator.h"

#include <QString>

#include <mutex>

namespace pindra {

// The account password, asked for by the application's own dialog and
// checked with PAM on a worker (PAM may block, and waits a while after a
// wrong password). The password lives in memory only for the check and is
// wiped afterwards; it is never logged.
class PamAuthenticator final : public Authenticator {
public:
    // The PAM service of the configuration key "PINDRA_PAM_SERVICE". The
    // default "login" is there on every Linux system and asks exactly for the
    // account password as the console does (with its delay after a wrong
    // one); "other", the fallback of unknown services, denies everything on
    // several distributions.
    static QString configuredService();
    // The name of the account that runs this process; empty when unknown.
    static QString currentUser();

    explicit PamAuthenticator(PasswordQuestion ask, QString service = configuredService(),
                              QString user = currentUser());

    // Whether PAM starts for the service (its configuration can be read);
    // found out once, from any thread.
    bool isAvailable() const override;
    void authenticate(const QString& reason, std::function<void(Status)> done) override;

    // The blocking check of `password` for the account; `password` is wiped.
    static Status check(const QString& service, const QString& user, QByteArray& password);

private:
    PasswordQuestion m_ask;
    QString m_service;
    QString m_user;
    mutable std::once_flag m_availableOnce;
    mutable bool m_available = false;
};

} // namespace pindra
