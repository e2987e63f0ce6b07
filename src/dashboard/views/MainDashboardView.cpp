#include "dashboard/views/MainDashboardView.h"

#include "boards/views/BoardEditor.h"
#include "content/ColorParsing.h"
#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "dashboard/ClipDisplayTexts.h"
#include "dashboard/views/ClipListHeader.h"
#include "dashboard/views/DashboardClipList.h"
#include "dashboard/views/DashboardClipsColumn.h"
#include "dashboard/views/DashboardRail.h"
#include "dashboard/views/DashboardSurfaces.h"
#include "dashboard/views/SelectionBar.h"
#include "search/views/SmartSearchField.h"
#include "platform/Clock.h"
#include "shell/UpdateController.h"
#include "stats/views/StatsView.h"
#include "ui/ComponentEffects.h"
#include "ui/AppearancePalette.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DashboardShell.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"
#include "platform/Appearance.h"
#include "platform/linux/MemoryReturn.h"

#include <QDialog>
#include <QApplication>
#include <QBackingStore>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pindra {

namespace {

// Where the focus was before the new-clip card opened, kept by the card's
// backdrop so that it goes back there when the card closes.
class FocusBeforeCard : public QObject {
public:
    FocusBeforeCard(QObject* backdrop, QWidget* focused)
        : QObject(backdrop)
        , widget(focused)
    {
        setObjectName(QStringLiteral("focusBeforeCard"));
    }

    QPointer<QWidget> widget;
};

void rememberFocus(QWidget* backdrop)
{
    new FocusBeforeCard(backdrop, QApplication::focusWidget());
}

QWidget* focusBeforeCard(QWidget* backdrop)
{
    auto* kept = backdrop->findChild<QObject*>(QStringLiteral("focusBeforeCard"), Qt::FindDirectChildrenOnly);
    return kept ? static_cast<FocusBeforeCard*>(kept)->widget.data() : nullptr;
}

// The Clips column's fill, also the detail column's background.
Color sidebarFill()
{
    return Color(Color::rgb(249, 250, 251), Color::rgb(20, 20, 22));
}

Color contentFill()
{
    return Color(Color::white().light(), Color::rgb(24, 24, 27));
}

// A surface painted in one colour.
class FilledWidget : public QWidget {
public:
    FilledWidget(const Color& fill, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_fill(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill.resolved(this));
    }

private:
    Color m_fill;
};

// A 1-point hairline in the border colour.
QWidget* hairline(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new FilledWidget(Color::dsBorder(), parent);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// The dimmed backdrop behind the new-clip modal over a blurred picture of
// the window; a click on it closes. A live blur effect on the window drew
// the scrolled list's rows shifted and doubled.
class Backdrop : public QWidget {
public:
    Backdrop(std::function<void()> onClick, QWidget* parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
    }

    // The blurred picture of `window`, taken again when its size changed.
    void showBlurred(QWidget* window)
    {
        const QSize size = window->size() * window->devicePixelRatioF();
        if (m_picture.size() == size && m_at == window->pos())
            return;
        m_picture = blurredImage(window->grab().toImage(), 2);
        m_at = window->pos();
        update();
    }
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!m_picture.isNull())
            painter.drawImage(QRectF(m_at, m_picture.deviceIndependentSize()), m_picture);
        painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.18)));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const QWidget* modal = childAt(event->position().toPoint());
        if (!modal && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
    QImage m_picture;
    QPoint m_at;
};

// The locked board's symbol: "lock.fill" in the board's colour on a
// rounded tile.
class LockTile : public QWidget {
public:
    explicit LockTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(48, 48);
    }
    void setTint(const QColor& tint)
    {
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), Color::dsSubtleFill().resolved(this));
        const qreal side = IconRegistry::sideForPointSize(20);
        IconRegistry::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                            QStringLiteral("lock.fill"), m_tint);
    }

private:
    QColor m_tint = QColor(0x18, 0x77, 0xF2);
};

// A board's colour; the accent blue when its text does not parse.
QColor boardLockTint(const ClipboardCollection& board)
{
    if (const std::optional<ColorValue> color = parseColor(board.colorHex))
        return color->toQColor();
    return QColor(0x18, 0x77, 0xF2);
}

std::optional<QString> themeAppearance(const QString& mode)
{
    if (mode == QStringLiteral("dark"))
        return darkAppearanceName;
    if (mode == QStringLiteral("light"))
        return lightAppearanceName;
    return std::nullopt;
}

} // namespace

