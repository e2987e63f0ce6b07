/*
 * Turns a clipboard item into the texts a user reads about it: title, subtitle, size, and the
 * heading, button and rows of its information section. Most of these functions choose by clip
 * type, but an e-mail address in the content is often recognised first and gets its own wording.
 * Title and subtitle are a pair: for text and code the title takes the first non-blank line, so
 * the subtitle goes on from the second or falls back to counts. Masking is separate from wording:
 * rowSubtitle and informationRows hide content themselves, while the title and subtitle functions
 * return it readable, so their callers must mask. The functions share no mutable state and can be
 * called in any order.
 */
#include "dashboard/ClipDisplayTexts.h"

#include "content/CodeLanguageDetector.h"
#include "content/ColorParsing.h"
#include "content/ColorStrings.h"
#include "content/Graphemes.h"
#include "content/LinkPreview.h"
#include "core/ClipClassification.h"
#include "dashboard/ActionsPanel.h"
#include "dashboard/ClipActions.h"
#include "search/DateFormatting.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <cmath>

namespace pindra {

namespace {

// The range takes in line feed, vertical tab, form feed and carriage return; the others are next
// line, line separator and paragraph separator. splitLines and nonBlankLine both use this test, so
// they agree on where a line ends.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Pieces between line breaks; CR LF is one break.
QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i]))
            continue;
        lines.append(text.mid(start, i - start).toString());
        // Stepping over the LF keeps a CR LF pair from producing an extra empty line: "a\r\nb"
        // gives two pieces, not three.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest after the last break is added even when empty, so the list has at least one entry:
    // an empty text gives one empty line, and "a\n" gives "a" and an empty line.
    lines.append(text.mid(start).toString());
    return lines;
}

// The `n`th line of the text that is not blank (0 the first), trimmed and
// whole; empty when there is none. Reads no further than that line.
QString nonBlankLine(QStringView text, int n)
{
    qsizetype start = 0;
    // The index runs one past the last character so that the end of the text closes the final line
    // like a break would. Each read of text[i] therefore needs its own bounds check.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        const QStringView line = text.mid(start, i - start).trimmed();
        // Only a non-blank line reaches the decrement, because the test stops early on a blank
        // one. With n = 1 and "a\n\nb", "a" lowers n to 0, the blank line leaves it alone, and "b"
        // is returned.
        if (!line.isEmpty() && n-- == 0)
            return line.toString();
        if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return {};
}

// Counts what a reader sees as characters, so a letter with a combining accent is one. The finder
// starts at 0 and each later boundary closes one character; it returns -1 at the end, which stops
// the loop and makes an empty text count 0.
qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Gives the folder's name, not its path: "/a/b/c.txt" gives "b", "/c.txt" gives "/", and a bare
// "c.txt" gives an empty string. Trailing slashes go first, so "/a/b/" counts as the entry "b"
// inside "a".
QString parentFolderName(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return lastPathComponent(trimmed.left(slash));
}

// Looks only at the last path component, so a dot in a folder name does not count. A leading dot
// or a final dot makes no extension: ".profile" and "name." give an empty string, "a.tar.gz" gives
// "gz".
QString pathExtension(const QString& path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1);
}

// Leaves the source application fields at their defaults; informationRows fills them in for its
// last row.
InfoRow infoRow(const QString& label, const QString& value, bool highlighted = false)
{
    InfoRow row;
    row.label = label;
    row.value = value;
    row.highlighted = highlighted;
    return row;
}

} // namespace

// Requires a host as well as the scheme, so a text that merely starts with "http:" does not pass.
// Strict parsing rejects malformed addresses instead of repairing them.
bool isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Splits at the first "@", so "a@b@c" gives "b@c"; without one the result is empty. The "Username"
// row cuts at the same place, which keeps the two halves complementary.
QString afterFirstAt(const QString& text)
{
    const qsizetype at = text.indexOf(u'@');
    return at < 0 ? QString() : text.mid(at + 1);
}

QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    // The size check stops at one character, so the root "/" is not cut down to nothing and can be
    // returned as it is below.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed == u"/")
        return trimmed;
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name is returned.
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

// Replaces the whole text with one fixed string, so the mask does not show how long the hidden
// text is.
QString maskedText(const QString& text, bool masked)
{
    return masked ? QString::fromUtf8(kMaskedText) : text;
}

// Blank lines count, and so does the empty line after a final break: "a\n" is 2 lines and an empty
// text is 1.
qsizetype displayLineCount(const QString& text)
{
    return splitLines(text).size();
}

