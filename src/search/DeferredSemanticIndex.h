#pragma once

#include "core/HistoryServices.h"

#include <functional>
#include <memory>

namespace pindra {

class SemanticSearch;

// The meaning index as the history sees it at start: unavailable, so that
// loading a long history reads out no clip's text for it, until `start`
// has found the model there. Then the history hands its texts over once
// through `refresh` and the changes after as usual. Without a model it
// stays unavailable.
class DeferredSemanticIndex final : public SemanticIndexing {
public:
    explicit DeferredSemanticIndex(SemanticSearch& search);
    ~DeferredSemanticIndex() override;

    // Loads the model on the meaning search's worker; `refresh` (the
    // history's refreshSemanticIndex) runs on this thread once it is there.
    void start(std::function<void()> refresh);

    void update(const QList<SemanticIndexEntry>& changed, const QList<QUuid>& removed) override;
    bool isUnavailable() const override { return !m_ready; }

private:
    SemanticSearch& m_search;
    bool m_ready = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pindra
