#pragma once

#include "search/BackgroundSearch.h"
#include "search/SearchSuggester.h"

#include <QObject>

#include <optional>

namespace pindra {

class ClipboardManager;

// The applications and tags of the visible history, which suggestions and
// typed app filters read, kept from one change of the history to the next
// so that a search field reads the whole history once per change, not once
// per key. While it follows the history (a search field has the focus), a
// long history is read again on a worker right after each change.
class HistorySummaryKeeper : public QObject {
public:
    using Summary = SearchSuggester::HistorySummary;

    // From this many visible clips on, the history is read on a worker.
    static constexpr qsizetype kWorkerMinimum = 2000;

    explicit HistorySummaryKeeper(ClipboardManager& manager, QObject* parent = nullptr);

    // The summary now: the kept one, the one being made on the worker
    // (waited for), or one made here.
    const Summary& summary();
    // The same, asked for only when a suggestion or a typed filter needs it.
    SearchSuggester::SummarySource source();
    SearchAppList apps();

    // What a search on a worker starts from: the kept summary, if any, and
    // the change of the history it belongs to.
    const std::optional<Summary>& kept() const { return m_summary; }
    quint64 generation() const { return m_generation; }
    // On the worker: `kept`, or else a summary of `visible` made once into
    // `made`, to be handed back with `keep`.
    static const Summary& read(const std::optional<Summary>& kept, const QList<ClipboardItem>& visible,
                               std::optional<Summary>& made);
    // Keeps a summary made on a worker, unless the history changed since.
    void keep(quint64 generation, std::optional<Summary> made);

    // While following, a long history is read on the worker at once and
    // again after each change, so that the next key finds it made.
    void setFollowing(bool following);
    void setWorkerMinimum(qsizetype clips) { m_workerMinimum = clips; }
    // Waits for a reading on the worker and keeps its result now.
    void finish() { m_reading.finish(); }

private:
    void historyChanged();
    void readOnWorker();

    ClipboardManager& m_manager;
    std::optional<Summary> m_summary;
    quint64 m_generation = 0;
    bool m_following = false;
    qsizetype m_workerMinimum = kWorkerMinimum;
    BackgroundSearch m_reading;
};

} // namespace pindra
