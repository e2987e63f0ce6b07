/*
 * Answers vector() from a table keyed by the exact text, then from the fallback, and logs each
 * text asked for. One mutex covers the table, the fallback and the log, so a test can change or
 * read them while another thread embeds; the load count is atomic instead.
 */
#pragma once

#include "platform/SentenceEmbedder.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace pindra {

// A model with vectors fixed by the test. Texts it was not given have no
// vector unless a fallback is set. Records every text it embeds.
class FakeSentenceEmbedder final : public SentenceEmbedder {
public:
    explicit FakeSentenceEmbedder(bool available = true)
        : m_available(available)
    {
    }

    bool load() override
    {
        ++m_loads;
        // Availability decides only this answer; vector() does not consult it.
        return m_available;
    }

    std::optional<std::vector<double>> vector(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        // Logged before the lookup, so texts that end up without a vector are listed too.
        m_embedded.append(text);
        const auto found = m_vectors.find(text);
        if (found != m_vectors.end())
            return *found;
        return m_fallback;
    }

    void setVector(const QString& text, std::vector<double> vector)
    {
        std::lock_guard lock(m_mutex);
        m_vectors.insert(text, std::move(vector));
    }
    void setFallback(std::optional<std::vector<double>> vector)
    {
        std::lock_guard lock(m_mutex);
        m_fallback = std::move(vector);
    }

    QStringList embedded() const
    {
        std::lock_guard lock(m_mutex);
        // The copy is made while the lock is held, so later embeds do not alter the caller's list.
        return m_embedded;
    }
    void clearEmbedded()
    {
        std::lock_guard lock(m_mutex);
        m_embedded.clear();
    }
    int loads() const { return m_loads; }

private:
    bool m_available;
    std::atomic<int> m_loads = 0;
    mutable std::mutex m_mutex;
    QHash<QString, std::vector<double>> m_vectors;
    std::optional<std::vector<double>> m_fallback;
    QStringList m_embedded;
};

} // namespace pindra
