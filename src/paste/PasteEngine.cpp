#include "paste/PasteEngine.h"

#include "paste/AppRuleStore.h"
#include "core/ClipboardManager.h"
#include "paste/ClipCopier.h"
#include "platform/KeyInjector.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"

#include <utility>

namespace pindra {

namespace {

PasteEngine* g_sharedEngine = nullptr;

QString noticeText(bool terminal)
{
    return terminal ? QStringLiteral("Press Ctrl+Shift+V to paste") : QStringLiteral("Press Ctrl+V to paste");
}

} // namespace

PasteEngine::PasteEngine(Dependencies deps)
    : m_deps(std::move(deps))
{
    m_deps.keys.setRefusedHandler([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            tellToPaste(m_lastTargetIsTerminal);
    });
}

PasteEngine* PasteEngine::shared()
{
    return g_sharedEngine;
}

void PasteEngine::setShared(PasteEngine* engine)
{
    g_sharedEngine = engine;
}

PasteFormat PasteEngine::formatFor(const std::optional<RunningApplication>& target) const
{
    if (!m_deps.rules || !target || !target->bundleIdentifier)
        return PasteFormat::keepFormatting;
    const std::optional<AppRule> rule = m_deps.rules->rule(target->bundleIdentifier);
    return rule && rule->format ? *rule->format : PasteFormat::keepFormatting;
}

void PasteEngine::activate(const std::optional<RunningApplication>& target, std::function<void()> then)
{
    // Known now that no key can go: where need be, the panel says which key
    // to press before it closes and gives the focus back.
    m_toldInPanel = !m_deps.keys.isAvailable() && m_deps.noticeInPanel
                    && m_deps.noticeInPanel(noticeText(isTerminalTarget(target)));
    if (m_deps.hideOwnWindows && !m_toldInPanel)
        m_deps.hideOwnWindows();
    if (target && m_deps.workspace)
        m_deps.workspace->activate(*target);
    m_deps.scheduler.schedule(kActivationDelay, std::move(then));
}

bool PasteEngine::isTerminalTarget(const std::optional<RunningApplication>& target) const
{
    std::optional<RunningApplication> receiver = target;
    if (!receiver && m_deps.workspace)
        receiver = m_deps.workspace->frontmostApplication();
    return receiver && m_deps.isTerminal && m_deps.isTerminal(*receiver);
}

bool PasteEngine::sendPasteKey(const std::optional<RunningApplication>& target)
{
    const bool terminal = isTerminalTarget(target);
    m_lastTargetIsTerminal = terminal;
    if (!m_deps.keys.isAvailable()) {
        tellToPaste(terminal);
        return false;
    }
    // Keys of an earlier paste still waiting for the desktop would paste
    // this clip again, or into whatever has the focus by then.
    m_deps.keys.dropWaiting();
    m_deps.keys.press(Qt::Key_V, terminal ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    return true;
}

void PasteEngine::tellToPaste(bool terminal)
{
    if (std::exchange(m_toldInPanel, false))
        return;
    if (m_deps.showNotice)
        m_deps.showNotice(noticeText(terminal));
}

void PasteEngine::pasteItem(const ClipboardItem& item, const std::optional<RunningApplication>& target, bool plainText)
{
    if (!m_deps.copier)
        return;
    const PasteFormat format = plainText ? PasteFormat::plainText : formatFor(target);
    // The key goes once the clip is on the clipboard and the target is in
    // front, whichever comes last.
    struct Waiting {
        int steps = 2;
        std::optional<RunningApplication> target;
    };
    auto waiting = std::make_shared<Waiting>(Waiting{2, target});
    const auto step = [this, alive = std::weak_ptr<bool>(m_alive), waiting] {
        if (!alive.expired() && --waiting->steps == 0)
            sendPasteKey(waiting->target);
    };
    m_deps.copier->copy(item, format, step);
    activate(target, step);
}

void PasteEngine::paste(const QList<ClipboardItem>& items, StackSeparator separator,
                        const std::optional<RunningApplication>& target)
{
    if (items.isEmpty() || m_isRunning || !m_deps.copier)
        return;
    // Without synthetic keys a stack cannot go on after its first clip:
    // that one is left on the clipboard for the user to paste. Nor while
    // keys wait for the desktop: the next clip would be on the clipboard
    // before the first one's key went out.
    if (items.size() == 1 || !m_deps.keys.isReady()) {
        pasteItem(items.first(), target, false);
        return;
    }
    m_isRunning = true;
    m_stack = Stack{items, separator, formatFor(target), target};
    activate(target, [this] { stackStep(0); });
}

void PasteEngine::stackStep(qsizetype index)
{
    if (index >= m_stack.items.size() || !m_deps.copier) {
        m_isRunning = false;
        m_stack = {};
        return;
    }
    m_deps.copier->copy(m_stack.items[index], m_stack.format, [this, alive = std::weak_ptr<bool>(m_alive), index] {
        if (alive.expired())
            return;
        if (!sendPasteKey(m_stack.target)) {
            m_isRunning = false;
            m_stack = {};
            return;
        }
        m_deps.scheduler.schedule(kAfterPasteDelay, [this, index] { pressStackSeparator(index); });
    });
}

void PasteEngine::pressStackSeparator(qsizetype index)
{
    if (index + 1 >= m_stack.items.size()) {
        stackStep(index + 1);
        return;
    }
    if (const std::optional<Qt::Key> key = separatorKey(m_stack.separator))
        m_deps.keys.press(*key);
    m_deps.scheduler.schedule(kAfterSeparatorDelay, [this, index] { stackStep(index + 1); });
}

void PasteEngine::writePlainText(const QString& text)
{
    m_deps.pasteboard.clearContents();
    m_deps.pasteboard.writeString(text);
    if (m_deps.sounds && SoundManager::isEnabled(m_deps.preferences))
        m_deps.sounds->play(QStringLiteral("Pop"));
    // So the history's poll does not take our own write for a new copy.
    if (m_deps.copier)
        m_deps.copier->history().setLastChangeCount(m_deps.pasteboard.changeCount());
}

void PasteEngine::pasteText(const QString& text, const std::optional<RunningApplication>& target, int caretOffset)
{
    writePlainText(text);
    activate(target, [this, target, caretOffset] { pasteThenMoveCaret(target, caretOffset); });
}

void PasteEngine::pasteThenMoveCaret(const std::optional<RunningApplication>& target, int caretOffset)
{
    if (!sendPasteKey(target) || caretOffset < 1)
        return;
    m_deps.scheduler.schedule(kCaretDelay, [this, caretOffset] {
        for (int i = 0; i < caretOffset; ++i)
            m_deps.keys.press(Qt::Key_Left);
    });
}

QString PasteEngine::mergedText(const QList<ClipboardItem>& items, MergeSeparator separator)
{
    QStringList texts;
    for (const ClipboardItem& item : items) {
        QString text;
        switch (item.type) {
        case ClipboardType::file:
            text = item.filePaths().join(QLatin1Char('\n'));
            break;
        case ClipboardType::image:
            text = item.extras->extractedText.value_or(QString());
            break;
        default:
            text = item.content;
            break;
        }
        text = text.trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    return joinTexts(texts, separator);
}

} // namespace pindra
