/*
 * Builds the dashboard's pages, sheets, clip actions and detail pane as callbacks that create
 * their widgets only when called. Each function takes a bundle of references, pointers and
 * functions, and the factories that need it keep a copy of it. The bundle itself may therefore be
 * short-lived, but the services it refers to have to outlive the callbacks and the widgets made
 * from them. Optional services are null pointers or empty functions: some are tested here, so that
 * a page or an action is left out, and others, such as the privacy settings, are passed on as they
 * are.
 */
#include "app/DashboardContent.h"

#include "app/PreviewFiles.h"
#include "app/ShellActions.h"
#include "app/ClipSourceResolver.h"
#include "platform/Sounds.h"
#include "shell/BundleInfo.h"

#include "content/views/ClipEditSheet.h"
#include "core/ClipboardManager.h"
#include "platform/Pasteboard.h"
#include "content/views/CreateClipModalView.h"
#include "content/views/QRCodeSheet.h"
#include "dashboard/views/detail/actions/DetailActions.h"
#include "dashboard/views/detail/actions/KindSections.h"
#include "dashboard/views/detail/boards/ClipBoardBlock.h"
#include "dashboard/views/detail/boards/ClipTagsSection.h"
#include "mcp/views/AIToolsView.h"
#include "onboarding/FeatureIntro.h"
#include "onboarding/views/FeatureIntroViews.h"
#include "paste/AppRulesPage.h"
#include "paste/views/AppRulesView.h"
#include "paste/views/CombineSheet.h"
#include "shell/InstalledApps.h"
#include "snippets/views/SnippetsView.h"
#include "stats/views/StatsView.h"

#include <algorithm>

