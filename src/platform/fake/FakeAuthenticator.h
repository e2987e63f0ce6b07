#pragma once

#include "platform/Authenticator.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace pindra {

// Answers as the test scripts it: at once with `nextAnswer`, or, without
// one, only when the test calls `answer`.
class FakeAuthenticator final : public Authenticator {
public:
    bool available = true;
    std::optional<Status> nextAnswer;
    QStringList reasons;

    bool isAvailable() const override { return available; }
    void authenticate(const QString& reason, std::function<void(Status)> done) override
    {
        reasons.append(reason);
        if (!available) {
            done(Error{QString::fromLatin1(kErrorDomain), unavailable, QStringLiteral("unavailable")});
            return;
        }
        if (nextAnswer) {
            done(*nextAnswer);
            return;
        }
        m_pending.append(std::move(done));
    }

    static Status success() { return {}; }
    static Status failure(ErrorCode code)
    {
        return Error{QString::fromLatin1(kErrorDomain), code, QStringLiteral("not authenticated")};
    }

    qsizetype pendingCount() const { return m_pending.size(); }
    // Answers the oldest request still open.
    void answer(Status status)
    {
        if (m_pending.isEmpty())
            return;
        auto done = m_pending.takeFirst();
        done(std::move(status));
    }

private:
    QList<std::function<void(Status)>> m_pending;
};

} // namespace pindra
