/*
 * Turns changes of the manager's save problem into notices: a handler connected by
 * tellSaveProblems compares the new state with the last one told, withdraws an outdated notice and
 * shows the next.
 */
#include "app/SaveProblemNotice.h"

#include <memory>

namespace pindra {

QString saveProblemText(ClipboardManager::SaveProblem problem)
{
    switch (problem) {
    case ClipboardManager::SaveProblem::none:
        break;
    case ClipboardManager::SaveProblem::diskFull:
        return QStringLiteral("Pindra can't save your clips: the disk is full. Free some space; Pindra keeps trying "
                              "and saves them once there is room.");
    case ClipboardManager::SaveProblem::keyLocked:
        return QStringLiteral("Pindra can't save your clips: the keyring is locked. Unlock it; Pindra keeps trying "
                              "and saves them once it can.");
    case ClipboardManager::SaveProblem::other:
        return QStringLiteral("Pindra can't save your clips: the data folder cannot be written. Pindra keeps "
                              "trying; the log says why.");
    }
    return {};
}

void tellSaveProblems(ClipboardManager& manager, NoticePresenter presenter)
{
    using Problem = ClipboardManager::SaveProblem;
    // Shared with the handler, which outlives this call; starting at none means that a first
    // signal reporting none shows nothing.
    auto told = std::make_shared<Problem>(Problem::none);
    QObject::connect(&manager, &ClipboardManager::saveProblemChanged, &manager, [&manager, presenter, told] {
        const Problem problem = manager.saveProblem();
        const Problem before = std::exchange(*told, problem);
        if (problem == before)
            return;
        // From diskFull to keyLocked the old notice goes before the new one comes; from none to
        // diskFull there is nothing to withdraw.
        if (before != Problem::none && presenter.withdraw)
            presenter.withdraw();
        if (!presenter.show)
            return;
        if (problem == Problem::none)
            presenter.show(QStringLiteral("Pindra saved your clips again."), false);
        else
            presenter.show(saveProblemText(problem), true);
    });
}

} // namespace pindra
