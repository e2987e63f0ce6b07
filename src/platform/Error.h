#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace pindra {

// A failure that is logged or shown: a domain, a code within it and a
// readable description.
struct Error {
    QString domain;
    int code = 0;
    QString description;

    QString localizedDescription() const { return description; }
    bool operator==(const Error& other) const { return domain == other.domain && code == other.code; }
};

// A value or the error that prevented it.
template <typename T> class Result {
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// Success or an error, for operations without a value.
class Status {
public:
    Status() = default;
    Status(Error error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace pindra
