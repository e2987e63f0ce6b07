#include "search/ClipMatching.h"

#include "content/ColorParsing.h"
#include "content/Graphemes.h"
#include "search/ParallelChunks.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <span>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pindra {

namespace {

const QString kImageWords = QStringLiteral("image screenshot photo picture");
constexpr qsizetype kWordFieldLimit = 2000;

const QRegularExpression& quotedPhraseExpression()
{
    static const QRegularExpression expression(QStringLiteral("\"([^\"]+)\""));
    return expression;
}

std::optional<QString> hostOf(const QString& candidate)
{
    const QString text = candidate.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // QUrl lower-cases the host; hosts are kept as written, so cut it from the text.
    qsizetype start = -1;
    const QString scheme = url.scheme();
    if (!scheme.isEmpty() && text.size() > scheme.size() + 2 && text.at(scheme.size()) == u':'
        && QStringView(text).sliced(scheme.size() + 1, 2) == u"//")
        start = scheme.size() + 3;
    else if (text.startsWith(QLatin1String("//")))
        start = 2;
    if (start < 0)
        return std::nullopt;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    QStringView authority = QStringView(text).sliced(start, end - start);
    authority = authority.sliced(authority.lastIndexOf(u'@') + 1);
    QStringView host;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        host = close < 0 ? QStringView() : authority.sliced(1, close - 1);
    } else {
        const qsizetype colon = authority.lastIndexOf(u':');
        host = colon < 0 ? authority : authority.first(colon);
    }
    if (host.isEmpty())
        return std::nullopt;
    if (host.startsWith(u"www."))
        host = host.sliced(4);
    return host.toString();
}

// The fields of one clip, held as views so that a search allocates nothing
// per clip once its buffers have grown.
struct ClipFields {
    std::vector<QStringView> fields;
    qsizetype primaryCount = 0;
    QString content; // the clip's compact text, read once
    QString colorName;

    // Without `readContent` the first field is left empty, for a caller
    // that reads the clip's text where it is stored.
    void collect(const ClipboardItem& item, bool extended, bool readContent = true)
    {
        fields.clear();
        content.clear();
        if (readContent || item.type == ClipboardType::color)
            content = item.content.toString();
        fields.push_back(readContent ? QStringView(content) : QStringView());
        for (const OptionalText* field : {&item.extras->title, &item.extras->linkTitle, &item.extras->linkDescription,
                                          &item.extras->extractedText, &item.extras->barcodePayload}) {
            if (*field)
                fields.push_back(**field);
        }
        for (const ClipTag& tag : item.tags)
            fields.push_back(tag.name);
        if (item.type == ClipboardType::color) {
            if (const auto color = parseColor(content)) {
                colorName = nearestColorName(color->red, color->green, color->blue);
                fields.push_back(colorName);
            }
        }
        primaryCount = qsizetype(fields.size());
        if (!extended)
            return;
        for (const OptionalText* field : {&item.sourceAppName, &item.language, &item.sourceTitle, &item.sourceURL}) {
            if (*field)
                fields.push_back(**field);
        }
        if (item.type == ClipboardType::image)
            fields.push_back(kImageWords);
    }
};

QStringList toList(const std::vector<QStringView>& views, qsizetype count)
{
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(views[size_t(i)].toString());
    return list;
}

bool isLetterOrNumber(char32_t point)
{
    return QChar::isLetterOrNumber(point);
}

// At most `limit` code units, never splitting a surrogate pair.
QStringView leadingUnits(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (QChar::isHighSurrogate(text[limit - 1].unicode()))
        --limit;
    return text.first(limit);
}

// The first place of `needle` in `haystack`, or null. Many positions at a
// time are screened by the needle's first and last byte, and only those
// that pass are compared whole.
#if defined(__x86_64__)
__attribute__((target("avx2"))) const char* findBytesWide(const char* haystack, size_t size, const char* needle,
                                                          size_t length, size_t& i)
{
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[length - 1]);
    for (; i + length - 1 + 32 <= size; i += 32) {
        const __m256i blockFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(haystack + i));
        const __m256i blockLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(haystack + i + length - 1));
        unsigned mask = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(first, blockFirst), _mm256_cmpeq_epi8(last, blockLast))));
        while (mask) {
            const unsigned bit = unsigned(__builtin_ctz(mask));
            if (std::memcmp(haystack + i + bit + 1, needle + 1, length - 2) == 0)
                return haystack + i + bit;
            mask &= mask - 1;
        }
    }
    return nullptr;
}

bool hasWideVectors()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

const char* findBytes(const char* haystack, size_t size, const char* needle, size_t length)
{
    if (length == 0 || length > size)
        return nullptr;
    size_t i = 0;
#if defined(__x86_64__)
    if (length >= 2 && hasWideVectors()) {
        if (const char* found = findBytesWide(haystack, size, needle, length, i))
            return found;
    }
#endif
#if defined(__SSE2__)
    if (length >= 2) {
        const __m128i first = _mm_set1_epi8(needle[0]);
        const __m128i last = _mm_set1_epi8(needle[length - 1]);
        for (; i + length - 1 + 16 <= size; i += 16) {
            const __m128i blockFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + i));
            const __m128i blockLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + i + length - 1));
            unsigned mask = unsigned(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, blockFirst), _mm_cmpeq_epi8(last, blockLast))));
            while (mask) {
                const unsigned bit = unsigned(__builtin_ctz(mask));
                if (std::memcmp(haystack + i + bit + 1, needle + 1, length - 2) == 0)
                    return haystack + i + bit;
                mask &= mask - 1;
            }
        }
    }
#endif
    const void* found = ::memmem(haystack + i, size - i, needle, length);
    return static_cast<const char*>(found);
}

// The first place of `needle` in `text`, or -1: a search of their bytes
// that passes over places between two units.
qsizetype indexOfUnits(QStringView text, QStringView needle)
{
    const char* bytes = reinterpret_cast<const char*>(text.utf16());
    const size_t size = size_t(text.size()) * 2;
    const char* wanted = reinterpret_cast<const char*>(needle.utf16());
    const size_t length = size_t(needle.size()) * 2;
    for (size_t from = 0; const char* at = findBytes(bytes + from, size - from, wanted, length);) {
        const size_t offset = size_t(at - bytes);
        if (offset % 2 == 0)
            return qsizetype(offset / 2);
        from = offset + 1;
    }
    return -1;
}

bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// Runs of letters and numbers of folded text (a mark stays with the letter
// before it): calls `word(start, end, simple)` for each, as code-unit
// offsets; a simple run has one code unit per character. Stops when the
// callback returns true, and returns whether it did.
template <typename Callback> bool forEachRun(QStringView folded, Callback&& word)
{
    const char16_t* text = folded.utf16();
    const qsizetype size = folded.size();
    qsizetype i = 0;
    while (i < size) {
        if (text[i] < 0x80) {
            if (!isAsciiLetterOrDigit(text[i])) {
                ++i;
                continue;
            }
        } else {
            qsizetype next = i;
            if (!isLetterOrNumber(codePointAt(folded, next))) {
                i = next;
                continue;
            }
        }
        const qsizetype start = i;
        bool simple = true;
        while (i < size) {
            const char16_t c = text[i];
            if (c < 0x80) {
                if (!isAsciiLetterOrDigit(c))
                    break;
                ++i;
                continue;
            }
            qsizetype next = i;
            const char32_t point = codePointAt(folded, next);
            const bool mark = isMark(point);
            if (!mark && !isLetterOrNumber(point))
                break;
            simple = simple && !mark && next == i + 1;
            i = next;
        }
        if (word(start, i, simple))
            return true;
    }
    return false;
}

// Optimal string alignment over any sequences of comparable characters,
// stopping early once no alignment can come back within `limit`.
template <typename Character>
int alignmentDistance(const Character* a, qsizetype n, const Character* b, qsizetype m, int limit,
                      std::vector<int>& rows)
{
    if (n == m && std::equal(a, a + n, b))
        return 0;
    if (n == 0 || m == 0)
        return int(std::max(n, m));
    if (rows.size() < size_t(3 * (m + 1)))
        rows.resize(size_t(3 * (m + 1)));
    int* older = rows.data();
    int* previous = older + (m + 1);
    int* current = previous + (m + 1);
    for (qsizetype j = 0; j <= m; ++j)
        previous[j] = int(j);
    int previousMinimum = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        current[0] = int(i);
        int minimum = current[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int best = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, older[j - 2] + 1);
            current[j] = best;
            minimum = std::min(minimum, best);
        }
        // A swap reaches back two rows, so both must be past the limit.
        if (minimum > limit && previousMinimum > limit)
            return minimum;
        previousMinimum = minimum;
        std::swap(older, previous);
        std::swap(previous, current);
    }
    return previous[m];
}

// Buffers of one thread's searches, reused from clip to clip.
struct Scratch {
    FoldedClip clip;
    std::vector<CharacterKey> runCharacters;
    std::vector<int> rows;
};

Scratch& scratch()
{
    thread_local Scratch buffers;
    return buffers;
}

// Long lists are matched in chunks of this many clips, handed out one at a
// time so that threads that meet long texts take fewer.
constexpr qsizetype kChunkSize = 1024;
constexpr qsizetype kParallelMinimum = 4 * kChunkSize;

} // namespace

SearchTerms searchTerms(const QString& text)
{
    SearchTerms terms;
    QString working = text;
    const QRegularExpression& expression = quotedPhraseExpression();
    if (expression.isValid()) {
        QList<QRegularExpressionMatch> matches;
        for (auto it = expression.globalMatch(text); it.hasNext();)
            matches.append(it.next());
        for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
            terms.phrases.append(match->captured(1));
            working.remove(match->capturedStart(0), match->capturedLength(0));
        }
    }
    working.replace(u'"', u' ');
    terms.words = working.split(u' ', Qt::SkipEmptyParts);
    return terms;
}

QStringList searchableFields(const ClipboardItem& item)
{
    ClipFields fields;
    fields.collect(item, false);
    return toList(fields.fields, fields.primaryCount);
}

QStringList extendedSearchText(const ClipboardItem& item)
{
    ClipFields fields;
    fields.collect(item, true);
    return toList(fields.fields, qsizetype(fields.fields.size()));
}

QStringList clipHosts(const ClipboardItem& item)
{
    QStringList hosts;
    if (item.sourceURL) {
        if (auto host = hostOf(*item.sourceURL))
            hosts.append(*host);
    }
    if (item.type == ClipboardType::link) {
        if (auto host = hostOf(item.content))
            hosts.append(*host);
    }
    return hosts;
}

QList<QStringList> clipWords(const QStringList& fields)
{
    QList<QStringList> words;
    for (const QString& field : fields) {
        const QString folded = leadingUnits(searchFolded(field), kWordFieldLimit).toString();
        forEachRun(folded, [&](qsizetype start, qsizetype end, bool) {
            QStringList characters = graphemes(folded.mid(start, end - start));
            if (characters.size() >= 3)
                words.append(characters);
            return false;
        });
    }
    return words;
}

void foldClip(const ClipboardItem& item, FoldedClip& out)
{
    thread_local ClipFields fields;
    fields.collect(item, true, false);
    out.text.resize(0);
    out.starts.clear();
    for (size_t i = 0; i < fields.fields.size(); ++i) {
        out.starts.push_back(out.text.size());
        if (i == 0)
            appendSearchFolded(item.content, out.text);
        else
            appendSearchFolded(fields.fields[i], out.text);
        out.text.append(QChar(0));
    }
    out.starts.push_back(out.text.size());
    out.primaryCount = fields.primaryCount;
}

// The runs of clip words of each field's first 2000 folded characters.
template <typename Callback> bool forEachClipWord(const FoldedClip& clip, Callback&& word)
{
    const QStringView text = clip.text;
    for (size_t field = 0; field + 1 < clip.starts.size(); ++field) {
        const qsizetype start = clip.starts[field];
        const qsizetype end = clip.starts[field + 1] - 1; // before the separator
        const QStringView words = leadingUnits(text.sliced(start, end - start), kWordFieldLimit);
        const bool stop = forEachRun(words, [&](qsizetype from, qsizetype to, bool simple) {
            return word(words.sliced(from, to - from), simple);
        });
        if (stop)
            return true;
    }
    return false;
}

