#pragma once

#include "search/SearchQuery.h"
#include "search/SearchText.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace pindra {

// The quoted phrases and the single words of a search text.
struct SearchTerms {
    QStringList phrases;
    QStringList words;

    // Phrases first, then words, as every caller reads them.
    QStringList all() const { return phrases + words; }
};
SearchTerms searchTerms(const QString& text);

// The clip's own texts: content, titles, recognised text, tags, colour name.
QStringList searchableFields(const ClipboardItem& item);
// Those plus where the clip came from, and the image words for images.
QStringList extendedSearchText(const ClipboardItem& item);
// The host names of the clip's source page and, for a link, of its address;
// without "www.", in the case they were written.
QStringList clipHosts(const ClipboardItem& item);
// The words of 3 or more letters or numbers of the folded fields, each
// field read up to its first 2000 characters.
QList<QStringList> clipWords(const QStringList& fields);

// Optimal string alignment distance between two sequences of characters
// (grapheme clusters), both already folded.
int editDistance(const QString& a, const QString& b);
int editDistance(const QStringList& a, const QStringList& b);

// A query turned into a predicate over clips.
class SearchMatcher {
public:
    // How a clip meets the query.
    enum class Outcome {
        rejected,
        mainText,  // every term in the clip's own texts
        secondary, // some term only in where the clip came from
        typoTolerant,
    };

    SearchMatcher(const SearchQuery& resolved, bool relaxed, const SearchContext& context);

    bool matches(const ClipboardItem& item) const { return evaluate(item, m_relaxed) != Outcome::rejected; }
    bool operator()(const ClipboardItem& item) const { return matches(item); }

    // With `tryTypos` false, a term not found as it is rejects the clip.
    Outcome evaluate(const ClipboardItem& item, bool tryTypos) const;

    const QStringList& terms() const { return m_terms; }
    const QSet<QString>& relaxedTerms() const { return m_relaxedTerms; }

private:
    struct PreparedToken {
        SearchToken token;
        std::optional<DateScope::Interval> interval; // date
        QString foldedName;                          // app
        QString siteNeedle;                          // site: ".host."
    };

    bool tokensHold(const ClipboardItem& item) const;
    bool tokenHolds(const PreparedToken& prepared, const ClipboardItem& item) const;

    std::vector<std::vector<PreparedToken>> m_groups;
    QStringList m_terms;
    QStringList m_foldedTerms;
    std::vector<std::vector<CharacterKey>> m_termCharacters; // empty for terms that are never relaxed
    QSet<QString> m_relaxedTerms;
    bool m_relaxed = false;
    SearchContext m_context;
};

} // namespace pindra
