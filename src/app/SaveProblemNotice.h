#pragma once

#include "app/NoticePresenter.h"
#include "core/ClipboardManager.h"

#include <QString>

namespace pindra {

// What the user is told when clips cannot be saved: what is wrong and what
// to do. Empty for none.
QString saveProblemText(ClipboardManager::SaveProblem problem);

// Tells the user each time the history or the boards cannot be saved, in a
// notice that stays until read or until a save succeeds again, which
// withdraws it and says so briefly.
void tellSaveProblems(ClipboardManager& manager, NoticePresenter presenter);

} // namespace pindra
