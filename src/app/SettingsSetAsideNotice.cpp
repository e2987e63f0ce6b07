#include "app/SettingsSetAsideNotice.h"

#include "platform/linux/JsonPreferences.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace pindra {

QMessageBox* tellIfSettingsSetAside(const JsonPreferences& preferences)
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
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Pindra"),
                                QStringLiteral("Pindra could not read its settings file, so every setting is back at "
                                               "its default. Your clips are all kept."),
                                QMessageBox::Ok);
    box->setInformativeText(where);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

} // namespace pindra
