#pragma once

#include "dashboard/DashboardCategory.h"

#include <QWidget>

namespace pindra {

class MainDashboardModel;
class RailButton;

// The icon rail: the application's icon, the buttons that switch between
// the clip browser and the pages, and Settings at the foot. The Trash
// button takes clips dragged onto it. It keeps no state: `refresh` shows
// the model's.
class DashboardRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 72;

    explicit DashboardRail(MainDashboardModel& model, QWidget* parent = nullptr);

    void refresh();
    // The button titled `title` ("Clips", "Trash", "Settings", ...).
    RailButton* button(const QString& title) const;
    QList<RailButton*> buttons() const { return m_buttons; }

Q_SIGNALS:
    // A button is about to change the section; the change animates.
    void navigating();

private:
    struct Entry {
        QString title;
        QString icon;
        std::optional<QString> selectedIcon;
        std::optional<QString> help;
        DashboardRailItem item;
        DashboardCategory category;
    };
    RailButton* makeButton(const Entry& entry);

    MainDashboardModel& m_model;
    QList<Entry> m_entries;
    QList<RailButton*> m_buttons;
};

} // namespace pindra
