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
    // The widest span a stored date may take: 10,000 years either side of
    // 2001. Decoders refuse dates beyond it.
    static constexpr double kLimitSeconds = 10000 * 365.25 * 86400;
    static constexpr bool isWithinLimit(double seconds)
    {
        return seconds >= -kLimitSeconds && seconds <= kLimitSeconds;
    }

    QDateTime toDateTime() const
    {
        // Clamped first: a double beyond 64 bits (or NaN) has no integer.
        const double seconds = isWithinLimit(m_seconds) ? m_seconds : m_seconds > 0 ? kLimitSeconds : -kLimitSeconds;
        return QDateTime::fromMSecsSinceEpoch(qint64((seconds + kReferenceOffset) * 1000.0), Qt::UTC);
    }

    constexpr Date addingSeconds(double seconds) const { return Date(m_seconds + seconds); }
    constexpr double secondsSince(Date other) const { return m_seconds - other.m_seconds; }

    constexpr auto operator<=>(const Date&) const = default;
    constexpr bool operator==(const Date&) const = default;

private:
    constexpr explicit Date(double seconds)
        : m_seconds(seconds)
    {
    }
    double m_seconds = 0.0;
};

} // namespace pindra
