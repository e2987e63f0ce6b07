#include "core/ClipText.h"

#include "content/Graphemes.h"
#include "core/Json.h"

#include <QHashFunctions>
#include <QStringEncoder>

#include <cstring>

namespace pindra {

namespace {

bool isAscii(const char* data, size_t size)
{
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i) {
        if (uchar(data[i]) >= 0x80)
            return false;
    }
    return true;
}

QStringView utf16View(const QByteArray& bytes)
{
    return QStringView(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

void ClipText::assign(QStringView text)
{
    // The UTF-8 length, or none when a lone surrogate has no UTF-8 form.
    qsizetype utf8 = 0;
    bool representable = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            utf8 += 1;
        } else if (unit < 0x800) {
            utf8 += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
                   && QChar::isLowSurrogate(text[i + 1].unicode())) {
            utf8 += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            representable = false;
            break;
        } else {
            utf8 += 3;
        }
    }
    m_utf16 = !representable || utf8 > 2 * text.size();
    if (m_utf16) {
        m_bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return;
    }
    if (utf8 == 0) {
        m_bytes = QByteArray();
        return;
    }
    // Exactly its length: QString::toUtf8 keeps room for three bytes a unit.
    m_bytes = QByteArray(utf8, Qt::Uninitialized);
    QStringEncoder encoder(QStringEncoder::Utf8);
    encoder.appendToBuffer(m_bytes.data(), text);
}

ClipText ClipText::fromUtf8(std::string_view bytes)
{
    ClipText text;
    if (isAscii(bytes.data(), bytes.size())) {
        if (!bytes.empty())
            text.m_bytes = QByteArray(bytes.data(), qsizetype(bytes.size()));
        return text;
    }
    // Well-formed text decodes without lone surrogates and encodes back to
    // these very bytes: kept as they are unless UTF-16 is smaller, with no
    // QString made and encoded again on the way, as the history's texts load.
    if (json::isValidUtf8(bytes.data(), bytes.size())) {
        qsizetype units = 0;
        for (const char c : bytes) {
            const auto byte = uchar(c);
            units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
        }
        if (qsizetype(bytes.size()) <= 2 * units) {
            text.m_bytes = QByteArray(bytes.data(), qsizetype(bytes.size()));
            return text;
        }
    }
    return ClipText(json::textFromUtf8(bytes));
}

QString ClipText::toString() const
{
    if (m_utf16)
        return utf16View(m_bytes).toString();
    return json::textFromUtf8(std::string_view(m_bytes.constData(), size_t(m_bytes.size())));
}

QString ClipText::leading(qsizetype units) const
{
    if (units <= 0)
        return {};
    if (m_utf16) {
        const QStringView view = utf16View(m_bytes);
        if (view.size() <= units)
            return view.toString();
        const bool splitsPair = view[units - 1].isHighSurrogate() && view[units].isLowSurrogate();
        return view.first(splitsPair ? units - 1 : units).toString();
    }
    // Up to the first byte of the character that would not fit.
    qsizetype taken = 0;
    qsizetype end = 0;
    for (; end < m_bytes.size(); ++end) {
        const auto byte = uchar(m_bytes[end]);
        if ((byte & 0xC0) == 0x80)
            continue;
        taken += byte >= 0xF0 ? 2 : 1;
        if (taken > units)
            break;
    }
    return json::textFromUtf8(std::string_view(m_bytes.constData(), size_t(end)));
}

QString ClipText::excerpt(qsizetype units) const
{
    if (units <= 0)
        return {};
    // White space at the start is read in growing pieces until a character
    // that is none shows up.
    for (qsizetype span = units;; span *= 2) {
        QString head = leading(span);
        qsizetype start = 0;
        while (start < head.size() && head[start].isSpace())
            ++start;
        const bool whole = head.size() < span - 1;
        if (start < head.size() || whole) {
            head = head.sliced(start);
            if (head.size() > units)
                head.truncate(head[units - 1].isHighSurrogate() && head[units].isLowSurrogate() ? units - 1 : units);
            return head.trimmed();
        }
    }
}

qsizetype ClipText::size() const noexcept
{
    if (m_utf16)
        return m_bytes.size() / 2;
    // One unit per byte that is no continuation, two for a four-byte sequence;
    // eight bytes of ASCII at a time.
    qsizetype units = 0;
    const char* data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        if (!(word & 0x8080808080808080ULL)) {
            units += 8;
            continue;
        }
        for (qsizetype j = i; j < i + 8; ++j) {
            const auto byte = uchar(data[j]);
            units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
        }
    }
    for (; i < size; ++i) {
        const auto byte = uchar(data[i]);
        units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

QByteArray ClipText::toUtf8() const
{
    return m_utf16 ? utf16View(m_bytes).toUtf8() : m_bytes;
}

std::string ClipText::toStdString() const
{
    const QByteArray utf8 = toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

bool ClipText::equals(QStringView text) const noexcept
{
    if (m_utf16)
        return utf16View(m_bytes) == text;
    // A UTF-16 unit takes at least one byte and at most three.
    if (text.size() > m_bytes.size() || m_bytes.size() > 3 * text.size())
        return false;
    return QAnyStringView::equal(QUtf8StringView(m_bytes), text);
}

QString leadingGraphemes(const ClipText& text, qsizetype count)
{
    if (!text.isLong())
        return leadingGraphemes(text.toString(), count);
    // A beginning that holds more than the clusters taken, or the whole
    // text: the cut after the last one is where the whole text has it.
    for (qsizetype units = 4 * count + 64;; units *= 2) {
        const QString head = text.leading(units);
        QString taken = leadingGraphemes(head, count);
        if (taken.size() < head.size() || head.size() < units - 1)
            return taken;
    }
}

size_t qHash(const ClipText& text, size_t seed) noexcept
{
    return qHashMulti(seed, text.storedBytes(), text.isUtf16());
}

} // namespace pindra
