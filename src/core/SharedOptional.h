#pragma once

#include <QAtomicInt>
#include <QByteArray>
#include <QString>

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace pindra {

// An optional value in one pointer, for the many optional members of a clip
// that most clips leave out: a std::optional<QString> costs 32 bytes even
// when absent, this costs 8. A present value lives in a reference-counted box
// that copies share, as QString shares its characters: a copy is one atomic
// increment, and equal values the decoder sees often (application names,
// languages, boards) share one box across the whole history.
//
// Reading never copies the box, so values are read only (`*`, `->`, `value`);
// a change goes through assignment, `emplace` or `reset`, which give this
// object a box of its own (reused in place when nothing else shares it).
template <typename T> class SharedOptional {
public:
    using value_type = T;

    SharedOptional() noexcept = default;
    SharedOptional(std::nullopt_t) noexcept { }
    SharedOptional(const T& value)
        : m_box(new Box{value})
    {
    }
    SharedOptional(T&& value)
        : m_box(new Box{std::move(value)})
    {
    }
    // Only std::optional<T> itself: a template here would make a literal
    // convertible both ways.
    template <typename O>
    requires std::same_as<std::remove_cvref_t<O>, std::optional<T>> SharedOptional(O&& value)
        : m_box(value ? new Box{*std::forward<O>(value)} : nullptr)
    {
    }
    SharedOptional(const SharedOptional& other) noexcept
        : m_box(other.m_box)
    {
        if (m_box)
            m_box->ref.ref();
    }
    SharedOptional(SharedOptional&& other) noexcept
        : m_box(std::exchange(other.m_box, nullptr))
    {
    }
    ~SharedOptional() { release(); }

    SharedOptional& operator=(const SharedOptional& other) noexcept
    {
        SharedOptional(other).swap(*this);
        return *this;
    }
    SharedOptional& operator=(SharedOptional&& other) noexcept
    {
        SharedOptional(std::move(other)).swap(*this);
        return *this;
    }
    SharedOptional& operator=(std::nullopt_t) noexcept
    {
        reset();
        return *this;
    }
    SharedOptional& operator=(const T& value)
    {
        emplace(value);
        return *this;
    }
    SharedOptional& operator=(T&& value)
    {
        emplace(std::move(value));
        return *this;
    }
    template <typename O>
    requires std::same_as<std::remove_cvref_t<O>, std::optional<T>> SharedOptional& operator=(O&& value)
    {
        if (value)
            emplace(*std::forward<O>(value));
        else
            reset();
        return *this;
    }

    bool has_value() const noexcept { return m_box != nullptr; }
    explicit operator bool() const noexcept { return m_box != nullptr; }

    // Present values only, as with std::optional.
    const T& operator*() const noexcept { return m_box->value; }
    const T* operator->() const noexcept { return &m_box->value; }
    const T& value() const
    {
        if (!m_box)
            throw std::bad_optional_access();
        return m_box->value;
    }
    template <typename U> T value_or(U&& fallback) const { return m_box ? m_box->value : T(std::forward<U>(fallback)); }

    operator std::optional<T>() const { return m_box ? std::optional<T>(m_box->value) : std::nullopt; }

    void reset() noexcept
    {
        release();
        m_box = nullptr;
    }
    template <typename... Args> const T& emplace(Args&&... args)
    {
        // Acquire: another holder's last reads happen before this write.
        if (m_box && m_box->ref.loadAcquire() == 1) {
            m_box->value = T(std::forward<Args>(args)...);
        } else {
            Box* box = new Box{T(std::forward<Args>(args)...)};
            release();
            m_box = box;
        }
        return m_box->value;
    }

    void swap(SharedOptional& other) noexcept { std::swap(m_box, other.m_box); }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b)
    {
        if (a.m_box == b.m_box)
            return true;
        return a.m_box && b.m_box && a.m_box->value == b.m_box->value;
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) noexcept { return !a.m_box; }
    friend bool operator==(const SharedOptional& a, const std::optional<T>& b)
    {
        return a.has_value() == b.has_value() && (!b || *a == *b);
    }

private:
    struct Box {
        T value;
        QAtomicInt ref = 1;
    };

    void release() noexcept
    {
        if (m_box && !m_box->ref.deref())
            delete m_box;
    }

    Box* m_box = nullptr;
};

// Anything a present value compares with: a QString, a literal, a
// QLatin1String. Outside the class, so that only a SharedOptional on the
// left makes it a candidate.
template <typename T, typename U>
requires(!std::same_as<U, SharedOptional<T>> && !std::same_as<U, std::nullopt_t> && !std::same_as<U, std::optional<T>>)
    && requires(const T& t, const U& u)
{
    {
        t == u
        } -> std::convertible_to<bool>;
}
bool operator==(const SharedOptional<T>& a, const U& b)
{
    return a.has_value() && *a == b;
}

// A record of members most holders leave empty, in one pointer: nothing is
// allocated until a member is written, and copies share the record until one
// of them writes. Reads see an empty record when there is none.
template <typename T> class SharedRecord {
public:
    SharedRecord() noexcept = default;
    SharedRecord(const SharedRecord& other) noexcept
        : m_box(other.m_box)
    {
        if (m_box)
            m_box->ref.ref();
    }
    SharedRecord(SharedRecord&& other) noexcept
        : m_box(std::exchange(other.m_box, nullptr))
    {
    }
    ~SharedRecord() { release(); }

    SharedRecord& operator=(const SharedRecord& other) noexcept
    {
        SharedRecord(other).swap(*this);
        return *this;
    }
    SharedRecord& operator=(SharedRecord&& other) noexcept
    {
        SharedRecord(std::move(other)).swap(*this);
        return *this;
    }

    const T& operator*() const noexcept { return m_box ? m_box->value : empty(); }
    const T* operator->() const noexcept { return &**this; }
    bool isAllocated() const noexcept { return m_box != nullptr; }

    // The record to write to: made, or copied when another holder shares it.
    T& edit()
    {
        if (!m_box) {
            m_box = new Box{};
        } else if (m_box->ref.loadAcquire() != 1) {
            Box* copy = new Box{m_box->value};
            release();
            m_box = copy;
        }
        return m_box->value;
    }

    void swap(SharedRecord& other) noexcept { std::swap(m_box, other.m_box); }

    friend bool operator==(const SharedRecord& a, const SharedRecord& b) { return a.m_box == b.m_box || *a == *b; }

private:
    struct Box {
        T value;
        QAtomicInt ref = 1;
    };

    static const T& empty() noexcept
    {
        static const T none;
        return none;
    }

    void release() noexcept
    {
        if (m_box && !m_box->ref.deref())
            delete m_box;
    }

    Box* m_box = nullptr;
};

using OptionalText = SharedOptional<QString>;
using OptionalBytes = SharedOptional<QByteArray>;

} // namespace pindra

// One pointer each: moved in memory as bytes like Qt's own shared types.
template <typename T> Q_DECLARE_TYPEINFO_BODY(pindra::SharedOptional<T>, Q_RELOCATABLE_TYPE);
template <typename T> Q_DECLARE_TYPEINFO_BODY(pindra::SharedRecord<T>, Q_RELOCATABLE_TYPE);