// MARK: SearchTextCache

bool SearchTextCache::unchanged(const ClipboardItem& item, const Entry& entry)
{
    const Fingerprint* field = entry.fields.data();
    if (entry.type != item.type || entry.tags.size() != size_t(item.tags.size()) || !field[0].matches(item.content)
        || !field[1].matches(item.extras->title) || !field[2].matches(item.extras->linkTitle)
        || !field[3].matches(item.extras->linkDescription) || !field[4].matches(item.extras->extractedText)
        || !field[5].matches(item.extras->barcodePayload) || !field[6].matches(item.sourceAppName)
        || !field[7].matches(item.language) || !field[8].matches(item.sourceTitle) || !field[9].matches(item.sourceURL))
        return false;
    for (qsizetype i = 0; i < item.tags.size(); ++i) {
        if (!entry.tags[size_t(i)].matches(item.tags[i].name))
            return false;
    }
    return true;
}

void SearchTextCache::build(const ClipboardItem& item, Entry& entry)
{
    entry.id = item.id;
    entry.type = item.type;
    entry.held.clear();
    size_t field = 0;
    entry.fields[field++] = Fingerprint::of(item.content);
    entry.heldContent = item.content;
    for (const OptionalText* text :
         {&item.extras->title, &item.extras->linkTitle, &item.extras->linkDescription, &item.extras->extractedText,
          &item.extras->barcodePayload, &item.sourceAppName, &item.language, &item.sourceTitle, &item.sourceURL}) {
        entry.fields[field++] = Fingerprint::of(*text);
        if (*text)
            entry.held.push_back(**text);
    }
    entry.tags.clear();
    for (const ClipTag& tag : item.tags) {
        entry.tags.push_back(Fingerprint::of(tag.name));
        entry.held.push_back(tag.name);
    }

    foldClip(item, m_scratch);
    const QByteArray text = m_scratch.text.toUtf8();
    std::vector<quint32> words;
    std::vector<CharacterKey> characters;
    forEachClipWord(m_scratch, [&](QStringView run, bool simple) {
        if (!simple) {
            characters.clear();
            appendCharacterKeys(run, characters);
            if (characters.size() < 3)
                return false;
        } else if (run.size() < 3) {
            return false;
        }
        const QString word = run.toString();
        auto position = m_wordPositions.constFind(word);
        if (position == m_wordPositions.constEnd()) {
            position = m_wordPositions.insert(word, quint32(m_vocabulary.size()));
            m_vocabulary.push_back(word);
        }
        words.push_back(*position);
        return false;
    });
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());

    Clip& clip = entry.clip;
    clip.textSize = text.size();
    clip.primaryEnd = QStringView(m_scratch.text).first(m_scratch.primaryEnd()).toUtf8().size();
    clip.wordCount = qsizetype(words.size());
    const size_t textWords = size_t(clip.textSize + 3) / 4;
    clip.block = std::make_unique_for_overwrite<quint32[]>(textWords + words.size());
    std::memcpy(clip.block.get(), text.constData(), size_t(clip.textSize));
    std::copy(words.begin(), words.end(), clip.block.get() + textWords);
}

qsizetype SearchTextCache::entryOf(const ClipboardItem& item, qsizetype position) const
{
    if (position >= 0 && position < qsizetype(m_entries.size()) && m_entries[size_t(position)].id == item.id)
        return position;
    const auto found = m_positions.constFind(item.id);
    return found == m_positions.constEnd() ? -1 : *found;
}

const SearchTextCache::Clip& SearchTextCache::folded(const ClipboardItem& item, qsizetype position)
{
    position = entryOf(item, position);
    if (position < 0) {
        m_positions.insert(item.id, qsizetype(m_entries.size()));
        Entry& entry = m_entries.emplace_back();
        build(item, entry);
        return entry.clip;
    }
    Entry& entry = m_entries[size_t(position)];
    if (!unchanged(item, entry))
        build(item, entry);
    return entry.clip;
}

const SearchTextCache::Clip* SearchTextCache::find(const ClipboardItem& item, qsizetype position) const
{
    position = entryOf(item, position);
    if (position < 0)
        return nullptr;
    const Entry& entry = m_entries[size_t(position)];
    return unchanged(item, entry) ? &entry.clip : nullptr;
}

void SearchTextCache::retainOnly(const QList<ClipboardItem>& items)
{
    std::vector<Entry> kept;
    kept.reserve(size_t(items.size()));
    QHash<QUuid, qsizetype> positions;
    for (const ClipboardItem& item : items) {
        const auto found = m_positions.constFind(item.id);
        if (found == m_positions.constEnd() || positions.contains(item.id))
            continue;
        positions.insert(item.id, qsizetype(kept.size()));
        kept.push_back(std::move(m_entries[size_t(*found)]));
    }
    m_entries = std::move(kept);
    m_positions = std::move(positions);
}

void SearchTextCache::clear()
{
    ++m_generation;
    m_entries.clear();
    m_positions.clear();
    m_wordPositions.clear();
    m_vocabulary.clear();
}

// MARK: HistoryWordIndex

namespace {

constexpr int kPieceBits = 21;

size_t pieceBit(const char* at)
{
    const quint64 key = quint64(quint8(at[0])) | quint64(quint8(at[1])) << 8 | quint64(quint8(at[2])) << 16;
    return size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kPieceBits));
}

} // namespace

HistoryWordIndex::HistoryWordIndex()
{
    clear();
}

void HistoryWordIndex::clear()
{
    m_held.clear();
    m_pieces.assign(size_t(1) << (kPieceBits - 6), 0);
    m_words.clear();
    m_table.assign(1024, 0);
    m_wordCount = 0;
    m_removed = 0;
}

