#pragma once

#include "mcp/MCPToolArguments.h"

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "platform/Clock.h"
#include "search/ClipMatching.h"
#include "search/SearchContext.h"
#include "search/SearchQuery.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pindra {

class ClipboardManager;
class SemanticSearch;

// What one tool run gives: ok or not, the text for the AI application and
// the number of clips returned or changed (0 on every failure).
struct MCPToolOutcome {
    bool ok = false;
    QString text;
    qint64 clipCount = 0;

    bool operator==(const MCPToolOutcome&) const = default;
};

// Runs one tool that the request gate let through.
class MCPToolRunner {
public:
    virtual ~MCPToolRunner() = default;
    // `done` is called exactly once, on the main thread, possibly before
    // this returns.
    virtual void runTool(const QString& tool, const MCPToolArguments& arguments,
                         std::function<void(MCPToolOutcome)> done)
        = 0;
};

// The eight tools over the clip history. An AI application sees only the
// clips that are not in the trash, not sensitive or private and not on a
// locked board; every other clip is answered as if it did not exist. Main
// thread only.
class MCPTools final : public QObject, public MCPToolRunner {
    Q_OBJECT
public:
    static constexpr qsizetype kListTextLimit = 4000;
    static constexpr qsizetype kFullTextLimit = 20000;

    struct Dependencies {
        // None until the history exists: every tool then says so.
        ClipboardManager* history = nullptr;
        // None: searches match words only.
        SemanticSearch* semanticSearch = nullptr;
        const Clock& clock;
    };

    explicit MCPTools(Dependencies deps, QObject* parent = nullptr);
    ~MCPTools() override;

    void runTool(const QString& tool, const MCPToolArguments& arguments,
                 std::function<void(MCPToolOutcome)> done) override;
    // Waits until the index of the history's words that the first tool
    // call started has been made; the searches after it read the index.
    void waitForWordIndex() { m_indexPool.waitForDone(); }
    // The AI applications connected now. The index of the history's words
    // is kept while any is; once none is, it goes at the next quiet time
    // and the next call makes it again.
    void setOpenConnections(qsizetype open);
    // Whether the index is made or being made. Waits for the searches and
    // the index's worker.
    bool holdsWordIndex();

    // The clips an AI application may see, in the history's order.
    static QList<ClipboardItem> sharedClips(const QList<ClipboardItem>& items,
                                            const QList<ClipboardCollection>& collections);
    // Whether an AI application may see the clip; `locked` holds the
    // locked boards.
    static bool isShared(const ClipboardItem& item, const QSet<QUuid>& locked);
    static QSet<QUuid> lockedBoardIDs(const QList<ClipboardCollection>& collections);
    // The JSON array (pretty-printed) of the clips as an AI application
    // reads them, each text cut to `maxCharacters`.
    static QByteArray clipsJSON(const QList<ClipboardItem>& clips, qsizetype maxCharacters,
                                const QList<ClipboardCollection>& collections);
    // The text a clip is sent with, before it is cut.
    static QString textForAI(const ClipboardItem& item);
    // ISO 8601 in UTC, whole seconds: "2026-03-01T09:30:00Z".
    static QString internetDateTime(Date date);
    // The filters of "app", "type" and "since" as a query without text.
    static SearchQuery filterQuery(const MCPToolArguments& arguments);
    // By capture time, newest first; equal times keep their order.
    static void sortNewestFirst(QList<ClipboardItem>& clips);
    // The first unlocked board with the name (trimmed, any letter case).
    static std::optional<ClipboardCollection> findBoard(const QString& name,
                                                        const QList<ClipboardCollection>& collections);
    // “Work”, “Recipes”, or "none yet".
    static QString boardNamesText(const QList<ClipboardCollection>& collections);

private:
    // What a search reads, taken on the main thread.
    struct SearchRequest {
        QString query;
        qsizetype limit = 0;
        QList<ClipboardItem> items;
        QList<ClipboardCollection> collections;
        SearchContext context;
        SearchQuery filters;
        SearchQuery full;
    };
    struct SearchFound {
        QList<ClipboardItem> strict; // the newest matches, at most the limit
        // By history position, the clips the filters let through; only when
        // fewer than the limit matched.
        std::vector<bool> inBase;
    };
    void searchClips(const MCPToolArguments& arguments, std::function<void(MCPToolOutcome)> done);
    // With `index` (following the request's clips), a term no clip holds
    // is answered without reading them.
    // Starts making the index of the history's words, once.
    void startWordIndex();
    // At a quiet time: lets go of the index when no AI application is
    // connected and no worker reads or makes it.
    void letGoOfUnusedWordIndex();
    // The index brought up to `items`, or none while it is being made. On
    // the searches' thread.
    const HistoryWordIndex* followedWordIndex(const QList<ClipboardItem>& items);
    static SearchFound findMatches(const SearchRequest& request, const HistoryWordIndex* index = nullptr);
    MCPToolOutcome listRecentClips(const MCPToolArguments& arguments);
    MCPToolOutcome getClip(const MCPToolArguments& arguments);
    MCPToolOutcome listBoards();
    MCPToolOutcome saveClip(const MCPToolArguments& arguments);
    MCPToolOutcome pinClip(const MCPToolArguments& arguments);
    MCPToolOutcome addToBoard(const MCPToolArguments& arguments);
    MCPToolOutcome deleteClip(const MCPToolArguments& arguments);
    // The clip with the id of the arguments when an AI application may see it.
    std::optional<ClipboardItem> findClip(const MCPToolArguments& arguments) const;
    // Adds the clips found by meaning to the word matches, then answers.
    // `history` is the history as asked about and `inBase` marks the clips
    // of it the meaning search may add, so no clip is copied for it.
    void finishSearch(QString query, qsizetype limit, QList<ClipboardItem> history, std::vector<bool> inBase,
                      QList<ClipboardItem> strict, std::function<void(MCPToolOutcome)> done);
    static MCPToolOutcome searchAnswer(const QString& query, QList<ClipboardItem> found, qsizetype limit,
                                       const QList<ClipboardCollection>& collections);

    QPointer<ClipboardManager> m_history;
    QPointer<SemanticSearch> m_semanticSearch;
    const Clock& m_clock;
    // The words the history holds, read and changed by the searches only,
    // one at a time; none until the first is made.
    std::unique_ptr<HistoryWordIndex> m_wordIndex;
    // The first is made below interactive work on a thread of its own, so
    // that no search waits for it, and handed over to the searches here.
    QThreadPool m_indexPool;
    std::mutex m_madeIndexLock;
    std::unique_ptr<HistoryWordIndex> m_madeIndex;
    bool m_indexStarted = false;
    qsizetype m_openConnections = 0;
    QThreadPool m_searchPool;
};

} // namespace pindra
