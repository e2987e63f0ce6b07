/*
 * Compares texts by meaning, using sentence vectors held in one map. Loading, updating and scoring
 * each post a job to the executor and return; the job tries to load the model if no earlier one
 * has, then works on the map. Results are queued back to this object's thread. The map and the
 * load flags have no lock, so jobs must run one at a time.
 */
#include "search/SemanticSearch.h"

#include "content/Graphemes.h"
#include "platform/Log.h"

#include <QMetaObject>
#include <QSet>

#include <cmath>

namespace pindra {

namespace {

SemanticSearch* g_shared = nullptr;

} // namespace

SemanticSearch::SemanticSearch(SentenceEmbedder& embedder, Executor& executor, QObject* parent)
    : QObject(parent)
    , m_embedder(embedder)
    , m_executor(executor)
{
}

SemanticSearch::~SemanticSearch()
{
    if (g_shared == this)
        g_shared = nullptr;
    // Posted jobs capture `this`, so they have to finish while the members still exist.
    m_executor.drain();
}

SemanticSearch* SemanticSearch::shared()
{
    return g_shared;
}

void SemanticSearch::setShared(SemanticSearch* search)
{
    g_shared = search;
}

std::optional<QString> SemanticSearch::embeddingText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // At least three graphemes after trimming, so spaces around "ab" don't make it long enough.
    if (!hasMoreGraphemesThan(trimmed, kMinCharacters - 1))
        return std::nullopt;
    return leadingGraphemes(trimmed, kMaxCharacters).toLower();
}

std::optional<double> SemanticSearch::similarity(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.empty() || a.size() != b.size())
        return std::nullopt;
    double dot = 0;
    double normA = 0;
    double normB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        normA += a[i] * a[i];
        normB += b[i] * b[i];
    }
    // Negated so that a NaN norm is turned away along with a zero one, which would divide by zero.
    if (!(normA > 0) || !(normB > 0))
        return std::nullopt;
    // For (1, 0) and (3, 4) this is 3 / (1 * 5) = 0.6, which passes kThreshold.
    return dot / (std::sqrt(normA) * std::sqrt(normB));
}

template <typename Result> void SemanticSearch::answer(std::function<void(Result)> done, Result result)
{
    if (!done)
        return;
    QMetaObject::invokeMethod(
        this, [done = std::move(done), result = std::move(result)] { done(result); }, Qt::QueuedConnection);
}

bool SemanticSearch::loadOnExecutor()
{
    // The first attempt settles it: a failed load isn't tried again.
    if (!m_didAttemptLoad) {
        m_didAttemptLoad = true;
        m_available = m_embedder.load();
        m_unavailable.store(!m_available, std::memory_order_relaxed);
        if (!m_available)
            logInfo(QStringLiteral("Sentence embeddings unavailable; semantic search disabled"));
    }
    return m_available;
}

void SemanticSearch::loadIfNeeded(std::function<void(bool)> done)
{
    m_executor.post([this, done = std::move(done)]() mutable { answer(std::move(done), loadOnExecutor()); });
}

void SemanticSearch::update(const QList<SemanticIndexEntry>& changed, const QList<QUuid>& removed)
{
    m_executor.post([this, entries = changed, removed] {
        if (!loadOnExecutor())
            return;
        // Removals go first, so an id in both lists can still end up with a vector.
        for (const QUuid& id : removed)
            m_vectors.remove(id);
        for (const SemanticIndexEntry& entry : entries) {
            const std::optional<QString> text = embeddingText(entry.text);
            const auto stored = m_vectors.constFind(entry.id);
            // Both sides are in embeddingText's form, so an edit that changes only letter case or
            // text past the cut costs no embedding.
            if (stored != m_vectors.constEnd() && text && stored->text == *text)
                continue;
            // An edited text is embedded again, so meaning search never
            // matches text the clip no longer holds.
            std::optional<std::vector<double>> vector;
            if (text)
                vector = m_embedder.vector(*text);
            if (vector)
                m_vectors.insert(entry.id, {*text, std::move(*vector)});
            else
                m_vectors.remove(entry.id);
        }
    });
}

void SemanticSearch::scores(const QString& query, std::function<void(Scores)> done)
{
    m_executor.post([this, query, done = std::move(done)]() mutable {
        Scores result;
        if (loadOnExecutor()) {
            std::optional<std::vector<double>> vector;
            if (const auto text = embeddingText(query))
                vector = m_embedder.vector(*text);
            if (vector) {
                for (auto stored = m_vectors.cbegin(); stored != m_vectors.cend(); ++stored) {
                    const auto value = similarity(*vector, stored->vector);
                    if (value && *value >= kThreshold)
                        result.insert(stored.key(), *value);
                }
            }
        }
        // Also reached without a model or a query vector, so `done` still gets an answer, an empty
        // one.
        answer(std::move(done), std::move(result));
    });
}

} // namespace pindra
