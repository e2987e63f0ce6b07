/*
 * Keeps the rich formats of a clip in one file per clip. On the way in, the formats are captured
 * from the pasteboard, encoded as a binary property list, encrypted and written; on the way back
 * the file is read, decrypted if it is sealed, decoded and put on a pasteboard with the clip's
 * current text. PlistReader and encodeFlavors must agree on one byte layout: header, objects,
 * offset table, trailer. ClipFormattingFiles binds the free functions to one folder and one
 * SecureStore.
 */
#include "paste/ClipFormatting.h"

#include "core/SecureStore.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace pindra {

namespace {

const QString kFlavorsDomain = QStringLiteral("com.pindra.flavors");

Error malformed(const QString& what)
{
    return Error{kFlavorsDomain, 1, QStringLiteral("The formatting file is damaged (%1).").arg(what)};
}

// --- binary property list ("bplist00"), just what a dictionary of strings
// to data needs; the file stays readable by any property list reader.

constexpr char kPlistMagic[] = "bplist00";
constexpr qsizetype kPlistHeaderSize = 8;
// 6 bytes the reader skips, 1 for the offset size, 1 for the reference size and three 8-byte
// numbers: 6 + 2 + 24 = 32.
constexpr qsizetype kPlistTrailerSize = 32;

// Object types as they stand in the high four bits of a marker byte; the low four bits hold a
// small count, or 0xF when a longer one follows.
enum : quint8 { kMarkerInt = 0x1, kMarkerData = 0x4, kMarkerAscii = 0x5, kMarkerUtf16 = 0x6, kMarkerDict = 0xD };

// Smallest number of bytes that holds `value`: 0 and 255 need 1, 256 needs 2. The loop stops at 8,
// because shifting a 64-bit value by 64 bits is undefined.
int bytesNeeded(quint64 value)
{
    int size = 1;
    while (size < 8 && (value >> (8 * size)) != 0)
        ++size;
    return size;
}

// Writes the low `size` bytes of `value`, highest first: 0x1234 in 2 bytes becomes 12 34. Higher
// bytes would be cut off, so callers size the field with bytesNeeded or use a fixed width that is
// large enough.
void appendBigEndian(QByteArray& out, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Writes the byte that opens an object, with its count. Data of 3 bytes gets 43; data of 15 bytes
// gets 4F 10 0F, since 0xF in the low half is reserved to announce a separate length.
void appendMarker(QByteArray& out, quint8 type, quint64 count)
{
    if (count < 15) {
        out.append(char((type << 4) | count));
        return;
    }
    out.append(char((type << 4) | 0xF));
    // Lengths of 15 and more follow as an integer object of 1, 2, 4 or 8 bytes.
    int power = 0;
    // The integer marker stores the size as a power of two, so the width is rounded up: a count of
    // 70000 needs 3 bytes, gets power 2 and is written in 4.
    while ((1 << power) < bytesNeeded(count))
        ++power;
    out.append(char((kMarkerInt << 4) | power));
    appendBigEndian(out, count, 1 << power);
}

// Plain ASCII takes one byte per character. Anything else is written as big-endian UTF-16, where
// the count is in 16-bit units and not in bytes, so the reader has to double it.
void appendString(QByteArray& out, const QString& text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        appendMarker(out, kMarkerAscii, quint64(text.size()));
        out.append(text.toLatin1());
        return;
    }
    appendMarker(out, kMarkerUtf16, quint64(text.size()));
    for (const QChar c : text)
        appendBigEndian(out, c.unicode(), 2);
}

// Reads the layout from its end: the trailer gives the field widths and the place of the offset
// table, the table gives the place of each object. It keeps a reference to the bytes, which must
// outlive the reader.
class PlistReader {
public:
    explicit PlistReader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    // Tells damage from a different shape: broken structure gives an error, while a top object
    // that is no dictionary, or an entry that is not string to data, gives an empty optional.
    Result<std::optional<ClipFlavors>> read()
    {
        const qsizetype size = m_bytes.size();
        // The size is tested first, so the trailer reads below stay inside the bytes. Seven
        // characters are compared, which leaves the last digit of the header open.
        if (size < kPlistHeaderSize + kPlistTrailerSize || !m_bytes.startsWith(QByteArrayView(kPlistMagic, 7)))
            return malformed(QStringLiteral("no property list"));
        const qsizetype trailer = size - kPlistTrailerSize;
        m_offsetSize = quint8(m_bytes[trailer + 6]);
        m_refSize = quint8(m_bytes[trailer + 7]);
        m_objectCount = number(trailer + 8, 8);
        const quint64 top = number(trailer + 16, 8);
        m_tableOffset = number(trailer + 24, 8);
        // The table must lie between header and trailer. Its length is checked by dividing the
        // room by the entry size, as multiplying an object count taken from the file could
        // overflow.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_objectCount == 0
            || top >= m_objectCount || m_tableOffset < quint64(kPlistHeaderSize) || m_tableOffset > quint64(trailer)
            || m_objectCount > (quint64(trailer) - m_tableOffset) / m_offsetSize)
            return malformed(QStringLiteral("bad trailer"));