namespace {

// Texts up to a megabyte are held: one lingers only until the next search,
// and a larger one costs a hash of its bytes at every search.
bool wordIndexHoldsText(const ClipText& text)
{
    return text.storedSize() <= (1 << 20);
}

size_t wordIndexTextHash(const ClipText& text)
{
    const QByteArray& bytes = text.storedBytes();
    return qHashBits(bytes.constData(), size_t(bytes.size()), text.isUtf16() ? 1 : 0);
}

} // namespace

HistoryWordIndex::Held::Held(const ClipboardItem& item)
    : id(item.id)
    , extras(item.extras)
    , source{item.sourceAppName, item.language, item.sourceTitle, item.sourceURL}
    , type(item.type)
    , utf16(item.content.isUtf16())
{
    const bool heldText = wordIndexHoldsText(item.content);
    if (heldText)
        content = item.content.storedBytes();
    if (heldText && item.tags.isEmpty())
        return;
    rare = std::make_unique<Rare>();
    rare->tags = item.tags;
    if (!heldText) {
        rare->longText = item.content.storedBytes().constData();
        rare->longSize = item.content.storedBytes().size();
        rare->longHash = wordIndexTextHash(item.content);
    }
}

bool HistoryWordIndex::Held::holds(const ClipboardItem& item) const
{
    auto same = [](const OptionalText& a, const OptionalText& b) {
        return a.has_value() == b.has_value() && (!a || &*a == &*b);
    };
    const QByteArray& bytes = item.content.storedBytes();
    bool sameText = false;
    if (rare && rare->longText) {
        // Another text may have been made at the address since: the hash
        // tells them apart.
        sameText = bytes.constData() == rare->longText && bytes.size() == rare->longSize
                   && wordIndexTextHash(item.content) == rare->longHash;
    } else {
        sameText = bytes.constData() == content.constData() && bytes.size() == content.size();
    }
    const bool sameTags = rare
                              ? item.tags.constData() == rare->tags.constData() && item.tags.size() == rare->tags.size()
                              : item.tags.isEmpty();
    return id == item.id && type == item.type && sameText && item.content.isUtf16() == utf16
           && &*item.extras == &*extras && same(item.sourceAppName, source[0]) && same(item.language, source[1])
           && same(item.sourceTitle, source[2]) && same(item.sourceURL, source[3]) && sameTags;
}

void HistoryWordIndex::follow(const QList<ClipboardItem>& items)
{
    // Mostly nothing changed since the last search.
    if (m_held.size() == size_t(items.size())) {
        qsizetype i = 0;
        while (i < items.size() && m_held[size_t(i)].holds(items[i]))
            ++i;
        if (i == items.size())
            return;
    }
    // Clips keep their order around new and removed ones: each is looked
    // for where the one before it was found, then by its id.
    std::vector<Held> next;
    next.reserve(size_t(items.size()));
    QHash<QUuid, qsizetype> positions;
    std::vector<qsizetype> fresh;
    qsizetype offset = 0;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ClipboardItem& item = items[i];
        qsizetype at = i + offset;
        if (at < 0 || at >= qsizetype(m_held.size()) || m_held[size_t(at)].id != item.id) {
            if (positions.isEmpty()) {
                positions.reserve(qsizetype(m_held.size()));
                for (size_t k = 0; k < m_held.size(); ++k)
                    positions.insert(m_held[k].id, qsizetype(k));
            }
            at = positions.value(item.id, -1);
            if (at >= 0 && m_held[size_t(at)].id != item.id)
                at = -1; // taken by an earlier clip of the same id
            if (at >= 0)
                offset = at - i;
        }
        if (at >= 0 && m_held[size_t(at)].holds(item)) {
            next.push_back(std::move(m_held[size_t(at)]));
            m_held[size_t(at)].id = QUuid();
            ++kept;
            continue;
        }
        fresh.push_back(i);
        next.emplace_back(item);
    }
    addAll(items, fresh);
    m_removed += qsizetype(m_held.size()) - kept;
    m_held = std::move(next);
    // Words and pieces of clips gone only cost time: made again once they
    // may be most of it.
    if (m_removed > 1000 && m_removed > qsizetype(m_held.size())) {
        clear();
        follow(items);
    }
}

namespace {

// A buffer that grew for a very large clip is not kept for the next: it
// would hold that much memory for as long as the index or thread lives.
void letGoOfLargeText(FoldedClip& folded)
{
    if (folded.text.capacity() > (1 << 20))
        folded.text = QString();
}

// Each three-byte piece of folded text in UTF-8, `carried` holding the last
// two bytes of the text before it, so that pieces across a cut count too.
template <typename Piece> void forEachPiece(QStringView folded, QByteArray& carried, Piece&& piece)
{
    QByteArray bytes = carried;
    bytes += folded.toUtf8();
    for (qsizetype i = 0; i + 3 <= bytes.size(); ++i)
        piece(bytes.constData() + i);
    carried = bytes.right(2);
}

// The folded texts of a clip, as foldClip makes them, with a long content
// folded a slice at a time: only what its clip words are read from is kept
// (as its field), and each folded slice goes to `slice` in turn. False when
// the content could not be sliced and is to be folded whole.
template <typename Slice> bool foldLongClip(const ClipboardItem& item, FoldedClip& folded, Slice&& slice)
{
    if (!item.content.isLong() || item.type == ClipboardType::color)
        return false;
    constexpr qsizetype kSlice = qsizetype(1) << 16;
    QString head;
    const bool sliced = forEachSearchFoldedSlice(item.content, kSlice, [&](QStringView folded) {
        if (head.size() <= kWordFieldLimit)
            head += folded.first(std::min(folded.size(), kWordFieldLimit + 1 - head.size()));
        slice(folded);
    });
    if (!sliced)
        return false;
    ClipboardItem rest = item;
    rest.content = ClipText();
    foldClip(rest, folded);
    folded.text.prepend(head);
    for (size_t i = 1; i < folded.starts.size(); ++i)
        folded.starts[i] += head.size();
    return true;
}

// The folded texts of a clip and its clip words, as the filter reads them;
// the pieces of its folded texts go to `piece`.
template <typename Words, typename Piece>
void foldForIndex(const ClipboardItem& item, FoldedClip& folded, Words&& word, Piece&& piece)
{
    QByteArray carried;
    const bool sliced = foldLongClip(item, folded, [&](QStringView slice) { forEachPiece(slice, carried, piece); });
    if (!sliced)
        foldClip(item, folded);
    // With a sliced content only the fields after it are left.
    carried.clear();
    forEachPiece(QStringView(folded.text).sliced(sliced ? folded.starts[1] - 1 : 0), carried, piece);
    thread_local std::vector<CharacterKey> characters;
    forEachClipWord(folded, [&](QStringView run, bool simple) {
        if (!simple) {
            characters.clear();
            appendCharacterKeys(run, characters);
            if (characters.size() >= 3)
                word(run);
        } else if (run.size() >= 3) {
            word(run);
        }
        return false;
    });
}

} // namespace

