#include "core/ClipboardManager.h"

#include "core/ClipClassification.h"
#include "core/HistoryHold.h"
#include "core/SealedFileRead.h"
#include "core/SecureStore.h"
#include "platform/AtomicFile.h"
#include "platform/ImageLimits.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>
#include <numeric>
#include <vector>
#include <mutex>
#include <atomic>
#include <condition_variable>

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pindra {

namespace {

ClipboardManager* g_sharedManager = nullptr;

const QString kHistoryLimitKey = QStringLiteral("historyLimit");
const QString kHistoryDaysKey = QStringLiteral("historyDays");
const QString kAutoBlacklistKey = QStringLiteral("autoBlacklistPasswordManagers");
const QString kAutoPurgeKey = QStringLiteral("autoPurgeMinutes");
const QString kOneTimeCodeKey = QStringLiteral("oneTimeCodeMinutes");
const QString kShowMenuBarIconKey = QStringLiteral("showMenuBarIcon");
const QString kExcludedKey = QStringLiteral("excludedBundleIDs");
const QString kCursorShortcutKey = QStringLiteral("cursorShortcut");
const QString kPopoverShortcutKey = QStringLiteral("popoverShortcut");
const QString kShelfShortcutKey = QStringLiteral("shelfShortcut");
const QString kSearchShortcutKey = QStringLiteral("searchShortcut");
const QString kIncognitoShortcutKey = QStringLiteral("incognitoShortcut");

bool isKeyUnavailableError(const Error& error)
{
    return error == SecureStore::error(SecureStore::StoreError::keyUnavailable);
}

// Keeps the current file as `to`, replacing the old copy in one step, so
// that there is always a backup copy. A second link to the same bytes costs
// nothing, and stays intact because the next write replaces the file by
// renaming a new one over it; a copy serves where links do not work.
void keepBackupCopy(const QString& from, const QString& to)
{
    // Named like the atomic writer's temporary files, so that one left by a
    // kill is removed at the next start.
    const QFileInfo target(to);
    const QString suffix = QString::number(::getpid(), 36).rightJustified(6, QLatin1Char('0')).right(6);
    const QByteArray link = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                              + QStringLiteral(".tmp-") + suffix);
    ::unlink(link.constData());
    if (!QFileInfo(from).isSymLink() && ::link(QFile::encodeName(from).constData(), link.constData()) == 0) {
        const bool renamed = ::rename(link.constData(), QFile::encodeName(to).constData()) == 0;
        // A copy that already is the same file (no history written since, as
        // on a full disk) is left by rename() under both names.
        ::unlink(link.constData());
        if (renamed)
            return;
    }
    if (auto bytes = readFileContents(from))
        writeFileAtomically(to, *bytes, 0600);
}

// Whether the file can be read and, when sealed, opened; read in pieces.
bool fileOpens(SecureStore& secureStore, const QString& path)
{
    // Only a regular file is read: never a wait on anything else.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    if (!SecureStore::isEncrypted(file.read(SecureStore::kMagicSize + 1)))
        return true;
    file.close();
    return secureStore.fileOpens(path);
}

Status writeSealed(SecureStore& secureStore, const QString& path, const QByteArray& json)
{
    auto sealed = secureStore.encrypt(json);
    if (!sealed)
        return sealed.error();
    return writeFileAtomically(path, *sealed, 0600);
}

} // namespace

// Files found unreadable at load. Before the first write of such a file (or
// of its backup copy) it is renamed aside, so it is never overwritten.
struct ClipboardManager::FileState {
    std::mutex mutex;
    QStringList setAside;

    void add(const QString& path)
    {
        std::lock_guard lock(mutex);
        if (!setAside.contains(path))
            setAside.append(path);
    }
    void clear()
    {
        std::lock_guard lock(mutex);
        setAside.clear();
    }
    // Runs on the storage executor before a write of `paths`.
    Status setAsideBeforeWrite(const QStringList& paths, Date now)
    {
        std::lock_guard lock(mutex);
        for (const QString& path : paths) {
            if (!setAside.contains(path))
                continue;
            if (QFileInfo::exists(path)) {
                if (auto aside = setFileAside(path, now); !aside.ok())
                    return aside.error();
            }
            setAside.removeAll(path);
        }
        return {};
    }
};

namespace {

// A count setting as stored, or, in a file edited by hand, its obvious
// meaning: a whole number written as a fraction ("0.0") or as a text ("0").
// None for anything else, a Boolean included.
std::optional<qint64> readCount(const Preferences& prefs, const QString& key)
{
    const QVariant value = prefs.value(key);
    if (!value.isValid() || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    if (const auto number = prefs.integer(key))
        return number;
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    bool ok = false;
    if (const qint64 number = text.toLongLong(&ok); ok)
        return number;
    const double real = text.toDouble(&ok);
    if (ok && std::isfinite(real) && std::trunc(real) == real && std::abs(real) < 9.0e18)
        return qint64(real);
    return std::nullopt;
}

// A history limit or code erase time that was never set, or cannot be read,
// takes its default; where that default would delete clips the history holds
// it gives way (no limit, codes kept), in memory only, until the user picks a
// value.
void relaxDefaultLimits(const Preferences& prefs, qint64& limit, qint64& codeMinutes, const QList<ClipboardItem>& items,
                        Date now, const std::function<qint64()>& countedClips)
{
    if (limit > 0 && !readCount(prefs, kHistoryLimitKey)) {
        const qint64 counted = countedClips();
        if (counted > limit) {
            logInfo(QStringLiteral("No history limit is set and the history holds %1 clips: none are trimmed")
                        .arg(counted));
            limit = 0;
        }
    }
    if (codeMinutes > 0 && !readCount(prefs, kOneTimeCodeKey)) {
        const Date cutOff = now.addingSeconds(-60.0 * double(codeMinutes));
        if (std::any_of(items.cbegin(), items.cend(), [&](const ClipboardItem& item) {
                return item.isOneTimeCode && !item.isPinned && !item.isDeleted && item.timestamp < cutOff;
            }))
            codeMinutes = 0;
    }
}

} // namespace

struct ClipboardManager::LoadedFile {
    enum class Outcome { ok, keyUnavailable, failed };
    Outcome outcome = Outcome::failed;
    QByteArray plain;
    bool wasPlain = false;
    Error error;
};

ClipboardManager::ClipboardManager(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_preferences(deps.preferences)
    , m_secureStore(deps.secureStore)
    , m_clock(deps.clock)
    , m_scheduler(deps.scheduler)
    , m_storageExecutor(deps.storageExecutor)
    , m_notifications(deps.notifications)
    , m_services(deps.services)
    , m_pasteboard(deps.pasteboard)
    , m_sounds(deps.sounds)
    , m_authenticator(deps.authenticator)
    , m_sessionEvents(deps.sessionEvents)
    , m_privacy(deps.privacy)
    , m_workspace(deps.workspace)
    , m_textRecognizer(deps.textRecognizer)
    , m_historyPrefetch(deps.historyPrefetch)
    , m_lastChangeCount(deps.pasteboard ? deps.pasteboard->changeCount() : 0)
    , m_fileState(std::make_shared<FileState>())
{
    m_classifier.setMaxThreadCount(1);
    // The history keeps images up to the capture cap; its readers must open them.
    allowDecodingImagesUpToTheCap();
    // Pins and boards decide which clips count towards the limit.
    connect(this, &ClipboardManager::collectionsChanged, this, [this] {
        m_countedClips.reset();
        ++m_collectionsRevision;
    });
    setUpFolders(deps.dataHome);
    readSettings();
    createFolder(m_mediaURL, 0700);
    removeStaleTemporaryFiles(m_mediaURL);
    // Boards first: the history limit applied while loading spares the clips
    // of boards that keep their clips.
    loadCollections();
    loadHistory();
    // A locked keyring blocks the files; once the user unlocks it, they are
    // read and what was captured meanwhile is kept on top.
    m_keyObserver = m_secureStore.observeKeyAvailability([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isKeyUnavailable())
                    recoverBlockedFiles();
                else if (!m_items.isEmpty())
                    scheduleSave(); // a save may have failed for want of the key
            },
            Qt::QueuedConnection);
    });
    startMonitoring();
    startPurgeTimer();
    registerHotKeys();
    observeLockEvents();
}

