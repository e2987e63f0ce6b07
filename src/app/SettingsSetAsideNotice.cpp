#include "app/SettingsSetAsideNotice.h"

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

} // namespace pindra
