/*
 * Turns clicks and menu choices in the detail pane into calls on the clip operations, the
 * clipboard manager or the dashboard. detailActionHandlers packs three closures over a copy of the
 * context: one switches on the row buttons' actions, the others forward to performPanelRow and
 * fillPanelMenu. The make functions at the end build the views and give them these closures or a
 * single copy function. The context holds references, so copying it does not extend the life of
 * the objects behind it.
 */
#include "dashboard/views/detail/actions/DetailActions.h"

#include "content/TextTransformation.h"
#include "core/ClipboardManager.h"
#include "dashboard/ClipActions.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/detail/actions/ActionsPanelView.h"
#include "dashboard/views/detail/actions/ClipActionRowView.h"
#include "dashboard/views/detail/actions/KindSections.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"

#include <QMenu>

namespace pindra {

namespace {

QAction* addItem(QMenu& menu, const QString& title, const QString& symbol, std::function<void()> run)
{
    // The symbol is made for this menu, with its colour resolved against the menu and its pixmap
    // at the menu's pixel ratio. A null pixmap leaves the entry with its title alone.
    const QPixmap icon = IconRegistry::pixmap(symbol, 16, Color::secondaryLabelColor().resolved(&menu),
                                              menu.devicePixelRatioF());
    QAction* action = menu.addAction(title);
    if (!icon.isNull())
        action->setIcon(icon);
    // The menu is the connection's context object, so run is no longer called once the menu is
    // destroyed.
    QObject::connect(action, &QAction::triggered, &menu, std::move(run));
    return action;
}

// A fixed text, copied like every text derived from a clip: silently, with
// the toast. The copy operations take it as the result of a transform.
std::function<QString(const QString&)> constantText(const QString& text)
{
    // The text is captured by value, so the function can be kept after the caller's string is
    // gone.
    return [text](const QString&) { return text; };
}

void showQRCode(MainDashboardModel& dashboard, const QString& text, const ClipboardItem& item)
{
    // A fresh id sets each request apart, even when the same text of the same clip is asked for
    // twice. The request is stored before changed() goes out, so that a listener finds it there.
    dashboard.qrRequest = QRCodeRequest{QUuid::createUuid(), text, item.id};
    Q_EMIT dashboard.changed();
}

void extractTextFromImage(ClipboardManager& manager, const ClipboardItem& item)
{
    // Both checks end quietly: a clip of another type is never loaded as an image, and a null
    // image never reaches recognition.
    if (item.type != ClipboardType::image)
        return;
    const QImage image = manager.image(item);
    if (!image.isNull())
        manager.recognizeText(image, item);
}

// Lists the transformations offered for the clip's content, each group as a titled section in the
// menu itself. Nothing is transformed while the menu fills; the work starts when an entry is
// triggered. The entries hold their own copy of the clip but a reference to actions, which must
// outlive the menu.
void fillTransformMenu(ClipActions& actions, QMenu& menu, const ClipboardItem& item)
{
    for (const TextTransformationGroup& group : TextTransformationGroup::groups(item.content)) {
        menu.addSection(group.title);
        for (const TextTransformation transformation : group.transformations) {
            addItem(menu, transformation.title(), transformation.icon(),
                    [&actions, transformation, item] { actions.copyTransformedContent(transformation, item); });
        }
    }
}

// Works on the recognised text instead of the clip, so the entries call the operations that take a
// plain string. The lambdas copy the text, since the caller's row may be gone by the time an entry
// is triggered.
void fillExtractedTextMenu(ClipActions& actions, QMenu& menu, const QString& text)
{
    menu.addSection(QStringLiteral("Extracted Text Actions"));
    addItem(menu, QStringLiteral("Copy Raw Text"), QStringLiteral("doc.on.doc"),
            [&actions, text] { actions.copyText(text); });
    addItem(menu, QStringLiteral("Copy Single-Line (No Breaks)"), QStringLiteral("arrow.right.to.line"),
            [&actions, text] { actions.copySingleLine(text); });
    addItem(menu, QStringLiteral("Copy as Markdown Quote"), QStringLiteral("text.quote"),
            [&actions, text] { actions.copyAsMarkdownQuote(text); });
    addItem(menu, QStringLiteral("Copy as Code Block"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
            [&actions, text] { actions.copyAsCodeBlock(text); });
    menu.addSection(QStringLiteral("Transform Extracted Text"));
    // The groups depend on the extracted text. Here each group gets a submenu, which keeps the
    // four copy entries above in view, unlike the flat sections of fillTransformMenu.
    for (const TextTransformationGroup& group : TextTransformationGroup::groups(text)) {
        QMenu* submenu = menu.addMenu(group.title);
        for (const TextTransformation transformation : group.transformations) {
            addItem(*submenu, transformation.title(), transformation.icon(),
                    [&actions, transformation, text] { actions.copyTransformedExtractedText(transformation, text); });
        }
    }
}

} // namespace

// Maps one row to one operation. Some cases work on the clip itself, others on row.argument, the
// value the row was built with, so the argument must belong to the same clip as item. The
// operations give nothing back here, and a caller learns nothing about failure.
void performPanelRow(const DetailActionsContext& context, const ActionsPanelRow& row, const ClipboardItem& item)
{
    ClipActions& actions = context.actions;
    switch (row.action) {
    case PanelAction::openInBrowser:
    case PanelAction::composeEmail:
    case PanelAction::openQRCodeLink:
        actions.openURL(row.argument);
        return;
    case PanelAction::copyCleanURL:
        actions.copyCleanURL(item);
        return;
    case PanelAction::copyMarkdownLink:
        actions.copyMarkdownLink(item);
        return;
    case PanelAction::showLinkQRCode:
    case PanelAction::showTextQRCode:
        // Never for a masked clip: its rows do not offer a code.
        if (!actions.isMasked(item))
            showQRCode(context.dashboard, row.argument, item);
        return;
    case PanelAction::copyEmailAddress:
    case PanelAction::copyQRCodeContent:
        // The row's argument is what gets copied: constantText ignores the text it is handed. The
        // clip still goes along, so copyContent knows which clip the text came from.
        actions.copyContent(item, constantText(row.argument));
        return;
    case PanelAction::copyDomain:
        // Takes the clip's whole content, not row.argument, and leaves finding the domain to the
        // operation.
        actions.copyEmailDomain(item.content);
        return;
    case PanelAction::extractTextFromImage:
        // Starts recognition without waiting for a text here. An open ImagePreviewWithText picks
        // the result up from the stored clip on a later itemsChanged.
        extractTextFromImage(context.manager, item);
        return;
    case PanelAction::copyExtractedText:
        actions.copyText(row.argument);
        return;
    case PanelAction::previewImage:
        actions.previewImage(item);
        return;
    case PanelAction::saveImageAs:
        actions.saveImageAs(item);
        return;
    case PanelAction::copyImage:
        actions.copyClip(item, false);
        return;
    case PanelAction::copyHexCode:
        // The function itself is passed, not its result, so copyContent decides when and on which
        // text it runs.
        actions.copyContent(item, uppercased);
        return;
    case PanelAction::copyRGBString:
        actions.copyColor(item, ClipCommand::copyRGB);
        return;
    case PanelAction::copyHSLString:
        actions.copyColor(item, ClipCommand::copyHSL);
        return;
    case PanelAction::openInCodeEditor:
        actions.openInCodeEditor(item);
        return;
    case PanelAction::copyMarkdownBlock:
        actions.copyMarkdownCodeBlock(item);
        return;
    case PanelAction::copyTrimmedCode:
        // Whitespace goes at both ends only: "  int x;\n" becomes "int x;", while line breaks and
        // indentation between the first and last visible characters stay.
        actions.copyContent(item, [](const QString& content) { return content.trimmed(); });
        return;
    case PanelAction::openFile:
        actions.openFile(row.argument);
        return;
    case PanelAction::revealInFinder:
        actions.revealFilesInFinder(item);
        return;
    case PanelAction::copyFilePath:
        actions.copyFilePath(row.argument);
        return;
    case PanelAction::pasteIntoCurrentApp:
        actions.pasteToActiveApp(item);
        return;
    case PanelAction::copyUppercase:
        actions.copyContent(item, uppercased);
        return;
    case PanelAction::copyLowercase:
        actions.copyContent(item, lowercased);
        return;
    case PanelAction::copyTitleCase:
        actions.copyContent(item, capitalizedText);
        return;
    case PanelAction::writeWithAI:
        // Opens the same editor call as the edit button of the row under the header.
        context.dashboard.editClip(item);
        return;
    case PanelAction::extractedTextMenu:
    case PanelAction::transformTextMenu:
    case PanelAction::share:
        // Menu rows act through their menu.
        return;
    }
}

// Adds entries to the menu it is given and does not clear it first, so a caller that reuses a menu
// has to empty it before the next call.
void fillPanelMenu(const DetailActionsContext& context, QMenu& menu, const ActionsPanelRow& row,
                   const ClipboardItem& item)
{
    ClipActions& actions = context.actions;
    switch (row.action) {
    case PanelAction::transformTextMenu:
        fillTransformMenu(actions, menu, item);
        return;
    case PanelAction::extractedTextMenu:
        fillExtractedTextMenu(actions, menu, row.argument);
        return;
    case PanelAction::share:
        // The clip is copied into both entries, so each acts on the clip as it was when the menu
        // was filled.
        addItem(menu, QStringLiteral("Email"), QStringLiteral("envelope"),
                [&actions, item] { actions.shareByEmail(item); });
        addItem(menu, QStringLiteral("Save to File…"), QStringLiteral("square.and.arrow.down"),
                [&actions, item] { actions.saveToFile(item); });
        return;
    // A row without a menu adds nothing, which leaves the menu as it came.
    default:
        return;
    }
}

DetailActionHandlers detailActionHandlers(const DetailActionsContext& context)
{
    // The three functions are independent of each other and of this object, so the struct can be
    // copied into several widgets.
    DetailActionHandlers handlers;
    // Each handler keeps its own copy: the widgets may outlive the caller's.
    handlers.rowAction = [context](ClipActionButton::Action action, const ClipboardItem& item) {
        ClipActions& actions = context.actions;
        MainDashboardModel& dashboard = context.dashboard;
        switch (action) {
        case ClipActionButton::Action::paste:
            actions.pasteToActiveApp(item);
            return;
        case ClipActionButton::Action::copy:
            actions.copyOnDoubleClick(item);
            return;
        case ClipActionButton::Action::togglePin:
            actions.togglePin(item);
            return;
        case ClipActionButton::Action::edit:
            dashboard.editClip(item);
            return;
        // These three close the pane whichever clip it shows.
        case ClipActionButton::Action::moveToTrash:
            dashboard.moveToTrashAndClose(item);
            return;
        case ClipActionButton::Action::restore:
            dashboard.restoreAndClose(item);
            return;
        case ClipActionButton::Action::deleteForever:
            dashboard.requestDeleteForeverAndClose(item);
            return;
        }
    };
    handlers.panelAction = [context](const ActionsPanelRow& row, const ClipboardItem& item) {
        performPanelRow(context, row, item);
    };
    handlers.fillMenu = [context](QMenu& menu, const ActionsPanelRow& row, const ClipboardItem& item) {
        fillPanelMenu(context, menu, row, item);
    };
    return handlers;
}

QWidget* makeClipActionRow(const DetailActionsContext& context, const ClipboardItem& item, QWidget* parent)
{
    // The category is read once, here. The row keeps its own copy, so a later change of the
    // selected category does not alter the buttons of a row already made.
    return new ClipActionRowView(context.manager, item, context.dashboard.selectedCategory,
                                 detailActionHandlers(context), parent);
}

QWidget* makeClipActionsPanel(const DetailActionsContext& context, const ClipboardItem& item, QWidget* parent)
{
    return new ActionsSection(context.manager, context.privacy, item, detailActionHandlers(context), parent);
}

QWidget* makeColorFormatRow(const DetailActionsContext& context, const ClipboardItem& item, QWidget* parent)
{
    // A pointer to the operations is captured instead of the context, which is a reference
    // parameter and may be gone when the button is clicked.
    ClipActions* actions = &context.actions;
    // The stored text, silently, with the toast.
    return makeColorFormatRow(
        item, [actions, item](const QString& text) { actions->copyContent(item, constantText(text)); }, parent);
}

QWidget* makeImagePreviewWithText(const DetailActionsContext& context, const ClipboardItem& item, QWidget* parent)
{
    // As above, the closure outlives this call. It passes on the text alone, since copyText takes
    // no clip.
    ClipActions* actions = &context.actions;
    return new ImagePreviewWithText(
        context.manager, item, [actions](const QString& text) { actions->copyText(text); }, parent);
}

} // namespace pindra
