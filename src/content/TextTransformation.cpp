/*
 * Turns text into another form, such as a case change, an encoding, reformatted JSON or XML, or
 * sorted lines, and decides which of these to offer for a given text. apply dispatches on the kind
 * to the helpers here and returns no value when the input does not suit it. groups runs some of
 * the same parsers as probes, so a change in what they accept also changes what is offered. JSON
 * and XML are parsed and written anew, so their original layout is not kept.
 */
#include "content/TextTransformation.h"

#include "content/Graphemes.h"
#include "platform/JsonParsing.h"
#include "platform/Utf8.h"

#include "content/TrackingParameters.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pindra {

namespace {

// Letters, marks and numbers of any script.
bool isAlphanumeric(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Cuts at each character that is not a letter, mark or number and drops it, so a row of separators
// yields no empty words. A change of case does not cut: "foo-bar  baz" gives foo, bar and baz,
// while "fooBar" stays one word. It goes by code point because a letter outside the basic plane
// takes two QChars, neither of which is a letter by itself.
QStringList words(const QString& text)
{
    QStringList result;
    QString current;
    for (const char32_t c : text.toUcs4()) {
        if (isAlphanumeric(c)) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            result.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

// Raises the whole first grapheme, so combining marks stay with their letter. The rest is cut by
// the grapheme's original length, because the capital form can be longer, as "ß" becomes "SS".
QString upperFirst(const QString& word, bool lowerRest)
{
    const QStringList characters = graphemes(word);
    if (characters.isEmpty())
        return word;
    const QString rest = word.mid(characters.front().size());
    return characters.front().toUpper() + (lowerRest ? rest.toLower() : rest);
}

// Splits at spaces only, so a tab or line break does not start a new word, and the empty pieces
// between double spaces join back to the same spacing. A piece with a capital after its first
// character is left as it is: "hello iPhone" gives "Hello iPhone".
QString titleCased(const QString& text)
{
    QStringList pieces = text.split(u' ');
    for (QString& piece : pieces) {
        const QStringList characters = graphemes(piece);
        bool innerCapital = false;
        for (qsizetype i = 1; i < characters.size(); ++i)
            innerCapital = innerCapital || isUppercaseLetter(characters[i]);
        if (!innerCapital)
            piece = upperFirst(piece, false);
    }
    return pieces.join(u' ');
}

// Standard Base64 with padding and nothing else: no white space, no
// missing "=".
std::optional<QString> strictBase64Decoded(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'=') {
            ++padding;
            continue;
        }
        const bool inAlphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
                                || c == u'+' || c == u'/';
        // Once an "=" has been seen, any other character ends the attempt, so padding can stand
        // only at the end. What passes is pure ASCII, which makes the toLatin1 below lossless.
        if (!inAlphabet || padding > 0)
            return std::nullopt;
    }
    if (padding > 2)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decodeUtf8Strictly(*decoded);
}

// Serialises a parsed value into m_out by recursion: write dispatches on the type, and writeObject
// and writeArray call it again for their children, one level deeper. A false result passes
// straight up and leaves m_out incomplete, so result is meaningful only after write returned true.
// Output accumulates, so use a new writer for each document.
class JSONWriter {
public:
    explicit JSONWriter(bool pretty)
        : m_pretty(pretty)
    {
    }

    bool write(const rapidjson::Value& value, int depth = 0)
    {
        // Bounds the recursion, and with it the stack it uses. The root counts as depth 0.
        if (depth > json::kMaxDepth)
            return false;
        if (value.IsObject())
            return writeObject(value, depth);
        if (value.IsArray())
            return writeArray(value, depth);
        // The length is passed along because a JSON string may contain a NUL. Further down,
        // integers are tried before doubles so that they keep every digit: a double cannot hold
        // each integer beyond 2^53. The unsigned test catches those above the signed range.
        if (value.IsString())
            writeString(QString::fromUtf8(value.GetString(), value.GetStringLength()));
        else if (value.IsBool())
            m_out += value.GetBool() ? QLatin1String("true") : QLatin1String("false");
        else if (value.IsNull())
            m_out += QLatin1String("null");
        else if (value.IsInt64())
            m_out += QString::number(value.GetInt64());
        else if (value.IsUint64())
            m_out += QString::number(value.GetUint64());
        else
            return writeDouble(value.GetDouble());
        return true;
    }

    const QString& result() const { return m_out; }

private:
    // Does nothing when minifying, so the array and object writers can call it without asking for
    // the mode.
    void newline(int depth)
    {
        if (!m_pretty)
            return;
        m_out += u'\n';
        m_out += QString(depth * 2, u' ');
    }

    // The 1e15 limit keeps the conversion to qint64 in range. Other values get the shortest digits
    // that read back as the same double, so 0.1 stays 0.1. JSON has no notation for infinity or
    // NaN, so these fail the whole write.
    bool writeDouble(double d)
    {
        if (!std::isfinite(d))
            return false;
        // Integral values are written without a fraction, as 1 for 1.0.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            m_out += QString::number(qint64(d));
        else
            m_out += QString::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }

    // JSON requires escapes for the quote, the backslash and control characters below 0x20; the
    // slash is escaped too, which JSON permits. Everything else is copied one UTF-16 unit at a
    // time, so surrogate pairs pass through unchanged.
    void writeString(const QString& text)
    {
        m_out += u'"';
        for (const QChar c : text) {
            switch (c.unicode()) {
            case u'"':
                m_out += QLatin1String("\\\"");
                break;
            case u'\\':
                m_out += QLatin1String("\\\\");
                break;
            case u'/':
                m_out += QLatin1String("\\/");
                break;
            case u'\b':
                m_out += QLatin1String("\\b");
                break;
            case u'\f':
                m_out += QLatin1String("\\f");
                break;
            case u'\n':
                m_out += QLatin1String("\\n");
                break;
            case u'\r':
                m_out += QLatin1String("\\r");
                break;
            case u'\t':
                m_out += QLatin1String("\\t");
                break;
            default:
                if (c.unicode() < 0x20)
                    m_out += QString::asprintf("\\u%04x", c.unicode());
                else
                    m_out += c;
            }
        }
        m_out += u'"';
    }

    bool writeArray(const rapidjson::Value& array, int depth)
    {
        m_out += u'[';
        bool first = true;
        for (const auto& element : array.GetArray()) {
            if (!first)
                m_out += u',';
            first = false;
            newline(depth + 1);
            if (!write(element, depth + 1))
                return false;
        }
        // An empty array skips this break and comes out as [] in both modes.
        if (!first)
            newline(depth);
        m_out += u']';
        return true;
    }

    // `members` holds the keys in order of first appearance and `positions` maps each key to its
    // index there, so a repeated key replaces the value but keeps the earlier place:
    // {"a":1,"b":2,"a":3} minifies to {"a":3,"b":2}. The stored pointers refer into the parsed
    // document, which has to stay unchanged during the call.
    bool writeObject(const rapidjson::Value& object, int depth)
    {
        // A repeated key keeps its last value, as in a dictionary.
        std::vector<std::pair<QString, const rapidjson::Value*>> members;
        QHash<QString, size_t> positions;
        for (const auto& member : object.GetObject()) {
            QString key = QString::fromUtf8(member.name.GetString(), member.name.GetStringLength());
            if (const auto existing = positions.constFind(key); existing != positions.cend()) {
                members[*existing].second = &member.value;
            } else {
                positions.insert(key, members.size());
                members.emplace_back(std::move(key), &member.value);
            }
        }
        // Pretty output orders keys by UTF-16 code unit, so "B" comes before "a". Minified output
        // keeps the order of the input.
        if (m_pretty) {
            std::stable_sort(members.begin(), members.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        m_out += u'{';
        bool first = true;
        for (const auto& [key, value] : members) {
            if (!first)
                m_out += u',';
            first = false;
            newline(depth + 1);
            writeString(key);
            m_out += m_pretty ? QLatin1String(" : ") : QLatin1String(":");
            if (!write(*value, depth + 1))
                return false;
        }
        if (!first)
            newline(depth);
        m_out += u'}';
        return true;
    }

    bool m_pretty;
    QString m_out;
};

std::optional<QString> reformatJSON(const QString& text, bool pretty)
{
    const QByteArray bytes = text.toUtf8();
    rapidjson::Document document;
    // A true result from readDocument is taken as failure. A bare string or number at the top
    // level is refused as well, so text such as 42 does not count as JSON.
    if (json::readDocument(document, bytes) || !(document.IsObject() || document.IsArray()))
        return std::nullopt;
    JSONWriter writer(pretty);
    if (!writer.write(document))
        return std::nullopt;
    return writer.result();
}

// Cuts at any of several line and paragraph separators, sorts by the rules of the default locale
// and joins with "\n", whichever separator stood there before.
QString sortedLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    // The C locale collates by code point and ignores the options, so it
    // gives way to a real collation.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    // With case ignored, "a" and "A" compare equal, and the stable sort keeps them in input order.
    // Numeric mode compares runs of digits by value, so "item 2" comes before "item 10".
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return lines.join(u'\n');
}

} // namespace

// The list is written out by hand, so a new kind has to be added here as well as to the switches
// in title, icon and apply.
const QList<TextTransformation>& TextTransformation::allCases()
{
    static const QList<TextTransformation> cases{
        uppercase,    lowercase,   titleCase, camelCase,         snakeCase,      kebabCase,        base64Encode,
        base64Decode, urlEncode,   urlDecode, removeExtraSpaces, trimWhitespace, removeLineBreaks, jsonPrettify,
        jsonMinify,   xmlPrettify, xmlMinify, sortLines,         reverseText,
    };
    return cases;
}

QString TextTransformation::title() const
{
    switch (m_kind) {
    case uppercase:
        return QStringLiteral("UPPERCASE");
    case lowercase:
        return QStringLiteral("lowercase");
    case titleCase:
        return QStringLiteral("Title Case");
    case camelCase:
        return QStringLiteral("camelCase");
    case snakeCase:
        return QStringLiteral("snake_case");
    case kebabCase:
        return QStringLiteral("kebab-case");
    case base64Encode:
        return QStringLiteral("Base64 Encode");
    case base64Decode:
        return QStringLiteral("Base64 Decode");
    case urlEncode:
        return QStringLiteral("URL Encode");
    case urlDecode:
        return QStringLiteral("URL Decode");
    case removeExtraSpaces:
        return QStringLiteral("Remove Extra Spaces");
    case trimWhitespace:
        return QStringLiteral("Trim Whitespace");
    case removeLineBreaks:
        return QStringLiteral("Remove Line Breaks");
    case jsonPrettify:
        return QStringLiteral("Prettify JSON");
    case jsonMinify:
        return QStringLiteral("Minify JSON");
    case xmlPrettify:
        return QStringLiteral("Prettify XML");
    case xmlMinify:
        return QStringLiteral("Minify XML");
    case sortLines:
        return QStringLiteral("Sort Lines");
    case reverseText:
        return QStringLiteral("Reverse Text");
    }
    return {};
}

QString TextTransformation::icon() const
{
    switch (m_kind) {
    case uppercase:
    case lowercase:
    case titleCase:
        return QStringLiteral("textformat");
    case camelCase:
    case snakeCase:
    case kebabCase:
        return QStringLiteral("text.cursor");
    case base64Encode:
    case base64Decode:
        return QStringLiteral("lock.shield");
    case urlEncode:
    case urlDecode:
        return QStringLiteral("link");
    case removeExtraSpaces:
    case trimWhitespace:
        return QStringLiteral("space");
    case removeLineBreaks:
        return QStringLiteral("arrow.down.to.line");
    case jsonPrettify:
        return QStringLiteral("curlybraces");
    case jsonMinify:
        return QStringLiteral("arrow.right.to.line.compact");
    case xmlPrettify:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case xmlMinify:
        return QStringLiteral("arrow.right.to.line.compact");
    case sortLines:
        return QStringLiteral("arrow.up.arrow.down");
    case reverseText:
        return QStringLiteral("arrow.left.arrow.right");
    }
    return {};
}

std::optional<QString> TextTransformation::apply(const QString& text) const
{
    switch (m_kind) {
    case uppercase:
        return text.toUpper();
    case lowercase:
        return text.toLower();
    case titleCase:
        return titleCased(text);
    case camelCase: {
        const QStringList list = words(text);
        // front below needs at least one word, so text without letters, marks or numbers gives no
        // result. "hello BIG world" becomes "helloBigWorld".
        if (list.isEmpty())
            return std::nullopt;
        QString result = list.front().toLower();
        for (qsizetype i = 1; i < list.size(); ++i)
            result += upperFirst(list[i], true);
        return result;
    }
    case snakeCase:
        // Joining comes before lower-casing, and text without words gives an empty string. "Hello,
        // World" becomes "hello_world".
        return words(text).join(u'_').toLower();
    case kebabCase:
        return words(text).join(u'-').toLower();
    case base64Encode:
        return QString::fromLatin1(text.toUtf8().toBase64());
    case base64Decode:
        return strictBase64Decoded(text);
    case urlEncode:
        // Leaves ASCII letters, digits and "-", ".", "_", "~" alone and encodes every other UTF-8
        // byte. A slash becomes %2F, so this suits one component of a URL, not a whole address.
        return QString::fromLatin1(text.toUtf8().toPercentEncoding());
    case urlDecode:
        return percentDecoded(text);
    case removeExtraSpaces: {
        // ICU's \s: [\t\n\f\r\p{Z}].
        static const QRegularExpression runs(QStringLiteral("[\\t\\n\\f\\r\\p{Z}]+"));
        // replace edits in place, hence the copy. Each run, line breaks included, shrinks to one
        // space; at the ends of the text one space remains.
        return QString(text).replace(runs, QStringLiteral(" "));
    }
    case trimWhitespace:
        return text.trimmed();
    case removeLineBreaks:
        // Replaces one for one, so an empty line between two others leaves two spaces.
        return QString(text).replace(u'\n', u' ');
    case jsonPrettify:
        return reformatJSON(text, true);
    case jsonMinify:
        return reformatJSON(text, false);
    case xmlPrettify:
        return formatXML(text, XMLWriterOptions::prettyPrint);
    case xmlMinify:
        return formatXML(text, XMLWriterOptions::none);
    case sortLines:
        return sortedLines(text);
    case reverseText: {
        // Works by grapheme, because reversing single QChars would tear surrogate pairs apart and
        // move combining marks to the wrong letter.
        QStringList characters = graphemes(text);
        std::reverse(characters.begin(), characters.end());
        return characters.join(QString());
    }
    }
    return std::nullopt;
}

// Feeds the reader's tokens one by one into a writer, which lays them out afresh. The XML
// declaration is built separately and put in front at the end. Any refusal or parse error discards
// what was written, so the caller gets a whole document or nothing.
std::optional<QString> formatXML(const QString& text, XMLWriterOptions options)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'<'))
        return std::nullopt;
    const bool hadDeclaration = trimmed.startsWith(QLatin1String("<?xml"));

    QXmlStreamReader reader(trimmed);
    // Prefixes and xmlns attributes are copied as written.
    reader.setNamespaceProcessing(false);
    QString declaration;
    QString written;
    QXmlStreamWriter writer(&written);
    writer.setAutoFormatting(options == XMLWriterOptions::prettyPrint);
    writer.setAutoFormattingIndent(4);

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            // The writer's own declaration drops the encoding; this keeps it.
            if (hadDeclaration) {
                declaration = QStringLiteral("<?xml version=\"%1\"")
                                  .arg(reader.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                          : reader.documentVersion().toString());
                if (!reader.documentEncoding().isEmpty())
                    declaration += QStringLiteral(" encoding=\"%1\"").arg(reader.documentEncoding());
                if (reader.isStandaloneDocument())
                    declaration += QStringLiteral(" standalone=\"yes\"");
                declaration += QStringLiteral("?>");
            }
            break;
        case QXmlStreamReader::DTD:
            // Entity declarations are where external resources and expansion
            // bombs come from; such documents are not reformatted.
            if (!reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty()
                || reader.text().contains(QLatin1String("<!ENTITY")))
                return std::nullopt;
            writer.writeDTD(reader.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            // The reader reports this token for an entity it could not resolve, so there is no
            // value to copy.
            return std::nullopt;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            // If nothing was written since the start tag, the writer closes that tag in place:
            // <a></a> comes out as <a/>.
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // Text of white space alone is dropped in both modes, since old indentation would
            // otherwise mix with the new or survive minifying. In <a> <b/></a> the blank before b
            // disappears. CDATA is tested first, so white space inside it is kept.
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else if (!reader.isWhitespace())
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        // A parse error also ends the loop, and the hasError check after it rejects the document.
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::NoToken:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    // Auto-formatting puts line breaks around the root; they are no content.
    written = written.trimmed();
    if (hadDeclaration)
        return declaration + (options == XMLWriterOptions::prettyPrint ? QStringLiteral("\n") : QString()) + written;
    return written;
}

