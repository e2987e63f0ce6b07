/*
 * Decides from host text or from resolved addresses whether a host lies on the public internet.
 * Text is trimmed of dots and checked against local names, then private-looking decimal labels,
 * then every numeric spelling that can be read as an address. Numeric forms end in the same IPv4
 * and IPv6 block tests that resolved addresses go through, so both routes give one verdict. An
 * ordinary name passes the text check, and its addresses are judged separately after lookup.
 */
#include "content/HostSafety.h"

#include <QStringList>

#include <array>
#include <cctype>
#include <cstdint>

namespace pindra::HostSafety {

namespace {

QString withoutTrailingDots(QString host)
{
    // A trailing dot only marks a name as fully qualified, so "localhost." must meet the same
    // rules as "localhost".
    while (host.endsWith(u'.'))
        host.chop(1);
    return host;
}

// One part of an inet_aton address: 0x-hex, 0-octal or decimal.
std::optional<std::uint64_t> addressPart(const QString& part)
{
    if (part.isEmpty())
        return std::nullopt;
    // The prefix picks the base: "0x7f" is 127, "010" is 8 and "10" is ten. A lone "0" is too
    // short for the octal branch and stays decimal.
    int base = 10;
    QString digits = part;
    if (part.size() >= 2 && part.at(0) == u'0' && (part.at(1) == u'x' || part.at(1) == u'X')) {
        base = 16;
        digits = part.mid(2);
        if (digits.isEmpty())
            return 0; // inet_aton reads a bare "0x" as zero
    } else if (part.size() >= 2 && part.at(0) == u'0') {
        base = 8;
        digits = part.mid(1);
    }
    // Digits are checked by hand because toULongLong would also accept a sign or surrounding
    // spaces. The upper bound follows the base, so "08" fails as octal.
    for (const QChar c : digits) {
        const bool ok = base == 16 ? isxdigit(c.unicode()) && c.unicode() < 128 : c >= u'0' && c < QChar(u'0' + base);
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, base);
    // A part may be as large as 32 bits here, since a host of one part holds the whole address;
    // inetAton applies the tighter limits.
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return value;
}

std::optional<quint32> inetAton(const QString& host)
{
    // The split keeps empty parts, so "1..2" is refused when addressPart meets the empty one.
    const QStringList parts = host.split(u'.');
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    std::array<std::uint64_t, 4> values{};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto value = addressPart(parts.at(i));
        if (!value)
            return std::nullopt;
        values[static_cast<size_t>(i)] = *value;
    }
    const auto count = static_cast<size_t>(parts.size());
    // All parts but the last are single bytes; the last fills what is left.
    for (size_t i = 0; i + 1 < count; ++i) {
        if (values[i] > 0xFF)
            return std::nullopt;
    }
    // With two parts the last has 24 bits, so "127.1" becomes 127 << 24 | 1, which is 127.0.0.1.
    // With one part the width is 32, and addressPart has already enforced that limit.
    const unsigned lastBits = 8 * static_cast<unsigned>(5 - count);
    if (lastBits < 32 && values[count - 1] >= (std::uint64_t{1} << lastBits))
        return std::nullopt;
    std::uint64_t address = 0;
    for (size_t i = 0; i + 1 < count; ++i)
        address |= values[i] << (24 - 8 * i);
    address |= values[count - 1];
    return static_cast<quint32>(address);
}

bool inBlock(quint32 address, quint32 network, int prefixLength)
{
    // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined.
    const quint32 mask = prefixLength == 0 ? 0 : ~quint32{0} << (32 - prefixLength);
    // The network must have its host bits clear, or no address could match it.
    return (address & mask) == network;
}

constexpr quint32 ipv4(quint32 a, quint32 b, quint32 c, quint32 d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

bool isPublicIPv4(quint32 address)
{
    struct Block {
        quint32 network;
        int prefixLength;
    };
    static constexpr std::array<Block, 11> refused{{
        {ipv4(0, 0, 0, 0), 8}, // this network, unspecified
        {ipv4(10, 0, 0, 0), 8}, // private
        {ipv4(100, 64, 0, 0), 10}, // carrier-grade NAT
        {ipv4(127, 0, 0, 0), 8}, // loopback
        {ipv4(169, 254, 0, 0), 16}, // link-local
        {ipv4(172, 16, 0, 0), 12}, // private
        {ipv4(192, 0, 0, 0), 24}, // protocol assignments
        {ipv4(192, 168, 0, 0), 16}, // private
        {ipv4(198, 18, 0, 0), 15}, // benchmarking
        {ipv4(224, 0, 0, 0), 4}, // multicast
        {ipv4(240, 0, 0, 0), 4}, // reserved, and the broadcast address
    }};
    for (const Block& block : refused) {
        if (inBlock(address, block.network, block.prefixLength))
            return false;
    }
    return true;
}

quint32 embeddedIPv4(const Q_IPV6ADDR& bytes, int offset)
{
    return quint32{bytes[offset]} << 24 | quint32{bytes[offset + 1]} << 16 | quint32{bytes[offset + 2]} << 8
           | quint32{bytes[offset + 3]};
}

// The first matching prefix decides. Forms that carry an IPv4 address take the verdict of that
// address, so 2002:a00:1:: is refused because it holds 10.0.0.1.
bool isPublicIPv6(const Q_IPV6ADDR& bytes)
{
    // The range is half open: bytes from "from" up to but not including "to".
    const auto zeros = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (bytes[i] != 0)
                return false;
        }
        return true;
    };
    // ::/96 holds the unspecified and loopback addresses and the old
    // IPv4-compatible form; nothing public lives there.
    if (zeros(0, 12))
        return false;
    // IPv4-mapped, ::ffff:a.b.c.d
    if (zeros(0, 10) && bytes[10] == 0xFF && bytes[11] == 0xFF)
        return isPublicIPv4(embeddedIPv4(bytes, 12));
    // NAT64, 64:ff9b::/96
    if (bytes[0] == 0x00 && bytes[1] == 0x64 && bytes[2] == 0xFF && bytes[3] == 0x9B && zeros(4, 12))
        return isPublicIPv4(embeddedIPv4(bytes, 12));
    // 6to4, 2002::/16 carries an IPv4 address in its next 32 bits
    if (bytes[0] == 0x20 && bytes[1] == 0x02)
        return isPublicIPv4(embeddedIPv4(bytes, 2));
    // The mask drops the lowest bit, so first bytes 0xFC and 0xFD both match.
    if ((bytes[0] & 0xFE) == 0xFC) // unique-local, fc00::/7
        return false;
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) // link-local, fe80::/10
        return false;
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0xC0) // old site-local, fec0::/10
        return false;
    if (bytes[0] == 0xFF) // multicast
        return false;
    if (bytes[0] == 0x01 && bytes[1] == 0x00 && zeros(2, 8)) // discard, 100::/64
        return false;
    if (bytes[0] == 0x20 && bytes[1] == 0x01 && bytes[2] == 0x0D && bytes[3] == 0xB8) // documentation
        return false;
    return true;
}

