#pragma once

#include <QDialog>
#include <QSet>

#include <functional>

class QLineEdit;
class QListWidget;
class QStackedLayout;

namespace pindra {

class ClipboardManager;
class InstalledAppsProvider;

// The Ignore Apps sheet: installed applications with a checkbox each,
// searchable; a checked application's copies are never saved.
class IgnoreAppsDialog final : public QDialog {
    Q_OBJECT
public:
    IgnoreAppsDialog(ClipboardManager& manager, InstalledAppsProvider& apps, QString& searchText,
                     std::function<void()> chooseInFiles, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    void refresh();

private:
    ClipboardManager& m_manager;
    InstalledAppsProvider& m_apps;
    QString& m_searchText;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QStackedLayout* m_area = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_empty = nullptr;
};

} // namespace pindra