ClipboardManager::~ClipboardManager()
{
    m_secureStore.removeKeyAvailabilityObserver(m_keyObserver);
    // Classifications and recognitions post their results to this object.
    m_classifier.waitForDone();
    m_workers.waitForDone();
    m_scheduler.cancel(m_timer);
    m_scheduler.cancel(m_pendingSave);
    m_scheduler.cancel(m_purgeTimer);
    m_scheduler.cancel(m_saveRetry);
    if (g_sharedManager == this)
        g_sharedManager = nullptr;
}

ClipboardManager* ClipboardManager::shared()
{
    return g_sharedManager;
}

void ClipboardManager::setShared(ClipboardManager* manager)
{
    g_sharedManager = manager;
}

QString ClipboardManager::historyFile(const QString& dataHome)
{
    return QDir(QDir(dataHome).filePath(QStringLiteral("Pindra"))).filePath(QStringLiteral("history.json"));
}

void ClipboardManager::setUpFolders(const QString& dataHome)
{
    m_storeFolder = QDir(dataHome).filePath(QStringLiteral("Pindra"));
    // An older release kept its files under another name; move at most one
    // of them into place, and only when there is no store folder yet.
    if (!QFileInfo::exists(m_storeFolder)) {
        for (const QString& legacy : {QStringLiteral("Torve"), QStringLiteral("Bramwel")}) {
            const QString path = QDir(dataHome).filePath(legacy);
            if (QFileInfo(path).isDir()) {
                QDir().rename(path, m_storeFolder);
                break;
            }
        }
    }
    createFolder(m_storeFolder, 0700);
    // Left by a write that a kill interrupted; this process has written
    // nothing here yet (only one instance runs).
    removeStaleTemporaryFiles(m_storeFolder);

    m_storageURL = historyFile(dataHome);
    m_backupStorageURL = QDir(m_storeFolder).filePath(QStringLiteral("history.json.bak"));
    m_collectionsURL = QDir(m_storeFolder).filePath(QStringLiteral("collections.json"));
    m_mediaURL = QDir(m_storeFolder).filePath(QStringLiteral("Media"));
}

void ClipboardManager::readSettings()
{
    const Preferences& prefs = m_preferences;
    // The settings that delete clips: an unreadable value counts as absent
    // for its own key only; the defaults of absent ones delete nothing (0) or
    // give way to the stored history once it is loaded (relaxDefaultLimits).
    m_historyLimit = readCount(prefs, kHistoryLimitKey).value_or(kDefaultHistoryLimit);
    m_historyDays = readCount(prefs, kHistoryDaysKey).value_or(0);
    m_autoBlacklistPasswordManagers = prefs.boolean(kAutoBlacklistKey).value_or(true);
    m_autoPurgeMinutes = readCount(prefs, kAutoPurgeKey).value_or(0);
    m_oneTimeCodeMinutes = readCount(prefs, kOneTimeCodeKey).value_or(kDefaultOneTimeCodeMinutes);
    m_showMenuBarIcon = prefs.boolean(kShowMenuBarIconKey).value_or(true);
    if (auto ids = prefs.textArray(kExcludedKey))
        m_excludedBundleIDs = QSet<QString>(ids->begin(), ids->end());
    m_cursorShortcut = prefs.text(kCursorShortcutKey).value_or(QStringLiteral("cmd_shift_v"));
    m_popoverShortcut = prefs.text(kPopoverShortcutKey).value_or(QStringLiteral("cmd_opt_v"));
    m_shelfShortcut = prefs.text(kShelfShortcutKey).value_or(QStringLiteral("opt_space"));
    m_searchShortcut = prefs.text(kSearchShortcutKey).value_or(QStringLiteral("cmd_shift_space"));
    m_incognitoShortcut = prefs.text(kIncognitoShortcutKey).value_or(QStringLiteral("shift_opt_i"));
}

// MARK: - State

void ClipboardManager::setItems(QList<ClipboardItem> items)
{
    // Replaced whole: a save still reading the old list keeps it, uncopied.
    m_itemList = std::move(items);
    ++m_itemsRevision;
    m_countedClips.reset();
    m_inHistoryOrder = std::is_sorted(m_items.cbegin(), m_items.cend(), comesBefore);
    rebuildContentIndex();
    Q_EMIT itemsChanged();
}

void ClipboardManager::setCollections(QList<ClipboardCollection> collections)
{
    m_collections = std::move(collections);
    m_countedClips.reset();
    Q_EMIT collectionsChanged();
}

QList<ClipboardItem> ClipboardManager::trashedItems() const
{
    QList<ClipboardItem> trashed;
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(trashed),
                 [](const ClipboardItem& item) { return item.isDeleted; });
    return trashed;
}