// Works on the first 4000 characters only, so later lines are missing and a line crossing that
// limit comes back cut. A caller that needs a complete line has to read the content itself, as
// spokenSubtitle does.
QStringList previewLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : splitLines(leadingGraphemes(text, 4000))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

namespace {

// previewLines of a clip's text, reading only as much of a long one.
QStringList clipPreviewLines(const ClipText& text)
{
    // The limit is the one previewLines applies itself, so cutting beforehand loses no line it
    // would have returned.
    return previewLines(leadingGraphemes(text, 4000));
}

} // namespace

// A title set on the clip wins for every type. Links come next and are settled before the e-mail
// test, so a link is never titled as an address; the remaining types are reached only when the
// content is not an e-mail address.
QString displayTitle(const ClipboardItem& item)
{
    if (item.extras->title)
        return *item.extras->title;
    if (item.type == ClipboardType::link) {
        if (item.extras->linkTitle && !item.extras->linkTitle->isEmpty())
            return *item.extras->linkTitle;
        if (const std::optional<LinkPreview> preview = LinkPreview::fromURLString(item.content))
            return preview->title;
        return item.content.trimmed();
    }
    if (isEmailAddress(item.content))
        return item.content.trimmed();
    switch (item.type) {
    case ClipboardType::image: {
        // What was read in the picture: its text, else the code it shows
        // (a QR code the sheet copied holds no text).
        for (const OptionalText& read : {item.extras->extractedText, item.extras->barcodePayload}) {
            // A missing or blank reading becomes an empty string, which splits into one empty
            // piece. The test below finds nothing in it, and the loop moves on to the barcode
            // text.
            const QString text = read.value_or(QString()).trimmed();
            for (const QString& piece : splitLines(text)) {
                if (std::any_of(piece.cbegin(), piece.cend(), [](QChar c) { return c != u' ' && c != u'\t'; }))
                    return piece;
            }
        }
        return item.imageFileName().value_or(QString());
    }
    case ClipboardType::color:
        return colorLabel(item.content);
    case ClipboardType::file: {
        const QStringList paths = item.filePaths();
        if (paths.isEmpty())
            return QStringLiteral("Files");
        // Names the first file and counts the others: three paths starting with "/x/a.txt" give
        // "a.txt + 2 more".
        const QString first = lastPathComponent(paths.first());
        if (paths.size() == 1)
            return first;
        return first + QStringLiteral(" + ") + QString::number(paths.size() - 1) + QStringLiteral(" more");
    }
    default: {
        // Text and code clips end up here and show their first non-blank line, at most 300
        // characters of it. The last return serves a clip without any such line, such as an empty
        // one.
        const QStringList lines = clipPreviewLines(item.content);
        if (!lines.isEmpty())
            return leadingGraphemes(lines.first(), 300);
        return leadingGraphemes(item.content, 300).trimmed();
    }
    }
}

QString relativeTimeText(const ClipboardItem& item, Date now, const QLocale& locale)
{
    return relativeTimeText(item.timestamp, now, locale);
}

QString displayHost(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Only an e-mail address is read by its "@": a link may hold one in
    // its path.
    if (isEmailAddress(trimmed))
        return afterFirstAt(trimmed);
    // The lower-case copy serves only to compare the scheme; the address that is parsed keeps its
    // own case.
    const QString lower = trimmed.toLower();
    const QString address = lower.startsWith(u"http://") || lower.startsWith(u"https://")
                                ? trimmed
                                : QStringLiteral("https://") + trimmed;
    const QUrl url(address, QUrl::StrictMode);
    // A text that cannot be parsed, or has no host, is shown trimmed, so the label is empty only
    // for blank text.
    if (!url.isValid())
        return trimmed;
    QString host = url.host();
    if (host.isEmpty())
        return trimmed;
    if (host.startsWith(u"www."))
        host.remove(0, 4);
    return host;
}

