#pragma once

#include "core/ClipboardItem.h"
#include "dashboard/ActionsPanel.h"
#include "dashboard/ClipActionRow.h"

#include <functional>

class QMenu;
class QWidget;

namespace pindra {

// What the detail pane's action widgets run: each button or row is one
// call with the clip as the store holds it now.
struct DetailActionHandlers {
    std::function<void(ClipActionButton::Action action, const ClipboardItem& item)> rowAction;
    std::function<void(const ActionsPanelRow& row, const ClipboardItem& item)> panelAction;
    // Fills the menu of a menu row ("Transform text…", "Extract & Format
    // Text…", "Share…") just before it opens.
    std::function<void(QMenu& menu, const ActionsPanelRow& row, const ClipboardItem& item)> fillMenu;
};

} // namespace pindra
