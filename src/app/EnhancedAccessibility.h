#pragma once

#include "platform/Accessibility.h"

#include <QSet>

#include <mutex>

namespace pindra {

// The processes already asked to build their fuller accessibility tree.
// Each process is asked at most once for the life of this one, whatever the
// answer; the caret look-up (main thread) and the source look-up (its
// worker) share one set.
class EnhancedAccessibilityRequests {
public:
    // The set of this process.
    static EnhancedAccessibilityRequests& shared();

    // True when a request was made now and the application took it.
    bool enableEnhancedAccessibility(AccessibleElement& application, qint64 processID);

private:
    std::mutex m_mutex;
    QSet<qint64> m_asked;
};

} // namespace pindra
