/*
 * Runs the backup flows in two halves. enable, restore and backUpNow check their conditions on the
 * main thread, copy what they need and hand the slow part to startWork, which queues the matching
 * finish method back to this object. enable and restore both end in adoptBackup, which stores the
 * key, merges the payload and turns backups on; a successful enable then goes on into backUpNow.
 * m_isWorking is set before the work is posted and cleared first in the finishing step, and
 * backUpNow does nothing while it is set.
 */
#include "backup/CloudBackup.h"

#include "backup/BackupPrompts.h"
#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/Executor.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "snippets/SnippetStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace pindra {

namespace {

// Not owned: setShared only stores the pointer, and the destructor clears it if it still points at
// the instance being destroyed.
CloudBackup* g_shared = nullptr;

const QString kNoFolderText = QStringLiteral(
    "Turn on the backup folder first: PINDRA_CLOUD_DIR names a folder that doesn't exist.");
const QString kOffText = QStringLiteral(
    "Backups are off. The last backup stays in the backup folder until you delete it.");

} // namespace

CloudBackup::CloudBackup(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    // A preference that was never written counts as off.
    m_isEnabled = m_deps.preferences.boolean(kEnabledKey).value_or(false);
    const QVariant last = m_deps.preferences.value(kLastBackupKey);
    // A value of another type or an invalid date leaves m_lastBackup empty, as if no backup had
    // been made.
    if (last.typeId() == QMetaType::QDateTime && last.toDateTime().isValid())
        m_lastBackup = Date::fromDateTime(last.toDateTime());
}

// Finishing steps that startWork has already queued need no care here: Qt drops queued calls when
// their context object is destroyed.
CloudBackup::~CloudBackup()
{
    // Work still queued refers to this controller.
    m_deps.worker.drain();
    if (g_shared == this)
        g_shared = nullptr;
}

CloudBackup* CloudBackup::shared()
{
    return g_shared;
}

void CloudBackup::setShared(CloudBackup* backup)
{
    g_shared = backup;
}

QString CloudBackup::defaultCloudFolder()
{
    // An empty value counts as unset. A named folder that does not exist is still returned;
    // iCloudDriveURL turns it down later, so the user gets a message instead of a backup in the
    // home folder.
    const QString configured = configValue(QStringLiteral("PINDRA_CLOUD_DIR"));
    if (!configured.isEmpty())
        return configured;
    return QDir::homePath();
}

// Looks at the disk on each call, so a folder that disappears while the application runs is
// noticed by the next flow.
std::optional<QString> CloudBackup::iCloudDriveURL() const
{
    const QString folder = m_deps.cloudFolder;
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        return std::nullopt;
    return folder;
}

QString CloudBackup::backupFolderURL() const
{
    return QDir(m_deps.cloudFolder).filePath(backupFolderName);
}

bool CloudBackup::hasBackup() const
{
    if (!iCloudDriveURL())
        return false;
    const QDir folder(backupFolderURL());
    // The placeholder counts too: the backup exists but is not downloaded yet, and
    // openExistingBackup waits for the real file. If it were missed, enable would take the folder
    // for a new one and write a fresh salt into it, which no longer fits the data already there.
    return QFileInfo::exists(folder.filePath(BackupFiles::kInfoFileName))
           || QFileInfo::exists(folder.filePath(BackupFiles::placeholderName(BackupFiles::kInfoFileName)));
}

// MARK: - The key

Result<std::optional<QByteArray>> CloudBackup::loadBackupKey()
{
    const SecretStore::Lookup lookup = m_deps.secrets.read(kKeyService, kKeyAccount);
    switch (lookup.status) {
    case SecretStore::LookupStatus::Found:
        // A secret of another length cannot be the key and is reported as no key, not as an error.
        // backUpNow then turns backups off and asks the user to turn them on again.
        if (lookup.secret.size() == BackupFiles::kKeySize)
            return std::optional<QByteArray>(lookup.secret);
        return std::optional<QByteArray>();
    case SecretStore::LookupStatus::NotFound:
        return std::optional<QByteArray>();
    case SecretStore::LookupStatus::Failed:
        break;
    }
    // Kept apart from NotFound, so a keyring that is unreadable for a moment does not make
    // backUpNow turn backups off.
    return Error{QStringLiteral("SecretStore"), 1, lookup.errorMessage};
}

