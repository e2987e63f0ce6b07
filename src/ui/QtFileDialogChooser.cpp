/*
 * Asks for a save path with a file dialog that does not block the caller. The dialog is filled
 * from the request, shown and left to delete itself when closed. Both signals that can mark its
 * end share one holder of the answer, and the first to arrive empties it.
 */
#include "ui/QtFileDialogChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>

#include <memory>
#include <utility>

namespace pindra {

QtFileDialogChooser::QtFileDialogChooser(QWidget* owner)
    : m_owner(owner)
{
}

void QtFileDialogChooser::chooseSaveFile(const SaveFileRequest& request, QWindow* parent, Answer answer)
{
    // Over the widget whose window asked, else the owner's.
    QWidget* over = m_owner;
    if (parent) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() == parent)
                over = window;
        }
    }
    auto* dialog = new QFileDialog(over, request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.patterns.isEmpty()) {
        const QString patterns = request.patterns.join(u' ');
        // Patterns *.png and *.jpg named Images become "Images (*.png *.jpg)".
        dialog->setNameFilter(
            request.filterName.isEmpty() ? patterns : request.filterName + QStringLiteral(" (") + patterns + u')');
        // "*.png" gives the suffix png, added to a name typed without one.
        if (const QString& first = request.patterns.first(); first.startsWith(QStringLiteral("*.")))
            dialog->setDefaultSuffix(first.mid(2));
    }
    if (!request.folder.isEmpty() && QFileInfo(request.folder).isDir())
        dialog->setDirectory(request.folder);
    dialog->selectFile(request.proposedName);
    // The answer comes once, from the dialog's end whatever else it sent
    // before: the chosen file, or none when closed or gone with its window.
    auto kept = std::make_shared<Answer>(std::move(answer));
    const auto once = [kept](std::optional<QString> path) {
        // The holder is emptied before the call, so a signal raised while the answer runs finds
        // nothing left to give.
        if (const auto give = std::exchange(*kept, {}))
            give(std::move(path));
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, once](int result) {
        const QStringList chosen = dialog->selectedFiles();
        once(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.first()) : std::nullopt);
    });
    // Covers a dialog deleted unfinished, as with its parent widget. Only the QObject part is left
    // by then, so the lambda keeps off the dialog.
    QObject::connect(dialog, &QObject::destroyed, [once] { once(std::nullopt); });
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

} // namespace pindra
