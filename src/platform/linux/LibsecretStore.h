#pragma once

#include "platform/SecretStore.h"

namespace pindra {

// Secrets in the desktop keyring through the Secret Service (libsecret),
// as items of the schema "com.pindra.app.Secret" with the attributes
// "service" and "account", in the default collection. A locked keyring is
// asked to unlock (the desktop may prompt); when it stays locked, or the
// service cannot be reached, a read fails rather than reporting "not found".
// The calls block until the keyring answers.
class LibsecretStore final : public SecretStore {
public:
    Lookup read(const QString& service, const QString& account) override;
    Status store(const QString& service, const QString& account, const QByteArray& secret) override;
    Status remove(const QString& service, const QString& account) override;
};

} // namespace pindra
