#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "core/ClockFrames.h"
#include "core/ContentIndex.h"
#include "core/HistoryEdit.h"
#include "core/HistoryServices.h"
#include "core/SemanticIndexFeed.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Executor.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"
#include "platform/Workspace.h"

#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QMultiHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace pindra {

class Authenticator;
class PrivacySettings;
class SealedFilePrefetch;
class SecureStore;
class SessionEvents;
struct DetectedClipType;
class TextRecognizer;
class HistoryHold;
class HistoryLease;

// The one store of the clip history and the boards. Main thread only; file
// writes run on the storage executor.
class ClipboardManager : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        Preferences& preferences;
        SecureStore& secureStore;
        Clock& clock;
        Scheduler& scheduler;
        Executor& storageExecutor; // serial: "com.pindra.storage"
        NotificationCenter& notifications;
        QString dataHome; // holds the store folder "Pindra" and the legacy folders
        HistoryServices services = {};
        // The clipboard that is watched and written; none in tests that
        // have no use for it.
        Pasteboard* pasteboard = nullptr;
        Sounds* sounds = nullptr;
        // Opening and unlocking locked boards; without one, no board can be
        // locked or opened.
        Authenticator* authenticator = nullptr;
        // Closes opened boards again; none in tests that do not need it.
        SessionEvents* sessionEvents = nullptr;
        // Its revealed sensitive clips are hidden again with the boards.
        PrivacySettings* privacy = nullptr;
        // The front application of each copy; none: copies have no source.
        Workspace* workspace = nullptr;
        // Text and codes in copied images; none: images are not read.
        TextRecognizer* textRecognizer = nullptr;
        // The history file read ahead while the application started; none:
        // the load reads it.
        SealedFilePrefetch* historyPrefetch = nullptr;
    };

    // Setting keys and their defaults.
    static constexpr qint64 kDefaultHistoryLimit = 100;
    static constexpr qint64 kDefaultOneTimeCodeMinutes = 5;
    static constexpr double kSaveDelaySeconds = 0.4;
    static constexpr double kLongestGivenUpSeconds = 10;
    static constexpr double kPollIntervalSeconds = 0.75;
    static constexpr qint64 kTogglePauseMinutes = 15;
    // This application's own identity on the desktop.
    static constexpr auto kOwnBundleID = "com.pindra.app";
    static constexpr auto kOwnName = "Pindra";
    // The source of pictures whose application is not known.
    static constexpr auto kScreenshotBundleID = "com.apple.screencapture";
    static constexpr auto kScreenshotName = "Screenshot";
    static constexpr auto kImageContent = "Image Content";
    static constexpr qint64 kFetchedLinkPreviewRevision = 2;

    explicit ClipboardManager(Dependencies deps, QObject* parent = nullptr);
    ~ClipboardManager() override;

    // The instance the application made; null before that and in tests
    // that never register one.
    static ClipboardManager* shared();
    static void setShared(ClipboardManager* manager);

    // History: pinned first, then newest first (stable).
    const QList<ClipboardItem>& items() const { return m_items; }
    // Counts up on every write to the history list, so a reader can tell
    // the list is the one it saw without holding a share of it. Saves keep
    // the revision the file holds.
    quint64 itemsRevision() const { return m_itemsRevision; }
    // The changes of the list from `revision` to now, in order, when each
    // was described as it was made (a capture, the oldest clips trimmed);
    // none when one was not, or when it is too long ago.
    std::optional<std::vector<HistoryEdit>> itemsEditsSince(quint64 revision) const;
    // The history for a reader off the main thread that reads it whole:
    // taken back from the reader before the next change to the list, so
    // the change never copies it. Main thread only.
    std::shared_ptr<HistoryLease> leaseItems();
    // The clip as the history holds it now; none once it is gone. Views keep
    // ids, not copies, so an edit elsewhere is never undone by a stale copy.
    std::optional<ClipboardItem> storedItem(const QUuid& id) const;
    void setItems(QList<ClipboardItem> items);
    QList<ClipboardItem> trashedItems() const;
    // The first `limit` clips that `chosen` accepts by capture time, newest
    // first (equal times in history order). Reads only as far as it must
    // while the list is in history order.
    QList<ClipboardItem> newestItems(qsizetype limit, const std::function<bool(const ClipboardItem&)>& chosen) const;
    const QList<ClipboardCollection>& collections() const { return m_collections; }
    void setCollections(QList<ClipboardCollection> collections);
    static void sortIntoHistoryOrder(QList<ClipboardItem>& items);

    // Settings; every assignment writes its key at once and runs its effect.
    qint64 historyLimit() const { return m_historyLimit; }
    void setHistoryLimit(qint64 limit);
    qint64 historyDays() const { return m_historyDays; }
    void setHistoryDays(qint64 days);
    bool autoBlacklistPasswordManagers() const { return m_autoBlacklistPasswordManagers; }
    void setAutoBlacklistPasswordManagers(bool on);
    qint64 autoPurgeMinutes() const { return m_autoPurgeMinutes; }
    void setAutoPurgeMinutes(qint64 minutes);
    qint64 oneTimeCodeMinutes() const { return m_oneTimeCodeMinutes; }
    void setOneTimeCodeMinutes(qint64 minutes);
    bool showMenuBarIcon() const { return m_showMenuBarIcon; }
    void setShowMenuBarIcon(bool shown);
    // A restored backup's limit, days and erase-after times (off below 1), each taken only when it keeps every
    // clip the local value keeps (off, or no stricter), and written as its setter does without running the
    // limit or the expiry now: a restore never removes a clip. Absent or stricter values leave the local one.
    void takeRestoredHistorySettings(std::optional<qint64> limit, std::optional<qint64> days,
                                     std::optional<qint64> oneTimeCodeMinutes, std::optional<qint64> autoPurgeMinutes);
    const QSet<QString>& excludedBundleIDs() const { return m_excludedBundleIDs; }
    void setExcludedBundleIDs(QSet<QString> ids);
    QString cursorShortcut() const { return m_cursorShortcut; }
    void setCursorShortcut(const QString& id);
    QString popoverShortcut() const { return m_popoverShortcut; }
    void setPopoverShortcut(const QString& id);
    QString shelfShortcut() const { return m_shelfShortcut; }
    void setShelfShortcut(const QString& id);
    QString searchShortcut() const { return m_searchShortcut; }
    void setSearchShortcut(const QString& id);
    QString incognitoShortcut() const { return m_incognitoShortcut; }
    void setIncognitoShortcut(const QString& id);

    std::optional<QUuid> uniqueSelectionRequest() const { return m_uniqueSelectionRequest; }
    void setUniqueSelectionRequest(std::optional<QUuid> id);

    // Locations.
    // The history file of the store under `dataHome`.
    static QString historyFile(const QString& dataHome);
    QString storeFolder() const { return m_storeFolder; }
    QString storageURL() const { return m_storageURL; }
    QString backupStorageURL() const { return m_backupStorageURL; }
    QString collectionsURL() const { return m_collectionsURL; }
    QString mediaURL() const { return m_mediaURL; }

    // Persistence.
    void scheduleSave();
    void saveHistory(bool synchronously);
    void saveCollections(bool synchronously);
    void loadHistory();
    void loadCollections();
    // Writes the history and the boards at once, each only when it changed
    // since it was last read or written, and waits for the writes under
    // way: what quitting does.
    void saveChangesNow();
    bool hasPendingSave() const { return m_pendingSave != Scheduler::kNoTimer; }
    void cancelPendingSave();
    // True while a stored file could not be opened because the key could not
    // be read: that file is neither loaded nor overwritten until it can.
    bool isKeyUnavailable() const { return m_historyBlocked || m_collectionsBlocked; }

    // Why the last write of the history or the boards failed; none once one
    // succeeds. While there is one, the write is tried again every
    // kSaveRetrySeconds and at quit.
    enum class SaveProblem { none, diskFull, keyLocked, other };
    SaveProblem saveProblem() const
    {
        return m_historySaveProblem != SaveProblem::none ? m_historySaveProblem : m_boardsSaveProblem;
    }
    static SaveProblem saveProblemOf(const Error& error);
    static constexpr double kSaveRetrySeconds = 30;

    // Removes the oldest unpinned clips beyond the limit; clips on boards
    // that keep their clips are spared. Does not save.
    void enforceHistoryLimit();
    // Sensitive clips to the trash after the auto-purge time, then the sweep.
    // Ages are read against the boot clock: a sweep that finds the wall
    // clock jumped does nothing, and the jump ages no clip.
    void purgeExpiredItems();
    // Removes for good every clip past its age, one-time-code or
    // application limit; pinned clips and clips kept by boards stay.
    void sweepExpiredClips();
    static constexpr double kPurgeIntervalSeconds = 30;
    // The rule store is made after the history it works on.
    void setAppRuleLookup(AppRuleLookup* rules) { m_services.appRules = rules; }

    // The clipboard's change count seen last; whoever writes the clipboard
    // sets it right after, so the write is not captured.
    qint64 lastChangeCount() const { return m_lastChangeCount; }
    void setLastChangeCount(qint64 count) { m_lastChangeCount = count; }

    // Watching the clipboard. Pausing stops capture until resumed (or until
    // the end of a timed pause); every change posts "MonitoringStateChanged".
    void startMonitoring();
    // One poll: a new change count is used up whatever follows, then the
    // pause and excluded-application tests, then the content is read
    // (without waiting for it), then the privacy tests and capture.
    void checkPasteboard();
    // A poll's read of the clipboard has not come back yet.
    bool isReadingPasteboard() const { return m_readingPasteboard; }
    void resumeIfPauseExpired();
    void pause(std::optional<qint64> minutes = std::nullopt);
    void resume();
    void togglePause();
    bool isPaused() const { return m_isPaused; }
    bool isIncognitoMode() const { return m_isIncognitoMode; }
    std::optional<Date> pauseUntilDate() const { return m_pauseUntilDate; }
    // True when the clipboard's content must not be kept: a marker type is
    // on offer, or the source is a password manager while those are ignored.
    bool shouldIgnoreCopy(const Pasteboard& contents, const std::optional<QString>& bundleID) const;
    // Lower-cased identifiers containing one of these are password managers.
    static const QStringList& passwordManagerWords();
    // Desktop ids of screenshot tools: their pictures come from "Screenshot".
    static bool isScreenshotTool(const std::optional<QString>& bundleID);
    // The front application seen by the last poll that got past the pause.
    const std::optional<RunningApplication>& sourceAppAtCapture() const { return m_sourceAppAtCapture; }

    // Capture. Each adds or moves up its clip on the next turn of the event
    // loop; an image's file is written at once.
    void captureFiles(const QList<QUrl>& urls);
    // `original`: the bytes as copied (a GIF, a PNG), stored as they are.
    void captureImage(const QImage& image, const std::optional<QByteArray>& original = std::nullopt);
    // Classifies the text on a worker, then adds or refreshes its clip on
    // the main thread.
    void captureText(const QString& text, const std::optional<ClipFlavors>& flavors = std::nullopt);
    // A text handed in from outside: captured while paused and unfiltered.
    // A blank text is ignored and one over the limit of such texts refused
    // with a notice, before anything copies it; false when nothing is kept.
    bool addTextFromService(const QString& text);
    // A text from outside that was too large even to be read is refused
    // with the same notice.
    void refuseTooLongTextFromService();
    // Tells the user why something copied or handed in was not kept. None:
    // the refusal is only logged.
    void setNoticeShower(std::function<void(const QString& text)> show) { m_showNotice = std::move(show); }

    // Enrichment after capture.
    void recognizeText(const QImage& image, const ClipboardItem& item);
    void prepareLinkPreview(const QUuid& id);
    void fetchLinkPreviewIfNeeded(const ClipboardItem& item);
    void fetchLinkPreview(const QUuid& id, const QString& urlString);
    const QSet<QUuid>& inFlightLinkFetches() const { return m_inFlightLinkFetches; }
    const QSet<QUuid>& failedLinkFetches() const { return m_failedLinkFetches; }
    // Blocks until the classifications and image recognitions started so
    // far have finished; their results still arrive through the event loop.
    void waitForBackgroundWork();
    void refreshSemanticIndex();
    void rebuildSpotlightIndex();

    // Editing and organising clips and boards. An identifier that names no
    // clip makes an operation do nothing.
    static bool isEditableType(ClipboardType type);
    // A clip made by hand: goes in at its place in the history order (after
    // the pinned clips) beside any equal clip, and is indexed, limited and
    // saved like a captured one; a link then gets its preview. One change
    // of the list.
    void insertClip(ClipboardItem item);
    void updateTitle(const std::optional<QString>& title, const QUuid& id);
    void updateContent(const QString& text, const QUuid& id);
    void togglePin(const QUuid& id);
    void setPinned(bool pinned, const QSet<QUuid>& ids);
    void deleteItem(const QUuid& id);
    void deleteItems(const QSet<QUuid>& ids);
    void restoreItem(const QUuid& id);
    void restoreItems(const QSet<QUuid>& ids);
    void removeItemsPermanently(const QSet<QUuid>& ids);
    void emptyTrash();
    // Removes for good only those of the listed clips that are still in the
    // trash: what a confirmation announced, not what was trashed or
    // restored while it was open.
    void removeTrashedItemsPermanently(const QSet<QUuid>& ids);
    void clearHistory();
    void recordUse(const QUuid& id);
    void addCollection(const QString& name, const QString& icon, const QString& colorHex);
    void updateCollection(const ClipboardCollection& board);
    void deleteCollection(const QUuid& boardID);
    void setCollection(const std::optional<QUuid>& boardID, const QUuid& itemID);
    void setCollection(const std::optional<QUuid>& boardID, const QSet<QUuid>& itemIDs);
    void addTag(const QString& name, const QString& colorHex, const QUuid& itemID);
    void removeTag(const QUuid& tagID, const QUuid& itemID);
    QList<ClipTag> allTags() const;
    void indexInSpotlight(const ClipboardItem& item);

    // Locked boards: their clips stay in `items` but are left out of
    // `visibleItems` until the board is opened with the user's password.
    static constexpr auto kLockingUnavailableMessage
        = "Locking needs your password, which cannot be checked on this computer.";
    QList<ClipboardItem> visibleItems() const;
    QSet<QUuid> hiddenCollectionIDs() const;
    // Whether the clip's board is locked, open or not.
    bool isInLockedBoard(const ClipboardItem& item) const;
    // The locked boards opened since launch; never saved.
    const QSet<QUuid>& unlockedBoardIDs() const { return m_unlockedBoardIDs; }
    // False while the password cannot be checked: a board locked then could
    // never be opened again.
    bool canLockBoards() const;
    void unlockCollection(const ClipboardCollection& board, std::function<void(bool)> completion = {});
    void removeLock(const ClipboardCollection& board);
    // Locking is refused, with nothing changed, while `canLockBoards` is false.
    Status setCollectionLocked(const QUuid& boardID, bool locked);
    void setKeepsClips(bool keeps, const QUuid& boardID);
    // Deleting a board as a person asks for it: a locked board needs the same
    // password as removing its lock, and is refused at once while the
    // password cannot be checked; until then its clips stay on it, hidden.
    // Any other board goes at once. `done` runs exactly once: ok when the
    // board is gone (or was not there), else why it stays.
    static constexpr auto kDeletingUnavailableMessage
        = "Deleting a locked board needs your password, which cannot be checked on this computer.";
    void deleteCollectionAuthenticated(const QUuid& boardID, std::function<void(Status)> done = {});
    // Why such a deletion did not happen, in the user's words; empty when it
    // did, or when the user cancelled the password (that needs no words).
    static QString deletionRefusal(const Status& status);
    // Closes one opened board again.
    void relockCollection(const QUuid& boardID);
    // Closes every opened board and hides the revealed sensitive clips.
    void relockBoards();

    // Media files of clips, by the names the store itself gives them.
    static bool isStoredMediaFileName(const QString& name);
    void deleteMediaFile(const QString& name);
    void deleteLinkMedia(const ClipboardItem& item);
    // The image file, kept formatting and link media of a clip.
    void deleteMediaFiles(const ClipboardItem& item);
    // Writes the clip to the clipboard for its kind (its kept formatting
    // unless plain text is asked for), counts a use and records the new
    // change count so the write is not captured.
    void copyToPasteboard(const ClipboardItem& item, bool plainTextOnly);

    // Images of clips and link media, decoded once and kept in memory.
    std::optional<QString> imageFileURL(const ClipboardItem& item) const;
    QImage image(const ClipboardItem& item);
    QImage mediaImage(const QString& name);
    // Decoded straight to at most `maxPixelSize` on the longer side.
    QImage thumbnail(const ClipboardItem& item, int maxPixelSize);
    // Any GIF file counts; the answer is remembered per clip.
    bool isAnimatedGIF(const ClipboardItem& item);
    static constexpr int kThumbnailCacheLimit = 600;

    // Adds the clips and boards of a restored backup that are not here yet;
    // returns the number of clips added.
    qint64 mergeBackup(const QList<ClipboardItem>& items, const QList<ClipboardCollection>& collections);
    // Keeps clip and board records that could not be read (from a backup)
    // in the stores' set-aside files; a board among them keeps the clips on
    // boards not known, as a damaged board of the boards file does.
    void keepDamagedRecords(const QList<QByteArray>& clips, const QList<QByteArray>& boards);
    // Erases the history, boards, media, key, settings and other stores.
    void resetAllData();

    // The keys "erase all data" removes, in order.
    static QStringList resetPreferenceKeys();

