// Editing and organising clips and boards after capture.

#include "core/ClipboardManager.h"

#include "core/ClipClassification.h"
#include "core/SensitiveContent.h"

#include <algorithm>

namespace pindra {

// Images and files are left out because their content is not text a user can rewrite;
// updateContent refuses them through this check.
bool ClipboardManager::isEditableType(ClipboardType type)
{
    return type == ClipboardType::text || type == ClipboardType::code || type == ClipboardType::link
           || type == ClipboardType::color;
}

// A linear search; -1 means the clip is gone. The position holds only until the list changes, so
// code that waits for an answer keeps the id and searches again.
qsizetype ClipboardManager::indexOf(const QUuid& id) const
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const ClipboardItem& item) { return item.id == id; });
    return found == m_items.cend() ? -1 : qsizetype(found - m_items.cbegin());
}

// Returns a copy, which stays valid when the list is changed afterwards.
std::optional<ClipboardItem> ClipboardManager::storedItem(const QUuid& id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_items.at(index);
}

void ClipboardManager::indexInSpotlight(const ClipboardItem& item)
{
    if (m_services.searchIndex)
        m_services.searchIndex->indexClip(item);
}

void ClipboardManager::insertClip(ClipboardItem item)
{
    // Read before the move below, after which item must no longer be used.
    const QUuid id = item.id;
    const bool link = item.type == ClipboardType::link;
    addNewClip(std::move(item));
    settleFrontClip();
    // The position is searched for, not assumed to be the front, since the two calls above may
    // have placed the clip elsewhere.
    if (const qsizetype index = indexOf(id); index >= 0)
        indexInSpotlight(m_items[index]);
    enforceHistoryLimit();
    Q_EMIT itemsChanged();
    scheduleSave();
    // Comes last and finds the clip by id, so a link that the history limit has just removed is
    // simply skipped.
    if (link)
        prepareLinkPreview(id);
}

void ClipboardManager::updateTitle(const std::optional<QString>& title, const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    std::optional<QString> newTitle;
    // Surrounding spaces are dropped, so "  Bill " becomes "Bill", while a title of spaces only
    // removes the title. An unchanged title returns below without a signal or a save.
    if (title && !title->trimmed().isEmpty())
        newTitle = title->trimmed();
    if (newTitle == m_items[index].extras->title)
        return;
    writableItems()[index].extras.edit().title = newTitle;
    Q_EMIT itemsChanged();
    indexInSpotlight(m_items[index]);
    scheduleSave();
    refreshSemanticIndex();
}

// Treats the new text much like a new capture: type, language and privacy mark are worked out
// again, so a text clip can become a link. Blank or unchanged text and clips of other types are
// refused.
void ClipboardManager::updateContent(const QString& text, const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    ClipboardItem& item = writableItems()[index];
    if (!isEditableType(item.type) || text.trimmed().isEmpty() || text == item.content)
        return;
    const DetectedClipType detected = detectClipType(text);
    // Must run while the clip still holds its old text; indexContent below then enters the new
    // one. Swapping the two would leave the old text's entry behind.
    unindexContent(item);
    item.content = text;
    item.type = detected.type;
    item.language = detected.type == ClipboardType::code ? detected.language : std::nullopt;
    // A clip made private only by an application rule loses the mark when
    // its new text holds no secret.
    item.isSensitive = looksLikeSecret(text);
    // Kept formatting and link media belong to the old text.
    if (item.hasRichText && m_services.formatting)
        m_services.formatting->removeClipFormatting(item.id);
    item.hasRichText = false;
    item.richTextLabel.reset();
    // The files go before the fields below are reset, because those fields hold the file names.
    deleteLinkMedia(item);
    item.extras.edit().linkTitle.reset();
    item.extras.edit().linkDescription.reset();
    item.extras.edit().linkSiteName.reset();
    item.extras.edit().linkMetadataImageUrl.reset();
    item.extras.edit().linkIconFileName.reset();
    // Otherwise a clip edited into another link would still count as fetched, and
    // fetchLinkPreviewIfNeeded would pass it by.
    item.extras.edit().linkPreviewRevision.reset();
    indexContent(item);
    Q_EMIT itemsChanged();
    indexInSpotlight(m_items[index]);
    scheduleSave();
    refreshSemanticIndex();
    if (detected.type == ClipboardType::link)
        prepareLinkPreview(id);
}

// MARK: - Pins

void ClipboardManager::togglePin(const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    writableItems()[index].isPinned = !m_items[index].isPinned;
    m_countedClips.reset();
    // Pins affect the order, so the list is sorted at once and the flag records that the order
    // holds again.
    sortIntoHistoryOrder(writableItems());
    m_inHistoryOrder = true;
    Q_EMIT itemsChanged();
    scheduleSave();
}

