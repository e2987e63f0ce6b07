/*
 * Builds the rows of the Actions card for one clip and holds two text helpers, for title case and
 * word counts. actionsPanel picks one group function from the clip's type or from content that
 * reads as an e-mail address, and that function appends its rows to a shared RowBuilder, which
 * also carries the masked flag. The rows only describe what can be done: nothing is copied or
 * opened here. Masking touches subtitles alone, so a row's argument holds real content even for a
 * masked clip and must not be displayed.
 */
#include "dashboard/ActionsPanel.h"

#include "content/Graphemes.h"
#include "core/ClipClassification.h"
#include "dashboard/ClipActions.h"
#include "dashboard/ClipDisplayTexts.h"

#include <QUrl>

namespace pindra {

namespace {

// Texts longer than this do not fit a QR code a phone reads well.
constexpr qsizetype kMaxQRCodeBytes = 2000;
// The case rows preview this many characters.
constexpr qsizetype kCasePreviewLength = 30;

// The limit counts UTF-8 bytes, not characters: 700 characters of three bytes each make 2100 bytes
// and are refused, while 700 ASCII letters pass. Empty text gives 0 bytes and is refused too.
bool fitsQRCode(const QString& text)
{
    const qsizetype bytes = text.toUtf8().size();
    return bytes >= 1 && bytes <= kMaxQRCodeBytes;
}

// The file's path without trailing slashes (the root stays "/").
QString normalizedPath(QString path)
{
    // The size test stops before the last character, so "/home/a//" becomes "/home/a" and "///"
    // becomes "/", not an empty path.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Expects a path that went through normalizedPath, as a trailing slash would be taken for the last
// separator: "/a/b" gives "/a", but "/a/b/" would give "/a/b". A bare name without a slash has no
// parent and gives an empty string.
QString parentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    // For "/a" the slash is at 0 and first(0) would be empty, so the root is named outright.
    return slash == 0 ? QStringLiteral("/") : path.first(slash);
}

// Collects the rows in display order. Text taken from a clip must go in through addFromContent,
// because add never masks its subtitle.
struct RowBuilder {
    bool masked;
    QList<ActionsPanelRow> rows;