void HistoryWordIndex::add(const ClipboardItem& item)
{
    foldForIndex(
        item, m_scratch, [this](QStringView word) { addWord(word); },
        [this](const char* piece) {
            const size_t bit = pieceBit(piece);
            m_pieces[bit >> 6] |= quint64(1) << (bit & 63);
        });
    letGoOfLargeText(m_scratch);
}

void HistoryWordIndex::addAll(const QList<ClipboardItem>& items, const std::vector<qsizetype>& positions)
{
    constexpr qsizetype kChunk = 1024;
    const qsizetype count = qsizetype(positions.size());
    if (count < 4 * kChunk) {
        for (const qsizetype position : positions)
            add(items[position]);
        return;
    }
    // Folding is most of the work: chunks fold on the free threads too, each
    // into words of its own, which are merged here after.
    struct Found {
        QSet<QString> words;
    };
    const qsizetype chunks = (count + kChunk - 1) / kChunk;
    std::vector<Found> found(static_cast<size_t>(chunks));
    forEachChunk(chunks, true, [&](qsizetype chunk) {
        Found& mine = found[size_t(chunk)];
        thread_local FoldedClip folded;
        const qsizetype end = std::min(count, (chunk + 1) * kChunk);
        for (qsizetype k = chunk * kChunk; k < end; ++k) {
            foldForIndex(
                items[positions[size_t(k)]], folded,
                [&](QStringView word) {
                    if (!mine.words.contains(word.toString()))
                        mine.words.insert(word.toString());
                },
                [&](const char* piece) {
                    const size_t bit = pieceBit(piece);
                    const quint64 mask = quint64(1) << (bit & 63);
                    std::atomic_ref<quint64> cell(m_pieces[bit >> 6]);
                    if (!(cell.load(std::memory_order_relaxed) & mask))
                        cell.fetch_or(mask, std::memory_order_relaxed);
                });
            letGoOfLargeText(folded);
        }
    });
    for (const Found& mine : found) {
        for (const QString& word : mine.words)
            addWord(word);
    }
}

void HistoryWordIndex::addPieces(QByteArrayView text)
{
    for (qsizetype i = 0; i + 3 <= text.size(); ++i) {
        const size_t bit = pieceBit(text.data() + i);
        m_pieces[bit >> 6] |= quint64(1) << (bit & 63);
    }
}

bool HistoryWordIndex::mayHoldText(QByteArrayView folded) const
{
    for (qsizetype i = 0; i + 3 <= folded.size(); ++i) {
        const size_t bit = pieceBit(folded.data() + i);
        if (!(m_pieces[bit >> 6] & (quint64(1) << (bit & 63))))
            return false;
    }
    return true;
}

void HistoryWordIndex::addWord(QStringView word)
{
    const size_t mask = m_table.size() - 1;
    for (size_t cell = qHash(word) & mask;; cell = (cell + 1) & mask) {
        const quint32 start = m_table[cell];
        if (start == 0)
            break;
        const qsizetype from = qsizetype(start - 1);
        if (QStringView(m_words).sliced(from).startsWith(word) && m_words.size() > from + word.size()
            && m_words.at(from + word.size()) == QChar(0))
            return;
    }
    if (size_t(m_wordCount + 1) * 2 > m_table.size()) {
        std::vector<quint32> grown(m_table.size() * 2, 0);
        const size_t grownMask = grown.size() - 1;
        for (const quint32 start : m_table) {
            if (start == 0)
                continue;
            const qsizetype from = qsizetype(start - 1);
            const QStringView existing(m_words.constData() + from, m_words.indexOf(QChar(0), from) - from);
            size_t cell = qHash(existing) & grownMask;
            while (grown[cell])
                cell = (cell + 1) & grownMask;
            grown[cell] = start;
        }
        m_table = std::move(grown);
    }
    const size_t mask2 = m_table.size() - 1;
    size_t cell = qHash(word) & mask2;
    while (m_table[cell])
        cell = (cell + 1) & mask2;
    m_table[cell] = quint32(m_words.size() + 1);
    m_words.append(word);
    m_words.append(QChar(0));
    ++m_wordCount;
}

bool HistoryWordIndex::anyWord(const std::function<bool(QStringView)>& word) const
{
    const QStringView words = m_words;
    for (qsizetype from = 0; from < words.size();) {
        const qsizetype end = words.indexOf(QChar(0), from);
        if (word(words.sliced(from, end - from)))
            return true;
        from = end + 1;
    }
    return false;
}

int editDistance(const QStringList& a, const QStringList& b)
{
    std::vector<int> rows;
    return alignmentDistance(a.constData(), a.size(), b.constData(), b.size(), int(std::max(a.size(), b.size())), rows);
}

int editDistance(const QString& a, const QString& b)
{
    auto characters = [](const QString& text) {
        QStringList list = graphemes(text);
        for (QString& character : list)
            character = character.normalized(QString::NormalizationForm_C);
        return list;
    };
    return editDistance(characters(a), characters(b));
}

// MARK: SearchMatcher