QList<ClipboardItem> ClipboardManager::newestItems(qsizetype limit,
                                                   const std::function<bool(const ClipboardItem&)>& chosen) const
{
    QList<ClipboardItem> found;
    if (limit <= 0)
        return found;
    const QList<ClipboardItem>& items = m_items;
    const qsizetype end = items.size();
    if (m_inHistoryOrder) {
        // Pinned clips lead and each part is newest first: merge the two
        // parts until enough are found.
        const qsizetype pinnedEnd = std::partition_point(items.cbegin(), items.cend(),
                                                         [](const ClipboardItem& item) { return item.isPinned; })
                                    - items.cbegin();
        const auto skipToChosen = [&](qsizetype& i, qsizetype partEnd) {
            while (i < partEnd && !chosen(items[i]))
                ++i;
        };
        qsizetype pinned = 0;
        qsizetype unpinned = pinnedEnd;
        skipToChosen(pinned, pinnedEnd);
        skipToChosen(unpinned, end);
        while (found.size() < limit && (pinned < pinnedEnd || unpinned < end)) {
            const bool takePinned = unpinned >= end
                                    || (pinned < pinnedEnd && !(items[unpinned].timestamp > items[pinned].timestamp));
            qsizetype& i = takePinned ? pinned : unpinned;
            found.append(items[i]);
            ++i;
            skipToChosen(i, takePinned ? pinnedEnd : end);
        }
        return found;
    }
    std::vector<qsizetype> order;
    for (qsizetype i = 0; i < end; ++i) {
        if (chosen(items[i]))
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return items[a].timestamp > items[b].timestamp; });
    for (size_t i = 0; i < order.size() && found.size() < limit; ++i)
        found.append(items[order[i]]);
    return found;
}

bool ClipboardManager::comesBefore(const ClipboardItem& a, const ClipboardItem& b)
{
    if (a.isPinned != b.isPinned)
        return a.isPinned;
    return a.timestamp > b.timestamp;
}

void ClipboardManager::sortIntoHistoryOrder(QList<ClipboardItem>& items)
{
    const auto before = comesBefore;
    // Files are written in this order, so loading usually finds it sorted.
    if (std::is_sorted(items.cbegin(), items.cend(), before))
        return;
    // Clips are large: sort positions, then move each clip once.
    std::vector<qsizetype> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return before(std::as_const(items)[a], std::as_const(items)[b]);
    });
    QList<ClipboardItem> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

void ClipboardManager::setUniqueSelectionRequest(std::optional<QUuid> id)
{
    m_uniqueSelectionRequest = id;
    Q_EMIT uniqueSelectionRequestChanged();
}

// MARK: - Settings

void ClipboardManager::writeSetting(const QString& key, const QVariant& value)
{
    m_preferences.setValue(key, value);
    Q_EMIT settingChanged(key);
}

void ClipboardManager::setHistoryLimit(qint64 limit)
{
    m_historyLimit = limit;
    writeSetting(kHistoryLimitKey, QVariant::fromValue<qint64>(limit));
    enforceHistoryLimit();
}

void ClipboardManager::setHistoryDays(qint64 days)
{
    m_historyDays = days;
    writeSetting(kHistoryDaysKey, QVariant::fromValue<qint64>(days));
    purgeExpiredItems();
}

void ClipboardManager::setAutoBlacklistPasswordManagers(bool on)
{
    m_autoBlacklistPasswordManagers = on;
    writeSetting(kAutoBlacklistKey, on);
}

void ClipboardManager::setAutoPurgeMinutes(qint64 minutes)
{
    m_autoPurgeMinutes = minutes;
    writeSetting(kAutoPurgeKey, QVariant::fromValue<qint64>(minutes));
    purgeExpiredItems();
}

void ClipboardManager::setOneTimeCodeMinutes(qint64 minutes)
{
    m_oneTimeCodeMinutes = minutes;
    writeSetting(kOneTimeCodeKey, QVariant::fromValue<qint64>(minutes));
    purgeExpiredItems();
}

void ClipboardManager::takeRestoredHistorySettings(std::optional<qint64> limit, std::optional<qint64> days,
                                                   std::optional<qint64> oneTimeCodeMinutes,
                                                   std::optional<qint64> autoPurgeMinutes)
{
    // Each is a limit where anything below one is off. A backup made with a
    // stricter limit than the local one would delete local clips at the next
    // capture or purge, so the local value stays.
    const auto take = [this](qint64& field, const QString& key, std::optional<qint64> value) {
        if (!value || (*value >= 1 && (field < 1 || *value < field)))
            return;
        field = *value;
        writeSetting(key, QVariant::fromValue<qint64>(*value));
    };
    take(m_historyLimit, kHistoryLimitKey, limit);
    take(m_historyDays, kHistoryDaysKey, days);
    take(m_oneTimeCodeMinutes, kOneTimeCodeKey, oneTimeCodeMinutes);
    take(m_autoPurgeMinutes, kAutoPurgeKey, autoPurgeMinutes);
}

void ClipboardManager::setShowMenuBarIcon(bool shown)
{
    m_showMenuBarIcon = shown;
    writeSetting(kShowMenuBarIconKey, shown);
    m_notifications.post(QStringLiteral("MenuBarVisibilityChanged"));
}

void ClipboardManager::setExcludedBundleIDs(QSet<QString> ids)
{
    m_excludedBundleIDs = std::move(ids);
    QStringList list(m_excludedBundleIDs.begin(), m_excludedBundleIDs.end());
    list.sort(); // any order will do; a stable one keeps the file calm
    writeSetting(kExcludedKey, list);
}

void ClipboardManager::applyShortcut(QString& field, const QString& key, const QString& id)
{
    field = id;
    writeSetting(key, id);
    registerHotKeys();
}

void ClipboardManager::setCursorShortcut(const QString& id)
{
    applyShortcut(m_cursorShortcut, kCursorShortcutKey, id);
}
void ClipboardManager::setPopoverShortcut(const QString& id)
{
    applyShortcut(m_popoverShortcut, kPopoverShortcutKey, id);
}
void ClipboardManager::setShelfShortcut(const QString& id)
{
    applyShortcut(m_shelfShortcut, kShelfShortcutKey, id);
}
void ClipboardManager::setSearchShortcut(const QString& id)
{
    applyShortcut(m_searchShortcut, kSearchShortcutKey, id);
}
void ClipboardManager::setIncognitoShortcut(const QString& id)
{
    applyShortcut(m_incognitoShortcut, kIncognitoShortcutKey, id);
}

void ClipboardManager::registerHotKeys()
{
    if (m_services.hotKeys)
        m_services.hotKeys->registerHotKeys();
}

// MARK: - Neighbours

