#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>

namespace pindra {

// One GET of a link page or image. Redirects are not followed here: the
// fetcher follows them itself so that every hop's host is checked.
struct LinkRequest {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Reading stops once the body passes this many bytes.
    qint64 maxBytes = 0;
    // Past maxBytes: keep the first maxBytes and answer (pages), or fail (images).
    bool truncateAtLimit = false;
};

struct LinkResponse {
    // False on a transport error, a time-out, a refused address or a body
    // over the limit; the other fields are then empty.
    bool completed = false;
    int status = 0;
    // The Location of a redirect, resolved against the requested address.
    QUrl location;
    QByteArray body;
};

class LinkTransport {
public:
    using Completion = std::function<void(const LinkResponse&)>;

    virtual ~LinkTransport() = default;

    // Calls completion exactly once, on the calling thread, now or later.
    virtual void get(const LinkRequest& request, Completion completion) = 0;
};

} // namespace pindra