// Builds the groups in a fixed order and leaves out those that do not apply; text of white space
// alone gets none. The tests look at the trimmed text, and only alreadyTrimmed compares it with
// the original.
QList<TextTransformationGroup> TextTransformationGroup::groups(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};

    // Probes by running the transformation and discarding its output. Minifying fails on the same
    // input as prettifying, so one probe serves both.
    const bool json = TextTransformation(TextTransformation::jsonPrettify).apply(trimmed).has_value();
    // Accepted JSON starts with a brace or bracket and XML with "<", so text that passed as JSON
    // needs no XML parse.
    const bool xml = !json && formatXML(trimmed, XMLWriterOptions::none).has_value();
    // Many short words have the alphabet and length of Base64, so fewer than eight characters are
    // not considered. The size tests come first and spare most text the decoding.
    const bool base64 = trimmed.size() >= 8 && trimmed.size() % 4 == 0 && strictBase64Decoded(trimmed).has_value();
    // value_or makes a failed decoding compare equal to the input, so this holds only if decoding
    // succeeds and changes something.
    const bool percent = trimmed.contains(u'%') && percentDecoded(trimmed).value_or(trimmed) != trimmed;
    const bool newline = trimmed.contains(u'\n');
    const bool doubleSpace = trimmed.contains(QLatin1String("  "));
    const bool alreadyTrimmed = trimmed == text;
    const bool space = trimmed.contains(u' ');
    bool letter = false;
    for (const char32_t c : trimmed.toUcs4())
        letter = letter || QChar::isLetter(c);

    QList<TextTransformationGroup> result;
    if (json)
        result.append({QStringLiteral("JSON"), {TextTransformation::jsonPrettify, TextTransformation::jsonMinify}});
    if (xml)
        result.append({QStringLiteral("XML"), {TextTransformation::xmlPrettify, TextTransformation::xmlMinify}});
    if (letter) {
        TextTransformationGroup caseGroup{
            QStringLiteral("Case"),
            {TextTransformation::uppercase, TextTransformation::lowercase, TextTransformation::titleCase}};
        // The identifier styles are offered only for text without a space or line break inside.
        if (!space && !newline) {
            caseGroup.transformations.append(
                {TextTransformation::camelCase, TextTransformation::snakeCase, TextTransformation::kebabCase});
        }
        result.append(caseGroup);
    }
    TextTransformationGroup encoding{QStringLiteral("Encoding"),
                                     {TextTransformation::base64Encode, TextTransformation::urlEncode}};
    // At most one decoder goes in front of the two encoders: "%" is outside the Base64 alphabet,
    // so `base64` and `percent` cannot both hold.
    if (base64)
        encoding.transformations.prepend(TextTransformation::base64Decode);
    if (percent)
        encoding.transformations.prepend(TextTransformation::urlDecode);
    result.append(encoding);

    TextTransformationGroup formatting{QStringLiteral("Formatting"), {}};
    if (doubleSpace)
        formatting.transformations.append(TextTransformation::removeExtraSpaces);
    if (!alreadyTrimmed)
        formatting.transformations.append(TextTransformation::trimWhitespace);
    if (newline)
        formatting.transformations.append({TextTransformation::removeLineBreaks, TextTransformation::sortLines});
    // This group starts empty and may stay so, for example for a single trimmed word, and is then
    // left out.
    if (!formatting.transformations.isEmpty())
        result.append(formatting);

    result.append({QStringLiteral("Utilities"), {TextTransformation::reverseText}});
    return result;
}

} // namespace pindra