void ClipboardManager::setPinned(bool pinned, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // All pins are set first and the list is sorted once, not once per clip. Ids that match no
    // clip have no effect.
    for (auto& item : writableItems()) {
        if (ids.contains(item.id))
            item.isPinned = pinned;
    }
    m_countedClips.reset();
    sortIntoHistoryOrder(writableItems());
    m_inHistoryOrder = true;
    Q_EMIT itemsChanged();
    scheduleSave();
}

// MARK: - Trash

void ClipboardManager::moveOneStageTowardsDeletion(qsizetype index)
{
    // Deletion has two stages: the first call marks the clip as trashed and unpins it, the second
    // removes it with its index entries and media files. The signal and the save are left to the
    // caller, so a batch needs only one of each.
    m_countedClips.reset();
    ClipboardItem& item = writableItems()[index];
    if (!item.isDeleted) {
        item.isDeleted = true;
        // Unpinned in place: the list is sorted again by the next capture.
        if (item.isPinned)
            m_inHistoryOrder = false;
        item.isPinned = false;
        // Only the search entry goes at this stage. Content index and files stay, so restoring a
        // clip has just this entry to put back.
        if (m_services.searchIndex)
            m_services.searchIndex->removeClip(item);
        return;
    }
    const ClipboardItem removed = writableItems().takeAt(index);
    unindexContent(removed);
    if (m_services.searchIndex)
        m_services.searchIndex->removeClip(removed);
    deleteMediaFiles(removed);
}

void ClipboardManager::deleteItem(const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    moveOneStageTowardsDeletion(index);
    Q_EMIT itemsChanged();
    scheduleSave();
}

void ClipboardManager::deleteItems(const QSet<QUuid>& ids)
{
    // Each id is searched for anew because removing a trashed clip shifts the positions of those
    // after it.
    for (const QUuid& id : ids) {
        if (const qsizetype index = indexOf(id); index >= 0)
            moveOneStageTowardsDeletion(index);
    }
    Q_EMIT itemsChanged();
    scheduleSave();
}

void ClipboardManager::restoreItem(const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    // A clip that was pinned comes back unpinned, since trashing it cleared the pin.
    writableItems()[index].isDeleted = false;
    Q_EMIT itemsChanged();
    indexInSpotlight(m_items[index]);
    scheduleSave();
}

void ClipboardManager::restoreItems(const QSet<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        if (const qsizetype index = indexOf(id); index >= 0) {
            writableItems()[index].isDeleted = false;
            indexInSpotlight(m_items[index]);
        }
    }
    Q_EMIT itemsChanged();
    scheduleSave();
}

// The predicate runs over the list twice, once to collect and once to remove, so it must give the
// same answer both times. If not, a clip could lose its files and stay, or go and leave them
// behind. With saveWhenNone, an empty choice still signals and saves.
void ClipboardManager::removeForGood(const std::function<bool(const ClipboardItem&)>& chosen, bool saveWhenNone)
{
    // Only the chosen clips are copied: the rest of a long history is read,
    // and changed in place.
    QList<ClipboardItem> removed;
    for (const auto& item : std::as_const(m_items)) {
        if (chosen(item))
            removed.append(item);
    }
    if (removed.isEmpty()) {
        if (!saveWhenNone)
            return;
        ++m_itemsRevision;
        Q_EMIT itemsChanged();
        scheduleSave();
        return;
    }
    for (const auto& item : std::as_const(removed)) {
        unindexContent(item);
        if (m_services.searchIndex)
            m_services.searchIndex->removeClip(item);
        deleteMediaFiles(item);
    }
    // What is left keeps its order and its index entries, and the list its
    // room to take new clips at the front without moving every clip.
    writableItems().removeIf(chosen);
    m_countedClips.reset();
    Q_EMIT itemsChanged();
    scheduleSave();
}

// Skips the trash: clips go at once, whichever stage they are in.
void ClipboardManager::removeItemsPermanently(const QSet<QUuid>& ids)
{
    removeForGood([&](const ClipboardItem& item) { return ids.contains(item.id); }, false);
}

void ClipboardManager::emptyTrash()
{
    removeForGood([](const ClipboardItem& item) { return item.isDeleted; }, true);
}

void ClipboardManager::removeTrashedItemsPermanently(const QSet<QUuid>& ids)
{
    // The test for isDeleted spares a clip that has been restored since the ids were gathered.
    removeForGood([&](const ClipboardItem& item) { return item.isDeleted && ids.contains(item.id); }, false);
}

void ClipboardManager::clearHistory()
{
    // Only the pin protects a clip here: clips on boards and those in the trash are removed too,
    // without a stage in the trash.
    removeForGood([](const ClipboardItem& item) { return !item.isPinned; }, true);
}