Status CloudBackup::saveBackupKey(const QByteArray& key)
{
    return m_deps.secrets.store(kKeyService, kKeyAccount, key);
}

void CloudBackup::deleteBackupKey()
{
    m_deps.secrets.remove(kKeyService, kKeyAccount);
}

// MARK: - State

void CloudBackup::setEnabled(bool enabled)
{
    m_isEnabled = enabled;
    // The constructor reads this at the next start.
    m_deps.preferences.setValue(kEnabledKey, enabled);
    Q_EMIT changed();
}

void CloudBackup::setWorking(bool working)
{
    m_isWorking = working;
    Q_EMIT changed();
}

void CloudBackup::setStatus(const QString& status)
{
    m_status = status;
    Q_EMIT changed();
}

// None when there is no history; readBackup then skips the media.
std::optional<QString> CloudBackup::mediaFolder() const
{
    if (!m_deps.stores.history)
        return std::nullopt;
    return m_deps.stores.history->mediaURL();
}

// The given work runs on the worker and must leave the members alone. The function it returns runs
// on this object's thread, and only there may state, stores and status change.
void CloudBackup::startWork(std::function<std::function<void()>()> work)
{
    m_deps.worker.post([this, work = std::move(work)] {
        std::function<void()> finish = work();
        // Queued, so the finishing step runs from the event loop and never inside the flow that
        // started it, even with an executor that runs its work at once.
        QMetaObject::invokeMethod(this, std::move(finish), Qt::QueuedConnection);
    });
}

// The steps depend on each other: the info file holds the salt, the salt and the password give the
// key, and the key opens the data file. Each file is waited for before it is read, since a synced
// folder may hold only its placeholder. The first failure is returned and no store is touched, so
// this can run on the worker.
Result<CloudBackup::Opened> CloudBackup::openExistingBackup(const QString& folder, const QString& password,
                                                            const KeyDeriver& deriveKey,
                                                            const BackupFiles::CloudWait& wait)
{
    const QDir backup(folder);
    const QString infoPath = backup.filePath(BackupFiles::kInfoFileName);
    if (Status local = BackupFiles::waitForCloudDownload(infoPath, wait); !local)
        return local.error();
    const Result<QByteArray> infoBytes = readFileContents(infoPath);
    if (!infoBytes)
        return infoBytes.error();
    const Result<BackupFiles::Info> info = BackupFiles::decodeInfo(*infoBytes);
    if (!info)
        return info.error();
    // A wrong password is not noticed here: it gives a different key, and openBackupData is the
    // step that then fails.
    Result<QByteArray> key = deriveKey(password, info->salt);
    if (!key)
        return key.error();

    const QString dataPath = backup.filePath(BackupFiles::kDataFileName);
    if (Status local = BackupFiles::waitForCloudDownload(dataPath, wait); !local)
        return local.error();
    const Result<QByteArray> data = readFileContents(dataPath);
    if (!data)
        return data.error();
    const Result<QByteArray> plain = BackupFiles::openBackupData(*data, *key);
    if (!plain) {
        // The password is right when it opens the backup's media: then the
        // data is what is damaged.
        if (BackupFiles::failureOf(plain.error()) == BackupFailure::wrongPassword
            && BackupFiles::keyOpensMedia(folder, *key))
            return BackupFiles::failure(BackupFailure::corrupt);
        return plain.error();
    }
    Result<BackupPayload> payload = BackupPayload::decode(*plain);
    if (!payload) {
        // Opened with the password, yet no payload.
        logError(QStringLiteral("The backup's data cannot be read"), payload.error());
        return BackupFiles::failure(BackupFailure::corrupt);
    }
    return Opened{*key, std::move(payload).value()};
}

