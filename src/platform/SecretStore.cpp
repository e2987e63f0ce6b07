/*
 * Builds the non-overwriting add() on the virtual read() and store(), and picks the store
 * implementation from the configuration.
 */
#include "platform/SecretStore.h"

#include "platform/Config.h"
#include "platform/linux/FileSecretStore.h"
#include "platform/linux/LibsecretStore.h"

namespace pindra {

Status SecretStore::add(const QString& service, const QString& account, const QByteArray& secret)
{
    const Lookup existing = read(service, account);
    switch (existing.status) {
    case LookupStatus::NotFound:
        return store(service, account, secret);
    case LookupStatus::Found:
        if (existing.secret == secret)
            return {};
        return Error{QStringLiteral("com.pindra.secrets"), 1,
                     QStringLiteral("A different secret is already stored for %1.").arg(service)};
    // A failed look-up must not reach store(), which could replace a secret that is merely locked.
    // It becomes error 2, apart from error 1 for a different secret.
    case LookupStatus::Failed:
        break;
    }
    return Error{QStringLiteral("com.pindra.secrets"), 2, existing.errorMessage};
}

std::unique_ptr<SecretStore> makeSecretStore(const QString& storeFolder)
{
    if (configValue(QStringLiteral("PINDRA_SECRET_STORE")) == QLatin1String("file"))
        return std::make_unique<FileSecretStore>(storeFolder);
    return std::make_unique<LibsecretStore>();
}

} // namespace pindra
