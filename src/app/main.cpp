#include "app/AboutView.h"
#include "app/AfterFirstFrame.h"
#include "app/AccessibilityManager.h"
#include "onboarding/views/OnboardingView.h"
#include "platform/Appearance.h"
#include "app/AppBusService.h"
#include "app/AppDelegate.h"
#include "app/BridgeMode.h"
#include "app/CaretLocator.h"
#include "app/ClipSourceResolver.h"
#include "app/EnhancedAccessibility.h"
#include "app/StatusBar.h"
#include "app/StatusItemController.h"
#include "app/SettingsSetAsideNotice.h"
#include "app/SingleInstance.h"
#include "app/PanelShellViews.h"
#include "app/PanelPointer.h"
#include "app/DashboardContent.h"
#include "mcp/MCPClientSetup.h"
#include "paste/AppRulesPage.h"
#include "platform/LanguageModel.h"
#include "shell/LaunchAtLoginManager.h"
#include "platform/LoginItem.h"
#include "backup/views/CloudBackupSection.h"
#include "settings/FeedbackSender.h"
#include "settings/views/SettingsView.h"
#include "shell/UpdateController.h"
#include "app/DataErase.h"
#include "app/DisplayLoss.h"
#include "app/SaveProblemNotice.h"
#include "shell/InstalledApps.h"
#include "app/IncognitoNotice.h"
#include "app/NoticePresenter.h"
#include "app/IntentConfirmationDialog.h"
#include "app/PasswordPrompt.h"
#include "shell/ShortcutRegistrar.h"
#include "app/PreferenceMigration.h"
#include "ui/AccessibleRole.h"
#include "ui/IconRegistry.h"
#include "ui/ItemListAccessible.h"
#include "app/PreviewFiles.h"
#include "backup/CloudBackup.h"
#include "backup/views/DialogBackupPrompts.h"
#include "core/ClipboardManager.h"
#include "core/RelativeTime.h"
#include "core/SealedFileRead.h"
#include "platform/IcuText.h"
#include "mcp/MCPApprovalCenter.h"
#include "mcp/MCPLogStore.h"
#include "mcp/MCPRequestGate.h"
#include "mcp/MCPClientSecrets.h"
#include "mcp/MCPServer.h"
#include "mcp/MCPSettings.h"
#include "mcp/MCPTools.h"
#include "mcp/views/MCPApprovalPanelHost.h"
#include "core/NetworkLinkMetadata.h"
#include "core/OfflineContentServices.h"
#include "core/PrivacySettings.h"
#include "core/SpotlightIndexer.h"
#include "paste/AppRuleStore.h"
#include "paste/ClipCopier.h"
#include "paste/ClipFormatting.h"
#include "paste/PasteEngine.h"
#include "ui/AppIcon.h"
#include "ui/ConfirmationDialog.h"
#include "core/SecureStore.h"
#include "platform/Authenticator.h"
#include "platform/Clock.h"
#include "platform/Compositor.h"
#include "panels/PasteNotice.h"
#include "platform/DisplaySession.h"
#include "platform/linux/DesktopNotification.h"
#include "platform/KeyInjector.h"
#include "platform/KeyboardState.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/QtScheduler.h"
#include "platform/Pasteboard.h"
#include "platform/SecretStore.h"
#include "platform/SessionLayers.h"
#include "platform/WindowPlacement.h"
#include "platform/SerialExecutor.h"
#include "platform/SentenceEmbedder.h"
#include "platform/SessionEvents.h"
#include "platform/Sounds.h"
#include "platform/TextRecognizer.h"
#include "platform/Workspace.h"
#include "platform/WorkerPool.h"
#include "search/DeferredSemanticIndex.h"
#include "search/SearchText.h"
#include "search/SemanticSearch.h"
#include "snippets/SnippetExpander.h"
#include "snippets/SnippetStore.h"
#include "stats/StatsTracker.h"
#include "platform/KeyMonitor.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "platform/linux/DesktopOpener.h"
#include "platform/linux/PortalFileChooser.h"
#include "platform/linux/MemoryReturn.h"
#include "platform/linux/JsonPreferences.h"
#include "platform/linux/TerminalEmulators.h"
#include "platform/HotKeys.h"
#include "platform/linux/LocalSearchIndex.h"
#include "platform/linux/PortalAppearance.h"
#include "ui/DesignTokens.h"
#include "ui/QtFileDialogChooser.h"