MainDashboardView::MainDashboardView(Services services, DashboardCategory category, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("MainDashboardView"));
    m_model = std::make_unique<MainDashboardModel>(
        MainDashboardModel::Dependencies{m_services.manager, m_services.preferences, m_services.clock,
                                         m_services.scheduler, m_services.notifications, m_services.semanticSearch},
        category);
    if (const ClipActionServices& clip = m_services.clipActions; clip.pasteboard && clip.opener) {
        ClipActions::Dependencies deps{
            *m_model,    m_services.manager,       *clip.pasteboard, *clip.opener,      m_services.preferences,
            clip.sounds, m_services.notifications, clip.snippets,    m_services.privacy};
        deps.writePreviewFile = clip.writePreviewFile;
        deps.canOpenClipSource = clip.canOpenClipSource;
        deps.openClipSource = clip.openClipSource;
        useWindowDialogs(deps, this, clip.fileChooser);
        m_clipActions = std::make_unique<ClipActions>(std::move(deps));
    }
    setMinimumSize(820, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_shell = new DashboardShell(this);
    root->addWidget(m_shell);
    auto* shell = new QHBoxLayout(m_shell);
    shell->setContentsMargins(0, 8, 8, 8);
    shell->setSpacing(8);

    m_rail = new DashboardRail(*m_model, m_shell);
    shell->addWidget(m_rail);
    m_clipsColumn = new DashboardClipsColumn(*m_model);
    m_clipsCard = new DashboardCardChrome(sidebarFill(), m_clipsColumn, m_shell);
    m_clipsCard->setFixedWidth(DashboardClipsColumn::kWidth);
    shell->addWidget(m_clipsCard);
    m_contentCard = new DashboardCardChrome(contentFill(), buildContentArea(), m_shell);
    shell->addWidget(m_contentCard, 1);

    m_clipsPresence = new PresenceTransition(m_model->activeRailItem() == DashboardRailItem::clips, this);
    connect(m_clipsPresence, &PresenceTransition::presenceChanged, m_clipsCard, [this](qreal presence) {
        m_clipsCard->setFixedWidth(qRound(DashboardClipsColumn::kWidth * std::clamp<qreal>(presence, 0, 1)));
    });
    connect(m_clipsPresence, &PresenceTransition::settled, m_clipsCard,
            [this](bool present) { m_clipsCard->setVisible(present); });
    const auto navigating = [this] { m_animateNavigation = true; };
    connect(m_rail, &DashboardRail::navigating, this, navigating);
    connect(m_clipsColumn, &DashboardClipsColumn::navigating, this, navigating);

    m_toast = new CopiedToast(this);
    m_toast->hide();
    m_toastPresence = new PresenceTransition(false, this);
    connect(m_toastPresence, &PresenceTransition::presenceChanged, m_toast, &CopiedToast::setPresence);
    connect(m_toastPresence, &PresenceTransition::settled, m_toast, [this](bool present) {
        if (!present)
            m_toast->hide();
    });

    connect(m_model.get(), &MainDashboardModel::changed, this, &MainDashboardView::scheduleRefresh);
    ClipboardManager& manager = m_services.manager;
    for (auto signal : {&ClipboardManager::itemsChanged, &ClipboardManager::collectionsChanged,
                        &ClipboardManager::unlockedBoardIDsChanged, &ClipboardManager::monitoringStateChanged})
        connect(&manager, signal, this, &MainDashboardView::scheduleRefresh);
    if (m_services.updates)
        connect(m_services.updates, &UpdateController::availableVersionChanged, this,
                &MainDashboardView::scheduleRefresh);

    // Only the search field of the list shown, never another category:
    // searching the Trash or a board by keyboard stays where it is.
    for (const char* keys : {"Ctrl+K", "Ctrl+F"}) {
        auto* search = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        connect(search, &QShortcut::activated, this, [this] {
            if (showsClipBrowser())
                m_model->focusSearchField();
        });
    }
    auto* newClip = new QShortcut(QKeySequence(QStringLiteral("Ctrl+N")), this);
    connect(newClip, &QShortcut::activated, this, [this] {
        // Where the header has its add button: the clip categories and boards.
        const ContentHeaderForm form = contentHeaderForm(m_model->selectedCategory, m_model->selectedBoard.has_value());
        if (form == ContentHeaderForm::clip || form == ContentHeaderForm::board)
            m_model->addClip();
    });

    refresh();
}

QMenu* MainDashboardView::makeClipMenu(const ClipboardItem& item, QWidget* parent, bool fromDetail)
{
    if (!m_clipActions)
        return nullptr;
    const AddToBoardMenuFiller boards = m_services.clipActions.addToBoardMenu
                                            ? m_services.clipActions.addToBoardMenu(*m_model)
                                            : AddToBoardMenuFiller{};
    return makeClipContextMenu(item, m_clipActions->currentPlace(fromDetail), *m_clipActions, boards, parent);
}

MainDashboardView::~MainDashboardView()
{
    if (m_sheet)
        m_sheet->deleteLater();
    if (m_alert)
        m_alert->deleteLater();
}

QWidget* MainDashboardView::clipsColumnCard() const
{
    return m_clipsCard;
}

QWidget* MainDashboardView::buildContentArea()
{
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new ClipListHeader(*m_model, area);
    layout->addWidget(m_header);

    m_bannerSlot = new QWidget(area);
    auto* slot = new QHBoxLayout(m_bannerSlot);
    slot->setContentsMargins(24, 0, 24, 12);
    m_banner = new NoticeBanner(m_bannerSlot);
    slot->addWidget(m_banner);
    layout->addWidget(m_bannerSlot);

    layout->addWidget(hairline(Qt::Horizontal, area));

    m_pageStack = new QStackedWidget(area);
    m_browser = buildClipBrowser();
    m_pageStack->addWidget(m_browser);
    m_pageStack->installEventFilter(this);
    layout->addWidget(m_pageStack, 1);
    return area;
}