void ClipboardManager::refreshSemanticIndex()
{
    // Every save would read out every clip's text for nothing.
    if (!m_services.semanticIndex || m_services.semanticIndex->isUnavailable())
        return;
    // Only what changed: each save would otherwise make every clip's text again.
    SemanticIndexFeed::Changes changes = m_semanticFeed.follow(m_items);
    if (!changes.isEmpty())
        m_services.semanticIndex->update(changes.changed, changes.removed);
}

void ClipboardManager::rebuildSpotlightIndex()
{
    if (m_services.searchIndex)
        m_services.searchIndex->rebuildIndex(m_items);
}

// MARK: - History limit and media

void ClipboardManager::enforceHistoryLimit()
{
    if (trimToHistoryLimit())
        Q_EMIT itemsChanged();
}

bool ClipboardManager::trimToHistoryLimit()
{
    // Fewer clips than the limit: nothing to count.
    if (m_historyLimit <= 0 || m_items.size() <= m_historyLimit)
        return false;
    const BoardKeeping keepingBoards = boardKeeping();
    const auto counted = [&](const ClipboardItem& item) { return countsTowardsLimit(item, keepingBoards); };
    if (!m_countedClips)
        m_countedClips = std::count_if(m_items.cbegin(), m_items.cend(), counted);
    qint64 excess = *m_countedClips - m_historyLimit;
    if (excess <= 0)
        return false;
    QList<ClipboardItem> removed;
    for (qsizetype i = m_items.size() - 1; i >= 0 && excess > 0; --i) {
        if (!counted(std::as_const(m_items)[i]))
            continue;
        removed.append(writableItems({HistoryEdit::Kind::removed, i, 1, 0}).takeAt(i));
        --excess;
    }
    *m_countedClips -= removed.size();
    for (const auto& item : std::as_const(removed))
        removeTrimmedClip(item);
    return !removed.isEmpty();
}

ClipboardManager::BoardKeeping ClipboardManager::boardKeeping() const
{
    BoardKeeping boards;
    boards.incomplete = m_boardsUnknown;
    for (const auto& board : std::as_const(m_collections)) {
        boards.known.insert(board.id);
        if (board.keepsClips)
            boards.keeping.insert(board.id);
    }
    return boards;
}

bool ClipboardManager::countsTowardsLimit(const ClipboardItem& item, const BoardKeeping& boards) const
{
    if (item.isPinned)
        return false;
    return !item.collectionID || !boards.keeps(*item.collectionID);
}

void ClipboardManager::removeTrimmedClip(const ClipboardItem& item)
{
    unindexContent(item);
    if (m_services.searchIndex)
        m_services.searchIndex->removeClip(item);
    deleteMediaFiles(item);
}

void ClipboardManager::deleteMediaFiles(const ClipboardItem& item)
{
    if (auto image = item.imageFileName())
        deleteMediaFile(*image);
    if (item.hasRichText && m_services.formatting)
        m_services.formatting->removeClipFormatting(item.id);
    deleteLinkMedia(item);
}

bool ClipboardManager::isStoredMediaFileName(const QString& name)
{
    // Only the names the store itself writes; anything else (".", "..",
    // paths, addresses) is never touched.
    static const QRegularExpression pattern(QStringLiteral(
        "\\A(?:meta_|icon_)?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.png\\z"
        "|\\Aflavors_[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.bin\\z"));
    return pattern.match(name).hasMatch();
}

void ClipboardManager::deleteMediaFile(const QString& name)
{
    if (!isStoredMediaFileName(name))
        return;
    QFile::remove(QDir(m_mediaURL).filePath(name));
    m_imageMemoryCache.remove(name);
}

void ClipboardManager::deleteLinkMedia(const ClipboardItem& item)
{
    if (item.extras->linkMetadataImageUrl)
        deleteMediaFile(*item.extras->linkMetadataImageUrl);
    if (item.extras->linkIconFileName)
        deleteMediaFile(*item.extras->linkIconFileName);
}

// MARK: - Saving

std::shared_ptr<HistoryLease> ClipboardManager::leaseItems()
{
    std::erase_if(m_itemLeases, [](const auto& lease) {
        const std::shared_ptr<HistoryLease> held = lease.lock();
        return !held || held->isReleased();
    });
    auto lease = std::make_shared<HistoryLease>(m_items);
    m_itemLeases.push_back(lease);
    return lease;
}

QList<ClipboardItem>& ClipboardManager::writableItems()
{
    bool gaveUp = false;
    for (const auto& hold : m_historyHolds) {
        if (hold->giveUp())
            gaveUp = true;
        else if (hold->currentState() == HistoryHold::State::encoded)
            m_firstSaveGivenUp.reset();
    }
    m_historyHolds.clear();
    for (const auto& lease : m_itemLeases) {
        if (const std::shared_ptr<HistoryLease> held = lease.lock())
            held->takeBack();
    }
    m_itemLeases.clear();
    if (gaveUp) {
        if (!m_firstSaveGivenUp)
            m_firstSaveGivenUp = m_clock.now();
        // The file holds an older history than any revision counted.
        m_savedHistoryRevision = kUnsavedRevision;
        if (!hasPendingSave())
            scheduleSave();
    }
    ++m_itemsRevision;
    return m_itemList;
}

QList<ClipboardItem>& ClipboardManager::writableItems(const HistoryEdit& edit)
{
    QList<ClipboardItem>& items = writableItems();
    // A few suffice: a reader more than that behind compares the clips.
    constexpr size_t kEditsKept = 32;
    if (m_itemsEdits.size() >= kEditsKept)
        m_itemsEdits.erase(m_itemsEdits.begin());
    m_itemsEdits.emplace_back(m_itemsRevision, edit);
    return items;
}

std::optional<std::vector<HistoryEdit>> ClipboardManager::itemsEditsSince(quint64 revision) const
{
    if (revision > m_itemsRevision)
        return std::nullopt;
    const auto count = size_t(m_itemsRevision - revision);
    if (count > m_itemsEdits.size())
        return std::nullopt;
    // Every revision since has its edit: one change not described leaves a
    // revision out.
    std::vector<HistoryEdit> edits;
    edits.reserve(count);
    for (size_t k = m_itemsEdits.size() - count; k < m_itemsEdits.size(); ++k) {
        if (m_itemsEdits[k].first != revision + 1 + (k - (m_itemsEdits.size() - count)))
            return std::nullopt;
        edits.push_back(m_itemsEdits[k].second);
    }
    return edits;
}

void ClipboardManager::cancelPendingSave()
{
    m_scheduler.cancel(m_pendingSave);
    m_pendingSave = Scheduler::kNoTimer;
}

void ClipboardManager::saveChangesNow()
{
    if (m_itemsRevision != m_savedHistoryRevision)
        saveHistory(true);
    if (m_collectionsRevision != m_savedCollectionsRevision)
        saveCollections(true);
    // Writes already under way finish before this returns.
    m_storageExecutor.runSync([] {});
}

