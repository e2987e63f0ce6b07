#include "platform/SecretStore.h"

#include "platform/Config.h"
#include "platform/linux/FileSecretStore.h"
#include "platform/linux/LibsecretStore.h"

namespace pindra {

std::unique_ptr<SecretStore> makeSecretStore(const QString& storeFolder)
{
    if (configValue(QStringLiteral("PINDRA_SECRET_STORE")) == QLatin1String("file"))
        return std::make_unique<FileSecretStore>(storeFolder);
    return std::make_unique<LibsecretStore>();
}

} // namespace pindra
