#include "content/HostSafety.h"
#include "content/NetworkLinkTransport.h"

#include <gtest/gtest.h>

using namespace pindra;
using namespace pindra::HostSafety;

namespace {

TEST(HostSafetyTest, numericHostsAreReadAsTheResolverReadsThem)
{
    const struct {
        const char* host;
        const char* address; // nullptr: not a numeric host
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.1", "127.0.0.1"},
        {"10.1.258", "10.1.1.2"},
        {"0x7f.0.0.1", "127.0.0.1"},
        {"0X7F.1", "127.0.0.1"},
        {"017700000001", "127.0.0.1"},
        {"0177.0.0.01", "127.0.0.1"},
        {"2130706433", "127.0.0.1"},
        {"0x7f000001", "127.0.0.1"},
        {"127.0.0.1.", "127.0.0.1"},
        {"::ffff:127.0.0.1", "::ffff:127.0.0.1"},
        {"[::1]", "::1"},
        {"[fe80::1%eth0]", "fe80::1%eth0"},
        {"example.com", nullptr},
        {"1.2.3.4.5", nullptr},
        {"256.1.1.1", nullptr},
        {"1.2.3.256", nullptr},
        {"08.1.1.1", nullptr},
        {"4294967296", nullptr},
        {"1..2.3", nullptr},
        {"10.foo", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto address = numericHostAddress(QString::fromLatin1(c.host));
        if (c.address)
            EXPECT_EQ(address, QHostAddress(QString::fromLatin1(c.address))) << c.host;
        else
            EXPECT_FALSE(address) << c.host;
    }
}

TEST(HostSafetyTest, refusesEveryLocalAndSpecialBlock)
{
    const char* refused[] = {"0.0.0.0",
                             "0.1.2.3",
                             "10.0.0.1",
                             "100.64.0.1",
                             "100.127.255.255",
                             "127.0.0.1",
                             "127.255.255.254",
                             "169.254.169.254",
                             "172.16.0.1",
                             "172.31.255.255",
                             "192.168.1.1",
                             "192.0.0.8",
                             "224.0.0.1",
                             "239.255.255.250",
                             "255.255.255.255",
                             "240.0.0.1",
                             "::",
                             "::1",
                             "::ffff:10.0.0.1",
                             "::ffff:127.0.0.1",
                             "::127.0.0.1",
                             "64:ff9b::a00:1",
                             "2002:c0a8:101::1",
                             "fc00::1",
                             "fdff::1",
                             "fe80::1",
                             "febf::1",
                             "fec0::1",
                             "ff02::1"};
    for (const char* text : refused)
        EXPECT_FALSE(isPublicAddress(QHostAddress(QString::fromLatin1(text)))) << text;

    const char* allowed[] = {"1.2.3.4",         "8.8.8.8",         "100.63.255.255", "100.128.0.1",
                             "172.15.255.255",  "172.32.0.1",      "169.253.0.1",    "192.169.0.1",
                             "223.255.255.255", "2606:4700::1111", "::ffff:1.2.3.4", "2002:0102:0304::1",
                             "64:ff9b::808:808"};
    for (const char* text : allowed)
        EXPECT_TRUE(isPublicAddress(QHostAddress(QString::fromLatin1(text)))) << text;

    EXPECT_FALSE(isPublicAddress(QHostAddress()));
}

TEST(HostSafetyTest, aResolutionIsUsableOnlyWhenEveryAddressIsPublic)
{
    const QHostAddress publicOne(QStringLiteral("93.184.216.34"));
    EXPECT_TRUE(allAddressesPublic({publicOne, QHostAddress(QStringLiteral("2606:2800:220:1::1"))}));
    EXPECT_FALSE(allAddressesPublic({publicOne, QHostAddress(QStringLiteral("10.0.0.5"))}));
    EXPECT_FALSE(allAddressesPublic({}));
}

TEST(HostSafetyTest, blockedLinkHosts)
{
    const char* blocked[] = {"localhost",
                             "LOCALHOST.",
                             "api.localhost",
                             "printer.local",
                             "Printer.Local.",
                             "db.internal",
                             "10.1.2.3",
                             "127.0.0.1",
                             "0.0.0.0",
                             "169.254.10.1",
                             "172.16.0.1",
                             "172.31.255.255",
                             "192.168.1.1",
                             "10.1.2.3.nip.io",
                             "169.254.1.1.nip.io",
                             "127.1",
                             "0x7f.0.0.1",
                             "017700000001",
                             "2130706433",
                             "127.0.0.1.",
                             "[::1]",
                             "::ffff:127.0.0.1",
                             "[::ffff:7f00:1]",
                             "100.64.1.1",
                             "[fd12::1]",
                             "[fe80::1]",
                             "224.0.0.1",
                             "0010.1.2.3",
                             ""};
    for (const char* host : blocked)
        EXPECT_TRUE(isBlockedLinkHost(QString::fromLatin1(host))) << host;

    const char* open[] = {"example.com",    "172.32.0.1",        "169.253.0.1",          "1.2.3.4",
                          "10.example.com", "local.example.com", "internal.example.org", "[2606:4700::1111]"};
    for (const char* host : open)
        EXPECT_FALSE(isBlockedLinkHost(QString::fromLatin1(host))) << host;
}

TEST(NetworkLinkTransportTest, pinnedRequestGoesToTheCheckedAddressUnderTheHostsName)
{
    LinkRequest request;
    request.url = QUrl(QStringLiteral("https://Example.com:8443/a/b?q=1"));
    request.headers = {{"User-Agent", "Agent"}};
    const QNetworkRequest pinned = NetworkLinkTransport::pinnedRequest(request,
                                                                       QHostAddress(QStringLiteral("93.184.216.34")));
    EXPECT_EQ(pinned.url(), QUrl(QStringLiteral("https://93.184.216.34:8443/a/b?q=1")));
    EXPECT_EQ(pinned.rawHeader("Host"), "example.com:8443");
    EXPECT_EQ(pinned.peerVerifyName(), QStringLiteral("example.com"));
    EXPECT_EQ(pinned.rawHeader("User-Agent"), "Agent");
    EXPECT_EQ(pinned.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::ManualRedirectPolicy));
    EXPECT_EQ(pinned.attribute(QNetworkRequest::CookieLoadControlAttribute).toInt(), int(QNetworkRequest::Manual));

    const QNetworkRequest v6 = NetworkLinkTransport::pinnedRequest(request,
                                                                   QHostAddress(QStringLiteral("2606:4700::1111")));
    EXPECT_EQ(v6.url(), QUrl(QStringLiteral("https://[2606:4700::1111]:8443/a/b?q=1")));
}

TEST(NetworkLinkTransportTest, refusesLocalAddressesWithoutConnecting)
{
    NetworkLinkTransport transport;
    for (const char* url : {"http://127.0.0.1/", "http://0x7f.1/", "http://[::1]:8080/", "http://localhost/",
                            "http://[::ffff:10.0.0.1]/", "http://169.254.169.254/"}) {
        std::optional<LinkResponse> response;
        transport.get(LinkRequest{QUrl(QString::fromLatin1(url)), {}, 100, false},
                      [&](const LinkResponse& answer) { response = answer; });
        ASSERT_TRUE(response) << url; // answered at once: nothing was looked up or sent
        EXPECT_FALSE(response->completed) << url;
    }
}

} // namespace
