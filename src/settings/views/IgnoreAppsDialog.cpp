#include "settings/views/IgnoreAppsDialog.h"

#include "core/ClipboardManager.h"
#include "settings/SettingsChoices.h"
#include "settings/views/SettingsComponents.h"
#include "shell/InstalledApps.h"
#include "ui/AppIcon.h"
#include "ui/DSButtons.h"
#include "ui/DSSelection.h"
#include "ui/DSTextField.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QStackedLayout>
#include <QStyleOption>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

// The rows' check boxes are the design system's, where the style would draw
// its own; the rest of the row is the style's.
class DesignCheckStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorItemViewItemCheck || widget == nullptr) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QRectF box(QPointF(0, 0), QSizeF(16, 16));
        const QPointF origin = QRectF(option->rect).center() - box.center();
        DSCheckbox::paint(*painter, origin, option->state & State_On, appearanceName(widget));
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
            return 16;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

IgnoreAppsDialog::IgnoreAppsDialog(ClipboardManager& manager, InstalledAppsProvider& apps, QString& searchText,
                                   std::function<void()> chooseInFiles, QWidget* parent)
    : QDialog(parent)
    , m_manager(manager)
    , m_apps(apps)
    , m_searchText(searchText)
{
    AppIcon::useSmallWindowIcon(*this);
    setObjectName(u"IgnoreApps"_s);
    setWindowTitle(u"Ignore Apps"_s);
    setFixedSize(440, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(10);
    header->addWidget(settingsText(u"Ignore Apps"_s, 13, QFont::DemiBold, Color::labelColor()));
    header->addWidget(settingsText(u"Copies made in ignored apps are never saved."_s, 12, QFont::Normal,
                                   Color::secondaryLabelColor(), true));
    m_search = new DSTextField(u"Search apps"_s, u"Search apps"_s, this);
    m_search->setText(m_searchText);
    m_search->setClearButtonEnabled(true);
    header->addWidget(m_search);
    layout->addLayout(header);

    m_area = new QStackedLayout;
    m_loading = settingsText(u"Finding apps…"_s, 12, QFont::Normal, Color::secondaryLabelColor());
    static_cast<DSText*>(m_loading)->setAlignment(Qt::AlignCenter);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(u"Apps"_s);
    auto* checks = new DesignCheckStyle;
    checks->setParent(m_list);
    m_list->setStyle(checks);
    setSlimScrollBars(m_list);
    m_list->setIconSize(QSize(24, 24));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    // The sheet's own background shows behind the rows.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setContentsMargins(8, 0, 8, 0);
    m_empty = settingsText(u"No matching apps"_s, 12, QFont::Normal, Color::secondaryLabelColor());
    static_cast<DSText*>(m_empty)->setAlignment(Qt::AlignCenter);
    m_area->addWidget(m_loading);
    m_area->addWidget(m_list);
    m_area->addWidget(m_empty);
    layout->addLayout(m_area, 1);

    // A hairline in the design system's border colour over the footer.
    auto* line = new FilledSurface(Color::dsBorder(), this);
    line->setFixedHeight(1);
    layout->addWidget(line);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    auto* choose = new DSButton(u"Choose in Files…"_s, DSButtonStyle::secondary(false, DSButtonSize::regular), this);
    auto* done = new DSButton(u"Done"_s, DSButtonStyle::primary(false, DSButtonSize::regular), this);
    footer->addWidget(choose);
    footer->addStretch(1);
    footer->addWidget(done);
    layout->addLayout(footer);

    connect(choose, &QAbstractButton::clicked, this, [this, chooseInFiles = std::move(chooseInFiles)] {
        if (chooseInFiles)
            chooseInFiles();
        refresh();
    });
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        refresh();
    });
    // Return in the search field is the sheet's default action: "Done".
    connect(m_search, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const QString id = item->data(Qt::UserRole).toString();
        QSet<QString> ids = m_manager.excludedBundleIDs();
        if (item->checkState() == Qt::Checked)
            ids.insert(id);
        else
            ids.remove(id);
        m_manager.setExcludedBundleIDs(ids);
    });
    connect(&m_apps, &InstalledAppsProvider::installedAppsChanged, this, &IgnoreAppsDialog::refresh);
    connect(&m_apps, &InstalledAppsProvider::isLoadingChanged, this, &IgnoreAppsDialog::refresh);
    refresh();
}

void IgnoreAppsDialog::refresh()
{
    if (m_apps.isLoading() && m_apps.installedApps().isEmpty()) {
        m_area->setCurrentWidget(m_loading);
        return;
    }
    const QList<AppInfo> apps = privacy_lists::filteredApps(m_apps.installedApps(), m_searchText);
    if (apps.isEmpty()) {
        m_area->setCurrentWidget(m_empty);
        return;
    }
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    const QSet<QString>& ignored = m_manager.excludedBundleIDs();
    for (const AppInfo& app : apps) {
        auto* item = new QListWidgetItem(app.icon, app.name, m_list);
        item->setData(Qt::UserRole, app.bundleIdentifier);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(ignored.contains(app.bundleIdentifier) ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(0, 32));
    }
    m_area->setCurrentWidget(m_list);
}

} // namespace pindra
