/*
 * Builds the popover's widgets and keeps them in step with a ClipboardListModel. Input goes to the
 * model through button signals, the search field and the event filter, and the model's signals
 * lead back to the refresh methods here. Rows are made in batches up to m_rowLimit, reused between
 * lists, and left alone while the view is hidden until showEvent() catches up. The make methods
 * set the member widgets that the refresh methods use, so they have to run before the first
 * refresh at the end of the constructor. Scrolling to the selection and opening the suggestion bar
 * are animated.
 */
#include "panels/popover/ClipboardListView.h"

#include "core/ClipboardManager.h"
#include "platform/NotificationCenter.h"
#include "search/views/SearchSuggestionViews.h"
#include "search/views/SmartSearchField.h"
#include "ui/AppearancePalette.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DSPanel.h"
#include "ui/DSSelection.h"
#include "ui/KeyGlyphs.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pindra {

namespace {

const QString kSearchPlaceholder = QStringLiteral("Search clips, apps, sites\u2026");

// A hairline between the sections.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::tertiaryLabelColor().opacity(0.25).resolved(this));
    }
};

// The amber "Paused" capsule of the header.
class PausedBadge : public QWidget {
public:
    explicit PausedBadge(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(text());
    }

    static QString text() { return QStringLiteral("Paused"); }
    static QFont font() { return systemFont(10, QFont::Bold); }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // From left to right: 6 of padding, the dot of 5, a gap of 4, the text and 6 of padding. A
        // text 38.2 wide gives 59.2, rounded up to 60 so that the last letter is not cut.
        return {int(std::ceil(6 + 5 + 4 + metrics.horizontalAdvance(text()) + 6)),
                int(std::ceil(metrics.height() + 4))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const QColor amber = Color::dsAmber().light();
        painter.fillPath(capsulePath(box), Color::dsAmber().opacity(0.14).light());
        painter.setPen(Qt::NoPen);
        painter.setBrush(amber);
        painter.drawEllipse(QRectF(6, (box.height() - 5) / 2, 5, 5));
        painter.setPen(amber);
        painter.setFont(font());
        // The text starts at 15, past the dot and its gap, the same sum as in sizeHint(); change
        // the two together.
        painter.drawText(QRectF(6 + 5 + 4, 0, box.width(), box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// The footer's pause switch: a dot (amber while off, green while on) and
// "Resume" or "Pause", in the ghost style.
class PauseButton : public QAbstractButton {
public:
    explicit PauseButton(QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        // Asks for a repaint when the pointer enters or leaves, which the look in paintEvent()
        // needs because it depends on underMouse().
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::ArrowCursor);
    }

    void setOff(bool off)
    {
        m_off = off;
        setText(off ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        // "Resume" and "Pause" differ in width and the size policy is fixed, so the layout has to
        // ask for sizeHint() again.
        updateGeometry();
        update();
    }
    bool isOff() const { return m_off; }

    QSize sizeHint() const override
    {
        const DSButtonMetrics metrics = buttonMetrics(DSButtonSize::small);
        const QFontMetricsF font(buttonFont(DSButtonSize::small));
        // The dot of 6 and a gap of 6 stand before the text, which is why paintEvent() draws the
        // label at x + 12. With a text 40 wide and a padding of 8 the button is 68 wide.
        const qreal label = 6 + 6 + font.horizontalAdvance(text());
        return {int(std::ceil(label + 2 * metrics.ghostPadding)), metrics.height};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const DSButtonStyle style = DSButtonStyle::ghost(DSButtonSize::small);
        const DSButtonLook look = buttonLook(style, {underMouse(), isDown(), isEnabled()});
        const QRectF box(rect());
        painter.fillPath(continuousRoundedRect(box, look.cornerRadius), look.fill.resolved(this));
        const qreal x = buttonMetrics(DSButtonSize::small).ghostPadding;
        painter.setPen(Qt::NoPen);
        painter.setBrush((m_off ? Color::dsAmber() : Color::dsGreen()).light());
        painter.drawEllipse(QRectF(x, (box.height() - 6) / 2, 6, 6));
        painter.setPen(look.foreground.resolved(this));
        painter.setFont(buttonFont(DSButtonSize::small));
        painter.drawText(QRectF(x + 12, 0, box.width(), box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    // The label stays empty until the first setOff(), which the view's constructor makes through
    // refreshPauseState().
    bool m_off = false;
};

// The footer, with a hairline along its top edge.
class Footer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Color::dsBorder().resolved(this));
    }
};

} // namespace

// Gives the scroll value that puts the middle of the row in the middle of the viewport, held
// within the bar's range. A row at 400, 50 high, in a viewport of 300 gives 400 + 25 - 150 = 275;
// a row at 8 gives -117 and so 0. A negative maximum is raised to 0, because std::clamp needs its
// lower bound not to exceed the upper.
int centredScrollValue(const QRect& row, int viewportHeight, int maximum)
{
    const int centred = row.y() + row.height() / 2 - viewportHeight / 2;
    return std::clamp(centred, 0, std::max(0, maximum));
}

// The initialisers of m_model and m_rowServices read m_services, so it has to be initialised
// before them. The model is a child of the view and is deleted with it.
ClipboardListView::ClipboardListView(ClipboardManager& manager, Callbacks callbacks, Services services, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_services(std::move(services))
    , m_model(new ClipboardListModel(manager, std::move(callbacks.onOpenDashboard),
                                     {m_services.preferences, m_services.scheduler, m_services.notifications}, this))
    , m_rowServices{m_services.privacy,     m_services.scheduler,  m_services.clock,
                    m_services.preferences, m_services.pasteboard, m_services.sounds}
{
    setFixedSize(kWidth, kHeight);

    auto* content = new QWidget;
    auto* root = new QVBoxLayout(content);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makeHeader());
    root->addWidget(makeSearchSection());

    // The callback reads m_chips when a chip is tapped, by which time the assignment is done.
    m_chips = new DSFilterChips(ClipboardListModel::filterOptions(), m_model->selectedFilter(),
                                [this] { m_model->tapFilter(m_chips->selection()); });
    auto* chipsHolder = new QWidget;
    auto* chipsLayout = new QVBoxLayout(chipsHolder);
    chipsLayout->setContentsMargins(0, 0, 0, 8);
    chipsLayout->addWidget(m_chips);
    root->addWidget(chipsHolder);
    root->addWidget(new Divider);

    m_clipArea = new QStackedWidget;
    m_list = new QScrollArea;
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_rowsContainer = new QWidget;
    m_rowsContainer->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsContainer);
    m_rowsLayout->setContentsMargins(8, 6, 8, 6);
    m_rowsLayout->setSpacing(2);
    // The stretch takes up spare height below the rows and keeps them at the top. refreshRows()
    // inserts rows by index in front of it, so it stays the last entry.
    m_rowsLayout->addStretch(1);
    // Takes ownership of the container and turns its background fill on, so the fill has to be
    // switched off after this call.
    m_list->setWidget(m_rowsContainer);
    // The panel's surface shows through; the scroll area would fill it.
    m_rowsContainer->setAutoFillBackground(false);
    m_list->installEventFilter(this);
    // The user's own scrolling wins over a running scroll to the selection.
    m_list->viewport()->installEventFilter(this);
    connect(m_list->verticalScrollBar(), &QScrollBar::sliderPressed, this, &ClipboardListView::stopScrolling);
    // The animation itself runs plainly from 0 to 1. The slot below applies the curve and maps the
    // progress to the distance: from 100 to 300 at an eased 0.25 the bar stands at 150.
    m_scrollAnimation.setStartValue(0.0);
    m_scrollAnimation.setEndValue(1.0);
    connect(&m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // A value reported while the animation is not running must not move the bar.
        if (m_scrollAnimation.state() != QAbstractAnimation::Running)
            return;
        const qreal eased = m_scrollTiming.valueForProgress(value.toReal());
        m_list->verticalScrollBar()->setValue(int(std::lround(m_scrollFrom + (m_scrollTo - m_scrollFrom) * eased)));
    });
    // Sets the exact target at the end, whatever the curve and the rounding gave. A scroll stopped
    // halfway does not emit finished, so the list stays where the user took over.
    connect(&m_scrollAnimation, &QVariantAnimation::finished, this,
            [this] { m_list->verticalScrollBar()->setValue(m_scrollTo); });
    m_emptyHolder = new QWidget;
    new QVBoxLayout(m_emptyHolder);
    m_clipArea->addWidget(m_list);
    m_clipArea->addWidget(m_emptyHolder);
    root->addWidget(m_clipArea, 1);
    root->addWidget(new Divider);
    root->addWidget(makeFooter());

    auto* chrome = new PanelChrome(PanelChrome::Context::embedded, 20, content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(chrome);
    new PanelAppearModifier(chrome, QPointF(0.5, 0));

    // Command-D anywhere in the popover.
    auto* dashboardKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    // Reacts while the focus is in this view or in one of its children, and not elsewhere in the
    // application.
    dashboardKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(dashboardKey, &QShortcut::activated, m_model, &ClipboardListModel::openDashboardAndClose);

    connect(m_model, &ClipboardListModel::displayedItemsChanged, this, [this] {
        // A hidden list reads the history when it shows again, so a capture
        // costs it nothing meanwhile.
        if (!isVisible()) {
            m_rowsOutdated = true;
            return;
        }
        m_rowsOutdated = false;
        refreshRows();
        refreshEmptyState();
    });
    connect(m_model, &ClipboardListModel::selectedIndexChanged, this, [this](int index) {
        // The row has to exist before it can be marked and centred: an arrow key can select an
        // index past the rows made so far. centreRow() comes last, when the rows are in place.
        growRows(index + 1);
        refreshSelection();
        centreRow(index);
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Near the end of the rows made so far: make the next ones.
        if (value >= m_list->verticalScrollBar()->maximum() - m_list->viewport()->height())
            growRows(m_rowLimit + 1);
    });
    connect(m_model, &ClipboardListModel::queryChanged, this, [this](const SearchQuery& query) {
        // A new query starts again with one batch. The model emits this signal before it refreshes
        // the list, so rows made for the new list already follow the reset limit.
        m_rowLimit = kRowBatch;
        // The query often comes from the field itself; setting it back would disturb the typing.
        if (m_searchField->query() != query)
            m_searchField->setQuery(query);
        refreshSuggestions();
        // Back to the first row once the new list is laid out.
        QMetaObject::invokeMethod(this, &ClipboardListView::scrollToTop, Qt::QueuedConnection);
    });
    connect(m_model, &ClipboardListModel::suggestionsChanged, this, &ClipboardListView::refreshSuggestions);
    connect(m_model, &ClipboardListModel::selectedFilterChanged, this, [this](const QString& title) {
        // A tap has already changed the chips, so the title is set only when the change came from
        // the query.
        if (m_chips->selection() != title)
            m_chips->setSelection(title);
    });
    connect(m_model, &ClipboardListModel::searchFocusChanged, this, &ClipboardListView::refreshSuggestions);
    connect(m_model, &ClipboardListModel::themeModeChanged, this, &ClipboardListView::applyTheme);
    connect(m_model, &ClipboardListModel::monitoringStateChanged, this, &ClipboardListView::refreshPauseState);

    // The model's signals tell of changes only, so the present state is read once here.
    applyTheme();
    refreshPauseState();
    refreshRows();
    refreshEmptyState();
}

// The search field reports losing focus while the widgets below this view
// are torn down, when this object is no longer a ClipboardListView.
ClipboardListView::~ClipboardListView()
{
    // Cuts the way from the model back to this view, whose slots use members that are already
    // destroyed by then.
    disconnect(m_model, nullptr, this, nullptr);
}

// Sets m_pausedBadge, whose visibility is decided later by refreshPauseState(). The returned
// widget has no parent until the caller adds it to a layout.
QWidget* ClipboardListView::makeHeader()
{
    auto* trailing = new QWidget;
    auto* layout = new QHBoxLayout(trailing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_pausedBadge = new PausedBadge;
    layout->addWidget(m_pausedBadge, 0, Qt::AlignVCenter);
    auto* dashboard = new DSButton(QString(), DSButtonStyle::icon(26));
    dashboard->setSymbol(QStringLiteral("macwindow"));
    dashboard->setAccessibleName(QStringLiteral("Open dashboard"));
    dashboard->setToolTip(
        QStringLiteral("Open the Pindra dashboard (%1)").arg(linuxShortcutText(QStringLiteral("\u2318D"))));
    connect(dashboard, &QAbstractButton::clicked, m_model, &ClipboardListModel::openDashboardAndClose);
    m_dashboardButton = dashboard;
    layout->addWidget(dashboard, 0, Qt::AlignVCenter);
    return new DSPanelHeader(QStringLiteral("Pindra"), std::nullopt, trailing);
}

QWidget* ClipboardListView::makeSearchSection()
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(12, 0, 12, 8);
    layout->setSpacing(0);
    m_searchField = new SmartSearchField(kSearchPlaceholder, 34);
    layout->addWidget(m_searchField);
    // The bar and the gap above it open and close together.
    m_suggestionHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(m_suggestionHolder);
    holderLayout->setContentsMargins(0, 6, 0, 0);
    m_suggestionBar = new SearchSuggestionBar({}, [this](const SearchToken& token) { m_model->pickSuggestion(token); });
    m_suggestionBar->hide();
    holderLayout->addWidget(m_suggestionBar);
    m_suggestionHolder->hide();
    auto* fade = new QGraphicsOpacityEffect(m_suggestionHolder);
    // The effect is on only during a fade; applySuggestionPresence() switches it, so a fully open
    // bar is painted without it.
    fade->setEnabled(false);
    m_suggestionHolder->setGraphicsEffect(fade);
    layout->addWidget(m_suggestionHolder);
    m_suggestionPresence = new PresenceTransition(false, this);
    // Each step of the transition updates height and opacity. The settled signal is needed as
    // well, because the bar can be hidden only once the transition no longer runs.
    connect(m_suggestionPresence, &PresenceTransition::presenceChanged, this,
            &ClipboardListView::applySuggestionPresence);
    connect(m_suggestionPresence, &PresenceTransition::settled, this, &ClipboardListView::applySuggestionPresence);

    // Field and model report to each other. The circle ends because setQuery() ignores an equal
    // query and the view compares before it writes to the field.
    connect(m_searchField, &SmartSearchField::queryChanged, m_model, &ClipboardListModel::setQuery);
    connect(m_searchField, &SmartSearchField::focusChanged, m_model, &ClipboardListModel::setSearchFocused);
    // The search area's arrows and Return; the field keeps Tab and Backspace.
    m_searchField->lineEdit()->installEventFilter(this);
    // Keys that reach the bar are treated like those of the field, since eventFilter() sends all
    // but the list's keys to the search area.
    m_suggestionBar->installEventFilter(this);
    return section;
}

QWidget* ClipboardListView::makeFooter()
{
    auto* footer = new Footer;
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    auto* open = new DSButton(QStringLiteral("Open Pindra"),
                              DSButtonStyle::ghost(DSButtonSize::small, Color::labelColor()));
    open->setSymbol(QStringLiteral("macwindow"));
    connect(open, &QAbstractButton::clicked, m_model, &ClipboardListModel::openDashboardAndClose);
    m_openButton = open;
    layout->addWidget(open);
    layout->addStretch(1);
    auto* pause = new PauseButton;
    connect(pause, &QAbstractButton::clicked, m_model, &ClipboardListModel::togglePause);
    m_pauseButton = pause;
    layout->addWidget(pause);
    auto* quit = new DSButton(QStringLiteral("Quit"), DSButtonStyle::ghost(DSButtonSize::small));
    connect(quit, &QAbstractButton::clicked, this, [this] {
        // The caller's own way of quitting goes first; without one the application's event loop is
        // ended.
        if (m_services.quit)
            m_services.quit();
        else
            QCoreApplication::quit();
    });
    m_quitButton = quit;
    layout->addWidget(quit);
    return footer;
}

bool ClipboardListView::isShowingEmptyState() const
{
    return m_clipArea->currentWidget() == m_emptyHolder;
}

void ClipboardListView::showEvent(QShowEvent* event)
{
    // On the first show refreshCache() builds the model's list. The widget already counts as
    // visible here, so a list made at once refreshes the rows through displayedItemsChanged and
    // clears m_rowsOutdated, and the check at the end does not do the work twice. Later shows
    // refresh only if the list changed while hidden.
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_model->refreshCache();
        // The search field is the panel's first key view: typing and Escape
        // go to it from the moment the panel opens.
        m_searchField->lineEdit()->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (m_rowsOutdated) {
        m_rowsOutdated = false;
        refreshRows();
        refreshEmptyState();
    }
}

// Sends the keys of the list and of the search area to their key tables in the model. A key the
// model handles stops here; others go on to the widget, so letters still reach the text field.
// Wheel and focus events are noted and passed on.
bool ClipboardListView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The text field would take Ctrl+D as "delete forward"; here it
        // opens the dashboard.
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_D && keyEvent->modifiers() == Qt::ControlModifier) {
            // Qt asks the focused widget first whether it wants the key for itself. Leaving the
            // event ignored and keeping it from the field answers no, so the QShortcut gets the
            // key.
            event->ignore();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (const auto key = pindraKeyFromQtKey(keyEvent->key())) {
            if (watched == m_list && m_model->handleListKey(*key))
                return true;
            if (watched != m_list && m_model->handleSearchAreaKey(*key))
                return true;
        }
    } else if (watched == m_list->viewport() && event->type() == QEvent::Wheel) {
        // Only the animation is stopped; the wheel event itself goes on and scrolls the list.
        stopScrolling();
    } else if (watched == m_list && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_model->setFocused(event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}

// Brings the row widgets in line with the first m_rowLimit clips. A clip still shown keeps its
// row, a new clip takes over a spare row, and a widget is created when no spare is left.
// Afterwards m_rows has the order of the list, so an index means the same clip in the model and
// here.
void ClipboardListView::refreshRows()
{
    const QList<ClipboardItem> items = m_model->displayedItems();
    const qsizetype count = qMin(items.size(), qsizetype(m_rowLimit));
    QSet<QUuid> shownIDs;
    shownIDs.reserve(count);
    // The ids are gathered before any row is touched, so a row is given away only if its clip
    // appears nowhere in the new list.
    for (qsizetype i = 0; i < count; ++i)
        shownIDs.insert(items.at(i).id);
    QHash<QUuid, ClipboardItemRow*> existing;
    // Rows whose clip leaves the list show new clips in place: making and
    // laying out new rows on every key costs more than the search. A row
    // showing its copied check stays with its clip.
    QList<ClipboardItemRow*> spare;
    for (ClipboardItemRow* row : std::as_const(m_rows)) {
        if (shownIDs.contains(row->item().id))
            existing.insert(row->item().id, row);
        else if (row->isCopied() || row->copiedCheckTransition().isRunning())
            row->deleteLater();
        else
            spare << row;
    }

    // A row that goes on showing the same clip keeps its copied check.
    QList<ClipboardItemRow*> rows;
    rows.reserve(count);
    const int selected = m_model->selectedIndex();
    for (qsizetype i = 0; i < count; ++i) {
        const ClipboardItem& item = items.at(i);
        // The first nine rows carry the numbers 1 to 9; later rows have none.
        const std::optional<int> number = i < 9 ? std::optional<int>(int(i) + 1) : std::nullopt;
        // take() removes the row from the map, so one widget cannot be placed twice.
        ClipboardItemRow* row = existing.take(item.id);
        if (!row && !spare.isEmpty())
            row = spare.takeLast();
        if (row) {
            // Done for kept rows too: the clip may have changed, and its number and selection
            // depend on its new position.
            row->refresh(item, number, i == selected);
        } else {
            row = new ClipboardItemRow(
                item, m_manager, number, i == selected, [this] { m_model->scheduleClose(); }, m_rowServices,
                m_rowsContainer);
        }
        rows << row;
    }
    // deleteLater() keeps the widget until control is back in the event loop, so a row whose own
    // event led here is not destroyed in the middle of it.
    for (ClipboardItemRow* gone : std::as_const(spare))
        gone->deleteLater();
    for (ClipboardItemRow* gone : std::as_const(existing))
        gone->deleteLater();
    // Rows waiting for deletion still sit in the layout, and their entries would shift the indexes
    // that the next loop compares.
    for (const ClipboardItemRow* row : std::as_const(m_rows)) {
        if (!rows.contains(row))
            m_rowsLayout->removeWidget(const_cast<ClipboardItemRow*>(row));
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Places up to i - 1 are already right, so a row is moved only if it is not at i. Going
        // from A B C to B C A, B moves to 0 and gives B A C, C moves to 1 and gives B C A, and A
        // stays. A new row has index -1 and is simply inserted.
        if (m_rowsLayout->indexOf(rows.at(i)) != i) {
            m_rowsLayout->removeWidget(rows.at(i));
            m_rowsLayout->insertWidget(int(i), rows.at(i));
        }
        rows.at(i)->show();
    }
    m_rows = rows;
}

// Raises the limit in whole batches until it covers the needed count: with a limit and a batch of
// 40, a need of 41 gives 80. Fewer rows than the limit means that the whole list is shown already,
// so there is nothing to add.
void ClipboardListView::growRows(int needed)
{
    if (needed <= m_rowLimit || m_rows.size() < m_rowLimit)
        return;
    while (m_rowLimit < needed)
        m_rowLimit += kRowBatch;
    refreshRows();
}

void ClipboardListView::refreshSelection()
{
    const int selected = m_model->selectedIndex();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        ClipboardItemRow* row = m_rows.at(i);
        // Only rows whose mark is wrong are refreshed, usually the one left and the one entered.
        // They keep their clip and number.
        if (row->isSelected() != (i == selected))
            row->refresh(row->item(), row->shortcutNumber(), i == selected);
    }
}

void ClipboardListView::centreRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // Rows just added or moved have no valid geometry until the layout has run, and the target is
    // computed from it.
    m_rowsContainer->layout()->activate();
    QScrollBar* bar = m_list->verticalScrollBar();
    const int target = centredScrollValue(m_rows.at(index)->geometry(), m_list->viewport()->height(), bar->maximum());
    const bool running = m_scrollAnimation.state() == QAbstractAnimation::Running;
    // A scroll already on its way to this target goes on undisturbed, and a list that stands there
    // stays still. During a scroll the bar's value is a passing one, so the target is compared
    // instead.
    if (running ? target == m_scrollTo : target == bar->value())
        return;
    // From wherever the list stands, in the panel animation read now.
    m_scrollFrom = bar->value();
    // Start, target and curve are set before start(), because the animation's slots read them from
    // the first value on.
    m_scrollTo = target;
    m_scrollTiming = Animation::dsResponsive();
    m_scrollAnimation.stop();
    // A timing of zero still gives an animation of 1 ms.
    m_scrollAnimation.setDuration(std::max(1, m_scrollTiming.durationMs));
    m_scrollAnimation.start();
}

