#pragma once

#include "search/SearchQuery.h"
#include "search/SearchText.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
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

// The folded texts of one clip as the filter reads them: every field of
// `extendedSearchText`, each followed by U+0000 so that no term spans two.
struct FoldedClip {
    QString text;
    std::vector<qsizetype> starts; // where each field starts, then the end
    qsizetype primaryCount = 0; // the fields of `searchableFields` come first

    qsizetype primaryEnd() const { return starts[size_t(primaryCount)]; }
};
void foldClip(const ClipboardItem& item, FoldedClip& out);

// Folded clip texts and clip words kept from one search to the next, by
// clip id, for a search field that filters the same clips on every
// keystroke. An entry is made again when the clip's texts or kind changed,
// so a search with the cache finds what one without it finds. Filled on
// one thread at a time; `find` may run on several threads at once while
// nothing fills it.
class SearchTextCache {
public:
    // One block per clip, read front to back: the folded fields in UTF-8,
    // each followed by a 0 byte, then its distinct clip words as
    // vocabulary positions.
    struct Clip {
        std::unique_ptr<quint32[]> block;
        qsizetype textSize = 0; // in bytes
        qsizetype primaryEnd = 0; // where the secondary fields start
        qsizetype wordCount = 0;

        const char* text() const { return reinterpret_cast<const char*>(block.get()); }
        const quint32* words() const { return block.get() + (textSize + 3) / 4; }
    };

    // `position` is where the clip stands in the list being searched; when
    // the list is the one the cache last saw, its entry is found there.
    const Clip& folded(const ClipboardItem& item, qsizetype position = -1);
    // The entry when the cache holds the clip as it is now, else null.
    // Changes nothing.
    const Clip* find(const ClipboardItem& item, qsizetype position = -1) const;
    // Drops the entries of clips not in the list and lays the others out
    // in its order.
    void retainOnly(const QList<ClipboardItem>& items);
    void clear();
    qsizetype size() const { return qsizetype(m_entries.size()); }

    // Every clip word met so far, folded, by vocabulary position. Positions
    // hold until `clear`, which starts a new generation.
    const std::vector<QString>& vocabulary() const { return m_vocabulary; }
    quint64 generation() const { return m_generation; }

private:
    // Where a text's characters live. The entry holds the texts too, so an
    // address seen again is the same unchanged text.
    struct Fingerprint {
        const void* data = nullptr;
        qsizetype size = -1; // -1: absent

        static Fingerprint of(const OptionalText& text)
        {
            return text ? Fingerprint{text->constData(), text->size()} : Fingerprint{};
        }
        static Fingerprint of(const QString& text) { return {text.constData(), text.size()}; }
        static Fingerprint of(const ClipText& text) { return {text.storedBytes().constData(), text.storedSize()}; }
        bool matches(const QString& text) const
        {
            return size == text.size() && (size == 0 || data == text.constData());
        }
        bool matches(const OptionalText& text) const { return text ? matches(*text) : size < 0; }
        bool matches(const ClipText& text) const
        {
            return size == text.storedSize() && (size == 0 || data == text.storedBytes().constData());
        }
    };
    struct Entry {
        QUuid id;
        ClipboardType type = ClipboardType::text;
        std::array<Fingerprint, 10> fields;
        std::vector<Fingerprint> tags;
        std::vector<QString> held;
        ClipText heldContent;
        Clip clip;
    };
    static bool unchanged(const ClipboardItem& item, const Entry& entry);
    // Where the clip's entry stands, or -1.
    qsizetype entryOf(const ClipboardItem& item, qsizetype position) const;
    void build(const ClipboardItem& item, Entry& entry);

    std::vector<Entry> m_entries;
    QHash<QUuid, qsizetype> m_positions;
    QHash<QString, quint32> m_wordPositions;
    std::vector<QString> m_vocabulary;
    quint64 m_generation = 0;
    FoldedClip m_scratch;
};

// What the clips of a history hold, kept from one search to the next so
// that a search can tell at once that no clip holds a term: every
// three-byte piece of the folded texts the filter reads, and every clip
// word typo tolerance reads. Both only grow until the index is made again,
// so a clip removed since still counts: the index may say a term could be
// there when it is not, never the other way. Clips are followed by their
// texts, which it holds (all but those of megabytes) so that a text at the
// same address is the same text. One thread at a time.
class HistoryWordIndex {
public:
    HistoryWordIndex();
    // Folds the clips it has not seen as they are now.
    void follow(const QList<ClipboardItem>& items);
    bool isEmpty() const { return m_held.empty(); }
    // False when no clip followed holds the folded text as it is.
    bool mayHoldText(QByteArrayView folded) const;
    // Calls `word(word)` for every clip word followed until it returns true;
    // returns whether it did.
    bool anyWord(const std::function<bool(QStringView)>& word) const;
    qsizetype wordCount() const { return m_wordCount; }

private:
    // A clip as it was followed, its texts held. A text of megabytes is not
    // held but known by its address, size and hash, so that it goes as soon
    // as its clip leaves the history.
    // One per clip, so kept to twelve words: what few clips have is apart.
    struct Held {
        // A text not held, and tags.
        struct Rare {
            const char* longText = nullptr;
            qsizetype longSize = 0;
            size_t longHash = 0;
            QList<ClipTag> tags;
        };
        QUuid id;
        QByteArray content; // the text's stored bytes; empty for a text not held
        SharedRecord<ClipExtras> extras;
        std::array<OptionalText, 4> source;
        std::unique_ptr<Rare> rare;
        ClipboardType type = ClipboardType::text;
        bool utf16 = false;

