#include "search/SearchText.h"

#include <QChar>
#include <QHashFunctions>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <type_traits>
#include <vector>

namespace pindra {

namespace {

// The whole-text form, for text the per-character table cannot handle.
QString foldSlowly(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        const qsizetype start = i;
        const char32_t point = codePointAt(decomposed, i);
        if (QChar::category(point) != QChar::Mark_NonSpacing)
            stripped.append(QStringView(decomposed).sliced(start, i - start));
    }
    return stripped.toCaseFolded().normalized(QString::NormalizationForm_C);
}

// Characters below U+3000 (Latin, Greek, Cyrillic and the other alphabets
// with case and accents) folded one by one, computed once. A character
// whose form could join its neighbour's (a spacing mark, a Hangul jamo)
// has none and sends the text down the whole-text path.
class FoldTable {
public:
    static constexpr char32_t kSize = 0x3000;
    static constexpr std::uint32_t kSlow = 0xFFFFFFFF;

    FoldTable()
    {
        for (char32_t c = 0; c < kSize; ++c) {
            const char16_t unit = char16_t(c);
            if (QChar::isSurrogate(unit) || joinsNeighbours(c)) {
                m_entries[c] = kSlow;
                continue;
            }
            const QString folded = foldSlowly(QStringView(&unit, 1));
            bool safe = folded.size() <= 8;
            for (QChar f : folded)
                safe = safe && !f.isSurrogate() && !joinsNeighbours(f.unicode());
            if (!safe) {
                m_entries[c] = kSlow;
                continue;
            }
            m_entries[c] = std::uint32_t(m_units.size()) << 4 | std::uint32_t(folded.size());
            for (QChar f : folded)
                m_units.push_back(f.unicode());
        }
    }

    std::uint32_t entry(char16_t c) const { return m_entries[c]; }
    const char16_t* units(std::uint32_t entry) const { return m_units.data() + (entry >> 4); }

    static bool joinsNeighbours(char32_t c)
    {
        const auto category = QChar::category(c);
        return category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing
               || (QChar::combiningClass(c) != 0 && category != QChar::Mark_NonSpacing) || (c >= 0x1100 && c < 0x1200);
    }

private:
    std::array<std::uint32_t, kSize> m_entries{};
    std::vector<char16_t> m_units;
};

const FoldTable& foldTable()
{
    static const FoldTable table;
    return table;
}

// Above the table: CJK, Hangul syllables, emoji and most symbols fold to
// themselves. Anything else takes the whole-text path.
bool computeFoldsToItself(char32_t c)
{
    if ((c >= 0xA960 && c < 0xA980) || (c >= 0xD7B0 && c < 0xD800))
        return false; // Hangul jamo join their neighbours
    if (c >= 0xAC00 && c < 0xD7A4)
        return true; // Hangul syllables decompose and compose back
    return QChar::decompositionTag(c) == QChar::NoDecomposition && QChar::category(c) != QChar::Mark_NonSpacing
           && !FoldTable::joinsNeighbours(c) && QChar::toCaseFolded(c) == c;
}

bool foldsToItself(char32_t c)
{
    // Answered once for the rest of the basic plane: CJK text meets it often.
    static const std::vector<bool> basicPlane = [] {
        std::vector<bool> answers(0x10000);
        for (char32_t point = FoldTable::kSize; point < 0x10000; ++point)
            answers[point] = !QChar::isSurrogate(point) && computeFoldsToItself(point);
        return answers;
    }();
    return c < 0x10000 ? bool(basicPlane[c]) : computeFoldsToItself(c);
}

} // namespace

namespace {

#if defined(__SSE2__)
// Eight units with A-Z lower-cased.
__m128i lowerCased(__m128i units)
{
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16('A' - 1)),
                                        _mm_cmplt_epi16(units, _mm_set1_epi16('Z' + 1)));
    return _mm_add_epi16(units, _mm_and_si128(upper, _mm_set1_epi16(32)));
}
#endif

// UTF-16 text read unit by unit.
struct Utf16Reader {
    const char16_t* in;
    qsizetype size;

#if defined(__SSE2__)
    static constexpr qsizetype kBlock = 8;
    // The next eight units, the ASCII ones lower-cased, into `dst`; returns
    // how many lead before the first that is not ASCII.
    qsizetype asciiBlock(qsizetype i, char16_t* dst) const
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned other = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(
                                   _mm_and_si128(units, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128())))
                               ^ 0xFFFFu;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), lowerCased(units));
        return qsizetype(std::countr_zero(other | 0x10000u)) / 2;
    }
