#pragma once

#include "core/ClipboardItem.h"
#include "paste/AppRules.h"

namespace pindra {

class ClipboardManager;
class Pasteboard;
class Preferences;
class SecureStore;
class Sounds;

// Writes a clip to the clipboard in a paste format: Markdown converted from
// its kept formatting where it has some, else through the history's own copy
// (plain text unless the formatting is to be kept).
class ClipCopier {
public:
    struct Dependencies {
        ClipboardManager& history;
        Pasteboard& pasteboard; // the history's own clipboard
        Preferences& preferences;
        SecureStore& secureStore;
        Sounds* sounds = nullptr;
    };

    explicit ClipCopier(Dependencies deps) : m_deps(deps) {}

    // Counts a use of the clip and records the clipboard's new change count.
    void copy(const ClipboardItem& item, PasteFormat format);

    ClipboardManager& history() const { return m_deps.history; }

private:
    Dependencies m_deps;
};

} // namespace pindra
