#pragma once

#include "core/ClipboardItem.h"

#include <QList>
#include <QString>

namespace pindra::bench {

// Visits the texts a search reads, without building lists.
template <typename Visit> bool anyText(const ClipboardItem& item, Visit&& visit)
{
    if (visit(item.content))
        return true;
    for (const OptionalText* field :
         {&item.extras->title, &item.extras->linkTitle, &item.extras->linkDescription, &item.extras->extractedText,
          &item.extras->barcodePayload, &item.sourceAppName, &item.language, &item.sourceTitle, &item.sourceURL}) {
        if (*field && visit(**field))
            return true;
    }
    for (const ClipTag& tag : item.tags) {
        if (visit(tag.name))
            return true;
    }
    return false;
}

// The floor searches are measured against: a case-folded substring scan
// of the same texts for two words. Returns the clips holding both.
inline int searchFloor(const QList<ClipboardItem>& items, const QString& first, const QString& second)
{
    int found = 0;
    for (const ClipboardItem& item : items) {
        auto contains = [&](const QString& word) {
            return anyText(item, [&](const QString& text) { return text.contains(word, Qt::CaseInsensitive); });
        };
        found += contains(first) && contains(second);
    }
    return found;
}

} // namespace pindra::bench
