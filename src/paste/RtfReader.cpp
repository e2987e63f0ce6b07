/*
 * Turns RTF bytes into styled paragraphs in one forward pass. An opening brace saves the character
 * state and its closing brace restores it; control words change that state or add characters.
 * Plain bytes and hex escapes gather in m_pendingBytes and are decoded on flushing, with the font,
 * code page and style then in force, so a flush has to come before any of those change. The
 * state's destination sends decoded text to the paragraph, a font name or a field instruction, or
 * drops it. Fonts are looked up as text is added, so the font table must precede the text using
 * it.
 */
#include "paste/RichTextReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <array>
#include <cctype>
#include <utility>

namespace pindra {

namespace {

// Windows-1252's letters in 0x80..0x9F, where it differs from Latin-1.
constexpr std::array<char16_t, 32> kCp1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives exactly one character for each byte, whatever its value, which is why decode() can fall
// back on it. 0x80 takes entry 0 of the table, U+20AC, while 0xE9 is outside the table's range and
// becomes U+00E9 directly.
QString decodeCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and miss
        // the range test.
        const auto byte = quint8(c);
        out += (byte >= 0x80 && byte < 0xA0) ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
    }
    return out;
}

// Monospace ends up in the runs; symbol changes how flushBytes() turns bytes into characters. The
// defaults also stand for a font number the table doesn't list.
struct FontInfo {
    bool monospace = false;
    bool symbol = false;
};

// Character state, saved and restored with each group.
struct State {
    double pointSize = kDefaultPointSize;
    bool bold = false;
    bool italic = false;
    // -1 matches no entry in m_fonts, since finishFontEntry() stores no negative numbers.
    int font = -1;
    int unicodeSkip = 1;
    std::optional<QString> link;
    // What the group's text is for.
    enum class Destination { text, skip, fontTable, fieldInstruction } destination = Destination::text;
};

// Good for one document: parse() starts from the fields' initial values and never resets them.
class RtfParser {
public:
    explicit RtfParser(const QByteArray& data)
        : m_data(data)
    {
    }

    // Only the opening decides between none and a result. Data that ends inside a group still
    // gives the text read up to there, because the end of the loop flushes what is pending.
    std::optional<StyledText> parse()
    {
        if (!m_data.trimmed().startsWith("{\\rtf"))
            return std::nullopt;
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos];
            if (c == '{') {
                // Bytes read so far belong to the outer group and must be decoded before its state
                // is saved.
                flushBytes();
                ++m_pos;
                // Deeper groups save no state of their own: their text reads
                // on in the enclosing group's style.
                if (m_stack.size() < kMaxGroupDepth)
                    m_stack.append(m_state);
                else
                    ++m_flatGroups;
                continue;
            }
            if (c == '}') {
                flushBytes();
                ++m_pos;
                // The innermost groups close first, so the uncounted ones beyond the limit go
                // before any saved state is taken back. With 258 groups open, 256 states are saved
                // and the first two closing braces only count down.
                if (m_flatGroups > 0) {
                    --m_flatGroups;
                    continue;
                }
                endGroup();
                if (m_stack.isEmpty())
                    break; // end of the document
                continue;
            }
            if (c == '\\') {
                readControl();
                continue;
            }
            ++m_pos;
            // Raw line ends only wrap the RTF source. They are passed over before the skip count
            // is looked at, so they don't use up a fallback character.
            if (c == '\r' || c == '\n')
                continue;
            if (m_skipChars > 0) {
                --m_skipChars;
                continue;
            }
            // Bytes wait here instead of being decoded singly, since one character may span
            // several: in UTF-8, \'c3\'a9 gives é only when both are decoded together.
            m_pendingBytes.append(c);
        }
        flushBytes();
        finishParagraph(false);
        return m_text;
    }

