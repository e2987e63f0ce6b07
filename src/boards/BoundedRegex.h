#pragma once

#include <QString>
#include <QStringView>

#include <atomic>
#include <memory>

namespace pindra {

// A board rule's regular expression (PCRE2 syntax, case-insensitive, Unicode
// classes) matched with a bound on the engine's work, so a pattern that
// backtracks without end, such as ^(a|aa)+$ over "aaaa…!", cannot freeze the
// history. A pattern that reaches the bound matches nothing from then on,
// here and in every other rule with the same text, and is reported as too
// complex. Safe to share between threads.
class BoundedRegex {
public:
    // The engine's work limit for a text: a few milliseconds, and room for a
    // pattern whose work grows with the text (such as (a|b)*c) to read a
    // long one.
    static constexpr qint64 kMatchLimit = 300000;
    static constexpr qint64 kMatchLimitPerUnit = 32;

    explicit BoundedRegex(const QString& pattern);
    ~BoundedRegex();
    BoundedRegex(const BoundedRegex&) = delete;
    BoundedRegex& operator=(const BoundedRegex&) = delete;

    bool isValid() const { return m_code != nullptr; }
    // Whether the pattern matches somewhere in `text`; false for an invalid
    // pattern and for one that is too complex.
    bool matches(QStringView text) const;
    bool isTooComplex() const;

    // Whether a pattern with this text reached the bound in this process.
    static bool isKnownTooComplex(const QString& pattern);

private:
    struct Code;
    QString m_pattern;
    Code* m_code = nullptr;
    mutable std::atomic<bool> m_tooComplex{false};
};

} // namespace pindra
