#include "paste/RichTextReader.h"

#include <QFont>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <QVariant>

#include <array>

namespace pindra {

namespace {

// A document that loads nothing: clipboard HTML is someone else's, and a
// style sheet or image it names could read local files or reach a server.
class SealedDocument final : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The sizes of HTML's relative steps (<h1> is +3, <small> -1), as factors
// of the body size.
double sizeForAdjustment(int adjustment)
{
    static constexpr std::array<double, 7> factors{0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
    const int index = std::clamp(adjustment + 2, 0, int(factors.size()) - 1);
    return factors[size_t(index)] * kDefaultPointSize;
}

double pointSizeOf(const QTextCharFormat& format)
{
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        return format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    if (format.hasProperty(QTextFormat::FontSizeAdjustment))
        return sizeForAdjustment(format.intProperty(QTextFormat::FontSizeAdjustment));
    return kDefaultPointSize;
}

bool isMonospace(const QTextCharFormat& format)
{
    if (format.fontFixedPitch())
        return true;
    const QStringList families = format.fontFamilies().toStringList();
    for (const QString& family : families) {
        if (isMonospaceFamily(family))
            return true;
    }
    return false;
}

// The marker a list item is written with: "•", "◦", "▪" or "3." behind as
// many tabs as the list is deep, and a tab.
QString listMarker(const QTextBlock& block, const QTextList& list)
{
    const QTextListFormat format = list.format();
    QString marker;
    switch (format.style()) {
    case QTextListFormat::ListDisc:
        marker = QStringLiteral("\u2022");
        break;
    case QTextListFormat::ListCircle:
        marker = QStringLiteral("\u25E6");
        break;
    case QTextListFormat::ListSquare:
        marker = QStringLiteral("\u25AA");
        break;
    default:
        marker = list.itemText(block).trimmed();
        break;
    }
    if (marker.isEmpty())
        marker = QStringLiteral("\u2022");
    const int depth = std::max(1, format.indent());
    return QString(depth, QLatin1Char('\t')) + marker + QLatin1Char('\t');
}

// What QTextDocument reads in a fraction of a second (on a worker: the paste
// waits for it). Its HTML import slows down with the square of the nesting,
// and reads roughly 4 MB a second when flat.
constexpr qsizetype kMaxHtmlCharacters = 256 * 1024;
constexpr int kMaxHtmlDepth = 128;

// Elements that never hold others, or whose end tag may be left out (a list
// of a thousand "<li>" is not a thousand levels deep).
bool countsTowardsDepth(QStringView name)
{
    static constexpr QStringView uncounted[] = {
        u"area",   u"base",     u"br",       u"col",   u"embed", u"hr",    u"img",   u"input",
        u"link",   u"meta",     u"source",   u"track", u"wbr",   u"param", u"li",    u"p",
        u"dt",     u"dd",       u"tr",       u"td",    u"th",    u"thead", u"tbody", u"tfoot",
        u"option", u"optgroup", u"colgroup", u"html",  u"head",  u"body",  u"rt",    u"rp"};
    for (const QStringView other : uncounted) {
        if (name.compare(other, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

// How deep the elements of `html` nest, by its tags alone (one pass).
int nestingDepth(const QString& html)
{
    int depth = 0;
    int deepest = 0;
    const qsizetype length = html.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (html[i] != u'<')
            continue;
        const bool closing = i + 1 < length && html[i + 1] == u'/';
        qsizetype start = i + (closing ? 2 : 1);
        qsizetype end = start;
        while (end < length && (html[end].isLetterOrNumber() || html[end] == u'-'))
            ++end;
        if (end == start)
            continue;
        // The rest of the tag, up to its ">" (or the next "<"), is passed once.
        qsizetype next = end;
        while (next < length && html[next] != u'>' && html[next] != u'<')
            ++next;
        const bool selfClosing = next < length && html[next] == u'>' && html[next - 1] == u'/';
        const QStringView name = QStringView(html).sliced(start, end - start);
        i = next - 1;
        if (selfClosing || !countsTowardsDepth(name))
            continue;
        if (closing)
            depth = std::max(0, depth - 1);
        else
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

} // namespace

bool isMonospaceFamily(const QString& family)
{
    static const QStringList names{
        QStringLiteral("monospace"),       QStringLiteral("courier"),        QStringLiteral("courier new"),
        QStringLiteral("menlo"),           QStringLiteral("monaco"),         QStringLiteral("consolas"),
        QStringLiteral("lucida console"),  QStringLiteral("andale mono"),    QStringLiteral("inconsolata"),
        QStringLiteral("source code pro"), QStringLiteral("fira code"),      QStringLiteral("hack"),
        QStringLiteral("cascadia code"),   QStringLiteral("sf mono"),        QStringLiteral("ui-monospace"),
        QStringLiteral("fixed"),           QStringLiteral("terminal"),       QStringLiteral("ocr a extended"),
        QStringLiteral("sfmono"),          QStringLiteral("couriernewpsmt"),
    };
    QString name = family.trimmed().toLower();
    if (name.size() >= 2 && (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('\''))))
        name = name.mid(1, name.size() - 2).trimmed();
    // PostScript names carry the face: "Menlo-Regular", "Courier-Bold".
    if (const qsizetype dash = name.indexOf(QLatin1Char('-')); dash > 0 && !name.startsWith(QLatin1String("ui-")))
        name.truncate(dash);
    // "DejaVu Sans Mono", "Liberation Mono", "JetBrains Mono", "Roboto Mono", ...
    return names.contains(name) || name.endsWith(QLatin1String(" mono")) || name.contains(QLatin1String(" mono "))
           || name.contains(QLatin1String("monospace"));
}

std::optional<StyledText> styledTextFromHTML(const QByteArray& html)
{
    // UTF-8 as the clipboard's HTML is meant to be; some browsers write
    // UTF-16, which shows in its byte order mark or its first "<".
    const QStringConverter::Encoding encoding = QStringConverter::encodingForData(html, u'<')
                                                    .value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    const QString source = decoder.decode(html);
    if (source.trimmed().isEmpty())
        return std::nullopt;
    // Beyond the bounds the clip's plain text stands in.
    if (source.size() > kMaxHtmlCharacters || nestingDepth(source) > kMaxHtmlDepth)
        return std::nullopt;
    SealedDocument document;
    document.setHtml(source);

    StyledText text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        StyledParagraph paragraph;
        if (QTextList* list = block.textList())
            paragraph.runs.append(StyledRun{listMarker(block, *list), pointSizeOf(block.charFormat()), false, false,
                                            false, std::nullopt});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString runText = fragment.text();
            // Images become object characters; nothing of them is kept.
            runText.remove(QChar::ObjectReplacementCharacter);
            if (runText.isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            StyledRun run;
            run.text = runText;
            run.pointSize = pointSizeOf(format);
            run.bold = format.fontWeight() >= QFont::DemiBold;
            run.italic = format.fontItalic();
            run.monospace = isMonospace(format);
            if (format.isAnchor()) {
                const QString href = format.anchorHref();
                if (!href.isEmpty())
                    run.link = href;
            }
            paragraph.runs.append(run);
        }
        // White space between blocks of the source lands at the end of a
        // block; a browser never shows a space there.
        while (!paragraph.runs.isEmpty() && paragraph.runs.last().text.endsWith(QLatin1Char(' '))) {
            QString& last = paragraph.runs.last().text;
            last.chop(1);
            if (last.isEmpty())
                paragraph.runs.removeLast();
        }
        text.paragraphs.append(paragraph);
    }
    // The document always ends in a block; an empty last one is only the end.
    while (!text.paragraphs.isEmpty() && text.paragraphs.last().runs.isEmpty() && text.paragraphs.size() > 1)
        text.paragraphs.removeLast();
    return text;
}

} // namespace pindra
