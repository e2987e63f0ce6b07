#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "search/SearchContext.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace pindra {

// A named stretch of time, as carried by a date chip.
struct DateScope {
    enum class Kind { lastHour, today, yesterday, week, month, day, weekday, monthOf };

    Kind kind = Kind::today;
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0; // 1 = Sunday ... 7 = Saturday

    // A scope without payload.
    static constexpr DateScope of(Kind kind) { return make(kind, 0, 0, 0, 0); }
    static constexpr DateScope onDay(int year, int month, int day) { return make(Kind::day, year, month, day, 0); }
    static constexpr DateScope onWeekday(int weekday) { return make(Kind::weekday, 0, 0, 0, weekday); }
    static constexpr DateScope monthOf(int year, int month) { return make(Kind::monthOf, year, month, 0, 0); }
    static constexpr DateScope make(Kind kind, int year, int month, int day, int weekday)
    {
        DateScope scope;
        scope.kind = kind;
        scope.year = year;
        scope.month = month;
        scope.day = day;
        scope.weekday = weekday;
        return scope;
    }

    bool operator==(const DateScope&) const = default;

    // The five scopes without payload: last hour, today, yesterday, week, month.
    static const std::array<DateScope, 5>& relativeScopes();
    // The words that name a scope without payload; empty for the others.
    QStringList keywords() const;

    QString id() const;
    QString label(const SearchContext& context = SearchContext::current()) const;
    bool contains(Date date, const SearchContext& context) const;

    // The moments [from, until) the scope covers at context.now; none when
    // its day does not exist. Open-ended windows have no `until`.
    struct Interval {
        Date from;
        std::optional<Date> until;
    };
    std::optional<Interval> interval(const SearchContext& context) const;

    // The start of that calendar day, or none when the day does not exist
    // (31 April, 29 February of a common year, month 13, day 0).
    static std::optional<QDate> validatedDay(int year, int month, int day, const SearchContext& context);
    // The latest day with that weekday (1 = Sunday) on or before `from`'s day.
    static std::optional<QDate> mostRecentWeekday(int weekday, Date from, const SearchContext& context);

    // Date phrases: "12/3", "12 mar 24", "march 12", "mon", "dec".
    static QList<DateScope> parse(const QString& phrase, const SearchContext& context = SearchContext::current());
    static std::optional<DateScope> resolveDay(int month, int day, std::optional<int> year, int currentYear,
                                               const SearchContext& context);
    static std::optional<int> parseYear(const std::optional<QString>& text);
    // The texts of groups 1...k of the first match; none without a match.
    static std::optional<QList<std::optional<QString>>> captureGroups(const QString& text, const QString& pattern);
    static bool localeOrdersDayFirst(const SearchContext& context);
    static QList<int> monthsMatching(const QString& word, const SearchContext& context);
    static QList<int> weekdaysMatching(const QString& word, const SearchContext& context);
};
size_t qHash(const DateScope& scope, size_t seed = 0);

// One filter chip of a search.
// The symbol of a clip kind, as chips and lists show it.
QString clipboardTypeSymbol(ClipboardType type);

// One source application of the clips.
struct SearchAppEntry {
    std::optional<QString> bundleID;
    QString name;
    int count = 0;

    bool operator==(const SearchAppEntry&) const = default;
};
// The history's applications, asked for only when a typed word names one.
using SearchAppList = std::function<QList<SearchAppEntry>()>;

struct SearchToken {
    enum class Kind { app, type, date, site, board, tag, pinned };

    Kind kind = Kind::pinned;
    std::optional<QString> bundleID; // app
    QString text; // app and board: the name; site and tag: the text
    ClipboardType clipType = ClipboardType::text;
    DateScope scope;
    QUuid boardID;

