#pragma once

#include "search/SearchQuery.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

#include <optional>

namespace pindra {

// Filter chips that complete the word being typed into a search field.
class SearchSuggester {
public:
    SearchSuggester() = delete;

    using AppEntry = SearchAppEntry;

    // The applications the clips were copied in, most clips first; equal
    // counts keep the order in which the applications first appear.
    static QList<AppEntry> apps(const QList<ClipboardItem>& items);

    // What the suggestions read from every clip of the history, gathered in
    // one go: it stays right until the history changes.
    struct HistorySummary {
        QList<AppEntry> apps;
        // Each tag once in any letter case, as first spelled, in history order.
        QStringList tags;

        bool operator==(const HistorySummary&) const = default;
    };
    static HistorySummary summarize(const QList<ClipboardItem>& items);
    // A summary asked for only when the typed word can be completed.
    using SummarySource = std::function<const HistorySummary&()>;

    // The keys that may precede a colon, with the kind of chip each allows.
    static const QHash<QString, SearchToken::Kind>& keyKinds();

    // At most `limit` chips, best first, none already in the query.
    static QList<SearchToken> suggestions(const SearchQuery& query, const QList<ClipboardItem>& items,
                                          const QList<ClipboardCollection>& collections, int limit,
                                          const SearchContext& context = SearchContext::current());
    // The same from a summary of `items`; only the newest clips are read.
    static QList<SearchToken> suggestions(const SearchQuery& query, const QList<ClipboardItem>& items,
                                          const SummarySource& summary, const QList<ClipboardCollection>& collections,
                                          int limit, const SearchContext& context = SearchContext::current());
};
size_t qHash(const SearchSuggester::AppEntry& entry, size_t seed = 0);

} // namespace pindra
