/*
 * Carries out a copy in two steps: copy() decides whether a Markdown conversion is needed, and
 * finishCopy() writes the result. A conversion runs on a pool of one thread and comes back as a
 * queued call on the application object's thread, guarded by m_alive; other copies finish before
 * copy() returns.
 */
#include "paste/ClipCopier.h"

#include "core/ClipboardManager.h"
#include "paste/ClipFormatting.h"
#include "paste/Markdown.h"
#include "platform/Pasteboard.h"
#include "platform/Sounds.h"

#include <QCoreApplication>

namespace pindra {

namespace {

bool mayHaveMarkdown(const ClipboardItem& item)
{
    return item.hasRichText
           && (item.type == ClipboardType::text || item.type == ClipboardType::code
               || item.type == ClipboardType::link);
}

} // namespace

ClipCopier::ClipCopier(Dependencies deps)
    : m_deps(deps)
{
    // With one thread, conversions run one after another and their results are queued in the order
    // of the copy() calls.
    m_converter.setMaxThreadCount(1);
}

ClipCopier::~ClipCopier()
{
    // Reset before the wait, so that results already queued, or queued during it, find the copier
    // gone.
    m_alive.reset();
    m_converter.waitForDone();
}

void ClipCopier::waitForConversions()
{
    m_converter.waitForDone();
}

void ClipCopier::copy(const ClipboardItem& item, PasteFormat format, std::function<void()> done)
{
    ClipboardManager& history = m_deps.history;
    if (format == PasteFormat::markdown && mayHaveMarkdown(item)) {
        std::optional<ClipFlavors> flavors = loadClipFormatting(item.id, history.mediaURL(), m_deps.secureStore);
        if (flavors) {
            m_converter.start([this, alive = std::weak_ptr<bool>(m_alive), item, format, flavors = std::move(*flavors),
                               done = std::move(done)] {
                const std::optional<QString> markdown = markdownFromFlavors(flavors);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [this, alive, item, format, markdown, done] {
                        // Tested before `this` is used, as the event can arrive after the
                        // destructor has run.
                        if (alive.expired())
                            return;
                        finishCopy(item, format, markdown);
                        if (done)
                            done();
                    },
                    Qt::QueuedConnection);
            });
            return;
        }
    }
    finishCopy(item, format, std::nullopt);
    if (done)
        done();
}

void ClipCopier::finishCopy(const ClipboardItem& item, PasteFormat format, const std::optional<QString>& markdown)
{
    ClipboardManager& history = m_deps.history;
    if (markdown) {
        history.recordUse(item.id);
        m_deps.pasteboard.clearContents();
        m_deps.pasteboard.writeString(*markdown);
        if (m_deps.sounds && SoundManager::isEnabled(m_deps.preferences))
            m_deps.sounds->play(QStringLiteral("Pop"));
        // Read after the write, so the recorded count covers both the clearing and the new string.
        history.setLastChangeCount(m_deps.pasteboard.changeCount());
        return;
    }
    // Markdown that could not be made also lands here and is copied as plain text.
    history.copyToPasteboard(item, format != PasteFormat::keepFormatting);
}

} // namespace pindra
