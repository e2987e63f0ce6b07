#pragma once

#include "content/TextTransformation.h"
#include "core/ClipboardItem.h"
#include "dashboard/ClipMenuModel.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <sys/types.h>

#include <functional>
#include <optional>

namespace pindra {

class ClipboardManager;
class MainDashboardModel;
class NotificationCenter;
class Opener;
class Pasteboard;
class Preferences;
class PrivacySettings;
class SnippetStore;
class Sounds;

// The address "Open in Browser", "Visit Site" and "Compose in Mail" may
// open: http and https as written, "www." text with https, and a "mailto:"
// address for an e-mail address; none for anything else (a "file:",
// "javascript:" or custom scheme is never handed to the desktop).
std::optional<QString> browserAddress(const QString& text);
// "mailto:" and the trimmed address, when the text is one e-mail address.
std::optional<QString> mailtoAddress(const QString& text);

// The extension a code clip's scratch file gets from its language.
QString codeFileExtension(const std::optional<QString>& language);
// The content without its tracking parameters, or unchanged.
QString cleanURL(const QString& content);
// "[title](address)"; "Link" stands in for a missing page title.
QString markdownLink(const ClipboardItem& item);
// A fenced block with the clip's language after the opening fence.
QString markdownCodeBlock(const ClipboardItem& item);
// What follows the first "@" of the trimmed text; empty without one.
QString emailDomain(const QString& text);
// Upper and lower case by the full Unicode mapping, whatever the locale.
QString uppercased(const QString& text);
QString lowercased(const QString& text);
// Recognised text on one line, as a Markdown quote, as a fenced block.
QString singleLineText(const QString& text);
QString markdownQuote(const QString& text);
QString codeBlockText(const QString& text);
// "Pindra_<capture time in whole seconds>.<extension>".
QString savedImageName(const ClipboardItem& item, const QString& extension);
// The colour texts of a colour clip; none when its text is no colour.
std::optional<QString> colorRGBText(const QString& content);
std::optional<QString> colorHSLText(const QString& content);

// What a save asks the user for: the window title, the proposed file name
// and the one allowed extension.
struct SaveRequest {
    QString title;
    QString proposedName;
    QString fileExtension;
};

// The clip operations of the dashboard's context menu and detail pane:
// copies (with the "Copied" toast), pastes through the command bus,
// opening, revealing, sharing and saving, snippets, trash and restore.
// Deleting for good only asks: the dashboard's alert confirms. Main thread.
class ClipActions {
public:
    struct Dependencies {
        MainDashboardModel& dashboard;
        ClipboardManager& manager;
        Pasteboard& pasteboard;
        Opener& opener;
        Preferences& preferences;
        Sounds* sounds = nullptr;
        NotificationCenter* notifications = nullptr;
        SnippetStore* snippets = nullptr;
        // Which sensitive clips are revealed; none: every sensitive clip is masked.
        PrivacySettings* privacy = nullptr;
        // Writes a file into the private scratch folder; its path, or none
        // when it could not be written.
        std::function<std::optional<QString>(const QByteArray& data, const QString& fileExtension)> writePreviewFile
            = {};
        // The clip's recorded source.
        std::function<bool(const ClipboardItem&)> canOpenClipSource = {};
        std::function<void(const ClipboardItem&)> openClipSource = {};
        // Asks where to save without blocking; the answer is the chosen path,
        // none when cancelled.
        std::function<void(const SaveRequest&, std::function<void(std::optional<QString>)>)> chooseSaveLocation = {};
        // Shows a failure to the user (a failed save).
        std::function<void(const QString& message)> showFailure = {};
    };

    explicit ClipActions(Dependencies deps);

    // Runs a menu command on the clip.
    void perform(ClipCommand command, const ClipboardItem& item);
    // The menu for the clip at a place, with what the actions know.
    QList<ClipMenuItem> menu(const ClipboardItem& item, ClipMenuPlace place) const;
    // Where a menu opened now stands: the Trash, the detail pane's "More",
    // a board, or a row or card of the list.
    ClipMenuPlace currentPlace(bool fromDetail) const;
    bool isMasked(const ClipboardItem& item) const;

    // Copies.
    void copyOnDoubleClick(const ClipboardItem& item);
    void copyClip(const ClipboardItem& item, bool plainTextOnly);
    void copyText(const QString& text);
    void copyCleanURL(const ClipboardItem& item);
    void copyMarkdownLink(const ClipboardItem& item);
    void copyEmailDomain(const QString& text);
    void copyColor(const ClipboardItem& item, ClipCommand format);
    void copyMarkdownCodeBlock(const ClipboardItem& item);
    void copyFilePath(const QString& path);
    void copyContent(const ClipboardItem& item, const std::function<QString(const QString&)>& transform);
    // Text transforms of a clip's content (silent) and of recognised text
    // (with the "Purr" sound).
    void copyTransformedContent(TextTransformation transformation, const ClipboardItem& item);
    void copyTransformedExtractedText(TextTransformation transformation, const QString& text);
    void copySingleLine(const QString& text);
    void copyAsMarkdownQuote(const QString& text);
    void copyAsCodeBlock(const QString& text);

    // Pastes into the application that was active before the dashboard.
    void pasteToActiveApp(const ClipboardItem& item);
    void pasteAsPlainText(const ClipboardItem& item);

    // Opening and revealing.
    void openURL(const QString& address);
    void openFile(const QString& path);
    void revealFilesInFinder(const ClipboardItem& item);
    void revealInFinder(const QString& path);
    bool canOpenClipSource(const ClipboardItem& item) const;
    void openClipSource(const ClipboardItem& item);
    void openInCodeEditor(const ClipboardItem& item);
    void previewImage(const ClipboardItem& item);

    // Saving and sharing.
    void saveImageAs(const ClipboardItem& item);
    void shareByEmail(const ClipboardItem& item);
    void saveToFile(const ClipboardItem& item);
    void saveAsSnippet(const ClipboardItem& item);

    // The clip itself.
    void editClip(const ClipboardItem& item);
    void togglePin(const ClipboardItem& item);
    void performClipAction(const std::function<void(const QUuid&)>& operation, const ClipboardItem& item);
    void moveToTrash(const ClipboardItem& item);
    void restoreClip(const ClipboardItem& item);
    void requestDeleteForever(const ClipboardItem& item);

private:
    void putOnPasteboard(const QString& text);
    void playPurr();
    // Puts a text made from a clip on the clipboard and shows the toast.
    void copyDerived(const QString& text);
    void saveFile(const SaveRequest& request, std::function<std::optional<QByteArray>()> bytes, mode_t mode);
    mode_t fileMode(const ClipboardItem& item) const;

    Dependencies m_deps;
};

} // namespace pindra