// Wildcard DNS services (nip.io and the like) resolve a name that holds an
// address's four decimal labels ("10.0.0.1.nip.io") to that address: four
// labels that read as decimal bytes, other labels ignored, with the first
// two naming a private block, are blocked before any lookup.
bool hasPrivateDecimalLabels(const QString& host)
{
    QList<int> numbers;
    for (const QString& label : host.split(u'.', Qt::SkipEmptyParts)) {
        bool allDigits = !label.isEmpty();
        for (const QChar c : label)
            allDigits = allDigits && c >= u'0' && c <= u'9';
        // Labels that are not plain digits are skipped, so "10.0.0.1.nip.io" leaves 10, 0, 0 and
        // 1.
        if (!allDigits)
            continue;
        bool ok = false;
        const qulonglong value = label.toULongLong(&ok, 10); // "010" is ten here
        if (ok && value <= 255)
            numbers.append(static_cast<int>(value));
    }
    if (numbers.size() != 4)
        return false;
    const int a = numbers.at(0);
    const int b = numbers.at(1);
    return a == 0 || a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && (b & ~0x0F) == 16)
           || (a == 192 && b == 168);
}

} // namespace

std::optional<QHostAddress> numericHostAddress(const QString& host)
{
    QString text = withoutTrailingDots(host.trimmed());
    // Brackets are removed after the dots, so "[::1]." is read as ::1.
    if (text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2);
    if (text.isEmpty())
        return std::nullopt;
    // No IPv4 spelling contains a colon, so such text is either IPv6 or no address at all.
    if (text.contains(u':')) {
        QHostAddress address;
        if (address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol)
            return address;
        return std::nullopt;
    }
    if (const auto value = inetAton(text))
        return QHostAddress(*value);
    return std::nullopt;
}

bool isPublicAddress(const QHostAddress& address)
{
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return isPublicIPv4(address.toIPv4Address());
    case QAbstractSocket::IPv6Protocol:
        return isPublicIPv6(address.toIPv6Address());
    default:
        // A null address has neither protocol and counts as not public.
        return false;
    }
}

// One non-public address rejects the whole list, since a connection could pick any of them. An
// empty list, as after a failed lookup, is rejected too.
bool allAddressesPublic(const QList<QHostAddress>& addresses)
{
    if (addresses.isEmpty())
        return false;
    for (const QHostAddress& address : addresses) {
        if (!isPublicAddress(address))
            return false;
    }
    return true;
}

bool isBlockedLinkHost(const QString& host)
{
    const QString name = withoutTrailingDots(host.trimmed().toLower());
    if (name.isEmpty())
        return true;
    // The dot in the suffix keeps a name such as "mylocalhost" from matching.
    if (name == u"localhost" || name.endsWith(u".localhost"))
        return true;
    if (name.endsWith(u".local") || name.endsWith(u".internal"))
        return true;
    if (hasPrivateDecimalLabels(name))
        return true;
    if (const auto address = numericHostAddress(name))
        return !isPublicAddress(*address);
    return false;
}

} // namespace pindra::HostSafety
