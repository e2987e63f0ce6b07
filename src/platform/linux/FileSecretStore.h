#pragma once

#include "platform/SecretStore.h"

#include <QString>

namespace pindra {

// Secrets in "<store folder>/secrets.json", mode 0600, for desktops without
// a keyring: {"<service>": {"<account>": "<secret as Base64>"}}.
// A file that exists but cannot be read, parsed or understood makes every
// read fail and every change refused, so that nothing in it is lost.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(const QString& storeFolder);

    Lookup read(const QString& service, const QString& account) override;
    Status store(const QString& service, const QString& account, const QByteArray& secret) override;
    Status remove(const QString& service, const QString& account) override;

    const QString& path() const { return m_path; }

private:
    QString m_folder;
    QString m_path;
};

} // namespace pindra