void ClipboardManager::scheduleSave()
{
    // Also asked for when the list is as saved but the file may not be (a
    // save that failed for want of the key).
    m_savedHistoryRevision = kUnsavedRevision;
    cancelPendingSave();
    QPointer<ClipboardManager> self(this);
    m_pendingSave = m_scheduler.schedule(kSaveDelaySeconds, [self] {
        if (!self)
            return;
        self->m_pendingSave = Scheduler::kNoTimer;
        self->saveHistory(false);
    });
}

void ClipboardManager::saveHistory(bool synchronously)
{
    performHistorySave(synchronously);
}

Status ClipboardManager::performHistorySave(bool synchronously)
{
    refreshSemanticIndex();
    if (m_historyBlocked && !recoverBlockedFiles()) {
        const Error error = SecureStore::error(SecureStore::StoreError::keyUnavailable);
        logError(QStringLiteral("History save failed"), error);
        noteSaveResult(error, true);
        return error;
    }

    // The list is shared, not copied: the writer sees this snapshot whatever
    // the main thread does next, and never touches the store itself. A
    // change before it is encoded gives the save up instead of copying the
    // list, unless saves have been given up for too long.
    const Date now = m_clock.now();
    const bool mayGiveUp = !synchronously
                           && (!m_firstSaveGivenUp || now.secondsSince(*m_firstSaveGivenUp) < kLongestGivenUpSeconds);
    if (!mayGiveUp)
        m_firstSaveGivenUp.reset();
    auto hold = std::make_shared<HistoryHold>(m_items, m_carriedClips, mayGiveUp, !synchronously && !mayGiveUp);
    HistorySnapshot snapshot{hold, m_storageURL, m_backupStorageURL, now, m_fileState, &m_secureStore};
    m_savedHistoryRevision = m_itemsRevision;
    if (!synchronously) {
        // Saves that have encoded their list are done with it.
        std::erase_if(m_historyHolds, [this](const auto& held) {
            const HistoryHold::State state = held->currentState();
            if (state == HistoryHold::State::encoded)
                m_firstSaveGivenUp.reset();
            return state == HistoryHold::State::encoded || state == HistoryHold::State::givenUp;
        });
        if (hold->copyFirst())
            m_workers.start([hold] { hold->copyOnce(); });
        m_historyHolds.push_back(std::move(hold));
        m_storageExecutor.post(
            [snapshot = std::move(snapshot), done = saveResultReceiver(true)] { done(writeHistory(snapshot)); });
        return {};
    }
    Status status;
    m_storageExecutor.runSync([&] { status = writeHistory(snapshot); });
    noteSaveResult(status, true);
    return status;
}

void ClipboardManager::saveCollections(bool synchronously)
{
    // An unreadable boards file stays where it is until there is a board
    // to write in its place.
    if (m_boardsFileUnreadable && m_collections.isEmpty())
        return;
    m_boardsFileUnreadable = false;
    if (m_collectionsBlocked && !recoverBlockedFiles()) {
        const Error error = SecureStore::error(SecureStore::StoreError::keyUnavailable);
        logError(QStringLiteral("Collections save failed"), error);
        noteSaveResult(error, false);
        return;
    }

    CollectionsSnapshot snapshot{m_collections, m_collectionsURL, m_clock.now(), m_fileState, &m_secureStore};
    m_savedCollectionsRevision = m_collectionsRevision;
    if (synchronously) {
        Status status;
        m_storageExecutor.runSync([&] { status = writeCollections(snapshot); });
        noteSaveResult(status, false);
    } else {
        m_storageExecutor.post(
            [snapshot = std::move(snapshot), done = saveResultReceiver(false)] { done(writeCollections(snapshot)); });
    }
}

std::function<void(const Status&)> ClipboardManager::saveResultReceiver(bool history)
{
    return [self = QPointer<ClipboardManager>(this), history](const Status& status) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, history, status] {
                if (self)
                    self->noteSaveResult(status, history);
            },
            Qt::QueuedConnection);
    };
}

ClipboardManager::SaveProblem ClipboardManager::saveProblemOf(const Error& error)
{
    if (error.domain == QLatin1String(kFileErrorDomain) && (error.code == ENOSPC || error.code == EDQUOT))
        return SaveProblem::diskFull;
    if (isKeyUnavailableError(error))
        return SaveProblem::keyLocked;
    return SaveProblem::other;
}

void ClipboardManager::noteSaveResult(const Status& status, bool history)
{
    SaveProblem& problem = history ? m_historySaveProblem : m_boardsSaveProblem;
    const SaveProblem before = saveProblem();
    problem = status.ok() ? SaveProblem::none : saveProblemOf(status.error());
    if (!status.ok()) {
        // The file does not hold what is listed: nothing counts as saved.
        (history ? m_savedHistoryRevision : m_savedCollectionsRevision) = kUnsavedRevision;
        if (m_saveRetry == Scheduler::kNoTimer) {
            QPointer<ClipboardManager> self(this);
            m_saveRetry = m_scheduler.schedule(kSaveRetrySeconds, [self] {
                if (!self)
                    return;
                self->m_saveRetry = Scheduler::kNoTimer;
                if (self->m_collectionsRevision != self->m_savedCollectionsRevision)
                    self->saveCollections(false);
                if (self->m_itemsRevision != self->m_savedHistoryRevision && !self->hasPendingSave())
                    self->saveHistory(false);
            });
        }
    }
    if (saveProblem() != before)
        Q_EMIT saveProblemChanged();
}

Status ClipboardManager::writeHistory(const HistorySnapshot& snapshot)
{
    bool givenUp = false;
    Status status = snapshot.fileState->setAsideBeforeWrite({snapshot.storageURL, snapshot.backupStorageURL},
                                                            snapshot.now);
    if (status.ok()) {
        if (QFileInfo::exists(snapshot.storageURL)) {
            // The backup copy is replaced only by a file that opens: one
            // damaged since it was written goes aside instead, and the copy
            // keeps the last good history.
            if (fileOpens(*snapshot.secureStore, snapshot.storageURL)) {
                keepBackupCopy(snapshot.storageURL, snapshot.backupStorageURL);
            } else if (auto aside = setFileAside(snapshot.storageURL, snapshot.now)) {
                logInfo(QStringLiteral("Kept the unreadable history file as \"%1\"").arg(*aside));
            }
        }
        // Encoded and sealed while it is written: the history is never
        // held a second time as text.
        status = writeFileAtomically(
            snapshot.storageURL,
            [&](const ByteSink& file) {
                return snapshot.secureStore->encryptStream(
                    [&](const ByteSink& plain) -> Status {
                        if (snapshot.hold->encode(plain, givenUp))
                            return Status{};
                        return SecureStore::error(SecureStore::CipherError::failure);
                    },
                    file);
            },
            0600);
    }
    snapshot.hold->letGo();
    // A save given up for a newer change leaves the file as it was; the
    // newer one follows.
    if (givenUp)
        return {};
    if (!status.ok())
        logError(QStringLiteral("History save failed"), status.error());
    return status;
}