SearchMatcher::SearchMatcher(const SearchQuery& resolved, bool relaxed, const SearchContext& context,
                             SearchTextCache* cache)
    : m_cache(cache)
    , m_relaxed(relaxed)
    , m_context(context)
{
    for (const SearchToken& token : resolved.tokens) {
        PreparedToken prepared{token, std::nullopt, {}, {}};
        switch (token.kind) {
        case SearchToken::Kind::date:
            prepared.interval = token.scope.interval(context);
            break;
        case SearchToken::Kind::app:
            prepared.foldedName = searchFolded(token.text);
            break;
        case SearchToken::Kind::site: {
            QString host = token.text.toLower();
            while (host.startsWith(u'.'))
                host.remove(0, 1);
            while (host.endsWith(u'.'))
                host.chop(1);
            prepared.siteNeedle = u'.' + host + u'.';
            break;
        }
        default:
            break;
        }
        auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&](const auto& existing) { return existing.front().token.kind == token.kind; });
        if (group == m_groups.end())
            m_groups.push_back({std::move(prepared)});
        else
            group->push_back(std::move(prepared));
    }
    m_terms = searchTerms(resolved.text.trimmed()).all();
    for (const QString& term : std::as_const(m_terms)) {
        Term info;
        info.folded = searchFolded(term);
        info.utf8 = info.folded.toUtf8();
        if (relaxed && graphemes(term).size() > 3) {
            m_relaxedTerms.insert(info.folded);
            info.relaxed = true;
            appendCharacterKeys(info.folded, info.characters);
            info.simple = qsizetype(info.characters.size()) == info.folded.size();
            info.budget = info.characters.size() < 8 ? 1 : 2;
            for (QChar c : std::as_const(info.folded)) {
                const auto unit = std::find_if(info.units.begin(), info.units.end(),
                                               [&](const auto& counted) { return counted.first == c.unicode(); });
                if (unit == info.units.end())
                    info.units.emplace_back(c.unicode(), 1);
                else
                    ++unit->second;
            }
            for (QChar c : std::as_const(info.folded))
                info.letters |= quint64(1) << (c.unicode() & 63);
        }
        m_termInfo.push_back(std::move(info));
    }
}

bool SearchMatcher::tokenHolds(const PreparedToken& prepared, const ClipboardItem& item) const
{
    const SearchToken& token = prepared.token;
    switch (token.kind) {
    case SearchToken::Kind::app: {
        if (token.bundleID && item.sourceAppBundleID)
            return *token.bundleID == *item.sourceAppBundleID;
        const QString name = searchFolded(item.sourceAppName.value_or(QString()));
        if (name.startsWith(prepared.foldedName))
            return true;
        const QStringList pieces = name.split(u' ', Qt::SkipEmptyParts);
        return std::any_of(pieces.begin(), pieces.end(),
                           [&](const QString& piece) { return piece.startsWith(prepared.foldedName); });
    }
    case SearchToken::Kind::type:
        return item.type == token.clipType;
    case SearchToken::Kind::date:
        return prepared.interval && item.timestamp >= prepared.interval->from
               && (!prepared.interval->until || item.timestamp < *prepared.interval->until);
    case SearchToken::Kind::site:
        for (const QString& host : clipHosts(item)) {
            if ((u'.' + host.toLower() + u'.').contains(prepared.siteNeedle))
                return true;
        }
        return false;
    case SearchToken::Kind::board:
        return item.collectionID && *item.collectionID == token.boardID;
    case SearchToken::Kind::tag:
        return std::any_of(item.tags.begin(), item.tags.end(),
                           [&](const ClipTag& tag) { return tag.name.compare(token.text, Qt::CaseInsensitive) == 0; });
    case SearchToken::Kind::pinned:
        return item.isPinned;
    }
    return false;
}

bool SearchMatcher::tokensHold(const ClipboardItem& item) const
{
    for (const auto& group : m_groups) {
        if (std::none_of(group.begin(), group.end(),
                         [&](const PreparedToken& prepared) { return tokenHolds(prepared, item); }))
            return false;
    }
    return true;
}

bool SearchMatcher::isClose(const Term& term, QStringView word, bool simple) const
{
    Scratch& s = scratch();
    const qsizetype n = qsizetype(term.characters.size());
    const int budget = term.budget;
    qsizetype m = word.size();
    const CharacterKey* keys = nullptr;
    if (!simple || !term.simple) {
        s.runCharacters.clear();
        appendCharacterKeys(word, s.runCharacters);
        m = qsizetype(s.runCharacters.size());
        keys = s.runCharacters.data();
    }
    if (m < 3)
        return false;
    qsizetype length;
    if (m > n + budget)
        length = n; // a long word is compared on its beginning
    else if (std::abs(m - n) <= budget)
        length = m;
    else
        return false;
    if (!keys) {
        // Every letter of the term missing from the word costs an edit; a
        // mask of the letters present screens out most words cheaply.
        quint64 present = 0;
        for (qsizetype i = 0; i < length; ++i)
            present |= quint64(1) << (word[i].unicode() & 63);
        quint64 missing = term.letters & ~present;
        for (int i = 0; i < budget; ++i)
            missing &= missing - 1; // drops the lowest letter: no call for a population count
        if (missing)
            return false;
    }
    const int distance = keys ? alignmentDistance(term.characters.data(), n, keys, length, budget, s.rows)
                              : alignmentDistance(reinterpret_cast<const char16_t*>(term.folded.utf16()), n,
                                                  word.utf16(), length, budget, s.rows);
    return distance <= budget;
}

template <typename Holds> bool SearchMatcher::mayHoldCloseWord(const Term& term, Holds&& holds)
{
    if (!term.relaxed)
        return false;
    if (!term.simple)
        return true;
    // Every place in the term whose character a word lacks costs an edit in
    // each alignment with it, so a text lacking characters at more places
    // than the budget allows holds no close word. A few quick scans rule
    // out most texts.
    int missing = 0;
    for (size_t i = 0; i < term.units.size(); ++i) {
        const auto& [unit, count] = term.units[i];
        if (!holds(i, unit) && (missing += count) > term.budget)
            return false;
    }
    return true;
}

