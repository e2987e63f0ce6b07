#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWindow;

namespace pindra {

// What a save dialog asks: its title, the name it proposes, the folder it
// starts in (empty: the chooser's own choice) and the one kind of file it
// offers, by name and by patterns ("PNG image", "*.png").
struct SaveFileRequest {
    QString title;
    QString proposedName;
    QString folder;
    QString filterName;
    QStringList patterns;
    bool operator==(const SaveFileRequest&) const = default;
};

// The desktop's dialog for choosing where a file is saved. Main thread.
class FileChooser {
public:
    // The chosen local path, or none when the user cancelled.
    using Answer = std::function<void(std::optional<QString> path)>;

    virtual ~FileChooser() = default;

    // Shows the dialog over `parent` (may be null) and returns at once:
    // `answer` runs once, later, on the main thread.
    virtual void chooseSaveFile(const SaveFileRequest& request, QWindow* parent, Answer answer) = 0;
};

} // namespace pindra
