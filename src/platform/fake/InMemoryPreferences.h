#pragma once

#include "platform/Preferences.h"

#include <QVariantMap>

namespace pindra {

// Preferences held in memory. writeCount() counts setValue and remove
// calls, so a test can tell that a setting was written when it changed.
class InMemoryPreferences final : public Preferences {
public:
    InMemoryPreferences() = default;
    explicit InMemoryPreferences(QVariantMap values)
        : m_values(std::move(values))
    {
    }

    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override
    {
        ++m_writeCount;
        if (value.isValid())
            m_values.insert(key, value);
        else
            m_values.remove(key);
        announce(key);
    }
    void remove(const QString& key) override
    {
        ++m_writeCount;
        m_values.remove(key);
        announce(key);
    }

    const QVariantMap& values() const { return m_values; }
    int writeCount() const { return m_writeCount; }

private:
    QVariantMap m_values;
    int m_writeCount = 0;
};

} // namespace pindra