bool SearchMatcher::provesNoMatch(const HistoryWordIndex& index) const
{
    for (const Term& term : m_termInfo) {
        if (index.mayHoldText(term.utf8))
            continue;
        if (!m_relaxed || !term.relaxed)
            return true;
        const bool close = index.anyWord([&](QStringView word) {
            const bool simple = std::none_of(word.begin(), word.end(), [](QChar c) {
                return c.isSurrogate() || (c.unicode() >= 0x300 && isMark(c.unicode()));
            });
            return isClose(term, word, simple);
        });
        if (!close)
            return true;
    }
    return false;
}

bool SearchMatcher::closeWordIn(const FoldedClip& clip, const Term& term) const
{
    return forEachClipWord(clip, [&](QStringView word, bool simple) { return isClose(term, word, simple); });
}

void SearchMatcher::syncCloseWords() const
{
    const size_t words = m_cache->vocabulary().size();
    for (const Term& term : m_termInfo) {
        if (!term.relaxed)
            continue;
        if (term.vocabularyGeneration != m_cache->generation()) {
            term.closeWords.clear();
            term.vocabularyGeneration = m_cache->generation();
        }
        if (term.closeWords.size() < words)
            term.closeWords.resize(words, -1);
    }
}

bool SearchMatcher::closeWordIn(const SearchTextCache::Clip& clip, const Term& term) const
{
    const std::vector<QString>& vocabulary = m_cache->vocabulary();
    // Chunks matched in parallel may meet the same word: each works out the
    // same answer, so either store stands.
    qint8* known = term.closeWords.data();
    for (const quint32 position : std::span(clip.words(), size_t(clip.wordCount))) {
        std::atomic_ref<qint8> cell(known[position]);
        qint8 close = cell.load(std::memory_order_relaxed);
        if (close < 0) {
            const QString& word = vocabulary[position];
            const bool simple = std::none_of(word.begin(), word.end(), [](QChar c) {
                return c.isSurrogate() || (c.unicode() >= 0x300 && isMark(c.unicode()));
            });
            close = isClose(term, word, simple) ? 1 : 0;
            cell.store(close, std::memory_order_relaxed);
        }
        if (close)
            return true;
    }
    return false;
}

SearchMatcher::Outcome SearchMatcher::evaluateFolded(const SearchTextCache::Clip& clip, bool tryTypos) const
{
    const char* text = clip.text();
    const size_t size = size_t(clip.textSize);
    bool typo = false;
    bool secondary = false;
    for (const Term& term : m_termInfo) {
        // UTF-8 keeps code points whole, so a byte search finds the same.
        const char* at = findBytes(text, size, term.utf8.constData(), size_t(term.utf8.size()));
        if (at) {
            secondary = secondary || at - text >= clip.primaryEnd;
            continue;
        }
        if (!tryTypos || !m_relaxed || !term.relaxed || !closeWordIn(clip, term))
            return Outcome::rejected;
        typo = true;
    }
    if (typo)
        return Outcome::typoTolerant;
    return secondary ? Outcome::secondary : Outcome::mainText;
}

SearchMatcher::Outcome SearchMatcher::evaluateUncached(const ClipboardItem& item, bool tryTypos) const
{
    FoldedClip& clip = scratch().clip;
    const bool typos = tryTypos && m_relaxed;
    // A long content is folded a slice at a time and never held whole: the
    // terms it holds, and the characters of each it holds, are noted slice
    // by slice, each slice searched after the end of the one before it that
    // is one unit shorter than the longest term.
    std::vector<char> inContent;
    std::vector<std::vector<char>> unitsInContent;
    bool sliced = false;
    if (item.content.isLong()) {
        inContent.assign(m_termInfo.size(), 0);
        unitsInContent.resize(m_termInfo.size());
        qsizetype overlap = 0;
        for (size_t k = 0; k < m_termInfo.size(); ++k) {
            unitsInContent[k].assign(m_termInfo[k].units.size(), 0);
            overlap = std::max(overlap, m_termInfo[k].folded.size() - 1);
        }
        QString window;
        sliced = foldLongClip(item, clip, [&](QStringView slice) {
            window += slice;
            for (size_t k = 0; k < m_termInfo.size(); ++k) {
                const Term& term = m_termInfo[k];
                if (!inContent[k] && indexOfUnits(window, term.folded) >= 0)
                    inContent[k] = 1;
                for (size_t i = 0; typos && i < term.units.size(); ++i) {
                    if (!unitsInContent[k][i] && indexOfUnits(slice, QStringView(&term.units[i].first, 1)) >= 0)
                        unitsInContent[k][i] = 1;
                }
            }
            window.remove(0, std::max(qsizetype(0), window.size() - overlap));
        });
    }
    if (!sliced)
        foldClip(item, clip);
    // Each worker thread keeps its buffer from clip to clip, but not one
    // grown for a clip of megabytes, which would outlive the clip.
    const auto letGo = qScopeGuard([&clip] { letGoOfLargeText(clip); });
    const QStringView text = clip.text;
    const qsizetype primaryEnd = clip.primaryEnd();
    // With a sliced content only the fields after it are left to search.
    const qsizetype searchFrom = sliced ? clip.starts[1] : 0;
    // Every term must hold: the quick tests of all terms come before the
    // slow reading of words for any of them.
    bool typo = false;
    bool secondary = false;
    quint64 wordsToRead = 0; // terms that may be there with a typo, by bit
    for (size_t k = 0; k < m_termInfo.size(); ++k) {
        const Term& term = m_termInfo[k];
        // The content is the first of the clip's own texts.
        if (sliced && inContent[k])
            continue;
        // The first place a term occurs is in the clip's own texts whenever
        // it occurs there at all, since those come first.
        const qsizetype at = indexOfUnits(text.sliced(searchFrom), term.folded);
        if (at >= 0) {
            secondary = secondary || at + searchFrom >= primaryEnd;
            continue;
        }
        const auto holds = [&](size_t i, char16_t unit) {
            return (sliced && unitsInContent[k][i]) || indexOfUnits(text, QStringView(&unit, 1)) >= 0;
        };
        if (!typos || !mayHoldCloseWord(term, holds))
            return Outcome::rejected;
        if (k < 64)
            wordsToRead |= quint64(1) << k;
        else if (!closeWordIn(clip, term))
            return Outcome::rejected;
        typo = true;
    }
    for (; wordsToRead; wordsToRead &= wordsToRead - 1) {
        if (!closeWordIn(clip, m_termInfo[size_t(std::countr_zero(wordsToRead))]))
            return Outcome::rejected;
    }
    if (typo)
        return Outcome::typoTolerant;
    return secondary ? Outcome::secondary : Outcome::mainText;
}

