// Locked boards: which clips are left out of the lists, and opening, closing
// and unlocking boards.

#include "core/ClipboardManager.h"

#include "core/PrivacySettings.h"
#include "platform/Authenticator.h"
#include "platform/SessionEvents.h"

#include <QPointer>

#include <algorithm>

namespace pindra {

namespace {

// The board's name in typographic quotation marks, as the dialog shows it.
QString quoted(const QString& name)
{
    return QChar(0x201C) + name + QChar(0x201D);
}

} // namespace

// Worked out afresh on each call from the lock flags and the set of opened boards. With A locked,
// B locked but opened and C not locked, the result holds only A.
QSet<QUuid> ClipboardManager::hiddenCollectionIDs() const
{
    // No board is locked while the password cannot be checked: its clips
    // could otherwise never be opened again.
    if (!canLockBoards())
        return {};
    QSet<QUuid> hidden;
    for (const auto& board : m_collections) {
        if (board.isLocked && !m_unlockedBoardIDs.contains(board.id))
            hidden.insert(board.id);
    }
    return hidden;
}

QList<ClipboardItem> withoutHiddenBoards(const QList<ClipboardItem>& items, const QSet<QUuid>& hidden)
{
    // Returning the list as it is shares its data, so the usual case of no hidden boards copies no
    // clips.
    if (hidden.isEmpty())
        return items;
    QList<ClipboardItem> visible;
    visible.reserve(items.size());
    for (const ClipboardItem& item : items) {
        // A clip on no board is always visible, and so is one whose board is not in the hidden
        // set.
        if (!item.collectionID || !hidden.contains(*item.collectionID))
            visible.append(item);
    }
    return visible;
}

QList<ClipboardItem> ClipboardManager::visibleItems() const
{
    return withoutHiddenBoards(m_items, hiddenCollectionIDs());
}

// Asks about the lock itself, not whether the board is open just now: clips of a board that was
// unlocked for the moment still give true, although visibleItems lists them.
bool ClipboardManager::isInLockedBoard(const ClipboardItem& item) const
{
    if (!item.collectionID)
        return false;
    return std::any_of(m_collections.cbegin(), m_collections.cend(), [&](const ClipboardCollection& board) {
        return board.id == *item.collectionID && board.isLocked;
    });
}

bool ClipboardManager::canLockBoards() const
{
    return m_authenticator && m_authenticator->isAvailable();
}

// Opens the board for now only: its id joins the opened set while isLocked stays true, so
// relocking needs no change to the saved board. The completion may be empty; when passwords cannot
// be checked it is called at once with false.
void ClipboardManager::unlockCollection(const ClipboardCollection& board, std::function<void(bool)> completion)
{
    if (!canLockBoards()) {
        if (completion)
            completion(false);
        return;
    }
    QPointer<ClipboardManager> self(this);
    const QUuid boardID = board.id;
    m_authenticator->authenticate(QStringLiteral("open ") + quoted(board.name),
                                  [self, boardID, completion = std::move(completion)](Status status) {
                                      if (status.ok() && self) {
                                          // The set is read when the answer arrives, not when the
                                          // question was asked, so boards opened or closed while
                                          // the dialog was up are respected.
                                          QSet<QUuid> ids = self->m_unlockedBoardIDs;
                                          ids.insert(boardID);
                                          self->setUnlockedBoardIDs(std::move(ids));
                                      }
                                      // The caller hears the answer even when the store is gone.
                                      if (completion)
                                          completion(status.ok());
                                  });
}

// Takes the lock off lastingly, unlike unlockCollection. The password is asked here because
// setCollectionLocked does not ask for one itself.
void ClipboardManager::removeLock(const ClipboardCollection& board)
{
    if (!canLockBoards())
        return;
    QPointer<ClipboardManager> self(this);
    const QUuid boardID = board.id;
    m_authenticator->authenticate(QStringLiteral("remove the lock from ") + quoted(board.name),
                                  [self, boardID](Status status) {
                                      if (status.ok() && self)
                                          self->setCollectionLocked(boardID, false);
                                  });
}

// Only setting a lock needs a working password check; clearing one does not. An unknown board
// changes nothing and still returns success.
Status ClipboardManager::setCollectionLocked(const QUuid& boardID, bool locked)
{
    const auto found = std::find_if(m_collections.begin(), m_collections.end(),
                                    [&](const ClipboardCollection& board) { return board.id == boardID; });
    if (found == m_collections.end())
        return {};
    if (locked && !canLockBoards()) {
        return Error{QString::fromLatin1(Authenticator::kErrorDomain), Authenticator::unavailable,
                     QString::fromUtf8(kLockingUnavailableMessage)};
    }
    found->isLocked = locked;
    Q_EMIT collectionsChanged();
    // Locking an opened board hides its clips at once.
    QSet<QUuid> ids = m_unlockedBoardIDs;
    // The id is dropped whether the board is being locked or unlocked, and the signal is sent only
    // if the board was in fact open.
    if (ids.remove(boardID))
        setUnlockedBoardIDs(std::move(ids));
    saveCollections(false);
    // Search entries of clips that are now locked must go.
    rebuildSpotlightIndex();
    return {};
}

// Deletes an unlocked board directly and a locked one only after the password. The outcome reaches
// done on each path, and done may be empty.
void ClipboardManager::deleteCollectionAuthenticated(const QUuid& boardID, std::function<void(Status)> done)
{
    const auto finish = [done = std::move(done)](Status status) {
        if (done)
            done(std::move(status));
    };
    const auto found = std::find_if(m_collections.cbegin(), m_collections.cend(),
                                    [&](const ClipboardCollection& board) { return board.id == boardID; });
    // A board that no longer exists counts as deleted, so the caller gets success.
    if (found == m_collections.cend()) {
        finish({});
        return;
    }
    if (!found->isLocked) {
        deleteCollection(boardID);
        finish({});
        return;
    }
    // Deleting frees the board's clips, so it asks what removing the lock asks.
    if (!canLockBoards()) {
        finish(Error{QString::fromLatin1(Authenticator::kErrorDomain), Authenticator::unavailable,
                     QString::fromUtf8(kDeletingUnavailableMessage)});
        return;
    }
    // Only the id goes into the callback. The iterator into m_collections must not, since the list
    // may change before the user answers.
    QPointer<ClipboardManager> self(this);
    m_authenticator->authenticate(QStringLiteral("delete ") + quoted(found->name),
                                  [self, boardID, finish](Status status) {
                                      if (!status.ok()) {
                                          // Passed on unchanged, so that deletionRefusal can tell
                                          // a cancelled dialog from a refused password by the
                                          // error code.
                                          finish(std::move(status));
                                      } else if (!self) {
                                          // Nothing is left to delete from.
                                          finish(Error{QString::fromLatin1(Authenticator::kErrorDomain),
                                                       Authenticator::cancelled, QStringLiteral("cancelled")});
                                      } else {
                                          self->deleteCollection(boardID);
                                          finish({});
                                      }
                                  });
}

// An empty result means there is nothing to tell the user: the deletion worked or was cancelled by
// choice. An unavailable check shows its own description, and any other error reads as a refused
// password.
QString ClipboardManager::deletionRefusal(const Status& status)
{
    if (status.ok() || status.error().code == Authenticator::cancelled)
        return {};
    if (status.error().code == Authenticator::unavailable)
        return status.error().description;
    return QStringLiteral("The board was not deleted: the password was not accepted.");
}

void ClipboardManager::setKeepsClips(bool keeps, const QUuid& boardID)
{
    const auto found = std::find_if(m_collections.begin(), m_collections.end(),
                                    [&](const ClipboardCollection& board) { return board.id == boardID; });
    if (found == m_collections.end())
        return;
    // Must be set before the sweep below, which asks the boards anew which of them keep their
    // clips. What that sweep finds expired is removed for good, not put in the trash.
    found->keepsClips = keeps;
    Q_EMIT collectionsChanged();
    saveCollections(false);
    // Clips the board was sparing may already be past their limits.
    if (!keeps)
        sweepExpiredClips();
}

void ClipboardManager::relockCollection(const QUuid& boardID)
{
    QSet<QUuid> ids = m_unlockedBoardIDs;
    if (ids.remove(boardID))
        setUnlockedBoardIDs(std::move(ids));
}

void ClipboardManager::relockBoards()
{
    // The signal is skipped when no board was open, but revealed clips are covered again in either
    // case.
    if (!m_unlockedBoardIDs.isEmpty())
        setUnlockedBoardIDs({});
    if (m_privacy)
        m_privacy->clearRevealedClips();
}

// Opening and closing boards both pass through here, so that a change of the set does not go
// unannounced.
void ClipboardManager::setUnlockedBoardIDs(QSet<QUuid> ids)
{
    m_unlockedBoardIDs = std::move(ids);
    Q_EMIT unlockedBoardIDsChanged();
}

void ClipboardManager::observeLockEvents()
{
    if (!m_sessionEvents)
        return;
    // Every event closes the opened boards; none arrives once the store is gone.
    m_sessionEvents->observe(this, [this](SessionEvents::Event) { relockBoards(); });
}

} // namespace pindra
