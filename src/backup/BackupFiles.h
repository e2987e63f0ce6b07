#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pindra {

class SecureStore;

// The errors of the backup that a user sees, with their fixed texts.
enum class BackupFailure { wrongPassword = 1, corrupt = 2, notDownloaded = 3 };

namespace BackupFiles {

inline constexpr const char* kErrorDomain = "BackupFiles";
Error failure(BackupFailure failure);
std::optional<BackupFailure> failureOf(const Error& error);

// "info.json": the format version and the key-derivation salt, not sealed.
struct Info {
    qint64 version = 1;
    QByteArray salt;
};
QByteArray encodeInfo(const Info& info);
// Both keys required; the salt is standard Base64 with padding.
Result<Info> decodeInfo(const QByteArray& json);

inline constexpr char kMagic[] = "PNBK1";
inline constexpr int kMagicSize = 5;
inline constexpr int kSaltSize = 16;
inline constexpr int kKeySize = 32;
inline constexpr int kNonceSize = 12;
inline constexpr int kTagSize = 16;
inline constexpr int kIterations = 310000;

inline const QString kFolderName = QStringLiteral("Pindra Backup");
inline const QString kInfoFileName = QStringLiteral("info.json");
inline const QString kDataFileName = QStringLiteral("data.pindra");
inline const QString kMediaFolderName = QStringLiteral("Media");

// ".<name>.icloud": what a sync service leaves while the file is not local.
QString placeholderName(const QString& name);
// The file a name in the backup's media folder stands for: the name itself,
// or the file of a placeholder. Only names of the store's own media files
// count; anything else (".", "..", paths, other files) gives none and is
// never read, written or removed.
std::optional<QString> mediaNameOf(const QString& entry);

// Whether the key opens one of the media files of the backup in `folder`:
// then the password is right, whatever else fails to open.
bool keyOpensMedia(const QString& folder, const QByteArray& key);

// How long a reader waits for a file that is only a placeholder.
struct CloudWait {
    int attempts = 120;
    std::function<void()> sleep; // none: half a second
};
// Returns once the file is local: corrupt when neither it nor its
// placeholder exists, notDownloaded when the placeholder stays.
Status waitForCloudDownload(const QString& path, const CloudWait& wait = {});

// 16 bytes from the secure random generator; fails when it does.
Result<QByteArray> makeBackupSalt();
// Makes the folder (and its parents) and writes "info.json" atomically.
Status writeBackupInfo(qint64 version, const QByteArray& salt, const QString& folder);

// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes; fails rather than give
// a key that was not fully derived.
Result<QByteArray> pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);
// 310000 rounds, 32 bytes.
Result<QByteArray> deriveBackupKey(const QString& password, const QByteArray& salt);

// "PNBK1", a fresh nonce, the AES-256-GCM ciphertext and its tag.
Result<QByteArray> sealBackupData(const QByteArray& plain, const QByteArray& key);
// The same with a given nonce (known-answer checks).
Result<QByteArray> sealBackupData(const QByteArray& plain, const QByteArray& key, const QByteArray& nonce);
// corrupt for a short file or another magic; wrongPassword when the box is
// too short or does not open under the key.
Result<QByteArray> openBackupData(const QByteArray& data, const QByteArray& key);

// The names in a folder. Fails when the folder cannot be listed, so that a
// listing that failed is never taken for an empty folder.
Result<QStringList> listFolder(const QString& folder);

// The history's key, for media files sealed with it; none when unavailable.
using HistoryKeyProvider = std::function<Result<QByteArray>()>;

// Writes "data.pindra" with the sealed payload, then mirrors the history's
// media folder into the backup's "Media/" by name.
Status writeBackup(const QByteArray& payloadJson, const QString& mediaFolder, const QString& folder,
                   const QByteArray& key, const HistoryKeyProvider& historyKey);
// Brings back the backup's media files that the history lacks; formatting
// files are sealed again with the history's store.
Status restoreBackupMedia(const QString& folder, const QString& mediaFolder, const QByteArray& key,
                          SecureStore* secureStore, const CloudWait& wait = {});

// Removes the backup folder with everything in it; refuses a folder that is
// a symbolic link, whose target would be emptied.
Status removeBackupFolder(const QString& folder);

// The text a flow shows for an error.
QString backupErrorMessage(const Error& error);

} // namespace BackupFiles
} // namespace pindra