SearchMatcher::Outcome SearchMatcher::evaluate(const ClipboardItem& item, bool tryTypos, qsizetype position) const
{
    if (!tokensHold(item))
        return Outcome::rejected;
    if (m_terms.isEmpty())
        return Outcome::mainText;
    if (!m_cache)
        return evaluateUncached(item, tryTypos);
    const SearchTextCache::Clip& clip = m_cache->folded(item, position);
    syncCloseWords();
    return evaluateFolded(clip, tryTypos);
}

QList<qsizetype> SearchMatcher::select(const QList<ClipboardItem>& items, const std::atomic<bool>* cancelled) const
{
    // One outcome per clip; `pending` marks a clip the cache has yet to
    // fold, which happens on this thread once the chunks are done.
    constexpr quint8 pending = 0xFF;
    const qsizetype count = items.size();
    std::vector<quint8> outcomes(static_cast<size_t>(count));
    // Typo tolerance is tried only while no clip matched as typed, since
    // its results count only when none does. Strict outcomes do not depend
    // on it, so a chunk that sees the flag late selects the same.
    std::atomic<bool> strictFound = false;
    std::atomic<bool> anyPending = false;
    auto isStrict = [](Outcome outcome) { return outcome == Outcome::mainText || outcome == Outcome::secondary; };
    if (m_cache)
        syncCloseWords();

    const qsizetype chunks = (count + kChunkSize - 1) / kChunkSize;
    forEachChunk(chunks, count >= kParallelMinimum, [&](qsizetype chunk) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return;
        const qsizetype end = std::min(count, (chunk + 1) * kChunkSize);
        bool found = false;
        bool deferred = false;
        for (qsizetype i = chunk * kChunkSize; i < end; ++i) {
            const ClipboardItem& item = items[i];
            Outcome outcome = Outcome::rejected;
            if (!tokensHold(item)) {
                outcome = Outcome::rejected;
            } else if (m_terms.isEmpty()) {
                outcome = Outcome::mainText;
            } else if (m_cache) {
                const SearchTextCache::Clip* clip = m_cache->find(item, i);
                if (!clip) {
                    outcomes[size_t(i)] = pending;
                    deferred = true;
                    continue;
                }
                outcome = evaluateFolded(*clip, !strictFound.load(std::memory_order_relaxed));
            } else {
                outcome = evaluateUncached(item, !strictFound.load(std::memory_order_relaxed));
            }
            if (!found && isStrict(outcome)) {
                found = true;
                strictFound.store(true, std::memory_order_relaxed);
            }
            outcomes[size_t(i)] = quint8(outcome);
        }
        if (deferred)
            anyPending.store(true, std::memory_order_relaxed);
    });

    if (cancelled && cancelled->load())
        return {};
    if (anyPending.load()) {
        for (qsizetype i = 0; i < count; ++i) {
            if (outcomes[size_t(i)] != pending)
                continue;
            const SearchTextCache::Clip& clip = m_cache->folded(items[i], i);
            syncCloseWords();
            const Outcome outcome = evaluateFolded(clip, !strictFound.load(std::memory_order_relaxed));
            if (isStrict(outcome))
                strictFound.store(true, std::memory_order_relaxed);
            outcomes[size_t(i)] = quint8(outcome);
        }
    }

    QList<qsizetype> selected;
    auto collect = [&](Outcome wanted) {
        for (qsizetype i = 0; i < count; ++i) {
            if (outcomes[size_t(i)] == quint8(wanted))
                selected.append(i);
        }
    };
    if (strictFound.load()) {
        collect(Outcome::mainText);
        collect(Outcome::secondary);
    } else {
        collect(Outcome::typoTolerant);
    }
    return selected;
}

// MARK: SearchQuery

SearchQuery SearchQuery::resolvingTypedFilters(const QList<ClipboardCollection>& collections,
                                               const SearchContext& context) const
{
    if (!text.contains(u':'))
        return *this;
    SearchQuery copy = *this;
    // The space makes the last word count as complete.
    copy.text += u' ';
    copy.absorbTypedFilters({}, collections, context);
    QStringList kept;
    for (const QString& piece : copy.text.split(u' ', Qt::SkipEmptyParts)) {
        // A key still waiting for its value: "type:", "From:".
        if (piece.endsWith(u':') && SearchToken::filterKeys().contains(piece.left(piece.size() - 1).toLower()))
            continue;
        kept.append(piece);
    }
    copy.text = kept.join(u' ');
    return copy;
}

SearchMatcher SearchQuery::matcher(const QList<ClipboardCollection>& collections, bool relaxed,
                                   const SearchContext& context, SearchTextCache* cache) const
{
    return SearchMatcher(resolvingTypedFilters(collections, context), relaxed, context, cache);
}

QList<qsizetype> SearchQuery::filteredIndices(const QList<ClipboardItem>& items,
                                              const QList<ClipboardCollection>& collections,
                                              const SearchContext& context, SearchTextCache* cache) const
{
    return matcher(collections, true, context, cache).select(items);
}

QList<ClipboardItem> SearchQuery::filter(const QList<ClipboardItem>& items,
                                         const QList<ClipboardCollection>& collections, const SearchContext& context,
                                         SearchTextCache* cache) const
{
    const QList<qsizetype> indices = filteredIndices(items, collections, context, cache);
    QList<ClipboardItem> result;
    result.reserve(indices.size());
    for (qsizetype index : indices)
        result.append(items[index]);
    return result;
}

} // namespace pindra

namespace pindra {

bool SearchToken::matches(const ClipboardItem& item, const SearchContext& context) const
{
    return SearchMatcher(SearchQuery{QString(), {*this}}, false, context).matches(item);
}

} // namespace pindra
