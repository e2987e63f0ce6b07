/*
 * Stores a history backup as a folder holding a readable info.json with the salt, a sealed
 * data.pindra and a folder of media files sealed one by one. A password and that salt give one
 * key, which callers derive once and pass to the functions that seal, open, write and restore.
 * writeBackupInfo has to run before writeBackup, which refuses a folder without info.json. No
 * state is kept between calls: what to copy or remove is worked out anew from the file names on
 * disk. Failures travel back as error values, and failureOf sorts out those that have a fixed
 * text.
 */
#include "backup/BackupFiles.h"

#include "backup/BackupJson.h"
#include "core/ClipboardManager.h"
#include "core/Json.h"
#include "core/SecureStore.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>

namespace pindra::BackupFiles {

namespace {

QString describe(BackupFailure failure)
{
    switch (failure) {
    case BackupFailure::wrongPassword:
        return QStringLiteral("That password doesn't open this backup.");
    case BackupFailure::corrupt:
        return QStringLiteral("The backup in the backup folder is damaged or incomplete.");
    case BackupFailure::notDownloaded:
        return QStringLiteral("The backup folder hasn't downloaded the backup yet. Open Files → the backup folder → "
                              "Pindra Backup, choose Download Now, then try again.");
    }
    // Reached only for a value outside the enum, which then gives a null string.
    return {};
}

Error fileError(int code, const QString& description)
{
    return Error{QString::fromLatin1(kFileErrorDomain), code, description};
}

// Code 100 shares the domain with the BackupFailure codes 1 to 3 but lies outside them, so
// failureOf gives nothing for it and backupErrorMessage shows this text after its general prefix.
Error cryptoError(const QString& what)
{
    return Error{QString::fromLatin1(kErrorDomain), 100, what};
}

// Uses lstat, so a link whose target is gone still counts as existing. Any lstat failure, not just
// a missing file, reads as absent.
bool exists(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A regular file, not followed through a symbolic link.
bool isRegularFile(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// A symbolic link where the backup keeps a folder: refused, as every write,
// listing and removal inside it would land wherever the link points.
Status refuseLinkedFolder(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return fileError(ELOOP, QStringLiteral("“%1” is a link to another folder. The backup writes and deletes "
                                               "nothing through a link; put a folder in its place.")
                                    .arg(QDir::toNativeSeparators(path)));
    // A path that does not exist passes as well, so callers can run this check before they create
    // the folder.
    return {};
}

// Removes a regular file; anything else (a folder, a link) stays.
void removeRegularFile(const QString& path)
{
    if (isRegularFile(path))
        ::unlink(QFile::encodeName(path).constData());
}

// A link or a folder is reported as ENOENT, just like a missing file, so callers need only one
// check for "nothing to read here".
Result<QByteArray> readRegularFile(const QString& path)
{
    if (!isRegularFile(path))
        return fileError(ENOENT, QStringLiteral("“%1” is not a file.").arg(QFileInfo(path).fileName()));
    return readFileContents(path);
}

// The media names of the backup: files and placeholders of files, by the
// names of the files.
QSet<QString> backupMediaNames(const QString& backupMedia)
{
    QSet<QString> names;
    // A failed listing gives no names: nothing is then removed, and files
    // already there are written again.
    const Result<QStringList> entries = listFolder(backupMedia);
    if (!entries)
        return names;
    for (const QString& entry : *entries) {
        // A file and its placeholder map to the same name, and the set keeps it once, so callers
        // handle each media file a single time even when both are present.
        if (const auto name = mediaNameOf(entry))
            names.insert(*name);
    }
    return names;
}

} // namespace

Error failure(BackupFailure failure)
{
    // The enum value itself becomes the error code, which is what lets failureOf turn the error
    // back into a BackupFailure.
    return Error{QString::fromLatin1(kErrorDomain), int(failure), describe(failure)};
}

std::optional<BackupFailure> failureOf(const Error& error)
{
    // The domain is compared first because codes are only unique within one: a file error with
    // errno 2 must not be read as corrupt.
    if (error.domain != QLatin1String(kErrorDomain))
        return std::nullopt;
    switch (error.code) {
    case int(BackupFailure::wrongPassword):
    case int(BackupFailure::corrupt):
    case int(BackupFailure::notDownloaded):
        return BackupFailure(error.code);
    default:
        return std::nullopt;
    }
}

QString backupErrorMessage(const Error& error)
{
    if (const auto known = failureOf(error))
        return describe(*known);
    return QStringLiteral("Backup failed: ") + error.localizedDescription();
}

QByteArray encodeInfo(const Info& info)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    json::writeInteger(writer, "version", info.version);
    json::writeBytes(writer, "salt", info.salt);
    writer.EndObject();
    // Copies the bytes out with their explicit size, as the buffer's memory is freed when the
    // function returns.
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

Result<Info> decodeInfo(const QByteArray& bytes)
{
    rapidjson::Document document;
    if (Status parsed = backupjson::parseObject(document, bytes); !parsed)
        return parsed.error();
    json::JsonReader reader;
    Info info;
    info.version = reader.required<qint64>(document, "version");
    info.salt = reader.required<QByteArray>(document, "salt");
    // Checked once after both reads, so a half-filled Info is not returned. The version is handed
    // back as read, without comparing it with a supported one.
    if (!reader.ok())
        return reader.error();
    return info;
}

QString placeholderName(const QString& name)
{
    return QLatin1Char('.') + name + QLatin1String(".icloud");
}

std::optional<QString> mediaNameOf(const QString& entry)
{
    QString name = entry;
    // Strips the leading dot and the 7 characters of ".icloud": ".a.png.icloud" has 13 characters,
    // so 13 - 1 - 7 = 5 are taken from index 1, giving "a.png". The bare entry ".icloud" gives
    // length -1, which mid() takes as "to the end", so "icloud" goes to the name check below.
    if (entry.startsWith(QLatin1Char('.')) && entry.endsWith(QLatin1String(".icloud")))
        name = entry.mid(1, entry.size() - 1 - 7);
    if (!ClipboardManager::isStoredMediaFileName(name))
        return std::nullopt;
    return name;
}

Status waitForCloudDownload(const QString& path, const CloudWait& wait)
{
    if (isRegularFile(path))
        return {};
    const QFileInfo file(path);
    const QString placeholder = QDir(file.path()).filePath(placeholderName(file.fileName()));
    // Without a placeholder no download can be expected, so this fails at once instead of using up
    // the attempts. A link or folder at the path itself also ends here unless a placeholder lies
    // beside it.
    if (!exists(placeholder))
        return failure(BackupFailure::corrupt);
    // Sync services download on their own; there is nothing to ask for.
    for (int attempt = 0; attempt < wait.attempts; ++attempt) {
        if (isRegularFile(path))
            return {};
        // With the defaults, 120 attempts of 500 ms make a wait of about one minute, during which
        // the calling thread is blocked. A caller's own sleep replaces the pause but not the
        // number of attempts.
        if (wait.sleep)
            wait.sleep();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return failure(BackupFailure::notDownloaded);
}

Result<QByteArray> makeBackupSalt()
{
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    // The buffer starts uninitialized, so its content counts as random only when RAND_bytes
    // returns 1.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltSize) != 1)
        return cryptoError(QStringLiteral("The system's random generator failed."));
    return salt;
}

Status writeBackupInfo(qint64 version, const QByteArray& salt, const QString& folder)
{
    // Has to come before createFolder and the write, which would otherwise work inside the link's
    // target.
    if (Status linked = refuseLinkedFolder(folder); !linked)
        return linked;
    if (Status made = createFolder(folder); !made)
        return made;
    return writeFileAtomically(QDir(folder).filePath(kInfoFileName), encodeInfo(Info{version, salt}), 0644);
}

Result<QByteArray> pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    if (iterations < 1 || length < 1)
        return cryptoError(QStringLiteral("The backup key could not be derived."));
    QByteArray key(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        return cryptoError(QStringLiteral("The backup key could not be derived."));
    return key;
}

// info.json records the version and salt but not the round count, so a change to kIterations or
// kKeySize would derive a different key for existing backups and they would no longer open. The
// UTF-8 bytes are used without Unicode normalization.
Result<QByteArray> deriveBackupKey(const QString& password, const QByteArray& salt)
{
    return pbkdf2Sha256(password.toUtf8(), salt, kIterations, kKeySize);
}

Result<QByteArray> sealBackupData(const QByteArray& plain, const QByteArray& key)
{
    // GCM loses its protection when a nonce repeats under one key, and one key seals data.pindra
    // and all media files, so each call draws a new nonce.
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1)
        return cryptoError(QStringLiteral("The system's random generator failed."));
    return sealBackupData(plain, key, nonce);
}

Result<QByteArray> sealBackupData(const QByteArray& plain, const QByteArray& key, const QByteArray& nonce)
{
    if (key.size() != kKeySize || nonce.size() != kNonceSize)
        return SecureStore::error(SecureStore::CipherError::incorrectParameterSize);
    // Layout: magic, nonce, ciphertext, tag. The box starts at 5 + 12 = 17; GCM adds no padding,
    // so 100 plain bytes give 17 + 100 + 16 = 133, with the tag at offset 117.
    const qsizetype boxStart = kMagicSize + kNonceSize;
    QByteArray envelope(boxStart + plain.size() + kTagSize, Qt::Uninitialized);
    std::memcpy(envelope.data(), kMagic, kMagicSize);
    std::memcpy(envelope.data() + kMagicSize, nonce.constData(), kNonceSize);
    auto* out = reinterpret_cast<unsigned char*>(envelope.data() + boxStart);

    // Frees the context on every return; a failed allocation leaves it null, which the chain below
    // tests first.
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  &EVP_CIPHER_CTX_free);
    EVP_CIPHER_CTX* ctx = context.get();
    int length = 0;
    int finalLength = 0;
    // The steps depend on their order: the cipher is chosen first, then the nonce length, and only
    // then are key and nonce loaded. The tag exists only after the final step. Empty input skips
    // the update, leaving length at 0, and still yields a valid envelope of 33 bytes.
    const bool sealed = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
                        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
                        && EVP_EncryptInit_ex(ctx, nullptr, nullptr,
                                              reinterpret_cast<const unsigned char*>(key.constData()),
                                              reinterpret_cast<const unsigned char*>(nonce.constData()))
                               == 1
                        && (plain.isEmpty()
                            || EVP_EncryptUpdate(ctx, out, &length,
                                                 reinterpret_cast<const unsigned char*>(plain.constData()),
                                                 int(plain.size()))
                                   == 1)
                        && EVP_EncryptFinal_ex(ctx, out + length, &finalLength) == 1
                        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out + plain.size()) == 1;
    if (!sealed)
        return failure(BackupFailure::corrupt);
    return envelope;
}

Result<QByteArray> openBackupData(const QByteArray& data, const QByteArray& key)
{
    // Five bytes or fewer, or another magic, mean corrupt. With the magic present, 6 to 32 bytes
    // are reported as wrongPassword below, and 33 is the smallest size that is tried, being an
    // envelope of empty data.
    if (data.size() <= kMagicSize || !data.startsWith(QByteArrayView(kMagic, kMagicSize)))
        return failure(BackupFailure::corrupt);
    const QByteArrayView box = QByteArrayView(data).sliced(kMagicSize);
    if (box.size() < kNonceSize + kTagSize)
        return failure(BackupFailure::wrongPassword);
    // Takes the box without the magic: nonce, ciphertext and tag. A failed open does not show
    // whether the key is wrong or the bytes were altered, so both come back as wrongPassword;
    // keyOpensMedia helps callers tell them apart.
    Result<QByteArray> opened = SecureStore::open(key, box);
    if (!opened)
        return failure(BackupFailure::wrongPassword);
    return opened;
}

Result<QStringList> listFolder(const QString& folder)
{
    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    const std::unique_ptr<DIR, CloseDir> dir(::opendir(QFile::encodeName(folder).constData()));
    if (!dir) {
        // Saved at once, since building the message may call functions that overwrite errno.
        const int code = errno;
        return fileError(code, QStringLiteral("The folder “%1” could not be read: %2")
                                   .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(code))));
    }
    QStringList names;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call, again at the end of the loop body, because decoding and appending
    // names may leave a stale value.
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.append(name);
        errno = 0;
    }
    if (errno != 0) {
        const int code = errno;
        return fileError(code, QStringLiteral("The folder “%1” could not be read: %2")
                                   .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(code))));
    }
    return names;
}

