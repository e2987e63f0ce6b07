#pragma once

#include "platform/SecretStore.h"

#include <QMap>
#include <QPair>
#include <QStringList>

#include <functional>
#include <optional>

namespace pindra {

// Secrets in memory. Each operation can be made to fail, and every call is
// logged as "read <service>/<account>", "store ...", "add ..." or
// "remove ...", so a test can check what a caller touched (and that it
// touched nothing after a failed read). A secret can be locked: like the
// Secret Service, it is then found but cannot be read, replaced or removed,
// and each such call asks for an unlock (counted), which the test grants or
// refuses.
class FakeSecretStore : public SecretStore {
public:
    Lookup read(const QString& service, const QString& account) override
    {
        m_calls.append(callName(QStringLiteral("read"), service, account));
        if (failReads)
            return {LookupStatus::Failed, {}, QStringLiteral("The keyring is locked.")};
        const auto found = m_secrets.constFind({service, account});
        if (found == m_secrets.cend())
            return {LookupStatus::NotFound, {}, {}};
        if (isLocked(service, account)) {
            ++unlockRequests;
            return {LookupStatus::Failed, {}, QStringLiteral("The keyring is locked.")};
        }
        return {LookupStatus::Found, *found, {}};
    }

    Status add(const QString& service, const QString& account, const QByteArray& secret) override
    {
        return put(QStringLiteral("add"), service, account, secret, false);
    }

    Status store(const QString& service, const QString& account, const QByteArray& secret) override
    {
        return put(QStringLiteral("store"), service, account, secret, true);
    }

    Status remove(const QString& service, const QString& account) override
    {
        m_calls.append(callName(QStringLiteral("remove"), service, account));
        if (failRemoves)
            return Error{QStringLiteral("com.pindra.test"), 2, QStringLiteral("Removing the secret failed.")};
        if (Status locked = refuseLocked(service, account); !locked)
            return locked;
        m_secrets.remove({service, account});
        return {};
    }

    void setUnlockHandler(std::function<void()> handler) override { m_unlockHandler = std::move(handler); }

    // Locks every secret, as locking the keyring does.
    void lock() { m_locked = true; }
    // The user answered the unlock prompt: the secrets open, and the handler
    // hears of it.
    void unlock()
    {
        m_locked = false;
        if (m_unlockHandler)
            m_unlockHandler();
    }
    bool isLocked(const QString& service, const QString& account) const
    {
        return m_locked && m_secrets.contains({service, account});
    }

    // Seeds or reads a secret without logging a call.
    void put(const QString& service, const QString& account, const QByteArray& secret)
    {
        m_secrets.insert({service, account}, secret);
    }
    std::optional<QByteArray> secret(const QString& service, const QString& account) const
    {
        const auto found = m_secrets.constFind({service, account});
        if (found == m_secrets.cend())
            return std::nullopt;
        return *found;
    }
    int secretCount() const { return int(m_secrets.size()); }

    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    // How often a caller met a locked secret (each time the real store would
    // ask the user to unlock).
    int unlockRequests = 0;
    bool failReads = false;
    bool failStores = false;
    bool failRemoves = false;

private:
    static QString callName(const QString& operation, const QString& service, const QString& account)
    {
        return operation + QLatin1Char(' ') + service + QLatin1Char('/') + account;
    }

    Status refuseLocked(const QString& service, const QString& account)
    {
        if (!isLocked(service, account))
            return {};
        ++unlockRequests;
        return Error{QStringLiteral("com.pindra.test"), 3, QStringLiteral("The keyring is locked.")};
    }

    Status put(const QString& operation, const QString& service, const QString& account, const QByteArray& secret,
               bool replace)
    {
        m_calls.append(callName(operation, service, account));
        if (failStores)
            return Error{QStringLiteral("com.pindra.test"), 1, QStringLiteral("Storing the secret failed.")};
        // Nothing goes into a locked keyring either.
        if (m_locked) {
            ++unlockRequests;
            return Error{QStringLiteral("com.pindra.test"), 3, QStringLiteral("The keyring is locked.")};
        }
        const auto found = m_secrets.constFind({service, account});
        if (!replace && found != m_secrets.cend() && *found != secret)
            return Error{QStringLiteral("com.pindra.test"), 4, QStringLiteral("A different secret is stored.")};
        m_secrets.insert({service, account}, secret);
        return {};
    }

    QMap<QPair<QString, QString>, QByteArray> m_secrets;
    bool m_locked = false;
    std::function<void()> m_unlockHandler;
    QStringList m_calls;
};

} // namespace pindra