// The media is brought in before the records are merged. If that fails, the opened payload is
// dropped with it, and adoptBackup merges no clips whose files did not arrive.
Result<CloudBackup::Opened> CloudBackup::readBackup(const QString& folder, const QString& password,
                                                    const std::optional<QString>& mediaFolder, SecureStore* secureStore,
                                                    const KeyDeriver& deriveKey, const BackupFiles::CloudWait& wait)
{
    Result<Opened> opened = openExistingBackup(folder, password, deriveKey, wait);
    if (opened && mediaFolder) {
        if (Status restored = BackupFiles::restoreBackupMedia(folder, *mediaFolder, opened->key, secureStore, wait);
            !restored)
            return restored.error();
    }
    return opened;
}

// MARK: - Turning on and off

void CloudBackup::enable()
{
    if (!iCloudDriveURL()) {
        setStatus(kNoFolderText);
        return;
    }
    // Decided once, before the prompt, and captured by the work below, so the question asked and
    // the path taken agree even if the folder changes meanwhile.
    const bool existing = hasBackup();
    const std::optional<QString> password
        = existing ? m_deps.prompts.askBackupPassword(
              QStringLiteral("Enter your Pindra backup password"),
              QStringLiteral("There's already a Pindra backup in your backup folder. Enter the password you "
                             "chose for it."),
              false)
                   : m_deps.prompts.askBackupPassword(
                       QStringLiteral("Choose a backup password"),
                       QStringLiteral("Your clips are encrypted with this password before they go to the backup "
                                      "folder. Write it down: if you forget it, the backup can't be opened, by you "
                                      "or anyone else."),
                       true);
    if (!password)
        return;

    // Set without a signal of its own: setStatus on the next line emits changed() once for both
    // values.
    m_isWorking = true;
    setStatus(existing ? QStringLiteral("Checking password…") : QStringLiteral("Starting backup…"));

    // Copies for the worker, which then reads no member from its thread. The secure store is a
    // plain pointer and has to outlive the work.
    const QString folder = backupFolderURL();
    const std::optional<QString> media = mediaFolder();
    SecureStore* secureStore = m_deps.secureStore;
    const KeyDeriver deriveKey = m_deps.deriveKey;
    const SaltMaker makeSalt = m_deps.makeSalt;
    const BackupFiles::CloudWait wait = m_deps.wait;
    const QString typed = *password;
    startWork([=, this]() -> std::function<void()> {
        Result<Opened> result = [&]() -> Result<Opened> {
            if (!existing) {
                const Result<QByteArray> salt = makeSalt();
                if (!salt)
                    return salt.error();
                // The key first: a salt whose key was never made would leave
                // a backup no password opens.
                const Result<QByteArray> key = deriveKey(typed, *salt);
                if (!key)
                    return key.error();
                if (Status written = BackupFiles::writeBackupInfo(1, *salt, folder); !written)
                    return written.error();
                // A new backup has no payload to merge; adoptBackup then reports 0 clips added,
                // which still counts as success.
                return Opened{*key, std::nullopt};
            }
            // The backup is brought in before this computer's data goes
            // over it, so turning on never loses what the backup holds.
            return readBackup(folder, typed, media, secureStore, deriveKey, wait);
        }();
        // The lambda is mutable because the result, with its key and payload, is moved on to
        // finishEnable; it can run only once.
        return [this, result = std::move(result)]() mutable { finishEnable(std::move(result)); };
    });
}

