#pragma once

#include "core/ClipboardItem.h"
#include "paste/AppRules.h"

#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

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

    explicit ClipCopier(Dependencies deps);
    // Waits for conversions under way; their results are dropped.
    ~ClipCopier();

    // Counts a use of the clip and records the clipboard's new change count.
    // `done` runs once the clip is on the clipboard: at once, or, for
    // Markdown from kept formatting, after the conversion on a worker (HTML
    // can take a while to read), back on the main thread.
    void copy(const ClipboardItem& item, PasteFormat format, std::function<void()> done = {});

    // Blocks until the conversions started so far have finished; their
    // results still arrive through the event loop.
    void waitForConversions();

    ClipboardManager& history() const { return m_deps.history; }

private:
    void finishCopy(const ClipboardItem& item, PasteFormat format, const std::optional<QString>& markdown);

    Dependencies m_deps;
    QThreadPool m_converter;
    // Gone with this copier; a conversion that ends later writes nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pindra
