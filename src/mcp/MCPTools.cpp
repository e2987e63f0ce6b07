/*
 * Answers an AI application's tool calls on the clipboard history: runTool() picks the tool by
 * name and hands its outcome to a callback. The other tools answer before runTool() returns, while
 * a search copies the lists, marks matches on a worker and comes back through a queued call. When
 * too few clips match the words, clips close in meaning can be added behind them. Clip lookups,
 * recent lists and searches pass through isShared(), which holds back deleted and sensitive clips
 * and those on locked boards. Tool calls also start a word index in the background, which is
 * handed over under m_madeIndexLock and dropped in a quiet time.
 */
#include "mcp/MCPTools.h"

#include "boards/BoardQuery.h"
#include "content/ClipTextLimit.h"
#include "content/Graphemes.h"
#include "core/ClipboardManager.h"
#include "search/ClipMatching.h"
#include "search/ParallelChunks.h"
#include "search/SemanticSearch.h"
#include "platform/WorkerPriority.h"
#include "platform/JsonWriting.h"
#include "platform/linux/MemoryReturn.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <QSet>

#include <algorithm>
#include <numeric>

namespace pindra {

namespace {

using PrettyWriter = json::PrettyWriter;

const QString kNoSuchClip = QStringLiteral("No clip with that id.");

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

void writeKeyText(PrettyWriter& writer, const char* key, const QString& text)
{
    writer.Key(key);
    const QByteArray utf8 = text.toUtf8();
    // The length is passed along, so a text with a zero character inside is written whole.
    writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

// A clip on no board, or on one that isn't in the list, gives no name, and its "board" key is then
// left out.
std::optional<QString> boardName(const std::optional<QUuid>& id, const QList<ClipboardCollection>& collections)
{
    if (!id)
        return std::nullopt;
    for (const ClipboardCollection& board : collections) {
        if (board.id == *id)
            return board.name;
    }
    return std::nullopt;
}

void renderClipForAI(PrettyWriter& writer, const ClipboardItem& item, qsizetype maxCharacters,
                     const QList<ClipboardCollection>& collections)
{
    QString text;
    bool truncated = false;
    if (item.type == ClipboardType::file || item.type == ClipboardType::image) {
        // The text of these types is put together first, so it exists in full before it is cut.
        const QString full = MCPTools::textForAI(item);
        text = leadingGraphemes(full, maxCharacters);
        // Both sizes count UTF-16 units, so they can be compared even though the cut is made
        // between graphemes.
        truncated = text.size() < full.size();
    } else {
        // Read from its beginning only: a clip of megabytes is never made
        // into one text, nor walked to its end.
        text = leadingGraphemes(item.content, maxCharacters);
        truncated = text.size() < item.content.size();
    }
    writer.StartObject();
    writeKeyText(writer, "id", uuidText(item.id));
    writeKeyText(writer, "type", rawValue(item.type));
    writeKeyText(writer, "text", text);
    writeKeyText(writer, "copied_at", MCPTools::internetDateTime(item.timestamp));
    // From here on, a key without a value is left out, not written as null or false: a missing
    // "truncated" means the text is whole, and a missing "pinned" means the clip isn't pinned.
    if (truncated) {
        writer.Key("truncated");
        writer.Bool(true);
    }
    if (item.sourceAppName)
        writeKeyText(writer, "source_app", *item.sourceAppName);
    if (item.sourceURL)
        writeKeyText(writer, "source_url", *item.sourceURL);
    if (item.sourceTitle)
        writeKeyText(writer, "source_title", *item.sourceTitle);
    if (item.type == ClipboardType::link && item.extras->linkTitle)
        writeKeyText(writer, "link_title", *item.extras->linkTitle);
    if (!item.tags.isEmpty()) {
        writer.Key("tags");
        writer.StartArray();
        for (const ClipTag& tag : item.tags) {
            const QByteArray name = tag.name.toUtf8();
            writer.String(name.constData(), rapidjson::SizeType(name.size()));
        }
        writer.EndArray();
    }
    if (item.isPinned) {
        writer.Key("pinned");
        writer.Bool(true);
    }
    if (const auto board = boardName(item.collectionID, collections))
        writeKeyText(writer, "board", *board);
    writer.EndObject();
}

// The last field is the number of clips the outcome concerns, so a failure reports 0.
MCPToolOutcome failure(const QString& text)
{
    return {false, text, 0};
}

// A locked board gets this answer too: findBoard() skips it and boardNamesText() leaves it out, so
// the text reads the same as for a board that doesn't exist.
QString noSuchBoard(const QString& name, const QList<ClipboardCollection>& collections)
{
    return QStringLiteral("No board called ") + quoted(name) + QStringLiteral(". Existing boards: ")
           + MCPTools::boardNamesText(collections) + QLatin1Char('.');
}

} // namespace

MCPTools::MCPTools(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_history(deps.history)
    , m_semanticSearch(deps.semanticSearch)
    , m_clock(deps.clock)
{
    // One search at a time reads the history; its chunks use the free threads.
    m_searchPool.setMaxThreadCount(1);
    // A pool of its own lets a search run while the index is still being made; that search simply
    // goes without it.
    m_indexPool.setMaxThreadCount(1);
    // An AI application may have made one call hours ago: its index (some
    // 14 MB at 100,000 clips) is not kept for the application's whole life.
    if (MemoryReturn* memory = MemoryReturn::shared())
        memory->whenQuiet(*this, [this] { letGoOfUnusedWordIndex(); });
}

// Collected once before a pass over the history, so that isShared() needs one set lookup for a
// clip and no walk through the boards.
QSet<QUuid> MCPTools::lockedBoardIDs(const QList<ClipboardCollection>& collections)
{
    QSet<QUuid> locked;
    for (const ClipboardCollection& board : collections) {
        if (board.isLocked)
            locked.insert(board.id);
    }
    return locked;
}

// The shared test for what an AI application may reach. A new tool that hands out or changes
// existing clips must ask it too, directly or through findClip(). A clip on no board can't fail
// the board part.
bool MCPTools::isShared(const ClipboardItem& item, const QSet<QUuid>& locked)
{
    // Whether a locked board is open on screen does not matter here.
    return !item.isDeleted && !item.isSensitive && !(item.collectionID && locked.contains(*item.collectionID));
}

// Keeps the order of the items. Room is reserved for the whole list, so no append has to grow it.
QList<ClipboardItem> MCPTools::sharedClips(const QList<ClipboardItem>& items,
                                           const QList<ClipboardCollection>& collections)
{
    const QSet<QUuid> locked = lockedBoardIDs(collections);
    QList<ClipboardItem> shared;
    shared.reserve(items.size());
    for (const ClipboardItem& item : items) {
        if (isShared(item, locked))
            shared.append(item);
    }
    return shared;
}

std::optional<ClipboardItem> MCPTools::findClip(const MCPToolArguments& arguments) const
{
    const auto idText = arguments.text("id");
    // An absent "id" and a text that gives a null id are treated alike: no clip is looked up.
    const QUuid id = idText ? parseUuid(*idText) : QUuid();
    if (id.isNull())
        return std::nullopt;
    for (const ClipboardItem& item : m_history->items()) {
        // A clip that may not be shared gives the same empty result as an unknown id, so the
        // caller can't tell the two apart. The result is a copy, so it stays usable after the tool
        // changes the history.
        if (item.id == id)
            return isShared(item, lockedBoardIDs(m_history->collections())) ? std::optional(item) : std::nullopt;
    }
    return std::nullopt;
}

QString MCPTools::textForAI(const ClipboardItem& item)
{
    switch (item.type) {
    case ClipboardType::file:
        return item.filePaths().join(QLatin1Char('\n'));
    case ClipboardType::image:
        // The bracketed line is part of the text, so it counts toward the limit in
        // renderClipForAI().
        if (item.extras->extractedText)
            return QStringLiteral("[Image. Text recognised in it:]\n") + *item.extras->extractedText;
        return QStringLiteral("[Image with no recognisable text]");
    default:
        return item.content;
    }
}

// Qt::ISODate writes whole seconds, so clips copied at 10:00:05.2 and 10:00:05.8 show the same
// time though they sort apart.
QString MCPTools::internetDateTime(Date date)
{
    return date.toDateTime().toString(Qt::ISODate);
}

QByteArray MCPTools::clipsJSON(const QList<ClipboardItem>& clips, qsizetype maxCharacters,
                               const QList<ClipboardCollection>& collections)
{
    rapidjson::StringBuffer buffer;
    PrettyWriter writer(buffer);
    writer.StartArray();
    for (const ClipboardItem& item : clips)
        renderClipForAI(writer, item, maxCharacters, collections);
    writer.EndArray();
    // Half-written JSON could not be parsed by the receiver, so an empty list takes its place.
    if (!writer.IsComplete())
        return QByteArrayLiteral("[]");
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

// Turns "app", "type" and "since" into search tokens. A value that isn't recognised adds no token,
// so it widens the result and doesn't fail the call.
SearchQuery MCPTools::filterQuery(const MCPToolArguments& arguments)
{
    SearchQuery query;
    if (const auto app = arguments.nonEmptyText("app"))
        query.add(SearchToken::app(std::nullopt, *app));
    if (const auto type = arguments.text("type")) {
        if (const auto kind = clipboardTypeFromRawValue(*type))
            query.add(SearchToken::type(*kind));
    }
    if (const auto since = arguments.text("since")) {
        static const QList<std::pair<QString, DateScope::Kind>> periods{
            {QStringLiteral("hour"), DateScope::Kind::lastHour},
            {QStringLiteral("today"), DateScope::Kind::today},
            {QStringLiteral("yesterday"), DateScope::Kind::yesterday},
            {QStringLiteral("week"), DateScope::Kind::week},
            {QStringLiteral("month"), DateScope::Kind::month}};
        for (const auto& [name, kind] : periods) {
            // The match is exact: "week" adds a date token, while "Week" or "fortnight" adds none
            // and leaves the time open.
            if (*since == name)
                query.add(SearchToken::date(DateScope::of(kind)));
        }
    }
    return query;
}

// Clips with equal times keep the order they came in.
void MCPTools::sortNewestFirst(QList<ClipboardItem>& clips)
{
    std::stable_sort(clips.begin(), clips.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp > b.timestamp; });
}

// The first unlocked board wins, so " work " finds "Work", and a locked board of the same name
// earlier in the list doesn't hide it. The result is a copy.
std::optional<ClipboardCollection> MCPTools::findBoard(const QString& name,
                                                       const QList<ClipboardCollection>& collections)
{
    const QString trimmed = name.trimmed();
    for (const ClipboardCollection& board : collections) {
        if (!board.isLocked && board.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            return board;
    }
    return std::nullopt;
}

// Reads "none yet" when there are no boards and also when all of them are locked.
QString MCPTools::boardNamesText(const QList<ClipboardCollection>& collections)
{
    QStringList names;
    for (const ClipboardCollection& board : collections) {
        if (!board.isLocked)
            names << quoted(board.name);
    }
    return names.isEmpty() ? QStringLiteral("none yet") : names.join(QStringLiteral(", "));
}

void MCPTools::runTool(const QString& tool, const MCPToolArguments& arguments, std::function<void(MCPToolOutcome)> done)
{
    // A tool reads the history through copies, lists and JSON that are freed
    // once it answers (a search of a long one, most of all): that is work
    // after which the free memory goes back.
    done = [done = std::move(done)](MCPToolOutcome outcome) {
        // Inside the closure, done is the caller's callback; outside, the name now stands for this
        // wrapper. The early failure, the direct answers and the late search answer therefore all
        // report their work, after the answer is given.
        done(std::move(outcome));
        if (MemoryReturn* memory = MemoryReturn::shared())
            memory->noteWork();
    };
    if (!m_history) {
        done(failure(QStringLiteral("Pindra isn't ready yet.")));
        return;
    }
    // An AI application that calls one tool mostly goes on to search.
    startWordIndex();
    if (tool == u"search_clips") {
        // Answers later, from a worker.
        searchClips(arguments, std::move(done));
        // The callback was moved into the search, so going on to the call at the end would use an
        // empty function.
        return;
    }
    // The tools read the history where it lies: no copy of it per call.
    MCPToolOutcome outcome;
    if (tool == u"list_recent_clips")
        outcome = listRecentClips(arguments);
    else if (tool == u"get_clip")
        outcome = getClip(arguments);
    else if (tool == u"list_boards")
        outcome = listBoards();
    else if (tool == u"save_clip")
        outcome = saveClip(arguments);
    else if (tool == u"pin_clip")
        outcome = pinClip(arguments);
    else if (tool == u"add_to_board")
        outcome = addToBoard(arguments);
    else if (tool == u"delete_clip")
        outcome = deleteClip(arguments);
    else
        outcome = failure(QStringLiteral("Unknown tool ") + tool + QLatin1Char('.'));
    done(outcome);
}

namespace {

// The positions of the clips newest first; equal times keep the history's
// order, as a stable sort by capture time would.
std::vector<qsizetype> newestFirstOrder(const QList<ClipboardItem>& items)
{
    const qsizetype count = items.size();
    std::vector<qsizetype> order;
    order.reserve(size_t(count));
    const auto historyOrder = [](const ClipboardItem& a, const ClipboardItem& b) {
        // Pinning decides before time does: a pinned clip from last year goes before an unpinned
        // one from today.
        return a.isPinned != b.isPinned ? a.isPinned : a.timestamp > b.timestamp;
    };
    // The check and the merge each take one pass, which spares a list already in history order the
    // full sort.
    if (std::is_sorted(items.cbegin(), items.cend(), historyOrder)) {
        // Pinned clips lead and each part is newest first: merge the two.
        const qsizetype pinnedEnd = std::partition_point(items.cbegin(), items.cend(),
                                                         [](const ClipboardItem& item) { return item.isPinned; })
                                    - items.cbegin();
        qsizetype pinned = 0;
        qsizetype unpinned = pinnedEnd;
        while (pinned < pinnedEnd || unpinned < count) {
            // Pinned times 9 and 4 with unpinned times 7 and 4 come out as 9, 7, pinned 4,
            // unpinned 4: at equal times the pinned clip goes first, as it stands earlier in the
            // history. Once one part is used up, the other is taken to its end, and the bounds are
            // tested before either clip is read.
            const bool takePinned = unpinned >= count
                                    || (pinned < pinnedEnd && !(items[unpinned].timestamp > items[pinned].timestamp));
            order.push_back(takePinned ? pinned++ : unpinned++);
        }
        return order;
    }
    order.resize(size_t(count));
    // Positions are sorted in place of clips, so the history itself is neither moved nor copied.
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return items[a].timestamp > items[b].timestamp; });
    return order;
}

} // namespace

MCPTools::~MCPTools()
{
    // The searches read only their own copies; their answers go nowhere now.
    m_searchPool.waitForDone();
    // The task that makes the index writes m_madeIndex through this object, so it has to end
    // before the members go.
    m_indexPool.waitForDone();
}

// Works from the request and the index alone, never from the live history, which lets it run on
// the worker while the main thread changes that history.
MCPTools::SearchFound MCPTools::findMatches(const SearchRequest& request, const HistoryWordIndex* index)
{
    const QList<ClipboardItem>& items = request.items;
    // Two matchers are needed: the filters alone tell which clips a search by meaning may add, and
    // the full query tells which also match the words.
    const SearchMatcher filterMatcher = request.filters.matcher(request.collections, true, request.context);
    const SearchMatcher fullMatcher = request.full.matcher(request.collections, true, request.context);
    const QSet<QUuid> locked = lockedBoardIDs(request.collections);
    // The index must have followed these same items, or its proof would be about another list.
    // With a proof, the word test is skipped for each clip, but the filters still run to find
    // candidates for the search by meaning.
    const bool noneMatch = index && fullMatcher.provesNoMatch(*index);

    // Clips are marked newest first, in growing blocks, each in chunks on
    // the free threads too, until the newest `limit` matches are known:
    // most searches read a small part of a long history.
    enum Mark : quint8 { hidden, filtered, matched };
    const std::vector<qsizetype> order = newestFirstOrder(items);
    const qsizetype count = qsizetype(order.size());
    // Indexed by place in order, not in items. Each mark is a byte of its own, so threads can
    // write neighbouring marks at once, which the packed bits of a std::vector<bool> would not
    // allow.
    std::vector<Mark> marks(size_t(count), hidden);
    constexpr qsizetype kChunk = 256;
    qsizetype marked = 0;
    qsizetype found = 0;
    // Blocks start at 1024 clips and double. A history of 5000 without a match is read as 1024,
    // 2048 and 1928; one with enough matches among the newest stops after the first block.
    for (qsizetype block = 4 * kChunk; marked < count && found < request.limit; block *= 2) {
        const qsizetype blockEnd = std::min(count, marked + block);
        // Rounded up so a partial chunk is counted: 1928 clips make 8 chunks, the last of them
        // with 136 clips.
        const qsizetype chunks = (blockEnd - marked + kChunk - 1) / kChunk;
        forEachChunk(chunks, chunks >= 4, [&](qsizetype chunk) {
            const qsizetype from = marked + chunk * kChunk;
            const qsizetype to = std::min(blockEnd, from + kChunk);
            for (qsizetype k = from; k < to; ++k) {
                const ClipboardItem& item = items[order[size_t(k)]];
                // A clip that may not be shared, or fails the filters, stays hidden. Each k
                // belongs to one chunk, so no two threads write the same mark.
                if (isShared(item, locked) && filterMatcher.matches(item))
                    marks[size_t(k)] = !noneMatch && fullMatcher.matches(item) ? matched : filtered;
            }
        });
        // Counts the new block only, as earlier ones are already in the sum. The sum may pass the
        // limit, because a block is marked to its end.
        found += std::count(marks.begin() + marked, marks.begin() + blockEnd, matched);
        marked = blockEnd;
    }

    SearchFound result;
    // Walking the marks in order gives the newest matches first and drops those a block found
    // beyond the limit.
    for (qsizetype k = 0; k < marked && result.strict.size() < request.limit; ++k) {
        if (marks[size_t(k)] == matched)
            result.strict.append(items[order[size_t(k)]]);
    }
    if (result.strict.size() < request.limit) {
        // Every clip was marked: the ones a search by meaning may add.
        result.inBase.assign(size_t(items.size()), false);
        // Turns places in the newest-first order back into places in the history, which
        // finishSearch() walks. If order is 0, 2, 1, the mark at place 1 belongs to clip 2. With
        // the limit reached, inBase stays empty and is not read.
        for (qsizetype k = 0; k < count; ++k)
            result.inBase[size_t(order[size_t(k)])] = marks[size_t(k)] != hidden;
    }
    return result;
}

void MCPTools::searchClips(const MCPToolArguments& arguments, std::function<void(MCPToolOutcome)> done)
{
    SearchRequest request;
    request.query = arguments.trimmedText("query");
    request.limit = arguments.limit(10, 25);
    request.items = m_history->items();
    request.collections = m_history->collections();
    request.context = SearchContext::current(m_clock);
    request.filters = filterQuery(arguments);
    // The full query is the filters with the words added. The plain filters are kept beside it for
    // findMatches().
    request.full = request.filters;
    request.full.text = request.query;
    // Only spaces separate words, and empty parts are dropped, so "red  shoes" counts as 2. A
    // single word is searched by its text alone.
    const bool severalWords = request.query.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 2;
    const bool byMeaning = severalWords && m_semanticSearch;

    // The history is read on a worker from copies that share its clips, so
    // a long one never holds up the main thread; the answer comes back here.
    m_searchPool.start([this, request = std::move(request), byMeaning, done = std::move(done)]() mutable {
        const HistoryWordIndex* index = followedWordIndex(request.items);
        SearchFound found = findMatches(request, index);
        // With enough word matches, or no search by meaning, the answer is made here on the
        // worker, using the boards as they were when the search began.
        if (found.strict.size() >= request.limit || !byMeaning) {
            MCPToolOutcome answer = searchAnswer(request.query, std::move(found.strict), request.limit,
                                                 request.collections);
            // The copy of the history is let go here: when it outlived a
            // change, freeing it would take a while.
            QMetaObject::invokeMethod(
                this, [answer = std::move(answer), done = std::move(done)] { done(answer); }, Qt::QueuedConnection);
            return;
        }
        // The lists are taken now; board names are read when the answer is made.
        QMetaObject::invokeMethod(
            this,
            [this, request = std::move(request), found = std::move(found), done = std::move(done)]() mutable {
                // inBase is read by position in the history, so the two lists must come from the
                // same request.
                finishSearch(request.query, request.limit, std::move(request.items), std::move(found.inBase),
                             std::move(found.strict), std::move(done));
            },
            Qt::QueuedConnection);
    });
}

const HistoryWordIndex* MCPTools::followedWordIndex(const QList<ClipboardItem>& items)
{
    // The finished index is taken over once, under the lock. After that m_wordIndex needs none:
    // the single search thread uses it, and letGoOfUnusedWordIndex() drops it only when that pool
    // is idle.
    if (!m_wordIndex) {
        std::lock_guard lock(m_madeIndexLock);
        m_wordIndex = std::move(m_madeIndex);
    }
    // The index isn't ready, so the search tests the clips without it.
    if (!m_wordIndex)
        return nullptr;
    // Brought up to the clips searched: only new and changed ones are read.
    m_wordIndex->follow(items);
    // The member keeps ownership; the pointer is meant for the search now running.
    return m_wordIndex.get();
}

void MCPTools::startWordIndex()
{
    // The flag keeps later calls from making a second index. An empty history leaves it unset, so
    // a call after the first clip arrives tries again.
    if (m_indexStarted || !m_history || m_history->items().isEmpty())
        return;
    m_indexStarted = true;
    m_indexPool.start([this, items = m_history->items()] {
        runBelowInteractiveWork();
        auto made = std::make_unique<HistoryWordIndex>();
        made->follow(items);
        // Locked only for the handover, after the long reading, so a search that asks for the
        // index meanwhile isn't held up.
        std::lock_guard lock(m_madeIndexLock);
        m_madeIndex = std::move(made);
    });
}

void MCPTools::setOpenConnections(qsizetype open)
{
    // Only the step from some connections to none counts: going from 3 to 2, or a repeated 0,
    // doesn't restart the quiet time.
    const bool lastClosed = m_openConnections > 0 && open == 0;
    m_openConnections = open;
    // The quiet time counts from the last connection's end.
    if (lastClosed && m_indexStarted) {
        if (MemoryReturn* memory = MemoryReturn::shared())
            memory->noteWork();
    }
}

void MCPTools::letGoOfUnusedWordIndex()
{
    // An open connection may bring another search soon, so the index is kept while one exists.
    if (m_openConnections > 0 || !m_indexStarted)
        return;
    // A search still reading it, or the index still being made: the next
    // quiet time tries again. Both pools start work from this thread only.
    if (m_searchPool.activeThreadCount() > 0 || m_indexPool.activeThreadCount() > 0) {
        if (MemoryReturn* memory = MemoryReturn::shared())
            memory->noteWork();
        return;
    }
    // With both pools idle and new work starting only from this thread, nothing can be reading the
    // index now.
    m_wordIndex.reset();
    {
        std::lock_guard lock(m_madeIndexLock);
        // An index that was finished but not yet taken over by a search lies here and has to go as
        // well.
        m_madeIndex.reset();
    }
    // Lets the next tool call make a new index.
    m_indexStarted = false;
}

// Blocks until both pools are idle, since m_wordIndex is otherwise used by the search thread
// without a lock. An index counts whether or not a search has taken it over.
bool MCPTools::holdsWordIndex()
{
    m_searchPool.waitForDone();
    m_indexPool.waitForDone();
    std::lock_guard lock(m_madeIndexLock);
    return m_wordIndex || m_madeIndex;
}

void MCPTools::finishSearch(QString query, qsizetype limit, QList<ClipboardItem> history, std::vector<bool> inBase,
                            QList<ClipboardItem> strict, std::function<void(MCPToolOutcome)> done)
{
    // This object may be gone before either callback runs. The guarded pointer then reads as null,
    // and both callbacks test it before they touch a member.
    QPointer<MCPTools> self(this);
    m_semanticSearch->loadIfNeeded([self, query, limit, history, inBase, strict, done](bool available) mutable {
        if (!self || !self->m_semanticSearch || !available) {
            // Without a search by meaning, the word matches are still a full answer. If the object
            // or its history is gone, done is called with a failure, because the caller waits for
            // an answer either way.
            if (self && self->m_history)
                done(searchAnswer(query, std::move(strict), limit, self->m_history->collections()));
            else
                done(failure(QStringLiteral("Pindra isn't ready yet.")));
            return;
        }
        self->m_semanticSearch->scores(query, [self, query, limit, history = std::move(history),
                                               inBase = std::move(inBase), strict = std::move(strict),
                                               done = std::move(done)](SemanticSearch::Scores scores) mutable {
            // Tested again, as time has passed since the first callback.
            if (!self || !self->m_history) {
                done(failure(QStringLiteral("Pindra isn't ready yet.")));
                return;
            }
            // The ids of the word matches, so a clip that also scores by meaning isn't listed
            // twice.
            QSet<QUuid> present;
            for (const ClipboardItem& item : std::as_const(strict))
                present.insert(item.id);
            QList<ClipboardItem> byMeaning;
            // With no scores at all the loop is skipped, and the word matches are answered alone.
            for (qsizetype i = 0; i < history.size() && !scores.isEmpty(); ++i) {
                const ClipboardItem& item = history[i];
                // inBase holds the filters and the sharing rule for this step: a high score alone
                // doesn't bring in a clip that was marked hidden.
                if (inBase[size_t(i)] && scores.contains(item.id) && !present.contains(item.id))
                    byMeaning.append(item);
            }
            // The highest score goes first; equal scores keep the order of the history.
            std::stable_sort(byMeaning.begin(), byMeaning.end(), [&](const ClipboardItem& a, const ClipboardItem& b) {
                return scores.value(a.id) > scores.value(b.id);
            });
            strict.append(byMeaning);
            // The joined list may be longer than the limit, and its end is cut. With a limit of
            // 10, 4 word matches and 20 by meaning, the word matches and the best 6 others remain.
            done(searchAnswer(query, std::move(strict), limit, self->m_history->collections()));
        });
    });
}

MCPToolOutcome MCPTools::searchAnswer(const QString& query, QList<ClipboardItem> found, qsizetype limit,
                                      const QList<ClipboardCollection>& collections)
{
    if (found.size() > limit)
        found.resize(limit);
    // Finding nothing is a successful answer with a count of 0, not a failure, so the AI
    // application can tell it from an error.
    if (found.isEmpty())
        return {true, QStringLiteral("No clips matched ") + quoted(query) + QLatin1Char('.'), 0};
    return {true, QString::fromUtf8(clipsJSON(found, kListTextLimit, collections)), found.size()};
}

MCPToolOutcome MCPTools::listRecentClips(const MCPToolArguments& arguments)
{
    const qsizetype limit = arguments.limit(10, 50);
    // This query has no words, so only "app", "type" and "since" narrow the list.
    const SearchMatcher matcher = filterQuery(arguments).matcher(m_history->collections(), true,
                                                                 SearchContext::current(m_clock));
    const QSet<QUuid> locked = lockedBoardIDs(m_history->collections());
    // Only as many clips are read as it takes to find `limit` of them.
    const QList<ClipboardItem> clips = m_history->newestItems(
        limit, [&](const ClipboardItem& item) { return isShared(item, locked) && matcher.matches(item); });
    // With no clips the text is an empty JSON array, where a search answers with a sentence.
    return {true, QString::fromUtf8(clipsJSON(clips, kListTextLimit, m_history->collections())), clips.size()};
}

MCPToolOutcome MCPTools::getClip(const MCPToolArguments& arguments)
{
    const auto clip = findClip(arguments);
    if (!clip)
        return failure(kNoSuchClip);
    // One clip is still wrapped in an array, so the answer has the same form as a list; only the
    // text limit differs.
    return {true, QString::fromUtf8(clipsJSON({*clip}, kFullTextLimit, m_history->collections())), 1};
}

MCPToolOutcome MCPTools::listBoards()
{
    const QList<ClipboardCollection>& collections = m_history->collections();
    // Fetched once, so the counts of all boards come from the same list.
    const QList<ClipboardItem> visible = m_history->visibleItems();
    const Date now = m_clock.now();
    rapidjson::StringBuffer buffer;
    PrettyWriter writer(buffer);
    writer.StartArray();
    for (const ClipboardCollection& board : collections) {
        if (board.isLocked)
            continue;
        writer.StartObject();
        writeKeyText(writer, "name", board.name);
        writer.Key("clips");
        writer.Int64(boardItems(board, visible, collections, now).size());
        writer.EndObject();
    }
    writer.EndArray();
    const QByteArray json = writer.IsComplete() ? QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()))
                                                : QByteArrayLiteral("[]");
    // The count is 0 because board names were handed out, not clips.
    return {true, QString::fromUtf8(json), 0};
}