#include <QApplication>
#include <QCursor>
#include <QProcess>
#include <QScopeGuard>
#include <QThreadPool>
#include <QDBusConnection>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWindow>

#include <csignal>
#include <thread>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace pindra;

namespace {

int g_signalSocket[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: wake the event loop.
    [[maybe_unused]] auto written = ::write(g_signalSocket[0], &byte, 1);
}

// SIGINT, SIGTERM and SIGHUP (the session's terminal or login gone) end the
// application like a quit: through the event loop, so the history is flushed.
void quitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &app] {
        char byte;
        [[maybe_unused]] auto readCount = ::read(g_signalSocket[1], &byte, 1);
        notifier->setEnabled(false);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread allocates: the threads decoding the history each
    // take an arena of their own.
    configureHeaps();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The AI applications' bridge needs no display and no history.
    if (isBridgeMode(arguments)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(PINDRA_VERSION));
        return runBridgeMode();
    }

    // The history file is read on a thread of its own while Qt and the other
    // stores start; the history's load takes what it read.
    SealedFilePrefetch historyPrefetch(ClipboardManager::historyFile(AppPaths().dataHome()));

    // The clipboard needs the windowing system.
    useXWaylandWithoutDataControl();
    QApplication app(argc, argv);
    // Before the accessibility bridge first asks for the application.
    listPopupsInAccessibleTree();
    installItemListAccessible();
    QCoreApplication::setApplicationName(QStringLiteral("Pindra"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("pindra.com"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PINDRA_VERSION));
    // Every window, About and the approval card show Pindra's own icon; the
    // desktop matches the windows to the installed entry of the same name.
    QGuiApplication::setWindowIcon(AppIcon::icon());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.pindra.app"));
    // The tray item keeps the application alive without windows.
    QApplication::setQuitOnLastWindowClosed(false);

    const AppPaths paths;
    // One application per user: a second start shows the running one.
    SingleInstance instance(QFileInfo(paths.preferencesFile()).dir().filePath(QStringLiteral("instance.lock")));
    if (instance.claim() == SingleInstance::Claim::heldByOther) {
        if (!SingleInstance::askRunningInstanceToReopen(QDBusConnection::sessionBus()))
            std::fputs("Pindra is already running.\n", stderr);
        return 0;
    }
    quitOnSignals(app);
    std::unique_ptr<SecretStore> secrets = makeSecretStore(paths.storeFolder());
    SecureStore secureStore(*secrets);
    SecureStore::setShared(&secureStore);
    // The history's box is opened beside the read while the rest starts,
    // and the read ahead is done with the store before the store goes.
    historyPrefetch.openWith(secureStore);
    const auto openedAhead = qScopeGuard([&historyPrefetch] { historyPrefetch.finish(); });
    // Light or dark and reduced motion follow the desktop, live.
    PortalAppearance appearance;
    followAppearance(&appearance);
    // Floating panels drop their see-through shadow while no compositing
    // manager runs, live.
    const std::unique_ptr<Compositor> compositor = makeCompositor();
    Compositor::setShared(compositor.get());
    // sway and Hyprland place Pindra's windows where asked through their
    // sockets; elsewhere on Wayland the compositor places them.
    const std::unique_ptr<WindowPlacement> windowPlacement = makeWindowPlacement();

    // Settings are written off the main thread: a write waits for the disk
    // (fsync, rename), which can take tens of milliseconds on a busy one.
    SerialExecutor preferencesWriter(QStringLiteral("com.pindra.preferences"));
    JsonPreferences preferences(paths.preferencesFile(), SystemClock::instance(), &preferencesWriter);
    migrateBundlePreferences(preferences, paths);
    PreviewFiles previews;
    QtScheduler scheduler;
    // The start, saves, searches and windows closed leave the heap at its
    // peak; it goes back to the system once the application is quiet.
    SerialExecutor memoryWorker(QStringLiteral("com.pindra.memory"));
    MemoryReturn memoryReturn(scheduler, memoryWorker);
    MemoryReturn::setShared(&memoryReturn);
    SerialExecutor storageExecutor(QStringLiteral("com.pindra.storage"));

    PrivacySettings privacy(preferences);
    PrivacySettings::setShared(&privacy);
    LocalSearchIndex searchIndex;
    SpotlightIndexer indexer(searchIndex, privacy);
    OfflineContentServices content;
    ClipFormattingFiles formatting(QDir(paths.storeFolder()).filePath(QStringLiteral("Media")), secureStore);
    HistoryServices services;
    services.content = &content;
    services.searchIndex = &indexer;
    services.formatting = &formatting;
    RegisteredEraseTargets eraseTargets;
    services.eraseTargets = &eraseTargets;
    NetworkLinkMetadata linkMetadata;
    services.linkMetadata = &linkMetadata;
    // The session's clipboard: data-control on Wayland, else Qt's.
    const std::unique_ptr<Pasteboard> pasteboardLayer = makePasteboard();
    Pasteboard& pasteboard = *pasteboardLayer;
    std::unique_ptr<SentenceEmbedder> embedder = makeSentenceEmbedder();
    SerialExecutor semanticExecutor(QStringLiteral("com.pindra.semantic"));
    SemanticSearch semanticSearch(*embedder, semanticExecutor);
    SemanticSearch::setShared(&semanticSearch);
    // The history hands its texts to the meaning index only once the model
    // has loaded, after the first window: none are read out at start.
    DeferredSemanticIndex semanticIndex(semanticSearch);
    services.semanticIndex = &semanticIndex;
    // What the start can leave until the first window is on screen.
    AfterFirstFrame afterFirstFrame(std::chrono::seconds(3));

    // The caret and a clip's source window come from the accessibility bus;
    // capture asks for the source of each copy.
    AtSpiAccessibility accessibility;
    CaretLocator caretLocator(accessibility);
    SerialExecutor clipSourceExecutor(QStringLiteral("com.pindra.clip-source"));
    DesktopOpener opener;
    ClipSourceResolver clipSources(
        {accessibility, EnhancedAccessibilityRequests::shared(), clipSourceExecutor, opener});
    services.clipSources = &clipSources;

    // The store registers the hot keys while it is being built; the
    // registrar reads the same preferences until it knows the store.
    const std::unique_ptr<HotKeys> hotKeyLayer = makeHotKeys(&ShortcutRegistrar::describe);
    HotKeys& hotKeys = *hotKeyLayer;
    QObject::connect(&hotKeys, &HotKeys::pressed, &afterFirstFrame, &AfterFirstFrame::noteInput);
    ShortcutRegistrar shortcuts(hotKeys, preferences, NotificationCenter::defaultCenter());
    services.hotKeys = &shortcuts;

    std::unique_ptr<Sounds> sounds = makeSounds();
    std::unique_ptr<Workspace> workspace = makeWorkspace();
    std::unique_ptr<TextRecognizer> recognizer = makeTextRecognizer();
    std::unique_ptr<Authenticator> authenticator = makeAuthenticator(&PasswordPrompt::ask);
    // Whether boards can lock is read from PAM's configuration while the
    // history loads, not when the dashboard's first list asks.
    const std::jthread authenticatorCheck([check = authenticator.get()] { check->isAvailable(); });
    std::unique_ptr<SessionEvents> sessionEvents = makeSessionEvents();
    // The loader's pages of the libraries loaded so far go while the history
    // is read, so that they and the history never add up; what the first
    // window touches again goes after it.
    memoryWorker.post([] { MemoryReturn::letGoOfLibraryPages(/*withToolkit=*/false); });
    ClipboardManager history({preferences, secureStore, SystemClock::instance(), scheduler, storageExecutor,
                              NotificationCenter::defaultCenter(), paths.dataHome(), services, &pasteboard,
                              sounds.get(), authenticator.get(), sessionEvents.get(), &privacy, workspace.get(),
                              recognizer.get(), &historyPrefetch});
    ClipboardManager::setShared(&history);
    afterFirstFrame.add(
        [&semanticIndex, &history] { semanticIndex.start([&history] { history.refreshSemanticIndex(); }); });
    shortcuts.setStore(&history);
    indexer.setHistoryStore(&history);
    AppRuleStore appRules(preferences, history);
    AppRuleStore::setShared(&appRules);
    history.setAppRuleLookup(&appRules);
    // After the history store, which makes the store folder.
    SnippetStore snippets(
        {preferences, secureStore, scheduler, storageExecutor, SystemClock::instance(), paths.storeFolder()});
    SnippetStore::setShared(&snippets);
    // The password-protected backup: made at launch, started only by the user.
    SerialExecutor backupWorker(QStringLiteral("com.pindra.backup"));
    DialogBackupPrompts backupPrompts;
    CloudBackup cloudBackup({.preferences = preferences,
                             .secrets = *secrets,
                             .prompts = backupPrompts,
                             .clock = SystemClock::instance(),
                             .worker = backupWorker,
                             .stores = {&history, &snippets, &appRules},
                             .secureStore = &secureStore,
                             .cloudFolder = CloudBackup::defaultCloudFolder()});
    CloudBackup::setShared(&cloudBackup);
    // Intents, services and the shelf's toggle for other programs, on the
    // session bus when there is one.
    IntentConfirmationDialog confirmation;
    AppBusService bus(NotificationCenter::defaultCenter(), confirmation, &pasteboard);

    // Pastes go to the recorded application; terminals take Ctrl+Shift+V.
    ClipCopier copier({history, pasteboard, preferences, secureStore, sounds.get()});
    std::unique_ptr<KeyInjector> keys = makeKeyInjector(preferences, *secrets);
    const DesktopEntryIndex desktopEntries(DesktopEntryIndex::applicationFolders(),
                                           DesktopEntryIndex::messagesLanguage());
    AppDelegate* delegatePointer = nullptr;
    PasteEngine::Dependencies pasteDeps{&copier, pasteboard, preferences, *keys, scheduler};
    pasteDeps.workspace = workspace.get();
    pasteDeps.rules = &appRules;
    pasteDeps.sounds = sounds.get();
    pasteDeps.hideOwnWindows = [&delegatePointer] {
        if (!delegatePointer)
            return;
        delegatePointer->closePopover();
        delegatePointer->closeCursorPopup();
        delegatePointer->closeShelf();
    };
    const auto isTerminal = [&desktopEntries](const RunningApplication& application) {
        return application.bundleIdentifier && isTerminalEmulator(desktopEntries, *application.bundleIdentifier);
    };
    pasteDeps.isTerminal = isTerminal;
    // Where the desktop takes no synthetic keys the clip stays on the
    // clipboard, and this says which key pastes it.
    // On Wayland a window of its own would take the keyboard from the
    // application the user pastes into (no window there can decline it):
    // the desktop's notification says it, else the panel the paste came
    // from, before it closes. X11's notice window takes no focus.
    PasteNotice pasteNotice;
    pasteDeps.showNotice = [&pasteNotice](const QString& text) {
        if (currentDisplaySession() != DisplaySession::wayland) {
            pasteNotice.showText(text);
            return;
        }
        notifyDesktop(QDBusConnection::sessionBus(), text,
                      [text] { logInfo(QStringLiteral("No notification server took the notice: ") + text); });
    };
    pasteDeps.noticeInPanel = [&delegatePointer](const QString& text) {
        return currentDisplaySession() == DisplaySession::wayland && delegatePointer
               && !hasNotificationServer(QDBusConnection::sessionBus()) && delegatePointer->showNoticeInOpenPanel(text);
    };
    // Why a copy or a text handed in was not kept, the same way.
    history.setNoticeShower(pasteDeps.showNotice);
    PasteEngine pasteEngine(std::move(pasteDeps));

    // A pause of capture from any path is said where every desktop shows
    // it; one with no end stays up until capture resumes.
    // On Wayland a window of its own could hold the keyboard for as long as
    // the pause lasts: there an open panel says it, as for a paste.
    NoticePresenter incognitoFallback = currentDisplaySession() == DisplaySession::wayland
                                            ? openPanelNoticePresenter([&delegatePointer](const QString& text) {
                                                  return delegatePointer
                                                         && delegatePointer->showNoticeInOpenPanel(text);
                                              })
                                            : pasteNoticePresenter(pasteNotice);
    NoticePresenter incognitoPresenter = desktopNoticePresenter(QDBusConnection::sessionBus(), incognitoFallback);
    IncognitoNotice incognitoNotice(history, std::move(incognitoPresenter));
    PasteEngine::setShared(&pasteEngine);

    UpdateController updates;
    std::unique_ptr<LoginItem> loginItem = makeLoginItem();
    LaunchAtLoginManager launchAtLogin(*loginItem);
    // "Trusted" is the accessibility bus answering; asking opens the
    // desktop's accessibility settings.
    AccessibilityManager accessibilityManager(accessibility, opener, scheduler);
    AppIconProvider appIcons(desktopEntries);

    // The settings window: made when "Settings…" is chosen, over the
    // stores above.
    InstalledAppsProvider installedApps(*workspace);
    FeedbackSender feedback(preferences, FeedbackSender::configuredEndpoint(), QCoreApplication::applicationVersion(),
                            currentOsVersion());
    const auto makeSettings = [&](bool embedded) -> QWidget* {
        SettingsView::Services settings{history,
                                        preferences,
                                        NotificationCenter::defaultCenter(),
                                        privacy,
                                        shortcuts,
                                        launchAtLogin,
                                        installedApps,
                                        updates,
                                        feedback,
                                        SystemClock::instance()};
        settings.authenticator = authenticator.get();
        settings.hotKeys = &hotKeys;
        settings.openUrl = desktopUrlOpener();
        settings.beep = [] { QApplication::beep(); };
        settings.quit = [&delegatePointer] {
            if (delegatePointer)
                delegatePointer->quit();
        };
        settings.cloudBackup = &cloudBackup;
        settings.revealFolder = &revealFolderInFileManager;
        settings.keyboardSettings = keyboardSettingsCommand();
        settings.desktop = compositor_bindings::currentDesktop();
        settings.startProgram = [](const KeyboardSettingsCommand& command) {
            QProcess::startDetached(command.program, command.arguments);
        };
        return new SettingsView(std::move(settings), embedded);
    };
    const auto makeSettingsView = [makeSettings]() -> QWidget* { return makeSettings(/*embedded=*/false); };

    // The AI tools' stores; the socket's server is made further down.
    MCPSettings mcpSettings(preferences);
    MCPSettings::setShared(&mcpSettings);
    MCPLogStore mcpLog({secureStore, storageExecutor, SystemClock::instance(), paths.storeFolder()});
    MCPLogStore::setShared(&mcpLog);
    MCPApprovalCenter approvals({preferences, SystemClock::instance(), scheduler, sounds.get()});
    MCPApprovalCenter::setShared(&approvals);
    // Set-up hands each AI application a secret that ties its grants to it.
    MCPClientSecrets mcpSecrets(preferences);
    MCPClientSetup::Environment mcpSetupEnvironment = MCPClientSetup::Environment::current();
    mcpSetupEnvironment.issueSecret = [&mcpSecrets](const QString& clientID) { return mcpSecrets.issue(clientID); };
    MCPClientSetup mcpSetup(std::move(mcpSetupEnvironment));
    AIToolsModel::ConnectionCache mcpConnections;
    // Keys typed in other applications: snippets expand from them, and the
    // snippets page shows whether they can be watched.
    std::unique_ptr<KeyMonitor> keyMonitor = makeKeyMonitor();
    std::unique_ptr<LanguageModel> languageModel = makeLanguageModel();
    const DesktopEntryAppNames installedAppNames(desktopEntries);

    // The dashboard's pages and sheets from the views beside it.
    DashboardContent dashboardContent{history,
                                      appRules,
                                      snippets,
                                      preferences,
                                      scheduler,
                                      NotificationCenter::defaultCenter(),
                                      SystemClock::instance(),
                                      pasteboard,
                                      *keyMonitor,
                                      installedApps,
                                      appIcons,
                                      *languageModel,
                                      mcpSettings,
                                      mcpLog,
                                      approvals,
                                      mcpSetup,
                                      mcpConnections};
    dashboardContent.installedNames = &installedAppNames;
    dashboardContent.privacy = &privacy;
    dashboardContent.sounds = sounds.get();
    dashboardContent.reduceMotion = [&appearance] { return appearance.reduceMotion(); };
    dashboardContent.settings = [makeSettings] { return makeSettings(/*embedded=*/true); };
    dashboardContent.opener = &opener;
    // Save dialogs are the desktop's own, through its portal; Qt's where
    // no portal answers.
    QtFileDialogChooser widgetFileChooser;
    PortalFileChooser fileChooser(QDBusConnection::sessionBus(), widgetFileChooser);
    dashboardContent.fileChooser = &fileChooser;
    dashboardContent.previews = &previews;
    dashboardContent.clipSource = &clipSources;
    // The statistics records, read on a worker once the first window is up.
    StatsTracker statsTracker(history, SystemClock::instance());
    statsTracker.setGiveBack(&MemoryReturn::giveBackHeap);
    // Read before the statistics page is made ahead, so that it counts at
    // once and lets them go before the other pages are made.
    afterFirstFrame.add([&statsTracker] { statsTracker.buildLater(std::chrono::milliseconds(500)); });
    // Folding's tables, on a worker before the first search needs them.
    afterFirstFrame.add([] { workerPool().start(&prepareSearchFolding); });
    // The loader's pages, all read at start, go before the heap grows to
    // its first quiet time, so that the two never add up. Not while a hot
    // key is answered: every thread then takes the page faults, and the
    // main thread's next new calls read the linking tables again.
    afterFirstFrame.whenQuiet(
        [&memoryWorker] { memoryWorker.post([] { MemoryReturn::letGoOfLibraryPages(/*withToolkit=*/false); }); });
    QObject::connect(&statsTracker, &StatsTracker::built, [&memoryReturn] { memoryReturn.noteWork(); });
    // Not kept while the page is away: the next visit shows the last
    // figures and reads the records again on a worker. The heap goes back
    // on the memory worker right after.
    memoryReturn.whenQuiet(statsTracker, [&statsTracker] { statsTracker.letGoOfRecords(); });
    // The symbols' files and the relative times' formatter, read once so
    // that a view first shown later reads none of them from disk on the main
    // thread. At the first quiet time, once start's peak has gone back, and
    // before the heap and the libraries' pages are given back: read at
    // start, they added 3 MB to its peak.
    memoryReturn.whenQuiet(app, [&memoryWorker, pending = std::make_shared<bool>(true)] {
        if (!std::exchange(*pending, false))
            return;
        memoryWorker.post([] {
            IconRegistry::readAhead();
            prepareRelativeTimeText(icuLocale(QLocale()));
        });
    });
    dashboardContent.stats = &statsTracker;

    PanelShellViews views(
        {history, snippets, appRules, preferences, scheduler, NotificationCenter::defaultCenter(), privacy,
         SystemClock::instance(), pasteboard, sounds.get(), &clipSources,
         [&appIcons](const std::optional<QString>& bundleID, const QString& name) {
             return appIcons.icon(bundleID, name).value_or(QIcon());
         },
         [&](std::function<void()> onComplete) -> QWidget* {
             OnboardingModel::Dependencies onboarding{
                 preferences,
                 launchAtLogin,
                 scheduler,
                 &history,
                 [&accessibilityManager] { return accessibilityManager.isAccessibilityTrusted(); },
                 [&accessibilityManager] { accessibilityManager.requestAccessibilityPermission(); }};
             return new OnboardingView(onboarding, std::move(onComplete),
                                       [&appIcons](const std::optional<QString>& id, const QString& name) {
                                           return appIcons.icon(id, name);
                                       });
         },
         &updates, &semanticSearch, dashboardPages(dashboardContent), dashboardSheets(dashboardContent),
         dashboardClipActions(dashboardContent), dashboardDetailPane(dashboardContent)});

    // Typed abbreviations expand in any application.
    // Password fields are told apart by the focus the accessibility bus reports.
    std::unique_ptr<FocusWatcher> focusWatcher = makeFocusWatcher();
    SnippetExpander expander({snippets,
                              *keyMonitor,
                              *keys,
                              pasteboard,
                              scheduler,
                              SystemClock::instance(),
                              workspace.get(),
                              &history,
                              &appRules,
                              isTerminal,
                              {},
                              {},
                              focusWatcher.get()});
    SnippetExpander::setShared(&expander);

    // AI applications reach the history through the socket, each request
    // approved by the user and logged.
    MCPApprovalPanelHost approvalPanel(approvals, SystemClock::instance(), scheduler);
    approvals.setPanel(&approvalPanel);
    MCPTools mcpTools({&history, &semanticSearch, SystemClock::instance()});
    MCPRequestGate mcpGate({mcpSettings, approvals, mcpTools, mcpLog, SystemClock::instance(), &history});
    MCPServer::Options mcpServerOptions;
    mcpServerOptions.clientOfSecret = [&mcpSecrets](const QString& secret) { return mcpSecrets.clientOf(secret); };
    MCPServer mcpServer(mcpGate, std::move(mcpServerOptions));
    MCPServer::setShared(&mcpServer);
    // The tools keep what they hold for speed only while an AI application is connected.
    QObject::connect(&mcpServer, &MCPServer::openConnectionsChanged, &mcpTools, &MCPTools::setOpenConnections);

    AppDelegate delegate({
        .manager = history,
        .preferences = preferences,
        .scheduler = scheduler,
        .notifications = NotificationCenter::defaultCenter(),
        .views = views,
        .paste = AppDelegate::PasteActions::of(pasteEngine),
        .workspace = workspace.get(),
        .statusItem = nullptr,
        .caret = &caretLocator,
        .clipSource = &clipSources,
        .updates = &updates,
        .privacy = &privacy,
        .snippets = &snippets,
        .openUrl = desktopUrlOpener(),
        .beep = [] { QApplication::beep(); },
        .isControlKeyDown = [] { return isControlKeyDown(); },
        .purgePreviewFiles = [&previews] { previews.purgePreviewFiles(); },
        .makeAboutView = [&updates] { return new AboutView(updates, SystemClock::instance(), desktopUrlOpener()); },
        .makeSettingsView = makeSettingsView,
        // Its start records the display server's input and may start the
        // accessibility bus: not while a hot key is answered.
        .startSnippetExpander = [&expander,
                                 &afterFirstFrame] { afterFirstFrame.whenQuiet([&expander] { expander.start(); }); },
        .startMcpServer = [&mcpServer] { mcpServer.startListening(); },
        .stopMcpServer = [&mcpServer] { mcpServer.stopListening(); },
        .mousePosition = panelPointer(hotKeys, [] { return QCursor::pos(); }),
        .placement = windowPlacement.get(),
    });
    delegatePointer = &delegate;
    std::unique_ptr<StatusBar> statusBar = makeSystemTrayStatusBar();
    StatusItemController statusItem(
        {history, preferences, updates, delegate, *statusBar, &hotKeys, QColor(), workspace.get()});
    delegate.setStatusItemHost(&statusItem);
    bus.setReopenHandler([&delegate] { delegate.reopen(); });
    bus.registerOn(QDBusConnection::sessionBus());
    // Logging out: write everything while the session still waits for us.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager&) { delegate.applicationShouldTerminate(); });
    // The compositor or X server gone ends the process at once: every
    // pending save is written first.
    const DisplayLossFlush displayLossFlush([&delegate, &mcpLog] {
        delegate.applicationShouldTerminate();
        mcpLog.waitForWrites();
    });
    // Clips that cannot be saved (a full disk, a locked keyring) are told.
    NoticePresenter saveProblemLog;
    saveProblemLog.show = [](const QString& text, bool) {
        logError(QStringLiteral("No notification server took: %1").arg(text));
    };
    tellSaveProblems(history, desktopNoticePresenter(QDBusConnection::sessionBus(), saveProblemLog));
    delegate.applicationDidFinishLaunching();
    // After the start's first write has moved a damaged settings file aside.
    const QPointer<ConfirmationDialog> settingsNotice = tellIfSettingsSetAside(preferences);
    // Damaged records found while the stores were read, told until read.
    const QDir storeFolder(paths.storeFolder());
    const QPointer<ConfirmationDialog> recordsNotice = tellIfRecordsSetAside(
        secureStore,
        {history.storageURL(), history.collectionsURL(), storeFolder.filePath(QLatin1String(SnippetStore::kFileName)),
         storeFolder.filePath(QLatin1String(MCPLogStore::kFileName))});
    QObject::connect(&history, &ClipboardManager::itemsChanged, [&memoryReturn] { memoryReturn.noteWork(); });
    // With the history as context: gone before the memory return is.
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, &history,
                     [&memoryReturn] { memoryReturn.noteWork(); });
    memoryReturn.noteInputTo(app);
    memoryReturn.noteWork();
    logInfo(QStringLiteral("Pindra started with %1 clips").arg(history.items().size()));

    const int status = app.exec();
    delete settingsNotice;
    delete recordsNotice;

    // Quit, however it was asked for: both flushes, in order.
    delegate.applicationShouldTerminate();
    delegate.applicationWillTerminate();
    delegatePointer = nullptr;
    mcpLog.waitForWrites();
    MCPServer::setShared(nullptr);
    MCPApprovalCenter::setShared(nullptr);
    MCPLogStore::setShared(nullptr);
    MCPSettings::setShared(nullptr);
    SnippetExpander::setShared(nullptr);
    PasteEngine::setShared(nullptr);
    history.setAppRuleLookup(nullptr);
    history.setNoticeShower({});
    CloudBackup::setShared(nullptr);
    SnippetStore::setShared(nullptr);
    AppRuleStore::setShared(nullptr);
    ClipboardManager::setShared(nullptr);
    PrivacySettings::setShared(nullptr);
    SemanticSearch::setShared(nullptr);
    SecureStore::setShared(nullptr);
    return status;
}
