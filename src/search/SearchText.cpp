#include "search/SearchText.h"

#include <QChar>
#include <QHashFunctions>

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

} // namespace

QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

void searchFold(QStringView text, QString& out)
{
    const qsizetype size = text.size();
    const char16_t* in = text.utf16();
    bool ascii = true;
    for (qsizetype i = 0; i < size; ++i) {
        if (in[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // Most clip text: lower-casing is all the folding it needs.
        out.resize(size);
        char16_t* dst = reinterpret_cast<char16_t*>(out.data());
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = in[i];
            dst[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        }
        return;
    }
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        const qsizetype start = i;
        const char32_t point = codePointAt(decomposed, i);
        if (QChar::category(point) != QChar::Mark_NonSpacing)
            stripped.append(QStringView(decomposed).sliced(start, i - start));
    }
    out = stripped.toCaseFolded().normalized(QString::NormalizationForm_C);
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

} // namespace pindra