        explicit Held(const ClipboardItem& item);
        bool holds(const ClipboardItem& item) const;
    };
    static_assert(sizeof(Held) <= 12 * sizeof(void*));
    void clear();
    void add(const ClipboardItem& item);
    // The clips at `positions` of `items`.
    void addAll(const QList<ClipboardItem>& items, const std::vector<qsizetype>& positions);
    void addPieces(QByteArrayView text);
    void addWord(QStringView word);

    std::vector<Held> m_held; // in the order they were last followed
    std::vector<quint64> m_pieces; // a bit per hashed piece
    // The words one after another, each ended by U+0000, and a table of
    // where each starts (plus one; 0 is a free cell) by its hash.
    QString m_words;
    std::vector<quint32> m_table;
    qsizetype m_wordCount = 0;
    qsizetype m_removed = 0; // clips dropped or changed since the index was made
    FoldedClip m_scratch;
};

// A query turned into a predicate over clips.
class SearchMatcher {
public:
    // How a clip meets the query.
    enum class Outcome {
        rejected,
        mainText, // every term in the clip's own texts
        secondary, // some term only in where the clip came from
        typoTolerant,
    };

    // With a cache the folded texts come from it and stay for later
    // searches; the matcher is then used on the cache's thread only.
    SearchMatcher(const SearchQuery& resolved, bool relaxed, const SearchContext& context,
                  SearchTextCache* cache = nullptr);

    bool matches(const ClipboardItem& item) const { return evaluate(item, m_relaxed) != Outcome::rejected; }
    bool operator()(const ClipboardItem& item) const { return matches(item); }

    // With `tryTypos` false, a term not found as it is rejects the clip.
    // `position` is the clip's place in the list, for the cache.
    Outcome evaluate(const ClipboardItem& item, bool tryTypos, qsizetype position = -1) const;

    // The positions of the clips a filter selects: the strict matches,
    // main-text matches first, or when there are none the typo-tolerant
    // ones, each in list order. A long list is matched in chunks on the
    // calling thread and the free threads of the worker pool, at
    // most its maximum thread count in all; the result is the same. Once
    // `cancelled` turns true the chunks not yet begun are skipped and the
    // result means nothing.
    QList<qsizetype> select(const QList<ClipboardItem>& items, const std::atomic<bool>* cancelled = nullptr) const;

    // True when the index shows that no clip it followed holds some term,
    // even with a typo: then no such clip matches.
    bool provesNoMatch(const HistoryWordIndex& index) const;

    const QStringList& terms() const { return m_terms; }
    const QSet<QString>& relaxedTerms() const { return m_relaxedTerms; }

private:
    struct PreparedToken {
        SearchToken token;
        std::optional<DateScope::Interval> interval; // date
        QString foldedName; // app
        QString siteNeedle; // site: ".host."
    };
    struct Term {
        QString folded;
        QByteArray utf8;
        bool relaxed = false;
        bool simple = false; // one code unit per character
        int budget = 1; // edits a close word may need
        std::vector<std::pair<char16_t, int>> units; // its distinct code units, each with its count
        quint64 letters = 0; // its code units, each as bit (unit % 64)
        std::vector<CharacterKey> characters;
        // Cached searches: whether each vocabulary word is close (1) or not
        // (0), filled in as words are met; -1 not yet known. Sized before
        // chunks are matched in parallel; its cells are then read and
        // written atomically.
        mutable std::vector<qint8> closeWords;
        mutable quint64 vocabularyGeneration = 0;
    };

    bool tokensHold(const ClipboardItem& item) const;
    bool tokenHolds(const PreparedToken& prepared, const ClipboardItem& item) const;
    // Whether a clip word lies within the term's typo budget.
    bool isClose(const Term& term, QStringView word, bool simple) const;
    bool closeWordIn(const FoldedClip& clip, const Term& term) const;
    // False when a folded text cannot hold a word close to the term;
    // `holds(i, unit)` tells whether it holds the term's i-th distinct unit.
    template <typename Holds> static bool mayHoldCloseWord(const Term& term, Holds&& holds);
    bool closeWordIn(const SearchTextCache::Clip& clip, const Term& term) const;
    // Grows the terms' tables of close words to the cache's vocabulary.
    void syncCloseWords() const;
    Outcome evaluateFolded(const SearchTextCache::Clip& clip, bool tryTypos) const;
    Outcome evaluateUncached(const ClipboardItem& item, bool tryTypos) const;

    std::vector<std::vector<PreparedToken>> m_groups;
    QStringList m_terms;
    std::vector<Term> m_termInfo;
    QSet<QString> m_relaxedTerms;
    SearchTextCache* m_cache = nullptr;
    bool m_relaxed = false;
    SearchContext m_context;
};

} // namespace pindra
