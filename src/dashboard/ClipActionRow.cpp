/*
 * Decides which buttons the detail pane's action row offers, from the category shown and the
 * clip's type and pin state, and which clip types can have their content edited.
 */
#include "dashboard/ClipActionRow.h"

namespace pindra {

bool isEditableClipType(ClipboardType type)
{
    // There is no default case, so a compiler can warn when a new type is added and not placed
    // here.
    switch (type) {
    case ClipboardType::text:
    case ClipboardType::code:
    case ClipboardType::link:
    case ClipboardType::color:
        return true;
    case ClipboardType::image:
    case ClipboardType::file:
        return false;
    }
    // Reached only by a value outside the listed types, which counts as not editable.
    return false;
}

QList<ClipActionButton> clipActionRow(const ClipboardItem& item, DashboardCategory category)
{
    using Action = ClipActionButton::Action;
    using Look = ClipActionButton::Look;
    if (category == DashboardCategory::trash) {
        return {
            {Action::restore, Look::primary, QStringLiteral("Restore"), QStringLiteral("arrow.uturn.backward"), {}, {}},
            {Action::deleteForever,
             Look::destructive,
             QStringLiteral("Delete forever"),
             QStringLiteral("trash"),
             {},
             {}},
        };
    }
    // An image or file clip keeps the edit button, but it is named "Rename", since only its title
    // can change.
    const bool editable = isEditableClipType(item.type);
    // The name tells what a press will do while the symbol shows the present state: a pinned clip
    // has a filled pin named "Unpin".
    const QString pinName = item.isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin");
    return {
        {Action::paste, Look::primary, QStringLiteral("Paste"), QStringLiteral("arrow.turn.down.left"), {}, {}},
        {Action::copy, Look::secondary, QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), {}, {}},
        {Action::togglePin,
         Look::icon,
         {},
         item.isPinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
         pinName,
         pinName,
         item.isPinned},
        {Action::edit,
         Look::icon,
         {},
         QStringLiteral("pencil"),
         editable ? QStringLiteral("Edit") : QStringLiteral("Rename"),
         editable ? QStringLiteral("Edit or rename") : QStringLiteral("Rename")},
        {Action::moveToTrash,
         Look::icon,
         {},
         QStringLiteral("trash"),
         QStringLiteral("Move to Trash"),
         QStringLiteral("Move to Trash")},
    };
}

} // namespace pindra