QWidget* MainDashboardView::buildClipBrowser()
{
    auto* browser = new QWidget;
    auto* row = new QHBoxLayout(browser);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* listColumn = new QWidget(browser);
    auto* column = new QVBoxLayout(listColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_selectionBar = new SelectionBar(*m_model, listColumn);
    column->addWidget(m_selectionBar);

    m_listStack = new QStackedWidget(listColumn);
    m_listModel = new DashboardClipListModel(*m_model, m_services.clock, m_services.privacy, this);
    auto* delegate = new ClipListDelegate({m_services.manager, m_services.clock, m_services.appIcons});
    m_list = new DashboardClipListView(*m_model, m_listModel, delegate, m_services.privacy, m_listStack);
    // Rows and cards open the one clip menu, for their place.
    m_list->setContextMenuFactory(
        [this](const ClipboardItem& item, QWidget* parent) { return makeClipMenu(item, parent); });
    m_listStack->addWidget(m_list);
    connect(m_selectionBar, &SelectionBar::selectionSprings, m_list, &DashboardClipListView::springNextSelection);

    m_emptyHolder = new QWidget(m_listStack);
    auto* emptyLayout = new QVBoxLayout(m_emptyHolder);
    emptyLayout->setContentsMargins(14, 20, 14, 24);
    m_emptyHolder->setMinimumHeight(320);
    m_listStack->addWidget(m_emptyHolder);

    // A closed board: its lock in the board's colour, its name, why its
    // clips are hidden, and Unlock.
    m_locked = new QWidget(m_listStack);
    auto* locked = new QVBoxLayout(m_locked);
    locked->setContentsMargins(20, 20, 20, 20);
    locked->setSpacing(8);
    locked->addStretch(1);
    m_lockedSymbol = new LockTile(m_locked);
    locked->addWidget(m_lockedSymbol, 0, Qt::AlignHCenter);
    m_lockedTitle = new DSText(QString(), systemFont(14, QFont::DemiBold), Color::labelColor(), m_locked);
    locked->addWidget(m_lockedTitle, 0, Qt::AlignHCenter);
    auto* lockedMessage = new DSText(
        QStringLiteral("Its clips stay out of search, the paste popup and AI apps until you unlock it."),
        systemFont(12), Color::secondaryLabelColor(), m_locked);
    lockedMessage->setWraps(true);
    // Centred lines at most 320 points wide; the stack gives it their height.
    lockedMessage->setFixedSize(320, lockedMessage->heightForWidth(320));
    locked->addWidget(lockedMessage, 0, Qt::AlignHCenter);
    auto* unlock = new DSButton(QStringLiteral("Unlock"), DSButtonStyle::primary(false, DSButtonSize::regular),
                                m_locked);
    unlock->setSymbol(QStringLiteral("touchid"));
    unlock->setShortcut(QKeySequence(Qt::Key_Return));
    connect(unlock, &QAbstractButton::clicked, this, [this] {
        if (m_model->selectedBoard)
            m_services.manager.unlockCollection(m_model->currentBoard(*m_model->selectedBoard));
    });
    locked->addSpacing(4);
    locked->addWidget(unlock, 0, Qt::AlignHCenter);
    locked->addStretch(1);
    m_listStack->addWidget(m_locked);
    column->addWidget(m_listStack, 1);
    row->addWidget(listColumn, 1);

    m_detailRule = hairline(Qt::Vertical, browser);
    row->addWidget(m_detailRule);
    auto* detailBackground = new FilledWidget(sidebarFill());
    QScrollArea* detailScroll = seeThroughScrollArea(detailBackground, true, browser);
    detailScroll->setFixedWidth(kDetailWidth);
    m_detail = detailScroll;
    row->addWidget(m_detail);
    m_detailRule->hide();
    m_detail->hide();
    return browser;
}

QWidget* MainDashboardView::plainDetail(const ClipboardItem& item)
{
    auto* detail = new FilledWidget(sidebarFill());
    auto* layout = new QVBoxLayout(detail);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(6);
    const bool masked = m_listModel->isMasked(item);
    auto* title = new DSText(masked ? QString::fromUtf8(kMaskedText) : displayTitle(item).simplified(),
                             systemFont(15, QFont::DemiBold), Color::labelColor(), detail);
    title->setWraps(true);
    title->setAlignment(Qt::AlignLeft);
    layout->addWidget(title);
    auto* subtitle = new DSText(clipSubtitle(item) + QStringLiteral(" · ")
                                    + relativeTimeText(item, m_services.clock.now()),
                                systemFont(11), Color::tertiaryLabelColor(), detail);
    layout->addWidget(subtitle);
    layout->addSpacing(8);
    auto* text = new QLabel(detail);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(masked ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Long clips show their start; a copy takes all of it.
    text->setText(masked ? QString::fromUtf8(kMaskedText) : item.content.left(4000));
    text->setFont(item.type == ClipboardType::code ? monospacedSystemFont(12) : systemFont(12));
    text->setAccessibleName(masked ? QString::fromUtf8(kMaskedText) : QStringLiteral("Content"));
    layout->addWidget(text);
    layout->addStretch(1);
    return detail;
}

void MainDashboardView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

void MainDashboardView::refresh()
{
    m_refreshPending = false;
    applyTheme();
    m_rail->refresh();
    refreshClipsColumn();
    refreshHeader();
    refreshBanner();
    refreshPage();
    refreshSheets();
    refreshAlert();
    showBoardDeletionRefusal();
    refreshOverlay();
    refreshToast();
}

void MainDashboardView::refreshClipsColumn()
{
    const bool shown = m_model->activeRailItem() == DashboardRailItem::clips;
    const bool animate = std::exchange(m_animateNavigation, false) | std::exchange(m_model->animatesNextSwitch, false);
    if (shown)
        m_clipsColumn->refresh();
    if (shown == m_clipsPresence->isPresent())
        return;
    const Appearance* appearance = Appearance::shared();
    const bool reduceMotion = appearance && appearance->reduceMotion();
    if (shown)
        m_clipsCard->show();
    m_clipsPresence->setPresent(shown, !animate       ? AnimationTimings::none()
                                       : reduceMotion ? Animation::dsQuick()
                                                      : AnimationTimings::easeInOut(0.18));
}

void MainDashboardView::applyTheme()
{
    const std::optional<QString> appearance = themeAppearance(m_model->themeMode);
    const QVariant current = property(appearanceProperty);
    const std::optional<QString> applied = current.isValid() && !current.toString().isEmpty()
                                               ? std::optional<QString>(current.toString())
                                               : std::nullopt;
    if (applied != appearance) {
        setWidgetAppearance(*this, appearance);
        update();
    }
}

bool MainDashboardView::showsClipBrowser() const
{
    const DashboardRailItem item = m_model->activeRailItem();
    return item == DashboardRailItem::clips || item == DashboardRailItem::trash;
}

void MainDashboardView::refreshHeader()
{
    // Over clips, the browser refreshes it with the list's count.
    if (!showsClipBrowser())
        m_header->refresh();
}

QLineEdit* MainDashboardView::searchField() const
{
    return m_header->searchField()->lineEdit();
}

HeaderText* MainDashboardView::headerTitle() const
{
    return m_header->title();
}

void MainDashboardView::refreshBanner()
{
    const bool wasShown = !m_bannerSlot->isHidden();
    const std::optional<QString> version = m_services.updates ? m_services.updates->availableVersion()
                                                              : std::optional<QString>();
    const DashboardBanner kind = m_model->banner(version);
    switch (kind) {
    case DashboardBanner::capturePaused: {
        const QString message = pausedBannerMessage(m_services.manager.pauseUntilDate(), m_services.clock.now());
        m_banner->setNotice(Color::dsAmber(), QStringLiteral("Capture paused"), message, QStringLiteral("Resume"),
                            [this] { m_model->resumeCapture(); });
        break;
    }
    case DashboardBanner::updateAvailable:
        m_banner->setNotice(Color::dsAccent(), updateBannerTitle(*version),
                            QStringLiteral("Your history and settings carry over."), QStringLiteral("Update…"), [this] {
                                if (m_services.updates)
                                    m_services.updates->checkForUpdates();
                            });
        break;
    case DashboardBanner::none:
        break;
    }
    const bool shown = kind != DashboardBanner::none;
    if (shown == wasShown)
        return;
    // It comes down from the top edge with a fade and leaves the same way.
    const Appearance* appearance = Appearance::shared();
    const Animation timing = appearance && appearance->reduceMotion() ? Animation::dsQuick()
                                                                      : AnimationTimings::standard();
    if (shown) {
        m_bannerSlot->show();
        if (isVisible())
            transitionIn(m_bannerSlot, TransitionStyle::moveFromTop, timing);
    } else {
        transitionOut(m_bannerSlot, TransitionStyle::moveFromTop, timing);
        m_bannerSlot->hide();
    }
}

QWidget* MainDashboardView::makePage(DashboardCategory category)
{
    QWidget* page = m_services.pages ? m_services.pages(category) : nullptr;
    if (!page && category == DashboardCategory::stats)
        page = new StatsView(m_services.manager, m_services.preferences, m_services.clock);
    if (!page)
        page = new EmptyPage(rawValue(category));
    return page;
}

QWidget* MainDashboardView::currentPage() const
{
    return m_pageStack->currentWidget();
}

void MainDashboardView::refreshPage()
{
    const DashboardCategory category = m_model->selectedCategory;
    if (showsClipBrowser()) {
        m_pageStack->setCurrentWidget(m_browser);
        refreshBrowser();
        return;
    }
    if (!m_pages.contains(category))
        addPage(category);
    m_pageStack->setCurrentWidget(m_pages.value(category));
    // Each widget of the page just shown asks for its paint in an event of
    // its own, queued behind the paint already asked for: taken now, they
    // join that paint rather than painting the whole page a second time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    holdPageWidth();
}

QSize MainDashboardView::settledPageSize() const
{
    // The content card then reaches from the rail to the shell's edge; the
    // stack keeps its insets in it.
    const QLayout* row = m_shell->layout();
    const int cardWidth = row->contentsRect().right() - m_rail->geometry().right() - row->spacing();
    return {cardWidth - (m_contentCard->width() - m_pageStack->width()), m_pageStack->height()};
}

void MainDashboardView::holdPageWidth()
{
    // While the clips column leaves, the page keeps the width it will have
    // and the narrowing area cuts it: laid out once, not on every frame.
    QWidget* page = m_pageStack->currentWidget();
    if (page && page != m_browser && m_clipsCard->isVisible())
        page->setGeometry(QRect(QPoint(0, 0), settledPageSize()));
}

bool MainDashboardView::eventFilter(QObject* watched, QEvent* event)
{
    // The stack's layout has placed its page by the time this sees the resize.
    if (watched == m_pageStack && event->type() == QEvent::Resize)
        holdPageWidth();
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        m_inputSincePageAhead = true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MainDashboardView::addPage(DashboardCategory category)
{
    QWidget* page = makePage(category);
    m_pages.insert(category, page);
    m_pageStack->addWidget(page);
}

void MainDashboardView::makeNextPageAhead()
{
    // Made, styled, laid out and painted once off screen while the window
    // waits (its fonts and text layouts then are ready): a first visit only
    // shows the page. Not while hidden; the next showing goes on.
    if (!isVisible()) {
        m_pagesAheadStarted = false;
        qApp->removeEventFilter(this);
        return;
    }
    const auto again = [this] {
        m_services.scheduler.schedule(kPagesAheadInterval, [self = QPointer<MainDashboardView>(this)] {
            if (self)
                self->makeNextPageAhead();
        });
    };
    // Only while the user has left the keyboard and mouse alone since the
    // last slice: a page made between two keys would hold up the second.
    if (std::exchange(m_inputSincePageAhead, false)) {
        again();
        return;
    }
    // The statistics first: the records it counts from go once it has
    // counted, before the other pages add theirs.
    static constexpr DashboardCategory kAhead[] = {DashboardCategory::stats, DashboardCategory::snippets,
                                                   DashboardCategory::pasteRules, DashboardCategory::aiTools,
                                                   DashboardCategory::settings};
    const auto next = std::find_if(std::begin(kAhead), std::end(kAhead),
                                   [this](DashboardCategory category) { return !m_pages.contains(category); });
    // Each page brings in library pages of its own (the statistics' number
    // and date formats, symbols bound at their first call): those of the
    // page before go first, so that they do not add up at the start.
    if (MemoryReturn::shared())
        MemoryReturn::letGoOfLibraryPages(/*withToolkit=*/false);
    if (next == std::end(kAhead)) {
        qApp->removeEventFilter(this);
        return;
    }
    addPage(*next);
    QWidget* page = m_pages.value(*next);
    if (page != m_pageStack->currentWidget()) {
        const QSize size = settledPageSize();
        page->resize(size);
        // In bands: a picture of the whole page would only raise the peak.
        constexpr int kBand = 64;
        const qreal ratio = devicePixelRatioF();
        QImage band((QSizeF(size.width(), kBand) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(ratio);
        for (int top = 0; top < size.height(); top += kBand)
            page->render(&band, QPoint(0, -top), QRegion(0, top, size.width(), kBand));
    }
    again();
}

void MainDashboardView::refreshBrowser()
{
    m_listModel->reload();
    const qsizetype listed = m_listModel->items().size();
    m_header->refresh(listed);
    m_selectionBar->refresh(listed);
    std::optional<ClipboardCollection> board;
    if (m_model->selectedBoard)
        board = m_model->currentBoard(*m_model->selectedBoard);
    if (board && board->isLocked && !m_services.manager.unlockedBoardIDs().contains(board->id)) {
        const QString title = QStringLiteral("\u201C") + board->name + QStringLiteral("\u201D is locked");
        m_lockedTitle->setText(title);
        m_lockedTitle->setAccessibleName(title);
        static_cast<LockTile*>(m_lockedSymbol)->setTint(boardLockTint(*board));
        m_listStack->setCurrentWidget(m_locked);
    } else if (m_listModel->rowCount() == 0) {
        const MainDashboardModel::EmptyState state = m_model->emptyState();
        // Made again only when it says something else.
        const QString key = state.symbol + u'\n' + state.title + u'\n' + state.message.value_or(QString());
        if (!m_empty || m_emptyKey != key) {
            delete m_empty;
            m_empty = new DSEmptyState(state.symbol, state.title, state.message, m_emptyHolder);
            m_emptyHolder->layout()->addWidget(m_empty);
            m_emptyKey = key;
        }
        m_listStack->setCurrentWidget(m_emptyHolder);
    } else {
        m_listStack->setCurrentWidget(m_list);
    }
    m_list->refresh();
    refreshDetail();
}

void MainDashboardView::refreshDetail()
{
    const std::optional<ClipboardItem> item = m_listStack->currentWidget() == m_locked ? std::nullopt
                                                                                       : m_model->selectedItem();
    // The column moves in from the trailing edge with a fade, and out the
    // same way, when a click or the close button changed it; the hairline
    // comes and goes at once.
    const auto motion = std::exchange(m_model->detailMotion, MainDashboardModel::DetailMotion::none);
    if (item.has_value() != m_detail->isVisible() && motion != MainDashboardModel::DetailMotion::none && isVisible()) {
        const Appearance* appearance = Appearance::shared();
        const bool reduceMotion = appearance && appearance->reduceMotion();
        const Animation timing = motion == MainDashboardModel::DetailMotion::close
                                     ? Animation::springOrQuick(0.28, 0.82, reduceMotion)
                                 : reduceMotion ? Animation::dsQuick()
                                                : AnimationTimings::easeOut(0.12);
        if (item) {
            m_detailRule->show();
            m_detail->show();
            transitionIn(m_detail, TransitionStyle::moveFromTrailing, timing);
        } else {
            transitionOut(m_detail, TransitionStyle::moveFromTrailing, timing);
        }
    }
    m_detailRule->setVisible(item.has_value());
    m_detail->setVisible(item.has_value());
    if (!item) {
        m_detailItem.reset();
        return;
    }
    if (m_detailItem && m_detailItem->id == item->id && m_detailItem->content == item->content
        && m_detailItem->extras->title == item->extras->title && m_detailItem->isSensitive == item->isSensitive)
        return;
    m_detailItem = item;
    QWidget* content = m_services.detailPane ? m_services.detailPane(*item, *this) : nullptr;
    if (!content)
        content = plainDetail(*item);
    static_cast<QScrollArea*>(m_detail)->setWidget(content);
    content->setAutoFillBackground(false);
}

void MainDashboardView::presentSheet(QWidget* content, std::function<void()> onClosed)
{
    auto* dialog = qobject_cast<QDialog*>(content);
    if (dialog) {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        // One window holds each plain sheet in turn and is only hidden
        // between them: a new window's first frame costs far more than
        // showing the kept one with new content.
        if (!m_sheetWindow) {
            m_sheetWindow = new QDialog(this, Qt::Sheet);
            auto* layout = new QVBoxLayout(m_sheetWindow);
            layout->setContentsMargins(0, 0, 0, 0);
            // Hidden, it keeps its backing store (the board editor's is 1.8 MB
            // shared with the X server) while the application is in use: a
            // new one costs a page fault per page at the next opening. It
            // goes once the application is quiet.
            if (MemoryReturn* memory = MemoryReturn::shared()) {
                memory->whenQuiet(*m_sheetWindow, [window = m_sheetWindow.data()] {
                    if (QBackingStore* store = window->backingStore(); store && !window->isVisible())
                        store->resize(QSize(1, 1));
                });
            }
        }
        dialog = m_sheetWindow;
        // The content asked for its first field's focus before it had this
        // window; moving it in drops that.
        QWidget* focus = content->focusWidget();
        dialog->layout()->addWidget(content);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        dialog->setWindowTitle(content->windowTitle().isEmpty() ? window()->windowTitle() : content->windowTitle());
        // Sized and placed afresh each time, as a new window would be; a
        // content of fixed size makes a window of that size.
        dialog->setMinimumSize(0, 0);
        dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (content->minimumSize() == content->maximumSize())
            dialog->setFixedSize(content->maximumSize());
        dialog->setAttribute(Qt::WA_Resized, false);
        dialog->setAttribute(Qt::WA_Moved, false);
        // Its content leaves the window with the closing, so nothing of it
        // shows in the next; deleted later, as the closing may come from
        // inside it.
        connect(
            dialog, &QDialog::finished, content,
            [dialog, content] {
                if (QWidget* focus = dialog->focusWidget(); focus && (focus == content || content->isAncestorOf(focus)))
                    focus->clearFocus();
                content->hide();
                content->setParent(nullptr);
                content->deleteLater();
            },
            Qt::SingleShotConnection);
    }
    dialog->setWindowModality(Qt::WindowModal);
    setWidgetAppearance(*dialog, themeAppearance(m_model->themeMode));
    QPointer<QDialog> guard(dialog);
    connect(
        dialog, &QDialog::finished, this,
        [this, guard, onClosed = std::move(onClosed)] {
            if (m_sheet == guard) {
                m_sheet.clear();
                m_sheetKind = SheetKind::none;
                m_sheetKey.clear();
            }
            if (onClosed)
                onClosed();
        },
        Qt::SingleShotConnection);
    m_sheet = dialog;
    dialog->open();
}

void MainDashboardView::closeSheet()
{
    if (!m_sheet)
        return;
    QPointer<QDialog> sheet = m_sheet;
    m_sheet.clear();
    m_sheetKind = SheetKind::none;
    m_sheetKey.clear();
    sheet->done(QDialog::Accepted);
}

void MainDashboardView::refreshSheets()
{
    MainDashboardModel& model = *m_model;
    // The field each sheet presents, with a key that changes with its value.
    SheetKind wanted = SheetKind::none;
    QString key;
    if (model.boardDraft) {
        wanted = SheetKind::boardEditor;
        key = model.boardDraft->board.id.toString() + (model.boardDraft->isNew ? u'n' : u'e');
    } else if (model.showBoardsIntro) {
        wanted = SheetKind::boardsIntro;
        key = QStringLiteral("intro");
    } else if (model.editingItem) {
        wanted = SheetKind::clipEdit;
        key = model.editingItem->id.toString();
    } else if (model.qrRequest) {
        wanted = SheetKind::qrCode;
        key = model.qrRequest->id.toString();
    } else if (model.combineRequest) {
        wanted = SheetKind::combine;
        key = model.combineRequest->id.toString();
    }
    if (wanted == m_sheetKind && key == m_sheetKey)
        return;
    closeSheet();
    QPointer<MainDashboardModel> guard(m_model.get());
    const auto done = [guard](auto clear) {
        return [guard, clear] {
            if (guard)
                clear(*guard);
        };
    };
    QWidget* content = nullptr;
    std::function<void()> onClosed;
    switch (wanted) {
    case SheetKind::none:
        return;
    case SheetKind::boardEditor: {
        auto* editor = new BoardEditor(
            m_services.manager, *model.boardDraft,
            [guard](const std::optional<ClipboardCollection>& board) {
                if (guard)
                    guard->finishBoardEditing(board);
            },
            m_services.shortcutName);
        // Its own end closes the sheet while it is the one shown, and no later sheet.
        connect(editor, &BoardEditor::dismissRequested, this, [this, editor] {
            if (m_sheet && editor->window() == m_sheet.data())
                closeSheet();
        });
        content = editor;
        // Closing the window any other way cancels.
        onClosed = [editor = QPointer<BoardEditor>(editor), close = done([](MainDashboardModel& m) {
                                                                m.boardDraft.reset();
                                                                Q_EMIT m.changed();
                                                            })] {
            if (editor)
                editor->model().cancel();
            close();
        };
        break;
    }
    case SheetKind::boardsIntro: {
        onClosed = done([](MainDashboardModel& m) {
            m.showBoardsIntro = false;
            Q_EMIT m.changed();
        });
        if (m_services.sheets.boardsIntro)
            content = m_services.sheets.boardsIntro([this] { closeSheet(); });
        break;
    }
    case SheetKind::clipEdit:
        onClosed = done([](MainDashboardModel& m) { m.closeClipEditSheet(); });
        if (m_services.sheets.clipEdit)
            content = m_services.sheets.clipEdit(*model.editingItem, [this] { closeSheet(); });
        break;
    case SheetKind::qrCode:
        onClosed = done([](MainDashboardModel& m) { m.closeQRCodeSheet(); });
        if (m_services.sheets.qrCode)
            content = m_services.sheets.qrCode(*model.qrRequest, [this] { closeSheet(); });
        break;
    case SheetKind::combine:
        onClosed = done([](MainDashboardModel& m) { m.finishCombine(); });
        if (m_services.sheets.combine)
            content = m_services.sheets.combine(*model.combineRequest, [this] { closeSheet(); });
        break;
    }
    if (!content) {
        // No view for this sheet in this build: the request ends unseen.
        QTimer::singleShot(0, this, onClosed);
        return;
    }
    m_sheetKind = wanted;
    m_sheetKey = key;
    presentSheet(content, std::move(onClosed));
}

void MainDashboardView::refreshAlert()
{
    const std::optional<PendingDestruction>& pending = m_model->pendingDestruction;
    const QString key = pending ? pending->id() : QString();
    if (key == m_alertKey)
        return;
    m_alertKey = key;
    if (m_alert) {
        QPointer<ConfirmationDialog> old = m_alert;
        m_alert.clear();
        old->reject();
    }
    if (!pending)
        return;
    const PendingDestruction action = *pending;
    auto* alert = new ConfirmationDialog(
        ConfirmationQuestion::destructive(action.title(), action.message(), action.confirmTitle()), this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    setWidgetAppearance(*alert, themeAppearance(m_model->themeMode));
    QPointer<MainDashboardModel> guard(m_model.get());
    QPointer<ConfirmationDialog> self(alert);
    connect(alert, &ConfirmationDialog::answered, this, [this, guard, self, action](bool confirmed) {
        if (!guard)
            return;
        if (m_alert == self) {
            m_alert.clear();
            m_alertKey.clear();
        }
        // Any close ends the request; only the destructive button deletes.
        if (confirmed)
            guard->confirmDestructionAlert(action);
        else if (guard->pendingDestruction && guard->pendingDestruction->id() == action.id())
            guard->setDestructionAlertPresented(false);
    });
    m_alert = alert;
    alert->open();
}

void MainDashboardView::showBoardDeletionRefusal()
{
    const std::optional<QString> refusal = std::exchange(m_model->boardDeletionRefusal, std::nullopt);
    if (!refusal)
        return;
    auto* box = new ConfirmationDialog(ConfirmationQuestion::notice(*refusal).inWindow(QStringLiteral("Pindra")), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    setWidgetAppearance(*box, themeAppearance(m_model->themeMode));
    box->open();
}

void MainDashboardView::refreshOverlay()
{
    const bool wanted = m_model->showNewClipDialog;
    if (wanted == (m_overlay != nullptr))
        return;
    if (!wanted) {
        // It leaves with the change that names no curve.
        if (isVisible())
            transitionOut(m_overlay, TransitionStyle::opacity, AnimationTimings::standard());
        m_overlay->deleteLater();
        // The focus goes back where it was before the card opened.
        if (QWidget* before = focusBeforeCard(m_overlay))
            before->setFocus(Qt::OtherFocusReason);
        m_overlay = nullptr;
        // The toast comes home before the backdrop goes.
        placeOverlays();
        return;
    }
    QPointer<MainDashboardModel> guard(m_model.get());
    const auto dismiss = [guard] {
        if (guard)
            guard->setNewClipDialogShown(false);
    };
    std::optional<QUuid> boardID;
    if (m_model->selectedBoard)
        boardID = m_model->selectedBoard->id;
    QWidget* modal = m_services.sheets.newClip ? m_services.sheets.newClip(boardID, dismiss) : nullptr;
    if (!modal) {
        QTimer::singleShot(0, this, dismiss);
        return;
    }
    auto* backdrop = new Backdrop(dismiss, this);
    modal->setParent(backdrop);
    m_overlay = backdrop;
    placeOverlays();
    rememberFocus(backdrop);
    backdrop->show();
    modal->show();
    // The focus goes into the card's chosen field (its first, as it shows),
    // else to the card itself.
    if (QWidget* field = modal->focusWidget())
        field->setFocus(Qt::OtherFocusReason);
    else
        modal->setFocus();
    // It comes in with a short spring, or the quick ease-out under Reduce
    // Motion.
    if (isVisible()) {
        const Appearance* appearance = Appearance::shared();
        transitionIn(backdrop, TransitionStyle::opacity,
                     Animation::springOrQuick(0.28, 0.82, appearance && appearance->reduceMotion()));
    }
}

void MainDashboardView::refreshToast()
{
    // In with a short spring after a double click and at once after the
    // other copies, out with a 0.2 s ease-in-out; the 0.12 s ease-out
    // under Reduce Motion.
    const bool shown = m_model->showCopiedAlert;
    if (shown == m_toastPresence->isPresent())
        return;
    const Appearance* appearance = Appearance::shared();
    const bool reduceMotion = appearance && appearance->reduceMotion();
    if (shown) {
        m_toast->setPresence(m_toastPresence->presence());
        m_toast->show();
        placeOverlays();
    }
    const Animation in = m_model->copiedAlertSprings ? Animation::spring(0.25, 0.8) : AnimationTimings::none();
    m_toastPresence->setPresent(shown, reduceMotion ? Animation::dsQuick()
                                       : shown      ? in
                                                    : AnimationTimings::easeInOut(0.2));
}

void MainDashboardView::placeOverlays()
{
    // The toast sits above the backdrop and below the modal: while the
    // overlay is up it lives in the backdrop (which covers the window, so
    // the geometry stays), under the modal.
    QWidget* modal = nullptr;
    if (m_overlay) {
        for (QWidget* child : m_overlay->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != m_toast)
                modal = child;
        }
    }
    QWidget* home = m_overlay ? m_overlay : this;
    if (m_toast->parentWidget() != home) {
        const bool shown = m_toast->isVisibleTo(m_toast->parentWidget());
        m_toast->setParent(home);
        m_toast->setVisible(shown);
    }
    const QSize toast = m_toast->sizeHint();
    m_toast->setGeometry((width() - toast.width()) / 2, height() - 24 - toast.height(), toast.width(), toast.height());
    if (m_overlay) {
        m_overlay->setGeometry(rect());
        static_cast<Backdrop*>(m_overlay)->showBlurred(m_shell);
        if (modal) {
            const QSize modalSize = modal->sizeHint().boundedTo(size() - QSize(40, 40));
            modal->setGeometry(
                QRect(QPoint((width() - modalSize.width()) / 2, (height() - modalSize.height()) / 2), modalSize));
            m_toast->stackUnder(modal);
        }
        m_overlay->raise();
    } else {
        m_toast->raise();
    }
}

void MainDashboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void MainDashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model->loadSemanticAvailability();
    if (!std::exchange(m_pagesAheadStarted, true)) {
        m_inputSincePageAhead = false;
        qApp->installEventFilter(this);
        m_services.scheduler.schedule(kPagesAheadDelay, [self = QPointer<MainDashboardView>(this)] {
            if (self)
                self->makeNextPageAhead();
        });
    }
}

} // namespace pindra