Q_SIGNALS:
    void itemsChanged();
    void collectionsChanged();
    void settingChanged(const QString& key);
    void uniqueSelectionRequestChanged();
    void keyUnavailableChanged();
    // The save problem changed: the user is told at once.
    void saveProblemChanged();
    void unlockedBoardIDsChanged();
    void monitoringStateChanged();
    void inFlightLinkFetchesChanged();

private:
    struct FileState;
    struct LoadedFile;
    // What a write on the storage executor works from.
    struct HistorySnapshot {
        std::shared_ptr<HistoryHold> hold;
        QString storageURL;
        QString backupStorageURL;
        Date now;
        std::shared_ptr<FileState> fileState;
        SecureStore* secureStore;
    };
    struct CollectionsSnapshot {
        QList<ClipboardCollection> collections;
        QString collectionsURL;
        Date now;
        std::shared_ptr<FileState> fileState;
        SecureStore* secureStore;
    };
    static Status writeHistory(const HistorySnapshot& snapshot);
    static Status writeCollections(const CollectionsSnapshot& snapshot);

    void readSettings();
    void observeLockEvents();
    void setUnlockedBoardIDs(QSet<QUuid> ids);
    void setUpFolders(const QString& dataHome);
    void writeSetting(const QString& key, const QVariant& value);
    void applyShortcut(QString& field, const QString& key, const QString& id);
    void registerHotKeys();
    void startPurgeTimer();
    Status performHistorySave(bool synchronously);
    // The list to change in place. Readers still reading it are told to
    // stop and a save is given up first (and made again later), so that the
    // change never copies every clip; only after kLongestGivenUpSeconds of
    // saves given up in a row does the save keep the list and the change
    // copy it.
    QList<ClipboardItem>& writableItems();
    // The same for a change the caller makes exactly as `edit` says.
    QList<ClipboardItem>& writableItems(const HistoryEdit& edit);
    void removeTrimmedClip(const ClipboardItem& item);
    // Which boards keep their clips from the history limit and the age rules.
    // While a board record could not be read, a clip on a board not known
    // may be on it, and is kept.
    struct BoardKeeping {
        QSet<QUuid> keeping;
        QSet<QUuid> known;
        bool incomplete = false;
        bool keeps(const QUuid& board) const
        {
            return keeping.contains(board) || (incomplete && !known.contains(board));
        }
    };
    BoardKeeping boardKeeping() const;
    // Whether a board record kept aside (or a boards file kept aside whole)
    // has no board of its own read.
    bool boardRecordsUnread() const;
    bool countsTowardsLimit(const ClipboardItem& item, const BoardKeeping& boards) const;
    qsizetype indexOf(const QUuid& id) const;

    // Capture internals.
    static bool comesBefore(const ClipboardItem& a, const ClipboardItem& b);
    void captureStage(const Pasteboard& pasteboard, const std::optional<QString>& bundleID);
    std::optional<RunningApplication> frontApplication() const;
    // Where the content being captured comes from: this application for a
    // write of its own, whatever window is in front; else the front one.
    std::optional<RunningApplication> captureSource() const;
    void applyFlavors(ClipboardItem& item, const std::optional<ClipFlavors>& flavors);
    // Logs `text` and shows it to the user when there is a way to.
    void showRefusal(const QString& text);
    // Whether an image on offer was too large to read or has more pixels
    // than an image clip may.
    bool imageOverTheCap(const Pasteboard& pasteboard) const;
    // A copied text as the classifier's thread made it ready: its stored
    // form and the hash of its normalised form, taken there so that the main
    // thread reads no text of megabytes.
    struct PreparedText {
        ClipText content;
        ContentIndex::Hash hashFunction = nullptr;
        quint64 keyHash = 0;
    };
    static PreparedText prepareText(const QString& text);
    // The main thread's part of captureText.
    void addCapturedText(const PreparedText& text, const std::optional<ClipFlavors>& flavors,
                         const DetectedClipType& detected, const std::optional<QString>& name,
                         const std::optional<QString>& bundleID, bool oneTimeCode, bool secret);
    void lookUpSource(const QUuid& id);
    // `keyHash`: the index's hash of the clip's text, when it is known.
    void addNewClip(ClipboardItem item, std::optional<quint64> keyHash = std::nullopt);
    void moveClipToFront(qsizetype index, std::optional<quint64> keyHash = std::nullopt);
    void settleFrontClip();
    // enforceHistoryLimit() for callers that announce the change themselves:
    // a capture at the limit is one change of the history, not two.
    bool trimToHistoryLimit();
    void writeImageFile(const ClipboardItem& item, const QImage& image, const std::optional<QByteArray>& original);
    bool richLinkPreviewsEnabled() const;

    // Clips by normalised text (contentKey), so finding an equal clip does
    // not read the whole history. Image clips are left out: they never match.
    static constexpr qsizetype kContentIndexedAtOnce = 2000;
    static QString contentKey(const QString& content);
    void indexContent(const ClipboardItem& item, std::optional<quint64> keyHash = std::nullopt);
    void unindexContent(const ClipboardItem& item);
    // The index's hash of the clip's text; kept, not taken again, for a long one.
    quint64 keyHashOf(const ClipboardItem& item);
    // Builds the index on a worker: normalising every text of a long
    // history would hold up the start.
    void rebuildContentIndex();
    // The index, once the build in progress (if any) is done. Every use
    // goes through here, so the index changes only after it was built from
    // the list as it was then.
    ContentIndex& contentIndex();
    // The position of the clip, found by its timestamp while the list is in
    // history order; -1 when it is not there.
    qsizetype locate(const QUuid& id, Date timestamp) const;
    // The first clip in list order with an equal text that takes part in
    // de-duplication; -1 when none.
    qsizetype findEqualClip(const QString& content, bool fileClipsOnly);
    qsizetype findEqualClip(const ClipText& content, quint64 keyHash, bool fileClipsOnly);
    void moveOneStageTowardsDeletion(qsizetype index);
    void removeForGood(const std::function<bool(const ClipboardItem&)>& chosen, bool saveWhenNone);
    bool recoverBlockedFiles();
    // Set while the key can be heard of again (see SecureStore).
    int m_keyObserver = 0;
    void setBlocked(bool& flag, bool blocked);
    LoadedFile readSealedFile(const QString& path);
    void repairLoadedItems(QList<ClipboardItem>& items) const;

    Preferences& m_preferences;
    SecureStore& m_secureStore;
    Clock& m_clock;
    Scheduler& m_scheduler;
    Executor& m_storageExecutor;
    NotificationCenter& m_notifications;
    HistoryServices m_services;
    std::function<void(const QString& text)> m_showNotice;
    SemanticIndexFeed m_semanticFeed; // what the meaning index was handed
    Pasteboard* m_pasteboard = nullptr;
    Sounds* m_sounds = nullptr;
    Authenticator* m_authenticator = nullptr;
    SessionEvents* m_sessionEvents = nullptr;
    PrivacySettings* m_privacy = nullptr;
    Workspace* m_workspace = nullptr;
    TextRecognizer* m_textRecognizer = nullptr;
    SealedFilePrefetch* m_historyPrefetch = nullptr;
    QSet<QUuid> m_unlockedBoardIDs;
    qint64 m_lastChangeCount = 0;
    bool m_readingPasteboard = false;
    // A check came while a read was under way.
    bool m_checkAfterRead = false;
    Scheduler::TimerId m_purgeTimer = Scheduler::kNoTimer;
    ClockFrames m_clockFrames{m_clock};
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    bool m_isPaused = false;
    bool m_isIncognitoMode = false;
    std::optional<Date> m_pauseUntilDate;
    std::optional<RunningApplication> m_sourceAppAtCapture;
    // Set while a content this application wrote itself is captured.
    bool m_capturingOwnWrite = false;
    QSet<QUuid> m_inFlightLinkFetches;
    QSet<QUuid> m_failedLinkFetches;
    // Image recognition; waited for before the store goes.
    QThreadPool m_workers;
    // Classification of copied texts: one thread, so results arrive in the
    // order of the copies. Waited for before the store goes.
    QThreadPool m_classifier;
    // Decoded images stay until the process ends; each entry costs 1.
    QCache<QString, QImage> m_imageMemoryCache{std::numeric_limits<int>::max()};
    QCache<QString, QImage> m_thumbnailCache{kThumbnailCacheLimit};
    QHash<QUuid, bool> m_animatedCache;

    // Read through `m_items`; changed only through writableItems(), which
    // first takes the list back from a save still reading it.
    QList<ClipboardItem> m_itemList;
    const QList<ClipboardItem>& m_items = m_itemList;
    quint64 m_itemsRevision = 1;
    // The last changes described, each with the revision it made.
    std::vector<std::pair<quint64, HistoryEdit>> m_itemsEdits;
    ContentIndex m_contentIndex;
    QFuture<ContentIndex> m_contentIndexBuild;
    // False once `m_items` may be out of history order (a pinned clip
    // unpinned by the trash, a list handed in unsorted).
    bool m_inHistoryOrder = true;
    // The clips that count towards the history limit; none until counted
    // again after a change of pins, boards or the list.
    std::optional<qint64> m_countedClips;
    QList<ClipboardCollection> m_collections;
    qint64 m_historyLimit = kDefaultHistoryLimit;
    qint64 m_historyDays = 0;
    bool m_autoBlacklistPasswordManagers = true;
    qint64 m_autoPurgeMinutes = 0;
    qint64 m_oneTimeCodeMinutes = kDefaultOneTimeCodeMinutes;
    bool m_showMenuBarIcon = true;
    QSet<QString> m_excludedBundleIDs;
    QString m_cursorShortcut;
    QString m_popoverShortcut;
    QString m_shelfShortcut;
    QString m_searchShortcut;
    QString m_incognitoShortcut;
    std::optional<QUuid> m_uniqueSelectionRequest;

    QString m_storeFolder;
    QString m_storageURL;
    QString m_backupStorageURL;
    QString m_collectionsURL;
    QString m_mediaURL;

    Scheduler::TimerId m_pendingSave = Scheduler::kNoTimer;
    // The items revision the history file holds; kUnsavedRevision when it
    // may hold something older than any.
    static constexpr quint64 kUnsavedRevision = std::numeric_limits<quint64>::max();
    quint64 m_savedHistoryRevision = 0;
    std::vector<std::shared_ptr<HistoryHold>> m_historyHolds;
    std::vector<std::weak_ptr<HistoryLease>> m_itemLeases;
    // When the first of the saves given up in a row was.
    std::optional<Date> m_firstSaveGivenUp;
    quint64 m_collectionsRevision = 1;
    quint64 m_savedCollectionsRevision = 0;
    SaveProblem m_historySaveProblem = SaveProblem::none;
    SaveProblem m_boardsSaveProblem = SaveProblem::none;
    Scheduler::TimerId m_saveRetry = Scheduler::kNoTimer;
    // On the main thread, once a write is over: a failed one is marked
    // unsaved (quit writes it again), told, and tried again later.
    void noteSaveResult(const Status& status, bool history);
    // Hands a write's result from the storage executor to the main thread.
    std::function<void(const Status&)> saveResultReceiver(bool history);
    // Files found unreadable, kept aside before they are next written; shared
    // with the writers on the storage executor.
    std::shared_ptr<FileState> m_fileState;
    bool m_historyBlocked = false;
    bool m_collectionsBlocked = false;
    // A board record (or the whole boards file) could not be read: clips
    // on boards not known may sit on boards that keep their clips, which
    // neither the history limit nor the age rules may remove.
    bool m_boardsUnknown = false;
    // The boards file was found unreadable whole: it is not replaced while
    // no board is known.
    bool m_boardsFileUnreadable = false;
    // History records of kinds this version does not know: kept unchanged.
    QList<QByteArray> m_carriedClips;
};

// The history without the clips put by hand on the boards in `hidden`.
QList<ClipboardItem> withoutHiddenBoards(const QList<ClipboardItem>& items, const QSet<QUuid>& hidden);

} // namespace pindra