void ClipboardManager::recordUse(const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    writableItems()[index].useCount += 1;
    writableItems()[index].lastUsedAt = m_clock.now();
    Q_EMIT itemsChanged();
    scheduleSave();
}

// MARK: - Boards

void ClipboardManager::addCollection(const QString& name, const QString& icon, const QString& colorHex)
{
    ClipboardCollection board;
    board.name = name;
    board.icon = icon;
    board.colorHex = colorHex;
    m_collections.append(board);
    Q_EMIT collectionsChanged();
    saveCollections(false);
}

void ClipboardManager::updateCollection(const ClipboardCollection& board)
{
    const auto found = std::find_if(m_collections.begin(), m_collections.end(),
                                    [&](const ClipboardCollection& b) { return b.id == board.id; });
    // Adds or replaces: an unknown id is appended. The whole board is overwritten, lock and
    // keeping flags included, so callers must start from a current copy.
    if (found != m_collections.end())
        *found = board;
    else
        m_collections.append(board);
    Q_EMIT collectionsChanged();
    saveCollections(false);
}

// The board's clips stay in the history and merely lose their board. No password is asked here;
// for locked boards that is the part of deleteCollectionAuthenticated.
void ClipboardManager::deleteCollection(const QUuid& boardID)
{
    for (auto& item : writableItems()) {
        if (item.collectionID == boardID)
            item.collectionID.reset();
    }
    m_collections.removeIf([&](const ClipboardCollection& board) { return board.id == boardID; });
    Q_EMIT itemsChanged();
    Q_EMIT collectionsChanged();
    saveCollections(false);
    scheduleSave();
}

void ClipboardManager::setCollection(const std::optional<QUuid>& boardID, const QUuid& itemID)
{
    const qsizetype index = indexOf(itemID);
    if (index < 0)
        return;
    // An empty boardID takes the clip off its board. Whether the board exists is not checked.
    writableItems()[index].collectionID = boardID;
    m_countedClips.reset();
    Q_EMIT itemsChanged();
    indexInSpotlight(m_items[index]);
    scheduleSave();
}

void ClipboardManager::setCollection(const std::optional<QUuid>& boardID, const QSet<QUuid>& itemIDs)
{
    if (itemIDs.isEmpty())
        return;
    for (auto& item : writableItems()) {
        if (itemIDs.contains(item.id)) {
            item.collectionID = boardID;
            indexInSpotlight(item);
        }
    }
    m_countedClips.reset();
    Q_EMIT itemsChanged();
    scheduleSave();
}

// MARK: - Tags

void ClipboardManager::addTag(const QString& name, const QString& colorHex, const QUuid& itemID)
{
    const QString tagName = name.trimmed();
    if (tagName.isEmpty())
        return;
    const qsizetype index = indexOf(itemID);
    if (index < 0)
        return;
    ClipboardItem& item = writableItems()[index];
    // Names are compared without regard to case: a clip tagged "Work" does not take "work" as
    // well, and the existing tag keeps its spelling and colour.
    const QString folded = tagName.toLower();
    if (std::any_of(item.tags.cbegin(), item.tags.cend(),
                    [&](const ClipTag& tag) { return tag.name.toLower() == folded; }))
        return;
    item.tags.append(ClipTag{QUuid::createUuid(), tagName, colorHex});
    Q_EMIT itemsChanged();
    scheduleSave();
}

void ClipboardManager::removeTag(const QUuid& tagID, const QUuid& itemID)
{
    const qsizetype index = indexOf(itemID);
    if (index < 0)
        return;
    // Affects this clip only. addTag gives each tag a new id, so the same name added to another
    // clip is a separate tag.
    writableItems()[index].tags.removeIf([&](const ClipTag& tag) { return tag.id == tagID; });
    Q_EMIT itemsChanged();
    scheduleSave();
}

QList<ClipTag> ClipboardManager::allTags() const
{
    QList<ClipTag> kept = distinctTags(m_items);
    // By Unicode scalar values of the lower-cased names, not by locale rules.
    std::stable_sort(kept.begin(), kept.end(), [](const ClipTag& a, const ClipTag& b) {
        // Comparing UTF-16 units would differ for characters beyond U+FFFF: U+1F600 starts with
        // the unit D83D and would sort before U+FF01, while by scalar value it comes after. The
        // sort is stable, so names that are equal in lower case keep their order.
        const auto ua = a.name.toLower().toUcs4();
        const auto ub = b.name.toLower().toUcs4();
        return std::lexicographical_compare(ua.cbegin(), ua.cend(), ub.cbegin(), ub.cend());
    });
    return kept;
}

} // namespace pindra