MCPToolOutcome MCPTools::saveClip(const MCPToolArguments& arguments)
{
    QString raw = arguments.text("text").value_or(QString());
    // Tested on a view, so blank text is refused without making a trimmed copy.
    if (QStringView(raw).trimmed().isEmpty())
        return failure(QStringLiteral("There was no text to save."));
    // Measured before trimming, so white space around the text counts toward the length.
    if (isTooLongForAClip(raw))
        return failure(kClipTextTooLong);
    // raw gives up its contents here and must not be read afterwards.
    const QString text = std::move(raw).trimmed();
    std::optional<QUuid> boardID;
    // Settled before the clip is made: an unknown or locked board ends the call with nothing
    // saved.
    if (const auto board = arguments.nonEmptyText("board")) {
        const auto found = findBoard(*board, m_history->collections());
        if (!found)
            return failure(noSuchBoard(*board, m_history->collections()));
        boardID = found->id;
    }

    ClipboardItem item;
    item.id = QUuid::createUuid();
    item.content = text;
    item.extras = {};
    item.type = ClipboardType::text;
    item.timestamp = m_clock.now();
    item.isPinned = false;
    item.isDeleted = false;
    // A text that looks like a secret is saved but marked sensitive, so isShared() refuses it from
    // then on. The caller gets the id, yet get_clip, pin_clip and delete_clip won't find the clip
    // by it.
    item.isSensitive = ClipboardItem::looksLikeSecret(text);
    item.isOneTimeCode = false;
    item.useCount = 0;
    item.lastUsedAt = std::nullopt;
    item.sourceAppBundleID = std::nullopt;
    item.sourceAppName = QStringLiteral("Pindra");
    item.sourceURL = std::nullopt;
    item.sourceTitle = std::nullopt;
    item.language = std::nullopt;
    item.hasRichText = false;
    item.richTextLabel = std::nullopt;
    item.collectionID = boardID;
    item.tags = {};

    // Never merged with an equal clip: saving a text twice gives two clips.
    // The history keeps pinned clips first, so the new clip goes first
    // among the unpinned ones.
    QList<ClipboardItem> items = m_history->items();
    items.prepend(item);
    ClipboardManager::sortIntoHistoryOrder(items);
    // The clip is added and sorted in a local list, so the history gets the finished order in one
    // step.
    m_history->setItems(std::move(items));
    m_history->indexInSpotlight(item);
    // Runs once the new clip is in the list, so that it counts toward the limit.
    m_history->enforceHistoryLimit();
    m_history->scheduleSave();
    // Pinning works by id, so the clip must be in the history first. Only a JSON true pins; the
    // string "true" counts as absent.
    if (arguments.boolean("pinned") == true)
        m_history->setPinned(true, {item.id});
    return {true, QStringLiteral("Saved. Clip id: ") + uuidText(item.id), 1};
}