// Returns the content unmasked; rowSubtitle puts the mask over it. The e-mail test precedes the
// type switch, so an address gets the contact wording whatever its type. Only types that leave the
// switch without returning reach the line-based part at the end.
QString clipSubtitle(const ClipboardItem& item, const QLocale& locale)
{
    if (isEmailAddress(item.content)) {
        const QString domain = afterFirstAt(item.content.trimmed());
        return domain.isEmpty() ? QStringLiteral("Email Address · Quick contact")
                                : QStringLiteral("Email Address · @") + domain;
    }
    switch (item.type) {
    case ClipboardType::file: {
        // "/home/docs/report.pdf" reads "PDF · in docs"; a name without an extension starts with
        // "FILE".
        const QString extension = pathExtension(item.content).toUpper();
        return (extension.isEmpty() ? QStringLiteral("FILE") : extension) + QStringLiteral(" · in ")
               + parentFolderName(item.content);
    }
    case ClipboardType::code: {
        const QString name = languageDisplayName(item.language);
        // The line count needs the whole content, so this does not use the shortened preview
        // lines.
        const QStringList lines = splitLines(item.content.toString());
        const qsizetype n = lines.size();
        QStringList nonEmpty;
        for (const QString& line : lines) {
            if (!line.trimmed().isEmpty())
                nonEmpty.append(line.trimmed());
        }
        // With fewer than two non-blank lines there is no second line to show beside the title, so
        // counts take its place: "x = 1" gives the language name, "1 line" and "5 chars".
        if (nonEmpty.size() < 2) {
            return name + kDetailsDot + QString::number(n)
                   + (n == 1 ? QStringLiteral(" line") : QStringLiteral(" lines")) + kDetailsDot
                   + QString::number(characterCount(item.content)) + QStringLiteral(" chars");
        }
        // The count includes blank lines, while the text shown is the second non-blank one: "int
        // a;\n\nint b;" gives "(3L) · int b;" after the language name.
        return name + QStringLiteral(" (") + QString::number(n) + QStringLiteral("L) · ") + nonEmpty[1];
    }
    case ClipboardType::link: {
        const QString host = displayHost(item.content);
        // The page description is preferred, then the path, then a fixed label. A path of just "/"
        // says nothing beyond the host and counts as none.
        if (item.extras->linkDescription && !item.extras->linkDescription->isEmpty())
            return host + kDetailsDot + *item.extras->linkDescription;
        const QUrl url(item.content);
        const QString path = url.isValid() ? url.path() : QString();
        if (!path.isEmpty() && path != u"/")
            return host + kDetailsDot + path;
        return host + QStringLiteral(" · Web Link");
    }
    case ClipboardType::color: {
        // A content that does not parse as a colour is shown as written, in upper case, instead of
        // the RGB and HSL texts.
        if (const std::optional<ColorValue> color = parseColor(item.content))
            return rgbString(color->toQColor()) + kDetailsDot + hslString(color->toQColor());
        return QStringLiteral("Color Palette · ") + item.content.toUpper();
    }
    case ClipboardType::image: {
        const QString text = item.extras->extractedText.value_or(QString()).trimmed();
        if (text.isEmpty())
            return QStringLiteral("Image · Graphic Asset");
        const qsizetype words = wordCount(text);
        return QStringLiteral("OCR Detected · ") + QString::number(words)
               + (words == 1 ? QStringLiteral(" word recognized") : QStringLiteral(" words recognized"));
    }
    default:
        break;
    }
    const QStringList lines = clipPreviewLines(item.content);
    if (lines.size() >= 2)
        return leadingGraphemes(lines[1], 300);
    // A single long line is continued after an ellipsis, from character index 25 for at most 65
    // characters, overlapping what the title shows. A line of 50 characters yields its last 25;
    // one of 35 or fewer gets the counts instead.
    if (lines.size() == 1 && hasMoreGraphemesThan(lines.first(), 35)) {
        const QString rest = graphemes(lines.first()).mid(25, 65).join(QString());
        return QStringLiteral("…") + rest;
    }
    return textCounts(item, locale);
}

QString spokenSubtitle(const ClipboardItem& item, const QLocale& locale)
{
    if (item.type != ClipboardType::text || isEmailAddress(item.content))
        return clipSubtitle(item, locale);
    // What the row cuts is given whole: the second line, and for a text of
    // one long line (its name reads the line) the counts, not a piece of it.
    const QStringList lines = previewLines(item.content);
    // previewLines only tells whether a second line exists, since its lines may be cut. The full
    // text is then read again; index 1 is the second non-blank line.
    if (lines.size() >= 2)
        return nonBlankLine(item.content.toString(), 1);
    if (lines.size() == 1 && hasMoreGraphemesThan(lines.first(), 35))
        return textCounts(item, locale);
    // Only a short single line or a blank text is left here, and clipSubtitle answers both with
    // the counts.
    return clipSubtitle(item, locale);
}