Status writeBackup(const QByteArray& payloadJson, const QString& mediaFolder, const QString& folder,
                   const QByteArray& key, const HistoryKeyProvider& historyKey)
{
    const QDir backup(folder);
    const QString backupMedia = backup.filePath(kMediaFolderName);
    for (const QString& path : {folder, backupMedia}) {
        if (Status linked = refuseLinkedFolder(path); !linked)
            return linked;
    }
    // info.json holds the salt the key was derived from; data sealed without it could not be
    // opened again from the password. The key is taken as given and not checked against that salt.
    if (!isRegularFile(backup.filePath(kInfoFileName)))
        return failure(BackupFailure::corrupt);

    // A link in its place would have the write land wherever it points.
    const QString dataPath = backup.filePath(kDataFileName);
    if (exists(dataPath) && !isRegularFile(dataPath))
        return failure(BackupFailure::corrupt);
    Result<QByteArray> sealed = sealBackupData(payloadJson, key);
    if (!sealed)
        return sealed.error();
    // The payload is replaced before the media are mirrored, so a later error return leaves the
    // new data.pindra beside media that are only partly up to date.
    if (Status written = writeFileAtomically(dataPath, *sealed, 0644); !written)
        return written;

    if (Status made = createFolder(backupMedia); !made)
        return made;

    // Only a listing that worked says which files are gone; a failed one
    // fails the backup before anything in "Media/" is touched.
    const Result<QStringList> listed = listFolder(mediaFolder);
    if (!listed)
        return listed.error();
    QSet<QString> localNames;
    for (const QString& name : *listed) {
        if (ClipboardManager::isStoredMediaFileName(name))
            localNames.insert(name);
    }
    // Taken before any copying, so the removal loop at the end looks only at names that were there
    // beforehand, not at files written in this run.
    const QSet<QString> backupNames = backupMediaNames(backupMedia);

    const QDir local(mediaFolder);
    const QDir remote(backupMedia);
    // Empty until the first encrypted file has to be copied, then holds the key or the error. The
    // provider is thus called at most once per backup, and not at all when no file needs it.
    std::optional<Result<QByteArray>> historyKeyResult;
    for (const QString& name : std::as_const(localNames)) {
        // Compared by name only, not by content. A placeholder counts as present, so a file the
        // sync service has moved out of local storage is not uploaded again.
        if (backupNames.contains(name))
            continue;
        const Result<QByteArray> bytes = readRegularFile(local.filePath(name));
        if (!bytes)
            continue;
        QByteArray plain = *bytes;
        // Files sealed with the history's key are opened first and sealed again with the backup
        // key, so a restore needs only the password. The size test leaves at least one byte after
        // the magic is cut off. A file that can't be opened is skipped and doesn't fail the
        // backup.
        if (bytes->size() > SecureStore::kMagicSize && SecureStore::isEncrypted(*bytes)) {
            if (!historyKeyResult)
                historyKeyResult = historyKey ? historyKey() : Result<QByteArray>(failure(BackupFailure::corrupt));
            if (!*historyKeyResult)
                continue;
            const Result<QByteArray> opened = SecureStore::open(historyKeyResult->value(),
                                                                QByteArrayView(*bytes).sliced(SecureStore::kMagicSize));
            if (!opened)
                continue;
            plain = *opened;
        }
        const Result<QByteArray> envelope = sealBackupData(plain, key);
        if (!envelope)
            return envelope.error();
        if (Status written = writeFileAtomically(remote.filePath(name), *envelope, 0644); !written)
            return written;
    }

    // Goes by the local listing, not by what was copied: a local file that could not be read or
    // opened is still in localNames, so its earlier backup stays.
    for (const QString& name : backupNames) {
        if (localNames.contains(name))
            continue;
        // Either form may be on disk, or both. Removing just one would leave the name in the next
        // listing.
        removeRegularFile(remote.filePath(name));
        removeRegularFile(remote.filePath(placeholderName(name)));
    }
    return {};
}

