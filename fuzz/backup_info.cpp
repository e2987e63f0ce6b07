// What a synced folder holds that anyone could have written: "info.json",
// the sealed envelope of "data.pindra" and the media files, and the names in
// "Media/". Each is refused or read, never crashes; a name taken as media is
// a plain file name.
#include "FuzzTarget.h"

#include "backup/BackupFiles.h"

PINDRA_FUZZ_TARGET(backup_info, data, size)
{
    pindra::fuzz::ensureApplication();
    using namespace pindra::BackupFiles;
    const QByteArray input = pindra::fuzz::bytes(data, size);

    if (const auto info = decodeInfo(input); info.ok()) {
        const auto again = decodeInfo(encodeInfo(*info));
        if (!again.ok() || again->version != info->version || again->salt != info->salt) {
            fprintf(stderr, "a decoded info.json does not survive a save\n");
            abort();
        }
    }

    static const QByteArray key(kKeySize, '\x2a');
    if (const auto opened = openBackupData(input, key); opened.ok()) {
        const auto sealed = sealBackupData(*opened, key);
        const auto reopened = sealed.ok() ? openBackupData(*sealed, key) : pindra::Result<QByteArray>(sealed.error());
        if (!reopened.ok() || *reopened != *opened) {
            fprintf(stderr, "an opened envelope does not seal again\n");
            abort();
        }
    }

    const QString name = pindra::fuzz::text(data, size);
    if (const auto media = mediaNameOf(name)) {
        if (media->isEmpty() || media->contains(u'/') || *media == QLatin1String(".") || *media == QLatin1String("..")
            || media->contains(QChar(0))) {
            fprintf(stderr, "\"%s\" was taken as a media name\n", qPrintable(name));
            abort();
        }
    }
    return 0;
}
