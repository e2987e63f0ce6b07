/*
 * Holds one summary of the manager's visible items and drops it at each change the manager
 * signals. summary() takes the kept value first, then the result of a pending worker reading, and
 * otherwise reads the items itself. Results made on a worker come back through keep, which
 * compares generation numbers to refuse those of an older history.
 */
#include "search/HistorySummaryKeeper.h"

#include "core/ClipboardManager.h"

namespace pindra {

HistorySummaryKeeper::HistorySummaryKeeper(ClipboardManager& manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
{
    // Direct connections: a summary of the old history is gone before any
    // model hears of the change.
    for (auto signal : {&ClipboardManager::itemsChanged, &ClipboardManager::collectionsChanged,
                        &ClipboardManager::unlockedBoardIDsChanged})
        connect(&m_manager, signal, this, &HistorySummaryKeeper::historyChanged);
}

const HistorySummaryKeeper::Summary& HistorySummaryKeeper::summary()
{
    if (!m_summary && m_reading.isPending())
        m_reading.finish();
    if (!m_summary)
        m_summary = SearchSuggester::summarize(m_manager.visibleItems());
    return *m_summary;
}

SearchSuggester::SummarySource HistorySummaryKeeper::source()
{
    return [this]() -> const Summary& { return summary(); };
}

SearchAppList HistorySummaryKeeper::apps()
{
    return [this] { return summary().apps; };
}

const HistorySummaryKeeper::Summary& HistorySummaryKeeper::read(const std::optional<Summary>& kept,
                                                                const QList<ClipboardItem>& visible,
                                                                std::optional<Summary>& made)
{
    if (kept)
        return *kept;
    // The result refers into `kept` or `made`, so both must outlive its use; passing the same
    // `made` again reuses the first reading.
    if (!made)
        made = SearchSuggester::summarize(visible);
    return *made;
}

void HistorySummaryKeeper::keep(quint64 generation, std::optional<Summary> made)
{
    // A result started at generation 4 is refused once the count is 5. One already kept stays, so
    // references from summary() are not overwritten.
    if (made && !m_summary && generation == m_generation)
        m_summary = std::move(made);
}

void HistorySummaryKeeper::setFollowing(bool following)
{
    m_following = following;
    if (following)
        readOnWorker();
    else
        m_reading.cancel();
}

void HistorySummaryKeeper::historyChanged()
{
    m_summary.reset();
    // Counted before the restart below, so that the new reading captures the new number.
    ++m_generation;
    m_reading.cancel();
    if (m_following)
        readOnWorker();
}

void HistorySummaryKeeper::readOnWorker()
{
    if (m_summary || m_reading.isPending() || m_manager.items().size() < m_workerMinimum)
        return;
    const quint64 generation = m_generation;
    // The items are fetched here and captured by value, so the worker does not touch the manager.
    m_reading.start(
        [visible = m_manager.visibleItems()](const std::atomic<bool>&) { return SearchSuggester::summarize(visible); },
        [this, generation](Summary made) { keep(generation, std::move(made)); });
}

} // namespace pindra
