#include "app/SaveProblemNotice.h"

#include "platform/Log.h"
#include "platform/linux/DesktopNotification.h"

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

void tellSaveProblems(ClipboardManager& manager, QDBusConnection bus)
{
    auto told = std::make_shared<ClipboardManager::SaveProblem>(ClipboardManager::SaveProblem::none);
    QObject::connect(&manager, &ClipboardManager::saveProblemChanged, &manager, [&manager, bus, told] {
        const ClipboardManager::SaveProblem problem = manager.saveProblem();
        const ClipboardManager::SaveProblem before = std::exchange(*told, problem);
        QString text = saveProblemText(problem);
        if (problem == ClipboardManager::SaveProblem::none && before != ClipboardManager::SaveProblem::none)
            text = QStringLiteral("Pindra saved your clips again.");
        if (text.isEmpty())
            return;
        notifyDesktop(bus, text, [text] { logError(QStringLiteral("No notification server took: %1").arg(text)); });
    });
}

} // namespace pindra
