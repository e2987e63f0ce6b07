#pragma once

#include "platform/TextRecognizer.h"

#include <QMutex>

namespace pindra {

// Finds whatever the test put in `result`, in any picture.
class FakeTextRecognizer final : public TextRecognizer {
public:
    bool isAvailable() const override { return true; }
    RecognizedContent recognize(const QImage&) const override
    {
        QMutexLocker lock(&m_mutex);
        ++m_calls;
        return result;
    }
    int calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    RecognizedContent result;

private:
    mutable QMutex m_mutex;
    mutable int m_calls = 0;
};

} // namespace pindra