QString textCounts(const ClipboardItem& item, const QLocale& locale)
{
    const qsizetype units = item.content.size();
    // From 20000 units on, the words are not counted and the number is grouped by the locale, as
    // in "20,000 characters" for English. Smaller counts are written as plain digits.
    if (units > 19999)
        return locale.toString(units) + QStringLiteral(" characters");
    const qsizetype words = wordCount(item.content);
    return QString::number(words) + (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words")) + kDetailsDot
           + QString::number(units) + QStringLiteral(" characters");
}

QString rowSubtitle(const ClipboardItem& item, const std::optional<QString>& sourceLabel, bool masked, bool spoken)
{
    // A masked clip gets the same fixed text either way, so the longer spoken wording is worked
    // out only for a readable one.
    const QString subtitle = maskedText(spoken && !masked ? spokenSubtitle(item) : clipSubtitle(item), masked);
    // Links and files never get a source label, nor does a clip without a source address. For the
    // others the label goes in front of the subtitle and stays readable even when the subtitle is
    // masked.
    if (item.type == ClipboardType::link || item.type == ClipboardType::file || !item.sourceURL)
        return subtitle;
    if (!sourceLabel || sourceLabel->isEmpty())
        return subtitle;
    return *sourceLabel + kDetailsDot + subtitle;
}

// Units step by 1000, not 1024. Below 1000 bytes the exact count is given in words.
QString byteCountText(qint64 bytes, const QLocale& locale)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    // The limit is 999.5 because whole kilobytes would round up to "1000 KB" from there: 999499
    // bytes stay "999 KB", while 999500 become 0.9995 and print as "1 MB". The check on unit keeps
    // the index inside the table, so larger sizes remain in PB.
    while (value >= 999.5 && unit < 4) {
        value /= 1000.0;
        ++unit;
    }
    // Kilobytes whole, megabytes with one decimal, larger units with two.
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    QString number = locale.toString(value, 'f', decimals);
    if (decimals > 0) {
        // Only an all-zero fraction is dropped: "2.0 MB" becomes "2 MB", but "1.50 GB" keeps its
        // last zero. The pattern is built from the locale's own decimal point and zero digit,
        // because the number was formatted with them.
        const QString zero = locale.decimalPoint() + QString(decimals, locale.zeroDigit().at(0));
        if (number.endsWith(zero))
            number.chop(zero.size());
    }
    return number + u' ' + QString::fromLatin1(units[unit]);
}

QString sizeText(const ClipboardItem& item, const QString& mediaFolder, const QLocale& locale)
{
    switch (item.type) {
    case ClipboardType::text:
    case ClipboardType::color:
    case ClipboardType::code:
        // Measures the content as UTF-8, so "é" counts as 2 bytes though it is one character.
        return byteCountText(item.content.toUtf8().size(), locale);
    case ClipboardType::image: {
        const std::optional<QString> name = item.imageFileName();
        const QFileInfo info(QDir(mediaFolder).filePath(name.value_or(QString())));
        // An image without a file name, or whose file is not in the media folder, gets a dash
        // instead of "Zero KB".
        if (!name || !info.isFile())
            return QStringLiteral("—");
        return byteCountText(info.size(), locale);
    }
    default:
        return QStringLiteral("—");
    }
}

// Only a text clip takes the e-mail heading; an address held by another type keeps that type's
// heading.
QString informationTitle(const ClipboardItem& item)
{
    switch (item.type) {
    case ClipboardType::text:
        return isEmailAddress(item.content) ? QStringLiteral("Email Information") : QStringLiteral("Text Information");
    case ClipboardType::image:
        return QStringLiteral("Image Information");
    case ClipboardType::color:
        return QStringLiteral("Color Information");
    case ClipboardType::link:
        return QStringLiteral("Link Information");
    case ClipboardType::code:
        return QStringLiteral("Code Information");
    case ClipboardType::file:
        return QStringLiteral("File Information");
    }
    // Reached only by a value that none of the cases names.
    return QStringLiteral("Text Information");
}

std::optional<InfoButton> informationButton(const ClipboardItem& item)
{
    // Only web and mail addresses open: a stored "link" may hold any scheme.
    if (item.type == ClipboardType::link) {
        // A link that browserAddress refuses gets no "Visit Site" button and goes on to the e-mail
        // test below.
        if (const std::optional<QString> address = browserAddress(item.content))
            return InfoButton{InfoButton::Kind::visitSite, QStringLiteral("Visit Site"),
                              QStringLiteral("arrow.up.right"), *address};
    }
    if (isEmailAddress(item.content)) {
        // For an e-mail address browserAddress gives the "mailto:" form, so the button carries an
        // address that can be opened directly.
        if (const std::optional<QString> address = browserAddress(item.content))
            return InfoButton{InfoButton::Kind::sendEmail, QStringLiteral("Send Email"), QStringLiteral("paperplane"),
                              *address};
    }
    return std::nullopt;
}