// False means not proven, not that the key is wrong: the folder may be a link, hold no media, or
// hold only placeholders.
bool keyOpensMedia(const QString& folder, const QByteArray& key)
{
    const QDir remote(QDir(folder).filePath(kMediaFolderName));
    if (!refuseLinkedFolder(folder) || !refuseLinkedFolder(remote.path()))
        return false;
    // A few files tell: each is a full decryption.
    int tried = 0;
    for (const QString& name : backupMediaNames(remote.path())) {
        const Result<QByteArray> bytes = readRegularFile(remote.filePath(name));
        if (!bytes)
            continue;
        if (openBackupData(*bytes, key))
            return true;
        // Only files that were read and failed to open count towards the three; unreadable ones
        // are passed over. The set has no fixed order, so which files are tried can differ between
        // runs.
        if (++tried == 3)
            break;
    }
    return false;
}

// Errors come only from a linked backup folder or from creating the media folder. A media file
// that can't be fetched, read or opened is skipped so that the others still come back, and success
// therefore does not mean that all were restored.
Status restoreBackupMedia(const QString& folder, const QString& mediaFolder, const QByteArray& key,
                          SecureStore* secureStore, const CloudWait& wait)
{
    const QDir remote(QDir(folder).filePath(kMediaFolderName));
    for (const QString& path : {folder, remote.path()}) {
        if (Status linked = refuseLinkedFolder(path); !linked)
            return linked;
    }
    if (Status made = createFolder(mediaFolder); !made)
        return made;
    const QDir local(mediaFolder);
    for (const QString& name : backupMediaNames(remote.path())) {
        const QString target = local.filePath(name);
        // Even a dangling link or a folder under this name counts as existing. Testing before the
        // wait also avoids waiting for a download that would not be used.
        if (exists(target))
            continue; // a local file is never replaced
        const QString source = remote.filePath(name);
        // The attempts start anew for each name, so several placeholders can add up to several
        // times the full wait.
        if (!waitForCloudDownload(source, wait))
            continue;
        const Result<QByteArray> bytes = readRegularFile(source);
        if (!bytes)
            continue;
        const Result<QByteArray> opened = openBackupData(*bytes, key);
        if (!opened)
            continue;
        // These files are stored encrypted, so they go back sealed with the history's store and
        // readable by the owner only; without a store they are skipped rather than written in
        // plain form. Other media are written decrypted.
        if (name.startsWith(QLatin1String("flavors_"))) {
            if (!secureStore)
                continue;
            const Result<QByteArray> resealed = secureStore->encrypt(*opened);
            if (!resealed)
                continue;
            writeFileAtomically(target, *resealed, 0600);
        } else {
            writeFileAtomically(target, *opened, 0644);
        }
    }
    return {};
}

Status removeBackupFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // Tested before exists(), which follows links: a link with a missing target would otherwise
    // pass as a folder already gone.
    if (info.isSymLink())
        return fileError(ELOOP, QStringLiteral("“%1” is a link to another folder, which is left alone.")
                                    .arg(QDir::toNativeSeparators(folder)));
    // A missing folder counts as success, so removal can be repeated.
    if (!info.exists())
        return {};
    if (!info.isDir())
        return fileError(ENOTDIR, QStringLiteral("“%1” is not a folder.").arg(QDir::toNativeSeparators(folder)));
    // Links inside are removed as links; their targets stay.
    if (!QDir(folder).removeRecursively())
        return fileError(
            EACCES, QStringLiteral("Some files in “%1” could not be removed.").arg(QDir::toNativeSeparators(folder)));
    return {};
}

} // namespace pindra::BackupFiles
