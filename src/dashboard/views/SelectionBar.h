#pragma once

#include "dashboard/MainDashboardModel.h"

#include <QHash>
#include <QWidget>

namespace pindra {

class DSButton;
class ElidedLine;

// The line between the list's header and the list: what the list holds,
// or how many clips are selected with what can be done to them at once.
// Moving to the Trash is as far as it goes: clips already there are never
// deleted from here. It keeps no state: `refresh` shows the model's.
class SelectionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    explicit SelectionBar(MainDashboardModel& model, QWidget* parent = nullptr);

    // `listed`: the number of clips the list shows, when the caller has it.
    void refresh(std::optional<qsizetype> listed = std::nullopt);

    QString text() const;
    DSButton* button(SelectionAction action) const { return m_buttons.value(action); }
    // The buttons shown now, in order.
    QList<SelectionAction> shownActions() const;

Q_SIGNALS:
    // Select all or Clear is about to change the selection, which then
    // shows in the spring.
    void selectionSprings();

private:
    MainDashboardModel& m_model;
    ElidedLine* m_subtitle;
    ElidedLine* m_count;
    QHash<SelectionAction, DSButton*> m_buttons;
    QList<SelectionAction> m_order;
};

} // namespace pindra
