/*
 * Shows a dialog with the installed apps, narrowed by a search field, and hands the chosen one to
 * a callback before closing. Showing it asks the provider to load; the provider's signals and each
 * edit of the search lead to refresh(), which rebuilds the rows and chooses between list and
 * spinner. m_visible holds the same apps in the same order as the rows, and pick() relies on that
 * to turn a row number into an app. The provider is used by reference and has to outlive the
 * dialog.
 */
#include "paste/views/AppPickerSheet.h"

#include "paste/views/PasteViewParts.h"
#include "ui/AppIcon.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/FocusRing.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace pindra {

namespace {

// A row: the icon, the name, and a plus while the pointer is over it.
class AppRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The same for each row, as the list's uniform item sizes require.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {300, 38}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The list's own style sheet would mislead the appearance; its window tells.
        const QWidget* view = option.widget ? option.widget->window() : nullptr;
        // The view paints its rows with one painter, so pen, font and render hints must not leak
        // into the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF row = QRectF(option.rect).adjusted(0, 1, 0, -1);
        // A selected row looks like a hovered one, so keyboard users see the same highlight and
        // plus.
        const bool hovering = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
        if (hovering)
            painter->fillPath(continuousRoundedRect(row, 8), Color::dsSubtleFill().resolved(view));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QRectF iconRect(row.left() + 10, row.center().y() - 12, 24, 24);
        // Apps without an icon get a generic symbol, drawn 18 pixels wide inside the same 24-pixel
        // square.
        if (!icon.isNull())
            icon.paint(painter, iconRect.toRect());
        else
            IconRegistry::paint(*painter, iconRect.adjusted(3, 3, -3, -3), QStringLiteral("app.fill"),
                                Color::tertiaryLabelColor().resolved(view));
        painter->setFont(systemFont(13));
        painter->setPen(Color::labelColor().resolved(view));
        // Room for the plus is kept even when it isn't shown, so the name doesn't shorten on
        // hover. In a row from 0 to 300 the icon ends at 34, the text runs from 44 to 266 and the
        // plus starts at 272.
        const QRectF text(iconRect.right() + 10, row.top(), row.width() - iconRect.right() - 44, row.height());
        painter->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, int(text.width())));
        if (hovering)
            IconRegistry::paint(*painter, QRectF(row.right() - 28, row.center().y() - 8, 16, 16),
                                QStringLiteral("plus.circle.fill"), Color::dsAccent().resolved(view));
        // The current row keeps its focus state in the option; the second test limits the ring to
        // when the list itself has the keyboard.
        if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus())
            paintFocusRing(*painter, FocusRingShape::rounded(row, 8), appearanceName(view));
        painter->restore();
    }
};

