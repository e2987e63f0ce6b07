/*
 * Compares the clips of each call with the texts kept from earlier calls and gives back only the
 * differences. follow() stamps each searchable clip with the number of the current round, lets
 * unchanged() and take() compare and replace the kept texts, and reports entries with an older
 * stamp as removed. The kept state moves on at once, so a caller that drops the returned changes
 * must call clear() to have them handed over again.
 */
#include "core/SemanticIndexFeed.h"

#include "core/ClipClassification.h"

#include <algorithm>

namespace pindra {

namespace {

// take() stores the fields and unchanged() compares them by position, so both rely on this order.
std::array<const OptionalText*, 5> extraFields(const ClipboardItem& item)
{
    return {&item.extras->title, &item.extras->linkTitle, &item.extras->linkDescription, &item.extras->extractedText,
            &item.extras->barcodePayload};
}

bool hasExtras(const ClipboardItem& item)
{
    const auto fields = extraFields(item);
    return !item.tags.isEmpty() || std::any_of(fields.begin(), fields.end(), [](const auto* f) { return bool(*f); });
}

// Equal texts; texts sharing their characters are equal without reading them.
bool sameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool sameText(const ClipText& a, const ClipText& b)
{
    // The same bytes are the same text only if they are also read in the same encoding.
    return (a.storedBytes().constData() == b.storedBytes().constData() && a.storedSize() == b.storedSize()
            && a.isUtf16() == b.isUtf16())
           || a == b;
}

} // namespace

bool SemanticIndexFeed::unchanged(const Handed& handed, const ClipboardItem& item)
{
    if (!sameText(handed.content, item.content))
        return false;
    // No kept extras means the clip had none, so having some now is a change.
    if (!handed.extras)
        return !hasExtras(item);
    const Extras& extras = *handed.extras;
    const auto fields = extraFields(item);
    for (size_t i = 0; i < fields.size(); ++i) {
        const OptionalText& was = extras.fields[i];
        const OptionalText& is = *fields[i];
        if (bool(was) != bool(is) || (was && !sameText(*was, *is)))
            return false;
    }
    // Equal counts make the index below valid. Tags are compared in order, so reordering them
    // counts as a change.
    if (extras.tags.size() != item.tags.size())
        return false;
    for (qsizetype i = 0; i < item.tags.size(); ++i) {
        if (!sameText(extras.tags[i], item.tags[i].name))
            return false;
    }
    return true;
}

void SemanticIndexFeed::take(Handed& handed, const ClipboardItem& item)
{
    handed.content = item.content;
    // Clips with content alone keep a null pointer, which also drops extras they had before.
    if (!hasExtras(item)) {
        handed.extras.reset();
        return;
    }
    auto extras = std::make_shared<Extras>();
    const auto fields = extraFields(item);
    for (size_t i = 0; i < fields.size(); ++i)
        extras->fields[i] = *fields[i];
    for (const ClipTag& tag : item.tags)
        extras->tags.append(tag.name);
    handed.extras = std::move(extras);
}

SemanticIndexFeed::Changes SemanticIndexFeed::follow(const QList<ClipboardItem>& items)
{
    // Raised before use, so the 0 of a new entry never equals the current round.
    ++m_round;
    Changes changes;
    qsizetype seen = 0;
    // A skipped clip is not stamped, so one handed over earlier and trashed since is reported as
    // removed below.
    for (const ClipboardItem& item : items) {
        // Images have no text of their own and trashed clips are not searched.
        if (item.isDeleted || item.type == ClipboardType::image)
            continue;
        auto handed = m_handed.find(item.id);
        const bool fresh = handed == m_handed.end();
        if (fresh)
            handed = m_handed.emplace(item.id);
        else if (handed->round == m_round)
            continue; // the same id twice: the first stands
        handed->round = m_round;
        ++seen;
        if (!fresh && unchanged(*handed, item))
            continue;
        take(*handed, item);
        changes.changed.append({item.id, semanticText(item)});
    }
    // `seen` counts distinct ids, all of them in m_handed, so equal numbers mean nothing is left
    // over. With 10 clips kept, one new and one trashed, 10 are seen of 11 and the sweep finds the
    // old one.
    if (seen < m_handed.size()) {
        for (auto handed = m_handed.begin(); handed != m_handed.end();) {
            if (handed->round == m_round) {
                ++handed;
                continue;
            }
            changes.removed.append(handed.key());
            handed = m_handed.erase(handed);
        }
    }
    return changes;
}

} // namespace pindra
