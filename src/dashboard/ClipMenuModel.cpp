/*
 * Builds the context menu of one clip as a list of plain entries, each naming a command that is
 * carried out elsewhere. The Trash gets a short fixed list and returns early; for other places
 * clipContextMenu appends entries in the order they are shown. The part that depends on what the
 * clip holds comes from kindGroup, which looks at the content as well as the type. No state is
 * kept, so the list reflects the clip and the context only as they were at the call.
 */
#include "dashboard/ClipMenuModel.h"

#include "core/ClipClassification.h"
#include "core/ClipboardManager.h"
#include "dashboard/ClipActions.h"

#include <QUrl>

namespace pindra {

namespace {

// The accessible name is copied from the title at this moment, so code that changes the title
// afterwards has to set both. The entry starts enabled, without a submenu.
ClipMenuItem entry(ClipCommand command, const QString& title, const QString& symbol, bool destructive = false)
{
    ClipMenuItem item;
    item.command = command;
    item.title = title;
    item.symbol = symbol;
    item.destructive = destructive;
    item.accessibleName = title;
    return item;
}

// The separator flag is what marks a divider; its command stays none and its title empty.
ClipMenuItem divider()
{
    ClipMenuItem item;
    item.separator = true;
    return item;
}

// Decides which clips offer "Save as Snippet…". Images and files are the types left out.
bool isSnippetKind(ClipboardType type)
{
    return type == ClipboardType::text || type == ClipboardType::code || type == ClipboardType::link
           || type == ClipboardType::color;
}

// The text parses as an address on its own, as the link test wants: no
// blanks, nothing a strict parser refuses.
bool makesURL(const QString& text)
{
    if (text.isEmpty())
        return false;
    // A scheme is not required: "example.com" parses as a relative address and passes. Whether
    // such a text may be opened is left to browserAddress in kindGroup.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid();
}

// The first of the kind cases that applies; none for a link that is neither
// an address nor an e-mail address, and for a colour that does not parse.
QList<ClipMenuItem> kindGroup(const ClipboardItem& item, const ClipMenuContext& context)
{
    // The tests run from content to type. A link that parses as an address is settled first, then
    // any content that is an e-mail address, and only the rest is sorted by type. A text clip
    // holding just an e-mail address therefore gets the mail entries and not the upper and lower
    // case ones.
    QList<ClipMenuItem> group;
    if (item.type == ClipboardType::link && makesURL(item.content)) {
        // Only an address the browser may open is offered to it.
        if (browserAddress(item.content))
            group << entry(ClipCommand::openInBrowser, QStringLiteral("Open in Browser"), QStringLiteral("safari"));
        group << entry(ClipCommand::copyCleanURL, QStringLiteral("Copy Clean URL"), QStringLiteral("link"))
              << entry(ClipCommand::copyMarkdownLink, QStringLiteral("Copy as Markdown Link"),
                       QStringLiteral("text.quote"));
        return group;
    }
    if (isEmailAddress(item.content)) {
        // Passing the e-mail test does not guarantee a mailto address, so composing can be missing
        // while copying the domain is still offered.
        if (mailtoAddress(item.content))
            group << entry(ClipCommand::composeInMail, QStringLiteral("Compose in Mail"), QStringLiteral("paperplane"));
        group << entry(ClipCommand::copyEmailDomain, QStringLiteral("Copy Email Domain"), QStringLiteral("at"));
        return group;
    }
    switch (item.type) {
    case ClipboardType::color: {
        const std::optional<QString> rgb = colorRGBText(item.content);
        const std::optional<QString> hsl = colorHSLText(item.content);
        // Both forms are needed, because both are dereferenced below; a colour with only one of
        // them gets no entries.
        if (!rgb || !hsl)
            return group;
        // A masked colour does not show its value, not even in the menu.
        const auto title = [&](const QString& fixed, const QString& value) {
            // As entry copies the title into the accessible name, this choice also keeps a masked
            // value from being read out by a screen reader.
            return context.masked ? fixed : fixed + QStringLiteral(" (") + value + u')';
        };
        group << entry(ClipCommand::copyRGB, title(QStringLiteral("Copy RGB"), *rgb), QStringLiteral("paintpalette"))
              << entry(ClipCommand::copyHSL, title(QStringLiteral("Copy HSL"), *hsl), QStringLiteral("drop"));
        return group;
    }
    case ClipboardType::code:
        return {entry(ClipCommand::openInCodeEditor, QStringLiteral("Open in Editor"),
                      QStringLiteral("chevron.left.forwardslash.chevron.right")),
                entry(ClipCommand::copyMarkdownCodeBlock, QStringLiteral("Copy as Markdown Block"),
                      QStringLiteral("curlybraces"))};
    case ClipboardType::file:
        return {entry(ClipCommand::openFile, QStringLiteral("Open File"), QStringLiteral("arrow.up.forward.square")),
                entry(ClipCommand::revealInFinder, QStringLiteral("Reveal in Files"), QStringLiteral("folder")),
                entry(ClipCommand::copyFilePath, QStringLiteral("Copy File Path"), QStringLiteral("terminal"))};
    case ClipboardType::image:
        return {
            entry(ClipCommand::saveImageAs, QStringLiteral("Save Image As…"), QStringLiteral("square.and.arrow.down"))};
    case ClipboardType::text:
        return {entry(ClipCommand::copyUppercase, QStringLiteral("Copy in UPPERCASE"),
                      QStringLiteral("textformat.size.larger")),
                entry(ClipCommand::copyLowercase, QStringLiteral("Copy in lowercase"),
                      QStringLiteral("textformat.size.smaller"))};
    // Only a link that failed both tests above gets here. With every type listed and no default, a
    // compiler that warns about switches can point out a newly added type.
    case ClipboardType::link:
        return group;
    }
    return group;
}

} // namespace

QList<ClipMenuItem> clipContextMenu(const ClipboardItem& item, ClipMenuPlace place, const ClipMenuContext& context)
{
    // Only the Trash deletes for good, and only what is in it.
    if (place == ClipMenuPlace::trash) {
        ClipMenuItem remove = entry(ClipCommand::deleteForever, QStringLiteral("Delete Forever"),
                                    QStringLiteral("trash"), /*destructive=*/true);
        // A clip that is not in the Trash still shows the entry, but greyed out. Restoring stays
        // enabled either way.
        remove.enabled = item.isDeleted;
        return {entry(ClipCommand::restoreClip, QStringLiteral("Restore Clip"), QStringLiteral("arrow.uturn.backward")),
                remove};
    }

    QList<ClipMenuItem> menu;
    menu << entry(ClipCommand::copyToClipboard, QStringLiteral("Copy to Clipboard"), QStringLiteral("doc.on.doc"));
    // The plain text variants appear only for a clip with formatting to drop; for others they
    // would do the same as the regular entries next to them.
    if (item.hasRichText)
        menu << entry(ClipCommand::copyAsPlainText, QStringLiteral("Copy as Plain Text"), QStringLiteral("textformat"));
    menu << entry(ClipCommand::pasteToActiveApp, QStringLiteral("Paste to Active App"),
                  QStringLiteral("arrow.turn.up.right"));
    if (item.hasRichText)
        menu << entry(ClipCommand::pasteAsPlainText, QStringLiteral("Paste as Plain Text"),
                      QStringLiteral("arrow.turn.up.right"));
    // The label depends on the number of paths. kindGroup adds a separate revealInFinder command
    // for file clips further down.
    if (item.type == ClipboardType::file)
        menu << entry(ClipCommand::revealFilesInFinder, revealInFinderLabel(item), QStringLiteral("folder"));
    // Both are needed: the clip must have a source, and the caller must have found that it can be
    // opened.
    if (item.sourceURL && context.canOpenSource)
        menu << entry(ClipCommand::goToSource, QStringLiteral("Go to Source"), QStringLiteral("arrow.up.forward.app"));
    if (isSnippetKind(item.type))
        menu << entry(ClipCommand::saveAsSnippet, QStringLiteral("Save as Snippet…"), QStringLiteral("text.insert"));
    menu << entry(ClipCommand::rename, QStringLiteral("Rename…"), QStringLiteral("character.cursor.ibeam"));
    if (ClipboardManager::isEditableType(item.type))
        menu << entry(ClipCommand::edit, QStringLiteral("Edit…"), QStringLiteral("pencil"));
    // The type is tested first, so the extras are looked at for images only. Recognized text made
    // up of blanks counts as none.
    if (item.type == ClipboardType::image && item.extras->extractedText
        && !item.extras->extractedText->trimmed().isEmpty())
        menu << entry(ClipCommand::copyRecognizedText, QStringLiteral("Copy Recognized Text (OCR)"),
                      QStringLiteral("text.viewfinder"));
    menu << divider();
    // One command serves both states; the label and the symbol tell what choosing it will do.
    menu << entry(ClipCommand::togglePin, pinMenuLabel(item),
                  item.isPinned ? QStringLiteral("star.slash") : QStringLiteral("star"));
    menu << entry(ClipCommand::addToBoard, QStringLiteral("Add to Board"), QStringLiteral("folder"));
    menu << divider();
    // This can add nothing. Share follows in the same section, so the dividers around it never end
    // up next to each other.
    menu << kindGroup(item, context);
    // No share services here: a mail with the text, or a file of it.
    ClipMenuItem share = entry(ClipCommand::share, QStringLiteral("Share…"), QStringLiteral("square.and.arrow.up"));
    share.submenu = {
        entry(ClipCommand::shareByEmail, QStringLiteral("Email"), QStringLiteral("envelope")),
        entry(ClipCommand::saveToFile, QStringLiteral("Save to File…"), QStringLiteral("square.and.arrow.down"))};
    menu << share;
    menu << divider();
    menu << entry(ClipCommand::moveToTrash, QStringLiteral("Move to Trash"), QStringLiteral("trash"),
                  /*destructive=*/true);
    return menu;
}

QString revealInFinderLabel(const ClipboardItem& item)
{
    // A clip without paths also gets the "All" wording, as only a count of one selects the other.
    return item.filePaths().size() == 1 ? QStringLiteral("Reveal in Files") : QStringLiteral("Reveal All in Files");
}

QString pinMenuLabel(const ClipboardItem& item)
{
    return item.isPinned ? QStringLiteral("Unpin Clip") : QStringLiteral("Pin Clip");
}

} // namespace pindra