Status ClipboardManager::writeCollections(const CollectionsSnapshot& snapshot)
{
    Status status = snapshot.fileState->setAsideBeforeWrite({snapshot.collectionsURL}, snapshot.now);
    if (status.ok())
        status = writeSealed(*snapshot.secureStore, snapshot.collectionsURL,
                             encodeClipboardCollections(snapshot.collections));
    if (!status.ok())
        logError(QStringLiteral("Collections save failed"), status.error());
    return status;
}

// MARK: - Loading

ClipboardManager::LoadedFile ClipboardManager::readSealedFile(const QString& path)
{
    const auto opened = [](Status status, QByteArray plain) {
        LoadedFile loaded;
        if (!status) {
            loaded.error = status.error();
            loaded.outcome = isKeyUnavailableError(status.error()) ? LoadedFile::Outcome::keyUnavailable
                                                                   : LoadedFile::Outcome::failed;
            return loaded;
        }
        loaded.plain = std::move(plain);
        loaded.outcome = LoadedFile::Outcome::ok;
        return loaded;
    };
    const auto open = [&](const QByteArray& sealed) {
        auto plain = m_secureStore.decrypt(sealed);
        return plain ? opened({}, std::move(*plain)) : opened(plain.error(), {});
    };
    // A sealed file is read into one buffer and opened there, so the history
    // never needs a second buffer of its size.
    std::optional<SealedRead> sealed = m_historyPrefetch ? m_historyPrefetch->take(path, &m_secureStore) : std::nullopt;
    if (!sealed)
        sealed = readSealedFileWhole(path);
    if (sealed) {
        // The read ahead may have opened it already, under this store's key.
        const Status status = sealed->opened
                                  ? *sealed->opened
                                  : m_secureStore.decryptInPlace(
                                      QByteArrayView(sealed->head).sliced(SecureStore::kMagicSize), sealed->box);
        return opened(status, std::move(sealed->box));
    }
    // Anything else is read whole, which also says what is wrong with it.
    LoadedFile loaded;
    auto contents = readFileContents(path);
    if (!contents) {
        loaded.error = contents.error();
        return loaded;
    }
    QByteArray bytes = std::move(*contents);
    loaded.wasPlain = !SecureStore::isEncrypted(bytes);
    if (loaded.wasPlain) {
        loaded.plain = std::move(bytes);
        loaded.outcome = LoadedFile::Outcome::ok;
        return loaded;
    }
    return open(bytes);
}

void ClipboardManager::setBlocked(bool& flag, bool blocked)
{
    const bool before = isKeyUnavailable();
    flag = blocked;
    if (before != isKeyUnavailable())
        Q_EMIT keyUnavailableChanged();
}

