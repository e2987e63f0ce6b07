/*
 * Builds the two notices shown after stored data could not be read, one for the settings file and
 * one for records in the stores. Both functions return nullptr when there is nothing to tell and
 * otherwise put the text together and pass it to ConfirmationDialog::ask. Only the records notice
 * hands over a working callback, because its count has to be cleared once it is read.
 */
#include "app/SettingsSetAsideNotice.h"

#include "core/StoredRecords.h"
#include "platform/linux/JsonPreferences.h"
#include "ui/ConfirmationDialog.h"

#include <QDir>
#include <QFileInfo>

namespace pindra {

ConfirmationDialog* tellIfSettingsSetAside(const JsonPreferences& preferences)
{
    if (!preferences.startedUnreadable())
        return nullptr;
    const QFileInfo settings(preferences.path());
    const QString folder = QDir::toNativeSeparators(settings.absolutePath());
    const std::optional<QString>& kept = preferences.keptAsidePath();
    // Both values go in through one arg call, so a %2 inside a file name is not taken for a
    // placeholder.
    const QString where
        = kept ? QStringLiteral("It was kept as \u201C%1\u201D in %2.").arg(QFileInfo(*kept).fileName(), folder)
               : QStringLiteral("It stays as \u201C%1\u201D in %2 until a setting is changed; then it is "
                                "kept beside the new file.")
                     .arg(settings.fileName(), folder);
    // The design's notice, as every other question and notice of Pindra.
    return ConfirmationDialog::ask(
        nullptr,
        ConfirmationQuestion::notice(QStringLiteral("Pindra could not read its settings file, so every setting is back "
                                                    "at its default. Your clips are all kept."),
                                     where)
            .inWindow(QStringLiteral("Pindra")),
        {});
}

ConfirmationDialog* tellIfRecordsSetAside(SecureStore& store, const QStringList& storePaths)
{
    // Summed over the stores: 2 in one and 1 in another give a single notice about 3.
    qsizetype count = 0;
    for (const QString& path : storePaths)
        count += RecordSetAside::untold(store, path);
    if (count == 0 || storePaths.isEmpty())
        return nullptr;
    // Only the first store's folder is named, so the paths are expected to share one.
    const QString folder = QDir::toNativeSeparators(QFileInfo(storePaths.first()).absolutePath());
    const QString title = count == 1
                              ? QStringLiteral(
                                  "Pindra could not fully read 1 stored record, so it was repaired or left out. "
                                  "Everything else is kept.")
                              : QStringLiteral(
                                    "Pindra could not fully read %1 stored records, so they were repaired or left "
                                    "out. Everything else is kept.")
                                    .arg(count);
    const QString where = QStringLiteral("Each is kept as it was in the files ending in \u201C.set-aside-records\u201D "
                                         "in %1.")
                              .arg(folder);
    // The callback runs after this function has returned: it has its own copy of the paths but
    // holds the store by reference, so the store must outlive the dialog.
    return ConfirmationDialog::ask(nullptr,
                                   ConfirmationQuestion::notice(title, where).inWindow(QStringLiteral("Pindra")),
                                   [&store, storePaths](bool) {
                                       for (const QString& path : storePaths)
                                           RecordSetAside::markTold(store, path);
                                   });
}

} // namespace pindra