// The working flag is cleared before anything can fail, so an error does not block later backups.
// The key is saved before the merge: when the keyring refuses it, the error is shown, no records
// are merged and the enabled state stays as it was.
std::optional<qint64> CloudBackup::adoptBackup(const Result<Opened>& result)
{
    m_isWorking = false;
    if (!result) {
        setStatus(BackupFiles::backupErrorMessage(result.error()));
        return std::nullopt;
    }
    if (Status saved = saveBackupKey(result->key); !saved) {
        setStatus(BackupFiles::backupErrorMessage(saved.error()));
        return std::nullopt;
    }
    const qint64 added = result->payload ? applyBackupPayload(*result->payload, m_deps.stores) : 0;
    setEnabled(true);
    return added;
}

void CloudBackup::finishEnable(Result<Opened> result)
{
    // Tests that there is a value, not that it is above zero: a new backup adds 0 clips and must
    // still be written. backUpNow gets past its first check because adoptBackup has just cleared
    // the working flag and turned backups on.
    if (adoptBackup(result))
        backUpNow();
}

void CloudBackup::disable()
{
    // The files in the backup folder are left alone, but without the stored key the password is
    // needed to turn backups on again.
    deleteBackupKey();
    setEnabled(false);
    setStatus(kOffText);
}

// MARK: - Backing up

void CloudBackup::backUpNow()
{
    // Returns without a status, so a second request during a running backup does not replace the
    // progress text.
    if (!m_isEnabled || m_isWorking)
        return;
    ClipboardManager* history = m_deps.stores.history;
    if (!iCloudDriveURL() || !history)
        return;
    const Result<std::optional<QByteArray>> key = loadBackupKey();
    if (!key) {
        // The keyring could not be read: the key may well be there.
        setStatus(BackupFiles::backupErrorMessage(key.error()));
        return;
    }
    // Also reached when the stored key has the wrong length. Staying on would promise backups that
    // cannot be encrypted.
    if (!key->has_value()) {
        setEnabled(false);
        setStatus(QStringLiteral("Backups were turned off because the backup key is missing. Turn them on again."));
        return;
    }
    // While the history's own file cannot be opened, only part of it is in
    // memory: backing that up would replace the whole backup with the part.
    if (history->isKeyUnavailable()) {
        setStatus(BackupFiles::backupErrorMessage(SecureStore::error(SecureStore::StoreError::keyUnavailable)));
        return;
    }

    m_isWorking = true;
    setStatus(QStringLiteral("Backing up…"));

    // What is collected is also what is on disk.
    history->cancelPendingSave();
    history->saveHistory(true);
    history->saveCollections(true);
    if (SnippetStore* snippets = m_deps.stores.snippets; snippets && snippets->isSavePending())
        snippets->save();

    // Collected here because the stores belong to the main thread; the worker gets a copy and only
    // encodes and writes it. Clips captured from now on wait for the next backup.
    const BackupPayload payload = makeBackupPayload(m_deps.stores, m_deps.clock.now());
    // Counted now, from the same items the payload was made of: with 5 clips of which 2 are
    // deleted, the final text says 3, whatever is copied while the worker runs.
    qint64 count = 0;
    for (const ClipboardItem& item : history->items()) {
        if (!item.isDeleted)
            ++count;
    }
    const QString media = history->mediaURL();
    const QString folder = backupFolderURL();
    // The first star opens the Result, the second the optional; both were checked above.
    const QByteArray backupKey = **key;
    SecureStore* secureStore = m_deps.secureStore;
    startWork([=, this]() -> std::function<void()> {
        // Passed as a function, so the history's key is fetched only if writeBackup asks for it.
        // Without a secure store the answer is an error, not an empty key.
        const BackupFiles::HistoryKeyProvider historyKey = [secureStore]() -> Result<QByteArray> {
            if (!secureStore)
                return BackupFiles::failure(BackupFailure::corrupt);
            return secureStore->encryptionKey();
        };
        const Status outcome = BackupFiles::writeBackup(payload.encode(), media, folder, backupKey, historyKey);
        return [this, outcome, count] { finishBackup(outcome, count); };
    });
}

