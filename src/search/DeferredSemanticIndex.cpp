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
    m_search.loadIfNeeded([this, alive = m_alive, refresh = std::move(refresh)](bool available) {
        if (!*alive || !available || m_ready)
            return;
        m_ready = true;
        refresh();
    });
}

void DeferredSemanticIndex::index(const QList<SemanticIndexEntry>& entries)
{
    if (m_ready)
        m_search.index(entries);
}

} // namespace pindra
