#pragma once

#include "content/LinkTransport.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>

namespace pindra {

// LinkTransport over QNetworkAccessManager, for the main thread. The host is
// resolved first and every address it resolves to must be public; the request
// then goes to the first of those addresses, so a second DNS answer cannot
// swap in a private one. No redirects, cookies, cache or proxy.
class NetworkLinkTransport final : public LinkTransport {
public:
    static constexpr int idleTimeoutMs = 8'000;
    static constexpr int resourceTimeoutMs = 15'000;

    NetworkLinkTransport();
    ~NetworkLinkTransport() override;

    void get(const LinkRequest& request, Completion completion) override;

    // The request sent for `request` once its host resolved to `address`: the
    // URL names the address; Host header and TLS peer name keep the host.
    static QNetworkRequest pinnedRequest(const LinkRequest& request, const QHostAddress& address);

private:
    void send(const LinkRequest& request, const QHostAddress& address, Completion completion);

    QObject context_;
    QNetworkAccessManager manager_;
};

} // namespace pindra