MCPToolOutcome MCPTools::pinClip(const MCPToolArguments& arguments)
{
    const auto clip = findClip(arguments);
    if (!clip)
        return failure(kNoSuchClip);
    // Leaving out "pinned" pins the clip, unlike in save_clip, where it stays unpinned. Only a
    // JSON false unpins.
    const bool pinned = arguments.boolean("pinned").value_or(true);
    m_history->setPinned(pinned, {clip->id});
    return {true, pinned ? QStringLiteral("Pinned.") : QStringLiteral("Unpinned."), 1};
}

MCPToolOutcome MCPTools::addToBoard(const MCPToolArguments& arguments)
{
    const auto clip = findClip(arguments);
    if (!clip)
        return failure(kNoSuchClip);
    // An absent "board" is looked up as an empty name; when that finds nothing, the answer lists
    // the boards to choose from.
    const QString name = arguments.text("board").value_or(QString());
    const auto board = findBoard(name, m_history->collections());
    if (!board)
        return failure(noSuchBoard(name, m_history->collections()));
    // A clip has a single collectionID, so one that was on another board is moved.
    m_history->setCollection(board->id, QSet<QUuid>{clip->id});
    return {true, QStringLiteral("Added to ") + quoted(board->name) + QLatin1Char('.'), 1};
}

MCPToolOutcome MCPTools::deleteClip(const MCPToolArguments& arguments)
{
    // A clip with isDeleted set isn't found, so asking again for one already in the Trash is
    // answered as an unknown id.
    const auto clip = findClip(arguments);
    if (!clip)
        return failure(kNoSuchClip);
    m_history->deleteItems({clip->id});
    return {true, QStringLiteral("Moved to Trash. The user can restore it from there."), 1};
}

} // namespace pindra
