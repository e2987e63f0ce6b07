#pragma once

#include "core/ClipboardItem.h"
#include "dashboard/views/detail/actions/DetailActionHandlers.h"

#include <functional>

class QMenu;
class QWidget;

namespace pindra {

class ClipActions;
class ClipboardManager;
class MainDashboardModel;
class PrivacySettings;

// What the detail pane's actions work with: the dashboard's state, the
// history, the clip operations and the privacy switches.
struct DetailActionsContext {
    MainDashboardModel& dashboard;
    ClipboardManager& manager;
    ClipActions& actions;
    // None: every sensitive clip is masked.
    PrivacySettings* privacy = nullptr;
};

// The operations behind every button and row, and the menus of the menu rows.
DetailActionHandlers detailActionHandlers(const DetailActionsContext& context);

// Runs one row of the Actions card on the clip.
void performPanelRow(const DetailActionsContext& context, const ActionsPanelRow& row, const ClipboardItem& item);
// The entries of "Transform text…", "Extract & Format Text…" and "Share…".
void fillPanelMenu(const DetailActionsContext& context, QMenu& menu, const ActionsPanelRow& row,
                   const ClipboardItem& item);

// The detail pane's places for these views: the row under the header, and
// the "Actions" section. The stores the context names must outlive them.
QWidget* makeClipActionRow(const DetailActionsContext& context, const ClipboardItem& item, QWidget* parent = nullptr);
QWidget* makeClipActionsPanel(const DetailActionsContext& context, const ClipboardItem& item,
                              QWidget* parent = nullptr);
// The colour row under a swatch and an image clip's picture with its
// recognised text, their copies run by the clip operations (the preview's
// e-mail card and image file need none: KindSections.h).
QWidget* makeColorFormatRow(const DetailActionsContext& context, const ClipboardItem& item, QWidget* parent = nullptr);
QWidget* makeImagePreviewWithText(const DetailActionsContext& context, const ClipboardItem& item,
                                  QWidget* parent = nullptr);

} // namespace pindra
