/*
 * Reads the text stored with an image clip, treating whitespace alone the same as no text at all.
 */
#include "panels/RecognizedText.h"

namespace pindra {

std::optional<QString> recognizedTextToCopy(const ClipboardItem& item)
{
    if (item.type != ClipboardType::image || !item.extras->extractedText)
        return std::nullopt;
    const QString text = item.extras->extractedText->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace pindra