namespace pindra {

namespace {

// The icon lambda holds the provider's address instead of a reference to `content`, so it still
// works after the bundle is gone.
DemoServices demoServices(const DashboardContent& content)
{
    AppIconProvider* icons = &content.appIcons;
    return {content.scheduler,
            [icons](const std::optional<QString>& id, const QString& name) { return icons->icon(id, name); },
            content.reduceMotion};
}

// "How it works" on the page opens its intro; an automatic intro also opens
// by itself the first time the page comes on screen.
template <typename Page>
Page* withIntro(Page* page, FeatureIntro intro, bool automatic, const DashboardContent& content)
{
    auto* host = new FeatureIntroHost(*page, intro, automatic, content.preferences, demoServices(content));
    // Each page type used here has to declare an `introRequested` signal, or the template does not
    // compile. With the host as context object, the connection ends when the host is destroyed, so
    // the lambda never runs on a dead host.
    QObject::connect(page, &Page::introRequested, host, [host] { host->presenter().setPresented(true); });
    return page;
}

// The AI tools page's code blocks copy set-up texts; capture leaves those out.
std::function<void()> skipCapture(const DashboardContent& content)
{
    ClipboardManager* history = &content.history;
    Pasteboard* pasteboard = &content.pasteboard;
    // The count is read when the callback runs, not when it is made, so it has to be called after
    // the copy. If the copy takes the count from 7 to 8, a call before it would record 7 and the
    // copy would still count as a new change.
    return [history, pasteboard] { history->setLastChangeCount(pasteboard->changeCount()); };
}

QWidget* rulesPage(const DashboardContent& content)
{
    // The page model outlives the view's children: it becomes the view's
    // last child.
    auto* model = new AppRulesPage(content.rules, content.history, content.preferences, content.installedNames);
    // The view takes the model by reference, so the model has to be made first and can get its
    // parent only after the view's constructor. By then the children made in that constructor are
    // already in the list, and QObject deletes children in list order.
    auto* view = new AppRulesView(*model, content.installedApps, content.appIcons);
    model->setParent(view);
    // The view asks for its intro itself the first time it is shown.
    return withIntro(view, FeatureIntro::pasteRules, /*automatic=*/false, content);
}

} // namespace

// A null result from the factory means that no page is made here: the category is not one of the
// cases below, or the optional service behind it is missing.
MainDashboardView::PageFactory dashboardPages(const DashboardContent& content)
{
    // Captured by copy because the factory is called after this function has returned. The copied
    // reference members still refer to the same services, so pages made at different times work on
    // the same stores.
    return [content](DashboardCategory page) -> QWidget* {
        switch (page) {
        case DashboardCategory::pasteRules:
            return rulesPage(content);
        case DashboardCategory::snippets:
            // "Copy Text" is a copy like any other, taken as ours.
            return withIntro(new SnippetsView({content.snippets, content.keyMonitor, content.pasteboard,
                                               content.scheduler, content.clock}),
                             FeatureIntro::snippets, /*automatic=*/true, content);
        case DashboardCategory::aiTools:
            return withIntro(
                new AIToolsView({content.mcpSettings, content.mcpLog, content.approvals, content.mcpSetup,
                                 content.preferences, content.scheduler, content.connections, content.clock},
                                {content.pasteboard, content.scheduler, skipCapture(content)}, &content.appIcons),
                FeatureIntro::aiTools, /*automatic=*/true, content);
        case DashboardCategory::settings:
            // Calling an empty std::function throws std::bad_function_call, so it is tested first.
            return content.settings ? content.settings() : nullptr;
        case DashboardCategory::stats: {
            // Tested before the options are filled, so the view never gets a null tracker from
            // here.
            if (!content.stats)
                return nullptr;
            StatsViewOptions options;
            options.tracker = content.stats;
            return new StatsView(content.history, content.preferences, content.clock, options);
        }
        default:
            return nullptr;
        }
    };
}

// Each entry makes a new sheet per call. `done` is moved into the sheet, except for the combine
// sheet, which ignores it.
MainDashboardView::Sheets dashboardSheets(const DashboardContent& content)
{
    MainDashboardView::Sheets sheets;
    sheets.clipEdit = [content](const ClipboardItem& item, std::function<void()> done) -> QWidget* {
        return new ClipEditSheet(content.history, content.languageModel, item, std::move(done));
    };
    sheets.qrCode = [content](const QRCodeRequest& request, std::function<void()> done) -> QWidget* {
        // The request names the clip only by its id, so the clip is looked up when the sheet is
        // made. Without an id, or when the history no longer holds that clip, `item` stays empty
        // and the sheet still opens on the request's text.
        std::optional<ClipboardItem> item;
        if (request.clipID) {
            const QList<ClipboardItem>& items = content.history.items();
            const auto found = std::find_if(items.cbegin(), items.cend(),
                                            [&](const ClipboardItem& clip) { return clip.id == *request.clipID; });
            // The clip is copied out of the list, because the history can change while the sheet
            // is open and an iterator into it would not survive that.
            if (found != items.cend())
                item = *found;
        }
        auto* sheet = new QRCodeSheet(request.text, std::move(done), content.pasteboard, content.privacy,
                                      std::move(item));
        // Passed on even when null, which stands for Qt's own dialog.
        sheet->setFileChooser(content.fileChooser);
        return sheet;
    };
    // The sheet closes itself (Cancel, a paste, Save as Clip).
    sheets.combine = [content](const CombineRequest& request, std::function<void()>) -> QWidget* {
        // The request and the sheet's model have separate enums, matched by hand: merge becomes
        // merge and everything else becomes stack. A further mode added to the request would open
        // as stack, with no compiler warning, until it is handled here.
        const auto mode = request.mode == CombineRequest::Mode::merge ? CombineSheetModel::Mode::merge
                                                                      : CombineSheetModel::Mode::stack;
        return new CombineSheet({content.history, content.preferences, content.notifications, content.clock,
                                 &content.pasteboard, content.sounds, content.privacy},
                                request.itemIDs, mode);
    };
    sheets.newClip = [content](const std::optional<QUuid>& boardID, std::function<void()> done) -> QWidget* {
        return new CreateClipModalView(content.history, boardID, std::move(done));
    };
    sheets.boardsIntro = [content](std::function<void()> done) -> QWidget* {
        auto* sheet = new FeatureIntroSheet(FeatureIntro::boards, demoServices(content), std::move(done));
        // Every closing marks it seen, "Got It" or not.
        Preferences* preferences = &content.preferences;
        // QDialog emits `finished` for accepting and rejecting alike, which is why this does not
        // rely on `done`. The lambda keeps only the preferences pointer, so the preferences have
        // to outlive the sheet.
        QObject::connect(sheet, &QDialog::finished, sheet,
                         [preferences] { feature_intro::markSeen(FeatureIntro::boards, *preferences); });
        return sheet;
    };
    return sheets;
}

ClipActionServices dashboardClipActions(const DashboardContent& content)
{
    ClipActionServices services;
    // The opener decides for the whole set: without one, even the pasteboard and the snippets stay
    // unset, and the caller gets the services in their default state.
    if (!content.opener)
        return services;
    services.pasteboard = &content.pasteboard;
    services.opener = content.opener;
    services.fileChooser = content.fileChooser;
    services.sounds = content.sounds;
    services.snippets = &content.snippets;
    // Without a preview store the function is left at its default, so whoever uses it has to test
    // it before calling. The lambda copies the pointer, not the bundle.
    if (PreviewFiles* previews = content.previews) {
        services.writePreviewFile = [previews](const QByteArray& data, const QString& extension) {
            return previews->writePreviewFile(data, extension);
        };
    }
    // Both functions are set together or not at all, so a caller that finds one can count on the
    // other.
    if (ClipSourceOpening* source = content.clipSource) {
        services.canOpenClipSource = [source](const ClipboardItem& item) { return source->canOpenClipSource(item); };
        services.openClipSource = [source](const ClipboardItem& item) { source->openClipSource(item); };
    }
    services.addToBoardMenu = addToBoardMenuFiller;
    return services;
}

// The factory builds its actions and slots anew for each pane, from the window passed in at that
// moment and not from one captured earlier.
MainDashboardView::DetailFactory dashboardDetailPane(const DashboardContent& content)
{
    return [content](const ClipboardItem& item, MainDashboardView& window) -> QWidget* {
        MainDashboardModel& dashboard = window.model();
        DetailPaneActions actions;
        // This name compiles only with Qt's lower-case keywords switched off (QT_NO_KEYWORDS),
        // since `slots` is otherwise an empty macro.
        DetailPaneSlots slots;
        slots.board = makeClipBoardBlock;
        slots.tags = makeClipTagsSection;
        slots.emailSection = [](const QString& address, const QString& domain) {
            return makeEmailSection(address, domain);
        };
        slots.fileImagePreview = [](const QString& path) { return makeFileImagePreview(path); };
        // A window without clip actions still gets a pane, but with the link, copy, action row,
        // action panel, colour format and image text entries unset. The callbacks keep this
        // pointer, so the ClipActions object has to live as long as the pane.
        if (ClipActions* clipActions = window.clipActions()) {
            actions.openURL = [clipActions](const QString& address) { clipActions->openURL(address); };
            actions.copyText = [clipActions](const QString& text) { clipActions->copyText(text); };
            // Copies the clip's content as it is stored, with no conversion to another colour
            // format.
            actions.copyColorHex = [clipActions](const ClipboardItem& clip) { clipActions->copyText(clip.content); };
            const DetailActionsContext context{dashboard, content.history, *clipActions, content.privacy};
            // Each of these lambdas keeps its own copy of the context, as the local one ends with
            // this call. They ignore the model passed to the slot and use the window's model,
            // which the context was made with.
            slots.actionRow = [context](const ClipboardItem& clip, MainDashboardModel&) {
                return makeClipActionRow(context, clip);
            };
            slots.actions = [context](const ClipboardItem& clip, MainDashboardModel&) {
                return makeClipActionsPanel(context, clip);
            };
            slots.colorFormatRow = [context](const ClipboardItem& clip, MainDashboardModel&) {
                return makeColorFormatRow(context, clip);
            };
            slots.imagePreviewWithText = [context](const ClipboardItem& clip, MainDashboardModel&) {
                return makeImagePreviewWithText(context, clip);
            };
        }
        if (ClipSourceOpening* source = content.clipSource) {
            actions.canOpenClipSource = [source](const ClipboardItem& clip) { return source->canOpenClipSource(clip); };
            actions.openClipSource = [source](const ClipboardItem& clip) { source->openClipSource(clip); };
        }
        // Set without any condition: the label needs no ClipSourceOpening, so a clip can name its
        // source even where that source cannot be opened.
        actions.clipSourceLabel = [](const ClipboardItem& clip) { return ClipSourceResolver::clipSourceLabel(clip); };
        return new DetailPaneView({content.history, dashboard, content.appIcons, content.clock, content.privacy,
                                   std::move(actions), std::move(slots)},
                                  item);
    };
}

} // namespace pindra