void CloudBackup::finishBackup(const Status& outcome, qint64 count)
{
    m_isWorking = false;
    // After a failure m_lastBackup and its preference keep their values, so the date still belongs
    // to the last backup that succeeded.
    if (!outcome) {
        setStatus(BackupFiles::backupErrorMessage(outcome.error()));
        return;
    }
    // Read again once the writing is done, so it can be later than the payload's createdAt:
    // collected at 10:00:00 and written by 10:00:20, the backup is dated 10:00:20 here.
    const Date now = m_deps.clock.now();
    m_lastBackup = now;
    m_deps.preferences.setValue(kLastBackupKey, now.toDateTime());
    setStatus(QStringLiteral("Backed up %1 clips.").arg(count));
}

// MARK: - Restoring

void CloudBackup::restore()
{
    if (!iCloudDriveURL()) {
        setStatus(kNoFolderText);
        return;
    }
    // Checked before the prompt, so nobody types a password for a backup that is not there.
    if (!hasBackup()) {
        setStatus(QStringLiteral("There's no Pindra backup in your backup folder yet."));
        return;
    }
    const std::optional<QString> password = m_deps.prompts.askBackupPassword(
        QStringLiteral("Restore from the backup folder"),
        QStringLiteral("Enter the password you chose when you turned on backups."), false);
    if (!password)
        return;

    m_isWorking = true;
    setStatus(QStringLiteral("Downloading backup…"));

    const QString folder = backupFolderURL();
    const std::optional<QString> media = mediaFolder();
    SecureStore* secureStore = m_deps.secureStore;
    const KeyDeriver deriveKey = m_deps.deriveKey;
    const BackupFiles::CloudWait wait = m_deps.wait;
    const QString typed = *password;
    startWork([=, this]() -> std::function<void()> {
        // Only files are handled on the worker; the merge into the stores waits for finishRestore
        // on the main thread.
        Result<Opened> result = readBackup(folder, typed, media, secureStore, deriveKey, wait);
        return [this, result = std::move(result)]() mutable { finishRestore(std::move(result)); };
    });
}

// A restore leaves backups turned on, through adoptBackup, but unlike finishEnable it starts no
// backup of its own.
void CloudBackup::finishRestore(Result<Opened> result)
{
    const std::optional<qint64> added = adoptBackup(result);
    // adoptBackup has already shown the error, and a text set here would replace it.
    if (!added)
        return;
    // The number is of clips that were new: a backup of 10 clips of which 7 are already here
    // reports 3.
    setStatus(*added > 0 ? QStringLiteral("Restored %1 clips from the backup folder.").arg(*added)
                         : QStringLiteral("Restored. Everything in the backup was already on this computer."));
}

// MARK: - Deleting

void CloudBackup::deleteBackup()
{
    if (!m_deps.prompts.confirmBackupDeletion(
            QStringLiteral("Delete the Pindra backup from the backup folder?"),
            QStringLiteral("This removes it from the backup folder on all your devices. Clips on this computer "
                           "aren't affected.")))
        return;
    if (!iCloudDriveURL())
        return;
    const QString folder = backupFolderURL();
    // Removing through a link would empty the folder it points to.
    if (QFileInfo(folder).isSymLink()) {
        setStatus(QStringLiteral("Couldn't delete the backup: ")
                  + BackupFiles::removeBackupFolder(folder).error().localizedDescription());
        return;
    }
    // Turned off before the removal, so the key is gone and backups are off even if the files
    // cannot be deleted. The status set below replaces the one disable leaves, which speaks of a
    // backup that stays.
    disable();
    const Status removed = BackupFiles::removeBackupFolder(folder);
    setStatus(removed ? QStringLiteral("Backup deleted from the backup folder.")
                      : QStringLiteral("Couldn't delete the backup: ") + removed.error().localizedDescription());
}

} // namespace pindra