        const auto dict = object(top);
        if (!dict)
            return malformed(QStringLiteral("bad object"));
        if (dict->type != kMarkerDict)
            return std::optional<ClipFlavors>{};
        // A dictionary body is `count` key references followed by `count` value references, so
        // each entry takes twice m_refSize. Dividing again avoids an overflow with a huge count.
        if (dict->count > (quint64(m_tableOffset) - dict->start) / (2 * m_refSize))
            return malformed(QStringLiteral("bad dictionary"));

        ClipFlavors flavors;
        for (quint64 i = 0; i < dict->count; ++i) {
            // Key i and value i stand `count` references apart: with 2 entries and 1-byte
            // references, entry 1 has its key reference at byte 1 and its value reference at byte
            // 3.
            const auto key = object(number(dict->start + qsizetype(i * m_refSize), m_refSize));
            const auto value = object(number(dict->start + qsizetype((dict->count + i) * m_refSize), m_refSize));
            if (!key || !value)
                return malformed(QStringLiteral("bad reference"));
            if ((key->type != kMarkerAscii && key->type != kMarkerUtf16) || value->type != kMarkerData)
                return std::optional<ClipFlavors>{};
            const quint64 keyBytes = key->type == kMarkerUtf16 ? key->count * 2 : key->count;
            if (!fits(key->start, keyBytes) || !fits(value->start, value->count))
                return malformed(QStringLiteral("bad length"));
            // If a key occurs twice, the later value replaces the earlier one.
            flavors.insert(keyText(*key), m_bytes.mid(value->start, qsizetype(value->count)));
        }
        return std::optional<ClipFlavors>{std::move(flavors)};
    }

private:
    struct Object {
        quint8 type = 0;
        quint64 count = 0;
        qsizetype start = 0; // first byte after the marker and its length
    };

    // Big-endian unsigned number; the caller has checked the bounds.
    quint64 number(qsizetype offset, int size) const
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | quint8(m_bytes[offset + i]);
        return value;
    }

    // True when [start, start + length) lies in the object area.
    bool fits(qsizetype start, quint64 length) const
    {
        // The length is compared with the room left instead of adding it to `start`, because that
        // sum could wrap around and pass.
        return start >= 0 && quint64(start) <= m_tableOffset && length <= m_tableOffset - quint64(start);
    }

    // Finds object `ref` through the offset table and reads its marker and count. It does not
    // check that the content fits, since the size of one element depends on the type; read() does
    // that.
    std::optional<Object> object(quint64 ref) const
    {
        if (ref >= m_objectCount)
            return std::nullopt;
        // The product cannot overflow: `ref` is below m_objectCount, and read() has checked that a
        // table of that many entries fits.
        const quint64 offset = number(qsizetype(m_tableOffset + ref * m_offsetSize), m_offsetSize);
        if (offset < quint64(kPlistHeaderSize) || offset >= m_tableOffset)
            return std::nullopt;
        qsizetype position = qsizetype(offset);
        const quint8 marker = quint8(m_bytes[position++]);
        Object result{quint8(marker >> 4), quint64(marker & 0xF), 0};
        // Type 0 holds simple values that have no length after them, so 0xF is no announcement
        // there.
        if (result.count == 0xF && result.type != 0) {
            if (!fits(position, 1))
                return std::nullopt;
            const quint8 lengthMarker = quint8(m_bytes[position++]);
            // The low half is an exponent: marker 11 means 1 << 1, a length stored in 2 bytes.
            // More than 8 would not fit the 64-bit result.
            const int size = 1 << (lengthMarker & 0xF);
            if ((lengthMarker >> 4) != kMarkerInt || size > 8 || !fits(position, quint64(size)))
                return std::nullopt;
            result.count = number(position, size);
            position += size;
        }
        result.start = position;
        return result;
    }

    QString keyText(const Object& key) const
    {
        if (key.type == kMarkerAscii)
            return QString::fromLatin1(m_bytes.constData() + key.start, qsizetype(key.count));
        QString text;
        text.reserve(qsizetype(key.count));
        for (quint64 i = 0; i < key.count; ++i)
            text.append(QChar(char16_t(number(key.start + qsizetype(2 * i), 2))));
        return text;
    }

    const QByteArray& m_bytes;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    // Also the end of the object area, which fits() and object() use as their upper bound.
    quint64 m_tableOffset = 0;
};

} // namespace

