/*
 * Builds the two kinds of permanent deletion and words the alert that asks about them. A factory
 * sets the kind and fills the one list that belongs to it; the other stays empty, so the remaining
 * methods branch on the kind before reading either. Nothing is deleted here: announcedIDs() only
 * names the clips the alert spoke of.
 */
#include "dashboard/PendingDestruction.h"

namespace pindra {

PendingDestruction PendingDestruction::emptyTrash(const QList<ClipboardItem>& trashed)
{
    PendingDestruction action;
    action.kind = Kind::emptyTrash;
    // Takes the list as given, without testing isDeleted, so the caller must pass trashed clips
    // only.
    for (const ClipboardItem& item : trashed)
        action.trashedIDs.append(item.id);
    return action;
}

PendingDestruction PendingDestruction::deleteForever(QList<ClipboardItem> items)
{
    PendingDestruction action;
    action.kind = Kind::deleteForever;
    action.items = std::move(items);
    return action;
}

QString PendingDestruction::id() const
{
    if (kind == Kind::emptyTrash)
        return QStringLiteral("emptyTrash");
    QString text = QStringLiteral("deleteForever-");
    // The order counts: the same two clips the other way round give another id, and so compare as
    // unequal.
    for (const ClipboardItem& item : items)
        text += uuidText(item.id);
    return text;
}

QString PendingDestruction::title() const
{
    if (kind == Kind::emptyTrash)
        return QStringLiteral("Empty Trash?");
    if (items.size() == 1)
        return QStringLiteral("Delete This Clip Forever?");
    return QStringLiteral("Delete ") + QString::number(items.size()) + QStringLiteral(" Clips Forever?");
}

QString PendingDestruction::message() const
{
    const QString end = QStringLiteral(" will be permanently deleted. This cannot be undone.");
    if (kind == Kind::emptyTrash) {
        const qsizetype n = trashedIDs.size();
        // Only 1 takes the singular; an empty trash reads "0 clips".
        return QString::number(n) + QStringLiteral(" clip") + (n == 1 ? QString() : QStringLiteral("s")) + end;
    }
    if (items.size() == 1)
        return QStringLiteral("This clip") + end;
    return QStringLiteral("These ") + QString::number(items.size()) + QStringLiteral(" clips") + end;
}

QString PendingDestruction::confirmTitle() const
{
    return kind == Kind::emptyTrash ? QStringLiteral("Empty Trash") : QStringLiteral("Delete Forever");
}

QSet<QUuid> PendingDestruction::announcedIDs() const
{
    if (kind == Kind::emptyTrash)
        return QSet<QUuid>(trashedIDs.cbegin(), trashedIDs.cend());
    QSet<QUuid> ids;
    for (const ClipboardItem& item : items)
        ids.insert(item.id);
    return ids;
}

} // namespace pindra
