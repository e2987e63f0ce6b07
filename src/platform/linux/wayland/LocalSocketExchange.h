#pragma once

#include <QByteArray>
#include <QByteArrayView>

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

} // namespace pindra
