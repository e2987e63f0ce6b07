#pragma once

#include "platform/SecretStore.h"

#include <memory>

namespace pindra {

// Secrets in the desktop keyring through the Secret Service (libsecret).
// Items are found by their "service" and "account" attributes alone, in any
// collection and whatever their lock state (the schema name is not matched:
// the service does not match it on locked items); new ones are made with
// the schema "com.pindra.app.Secret" in the default collection.
//
// No call waits for the user. Where an item or the default collection is
// locked (or there is none yet), the call fails at once as "locked" and a
// thread of the store's own asks the Secret Service to unlock (or create)
// it, which may show a prompt; when that ends the unlock handler runs. A
// prompt the user dismissed is not shown again in this process: a keyring
// unlocked some other way is still found by the next call.
class LibsecretStore final : public SecretStore {
public:
    LibsecretStore();
    ~LibsecretStore() override;

    Lookup read(const QString& service, const QString& account) override;
    Status store(const QString& service, const QString& account, const QByteArray& secret) override;
    Status add(const QString& service, const QString& account, const QByteArray& secret) override;
    Status remove(const QString& service, const QString& account) override;
    void setUnlockHandler(std::function<void()> handler) override;

    // Whether a prompt is being waited for (for tests).
    bool isAskingTheUser() const;

    // Every item of a service and account, as one search found them.
    struct Search;

private:
    Result<Search> searchUnlocked(const QString& service, const QString& account);
    Status put(const QString& service, const QString& account, const QByteArray& secret, bool replace);

    struct Prompter;
    std::shared_ptr<Prompter> m_prompter;
};

} // namespace pindra
