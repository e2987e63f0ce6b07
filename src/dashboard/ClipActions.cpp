#include "dashboard/ClipActions.h"

#include "dashboard/MainDashboardModel.h"

namespace pindra {

std::optional<QString> browserAddress(const QString& text)
{
    (void)text;
    return {};
}

std::optional<QString> mailtoAddress(const QString& text)
{
    (void)text;
    return {};
}

QString codeFileExtension(const std::optional<QString>& language)
{
    (void)language;
    return {};
}

QString cleanURL(const QString& content)
{
    (void)content;
    return {};
}

QString markdownLink(const ClipboardItem& item)
{
    (void)item;
    return {};
}

QString markdownCodeBlock(const ClipboardItem& item)
{
    (void)item;
    return {};
}

QString emailDomain(const QString& text)
{
    (void)text;
    return {};
}

QString uppercased(const QString& text)
{
    (void)text;
    return {};
}

QString lowercased(const QString& text)
{
    (void)text;
    return {};
}

QString singleLineText(const QString& text)
{
    (void)text;
    return {};
}

QString markdownQuote(const QString& text)
{
    (void)text;
    return {};
}

QString codeBlockText(const QString& text)
{
    (void)text;
    return {};
}

QString savedImageName(const ClipboardItem& item, const QString& extension)
{
    (void)item;
    (void)extension;
    return {};
}

std::optional<QString> colorRGBText(const QString& content)
{
    (void)content;
    return {};
}

std::optional<QString> colorHSLText(const QString& content)
{
    (void)content;
    return {};
}

ClipActions::ClipActions(Dependencies deps)
    : m_deps(std::move(deps))
{
}

void ClipActions::perform(ClipCommand command, const ClipboardItem& item)
{
    (void)command;
    (void)item;
}

QList<ClipMenuItem> ClipActions::menu(const ClipboardItem& item, ClipMenuPlace place) const
{
    (void)item;
    (void)place;
    return {};
}

bool ClipActions::isMasked(const ClipboardItem& item) const
{
    (void)item;
    return {};
}

void ClipActions::copyOnDoubleClick(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::copyClip(const ClipboardItem& item, bool plainTextOnly)
{
    (void)item;
    (void)plainTextOnly;
}

void ClipActions::copyText(const QString& text)
{
    (void)text;
}

void ClipActions::copyCleanURL(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::copyMarkdownLink(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::copyEmailDomain(const QString& text)
{
    (void)text;
}

void ClipActions::copyColor(const ClipboardItem& item, ClipCommand format)
{
    (void)item;
    (void)format;
}

void ClipActions::copyMarkdownCodeBlock(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::copyFilePath(const QString& path)
{
    (void)path;
}

void ClipActions::copyContent(const ClipboardItem& item, const std::function<QString(const QString&)>& transform)
{
    (void)item;
    (void)transform;
}

void ClipActions::copyTransformedContent(TextTransformation transformation, const ClipboardItem& item)
{
    (void)transformation;
    (void)item;
}

void ClipActions::copyTransformedExtractedText(TextTransformation transformation, const QString& text)
{
    (void)transformation;
    (void)text;
}

void ClipActions::copySingleLine(const QString& text)
{
    (void)text;
}

void ClipActions::copyAsMarkdownQuote(const QString& text)
{
    (void)text;
}

void ClipActions::copyAsCodeBlock(const QString& text)
{
    (void)text;
}

void ClipActions::pasteToActiveApp(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::pasteAsPlainText(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::openURL(const QString& address)
{
    (void)address;
}

void ClipActions::openFile(const QString& path)
{
    (void)path;
}

void ClipActions::revealFilesInFinder(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::revealInFinder(const QString& path)
{
    (void)path;
}

bool ClipActions::canOpenClipSource(const ClipboardItem& item) const
{
    (void)item;
    return {};
}

void ClipActions::openClipSource(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::openInCodeEditor(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::previewImage(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::saveImageAs(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::shareByEmail(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::saveToFile(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::saveAsSnippet(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::editClip(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::togglePin(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::performClipAction(const std::function<void(const QUuid&)>& operation, const ClipboardItem& item)
{
    (void)operation;
    (void)item;
}

void ClipActions::moveToTrash(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::restoreClip(const ClipboardItem& item)
{
    (void)item;
}

void ClipActions::requestDeleteForever(const ClipboardItem& item)
{
    (void)item;
}

} // namespace pindra
