#pragma once

#include "core/ClipboardItem.h"
#include "paste/AppRules.h"
#include "paste/Separators.h"
#include "platform/Workspace.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pindra {

class AppRuleStore;
class ClipCopier;
class KeyInjector;
class Pasteboard;
class Preferences;
class Scheduler;
class Sounds;

// Puts clips into the application the user works in: writes them to the
// clipboard in the format the target's rule asks for, brings the target to
// the front and sends the paste key. Main thread only; the pauses between
// keys run on the scheduler, so the interface stays live during a stack.
class PasteEngine {
public:
    struct Dependencies {
        // Writes clips; none without a history store: clips are not pasted.
        ClipCopier* copier;
        Pasteboard& pasteboard;
        Preferences& preferences;
        KeyInjector& keys;
        Scheduler& scheduler;
        Workspace* workspace = nullptr;
        // Paste formats by application; none: formatting is kept.
        const AppRuleStore* rules = nullptr;
        Sounds* sounds = nullptr;
        // Hides this application's windows before the target comes forward.
        std::function<void()> hideOwnWindows = {};
        // Terminal emulators paste with Ctrl+Shift+V.
        std::function<bool(const RunningApplication&)> isTerminal = {};
        // Shown when the desktop takes no synthetic keys: the clip stays on
        // the clipboard and the user presses the paste key.
        std::function<void(const QString& text)> showNotice = {};
        // Where a notice window of its own would take the keyboard from the
        // application the user pastes into (Wayland without a notification
        // server), the open panel says it instead and closes itself soon
        // after; false when it does not (no panel open, or not needed).
        std::function<bool(const QString& text)> noticeInPanel = {};
    };

    static constexpr double kActivationDelay = 0.15;
    static constexpr double kAfterPasteDelay = 0.25;
    static constexpr double kAfterSeparatorDelay = 0.08;
    static constexpr double kCaretDelay = 0.12;

    explicit PasteEngine(Dependencies deps);
    PasteEngine(const PasteEngine&) = delete;
    PasteEngine& operator=(const PasteEngine&) = delete;

    // The instance the application made; null before that and in tests.
    static PasteEngine* shared();
    static void setShared(PasteEngine* engine);

    // True while a stack of two or more clips is being pasted.
    bool isRunning() const { return m_isRunning; }

    // One clip, or several one after another with the separator key pressed
    // between them. Ignored while a stack is under way.
    void paste(const QList<ClipboardItem>& items, StackSeparator separator,
               const std::optional<RunningApplication>& target);
    // One clip, in plain text when asked, else in the target's format.
    void pasteItem(const ClipboardItem& item, const std::optional<RunningApplication>& target, bool plainText);
    // A text as plain text, then the caret `caretOffset` characters back.
    void pasteText(const QString& text, const std::optional<RunningApplication>& target, int caretOffset);

    // The clips' texts (paths of file clips, recognised text of images),
    // trimmed, blanks left out, joined.
    static QString mergedText(const QList<ClipboardItem>& items, MergeSeparator separator);

    // Hides this application, raises the target and runs `then` after the
    // activation delay.
    void activate(const std::optional<RunningApplication>& target, std::function<void()> then);

    // The paste format for the target: its rule's, else keepFormatting.
    PasteFormat formatFor(const std::optional<RunningApplication>& target) const;

private:
    struct Stack {
        QList<ClipboardItem> items;
        StackSeparator separator = StackSeparator::newLine;
        PasteFormat format = PasteFormat::keepFormatting;
        std::optional<RunningApplication> target;
    };

    // False when no key could be sent; the user was told to paste then.
    bool sendPasteKey(const std::optional<RunningApplication>& target);
    bool isTerminalTarget(const std::optional<RunningApplication>& target) const;
    void tellToPaste(bool terminal);
    void stackStep(qsizetype index);
    void pressStackSeparator(qsizetype index);
    void writePlainText(const QString& text);
    void pasteThenMoveCaret(const std::optional<RunningApplication>& target, int caretOffset);

    Dependencies m_deps;
    bool m_isRunning = false;
    Stack m_stack;
    // Whether the latest paste key went to a terminal, for a refusal that
    // comes after it.
    bool m_lastTargetIsTerminal = false;
    // The panel already told the user to paste this one.
    bool m_toldInPanel = false;
    // Gone with the engine; a copy that finishes later sends no key.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pindra
