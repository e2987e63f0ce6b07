/*
 * Turns the rich formats of a clip into Markdown by way of StyledText. HTML or RTF is first read
 * into paragraphs of runs, then the size that covers the most text is taken as the body size,
 * since headings are recognised only in relation to it. Each paragraph is then converted on its
 * own: a list marker is split off, a heading level is chosen, and the remaining runs are wrapped
 * in their marks. No state is kept between calls.
 */
#include "paste/Markdown.h"

#include "paste/RichTextReader.h"
#include "platform/Pasteboard.h"
#include "platform/Text.h"

#include <QMap>
#include <QRegularExpression>

namespace pindra {

namespace {

// The size most of the text is in; ties go to the smaller size, so a
// heading as long as its body is still a heading.
double bodySize(const StyledText& text)
{
    QMap<double, qsizetype> lengths;
    for (const StyledParagraph& paragraph : text.paragraphs) {
        for (const StyledRun& run : paragraph.runs) {
            if (run.hasFont())
                lengths[run.pointSize] += run.text.size();
        }
    }
    double best = 0;
    qsizetype bestLength = -1;
    // QMap iterates from the smallest size up, and the strict comparison lets a later, larger size
    // win only with more text. Without any run that has a font the result is 0, which turns
    // headings off in convertParagraph.
    for (auto it = lengths.cbegin(); it != lengths.cend(); ++it) {
        if (it.value() > bestLength) {
            best = it.key();
            bestLength = it.value();
        }
    }
    return best;
}

// True for an empty text too. Other white space, such as a no-break space, counts as content.
bool isBlankOfSpacesAndTabs(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

// The runs after the first `skip` UTF-16 units.
QList<StyledRun> dropLeading(const QList<StyledRun>& runs, qsizetype skip)
{
    QList<StyledRun> rest;
    for (const StyledRun& run : runs) {
        // A run that lies wholly within the skipped part goes, and so does an empty run once
        // nothing is left to skip. With skip 3, a marker run "\t•\t" is dropped and the next run
        // is kept whole.
        if (skip >= run.text.size()) {
            skip -= run.text.size();
            continue;
        }
        StyledRun kept = run;
        kept.text = run.text.mid(skip);
        skip = 0;
        rest.append(kept);
    }
    return rest;
}

QString convertRun(const StyledRun& run, bool inHeading)
{
    const QString& text = run.text;
    if (text.isEmpty())
        return {};
    // White space at the edges stays outside the marks, because Markdown does not read "** word
    // **" as bold: a bold " word " becomes " **word** ".
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    if (first == text.size())
        return text;
    qsizetype last = text.size();
    while (last > first && text[last - 1].isSpace())
        --last;
    const QString core = text.mid(first, last - first);

    // A heading is marked by its "#" signs, so bold is left out there, while italic and code still
    // apply. Code comes before both, as marks inside a code span would show literally.
    const bool bold = run.hasFont() && run.bold && !inHeading;
    const bool italic = run.hasFont() && run.italic;
    const bool code = run.hasFont() && run.monospace;
    QString marked;
    if (code)
        marked = QLatin1Char('`') + core + QLatin1Char('`');
    else if (bold && italic)
        marked = QLatin1String("***") + core + QLatin1String("***");
    else if (bold)
        marked = QLatin1String("**") + core + QLatin1String("**");
    else if (italic)
        marked = QLatin1Char('*') + core + QLatin1Char('*');
    else
        marked = core;
    // The link goes around the finished marks, giving "[**word**](target)".
    if (run.link && !run.link->isEmpty())
        marked = QLatin1Char('[') + marked + QLatin1String("](") + *run.link + QLatin1Char(')');
    return text.left(first) + marked + text.mid(last);
}

QString convertParagraph(const StyledParagraph& paragraph, double body)
{
    const QString text = paragraph.text();
    if (isBlankOfSpacesAndTabs(text))
        return {};

    static const QRegularExpression listItem(QStringLiteral("^\\t*([\u2022\u25E6\u25AA\u2023\u2013-]|\\d+[.)])\\t"));
    QString prefix;
    qsizetype skip = 0;
    if (const QRegularExpressionMatch match = listItem.match(text); match.hasMatch()) {
        const QString marker = trimmedSpacesAndTabs(match.captured(1));
        qsizetype tabs = 0;
        while (tabs < match.capturedLength() && text[tabs] == QLatin1Char('\t'))
            ++tabs;
        // The first tab is the outermost list level and gets no indent; each further one adds two
        // spaces, so "\t\t•\t" becomes "  - ". Numbers keep their marker, as in "3. ".
        const QString indent(std::max<qsizetype>(0, tabs - 1) * 2, QLatin1Char(' '));
        const QString bullet = !marker.isEmpty() && marker[0].isDigit() ? marker + QLatin1Char(' ')
                                                                        : QStringLiteral("- ");
        prefix = indent + bullet;
        skip = match.capturedLength();
    }

    const QList<StyledRun> rest = dropLeading(paragraph.runs, skip);
    if (rest.isEmpty())
        return prefix;

    int level = 0;
    // Only the first remaining run decides, and list items are never headings. With a body of 10,
    // a lead of 16 gives level 1, 13 gives level 2, and 12 gives level 3 only when bold.
    if (prefix.isEmpty() && body > 0 && rest.first().hasFont()) {
        const StyledRun& lead = rest.first();
        const double ratio = lead.pointSize / body;
        if (ratio >= 1.6)
            level = 1;
        else if (ratio >= 1.3)
            level = 2;
        else if (ratio >= 1.12 && lead.bold)
            level = 3;
    }

    QString line;
    for (const StyledRun& run : rest)
        line += convertRun(run, level > 0);
    // Two spaces before a newline are Markdown's hard break; a bare newline would be read as a
    // space.
    line.replace(QChar::LineSeparator, QStringLiteral("  \n"));

    if (level == 0)
        return prefix + line;
    return QString(level, QLatin1Char('#')) + QLatin1Char(' ') + trimmedSpacesAndTabs(line);
}

} // namespace

std::optional<StyledText> styledTextFromFlavors(const ClipFlavors& flavors)
{
    if (const auto html = flavors.constFind(QString(PasteboardType::html)); html != flavors.cend()) {
        // HTML beyond the reader's size or nesting bounds gives no text, so RTF then gets its
        // turn.
        if (auto text = styledTextFromHTML(*html))
            return text;
    }
    if (const auto rtf = flavors.constFind(QString(PasteboardType::rtf)); rtf != flavors.cend()) {
        if (auto text = styledTextFromRTF(*rtf))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> markdownFromFlavors(const ClipFlavors& flavors)
{
    const std::optional<StyledText> text = styledTextFromFlavors(flavors);
    if (!text)
        return std::nullopt;
    QString markdown = markdownFromStyledText(*text);
    if (markdown.trimmed().isEmpty())
        return std::nullopt;
    return markdown;
}

QString markdownFromStyledText(const StyledText& text)
{
    const double body = bodySize(text);
    QStringList lines;
    for (const StyledParagraph& paragraph : text.paragraphs) {
        QString line = convertParagraph(paragraph, body);
        // Several blank paragraphs in a row leave a single empty line.
        if (line.isEmpty() && !lines.isEmpty() && lines.last().isEmpty())
            continue;
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace pindra
