#pragma once

#include "core/ClipboardItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace pindra {

// A deletion for good that waits for the user's confirmation. It carries
// the clips it announced, so confirming removes those and nothing trashed
// while the alert was open.
struct PendingDestruction {
    enum class Kind { emptyTrash, deleteForever };

    Kind kind = Kind::emptyTrash;
    // Empty Trash: the clips in the trash when it was asked for.
    QList<QUuid> trashedIDs;
    // Delete Forever: the clips, in the given order.
    QList<ClipboardItem> items;

    static PendingDestruction emptyTrash(const QList<ClipboardItem>& trashed);
    static PendingDestruction deleteForever(QList<ClipboardItem> items);

    // Empty Trash: the number of clips it announced, for the message.
    qsizetype count() const { return kind == Kind::emptyTrash ? trashedIDs.size() : items.size(); }
    // "emptyTrash", or "deleteForever-" and every clip's id in order.
    QString id() const;
    QString title() const;
    QString message() const;
    // "Empty Trash" or "Delete Forever".
    QString confirmTitle() const;
    QSet<QUuid> announcedIDs() const;

    bool operator==(const PendingDestruction& other) const { return id() == other.id(); }
};

} // namespace pindra
