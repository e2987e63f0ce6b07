#include "mcp/OutsideText.h"

#include "content/Graphemes.h"

#include <algorithm>

namespace pindra {

namespace {

bool isLineBreakOrTab(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0x85;
}

} // namespace

QString oneLineOutsideText(const QString& text, qsizetype maxGraphemes)
{
    QString line;
    line.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isLineBreakOrTab(c)) {
            line += u' ';
            continue;
        }
        const auto category = QChar::category(c);
        // The joiner only binds emoji sequences together; it moves nothing.
        const bool hidden = (category == QChar::Other_Control || category == QChar::Other_Format
                             || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
                            && c != 0x200D;
        // A lone surrogate decodes as U+FFFD and is shown as such.
        if (hidden)
            line += QStringLiteral("<U+%1>").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        else
            line += QString::fromUcs4(&c, 1);
    }
    line = line.simplified();
    if (!hasMoreGraphemesThan(line, maxGraphemes))
        return line;
    return leadingGraphemes(line, maxGraphemes) + QChar(0x2026);
}

QString bidiIsolated(const QString& text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

QString quotedOutsideText(const QString& text, qsizetype maxGraphemes)
{
    return QChar(0x201C) + bidiIsolated(oneLineOutsideText(text, maxGraphemes)) + QChar(0x201D);
}

QString quotedClipText(const ClipText& text, qsizetype maxGraphemes)
{
    if (!text.isLong())
        return quotedOutsideText(text.toString(), maxGraphemes);
    // Converting megabytes on the main thread for a line of the card would
    // hold it up for seconds: a generous beginning does, as line breaks and
    // spaces collapse.
    constexpr qsizetype kUnitsRead = 4096;
    QString line = oneLineOutsideText(text.excerpt(std::max(kUnitsRead, 8 * maxGraphemes)), maxGraphemes);
    if (!line.endsWith(QChar(0x2026)))
        line += QChar(0x2026);
    return QChar(0x201C) + bidiIsolated(line) + QChar(0x201D);
}

} // namespace pindra