// A spinning arc while the first scan runs.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent)
        : QWidget(parent)
    {
        setAccessibleName(QStringLiteral("Loading"));
        m_timer.setInterval(40);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // 12 degrees every 40 ms make a full turn in 1.2 seconds.
            m_angle = (m_angle + 12) % 360;
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
        painter.setPen(QPen(Color::tertiaryLabelColor().resolved(this), 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise. The minus sign makes
        // the arc turn clockwise, and 270 degrees leave a quarter open.
        painter.drawArc(circle, -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// The search row's rounded field chrome.
class SearchChrome : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards, so the one-pixel border lies fully inside the widget instead of
        // being cut at its edge.
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        painter.fillPath(shape, Color::dsSubtleFill().resolved(this));
        painter.setPen(QPen(Color::dsBorder().resolved(this), 1));
        painter.drawPath(shape);
    }
};

} // namespace

// Builds the header, the search row and the two pages from top to bottom, then connects the
// provider. Refreshing comes last because it uses the search field, the list and the stack.
AppPickerSheet::AppPickerSheet(const QString& title, const QString& subtitle, QSet<QString> excluded,
                               std::function<void(const AppInfo&)> onPick, InstalledAppsProvider& provider,
                               QWidget* parent)
    : QDialog(parent)
    , m_excluded(std::move(excluded))
    , m_onPick(std::move(onPick))
    , m_provider(provider)
{
    AppIcon::useSmallWindowIcon(*this);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(title);
    setAccessibleName(title);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    auto* texts = new QWidget(header);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(3);
    textColumn->addWidget(new DSText(title, systemFont(14, QFont::Bold), Color::labelColor(), texts));
    textColumn->addWidget(paste_views::wrappedText(subtitle, systemFont(12), Color::secondaryLabelColor(), texts));
    headerRow->addWidget(texts, 1);
    m_cancel = new DSButton(QStringLiteral("Cancel"), DSButtonStyle::ghost(DSButtonSize::regular), header);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(m_cancel, 0, Qt::AlignVCenter);
    root->addWidget(header);

    auto* searchRow = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 0, 16, 10);
    auto* chrome = new SearchChrome(searchRow);
    chrome->setFixedHeight(32);
    auto* chromeRow = new QHBoxLayout(chrome);
    chromeRow->setContentsMargins(10, 0, 10, 0);
    chromeRow->setSpacing(8);
    auto* glass = new SymbolView(QStringLiteral("magnifyingglass"), 12, Color::tertiaryLabelColor(), chrome);
    chromeRow->addWidget(glass);
    m_search = new QLineEdit(chrome);
    m_search->setFrame(false);
    m_search->setFont(systemFont(13));
    m_search->setPlaceholderText(QStringLiteral("Search apps"));
    m_search->setAccessibleName(QStringLiteral("Search apps"));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    connect(m_search, &QLineEdit::textChanged, this, &AppPickerSheet::refresh);
    // The sheet opens with the cursor in the search, not on Cancel.
    m_search->setFocus(Qt::OtherFocusReason);
    chromeRow->addWidget(m_search, 1);
    searchLayout->addWidget(chrome);
    root->addWidget(searchRow);
    root->addWidget(new paste_views::Hairline(Qt::Horizontal, this));

    m_stack = new QStackedWidget(this);
    m_list = new QListWidget(m_stack);
    m_list->setAccessibleName(QStringLiteral("Apps"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the surface painted by the sheet's paintEvent() show through; the viewport's own fill
    // is turned off for the same reason.
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setItemDelegate(new AppRowDelegate(m_list));
    // Without tracking, the view gets no pointer moves unless a button is down, and rows wouldn't
    // light up on hover.
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(1);
    m_list->setContentsMargins(8, 8, 8, 8);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    paste_views::styleScrollBars(m_list);
    // One click is enough to pick; itemActivated adds the platform's activation key. The row is
    // looked up when the signal arrives, as refresh() replaces the items.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    m_stack->addWidget(m_list);
    // The order of the pages matters: refresh() and showsProgress() count on the list being 0 and
    // the spinner 1.
    m_stack->addWidget(new Spinner(m_stack));
    root->addWidget(m_stack, 1);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
    connect(&m_provider, &InstalledAppsProvider::installedAppsChanged, this, &AppPickerSheet::refresh);
    connect(&m_provider, &InstalledAppsProvider::isLoadingChanged, this, &AppPickerSheet::refresh);
    // Fills the list with apps the provider already has, for which no signal need come.
    refresh();
}

// Excludes by bundle identifier but searches by name, ignoring case, so "mai" finds "Mail". The
// provider's order is kept, and an empty search lets every app through that isn't excluded.
QList<AppInfo> AppPickerSheet::visibleApps(const QList<AppInfo>& apps, const QSet<QString>& excluded,
                                           const QString& search)
{
    QList<AppInfo> visible;
    for (const AppInfo& app : apps) {
        if (excluded.contains(app.bundleIdentifier))
            continue;
        if (!search.isEmpty() && !app.name.contains(search, Qt::CaseInsensitive))
            continue;
        visible.append(app);
    }
    return visible;
}

bool AppPickerSheet::showsProgress() const
{
    return m_stack->currentIndex() == 1;
}

// Row numbers outside the list, such as the -1 for an item no longer in it, are ignored.
void AppPickerSheet::pick(int row)
{
    if (row < 0 || row >= m_visible.size())
        return;
    // A copy, because the callback may cause a refresh that replaces m_visible while the app is
    // still in use.
    const AppInfo app = m_visible[row];
    if (m_onPick)
        m_onPick(app);
    // Closes only after the callback has returned, so the choice is handled by the time the dialog
    // reports success.
    accept();
}

void AppPickerSheet::refresh()
{
    // The spinner shows only while there is nothing to list. A later scan leaves the known apps on
    // screen.
    m_stack->setCurrentIndex(m_provider.isLoading() && m_provider.installedApps().isEmpty() ? 1 : 0);
    m_visible = visibleApps(m_provider.installedApps(), m_excluded, m_search->text());
    // Deletes the old items, and with them the selection. The new ones add themselves to the list
    // through their parent, in the order of m_visible.
    m_list->clear();
    for (const AppInfo& app : m_visible) {
        auto* item = new QListWidgetItem(app.icon, app.name, m_list);
        item->setToolTip(app.bundleIdentifier);
    }
}

void AppPickerSheet::showEvent(QShowEvent* event)
{
    // Asked for on every showing, not in the constructor, so a sheet that is built but never shown
    // starts no scan.
    m_provider.load();
    QDialog::showEvent(event);
}

void AppPickerSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Resolved at each paint, so the color follows the sheet's current appearance.
    painter.fillRect(rect(), paste_views::sheetSurface().resolved(this));
}

} // namespace pindra
