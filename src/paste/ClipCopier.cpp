#include "paste/ClipCopier.h"

#include "core/ClipboardManager.h"
#include "paste/ClipFormatting.h"
#include "paste/Markdown.h"
#include "platform/Pasteboard.h"
#include "platform/Sounds.h"

namespace pindra {

namespace {

bool mayHaveMarkdown(const ClipboardItem& item)
{
    return item.hasRichText
        && (item.type == ClipboardType::text || item.type == ClipboardType::code || item.type == ClipboardType::link);
}

} // namespace

void ClipCopier::copy(const ClipboardItem& item, PasteFormat format)
{
    ClipboardManager& history = m_deps.history;
    if (format == PasteFormat::markdown && mayHaveMarkdown(item)) {
        const std::optional<ClipFlavors> flavors =
            loadClipFormatting(item.id, history.mediaURL(), m_deps.secureStore);
        if (const std::optional<QString> markdown = flavors ? markdownFromFlavors(*flavors) : std::nullopt) {
            history.recordUse(item.id);
            m_deps.pasteboard.clearContents();
            m_deps.pasteboard.writeString(*markdown);
            if (m_deps.sounds && SoundManager::isEnabled(m_deps.preferences))
                m_deps.sounds->play(QStringLiteral("Pop"));
            history.setLastChangeCount(m_deps.pasteboard.changeCount());
            return;
        }
    }
    history.copyToPasteboard(item, format != PasteFormat::keepFormatting);
}

} // namespace pindra
