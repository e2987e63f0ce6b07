#include "search/SearchText.h"

#include <QChar>
#include <QHashFunctions>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>

namespace pindra {

namespace {

bool isMark(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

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
bool foldsToItself(char32_t c)
{
    if ((c >= 0xA960 && c < 0xA980) || (c >= 0xD7B0 && c < 0xD800))
        return false; // Hangul jamo join their neighbours
    if (c >= 0xAC00 && c < 0xD7A4)
        return true; // Hangul syllables decompose and compose back
    return QChar::decompositionTag(c) == QChar::NoDecomposition && QChar::category(c) != QChar::Mark_NonSpacing
           && !FoldTable::joinsNeighbours(c) && QChar::toCaseFolded(c) == c;
}

} // namespace

void appendSearchFolded(QStringView text, QString& out)
{
    const qsizetype size = text.size();
    const char16_t* in = text.utf16();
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
        out += foldSlowly(text);
    };
    const FoldTable* table = nullptr;
    for (qsizetype i = 0; i < size; ++i) {
#if defined(__SSE2__)
        // Eight ASCII characters at a time: lower-casing is all they need.
        while (i + 8 <= size) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            if (_mm_movemask_epi8(
                    _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128()))
                != 0xFFFF)
                break;
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16('A' - 1)),
                                                _mm_cmplt_epi16(units, _mm_set1_epi16('Z' + 1)));
            reserveUnits(8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + length),
                             _mm_add_epi16(units, _mm_and_si128(upper, _mm_set1_epi16(32))));
            length += 8;
            i += 8;
        }
        if (i >= size)
            break;
#endif
        const char16_t c = in[i];
        if (c < 0x80) {
            // Most clip text: lower-casing is all the folding it needs.
            reserveUnits(1);
            dst[length++] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
            continue;
        }
        if (c >= FoldTable::kSize) {
            char32_t point = c;
            qsizetype units = 1;
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
                point = QChar::surrogateToUcs4(c, in[i + 1]);
                units = 2;
            } else if (QChar::isSurrogate(c) || !foldsToItself(point)) {
                return slowly();
            }
            if (units == 2 && !foldsToItself(point))
                return slowly();
            reserveUnits(units);
            std::copy_n(in + i, units, dst + length);
            length += units;
            i += units - 1;
            continue;
        }
        if (!table)
            table = &foldTable();
        const std::uint32_t entry = table->entry(c);
        if (entry == FoldTable::kSlow)
            return slowly();
        const qsizetype count = entry & 0xF;
        reserveUnits(count);
        std::copy_n(table->units(entry), count, dst + length);
        length += count;
    }
    out.resize(length);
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

} // namespace pindra
