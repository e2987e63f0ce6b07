#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pindra {

// Secrets of this user (encryption keys), by service and account. A look-up
// tells "not found" apart from "could not look": callers must never replace
// or delete a secret because a look-up failed.
class SecretStore {
public:
    enum class LookupStatus { Found, NotFound, Failed };
    struct Lookup {
        LookupStatus status = LookupStatus::NotFound;
        QByteArray secret;     // when Found
        QString errorMessage;  // when Failed
    };

    virtual ~SecretStore() = default;

    virtual Lookup read(const QString& service, const QString& account) = 0;
    // Adds or replaces the secret.
    virtual Status store(const QString& service, const QString& account, const QByteArray& secret) = 0;
    // Succeeds when the secret was removed or did not exist.
    virtual Status remove(const QString& service, const QString& account) = 0;
};

// The store the configuration asks for: the keyring (Secret Service), or with
// PINDRA_SECRET_STORE=file a "secrets.json" file in `storeFolder`.
std::unique_ptr<SecretStore> makeSecretStore(const QString& storeFolder);

} // namespace pindra