bool ClipboardManager::boardRecordsUnread() const
{
    // A boards file kept aside whole may hold any board.
    const QFileInfo file(m_collectionsURL);
    if (!file.dir()
             .entryList({file.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::Hidden | QDir::System)
             .isEmpty())
        return true;
    // A board record kept aside counts until a board of its id is read.
    QSet<QUuid> known;
    for (const auto& board : std::as_const(m_collections))
        known.insert(board.id);
    for (const QByteArray& record : RecordSetAside::records(m_secureStore, m_collectionsURL)) {
        rapidjson::Document document;
        std::optional<QUuid> id;
        if (json::parse(document, record).ok()) {
            if (const rapidjson::Value* value = JsonReader::member(document, "id"); value && value->IsString())
                id = json::uuidFromChars(json::stringView(*value));
        }
        if (!id || !known.contains(*id))
            return true;
    }
    return false;
}

void ClipboardManager::keepDamagedRecords(const QList<QByteArray>& clips, const QList<QByteArray>& boards)
{
    RecordSetAside::keep(m_secureStore, m_storageURL, clips, m_clock.now());
    if (boards.isEmpty())
        return;
    RecordSetAside::keep(m_secureStore, m_collectionsURL, boards, m_clock.now());
    m_boardsUnknown = boardRecordsUnread();
    m_countedClips.reset();
}

void ClipboardManager::loadCollections()
{
    m_boardsFileUnreadable = false;
    if (!QFileInfo::exists(m_collectionsURL)) {
        setCollections({});
        m_boardsUnknown = boardRecordsUnread();
        return;
    }
    const auto fail = [&](const Error& error) {
        logError(QStringLiteral("Collections load failed"), error);
        m_boardsUnknown = true;
        setCollections({});
    };
    LoadedFile loaded = readSealedFile(m_collectionsURL);
    if (loaded.outcome == LoadedFile::Outcome::keyUnavailable) {
        setBlocked(m_collectionsBlocked, true);
        fail(loaded.error);
        return;
    }
    if (loaded.outcome == LoadedFile::Outcome::failed) {
        m_fileState->add(m_collectionsURL);
        m_boardsFileUnreadable = true;
        fail(loaded.error);
        return;
    }
    auto decoded = readClipboardCollections(loaded.plain);
    if (!decoded) {
        m_fileState->add(m_collectionsURL);
        m_boardsFileUnreadable = true;
        fail(decoded.error());
        return;
    }
    bool rewrite = loaded.wasPlain;
    if (!decoded->setAside.isEmpty()) {
        logInfo(QStringLiteral("Boards: %1 damaged boards repaired, %2 left out")
                    .arg(decoded->repaired)
                    .arg(decoded->leftOut()));
        if (!RecordSetAside::keep(m_secureStore, m_collectionsURL, decoded->setAside, m_clock.now()).ok())
            m_fileState->add(m_collectionsURL);
        rewrite = true;
    }
    setCollections(std::move((*decoded).records));
    m_boardsUnknown = boardRecordsUnread();
    // The file holds what was read.
    m_savedCollectionsRevision = m_collectionsRevision;
    if (rewrite)
        saveCollections(true);
}

void ClipboardManager::loadHistory()
{
    QString source;
    if (QFileInfo::exists(m_storageURL)) {
        source = m_storageURL;
    } else if (QFileInfo::exists(m_backupStorageURL)) {
        logInfo(QStringLiteral("Primary history file missing, restoring from backup"));
        source = m_backupStorageURL;
    } else {
        setItems({});
        return;
    }

    // The unreadable files are kept aside; a key that cannot be read blocks
    // the history instead, so nothing is written over what it would open.
    const auto failureExit = [&](const LoadedFile& loaded, const Error& error, QStringList unreadable) {
        logError(QStringLiteral("History load failed"), error);
        if (loaded.outcome == LoadedFile::Outcome::keyUnavailable) {
            setBlocked(m_historyBlocked, true);
        } else {
            for (const QString& path : unreadable)
                m_fileState->add(path);
        }
        setItems({});
    };

    // A key that cannot be read opens neither file: nothing to fall back on.
    LoadedFile loaded = readSealedFile(source);
    if (loaded.outcome == LoadedFile::Outcome::keyUnavailable) {
        failureExit(loaded, loaded.error, {source});
        return;
    }
    bool rewrite = loaded.wasPlain;
    // Delete the backup copy after the rewrite: only a plain one, which
    // must not outlive the migration; a sealed one is the history's last
    // good copy and stays.
    bool dropBackup = loaded.wasPlain;
    using ClipsRead = json::RecordsRead<ClipboardItem>;
    // Records are read one by one: only a file that cannot be opened, or
    // whose syntax is broken, fails as a whole.
    const auto readRecords = [this](const QString& path, LoadedFile& file) -> Result<ClipsRead> {
        const Date fileTime = Date::fromDateTime(QFileInfo(path).lastModified());
        return readClipboardItems(std::move(file.plain), fileTime, [this, path] {
            LoadedFile again = readSealedFile(path);
            return again.outcome == LoadedFile::Outcome::ok ? std::move(again.plain) : QByteArray();
        });
    };
    Result<ClipsRead> decoded = loaded.outcome == LoadedFile::Outcome::ok ? readRecords(source, loaded)
                                                                          : Result<ClipsRead>(loaded.error);
    if (!decoded) {
        // Whatever made the file unusable (it cannot be read, opened or
        // decoded), the backup copy may still hold the history.
        logError(loaded.outcome == LoadedFile::Outcome::ok
                     ? QStringLiteral("Primary history decode failed, attempting backup")
                     : QStringLiteral("Primary history unreadable, attempting backup"),
                 decoded.error());
        if (source == m_backupStorageURL || !QFileInfo::exists(m_backupStorageURL)) {
            failureExit(loaded, decoded.error(), {source});
            return;
        }
        LoadedFile backup = readSealedFile(m_backupStorageURL);
        if (backup.outcome != LoadedFile::Outcome::ok) {
            failureExit(backup, backup.error, {source, m_backupStorageURL});
            return;
        }
        auto fromBackup = readRecords(m_backupStorageURL, backup);
        if (!fromBackup) {
            failureExit(backup, fromBackup.error(), {source, m_backupStorageURL});
            return;
        }
        // The damaged file is kept aside rather than replaced.
        m_fileState->add(source);
        decoded = std::move(fromBackup);
        rewrite = true;
        dropBackup = backup.wasPlain;
    }
    if (!decoded->setAside.isEmpty()) {
        logInfo(QStringLiteral("History: %1 damaged clips repaired, %2 left out")
                    .arg(decoded->repaired)
                    .arg(decoded->leftOut()));
        // Kept before the history is written without them; should that
        // fail, the whole file goes aside instead of being written over.
        if (!RecordSetAside::keep(m_secureStore, m_storageURL, decoded->setAside, m_clock.now()).ok())
            m_fileState->add(source);
        rewrite = true;
    }
    m_carriedClips = std::move((*decoded).carried);

    // Drop repeated identifiers, keeping the first, in place.
    QList<ClipboardItem> items = std::move((*decoded).records);
    QSet<QUuid> seen;
    seen.reserve(items.size());
    const auto repeated = [&](const ClipboardItem& item) {
        const auto before = seen.size();
        seen.insert(item.id);
        return seen.size() == before;
    };
    items.erase(std::remove_if(items.begin(), items.end(), repeated), items.end());
    repairLoadedItems(items);
    sortIntoHistoryOrder(items);
    setItems(std::move(items));
    // The file holds what was read, unless it came from the backup copy;
    // a trim below counts as a change.
    if (source == m_storageURL && !rewrite)
        m_savedHistoryRevision = m_itemsRevision;
    setBlocked(m_historyBlocked, false);

    relaxDefaultLimits(m_preferences, m_historyLimit, m_oneTimeCodeMinutes, m_items, m_clock.now(), [this] {
        const BoardKeeping keepingBoards = boardKeeping();
        return qint64(std::count_if(m_items.cbegin(), m_items.cend(), [&](const ClipboardItem& item) {
            return countsTowardsLimit(item, keepingBoards);
        }));
    });
    // Clips on boards not known are spared while a board could not be read.
    enforceHistoryLimit();
    refreshSemanticIndex();

    if (rewrite) {
        logInfo(QStringLiteral("Migrating plaintext history to encrypted storage"));
        // A plain old file went to the backup copy; drop it only once the
        // sealed history is safely on disk.
        if (performHistorySave(true).ok() && dropBackup)
            QFile::remove(m_backupStorageURL);
    }
}

void ClipboardManager::repairLoadedItems(QList<ClipboardItem>& items) const
{
    // Preview bytes are no longer kept inside the history.
    for (auto& item : items) {
        if (item.extras->linkMetadataData)
            item.extras.edit().linkMetadataData.reset();
    }

    if (ClipContentServices* content = m_services.content) {
        for (auto& item : items) {
            if (item.type != ClipboardType::link || (item.extras->linkTitle && !item.extras->linkTitle->isEmpty()))
                continue;
            if (auto link = content->offlineLinkText(item.content)) {
                item.extras.edit().linkTitle = link->title;
                item.extras.edit().linkDescription = link->description;
            }
        }
        // Older detectors took too much for these two languages; ask again.
        for (auto& item : items) {
            if (item.type != ClipboardType::code || !item.language
                || (*item.language != QLatin1String("javascript") && *item.language != QLatin1String("css")))
                continue;
            if (auto language = content->detectCodeLanguage(item.content)) {
                item.language = *language;
            } else {
                item.type = ClipboardType::text;
                item.language.reset();
            }
        }
    }
}

bool ClipboardManager::recoverBlockedFiles()
{
    if (!m_secureStore.encryptionKey())
        return false;
    // The key is back: load what the files hold and keep what was made
    // meanwhile on top of it. Boards first, as at start-up.
    if (m_collectionsBlocked) {
        const QList<ClipboardCollection> created = m_collections;
        setBlocked(m_collectionsBlocked, false);
        loadCollections();
        if (m_collectionsBlocked)
            return false;
        QList<ClipboardCollection> merged = m_collections;
        for (const auto& board : created) {
            const bool known = std::any_of(merged.cbegin(), merged.cend(),
                                           [&](const ClipboardCollection& b) { return b.id == board.id; });
            if (!known)
                merged.append(board);
        }
        setCollections(std::move(merged));
        if (!created.isEmpty())
            saveCollections(false);
    }
    if (m_historyBlocked) {
        const QList<ClipboardItem> captured = m_items;
        setBlocked(m_historyBlocked, false);
        loadHistory();
        if (m_historyBlocked)
            return false;
        QSet<QUuid> present;
        for (const auto& item : std::as_const(m_items))
            present.insert(item.id);
        QList<ClipboardItem> merged = m_items;
        for (const auto& item : captured) {
            if (!present.contains(item.id))
                merged.append(item);
        }
        sortIntoHistoryOrder(merged);
        setItems(std::move(merged));
        if (!captured.isEmpty())
            scheduleSave();
    }
    return true;
}

// MARK: - Backup merge and erase

qint64 ClipboardManager::mergeBackup(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections)
{
    QSet<QUuid> boardIDs;
    for (const auto& board : std::as_const(m_collections))
        boardIDs.insert(board.id);
    QList<ClipboardCollection> boards = m_collections;
    for (const auto& board : collections) {
        if (!boardIDs.contains(board.id)) {
            boardIDs.insert(board.id);
            boards.append(board);
        }
    }

    QSet<QUuid> clipIDs;
    for (const auto& item : std::as_const(m_items))
        clipIDs.insert(item.id);
    QList<ClipboardItem> merged = m_items;
    qint64 added = 0;
    for (const auto& item : items) {
        if (!clipIDs.contains(item.id)) {
            clipIDs.insert(item.id);
            merged.append(item);
            ++added;
        }
    }
    sortIntoHistoryOrder(merged);
    setCollections(std::move(boards));
    setItems(std::move(merged));
    relaxDefaultLimits(m_preferences, m_historyLimit, m_oneTimeCodeMinutes, m_items, m_clock.now(), [this] {
        const BoardKeeping keepingBoards = boardKeeping();
        return qint64(std::count_if(m_items.cbegin(), m_items.cend(), [&](const ClipboardItem& item) {
            return countsTowardsLimit(item, keepingBoards);
        }));
    });

    saveCollections(false);
    scheduleSave();
    rebuildSpotlightIndex();
    refreshSemanticIndex();
    return added;
}

QStringList ClipboardManager::resetPreferenceKeys()
{
    return {
        QStringLiteral("hasCompletedOnboarding"),
        QStringLiteral("themeMode"),
        kCursorShortcutKey,
        kPopoverShortcutKey,
        kShelfShortcutKey,
        kSearchShortcutKey,
        kIncognitoShortcutKey,
        kShowMenuBarIconKey,
        kExcludedKey,
        kAutoBlacklistKey,
        kAutoPurgeKey,
        kOneTimeCodeKey,
        QStringLiteral("quickPasteEnabled"),
        QStringLiteral("privacy.hideSensitiveClips"),
        kHistoryLimitKey,
        kHistoryDaysKey,
        QStringLiteral("playSounds"),
        QStringLiteral("isGridView"),
        QStringLiteral("privacy.spotlightIndexingEnabled"),
        QStringLiteral("privacy.excludeSensitiveFromSpotlight"),
        QStringLiteral("privacy.recordClipSources"),
        QStringLiteral("snippets.expansionEnabled"),
        QStringLiteral("mcp.enabled"),
        QStringLiteral("stackSeparator"),
        QStringLiteral("mergeSeparator"),
        QStringLiteral("featureIntro.seen.snippets"),
        QStringLiteral("featureIntro.seen.pasteRules.v2"),
        QStringLiteral("featureIntro.seen.aiTools"),
        QStringLiteral("featureIntro.seen.boards"),
        QStringLiteral("cloudBackup.enabled"),
        QStringLiteral("cloudBackup.lastBackup"),
        QStringLiteral("cloudBackup.restoreOffered"),
    };
}

void ClipboardManager::resetAllData()
{
    // Writes already queued would land after the files are gone, sealed
    // under the key about to be thrown away: let them finish first.
    m_storageExecutor.drain();

    setItems({});
    setCollections({});

    QFile::remove(m_storageURL);
    QFile::remove(m_collectionsURL);
    const QFileInfo media(m_mediaURL);
    if (media.isSymLink())
        QFile::remove(m_mediaURL);
    else if (media.isDir())
        QDir(m_mediaURL).removeRecursively();
    QDir().mkpath(m_mediaURL);
    QFile::remove(m_backupStorageURL);
    // Files kept aside because they could not be read go too.
    m_fileState->clear();
    RecordSetAside::remove(m_storageURL);
    RecordSetAside::remove(m_collectionsURL);
    const QDir store(m_storeFolder);
    for (const QString& name :
         store.entryList({QStringLiteral("history.json.bak.unreadable-*"), QStringLiteral("history.json.unreadable-*"),
                          QStringLiteral("collections.json.unreadable-*")},
                         QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(store.filePath(name));

    for (const QString& key : resetPreferenceKeys())
        m_preferences.remove(key);
    // A set-aside settings file can hold AI grants and ignored applications.
    m_preferences.removeSetAsideCopies();

    QPointer<ClipboardManager> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->m_services.eraseTargets)
                return;
            DataEraseTargets& targets = *self->m_services.eraseTargets;
            targets.eraseSnippets();
            targets.resetAppRules();
            targets.deleteBackupKey();
            targets.clearAIActivityLog();
            targets.resetAIApprovals();
            targets.disableAIAccess();
        },
        Qt::QueuedConnection);

    if (m_services.searchIndex) {
        m_services.searchIndex->deleteAllItems([](std::optional<Error> error) {
            if (error)
                logError(QStringLiteral("Spotlight index clear failed"), *error);
        });
    }

    m_secureStore.resetKey();
    cancelPendingSave();

    // What is erased needs no key that could not be read.
    m_boardsUnknown = false;
    m_boardsFileUnreadable = false;
    m_carriedClips.clear();
    m_countedClips.reset();
    setBlocked(m_historyBlocked, false);
    setBlocked(m_collectionsBlocked, false);
    saveHistory(true);
    saveCollections(true);

    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->m_notifications.post(QStringLiteral("ResetAllDataTriggered"));
        },
        Qt::QueuedConnection);
}

} // namespace pindra