void ClipboardListView::stopScrolling()
{
    m_scrollAnimation.stop();
}

void ClipboardListView::scrollToTop()
{
    // At once: a new query starts from the first row.
    stopScrolling();
    if (!m_rows.isEmpty())
        m_list->verticalScrollBar()->setValue(0);
}

void ClipboardListView::refreshSuggestions()
{
    // The field hears of each result, an empty one included, while the bar below is given only
    // lists with something in them.
    const QList<SearchToken> suggestions = m_model->suggestions();
    m_searchField->setSuggestions(suggestions);
    // A closing bar keeps its last suggestions until it has gone.
    if (!suggestions.isEmpty() && suggestions != m_suggestionBar->suggestions()) {
        // An open bar changes its chips in the panel animation: the old ones
        // fade out over the new ones fading in.
        const bool open = m_suggestionPresence->isPresent() && !m_suggestionPresence->isRunning();
        QWidget* chips = m_suggestionBar->scrollArea();
        // The fade-out has to begin while the old chips are still in place, so it comes before
        // setSuggestions(), and the fade-in after it.
        if (open)
            transitionOut(chips, TransitionStyle::opacity, Animation::dsResponsive());
        m_suggestionBar->setSuggestions(suggestions);
        if (open)
            transitionIn(chips, TransitionStyle::opacity, Animation::dsResponsive());
    }
    m_suggestionPresence->setPresent(!suggestions.isEmpty(), Animation::dsResponsive());
    // Called directly as well, so the widgets are right even if the presence did not change and no
    // signal comes.
    applySuggestionPresence();
}

