#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace pindra {

// Secrets of this user (encryption keys), by service and account. A look-up
// tells "not found" apart from "could not look": callers must never replace
// or delete a secret because a look-up failed. A secret that exists but is
// locked is "could not look" (Failed), never "not found". No operation waits
// for the user: where the store must be unlocked it asks in the background,
// fails for now, and reports through the unlock handler once done.
class SecretStore {
public:
    enum class LookupStatus { Found, NotFound, Failed };
    struct Lookup {
        LookupStatus status = LookupStatus::NotFound;
        QByteArray secret; // when Found
        QString errorMessage; // when Failed
    };

    virtual ~SecretStore() = default;

    virtual Lookup read(const QString& service, const QString& account) = 0;
    // Adds or replaces the secret.
    virtual Status store(const QString& service, const QString& account, const QByteArray& secret) = 0;
    // Adds the secret only where none exists: succeeds without a change when
    // the same secret is there already, and fails, touching nothing, when a
    // different or a locked one is.
    virtual Status add(const QString& service, const QString& account, const QByteArray& secret);
    // Succeeds when the secret was removed or did not exist.
    virtual Status remove(const QString& service, const QString& account) = 0;

    // Called, on any thread, when secrets that could not be reached may be
    // reachable now (the user unlocked the keyring when asked). Stores that
    // never lock do not call it.
    virtual void setUnlockHandler(std::function<void()> handler) { (void)handler; }
};

// The store the configuration asks for: the keyring (Secret Service), or with
// PINDRA_SECRET_STORE=file a "secrets.json" file in `storeFolder`.
std::unique_ptr<SecretStore> makeSecretStore(const QString& storeFolder);

} // namespace pindra
