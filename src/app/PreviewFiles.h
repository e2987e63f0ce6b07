#pragma once

#include "platform/Paths.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pindra {

// Short-lived files written so another application can open a clip.
// They live in "com.pindra.previews" inside the private runtime folder
// ($XDG_RUNTIME_DIR/pindra), both folders mode 0700 and checked to be real
// folders of this user before use. Without $XDG_RUNTIME_DIR the folder is
// made with an unpredictable name in the temporary folder, once per run,
// never under a name another user could plant. Main thread only.
class PreviewFiles {
public:
    explicit PreviewFiles(AppPaths::EnvironmentReader environment = AppPaths::processEnvironment());

    // The folder, made when missing; none (logged) when it cannot be made or
    // is not safe to use.
    std::optional<QString> previewScratchFolder();
    // A new file "<UUID>.<extension>" with `data`, mode 0600; none (logged)
    // when it cannot be written or the extension would leave the folder.
    std::optional<QString> writePreviewFile(const QByteArray& data, const QString& fileExtension);
    // Removes everything in the folder, failures ignored.
    void purgePreviewFiles();

private:
    AppPaths::EnvironmentReader m_environment;
    AppPaths m_paths;
    // The folder made in the temporary folder when there is no runtime folder.
    QString m_fallbackFolder;
};

} // namespace pindra
