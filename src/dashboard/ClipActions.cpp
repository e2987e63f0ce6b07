/*
 * Carries out the commands a user gives on a clip, and holds the text conversions they rely on.
 * perform maps a command to one method; copies of derived text reach the pasteboard through
 * copyDerived or copyText, pastes are posted as notifications, and saves run through a callback
 * that asks for a location. Addresses taken from clips pass browserAddress before they are opened,
 * while file addresses built here go straight to the opener. Changes to the clip itself are handed
 * to the manager or the dashboard model.
 */
#include "dashboard/ClipActions.h"

#include "content/ColorParsing.h"
#include "content/ColorStrings.h"
#include "content/TrackingParameters.h"
#include "core/ClipClassification.h"
#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "dashboard/MainDashboardModel.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Opener.h"
#include "platform/Pasteboard.h"
#include "platform/Sounds.h"
#include "snippets/SnippetCreation.h"
#include "snippets/SnippetStore.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QUrl>

#include <cmath>

namespace pindra {

namespace {

// Both paste methods post under this name and differ only in the "plainText" entry, so an observer
// must use exactly this string.
const QString kPasteNotification = QStringLiteral("PasteToActiveAppNotification");

// Compares exactly, so the caller lower-cases the scheme first.
bool isWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool hasBlankOrControl(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

std::optional<QByteArray> pngData(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    // Declared before the buffer that writes into it, so it outlives the buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

// Shared by the RGB and HSL texts, so both accept and refuse the same content.
std::optional<QColor> parsedColor(const QString& content)
{
    const std::optional<ColorValue> value = parseColor(content);
    if (!value)
        return std::nullopt;
    return value->toQColor();
}

} // namespace

std::optional<QString> browserAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty() || hasBlankOrControl(address))
        return std::nullopt;
    if (isEmailAddress(address) && !address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return mailtoAddress(address);
    // Strict mode rejects a malformed address where the tolerant default would try to correct it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (isWebScheme(scheme))
        return url.host().isEmpty() ? std::nullopt : std::optional<QString>(address);
    if (scheme == QLatin1String("mailto"))
        return isEmailAddress(address) ? std::optional<QString>(address) : std::nullopt;
    if (scheme.isEmpty() && address.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        const QString secure = QStringLiteral("https://") + address;
        const QUrl web(secure, QUrl::StrictMode);
        if (web.isValid() && web.host().size() > 4)
            return secure;
    }
    return std::nullopt;
}

std::optional<QString> mailtoAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (!isEmailAddress(address) || hasBlankOrControl(address))
        return std::nullopt;
    // A prefix already there, in whatever letter case, is kept and not doubled.
    const QString mailto = address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
                               ? address
                               : QStringLiteral("mailto:") + address;
    if (!QUrl(mailto, QUrl::StrictMode).isValid())
        return std::nullopt;
    return mailto;
}

// Matches names without regard to case: "Bash" gives "sh". An unset or unlisted language gives
// "txt".
QString codeFileExtension(const std::optional<QString>& language)
{
    static const QList<std::pair<QStringList, QString>> table{
        {{QStringLiteral("swift")}, QStringLiteral("swift")},
        {{QStringLiteral("javascript"), QStringLiteral("js")}, QStringLiteral("js")},
        {{QStringLiteral("typescript"), QStringLiteral("ts")}, QStringLiteral("ts")},
        {{QStringLiteral("python"), QStringLiteral("py")}, QStringLiteral("py")},
        {{QStringLiteral("html")}, QStringLiteral("html")},
        {{QStringLiteral("css")}, QStringLiteral("css")},
        {{QStringLiteral("json")}, QStringLiteral("json")},
        {{QStringLiteral("sql")}, QStringLiteral("sql")},
        {{QStringLiteral("shell"), QStringLiteral("bash"), QStringLiteral("sh")}, QStringLiteral("sh")},
        {{QStringLiteral("markdown"), QStringLiteral("md")}, QStringLiteral("md")},
        {{QStringLiteral("go")}, QStringLiteral("go")},
        {{QStringLiteral("rust"), QStringLiteral("rs")}, QStringLiteral("rs")},
    };
    const QString name = language.value_or(QString()).toLower();
    for (const auto& [names, extension] : table) {
        if (names.contains(name))
            return extension;
    }
    return QStringLiteral("txt");
}

// When removeTrackingParameters returns no result, the content comes back unchanged, so callers
// always have an address to use.
QString cleanURL(const QString& content)
{
    return removeTrackingParameters(content).value_or(content);
}

QString markdownLink(const ClipboardItem& item)
{
    return u'[' + item.extras->linkTitle.value_or(QStringLiteral("Link")) + QStringLiteral("](")
           + cleanURL(item.content) + u')';
}

// The line break before the closing fence puts the fence on a line of its own even when the
// content does not end with one.
QString markdownCodeBlock(const ClipboardItem& item)
{
    return QStringLiteral("```") + item.language.value_or(QString()) + u'\n' + item.content + QStringLiteral("\n```");
}

QString emailDomain(const QString& text)
{
    const QString address = text.trimmed();
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? QString() : address.mid(at + 1);
}

// QString converts case without regard to the system's locale, so "i" becomes "I" on a Turkish
// desktop too. The result can be longer than the input.
QString uppercased(const QString& text)
{
    return text.toUpper();
}

QString lowercased(const QString& text)
{
    return text.toLower();
}

// Each line feed becomes one blank, so "a\n\nb" turns into "a  b" with two blanks; blanks at the
// ends are trimmed last.
QString singleLineText(const QString& text)
{
    QString line = text;
    line.replace(u'\n', u' ');
    return line.trimmed();
}

QString markdownQuote(const QString& text)
{
    // Each newline character splits, so CR LF leaves an empty quoted line.
    static const QRegularExpression newline(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    // Empty lines are kept and quoted: "a\n\nb" becomes "> a", "> ", "> b". Empty text still
    // splits into one piece and gives "> ".
    QStringList lines = text.split(newline);
    for (QString& line : lines)
        line.prepend(QStringLiteral("> "));
    return lines.join(u'\n');
}

QString codeBlockText(const QString& text)
{
    return QStringLiteral("```\n") + text + QStringLiteral("\n```");
}

QString savedImageName(const ClipboardItem& item, const QString& extension)
{
    // Rounds down to whole seconds: 1700000000.9 names the file "Pindra_1700000000.png".
    const double seconds = std::floor(item.timestamp.unixSeconds());
    // A time no 64-bit count holds gets no number.
    const bool representable = std::isfinite(seconds) && std::abs(seconds) < 9.0e18;
    // Converting a double outside the 64-bit range is undefined, so the cast runs only after the
    // check above. Its bound of 9.0e18 lies just below the largest qint64, about 9.22e18.
    const QString stem = representable ? QStringLiteral("Pindra_") + QString::number(qint64(seconds))
                                       : QStringLiteral("Pindra");
    return stem + u'.' + extension;
}

std::optional<QString> colorRGBText(const QString& content)
{
    const std::optional<QColor> color = parsedColor(content);
    return color ? std::optional<QString>(rgbString(*color)) : std::nullopt;
}

std::optional<QString> colorHSLText(const QString& content)
{
    const std::optional<QColor> color = parsedColor(content);
    return color ? std::optional<QString>(hslString(*color)) : std::nullopt;
}

// Privacy, sounds, notifications, snippets and the callbacks may be left unset: each is tested
// before use, and its action then falls back or does nothing. The manager, dashboard, pasteboard
// and opener are used without a test.
ClipActions::ClipActions(Dependencies deps)
    : m_deps(std::move(deps))
{
}

// Without privacy settings the clip's own sensitive flag decides.
bool ClipActions::isMasked(const ClipboardItem& item) const
{
    return m_deps.privacy ? m_deps.privacy->shouldMask(item) : item.isSensitive;
}

QList<ClipMenuItem> ClipActions::menu(const ClipboardItem& item, ClipMenuPlace place) const
{
    return clipContextMenu(item, place, {isMasked(item), canOpenClipSource(item)});
}

// The first match wins: the Trash comes before the detail pane, the detail pane before a board,
// and a board before the grid or list layout. A board shown as a grid therefore gives the board
// menu, not the card menu.
ClipMenuPlace ClipActions::currentPlace(bool fromDetail) const
{
    const MainDashboardModel& dashboard = m_deps.dashboard;
    if (dashboard.selectedCategory == DashboardCategory::trash)
        return ClipMenuPlace::trash;
    if (fromDetail)
        return ClipMenuPlace::detailMore;
    if (dashboard.selectedBoard)
        return ClipMenuPlace::board;
    return dashboard.isGridView() ? ClipMenuPlace::card : ClipMenuPlace::row;
}

void ClipActions::perform(ClipCommand command, const ClipboardItem& item)
{
    // The switch has no default case, so a compiler can point out a new command that is not
    // handled here.
    switch (command) {
    // These commands have no effect of their own when they arrive here.
    case ClipCommand::none:
    case ClipCommand::addToBoard:
    case ClipCommand::share:
        return;
    case ClipCommand::copyToClipboard:
        return copyOnDoubleClick(item);
    case ClipCommand::copyAsPlainText:
        return copyClip(item, true);
    case ClipCommand::pasteToActiveApp:
        return pasteToActiveApp(item);
    case ClipCommand::pasteAsPlainText:
        return pasteAsPlainText(item);
    case ClipCommand::revealFilesInFinder:
        return revealFilesInFinder(item);
    case ClipCommand::goToSource:
        return openClipSource(item);
    case ClipCommand::saveAsSnippet:
        return saveAsSnippet(item);
    case ClipCommand::rename:
    case ClipCommand::edit:
        return editClip(item);
    case ClipCommand::copyRecognizedText: {
        const QString text = item.extras->extractedText.value_or(QString()).trimmed();
        // Blank recognised text is ignored, which leaves the pasteboard as it was.
        if (!text.isEmpty())
            copyText(text);
        return;
    }
    case ClipCommand::togglePin:
        return togglePin(item);
    case ClipCommand::openInBrowser:
        // The content is passed on raw because openURL does the checking.
        return openURL(item.content);
    case ClipCommand::copyCleanURL:
        return copyCleanURL(item);
    case ClipCommand::copyMarkdownLink:
        return copyMarkdownLink(item);
    case ClipCommand::composeInMail:
        if (const std::optional<QString> mailto = mailtoAddress(item.content))
            openURL(*mailto);
        return;
    case ClipCommand::copyEmailDomain:
        return copyEmailDomain(item.content);
    case ClipCommand::copyRGB:
    // The command is passed along, as copyColor reads the wanted format from it.
    case ClipCommand::copyHSL:
        return copyColor(item, command);
    case ClipCommand::openInCodeEditor:
        return openInCodeEditor(item);
    case ClipCommand::copyMarkdownCodeBlock:
        return copyMarkdownCodeBlock(item);
    case ClipCommand::openFile:
        return openFile(item.content);
    case ClipCommand::revealInFinder:
        return revealInFinder(item.content);
    case ClipCommand::copyFilePath:
        return copyFilePath(QUrl::fromLocalFile(item.content).toLocalFile());
    case ClipCommand::saveImageAs:
        return saveImageAs(item);
    case ClipCommand::copyUppercase:
        return copyContent(item, uppercased);
    case ClipCommand::copyLowercase:
        return copyContent(item, lowercased);
    case ClipCommand::shareByEmail:
        return shareByEmail(item);
    case ClipCommand::saveToFile:
        return saveToFile(item);
    case ClipCommand::moveToTrash:
        return moveToTrash(item);
    case ClipCommand::restoreClip:
        return restoreClip(item);
    case ClipCommand::deleteForever:
        return requestDeleteForever(item);
    }
}

// MARK: - Copies

void ClipActions::putOnPasteboard(const QString& text)
{
    // Clearing has to come before writing, or the new text would be wiped.
    m_deps.pasteboard.clearContents();
    m_deps.pasteboard.writeString(text);
}

void ClipActions::playPurr()
{
    if (m_deps.sounds && SoundManager::isEnabled(m_deps.preferences))
        m_deps.sounds->play(QStringLiteral("Purr"));
}

// Copies without a sound; copyText does the same and also plays one, so the choice between them
// decides what the user hears.
void ClipActions::copyDerived(const QString& text)
{
    putOnPasteboard(text);
    m_deps.dashboard.showCopiedToast();
}

void ClipActions::copyOnDoubleClick(const ClipboardItem& item)
{
    m_deps.dashboard.copyOnDoubleClick(item);
}

// The manager gets the clip itself, not just its text, so this copy does not pass through
// putOnPasteboard.
void ClipActions::copyClip(const ClipboardItem& item, bool plainTextOnly)
{
    m_deps.manager.copyToPasteboard(item, plainTextOnly);
    m_deps.dashboard.showCopiedToast();
}

void ClipActions::copyText(const QString& text)
{
    putOnPasteboard(text);
    playPurr();
    m_deps.dashboard.showCopiedToast();
}

void ClipActions::copyCleanURL(const ClipboardItem& item)
{
    copyDerived(cleanURL(item.content));
}

void ClipActions::copyMarkdownLink(const ClipboardItem& item)
{
    copyDerived(markdownLink(item));
}

void ClipActions::copyEmailDomain(const QString& text)
{
    const QString domain = emailDomain(text);
    // With no domain the pasteboard is left alone and no toast claims a copy.
    if (!domain.isEmpty())
        copyDerived(domain);
}

// A format other than copyHSL is treated as RGB. Content that is not a colour copies nothing.
void ClipActions::copyColor(const ClipboardItem& item, ClipCommand format)
{
    const std::optional<QString> text = format == ClipCommand::copyHSL ? colorHSLText(item.content)
                                                                       : colorRGBText(item.content);
    if (text)
        copyDerived(*text);
}

void ClipActions::copyMarkdownCodeBlock(const ClipboardItem& item)
{
    copyDerived(markdownCodeBlock(item));
}

void ClipActions::copyFilePath(const QString& path)
{
    copyDerived(path);
}

void ClipActions::copyContent(const ClipboardItem& item, const std::function<QString(const QString&)>& transform)
{
    copyDerived(transform(item.content));
}

// A transformation that gives no result leaves the pasteboard untouched and shows no toast.
void ClipActions::copyTransformedContent(TextTransformation transformation, const ClipboardItem& item)
{
    if (const std::optional<QString> result = transformation.apply(item.content))
        copyDerived(*result);
}

// Works on the text passed in, not on the clip's content, and goes through copyText, so it is
// heard as well as shown.
void ClipActions::copyTransformedExtractedText(TextTransformation transformation, const QString& text)
{
    if (const std::optional<QString> result = transformation.apply(text))
        copyText(*result);
}

void ClipActions::copySingleLine(const QString& text)
{
    copyText(singleLineText(text));
}

void ClipActions::copyAsMarkdownQuote(const QString& text)
{
    copyText(markdownQuote(text));
}

void ClipActions::copyAsCodeBlock(const QString& text)
{
    copyText(codeBlockText(text));
}

// MARK: - Pastes

void ClipActions::pasteToActiveApp(const ClipboardItem& item)
{
    // The paste itself is left to whoever observes the notification. The clip travels inside a
    // QVariant, so an observer must read it back as a ClipboardItem.
    if (m_deps.notifications)
        m_deps.notifications->post(kPasteNotification, QVariant::fromValue(item));
}

void ClipActions::pasteAsPlainText(const ClipboardItem& item)
{
    if (m_deps.notifications)
        m_deps.notifications->post(kPasteNotification, QVariant::fromValue(item),
                                   {{QStringLiteral("plainText"), true}});
}

// MARK: - Opening

void ClipActions::openURL(const QString& address)
{
    const std::optional<QString> allowed = browserAddress(address);
    if (!allowed) {
        // The message leaves out the address, so clip content does not reach the log.
        logInfo(QStringLiteral("Refused to open an address that is not a web or mail address"));
        return;
    }
    m_deps.opener.openURL(*allowed);
}

void ClipActions::openFile(const QString& path)
{
    m_deps.opener.openURL(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

void ClipActions::revealFilesInFinder(const ClipboardItem& item)
{
    m_deps.opener.revealFiles(item.filePaths());
}

void ClipActions::revealInFinder(const QString& path)
{
    m_deps.opener.revealFiles({path});
}

// False when no callback is set, so the menu can ask without knowing whether sources are
// supported.
bool ClipActions::canOpenClipSource(const ClipboardItem& item) const
{
    return m_deps.canOpenClipSource && m_deps.canOpenClipSource(item);
}

void ClipActions::openClipSource(const ClipboardItem& item)
{
    // Asked again at the moment of opening, because the answer may have changed after the menu was
    // built.
    if (canOpenClipSource(item) && m_deps.openClipSource)
        m_deps.openClipSource(item);
}

void ClipActions::openInCodeEditor(const ClipboardItem& item)
{
    if (!m_deps.writePreviewFile)
        return;
    // Whatever the language, the file is read in a text editor: a page or a
    // script from a clip is never handed to a browser or a shell.
    const std::optional<QString> path = m_deps.writePreviewFile(item.content.toUtf8(),
                                                                codeFileExtension(item.language));
    if (path)
        m_deps.opener.openInTextEditor(*path);
}

// The image is encoded anew as PNG whatever its stored format, so the viewer receives a still
// picture. An image that cannot be loaded or encoded ends this without a message.
void ClipActions::previewImage(const ClipboardItem& item)
{
    if (!m_deps.writePreviewFile)
        return;
    const std::optional<QByteArray> png = pngData(m_deps.manager.image(item));
    if (!png)
        return;
    if (const std::optional<QString> path = m_deps.writePreviewFile(*png, QStringLiteral("png")))
        m_deps.opener.openURL(QUrl::fromLocalFile(*path).toString(QUrl::FullyEncoded));
}

// MARK: - Saving and sharing

void ClipActions::saveFile(const SaveRequest& request, std::function<std::optional<QByteArray>()> bytes, mode_t mode)
{
    if (!m_deps.chooseSaveLocation)
        return;
    // Copied out so that the callback below does not capture this object; the location may be
    // chosen long after this method returns.
    auto showFailure = m_deps.showFailure;
    m_deps.chooseSaveLocation(request, [bytes = std::move(bytes), showFailure, mode](std::optional<QString> path) {
        // No path means no location was chosen, which is not a failure and shows no message.
        if (!path)
            return;
        const auto fail = [&](const QString& reason) {
            logError(QStringLiteral("Could not save the file"), reason);
            if (showFailure)
                showFailure(QStringLiteral("Could not save \"%1\": %2").arg(QFileInfo(*path).fileName(), reason));
        };
        // The bytes are produced only once a location is known, so an abandoned save costs no PNG
        // encoding.
        const std::optional<QByteArray> data = bytes();
        // Only the image producer can come back empty; the one for text always has bytes, so the
        // message can speak of an image.
        if (!data) {
            fail(QStringLiteral("the image could not be converted."));
            return;
        }
        if (Status written = writeFileAtomically(*path, *data, mode); !written)
            fail(written.error().localizedDescription());
    });
}

void ClipActions::saveImageAs(const ClipboardItem& item)
{
    const QImage image = m_deps.manager.image(item);
    if (image.isNull())
        return;
    // Holds the file's own bytes for an animated GIF, because a QImage is a single picture and
    // saving it would lose the animation.
    std::optional<QByteArray> stored;
    const std::optional<QString> name = item.imageFileName();
    if (m_deps.manager.isAnimatedGIF(item) && name) {
        QFile file(m_deps.manager.mediaURL() + u'/' + *name);
        // If the file cannot be opened, nothing is stored and the still image is saved as PNG
        // instead.
        if (file.open(QIODevice::ReadOnly))
            stored = file.readAll();
    }
    // The extension follows the bytes that will really be written, not the clip's stored format.
    const QString extension = stored ? QStringLiteral("gif") : QStringLiteral("png");
    saveFile(
        {QStringLiteral("Save Image"), savedImageName(item, extension), extension},
        [stored, image]() -> std::optional<QByteArray> { return stored ? stored : pngData(image); }, fileMode(item));
}

void ClipActions::shareByEmail(const ClipboardItem& item)
{
    // Percent-encoding keeps the text inside the body field: "a&b" becomes "a%26b", where a bare
    // "&" would start another field. The encoded text is plain ASCII, so reading it as Latin-1
    // loses nothing.
    const QString mailto = QStringLiteral("mailto:?body=") + QString::fromLatin1(QUrl::toPercentEncoding(item.content));
    m_deps.opener.openURL(mailto);
}

void ClipActions::saveToFile(const ClipboardItem& item)
{
    if (item.type == ClipboardType::image) {
        saveImageAs(item);
        return;
    }
    // Converted now and captured by value, so the callback does not depend on the clip still being
    // there.
    const QByteArray text = item.content.toUtf8();
    saveFile(
        {QStringLiteral("Save to File"), savedImageName(item, QStringLiteral("txt")), QStringLiteral("txt")},
        [text]() -> std::optional<QByteArray> { return text; }, fileMode(item));
}

// Mode 0600 lets only the owner read and write; 0644 lets others read as well. The sensitive flag
// is tested on its own because privacy settings may leave a sensitive clip unmasked.
mode_t ClipActions::fileMode(const ClipboardItem& item) const
{
    // A saved secret stays the user's alone.
    return isMasked(item) || item.isSensitive ? 0600 : 0644;
}

void ClipActions::saveAsSnippet(const ClipboardItem& item)
{
    if (!m_deps.snippets)
        return;
    SnippetStore& store = *m_deps.snippets;
    const Snippet snippet = snippetFromText(store, item.content);
    // The list is changed as a copy and handed back through setSnippets, and the save is scheduled
    // only after that, so it covers the new snippet at the top.
    QList<Snippet> snippets = store.snippets();
    snippets.prepend(snippet);
    store.setSnippets(std::move(snippets));
    store.scheduleSave();
    // Set before the category changes, so the request is already waiting when the snippets are
    // shown.
    store.setFocusRequest(snippet.id);
    m_deps.dashboard.moveToCategory(DashboardCategory::snippets);
}

// MARK: - The clip itself

void ClipActions::editClip(const ClipboardItem& item)
{
    m_deps.dashboard.editClip(item);
}

void ClipActions::togglePin(const ClipboardItem& item)
{
    m_deps.manager.togglePin(item.id);
}

// Shared by moving to the Trash and restoring: in both cases the clip leaves the list being shown,
// so it is also taken out of the selection.
void ClipActions::performClipAction(const std::function<void(const QUuid&)>& operation, const ClipboardItem& item)
{
    operation(item.id);
    m_deps.dashboard.deselect(item.id);
}

void ClipActions::moveToTrash(const ClipboardItem& item)
{
    performClipAction([this](const QUuid& id) { m_deps.manager.deleteItem(id); }, item);
}

void ClipActions::restoreClip(const ClipboardItem& item)
{
    performClipAction([this](const QUuid& id) { m_deps.manager.restoreItem(id); }, item);
}

void ClipActions::requestDeleteForever(const ClipboardItem& item)
{
    // Only a clip that is in the Trash now is ever deleted for good.
    const QList<ClipboardItem>& items = m_deps.manager.items();
    // Looked up again by id because the clip passed in may be an older copy whose state has since
    // changed. The current one is what gets handed to the dashboard.
    const auto current = std::find_if(items.cbegin(), items.cend(),
                                      [&](const ClipboardItem& clip) { return clip.id == item.id; });
    // A clip that is already gone, or was restored in the meantime, ends the request silently.
    if (current == items.cend() || !current->isDeleted)
        return;
    m_deps.dashboard.requestDeleteForever(*current);
}

} // namespace pindra
