#pragma once

#include "platform/SecretStore.h"

#include <QMap>
#include <QPair>
#include <QStringList>

#include <optional>

namespace pindra {

// Secrets in memory. Each operation can be made to fail, and every call is
// logged as "read <service>/<account>", "store ..." or "remove ...", so a
// test can check what a caller touched (and that it touched nothing after a
// failed read).
class FakeSecretStore final : public SecretStore {
public:
    Lookup read(const QString& service, const QString& account) override
    {
        m_calls.append(callName(QStringLiteral("read"), service, account));
        if (failReads)
            return {LookupStatus::Failed, {}, QStringLiteral("The keyring is locked.")};
        const auto found = m_secrets.constFind({service, account});
        if (found == m_secrets.cend())
            return {LookupStatus::NotFound, {}, {}};
        return {LookupStatus::Found, *found, {}};
    }

    Status store(const QString& service, const QString& account, const QByteArray& secret) override
    {
        m_calls.append(callName(QStringLiteral("store"), service, account));
        if (failStores)
            return Error{QStringLiteral("com.pindra.test"), 1, QStringLiteral("Storing the secret failed.")};
        m_secrets.insert({service, account}, secret);
        return {};
    }

    Status remove(const QString& service, const QString& account) override
    {
        m_calls.append(callName(QStringLiteral("remove"), service, account));
        if (failRemoves)
            return Error{QStringLiteral("com.pindra.test"), 2, QStringLiteral("Removing the secret failed.")};
        m_secrets.remove({service, account});
        return {};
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

    bool failReads = false;
    bool failStores = false;
    bool failRemoves = false;

private:
    static QString callName(const QString& operation, const QString& service, const QString& account)
    {
        return operation + QLatin1Char(' ') + service + QLatin1Char('/') + account;
    }

    QMap<QPair<QString, QString>, QByteArray> m_secrets;
    QStringList m_calls;
};

} // namespace pindra
