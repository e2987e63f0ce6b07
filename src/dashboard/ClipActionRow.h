#pragma once

#include "core/ClipboardItem.h"
#include "dashboard/DashboardCategory.h"

#include <QList>
#include <QString>

namespace pindra {

// The kinds a user may edit, not only retitle.
bool isEditableClipType(ClipboardType type);

// One button of the row under the detail pane's header.
struct ClipActionButton {
    enum class Action { paste, copy, togglePin, edit, moveToTrash, restore, deleteForever };
    enum class Look { primary, secondary, destructive, icon };

    Action action = Action::copy;
    Look look = Look::secondary;
    // Empty for the icon buttons, which show only their symbol.
    QString title;
    QString symbol;
    // The icon buttons' name for screen readers and their tooltip; the
    // labelled buttons are read by their title.
    QString accessibleName;
    QString toolTip;
    // The pin of a pinned clip is drawn in amber.
    bool amberTint = false;

    bool operator==(const ClipActionButton&) const = default;
};

// The Trash shows Restore and Delete forever; every other category the five
// clip buttons. The clip's own trash flag plays no part.
QList<ClipActionButton> clipActionRow(const ClipboardItem& item, DashboardCategory category);

} // namespace pindra
