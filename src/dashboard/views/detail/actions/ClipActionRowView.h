#pragma once

#include "dashboard/DashboardCategory.h"
#include "dashboard/views/detail/actions/DetailActionHandlers.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace pindra {

class ClipboardManager;
class DSButton;

// The row of buttons under the detail pane's header: Paste, Copy, pin,
// edit and Move to Trash, or Restore and Delete forever in the Trash. The
// two labelled buttons share the width the 30-point icon buttons leave. The
// pin follows the stored clip as soon as it flips.
class ClipActionRowView : public QWidget {
    Q_OBJECT
public:
    ClipActionRowView(ClipboardManager& manager, const ClipboardItem& item, DashboardCategory category,
                      DetailActionHandlers handlers, QWidget* parent = nullptr);

    const QList<ClipActionButton>& buttonsShown() const { return m_buttons; }
    QList<DSButton*> buttons() const;

private:
    void refresh();
    void rebuild();

    ClipboardManager& m_manager;
    ClipboardItem m_item;
    DashboardCategory m_category;
    DetailActionHandlers m_handlers;
    QList<ClipActionButton> m_buttons;
    QHBoxLayout* m_layout;
};

} // namespace pindra