void ClipboardListView::applySuggestionPresence()
{
    // A closing bar is no longer present but still runs, so it stays visible until the transition
    // has settled.
    const bool shown = m_suggestionPresence->isPresent() || m_suggestionPresence->isRunning();
    m_suggestionBar->setVisible(shown);
    m_suggestionHolder->setVisible(shown);
    if (!shown)
        return;
    // The bar opens downwards, pushing the list, while it fades in.
    const qreal presence = m_suggestionPresence->presence();
    const int full = m_suggestionHolder->layout()->sizeHint().height();
    // Halfway through, a bar with a full height of 40 is limited to 20. At 1 the limit is lifted,
    // so the bar can follow its own size again. A curve that goes below 0 must not give a negative
    // height.
    m_suggestionHolder->setMaximumHeight(presence >= 1 ? QWIDGETSIZE_MAX
                                                       : int(std::lround(std::max<qreal>(0, presence) * full)));
    // The cast relies on makeSearchSection(), which puts this kind of effect on the holder.
    auto* fade = static_cast<QGraphicsOpacityEffect*>(m_suggestionHolder->graphicsEffect());
    fade->setOpacity(std::clamp<qreal>(presence, 0, 1));
    fade->setEnabled(presence < 1);
}

void ClipboardListView::refreshPauseState()
{
    const bool off = m_model->isOff();
    m_pausedBadge->setVisible(off);
    // The cast holds because makeFooter() stores a PauseButton in this member.
    static_cast<PauseButton*>(m_pauseButton)->setOff(off);
}

