#pragma once

#include "platform/FileChooser.h"

#include <QPointer>
#include <QWidget>

namespace pindra {

// Qt's own save dialog, for a session where no desktop portal answers: it
// opens beside `owner`'s window, which stays usable meanwhile, and answers
// once, also when it goes with its window unanswered.
class QtFileDialogChooser final : public FileChooser {
public:
    explicit QtFileDialogChooser(QWidget* owner = nullptr);

    void chooseSaveFile(const SaveFileRequest& request, QWindow* parent, Answer answer) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace pindra