#endif
    // The code point at `i` and where the next starts; a lone surrogate is
    // read as itself.
    char32_t pointAt(qsizetype i, qsizetype& next) const
    {
        const char16_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            next = i + 2;
            return QChar::surrogateToUcs4(c, in[i + 1]);
        }
        next = i + 1;
        return c;
    }
    QString whole() const
    {
        return QStringView(in, size).toString();
    }
};

// Well-formed UTF-8, as a clip's text keeps it.
struct Utf8Reader {
    const unsigned char* in;
    qsizetype size;

#if defined(__SSE2__)
    static constexpr qsizetype kBlock = 16;
    // The next sixteen bytes as units, the ASCII ones lower-cased, into
    // `dst`; returns how many lead before the first that is not ASCII.
    qsizetype asciiBlock(qsizetype i, char16_t* dst) const
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned other = unsigned(_mm_movemask_epi8(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), lowerCased(_mm_unpacklo_epi8(bytes, _mm_setzero_si128())));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8),
                         lowerCased(_mm_unpackhi_epi8(bytes, _mm_setzero_si128())));
        return qsizetype(std::countr_zero(other | 0x10000u));
    }
#endif
    char32_t pointAt(qsizetype i, qsizetype& next) const
    {
        const unsigned char lead = in[i];
        if (lead < 0xE0) {
            next = i + 2;
            return char32_t(lead & 0x1F) << 6 | (in[i + 1] & 0x3F);
        }
        if (lead < 0xF0) {
            next = i + 3;
            return char32_t(lead & 0x0F) << 12 | char32_t(in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F);
        }
        next = i + 4;
        return char32_t(lead & 0x07) << 18 | char32_t(in[i + 1] & 0x3F) << 12 | char32_t(in[i + 2] & 0x3F) << 6
               | (in[i + 3] & 0x3F);
    }
    QString whole() const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(in), size);
    }
};

template <typename Reader> void appendFolded(const Reader& text, QString& out)
{
    const qsizetype size = text.size;
    const qsizetype base = out.size();
    qsizetype length = base;
    // Most characters fold to one unit; grow when one folds to more.
    out.resize(base + size);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    auto reserveUnits = [&](qsizetype count) {
        if (length + count > out.size()) {
            out.resize(std::max<qsizetype>(length + count + 8, out.size() * 2));
            dst = reinterpret_cast<char16_t*>(out.data());
        }
    };
    auto slowly = [&] {
        out.resize(base);
        out += foldSlowly(text.whole());
    };
    const FoldTable* table = nullptr;
    for (qsizetype i = 0; i < size;) {
#if defined(__SSE2__)
        // A block at a time while the text is ASCII: lower-casing is all it needs.
        constexpr qsizetype block = Reader::kBlock;
        while (i + block <= size) {
            reserveUnits(block);
            const qsizetype ascii = text.asciiBlock(i, dst + length);
            length += ascii;
            i += ascii;
            if (ascii < block)
                break;
        }
        if (i >= size)
            break;
#endif
        const char16_t c = text.in[i];
        if (c < 0x80) {
            // Most clip text: lower-casing is all the folding it needs.
            reserveUnits(1);
            dst[length++] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
            ++i;
            continue;
        }
        qsizetype next = i + 1;
        const char32_t point = text.pointAt(i, next);
        if (point >= FoldTable::kSize) {
            if (QChar::isSurrogate(point) || !foldsToItself(point))
                return slowly();
            reserveUnits(2);
            if (QChar::requiresSurrogates(point)) {
                dst[length++] = QChar::highSurrogate(point);
                dst[length++] = QChar::lowSurrogate(point);
            } else {
                dst[length++] = char16_t(point);
            }
            i = next;
            continue;
        }
        if (!table)
            table = &foldTable();
        const std::uint32_t entry = table->entry(char16_t(point));
        if (entry == FoldTable::kSlow)
            return slowly();
        const qsizetype count = entry & 0xF;
        reserveUnits(count);
        std::copy_n(table->units(entry), count, dst + length);
        length += count;
        i = next;
    }
    out.resize(length);
}

} // namespace

void appendSearchFolded(QStringView text, QString& out)
{
    appendFolded(Utf16Reader{text.utf16(), text.size()}, out);
}

