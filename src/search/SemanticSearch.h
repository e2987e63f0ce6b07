#pragma once

#include "core/HistoryServices.h"
#include "platform/Executor.h"
#include "platform/SentenceEmbedder.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace pindra {

// Meaning search: one sentence vector per clip text, kept in memory only,
// compared with a query's vector by cosine similarity. All of its state
// lives on one serial executor; answers come back on the main thread.
class SemanticSearch final : public QObject, public SemanticIndexing {
    Q_OBJECT
public:
    static constexpr double kThreshold = 0.55;
    static constexpr int kMaxCharacters = 400;
    static constexpr int kMinCharacters = 3;

    using Scores = QHash<QUuid, double>;

    SemanticSearch(SentenceEmbedder& embedder, Executor& executor, QObject* parent = nullptr);
    // Waits for the work already posted.
    ~SemanticSearch() override;

    // The instance the application registered; null before that.
    static SemanticSearch* shared();
    static void setShared(SemanticSearch* search);

    // Loads the model on the first call only; `done` learns whether meaning
    // search is available.
    void loadIfNeeded(std::function<void(bool available)> done = {});
    // Drops the vectors of the removed ids and embeds the new or edited
    // texts. Returns at once.
    void update(const QList<SemanticIndexEntry>& changed, const QList<QUuid>& removed) override;
    bool isUnavailable() const override { return m_unavailable.load(std::memory_order_relaxed); }
    // The clips at or above the threshold, by similarity; empty while
    // meaning search is unavailable.
    void scores(const QString& query, std::function<void(Scores)> done);

    // The text a vector is made from: trimmed, cut to its first 400
    // characters and lowercased; none below 3 characters.
    static std::optional<QString> embeddingText(const QString& text);
    // Cosine similarity; none for vectors of different lengths or zero ones.
    static std::optional<double> similarity(const std::vector<double>& a, const std::vector<double>& b);

private:
    struct Stored {
        QString text; // what the vector was made from
        std::vector<double> vector;
    };

    // On the executor only.
    bool loadOnExecutor();

    template <typename Result> void answer(std::function<void(Result)> done, Result result);

    SentenceEmbedder& m_embedder;
    Executor& m_executor;
    // Touched on the executor only.
    bool m_didAttemptLoad = false;
    bool m_available = false;
    // Written on the executor, read anywhere.
    std::atomic<bool> m_unavailable{false};
    QHash<QUuid, Stored> m_vectors;
};

} // namespace pindra
