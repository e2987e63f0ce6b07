/*
 * Turns typed `key:value` words into search tokens and takes them out of the query's text. Once
 * the text ends with a space, each word is tried against the rule for its key; words that give no
 * token stay as text. Values are compared in lower case. The overloads that take clips wrap the
 * counting of applications in a callable, so the history is walked only when an `app:` word with a
 * value needs it.
 */
#include "search/SearchQuery.h"
#include "search/SearchSuggester.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

namespace pindra {

// The same keys that fromTypedWithApps branches on; a key added only here would still give no
// token there.
const QSet<QString>& SearchToken::filterKeys()
{
    static const QSet<QString> keys{QStringLiteral("is"),   QStringLiteral("pin"),  QStringLiteral("type"),
                                    QStringLiteral("date"), QStringLiteral("when"), QStringLiteral("app"),
                                    QStringLiteral("site"), QStringLiteral("from"), QStringLiteral("tag"),
                                    QStringLiteral("board")};
    return keys;
}

// The order matters: types() returns kinds in this order, and a typed `type:` filter takes the
// first. Aliases must be lower case, because they are compared case-sensitively with a lowered
// word.
const std::array<std::pair<ClipboardType, QStringList>, 6>& SearchToken::typeAliases()
{
    static const std::array<std::pair<ClipboardType, QStringList>, 6> aliases{{
        {ClipboardType::text, {"text", "note", "notes", "plain", "writing"}},
        {ClipboardType::image, {"image", "images", "photo", "photos", "screenshot", "screenshots", "picture", "img"}},
        {ClipboardType::color, {"color", "colors", "colour", "colours", "hex"}},
        {ClipboardType::link, {"link", "links", "url", "urls", "website", "web", "page"}},
        {ClipboardType::code, {"code", "snippet", "json", "script", "programming"}},
        {ClipboardType::file, {"file", "files", "folder", "document", "pdf"}},
    }};
    return aliases;
}

// A word matches a kind when it begins one of its aliases. "co" gives color and then code, so
// `type:co` becomes color.
QList<ClipboardType> SearchToken::types(const QString& word)
{
    QList<ClipboardType> kinds;
    // Every alias starts with the empty string, so without this check `type:` would match all
    // kinds and become text.
    if (word.isEmpty())
        return kinds;
    for (const auto& [kind, words] : typeAliases()) {
        if (std::any_of(words.begin(), words.end(), [&](const QString& alias) { return alias.startsWith(word); }))
            kinds.append(kind);
    }
    return kinds;
}

namespace {

std::optional<SearchToken> dateToken(const QString& value, const SearchContext& context)
{
    // The relative scopes are tried before the parser, and need the whole id or keyword, not just
    // its beginning.
    for (const DateScope& scope : DateScope::relativeScopes()) {
        if (value == scope.id().toLower() || scope.keywords().contains(value))
            return SearchToken::date(scope);
    }
    const QList<DateScope> candidates = DateScope::parse(value, context);
    if (candidates.isEmpty())
        return std::nullopt;
    return SearchToken::date(candidates.front());
}

// Tries a full name, then a beginning that fits just one entry, then falls back to the typed value
// without a bundle id. With "Draw" and "Drawer" in the list, `app:draw` takes the first by its
// full name, `app:drawe` takes the second, and `app:dra` fits both and stays a plain value.
SearchToken appToken(const QString& value, const SearchAppList& apps)
{
    const QList<SearchSuggester::AppEntry> entries = apps();
    for (const auto& entry : entries) {
        if (entry.name.toLower() == value)
            return SearchToken::app(entry.bundleID, entry.name);
    }
    // Points into `entries`, which therefore has to stay unchanged until the token is made.
    const SearchSuggester::AppEntry* only = nullptr;
    int starting = 0;
    for (const auto& entry : entries) {
        if (entry.name.toLower().startsWith(value)) {
            only = &entry;
            ++starting;
        }
    }
    if (starting == 1)
        return SearchToken::app(only->bundleID, only->name);
    return SearchToken::app(std::nullopt, value);
}

} // namespace

std::optional<SearchToken> SearchToken::fromTyped(const QString& word, const QList<ClipboardItem>& items,
                                                  const QList<ClipboardCollection>& collections,
                                                  const SearchContext& context)
{
    // The lambda holds `items` by reference, which is fine because it is called, if at all, before
    // this returns.
    return fromTypedWithApps(
        word, [&items] { return SearchSuggester::apps(items); }, collections, context);
}

std::optional<SearchToken> SearchToken::fromTypedWithApps(const QString& word, const SearchAppList& apps,
                                                          const QList<ClipboardCollection>& collections,
                                                          const SearchContext& context)
{
    const QString lowered = word.toLower();
    // The first colon splits the word, so `site:a:b` has the value "a:b".
    const qsizetype colon = lowered.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString key = lowered.left(colon);
    const QString value = lowered.mid(colon + 1);

    if (key == u"is")
        return value == u"pinned" ? std::optional(pinned()) : std::nullopt;
    if (key == u"pin")
        return value == u"true" ? std::optional(pinned()) : std::nullopt;
    if (key == u"type") {
        const QList<ClipboardType> kinds = types(value);
        // An unknown kind gives no token, so the word stays in the text.
        return kinds.isEmpty() ? std::nullopt : std::optional(type(kinds.front()));
    }
    if (key == u"date" || key == u"when")
        return dateToken(value, context);
    // Comes before the check for an empty value, which would otherwise turn `board:` away. Unlike
    // an application, a board needs no unique beginning: the first that fits is taken.
    if (key == u"board") {
        // An empty value takes the first board.
        for (const ClipboardCollection& collection : collections) {
            if (collection.name.toLower().startsWith(value))
                return board(collection.id, collection.name);
        }
        return std::nullopt;
    }
    if (value.isEmpty())
        return std::nullopt;
    if (key == u"app")
        return appToken(value, apps);
    if (key == u"site" || key == u"from")
        return site(value);
    if (key == u"tag")
        return tag(value);
    // Words that merely contain a colon, such as "10:30", end here and remain ordinary text.
    return std::nullopt;
}

QList<SearchSuggester::AppEntry> SearchSuggester::apps(const QList<ClipboardItem>& items)
{
    QList<AppEntry> entries;
    QHash<QString, qsizetype> positions;
    for (const ClipboardItem& item : items) {
        if (item.isDeleted || !item.sourceAppName || item.sourceAppName->isEmpty() || *item.sourceAppName == u"Pindra")
            continue;
        // Clips with the same bundle id count as one application even if their names differ; the
        // entry keeps the name seen first.
        const QString& key = item.sourceAppBundleID ? *item.sourceAppBundleID : *item.sourceAppName;
        auto position = positions.find(key);
        if (position == positions.end()) {
            // An index rather than a pointer, since appending may move the entries.
            position = positions.insert(key, entries.size());
            entries.append({item.sourceAppBundleID, *item.sourceAppName, 0});
        }
        ++entries[*position].count;
    }
    // Stable, so equal counts keep the order of first appearance.
    std::vector<qsizetype> order(size_t(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices, not entries: counts 2, 5, 5 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return entries[a].count > entries[b].count; });
    QList<AppEntry> sorted;
    sorted.reserve(entries.size());
    // Moving empties the entries, so nothing may read them or their counts after the sort.
    for (qsizetype index : order)
        sorted.append(std::move(entries[index]));
    return sorted;
}

size_t qHash(const SearchSuggester::AppEntry& entry, size_t seed)
{
    // Whether there is a bundle id is hashed on its own, so that a missing id and an empty one can
    // differ.
    return qHashMulti(seed, entry.bundleID.has_value(), entry.bundleID.value_or(QString()), entry.name, entry.count);
}

void SearchQuery::absorbTypedFilters(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections,
                                     const SearchContext& context)
{
    absorbTypedFiltersWithApps([&items] { return SearchSuggester::apps(items); }, collections, context);
}

void SearchQuery::absorbTypedFiltersWithApps(const SearchAppList& apps, const QList<ClipboardCollection>& collections,
                                             const SearchContext& context)
{
    // A word still being typed is left alone: "type:im" is taken only once a space follows it.
    if (!text.contains(u':') || !text.endsWith(u' '))
        return;
    QStringList kept;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (const auto token = SearchToken::fromTypedWithApps(word, apps, collections, context))
            add(*token);
        else
            kept.append(word);
    }
    // The space goes back on so that the next typed letter starts a new word: "red type:im "
    // becomes "red " plus an image token. Runs of spaces shrink to one, even when no word gave a
    // token.
    text = kept.isEmpty() ? QString() : kept.join(u' ') + u' ';
}

} // namespace pindra
