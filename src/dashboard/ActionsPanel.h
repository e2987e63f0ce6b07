#pragma once

#include "core/ClipboardItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace pindra {

// What one row of the detail pane's Actions card does.
enum class PanelAction {
    // Links.
    openInBrowser,
    copyCleanURL,
    copyMarkdownLink,
    showLinkQRCode,
    // E-mail addresses.
    composeEmail,
    copyEmailAddress,
    copyDomain,
    // Images.
    extractTextFromImage,
    copyExtractedText,
    extractedTextMenu,
    copyQRCodeContent,
    openQRCodeLink,
    previewImage,
    saveImageAs,
    copyImage,
    // Colours.
    copyHexCode,
    copyRGBString,
    copyHSLString,
    // Code.
    openInCodeEditor,
    copyMarkdownBlock,
    copyTrimmedCode,
    // Files.
    openFile,
    revealInFinder,
    copyFilePath,
    // Text.
    pasteIntoCurrentApp,
    copyUppercase,
    copyLowercase,
    copyTitleCase,
    writeWithAI,
    showTextQRCode,
    transformTextMenu,
    // Every clip.
    share,
};

// One row of the Actions card: a symbol, a title and a one-line subtitle.
struct ActionsPanelRow {
    PanelAction action = PanelAction::share;
    QString title;
    QString icon;
    // Shown under the title; a masked clip's content never shows here.
    QString subtitle;
    bool enabled = true;
    // What the row opens or copies when that is not the clip itself: the
    // address of an open row, the text of a copy row. Never shown.
    QString argument;
    // The subtitle whole where it shows only its beginning (the case rows'
    // first characters): what screen readers hear. Empty: the subtitle is
    // whole.
    QString wholeSubtitle = {};

    // These rows open a menu instead of acting: the further copies of a
    // text, and where to share.
    bool opensMenu() const
    {
        return action == PanelAction::transformTextMenu || action == PanelAction::extractedTextMenu
               || action == PanelAction::share;
    }
    bool operator==(const ActionsPanelRow&) const = default;
};

// The rows of the clip's group, chosen by the first that applies (link,
// e-mail address, image, colour, code, file, text), then "Share…". While
// the clip is masked every subtitle taken from its content is masked and
// no QR code is offered.
QList<ActionsPanelRow> actionsPanel(const ClipboardItem& item, bool masked);

// The text with the first letter of every word upper-cased and its other
// letters lower-cased; words are parted by blanks, tabs and line breaks.
QString capitalizedText(const QString& text);
// The number of pieces between white space.
qsizetype wordCount(const QString& text);

} // namespace pindra
