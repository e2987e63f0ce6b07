#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <functional>
#include <optional>

namespace pindra {

// One request and its reply over a local stream socket: connects to `path`,
// writes `request`, and reads until `isWhole(received)` says the reply is
// complete or, without it, until the peer closes. None when the socket
// cannot be reached, on any error, once `timeoutMs` have passed all told, or
// once the reply grows beyond `maxReply` bytes. Never raises SIGPIPE.
std::optional<QByteArray> exchangeOnLocalSocket(const QByteArray& path, QByteArrayView request, int timeoutMs,
                                                qsizetype maxReply,
                                                const std::function<bool(const QByteArray&)>& isWhole = {});

// The time that several exchanges of one call share.
class TimeBudget {
public:
    explicit TimeBudget(int milliseconds)
        : m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds))
    {
    }
    // Whole milliseconds left; 0 once spent.
    int leftMs() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline
                                                                                - std::chrono::steady_clock::now());
        return left.count() > 0 ? int(left.count()) : 0;
    }

private:
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace pindra
