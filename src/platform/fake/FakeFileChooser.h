#pragma once

#include "platform/FileChooser.h"

#include <QList>
#include <QTimer>

namespace pindra {

// Records what each save dialog asked and answers with `choice` (none: the
// user cancelled) once the event loop runs, as a desktop's dialog does.
class FakeFileChooser final : public FileChooser {
public:
    void chooseSaveFile(const SaveFileRequest& request, QWindow*, Answer answer) override
    {
        requests << request;
        QTimer::singleShot(0, [answer = std::move(answer), chosen = choice] { answer(chosen); });
    }

    std::optional<QString> choice;
    QList<SaveFileRequest> requests;
};

} // namespace pindra
