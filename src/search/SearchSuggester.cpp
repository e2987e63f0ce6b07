/*
 * Turns the word at the end of a search text into a ranked list of filter chips. The word is first
 * split into an optional key, which limits the kind of chip, and the part to match. Apps, clip
 * kinds, dates, sites, boards, tags and the pinned chip are then offered in turn to one Offers
 * object, which scores them against that part. A stable sort, a pass that drops repeats and the
 * limit give the result. The history summary is asked for only after the early returns, so a word
 * too short to match costs no reading of the history.
 */
#include "search/SearchSuggester.h"

#include "search/ClipMatching.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace pindra {

namespace {

constexpr int kMaxApps = 40;
// Counts places in the list, deleted clips included, so it bounds the walk and not the number of
// sites found.
constexpr int kMaxSiteClips = 1500;
// Above the best score `offer` can give, 8 + 30 = 38 for the first app, so dates read from the
// phrase lead the list.
constexpr int kDatePhraseScore = 40;

struct Candidate {
    SearchToken token;
    int score;
};

// The scoring of one call: the typed word against each candidate's label.
class Offers {
public:
    // Keeps a reference to the query, which must outlive this object. The word must already be in
    // lower case, as only the labels are lowered here.
    Offers(const SearchQuery& query, std::optional<SearchToken::Kind> keyKind, QString word)
        : m_query(query)
        , m_keyKind(keyKind)
        , m_word(std::move(word))
    {
    }

    bool allows(SearchToken::Kind kind) const { return !m_keyKind || *m_keyKind == kind; }

    // Whether the candidate was added.
    bool offer(const SearchToken& token, const QString& label, int bonus)
    {
        if (m_query.tokens.contains(token) || !allows(token.kind))
            return false;
        const QString lowered = label.toLower();
        int score;
        // Only a key with nothing after it, such as "tag:", leaves the word empty; then every
        // label matches. Otherwise the steps of 10 outweigh the bonuses of 0 to 8, so a better
        // match beats a better bonus. For a board "Work notes" with bonus 3, "wo" scores 33, "no"
        // 23 and "ote" 13.
        if (m_word.isEmpty()) {
            score = bonus + 1;
        } else if (lowered.startsWith(m_word)) {
            score = bonus + 30;
        } else if (std::ranges::any_of(lowered.split(u' ', Qt::SkipEmptyParts),
                                       [&](const QString& piece) { return piece.startsWith(m_word); })) {
            score = bonus + 20;
        } else if (m_word.size() >= 3 && lowered.contains(m_word)) {
            score = bonus + 10;
        } else {
            return false;
        }
        candidates.append({token, score});
        return true;
    }

    QList<Candidate> candidates;

private:
    const SearchQuery& m_query;
    std::optional<SearchToken::Kind> m_keyKind;
    QString m_word;
};

} // namespace

const QHash<QString, SearchToken::Kind>& SearchSuggester::keyKinds()
{
    using Kind = SearchToken::Kind;
    // Keys are in lower case because the typed word is lowered before the lookup. Several keys may
    // lead to one kind.
    static const QHash<QString, Kind> kinds{
        {QStringLiteral("app"), Kind::app},     {QStringLiteral("type"), Kind::type},
        {QStringLiteral("date"), Kind::date},   {QStringLiteral("when"), Kind::date},
        {QStringLiteral("site"), Kind::site},   {QStringLiteral("from"), Kind::site},
        {QStringLiteral("board"), Kind::board}, {QStringLiteral("tag"), Kind::tag},
        {QStringLiteral("is"), Kind::pinned},
    };
    return kinds;
}

SearchSuggester::HistorySummary SearchSuggester::summarize(const QList<ClipboardItem>& items)
{
    HistorySummary summary;
    summary.apps = apps(items);
    for (const ClipTag& tag : distinctTags(items))
        summary.tags.append(tag.name);
    return summary;
}

QList<SearchToken> SearchSuggester::suggestions(const SearchQuery& query, const QList<ClipboardItem>& items,
                                                const QList<ClipboardCollection>& collections, int limit,
                                                const SearchContext& context)
{
    // Filled by the first call of the lambda and reused after that. It lives until the inner call
    // has returned, so the captured references stay valid.
    std::optional<HistorySummary> summary;
    return suggestions(
        query, items,
        [&]() -> const HistorySummary& {
            if (!summary)
                summary = summarize(items);
            return *summary;
        },
        collections, limit, context);
}

