#pragma once

#include "backup/BackupFiles.h"
#include "backup/BackupPayload.h"
#include "platform/Date.h"
#include "platform/Error.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

class BackupPrompts;
class Clock;
class Executor;
class Preferences;
class SecretStore;
class SecureStore;

// The password-protected backup into the backup folder: its state and the
// five flows a user starts (turn on, turn off, back up now, restore,
// delete). Main thread; the key derivation and the file work run on the
// worker and report back here. Nothing runs at launch, on a timer or at quit.
class CloudBackup : public QObject {
    Q_OBJECT
public:
    using SaltMaker = std::function<Result<QByteArray>()>;
    using KeyDeriver = std::function<Result<QByteArray>(const QString& password, const QByteArray& salt)>;

    struct Dependencies {
        Preferences& preferences;
        SecretStore& secrets;
        BackupPrompts& prompts;
        const Clock& clock;
        // Runs the slow work off the main thread.
        Executor& worker;
        BackupStores stores = {};
        // The history's key, for media sealed with it and formatting files
        // brought back; none: such files are left out.
        SecureStore* secureStore = nullptr;
        // The synced folder the backup lives in (see defaultCloudFolder).
        QString cloudFolder = {};
        BackupFiles::CloudWait wait = {};
        SaltMaker makeSalt = &BackupFiles::makeBackupSalt;
        KeyDeriver deriveKey = &BackupFiles::deriveBackupKey;
    };

    static inline const QString kEnabledKey = QStringLiteral("cloudBackup.enabled");
    static inline const QString kLastBackupKey = QStringLiteral("cloudBackup.lastBackup");
    static inline const QString kKeyService = QStringLiteral("com.pindra.app.backup");
    static inline const QString kKeyAccount = QStringLiteral("backup-key");
    static inline const QString backupFolderName = BackupFiles::kFolderName;
    // Whether the settings offer the section: fixed when the application is
    // built (the PINDRA_CLOUD_BACKUP option), off by default.
    static constexpr bool isFeatureEnabled = PINDRA_CLOUD_BACKUP_SECTION != 0;

    explicit CloudBackup(Dependencies deps, QObject* parent = nullptr);
    ~CloudBackup() override;

    // The instance the application made; null before that and in tests.
    static CloudBackup* shared();
    static void setShared(CloudBackup* backup);

    // PINDRA_CLOUD_DIR from the configuration, else the home folder.
    static QString defaultCloudFolder();

    bool isEnabled() const { return m_isEnabled; }
    const std::optional<Date>& lastBackup() const { return m_lastBackup; }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString>& status() const { return m_status; }

    // The synced folder when something exists there, else none.
    std::optional<QString> iCloudDriveURL() const;
    // "<synced folder>/Pindra Backup".
    QString backupFolderURL() const;
    // A synced folder whose backup folder holds "info.json" or its placeholder.
    bool hasBackup() const;

    // The stored key; none when there is none, an error when the keyring
    // could not be read.
    Result<std::optional<QByteArray>> loadBackupKey();
    Status saveBackupKey(const QByteArray& key);
    void deleteBackupKey();

    void enable();
    void disable();
    void backUpNow();
    void restore();
    // Asks first; returns once the question has been answered.
    void deleteBackup();
    void setEnabled(bool enabled);

Q_SIGNALS:
    // Any of the four published values changed.
    void changed();

private:
    struct Opened {
        QByteArray key;
        std::optional<BackupPayload> payload;
    };
    static Result<Opened> openExistingBackup(const QString& folder, const QString& password,
                                             const KeyDeriver& deriveKey, const BackupFiles::CloudWait& wait);
    // Opened, and its media brought into the history's folder.
    static Result<Opened> readBackup(const QString& folder, const QString& password,
                                     const std::optional<QString>& mediaFolder, SecureStore* secureStore,
                                     const KeyDeriver& deriveKey, const BackupFiles::CloudWait& wait);
    // Ends a turn-on or a restore: keeps the key, merges, turns backups on.
    // The number of clips added; none after an error, which is shown.
    std::optional<qint64> adoptBackup(const Result<Opened>& result);
    void startWork(std::function<std::function<void()>()> work);
    void setWorking(bool working);
    void setStatus(const QString& status);
    void finishEnable(Result<Opened> result);
    void finishBackup(const Status& outcome, qint64 count);
    void finishRestore(Result<Opened> result);
    std::optional<QString> mediaFolder() const;

    Dependencies m_deps;
    bool m_isEnabled = false;
    std::optional<Date> m_lastBackup;
    bool m_isWorking = false;
    std::optional<QString> m_status;
};

} // namespace pindra
