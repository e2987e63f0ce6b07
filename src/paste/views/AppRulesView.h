#pragma once

#include "paste/AppRulesPage.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace pindra {

class AppIconProvider;
class AppPickerSheet;
class AppRuleDetail;
class DSButton;
class DSListRow;
class InstalledAppsProvider;

// The per-app rules page: the sidebar of applications with a rule, "Every
// other app" and suggestions on the left; the selected application's rule
// form, or the defaults, on the right. It takes its stores by reference.
class AppRulesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidebarWidth = 260;

    AppRulesView(AppRulesPage& page, InstalledAppsProvider& apps, AppIconProvider& icons, QWidget* parent = nullptr);
    ~AppRulesView() override;

    AppRulesPage& page() const { return m_page; }

    // Loads the installed applications and opens the picker.
    void openPicker();

    // Parts, for tests.
    QList<DSListRow*> ruleRows() const { return m_ruleRows; }
    DSListRow* everyOtherAppRow() const { return m_otherRow; }
    QList<DSButton*> suggestionButtons() const { return m_addButtons; }
    AppRuleDetail* detail() const;
    QWidget* defaultsPanel() const { return m_defaults; }
    AppPickerSheet* picker() const;
    DSButton* addButton() const { return m_add; }

Q_SIGNALS:
    // "How it works", or the first showing while the intro is not seen yet:
    // the host shows the feature intro.
    void introRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* buildDefaults();
    void refresh();
    void refreshSidebar();
    void refreshContent();
    void showRowMenu(const QString& bundleID, const QPoint& globalPos);

    AppRulesPage& m_page;
    InstalledAppsProvider& m_apps;
    AppIconProvider& m_icons;
    DSButton* m_add = nullptr;
    QScrollArea* m_sidebarScroll = nullptr;
    QWidget* m_sidebarList = nullptr;
    QVBoxLayout* m_sidebarLayout = nullptr;
    QList<DSListRow*> m_ruleRows;
    DSListRow* m_otherRow = nullptr;
    QList<DSButton*> m_addButtons;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QPointer<AppRuleDetail> m_detail;
    QWidget* m_defaults = nullptr;
    QWidget* m_linksValue = nullptr;
    QPointer<AppPickerSheet> m_picker;
    bool m_refreshQueued = false;
};

} // namespace pindra