const QStringList& preservedPasteboardTypes()
{
    // The platform's plain text types both end up as text/plain here, so
    // the plain text is looked at and stored once.
    static const QStringList types = {PasteboardType::rtf, PasteboardType::html, PasteboardType::plainText};
    return types;
}

const QStringList& richPasteboardTypes()
{
    static const QStringList types = {PasteboardType::rtf, PasteboardType::html};
    return types;
}

std::optional<ClipFlavors> captureClipFormatting(const Pasteboard& pasteboard)
{
    const QStringList available = pasteboard.types();
    if (available.isEmpty())
        return std::nullopt;
    ClipFlavors flavors;
    for (const QString& type : preservedPasteboardTypes()) {
        if (!available.contains(type))
            continue;
        const QByteArray bytes = pasteboard.data(type);
        // A type on offer without data is dropped, so an empty RTF or HTML entry does not count as
        // rich below.
        if (!bytes.isEmpty())
            flavors.insert(type, bytes);
    }
    // Plain text has been collected by now and goes along with a rich type: HTML with plain text
    // returns both, plain text alone returns none.
    for (const QString& rich : richPasteboardTypes()) {
        if (flavors.contains(rich))
            return flavors;
    }
    return std::nullopt;
}

QString clipFormattingFileName(const QUuid& clipID)
{
    return QStringLiteral("flavors_") + clipID.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".bin");
}

QString clipFormattingPath(const QUuid& clipID, const QString& folder)
{
    return QDir(folder).filePath(clipFormattingFileName(clipID));
}