    static SearchToken ofKind(Kind kind)
    {
        SearchToken token;
        token.kind = kind;
        return token;
    }
    static SearchToken app(std::optional<QString> bundleID, QString name)
    {
        SearchToken token = ofKind(Kind::app);
        token.bundleID = std::move(bundleID);
        token.text = std::move(name);
        return token;
    }
    static SearchToken type(ClipboardType clipType)
    {
        SearchToken token = ofKind(Kind::type);
        token.clipType = clipType;
        return token;
    }
    static SearchToken date(DateScope scope)
    {
        SearchToken token = ofKind(Kind::date);
        token.scope = scope;
        return token;
    }
    static SearchToken site(QString host)
    {
        SearchToken token = ofKind(Kind::site);
        token.text = std::move(host);
        return token;
    }
    static SearchToken board(QUuid id, QString name)
    {
        SearchToken token = ofKind(Kind::board);
        token.boardID = id;
        token.text = std::move(name);
        return token;
    }
    static SearchToken tag(QString name)
    {
        SearchToken token = ofKind(Kind::tag);
        token.text = std::move(name);
        return token;
    }
    static SearchToken pinned() { return ofKind(Kind::pinned); }

    bool operator==(const SearchToken&) const = default;

    QString id() const;
    QString label(const SearchContext& context = SearchContext::current()) const;
    QString systemImage() const;

    // Whether this one chip holds for the clip.
    bool matches(const ClipboardItem& item, const SearchContext& context) const;

    // One typed key:value word as a chip; none when it names no filter.
    static std::optional<SearchToken> fromTyped(const QString& word, const QList<ClipboardItem>& items,
                                                const QList<ClipboardCollection>& collections,
                                                const SearchContext& context = SearchContext::current());
    static std::optional<SearchToken> fromTypedWithApps(const QString& word, const SearchAppList& apps,
                                                        const QList<ClipboardCollection>& collections,
                                                        const SearchContext& context = SearchContext::current());
    // The kinds with a word that starts with `word`, in kind order.
    static QList<ClipboardType> types(const QString& word);
    static const QSet<QString>& filterKeys();
    // The words naming each kind, in kind order.
    static const std::array<std::pair<ClipboardType, QStringList>, 6>& typeAliases();
};
size_t qHash(const SearchToken& token, size_t seed = 0);

class SearchMatcher;
class SearchTextCache;

// What the user searches for: free text plus filter chips.
struct SearchQuery {
    QString text;
    QList<SearchToken> tokens;

    bool operator==(const SearchQuery&) const = default;

    // No chips and nothing but spaces and tabs.
    bool isEmpty() const;
    // A date chip replaces the previous one and goes last; an equal chip is
    // not added twice.
    void add(const SearchToken& token);
    void remove(const SearchToken& token);

    // Once the text holds a colon and ends with a space, moves its key:value
    // words that name a filter into chips.
    void absorbTypedFilters(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections,
                            const SearchContext& context = SearchContext::current());
    void absorbTypedFiltersWithApps(const SearchAppList& apps, const QList<ClipboardCollection>& collections,
                                    const SearchContext& context = SearchContext::current());
    // Takes a picked suggestion in place of the word or date phrase being typed.
    void accept(const SearchToken& token, const SearchContext& context = SearchContext::current());

    // The query as matching reads it: complete filter words become chips
    // and keys still waiting for their value are dropped.
    SearchQuery resolvingTypedFilters(const QList<ClipboardCollection>& collections,
                                      const SearchContext& context = SearchContext::current()) const;
    SearchMatcher matcher(const QList<ClipboardCollection>& collections, bool relaxed,
                          const SearchContext& context = SearchContext::current(),
                          SearchTextCache* cache = nullptr) const;
    // The strict matches, main-text matches first; when there are none, the
    // typo-tolerant matches in the given order.
    QList<ClipboardItem> filter(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections,
                                const SearchContext& context = SearchContext::current(),
                                SearchTextCache* cache = nullptr) const;
    // The same selection as positions in `items`, for lists that need no copies.
    QList<qsizetype> filteredIndices(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections,
                                     const SearchContext& context = SearchContext::current(),
                                     SearchTextCache* cache = nullptr) const;
};

// The word being typed: the text after the last space ("" after a space).
QString typedWord(const QString& text);
// The date phrase (one or two words) that ends the text, with its length.
std::optional<std::pair<QString, qsizetype>> datePhrase(const QString& text,
                                                        const SearchContext& context = SearchContext::current());

} // namespace pindra
