/*
 * Holds back index updates until the model is available, then asks for one refresh and passes
 * later changes on.
 */
#include "search/DeferredSemanticIndex.h"

#include "search/SemanticSearch.h"

namespace pindra {

DeferredSemanticIndex::DeferredSemanticIndex(SemanticSearch& search)
    : m_search(search)
{
}

DeferredSemanticIndex::~DeferredSemanticIndex()
{
    *m_alive = false;
}

void DeferredSemanticIndex::start(std::function<void()> refresh)
{
    // The callback shares ownership of the flag, so it can be read after this object is gone,
    // before any member is touched.
    m_search.loadIfNeeded([this, alive = m_alive, refresh = std::move(refresh)](bool available) {
        if (!*alive || !available || m_ready)
            return;
        // Set before the refresh, because `update` drops changes until then.
        m_ready = true;
        refresh();
    });
}

void DeferredSemanticIndex::update(const QList<SemanticIndexEntry>& changed, const QList<QUuid>& removed)
{
    if (m_ready)
        m_search.update(changed, removed);
}

} // namespace pindra