QByteArray encodeFlavors(const ClipFlavors& flavors)
{
    // Objects: the dictionary, then its keys, then its values.
    const quint64 count = quint64(flavors.size());
    // Two flavors make 5 objects: 0 is the dictionary, 1 and 2 are the keys, 3 and 4 the values.
    // The highest reference is 4, so references take 1 byte.
    const quint64 objectCount = 1 + 2 * count;
    const int refSize = bytesNeeded(objectCount - 1);

    QByteArray out(kPlistMagic, kPlistHeaderSize);
    QList<quint64> offsets;
    offsets.append(quint64(out.size()));
    appendMarker(out, kMarkerDict, count);
    // Objects are written in the order of their numbers, so the key references and then the value
    // references are simply 1 up to objectCount - 1.
    for (quint64 i = 1; i < objectCount; ++i)
        appendBigEndian(out, i, refSize);
    for (auto it = flavors.cbegin(); it != flavors.cend(); ++it) {
        offsets.append(quint64(out.size()));
        appendString(out, it.key());
    }
    // Walks the map in the same order as the key loop; that is what pairs the i-th value with the
    // i-th key.
    for (const QByteArray& bytes : flavors) {
        offsets.append(quint64(out.size()));
        appendMarker(out, kMarkerData, quint64(bytes.size()));
        out.append(bytes);
    }

    const quint64 tableOffset = quint64(out.size());
    // The table lies behind all objects, so a width that holds its own offset holds theirs too.
    const int offsetSize = bytesNeeded(tableOffset);
    for (const quint64 offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    // The trailer, in the order read() expects: 6 zero bytes, offset size, reference size, object
    // count, top object 0, table offset.
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, objectCount, 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

Result<std::optional<ClipFlavors>> decodeFlavors(const QByteArray& bytes)
{
    return PlistReader(bytes).read();
}

void saveClipFormatting(const ClipFlavors& flavors, const QUuid& clipID, const QString& folder,
                        SecureStore& secureStore)
{
    // Encryption comes first: if it fails, nothing is written, and a file already kept for this
    // clip stays as it is.
    const Result<QByteArray> sealed = secureStore.encrypt(encodeFlavors(flavors));
    if (!sealed) {
        logError(QStringLiteral("Could not store clip formatting"), sealed.error());
        return;
    }
    const QString path = clipFormattingPath(clipID, folder);
    if (const Status written = writeFileAtomically(path, *sealed, 0600); !written) {
        logError(QStringLiteral("Could not store clip formatting"), written.error());
        return;
    }
    // Already created 0600; this also narrows a file reached through a link.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

std::optional<ClipFlavors> loadClipFormatting(const QUuid& clipID, const QString& folder, SecureStore& secureStore)
{
    const Result<QByteArray> contents = readFileContents(clipFormattingPath(clipID, folder));
    if (!contents) {
        // A clip without kept formatting has no file, so ENOENT is an ordinary answer and is not
        // logged.
        if (contents.error().code != ENOENT)
            logError(QStringLiteral("Could not read clip formatting"), contents.error());
        return std::nullopt;
    }
    QByteArray plain = *contents;
    // Files of older versions hold the property list without the envelope.
    if (SecureStore::isEncrypted(plain)) {
        Result<QByteArray> opened = secureStore.decrypt(plain);
        if (!opened) {
            logError(QStringLiteral("Could not read clip formatting"), opened.error());
            return std::nullopt;
        }
        plain = std::move(opened).value();
    }
    Result<std::optional<ClipFlavors>> decoded = decodeFlavors(plain);
    if (!decoded) {
        logError(QStringLiteral("Could not read clip formatting"), decoded.error());
        return std::nullopt;
    }
    // May still be empty without an error, for a property list of another shape.
    return std::move(decoded).value();
}

void restoreFormattingToPasteboard(const ClipFlavors& flavors, Pasteboard& pasteboard, const QString& text)
{
    QList<PasteboardData> formats;
    for (const QString& type : preservedPasteboardTypes()) {
        // The clip's current text replaces any stored plain text below.
        if (type != PasteboardType::plainText && flavors.contains(type))
            formats.append({type, flavors.value(type)});
    }
    // With neither a rich format nor a stored plain text there is nothing to combine, so the text
    // is written as a simple string.
    if (formats.isEmpty() && !flavors.contains(PasteboardType::plainText)) {
        pasteboard.writeString(text);
        return;
    }
    // Added last, so the rich formats come before the plain text in the list.
    formats.append({QString(PasteboardType::plainText), text.toUtf8()});
    pasteboard.writeData(formats);
}

void removeClipFormatting(const QUuid& clipID, const QString& folder)
{
    QFile::remove(clipFormattingPath(clipID, folder));
}

std::optional<QString> formattingLabel(const ClipFlavors& flavors)
{
    // RTF is asked first, so a clip with both formats is labelled as rich text.
    if (flavors.contains(PasteboardType::rtf))
        return QStringLiteral("Rich Text");
    if (flavors.contains(PasteboardType::html))
        return QStringLiteral("HTML");
    return std::nullopt;
}

// The namespace is spelled out in these forwarding methods because the member hides the free
// function of the same name; without it, this call would find the member again and recurse without
// end.
std::optional<ClipFlavors> ClipFormattingFiles::captureClipFormatting(const Pasteboard& pasteboard)
{
    return pindra::captureClipFormatting(pasteboard);
}

void ClipFormattingFiles::saveClipFormatting(const ClipFlavors& flavors, const QUuid& clipID)
{
    pindra::saveClipFormatting(flavors, clipID, m_folder, m_secureStore);
}

std::optional<QString> ClipFormattingFiles::formattingLabel(const ClipFlavors& flavors) const
{
    return pindra::formattingLabel(flavors);
}

void ClipFormattingFiles::removeClipFormatting(const QUuid& clipID)
{
    pindra::removeClipFormatting(clipID, m_folder);
}

// Returns false before touching the pasteboard when no formats could be loaded.
bool ClipFormattingFiles::restoreClipFormatting(const QUuid& clipID, const QString& text, Pasteboard& pasteboard)
{
    const auto flavors = loadClipFormatting(clipID, m_folder, m_secureStore);
    if (!flavors)
        return false;
    restoreFormattingToPasteboard(*flavors, pasteboard, text);
    return true;
}

} // namespace pindra
