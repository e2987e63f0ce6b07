#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

namespace pindra {

// Which hosts a page named by clipboard text may make us contact. Addresses
// on this machine or its networks are refused, however the host is spelt.
namespace HostSafety {

// The address a host text stands for when it is written as one: IPv6 with or
// without brackets, and IPv4 read the way inet_aton reads it (one to four
// parts, each decimal, 0x-hex or 0-octal, the last filling the rest), with any
// trailing dots dropped. Nothing for a name.
std::optional<QHostAddress> numericHostAddress(const QString& host);

// True for an address a link fetch may connect to: not loopback, link-local,
// private, carrier-grade NAT, unique-local, unspecified, multicast, broadcast
// or reserved, for IPv4 and IPv6 (also IPv4 carried inside an IPv6 address).
bool isPublicAddress(const QHostAddress& address);

// True when a resolution may be used: it gave addresses and all are public.
bool allAddressesPublic(const QList<QHostAddress>& addresses);

// True when the host must not be contacted, judged on its text alone:
// "localhost", *.localhost, *.local, *.internal, four numeric labels naming a
// private block, and any numeric form of a non-public address.
bool isBlockedLinkHost(const QString& host);

} // namespace HostSafety

} // namespace pindra
