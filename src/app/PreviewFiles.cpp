/*
 * Writes clip data into uniquely named files in a private folder and empties that folder again.
 * Writing and purging both ask previewScratchFolder for the place, which picks the base on each
 * call: the runtime folder, or a temporary one whose name m_fallbackFolder remembers. A folder or
 * file that cannot be made is logged and comes back as an empty optional, so callers must test the
 * result.
 */
#include "app/PreviewFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdlib>

namespace pindra {

PreviewFiles::PreviewFiles(AppPaths::EnvironmentReader environment)
    : m_environment(environment)
    , m_paths(std::move(environment))
{
}

std::optional<QString> PreviewFiles::previewScratchFolder()
{
    const auto failed = [](const Error& error) -> std::optional<QString> {
        logError(QStringLiteral("Could not create preview scratch directory"), error);
        return std::nullopt;
    };

    QString base;
    const std::optional<QString> runtime = m_environment(QStringLiteral("XDG_RUNTIME_DIR"));
    // An unset or relative value, such as "run/user", takes the fallback branch.
    if (runtime && QDir::isAbsolutePath(*runtime)) {
        const Result<QString> private_ = m_paths.runtimeDir();
        if (!private_)
            return failed(private_.error());
        base = *private_;
    } else {
        if (m_fallbackFolder.isEmpty()) {
            // mkdtemp overwrites the six X in place, so it needs a writable buffer in the file
            // system's encoding; it creates the folder with mode 0700.
            QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/pindra-XXXXXX"));
            if (!::mkdtemp(pattern.data()))
                return failed(Error{QString::fromLatin1(kFileErrorDomain), errno,
                                    QStringLiteral("Cannot make a private folder: %1").arg(qt_error_string(errno))});
            // Kept for later calls; without it each call would make another folder and
            // purgePreviewFiles would miss the earlier files.
            m_fallbackFolder = QFile::decodeName(pattern);
        }
        base = m_fallbackFolder;
    }
    const QString folder = base + QStringLiteral("/com.pindra.previews");
    if (Status made = ensurePrivateFolder(folder); !made)
        return failed(made.error());
    return folder;
}

std::optional<QString> PreviewFiles::writePreviewFile(const QByteArray& data, const QString& fileExtension)
{
    // The extension is the caller's, often from a clip: it must stay a suffix.
    if (fileExtension.contains(u'/') || fileExtension.contains(QChar(0))) {
        logError(QStringLiteral("Could not write preview file"),
                 QStringLiteral("the extension \"%1\" is not a file name suffix").arg(fileExtension));
        return std::nullopt;
    }
    const std::optional<QString> folder = previewScratchFolder();
    if (!folder)
        return std::nullopt;
    // A fresh UUID per call keeps two previews of the same clip apart; "png" gives a name ending
    // in ".png".
    const QString path = *folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.'
                         + fileExtension;
    if (Status written = writeFileAtomically(path, data, 0600); !written) {
        logError(QStringLiteral("Could not write preview file"), written.error());
        return std::nullopt;
    }
    return path;
}

void PreviewFiles::purgePreviewFiles()
{
    const std::optional<QString> folder = previewScratchFolder();
    if (!folder)
        return;
    // System is needed to list links whose target is gone, Hidden to list dot files.
    QDirIterator entries(*folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // Links are removed themselves, never what they point to.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

} // namespace pindra
