// Time-based clean-up of the history.

#include "core/ClipboardManager.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace pindra {

namespace {

// Minutes as seconds; limits too large to mean anything are no limit.
std::optional<double> limitSeconds(qint64 minutes)
{
    if (minutes < 1 || minutes > std::numeric_limits<qint64>::max() / 60)
        return std::nullopt;
    return double(minutes) * 60.0;
}

} // namespace

void ClipboardManager::startPurgeTimer()
{
    QPointer<ClipboardManager> self(this);
    m_purgeTimer = m_scheduler.scheduleRepeating(kPurgeIntervalSeconds, [self] {
        if (self)
            self->purgeExpiredItems();
    });
}

void ClipboardManager::purgeExpiredItems()
{
    if (m_clockFrames.check())
        return;
    if (const auto purge = limitSeconds(m_autoPurgeMinutes)) {
        QSet<QUuid> ids;
        for (const auto& item : std::as_const(m_items)) {
            if (!item.isPinned && item.isSensitive && !item.isOneTimeCode && !item.isDeleted
                && m_clockFrames.ageOf(item.timestamp) > *purge)
                ids.insert(item.id);
        }
        // To the trash only: the user may still want them back.
        if (!ids.isEmpty())
            deleteItems(ids);
    }
    sweepExpiredClips();
}

void ClipboardManager::sweepExpiredClips()
{
    if (m_clockFrames.check())
        return;
    const std::optional<double> ageLimit = m_historyDays >= 1
                                                   && m_historyDays <= std::numeric_limits<qint64>::max() / (24 * 60)
                                               ? limitSeconds(m_historyDays * 24 * 60)
                                               : std::nullopt;
    const std::optional<double> codeLimit = limitSeconds(m_oneTimeCodeMinutes);
    const BoardKeeping keepingBoards = boardKeeping();

    QSet<QUuid> expired;
    for (const auto& item : std::as_const(m_items)) {
        if (item.isPinned || (item.collectionID && keepingBoards.keeps(*item.collectionID)))
            continue;
        std::optional<double> shortest = ageLimit;
        const auto consider = [&](std::optional<double> limit) {
            if (limit && (!shortest || *limit < *shortest))
                shortest = limit;
        };
        if (item.isOneTimeCode)
            consider(codeLimit);
        // An erase time below one minute is off, like every other limit,
        // rather than erasing each clip of that application at once.
        if (item.sourceAppBundleID && m_services.appRules) {
            if (const auto minutes = m_services.appRules->eraseAfterMinutes(*item.sourceAppBundleID))
                consider(limitSeconds(*minutes));
        }
        if (shortest && m_clockFrames.ageOf(item.timestamp) > *shortest)
            expired.insert(item.id);
    }
    if (expired.isEmpty())
        return;

    // An expiring secret or code does not stay on the clipboard after its
    // clip. The clipboard is read without waiting for its owner; it is
    // cleared only if it has not changed since.
    if (m_pasteboard) {
        QSet<QString> expiredTexts;
        for (const auto& item : std::as_const(m_items)) {
            if (expired.contains(item.id))
                expiredTexts.insert(item.content);
        }
        const qint64 count = m_pasteboard->changeCount();
        QPointer<ClipboardManager> self(this);
        m_pasteboard->readSnapshot([self, expiredTexts, count](const Pasteboard* contents) {
            if (!self || !contents || self->m_pasteboard->changeCount() != count)
                return;
            const auto text = contents->string();
            if (text && expiredTexts.contains(*text)) {
                self->m_pasteboard->clearContents();
                self->m_lastChangeCount = self->m_pasteboard->changeCount();
            }
        });
    }
    removeItemsPermanently(expired);
}

} // namespace pindra