QList<SearchToken> SearchSuggester::suggestions(const SearchQuery& query, const QList<ClipboardItem>& items,
                                                const SummarySource& summarySource,
                                                const QList<ClipboardCollection>& collections, int limit,
                                                const SearchContext& context)
{
    using Kind = SearchToken::Kind;
    QString word = typedWord(query.text).toLower();
    std::optional<Kind> restriction;
    // "site:exa" becomes the restriction site and the word "exa". An unknown key, such as the
    // "https" of a typed address, ends the call without suggestions. The minimum of two characters
    // applies only to words without a colon.
    if (const qsizetype colon = word.indexOf(u':'); colon >= 0) {
        const auto kind = keyKinds().constFind(word.left(colon));
        if (kind == keyKinds().constEnd())
            return {};
        restriction = *kind;
        word = word.mid(colon + 1);
    } else if (word.size() < 2) {
        return {};
    }
    Offers offers(query, restriction, word);

    const HistorySummary& summary = summarySource();
    const QList<AppEntry>& entries = summary.apps;
    // The bonus falls from 8 for the first app to 0 from the ninth on, so the order of the summary
    // still counts among equal matches.
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), kMaxApps); ++i)
        offers.offer(SearchToken::app(entries[i].bundleID, entries[i].name), entries[i].name, std::max(8 - int(i), 0));

    for (const auto& [kind, aliases] : SearchToken::typeAliases()) {
        for (const QString& alias : aliases) {
            // The first alias that matches settles the score; going on would add the same chip
            // again.
            if (offers.offer(SearchToken::type(kind), alias, 6))
                break;
        }
    }

    if (offers.allows(Kind::date)) {
        // Reads the whole text, since a date phrase may span two words. These candidates skip
        // `offer`, as a date's label need not contain what was typed, so the check for chips
        // already in the query is repeated here.
        if (const auto phrase = datePhrase(query.text, context)) {
            for (const DateScope& scope : DateScope::parse(phrase->first, context)) {
                const SearchToken token = SearchToken::date(scope);
                if (!query.tokens.contains(token))
                    offers.candidates.append({token, kDatePhraseScore});
            }
        }
    }

    for (const DateScope& scope : DateScope::relativeScopes()) {
        const QStringList labels = scope.keywords() << scope.label(context);
        for (const QString& label : labels) {
            if (offers.offer(SearchToken::date(scope), label, 5))
                break;
        }
    }

    // Finding hosts means walking the clips, so it waits for three characters unless the site key
    // asks for it.
    if (word.size() >= 3 || restriction == Kind::site) {
        QSet<QString> seen;
        for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), kMaxSiteClips); ++i) {
            if (items[i].isDeleted)
                continue;
            for (const QString& host : clipHosts(items[i])) {
                // Many clips can share a host; each host is scored once.
                if (!seen.contains(host)) {
                    seen.insert(host);
                    offers.offer(SearchToken::site(host), host, 2);
                }
            }
        }
    }

    for (const ClipboardCollection& collection : collections)
        offers.offer(SearchToken::board(collection.id, collection.name), collection.name, 3);

    for (const QString& tag : summary.tags)
        offers.offer(SearchToken::tag(tag), tag, 3);

    if (offers.allows(Kind::pinned) && !query.tokens.contains(SearchToken::pinned())) {
        // Two words for one chip: after "is:" both match and add it twice with score 5. The last
        // loop keeps one.
        offers.offer(SearchToken::pinned(), QStringLiteral("pinned"), 4);
        offers.offer(SearchToken::pinned(), QStringLiteral("starred"), 4);
    }

    // Stable: equal scores keep the order in which they were collected.
    const QList<Candidate>& candidates = offers.candidates;
    // Positions are sorted instead of the candidates, which stay where they are.
    std::vector<qsizetype> order(size_t(candidates.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return candidates[a].score > candidates[b].score; });
    QList<SearchToken> taken;
    for (qsizetype index : order) {
        if (taken.size() >= limit)
            break;
        // A chip can be collected more than once with different scores. The best comes first in
        // this order, so later ones are dropped and do not use up the limit. A limit of 0 or less
        // gives an empty list.
        if (!taken.contains(candidates[index].token))
            taken.append(candidates[index].token);
    }
    return taken;
}

} // namespace pindra