private:
    // Finishes what the closing group was collecting, then restores the outer state. The order
    // matters: the font name and field instruction are judged by the inner destination, which the
    // restore overwrites.
    void endGroup()
    {
        const State inner = m_state;
        // Groups nested in a field instruction inherit its destination. The instruction is
        // complete only when the state outside has another one, so {\fldinst {HYPERLINK "x"}} is
        // matched at the second closing brace, not the first.
        const bool leavesDestination = m_stack.isEmpty() || m_stack.last().destination != inner.destination;
        if (inner.destination == State::Destination::fontTable && !m_fontName.isEmpty())
            finishFontEntry();
        if (inner.destination == State::Destination::fieldInstruction && leavesDestination) {
            // HYPERLINK "address" [switches]: the result that follows links there.
            static const QRegularExpression hyperlink(QStringLiteral("HYPERLINK\\s+(?:\\\\\\w\\s+)*\"([^\"]*)\""));
            const QRegularExpressionMatch match = hyperlink.match(m_fieldInstruction);
            m_fieldLink = match.hasMatch() && !match.captured(1).isEmpty() ? std::optional(match.captured(1))
                                                                           : std::nullopt;
            m_fieldInstruction.clear();
        }
        if (!m_stack.isEmpty())
            m_state = m_stack.takeLast();
        // A field's link ends with the field's own group.
        if (m_stack.size() < m_fieldDepth) {
            m_fieldDepth = -1;
            m_fieldLink.reset();
        }
    }

    // Reads a backslash and what belongs to it: either one symbol, or a run of letters with an
    // optional signed number. \fs24 becomes the word "fs" with 24, and \b0 becomes "b" with 0.
    void readControl()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_data.size())
            return;
        const char c = m_data[m_pos];
        if (!std::isalpha(quint8(c))) {
            ++m_pos;
            readSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && std::isalpha(quint8(m_data[m_pos])))
            ++m_pos;
        const QByteArray word = m_data.mid(start, m_pos - start);
        std::optional<int> parameter;
        if (m_pos < m_data.size() && (m_data[m_pos] == '-' || std::isdigit(quint8(m_data[m_pos])))) {
            const qsizetype numberStart = m_pos;
            ++m_pos;
            while (m_pos < m_data.size() && std::isdigit(quint8(m_data[m_pos])))
                ++m_pos;
            // toInt() gives 0 for a number too large for int or a minus without digits.
            parameter = m_data.mid(numberStart, m_pos - numberStart).toInt();
        }
        // One space ends the control word and is not text; a second one is.
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos;
        controlWord(word, parameter);
    }

    void readSymbol(char c)
    {
        switch (c) {
        case '\'': {
            const bool ok = m_pos + 2 <= m_data.size();
            const int value = ok ? m_data.mid(m_pos, 2).toInt(nullptr, 16) : 0;
            m_pos += ok ? 2 : 0;
            if (m_skipChars > 0) {
                --m_skipChars;
                return;
            }
            m_pendingBytes.append(char(value));
            return;
        }
        case '*':
            // Holds for the next control word only, which takes and clears the flag in
            // controlWord().
            m_ignorableDestination = true;
            return;
        case '~':
            appendText(QStringLiteral("\u00A0"));
            return;
        case '_':
            appendText(QStringLiteral("\u2011"));
            return;
        case '-':
            return; // optional hyphen
        case '\\':
        case '{':
        case '}':
            // An escaped backslash or brace is plain text, so it joins the bytes around it instead
            // of breaking them up.
            m_pendingBytes.append(c);
            return;
        case '\r':
        case '\n':
            // A backslash before a line end means the same as \par.
            flushBytes();
            finishParagraph(true);
            return;
        default:
            return;
        }
    }

    // Applies one control word. The words that choose a destination come first, so they work in
    // whatever destination is current; inside the font table, the remaining words go to
    // fontTableWord() and leave the text style alone.
    void controlWord(const QByteArray& word, std::optional<int> parameter)
    {
        flushBytes();
        const bool ignorable = std::exchange(m_ignorableDestination, false);
        // A toggle without a number means on: \b gives 1 and turns bold on, \b0 turns it off.
        const int value = parameter.value_or(1);
        using D = State::Destination;

        static const QSet<QByteArray> skipped{"colortbl",         "stylesheet", "info",      "pict",
                                              "object",           "header",     "headerl",   "headerr",
                                              "headerf",          "footer",     "footerl",   "footerr",
                                              "footerf",          "footnote",   "listtable", "listoverridetable",
                                              "rsidtbl",          "xmlnstbl",   "themedata", "colorschememapping",
                                              "latentstyles",     "datastore",  "generator", "mmathPr",
                                              "shppict",          "nonshppict", "bkmkstart", "bkmkend",
                                              "expandedcolortbl", "filetbl",    "revtbl",    "pgdsctbl",
                                              "annotation",       "atnid",      "atnauthor", "fldtype",
                                              "datafield",        "template",   "userprops", "docvar"};
        // Must come before everything else that could read on, and stops at the end of the data if
        // the stated length runs past it.
        if (word == "bin") {
            // Raw bytes follow; they may hold braces and backslashes.
            m_pos = std::min(m_data.size(), m_pos + qsizetype(std::max(0, parameter.value_or(0))));
            return;
        }
        if (word == "fonttbl") {
            flushBytes();
            m_state.destination = D::fontTable;
            return;
        }
        // Usually written as \*\fldinst, so it has to be handled before the test that skips marked
        // destinations.
        if (word == "fldinst") {
            flushBytes();
            m_state.destination = D::fieldInstruction;
            m_fieldInstruction.clear();
            return;
        }
        if (word == "field") {
            flushBytes();
            // The field's own brace has already been counted, so this is the depth at which the
            // field is still open.
            m_fieldDepth = int(m_stack.size());
            m_fieldLink.reset();
            return;
        }
        if (word == "fldrslt") {
            flushBytes();
            if (m_fieldLink)
                m_state.link = m_fieldLink;
            return;
        }
        // An unknown word after \* starts a group that readers may ignore. List markers are the
        // exception, as their text is wanted. Nested groups inherit the skipping until the closing
        // brace restores the outer state.
        if (skipped.contains(word) || (ignorable && word != "pntext" && word != "listtext")) {
            flushBytes();
            m_state.destination = D::skip;
            return;
        }
        if (m_state.destination == D::fontTable) {
            fontTableWord(word, value);
            return;
        }

        // A table row becomes one paragraph, with a tab after each cell.
        if (word == "par" || word == "sect" || word == "page" || word == "row") {
            flushBytes();
            finishParagraph(true);
        } else if (word == "line") {
            appendText(QString(QChar::LineSeparator));
        } else if (word == "tab" || word == "cell") {
            appendText(QStringLiteral("\t"));
        } else if (word == "b") {
            flushBytes();
            m_state.bold = value != 0;
        } else if (word == "i") {
            flushBytes();
            m_state.italic = value != 0;
        } else if (word == "fs") {
            flushBytes();
            // Sizes are in half points, so \fs24 is 12 points. Zero and negative sizes are
            // ignored, which keeps the size positive and hasFont() true.
            if (value > 0)
                m_state.pointSize = value / 2.0;
        } else if (word == "f") {
            flushBytes();
            m_state.font = value;
        } else if (word == "plain") {
            // Resets the look only; link, destination and fallback count stay.
            flushBytes();
            m_state.bold = false;
            m_state.italic = false;
            m_state.pointSize = kDefaultPointSize;
            m_state.font = m_defaultFont;
        } else if (word == "deff") {
            m_defaultFont = value;
            m_state.font = value;
        } else if (word == "ansicpg") {
            m_codePage = value;
        } else if (word == "mac") {
            m_codePage = 10000;
        } else if (word == "uc") {
            m_state.unicodeSkip = std::max(0, value);
        } else if (word == "u") {
            // The number is a signed 16-bit value: -3913 stands for 61623, or U+F0B7. A character
            // beyond U+FFFF comes as two such words, whose halves meet again in the text.
            appendText(QString(QChar(char16_t(value < 0 ? value + 65536 : value))));
            m_skipChars = m_state.unicodeSkip;
        } else if (word == "emdash") {
            appendText(QStringLiteral("\u2014"));
        } else if (word == "endash") {
            appendText(QStringLiteral("\u2013"));
        } else if (word == "bullet") {
            appendText(QStringLiteral("\u2022"));
        } else if (word == "lquote") {
            appendText(QStringLiteral("\u2018"));
        } else if (word == "rquote") {
            appendText(QStringLiteral("\u2019"));
        } else if (word == "ldblquote") {
            appendText(QStringLiteral("\u201C"));
        } else if (word == "rdblquote") {
            appendText(QStringLiteral("\u201D"));
        } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
            appendText(QStringLiteral(" "));
        }
        // Every other word changes nothing this reader keeps.
    }

    // Gathers hints for the entry being read; they are stored once its name is finished.
    void fontTableWord(const QByteArray& word, int value)
    {
        if (word == "f") {
            // An entry without a closing semicolon is stored here, before m_fontIndex moves on to
            // the next font.
            if (!m_fontName.isEmpty())
                finishFontEntry();
            m_fontIndex = value;
            m_fontEntry = FontInfo{};
        } else if (word == "fmodern") {
            m_fontEntry.monospace = true;
        } else if (word == "fprq") {
            if (value == 1)
                m_fontEntry.monospace = true;
        } else if (word == "ftech" || word == "fcharset") {
            if (word == "fcharset" && value == 2)
                m_fontEntry.symbol = true;
        }
    }

    // Stores the entry under the current number and clears the name, so the group's end doesn't
    // store it again. A fixed-pitch name is enough, even when the table gave no such hint.
    void finishFontEntry()
    {
        QString name = m_fontName.trimmed();
        if (name.endsWith(QLatin1Char(';')))
            name.chop(1);
        name = name.trimmed();
        if (isMonospaceFamily(name))
            m_fontEntry.monospace = true;
        if (name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            m_fontEntry.symbol = true;
        if (m_fontIndex >= 0)
            m_fonts.insert(m_fontIndex, m_fontEntry);
        m_fontName.clear();
        m_fontEntry = FontInfo{};
    }

    // Falls back to Windows-1252 when the code page has no decoder or the bytes don't fit it, so
    // text is kept even if some letters come out wrong.
    QString decode(const QByteArray& bytes) const
    {
        if (m_codePage == 1252 || m_codePage == 0)
            return decodeCp1252(bytes);
        if (m_codePage == 65001)
            return QString::fromUtf8(bytes);
        QStringDecoder decoder(m_codePage == 10000 ? "macintosh"
                                                   : QByteArray("windows-") + QByteArray::number(m_codePage));
        if (decoder.isValid()) {
            const QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
        return decodeCp1252(bytes);
    }

    // Decodes the waiting bytes under the current state, and so must run before that state
    // changes. The buffer is emptied first.
    void flushBytes()
    {
        if (m_pendingBytes.isEmpty())
            return;
        const QByteArray bytes = std::exchange(m_pendingBytes, {});
        const FontInfo font = m_fonts.value(m_state.font);
        QString text;
        if (font.symbol && m_state.destination == State::Destination::text) {
            // Word's list bullets are the Symbol font's 0xB7.
            for (const char c : bytes)
                text += quint8(c) == 0xB7 ? QChar(0x2022) : QChar(quint8(c));
        } else {
            text = decode(bytes);
        }
        appendDecoded(text);
    }

    void appendText(const QString& text)
    {
        // Keeps the order: bytes read earlier go in ahead of this text.
        flushBytes();
        appendDecoded(text);
    }

    void appendDecoded(const QString& text)
    {
        switch (m_state.destination) {
        case State::Destination::skip:
            return;
        case State::Destination::fontTable:
            m_fontName += text;
            if (text.contains(QLatin1Char(';')))
                finishFontEntry();
            return;
        case State::Destination::fieldInstruction:
            m_fieldInstruction += text;
            return;
        case State::Destination::text:
            break;
        }
        const FontInfo font = m_fonts.value(m_state.font);
        StyledRun run{text, m_state.pointSize, m_state.bold, m_state.italic, font.monospace, m_state.link};
        QList<StyledRun>& runs = m_paragraph.runs;
        if (!runs.isEmpty()) {
            StyledRun& last = runs.last();
            // Giving the copy the last run's text makes the comparison cover every other field,
            // including ones added to StyledRun later. Equal looks extend the last run, so "a", a
            // dash and "b" stay one run.
            StyledRun probe = run;
            probe.text = last.text;
            if (probe == last) {
                last.text += text;
                return;
            }
        }
        runs.append(run);
    }

    // An explicit break keeps empty paragraphs as blank lines: a\par\par b gives "a", "" and "b".
    // The end of the document adds one only if text is waiting, so a final \par leaves no extra.
    void finishParagraph(bool explicitBreak)
    {
        if (explicitBreak || !m_paragraph.runs.isEmpty())
            m_text.paragraphs.append(std::exchange(m_paragraph, {}));
    }

    static constexpr qsizetype kMaxGroupDepth = 256;

    const QByteArray m_data;
    qsizetype m_pos = 0;
    qsizetype m_flatGroups = 0; // open groups beyond kMaxGroupDepth
    State m_state;
    // Its size is the group depth that m_fieldDepth is compared with.
    QList<State> m_stack;
    bool m_ignorableDestination = false;
    int m_skipChars = 0;
    QByteArray m_pendingBytes;
    int m_codePage = 1252;
    int m_defaultFont = -1;
    QHash<int, FontInfo> m_fonts;
    int m_fontIndex = -1;
    FontInfo m_fontEntry;
    // Not empty while an entry still has to be stored.
    QString m_fontName;
    QString m_fieldInstruction;
    // Set when the instruction group closes, and copied into the state by \fldrslt.
    std::optional<QString> m_fieldLink;
    int m_fieldDepth = -1;
    StyledParagraph m_paragraph;
    StyledText m_text;
};

} // namespace

std::optional<StyledText> styledTextFromRTF(const QByteArray& rtf)
{
    return RtfParser(rtf).parse();
}

} // namespace pindra
