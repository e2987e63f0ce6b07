/*
 * Performs single GET requests against an address that was checked before connecting. get refuses
 * blocked hosts, resolves names and passes one address to send, which connects to exactly that
 * address through pinnedRequest, so no second lookup can lead elsewhere. The reply's signals and a
 * timer all end in one shared answer function, which calls the completion once and disposes of the
 * reply. A refusal is reported as a default LinkResponse, sometimes before get returns.
 */
#include "content/NetworkLinkTransport.h"

#include "content/HostSafety.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace pindra {

NetworkLinkTransport::NetworkLinkTransport()
{
    // Without a proxy the connection goes straight to the address put into the request. Redirects
    // come back as plain answers, which leaves following them to the caller.
    manager_.setProxy(QNetworkProxy::NoProxy);
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // No jar and no cache means that one fetch leaves nothing for the next to send or reuse.
    manager_.setCookieJar(nullptr);
    manager_.setCache(nullptr);
    manager_.setStrictTransportSecurityEnabled(false);
    // Counts time without any transfer and starts again with each bit of progress; the timer in
    // send bounds the whole exchange.
    manager_.setTransferTimeout(idleTimeoutMs);
}

NetworkLinkTransport::~NetworkLinkTransport() = default;

// Puts the address into the URL while the Host header and the certificate check keep the name. The
// port, path and query of the URL stay as they are.
QNetworkRequest NetworkLinkTransport::pinnedRequest(const LinkRequest& request, const QHostAddress& address)
{
    const QUrl& url = request.url;
    // The encoded form turns an international name into its ASCII form, which the Host header and
    // the certificate check need.
    const QString host = url.host(QUrl::FullyEncoded);
    QUrl target = url;
    target.setHost(address.toString());

    QNetworkRequest pinned(target);
    for (const auto& [name, value] : request.headers)
        pinned.setRawHeader(name, value);
    // QUrl gives an IPv6 host without brackets, but the header needs them to tell its colons from
    // the port's. port() is -1 when the URL names none, so "shop.example" stays bare and
    // "shop.example:8080" keeps its port.
    QString hostHeader = host.contains(u':') ? u'[' + host + u']' : host;
    if (url.port() != -1)
        hostHeader += u':' + QString::number(url.port());
    // Set after the caller's headers, so it replaces a Host header among them.
    pinned.setRawHeader("Host", hostHeader.toUtf8());
    // The URL now holds an address, so without this TLS would compare the certificate with the
    // address instead of the name.
    pinned.setPeerVerifyName(host);

    pinned.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    pinned.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    pinned.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    pinned.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    pinned.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    pinned.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // HTTP/2 would name the address, not the host, as the authority.
    pinned.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    pinned.setTransferTimeout(idleTimeoutMs);
    return pinned;
}

void NetworkLinkTransport::get(const LinkRequest& request, Completion completion)
{
    const QString host = request.url.host();
    if (host.isEmpty() || HostSafety::isBlockedLinkHost(host)) {
        completion(LinkResponse{});
        return;
    }
    // A host that is already an address needs no lookup; send checks it.
    if (const auto address = HostSafety::numericHostAddress(host)) {
        send(request, *address, std::move(completion));
        return;
    }
    // context_ ties the callback to its own lifetime: Qt drops the callback once the context
    // object is gone, so this is not used afterwards.
    QHostInfo::lookupHost(host, &context_, [this, request, completion = std::move(completion)](const QHostInfo& info) {
        const QList<QHostAddress> addresses = info.addresses();
        // The whole list is judged, so one address that is not public refuses the host even if
        // others are.
        if (info.error() != QHostInfo::NoError || !HostSafety::allAddressesPublic(addresses)) {
            completion(LinkResponse{});
            return;
        }
        // IPv4 first: it reaches more hosts than IPv6 where both exist.
        const auto ipv4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& address) {
            return address.protocol() == QAbstractSocket::IPv4Protocol;
        });
        send(request, ipv4 != addresses.end() ? *ipv4 : addresses.first(), completion);
    });
}

void NetworkLinkTransport::send(const LinkRequest& request, const QHostAddress& address, Completion completion)
{
    // Numeric hosts arrive here without passing the address check in the lookup callback, so this
    // is the point both routes share.
    if (!HostSafety::isPublicAddress(address)) {
        completion(LinkResponse{});
        return;
    }
    QNetworkReply* reply = manager_.get(pinnedRequest(request, address));

    // Shared by the handlers below, which are separate lambdas and must see the same body and the
    // same done flag.
    struct State {
        QByteArray body;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    const QUrl requestedUrl = request.url;
    const qint64 maxBytes = request.maxBytes;
    const bool truncate = request.truncateAtLimit;

    auto answer = [reply, state, requestedUrl, completion](bool completed) {
        if (state->done)
            return;
        // Set before abort, which can emit finished at once and run the handlers again; they then
        // see done and return.
        state->done = true;
        LinkResponse response;
        if (completed) {
            response.completed = true;
            response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray location = reply->rawHeader("Location");
            // Resolved against the requested URL, not the reply's, which holds the address. A
            // relative "/new" would otherwise lose the host name.
            if (!location.isEmpty())
                response.location = requestedUrl.resolved(QUrl(QString::fromUtf8(location)));
            response.body = std::move(state->body);
        }
        reply->abort();
        reply->deleteLater();
        completion(response);
    };

    // Stop as soon as the body passes the limit, not after it has all come.
    auto readAvailable = [reply, state, maxBytes, truncate, answer] {
        if (state->done)
            return;
        // Asks for one byte more than allowed, which is enough to detect an overrun without
        // buffering the rest. With a limit of 100 and 60 bytes held it reads up to 41; 100 in
        // total is still accepted, 101 is over.
        state->body += reply->read(maxBytes + 1 - state->body.size());
        if (state->body.size() <= maxBytes)
            return;
        if (truncate) {
            state->body.truncate(maxBytes);
            answer(true);
        } else {
            answer(false);
        }
    };

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, truncate, answer] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit fails before the body arrives. The header may be
        // absent, so readAvailable still counts. Truncating requests go on, since they want the
        // first part anyway.
        if (!truncate && length.isValid() && length.toLongLong() > maxBytes)
            answer(false);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, readAvailable);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, readAvailable, answer] {
        // Fetches what is left in the buffer. This may itself pass the limit and answer, hence the
        // second check of done.
        readAvailable();
        if (state->done)
            return;
        // An HTTP error status is an answer; a broken connection or a time-out
        // after the headers is not, even though a status arrived.
        const QNetworkReply::NetworkError error = reply->error();
        // Qt reports a status such as 404 as an error, so these two ranges let it through with
        // completed set and the status filled in.
        const bool httpStatusError = (error >= QNetworkReply::ContentAccessDenied
                                      && error <= QNetworkReply::UnknownContentError)
                                     || (error >= QNetworkReply::InternalServerError
                                         && error <= QNetworkReply::UnknownServerError);
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                              && (error == QNetworkReply::NoError || httpStatusError);
        answer(answered);
    });
    // Limits the total time, since a server that sends a few bytes now and then would never trip
    // the idle timeout. With reply as context the timer lapses when the reply is deleted.
    QTimer::singleShot(resourceTimeoutMs, reply, [answer] { answer(false); });
}

} // namespace pindra