    // A row whose subtitle is fixed text.
    void add(PanelAction action, const char* title, const char* icon, const char* subtitle, QString argument = {})
    {
        rows.append({action, QString::fromUtf8(title), QString::fromUtf8(icon), QString::fromUtf8(subtitle), true,
                     std::move(argument)});
    }
    // A row whose subtitle is read from the clip's content.
    void addFromContent(PanelAction action, const char* title, const char* icon, const QString& subtitle,
                        QString argument = {})
    {
        // The argument is stored unmasked so that the row can still act on a masked clip.
        rows.append({action, QString::fromUtf8(title), QString::fromUtf8(icon), maskedText(subtitle, masked), true,
                     std::move(argument)});
    }
};

void addLinkRows(RowBuilder& rows, const ClipboardItem& item)
{
    if (const std::optional<QString> address = browserAddress(item.content))
        rows.add(PanelAction::openInBrowser, "Open in Browser", "safari", "Launch default browser", *address);
    rows.add(PanelAction::copyCleanURL, "Copy Clean URL", "wand.and.stars", "Strip tracking parameters");
    rows.addFromContent(PanelAction::copyMarkdownLink, "Copy Markdown Link", "text.quote",
                        u'[' + item.extras->linkTitle.value_or(QStringLiteral("Link")) + QStringLiteral("](")
                            + displayHost(item.content) + u')');
    // A QR code would give the address away to a camera, which masking a subtitle cannot prevent,
    // so masked clips are ruled out first.
    if (!rows.masked && fitsQRCode(item.content))
        rows.add(PanelAction::showLinkQRCode, "Show QR Code", "qrcode", "Open the link on your phone",
                 cleanURL(item.content));
}

void addEmailRows(RowBuilder& rows, const ClipboardItem& item)
{
    const QString address = item.content.trimmed();
    const QString domain = emailDomain(address);
    if (const std::optional<QString> mailto = mailtoAddress(address))
        rows.add(PanelAction::composeEmail, "Compose Email", "paperplane.fill", "Open in Mail app", *mailto);
    rows.addFromContent(PanelAction::copyEmailAddress, "Copy Email Address", "envelope", address, address);
    if (!domain.isEmpty())
        rows.addFromContent(PanelAction::copyDomain, "Copy Domain", "at", u'@' + domain, domain);
}

void addImageRows(RowBuilder& rows, const ClipboardItem& item)
{
    const QString recognized = item.extras->extractedText.value_or(QString()).trimmed();
    // Text that is only white space counts as none, so such an image is offered recognition again
    // and not a copy of nothing.
    if (recognized.isEmpty()) {
        rows.add(PanelAction::extractTextFromImage, "Extract Text from Image", "sparkles", "Run on-device OCR");
    } else {
        const qsizetype words = wordCount(recognized);
        // A count says nothing of the text itself: it stays readable.
        rows.rows.append({PanelAction::copyExtractedText, QStringLiteral("Copy Extracted Text"),
                          QStringLiteral("text.viewfinder"),
                          QString::number(words) + (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"))
                              + QStringLiteral(" recognized via OCR"),
                          true, recognized});
        rows.add(PanelAction::extractedTextMenu, "Extract & Format Text…", "wand.and.stars",
                 "Markdown, code block, JSON, transformations", recognized);
    }
    if (item.extras->barcodePayload) {
        const QString payload = *item.extras->barcodePayload;
        rows.addFromContent(PanelAction::copyQRCodeContent, "Copy QR Code Content", "qrcode.viewfinder", payload,
                            payload);
        // A code may hold plain text, so only a web address gets an open row. The subtitle shows
        // just the host, or the whole payload when strict parsing finds no host; the argument is
        // the full payload in both cases.
        if (isWebAddress(payload)) {
            const QString host = QUrl(payload, QUrl::StrictMode).host();
            rows.addFromContent(PanelAction::openQRCodeLink, "Open QR Code Link", "safari",
                                host.isEmpty() ? payload : host, payload);
        }
    }
    rows.add(PanelAction::previewImage, "Preview Image", "eye", "Open in the image viewer");
    rows.add(PanelAction::saveImageAs, "Save Image As…", "square.and.arrow.down", "Export to a file");
    rows.add(PanelAction::copyImage, "Copy Image", "photo.on.rectangle", "Copy to system clipboard");
}

void addColorRows(RowBuilder& rows, const ClipboardItem& item)
{
    // The subtitles are what the rows copy.
    const std::optional<QString> rgb = colorRGBText(item.content);
    const std::optional<QString> hsl = colorHSLText(item.content);
    // Both conversions parse the same content, so they fail together. A clip whose colour cannot
    // be read then shows "Share…" alone.
    if (!rgb || !hsl)
        return;
    rows.addFromContent(PanelAction::copyHexCode, "Copy HEX Code", "number", uppercased(item.content));
    rows.addFromContent(PanelAction::copyRGBString, "Copy RGB String", "paintpalette", *rgb, *rgb);
    rows.addFromContent(PanelAction::copyHSLString, "Copy HSL String", "drop", *hsl, *hsl);
}

void addCodeRows(RowBuilder& rows)
{
    rows.add(PanelAction::openInCodeEditor, "Open in Code Editor", "chevron.left.forwardslash.chevron.right",
             "Your desktop's text editor");
    rows.add(PanelAction::copyMarkdownBlock, "Copy Markdown Block", "curlybraces", "Formatted with syntax fence");
    rows.add(PanelAction::copyTrimmedCode, "Copy Trimmed Code", "arrow.right.to.line", "Removes extra whitespace");
}

void addFileRows(RowBuilder& rows, const ClipboardItem& item)
{
    // A clip of several files opens the first and reveals them all.
    const QStringList paths = item.filePaths();
    // A clip without listed paths falls back to its trimmed content as the path.
    const QString path = normalizedPath(paths.isEmpty() ? item.content.trimmed() : paths.first());
    rows.addFromContent(PanelAction::openFile, "Open File", "arrow.up.forward.square", lastPathComponent(path), path);
    rows.addFromContent(PanelAction::revealInFinder, paths.size() > 1 ? "Reveal All in Files" : "Reveal in Files",
                        "folder", parentPath(path), path);
    // With several files the subtitle shows the first path, while the copy holds them all, one per
    // line: "/a/x" is shown and "/a/x", "/a/y" are copied.
    rows.addFromContent(PanelAction::copyFilePath, "Copy File Path", "terminal", path,
                        paths.size() > 1 ? paths.join(u'\n') : path);
}

void addTextRows(RowBuilder& rows, const ClipboardItem& item)
{
    const QString start = leadingGraphemes(item.content, kCasePreviewLength);
    // The case rows show the start of what they copy; screen readers hear
    // all of it.
    const bool cut = start.size() < item.content.size();
    // Gives an empty string when nothing was cut or the clip is masked, as the whole text would
    // otherwise reach screen readers in the clear. The conversion is passed as a callable, so it
    // runs only when its result is used.
    const auto whole = [&rows, cut](const auto& convert) { return cut && !rows.masked ? convert() : QString(); };
    rows.add(PanelAction::pasteIntoCurrentApp, "Paste into Current App", "arrow.turn.up.right",
             "Direct automatic Ctrl+V");
    rows.addFromContent(PanelAction::copyUppercase, "Copy in UPPERCASE", "textformat.size.larger", uppercased(start));
    // last() is the row just added, so this line must directly follow its addFromContent call; the
    // same holds for the two rows below.
    rows.rows.last().wholeSubtitle = whole([&] { return uppercased(item.content); });
    rows.addFromContent(PanelAction::copyLowercase, "Copy in lowercase", "textformat.size.smaller", lowercased(start));
    rows.rows.last().wholeSubtitle = whole([&] { return lowercased(item.content); });
    // Converted whole and cut afterwards, unlike the two cases above, so one result serves both
    // the preview and the whole subtitle.
    const QString titleCase = capitalizedText(item.content);
    rows.addFromContent(PanelAction::copyTitleCase, "Copy in Title Case", "textformat",
                        leadingGraphemes(titleCase, kCasePreviewLength));
    rows.rows.last().wholeSubtitle = whole([&] { return titleCase; });
    rows.add(PanelAction::writeWithAI, "Write with AI…", "sparkles", "Fix grammar, summarise, rewrite");
    if (!rows.masked && fitsQRCode(item.content))
        rows.add(PanelAction::showTextQRCode, "Show QR Code", "qrcode", "Scan it with your phone", item.content);
    rows.add(PanelAction::transformTextMenu, "Transform text…", "wand.and.stars", "Case, encoding and cleanup");
}

} // namespace

QList<ActionsPanelRow> actionsPanel(const ClipboardItem& item, bool masked)
{
    RowBuilder rows{masked, {}};
    if (item.type == ClipboardType::link)
        addLinkRows(rows, item);
    else if (isEmailAddress(item.content))
        addEmailRows(rows, item);
    else if (item.type == ClipboardType::image)
        addImageRows(rows, item);
    else if (item.type == ClipboardType::color)
        addColorRows(rows, item);
    else if (item.type == ClipboardType::code)
        addCodeRows(rows);
    else if (item.type == ClipboardType::file)
        addFileRows(rows, item);
    else
        addTextRows(rows, item);
    // Added without a condition, so the list is never empty.
    rows.add(PanelAction::share, "Share…", "square.and.arrow.up", "Email, Save to File");
    return rows.rows;
}

// Only white space starts a new word, and it is kept as it stands: "hELLO  wORLD" becomes "Hello
// World" with both blanks, and "well-known" becomes "Well-known".
QString capitalizedText(const QString& text)
{
    QString result;
    // Only an estimate: upper-casing can lengthen text, as "ß" becomes "SS", and the string then
    // grows by itself.
    result.reserve(text.size());
    bool wordStart = true;
    for (const QString& character : graphemes(text)) {
        // front() needs a non-empty string, so graphemes must not yield empty pieces.
        if (character.front().isSpace()) {
            wordStart = true;
            result += character;
            continue;
        }
        result += wordStart ? character.toUpper() : character.toLower();
        wordStart = false;
    }
    return result;
}

// Counts the places where a word begins, so runs of blanks add nothing and the last word needs no
// blank after it: " a  b" gives 2, and empty or blank text gives 0.
qsizetype wordCount(const QString& text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

} // namespace pindra