// Links are tested before e-mail addresses, and both before the type switch, so each clip gets one
// set of rows. A new row that shows or derives from the content must go through the content
// helper, or a masked clip would reveal it.
QList<InfoRow> informationRows(const ClipboardItem& item, bool masked)
{
    // Values read from the content are masked; counts and kinds are not.
    auto content = [masked](const QString& value) { return maskedText(value, masked); };
    QList<InfoRow> rows;
    if (item.type == ClipboardType::link) {
        rows.append(infoRow(QStringLiteral("Title"),
                            content(item.extras->linkTitle ? *item.extras->linkTitle : displayTitle(item))));
        rows.append(infoRow(QStringLiteral("URL"), content(item.content), true));
        rows.append(infoRow(QStringLiteral("Domain"), content(displayHost(item.content))));
        if (item.extras->linkDescription && !item.extras->linkDescription->isEmpty())
            rows.append(infoRow(QStringLiteral("OG Description"), content(*item.extras->linkDescription)));
    } else if (isEmailAddress(item.content)) {
        const QString trimmed = item.content.trimmed();
        rows.append(infoRow(QStringLiteral("Type"), QStringLiteral("Email Address")));
        rows.append(infoRow(QStringLiteral("Recipient"), content(trimmed)));
        rows.append(infoRow(QStringLiteral("Domain"), content(afterFirstAt(trimmed))));
        if (trimmed.contains(u'@'))
            rows.append(infoRow(QStringLiteral("Username"), content(trimmed.left(trimmed.indexOf(u'@')))));
    } else {
        switch (item.type) {
        case ClipboardType::image:
            rows.append(infoRow(QStringLiteral("Type"), QStringLiteral("Image / Visual")));
            break;
        case ClipboardType::color:
            if (const std::optional<ColorValue> color = parseColor(item.content)) {
                // The name is worked out from the colour itself and would give it away, so it is
                // masked like the HEX value.
                rows.append(
                    infoRow(QStringLiteral("Name"), content(nearestColorName(color->red, color->green, color->blue))));
                rows.append(infoRow(QStringLiteral("HEX"), content(hexString(color->red, color->green, color->blue))));
            } else {
                rows.append(infoRow(QStringLiteral("HEX"), content(item.content.toUpper())));
            }
            rows.append(infoRow(QStringLiteral("Format"), QStringLiteral("Color Code")));
            break;
        case ClipboardType::code:
            rows.append(infoRow(QStringLiteral("Language"), languageDisplayName(item.language)));
            rows.append(infoRow(QStringLiteral("Lines"), QString::number(displayLineCount(item.content))));
            rows.append(infoRow(QStringLiteral("Characters"), QString::number(characterCount(item.content))));
            break;
        case ClipboardType::file:
            rows.append(infoRow(QStringLiteral("File Name"), content(lastPathComponent(item.content))));
            rows.append(infoRow(QStringLiteral("Extension"), content(pathExtension(item.content).toUpper())));
            rows.append(infoRow(QStringLiteral("Path"), content(item.content)));
            break;
        case ClipboardType::text:
        case ClipboardType::link: {
            const qsizetype words = wordCount(item.content);
            // Assumes 3.3 words a second and drops the fraction: 100 words give 30.3, shown as
            // "30s". The lower bound makes short and empty texts read "1s" instead of "0s".
            const qint64 seconds = std::max<qint64>(1, qint64(double(words) / 3.3));
            rows.append(infoRow(QStringLiteral("Words"), QString::number(words)));
            rows.append(infoRow(QStringLiteral("Characters"), QString::number(characterCount(item.content))));
            rows.append(infoRow(QStringLiteral("Read Time"), QString::number(seconds) + u's'));
            break;
        }
        }
    }
    // Closes the list for every type and stays readable when the clip is masked. "Pindra" stands
    // in when no application name was recorded, and the flag tells this row from the others.
    InfoRow source = infoRow(QStringLiteral("Source App"), item.sourceAppName.value_or(QStringLiteral("Pindra")));
    source.bundleID = item.sourceAppBundleID;
    source.isSourceApp = true;
    rows.append(source);
    return rows;
}

} // namespace pindra
