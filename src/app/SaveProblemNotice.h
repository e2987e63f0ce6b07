#pragma once

#include "core/ClipboardManager.h"

#include <QDBusConnection>
#include <QString>

namespace pindra {

// What the user is told when clips cannot be saved: what is wrong and what
// to do. Empty for none.
QString saveProblemText(ClipboardManager::SaveProblem problem);

// Tells the user through the desktop's notifications each time the history
// or the boards cannot be saved, or can again.
void tellSaveProblems(ClipboardManager& manager, QDBusConnection bus);

} // namespace pindra