void appendSearchFolded(const ClipText& text, QString& out)
{
    const QByteArray& bytes = text.storedBytes();
    if (text.isUtf16())
        appendFolded(Utf16Reader{reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2}, out);
    else
        appendFolded(Utf8Reader{reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()}, out);
}

namespace {

// Where a clip's text is cut into slices of about `sliceUnits` stored units,
// each cut before an ASCII character; none for a text with no such cut
// where one is needed.
std::optional<std::vector<qsizetype>> sliceCuts(const ClipText& text, qsizetype sliceUnits)
{
    const QByteArray& bytes = text.storedBytes();
    const bool wide = text.isUtf16();
    const auto* units = reinterpret_cast<const char16_t*>(bytes.constData());
    const auto* utf8 = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype count = wide ? bytes.size() / 2 : bytes.size();
    const auto isAsciiAt = [&](qsizetype i) { return wide ? units[i] < 0x80 : utf8[i] < 0x80; };
    std::vector<qsizetype> cuts;
    for (qsizetype from = 0; from < count;) {
        qsizetype cut = from + sliceUnits;
        if (cut >= count) {
            cuts.push_back(count);
            break;
        }
        while (cut > from && !isAsciiAt(cut))
            --cut;
        if (cut == from)
            return std::nullopt;
        cuts.push_back(cut);
        from = cut;
    }
    return cuts;
}

// Each slice of a clip's text as the reader `read` takes it.
template <typename Read>
bool forEachStoredSlice(const ClipText& text, qsizetype sliceUnits, const std::function<void(QStringView)>& slice,
                        Read&& read)
{
    // Every cut first, so that nothing is handed on for a text without one.
    const std::optional<std::vector<qsizetype>> cuts = sliceCuts(text, sliceUnits);
    if (!cuts)
        return false;
    const QByteArray& bytes = text.storedBytes();
    QString converted;
    qsizetype from = 0;
    for (const qsizetype cut : *cuts) {
        converted.resize(0);
        if (text.isUtf16())
            read(Utf16Reader{reinterpret_cast<const char16_t*>(bytes.constData()) + from, cut - from}, converted);
        else
            read(Utf8Reader{reinterpret_cast<const unsigned char*>(bytes.constData()) + from, cut - from}, converted);
        slice(converted);
        from = cut;
    }
    return true;
}

} // namespace

bool forEachSearchFoldedSlice(const ClipText& text, qsizetype sliceUnits, const std::function<void(QStringView)>& slice)
{
    return forEachStoredSlice(text, sliceUnits, slice, [](auto reader, QString& out) { appendFolded(reader, out); });
}

bool forEachClipTextSlice(const ClipText& text, qsizetype sliceUnits, const std::function<void(QStringView)>& slice)
{
    return forEachStoredSlice(text, sliceUnits, slice, [](auto reader, QString& out) {
        if constexpr (std::is_same_v<decltype(reader), Utf16Reader>)
            out.append(QStringView(reader.in, reader.size));
        else
            out.append(QString::fromUtf8(reinterpret_cast<const char*>(reader.in), reader.size));
    });
}

void searchFold(QStringView text, QString& out)
{
    out.resize(0);
    appendSearchFolded(text, out);
}

QString searchFolded(QStringView text)
{
    QString out;
    searchFold(text, out);
    return out;
}

void appendCharacterKeys(QStringView folded, std::vector<CharacterKey>& out)
{
    for (qsizetype i = 0; i < folded.size();) {
        const qsizetype start = i;
        const char32_t point = codePointAt(folded, i);
        if (point < 0x300) {
            // Below the combining marks nothing needs a look ahead.
            if (i >= folded.size() || folded[i].unicode() < 0x300) {
                out.push_back(point);
                continue;
            }
        }
        qsizetype end = i;
        while (end < folded.size()) {
            qsizetype next = end;
            if (!isMark(codePointAt(folded, next)))
                break;
            end = next;
        }
        if (end == i) {
            out.push_back(point);
        } else {
            out.push_back(CharacterKey(qHash(folded.sliced(start, end - start), 0)) | (CharacterKey(1) << 63));
            i = end;
        }
    }
}

char32_t codePointAt(QStringView text, qsizetype& i)
{
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        const char32_t point = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
        i += 2;
        return point;
    }
    ++i;
    return unit;
}

void prepareSearchFolding()
{
    foldTable();
    foldsToItself(FoldTable::kSize);
}

} // namespace pindra