void ClipboardListView::refreshEmptyState()
{
    // Asks the model and not m_rows. When clips are there, an earlier empty state is kept in its
    // holder for the next time.
    const bool empty = m_model->displayedItems().isEmpty();
    if (!empty) {
        m_clipArea->setCurrentWidget(m_list);
        return;
    }
    const bool noQuery = m_model->query().isEmpty();
    const QString title = noQuery ? QStringLiteral("Nothing copied yet") : QStringLiteral("No matches");
    // The title tells which of the two texts is built, so typing on through fruitless searches
    // does not make the widget anew.
    if (!m_emptyState || title != m_emptyTitle) {
        // On the first call the pointer is null, which delete accepts; later the deleted widget
        // leaves the holder's layout by itself, so the two texts do not stack up.
        delete m_emptyState;
        m_emptyTitle = title;
        m_emptyState = noQuery ? new DSEmptyState(QStringLiteral("doc.on.clipboard"), title,
                                                  QStringLiteral("Copy something and it appears here."))
                               : new DSEmptyState(QStringLiteral("magnifyingglass"), title,
                                                  QStringLiteral("Try fewer words, or remove a filter."));
        m_emptyHolder->layout()->addWidget(m_emptyState);
    }
    m_clipArea->setCurrentWidget(m_emptyHolder);
}

void ClipboardListView::applyTheme()
{
    // Without a preferred appearance the empty value is passed on, which stands for following the
    // desktop.
    setWidgetAppearance(*this, m_model->preferredAppearance());
    // Every painted colour resolves again.
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children)
        child->update();
    update();
}

} // namespace pindra
