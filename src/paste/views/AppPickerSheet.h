#pragma once

#include "shell/InstalledApps.h"

#include <QDialog>
#include <QSet>

#include <functional>

class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace pindra {

class DSButton;

// The sheet in which the user chooses an installed application. It lists
// the provider's applications without the excluded ones, narrowed by a
// search of their names; choosing one hands it to `onPick` and closes.
class AppPickerSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 480;

    AppPickerSheet(const QString& title, const QString& subtitle, QSet<QString> excluded,
                   std::function<void(const AppInfo&)> onPick, InstalledAppsProvider& provider,
                   QWidget* parent = nullptr);

    // In the provider's order: not excluded, and the name holds the search
    // ignoring case (the search as typed, not trimmed).
    static QList<AppInfo> visibleApps(const QList<AppInfo>& apps, const QSet<QString>& excluded, const QString& search);

    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    DSButton* cancelButton() const { return m_cancel; }
    bool showsProgress() const;
    // Picks the visible application at `row`.
    void pick(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    QSet<QString> m_excluded;
    std::function<void(const AppInfo&)> m_onPick;
    InstalledAppsProvider& m_provider;
    QList<AppInfo> m_visible;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_stack = nullptr;
    QListWidget* m_list = nullptr;
    DSButton* m_cancel = nullptr;
};

} // namespace pindra
