#pragma once

#include <QDateTime>

#include <compare>

namespace pindra {

// A point in time as stored files hold it: seconds since 1 January 2001
// 00:00:00 UTC, fractions kept, so a value read from a file is written back
// bit for bit.
class Date {
public:
    // Seconds between the Unix epoch and 1 January 2001 UTC.
    static constexpr double kReferenceOffset = 978307200.0;

    constexpr Date() = default;
    static constexpr Date fromReferenceSeconds(double seconds) { return Date(seconds); }
    static constexpr Date fromUnixSeconds(double seconds) { return Date(seconds - kReferenceOffset); }
    static Date fromDateTime(const QDateTime& dateTime)
    {
        return fromUnixSeconds(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
    }

    constexpr double referenceSeconds() const { return m_seconds; }
    constexpr double unixSeconds() const { return m_seconds + kReferenceOffset; }
    QDateTime toDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(qint64(unixSeconds() * 1000.0), Qt::UTC);
    }

    constexpr Date addingSeconds(double seconds) const { return Date(m_seconds + seconds); }
    constexpr double secondsSince(Date other) const { return m_seconds - other.m_seconds; }

    constexpr auto operator<=>(const Date&) const = default;
    constexpr bool operator==(const Date&) const = default;

private:
    constexpr explicit Date(double seconds) : m_seconds(seconds) {}
    double m_seconds = 0.0;
};

} // namespace pindra
