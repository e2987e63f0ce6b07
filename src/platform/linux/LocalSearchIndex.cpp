/*
 * Keeps searchable items in a map sorted by identifier and answers index, delete and clear
 * requests on it. Each request first passes admit(), which ends it early while a failure is set,
 * then changes the map, and last hands its completion to complete(), which queues it on this
 * object's event loop.
 */
#include "platform/linux/LocalSearchIndex.h"

#include <QSet>

namespace pindra {

LocalSearchIndex::LocalSearchIndex(QObject* parent)
    : QObject(parent)
{
}

std::optional<SearchableItem> LocalSearchIndex::item(const QString& identifier) const
{
    const auto found = m_items.constFind(identifier);
    if (found == m_items.cend())
        return std::nullopt;
    return *found;
}

void LocalSearchIndex::indexSearchableItems(const QList<SearchableItem>& items, Completion done)
{
    if (!admit(done))
        return;
    // An item whose identifier is already present replaces the old one; with the same identifier
    // twice in a list, the later entry wins.
    for (const SearchableItem& item : items)
        m_items.insert(item.uniqueIdentifier, item);
    complete(std::move(done), std::nullopt);
}

void LocalSearchIndex::deleteSearchableItems(const QStringList& identifiers, Completion done)
{
    if (!admit(done))
        return;
    // Identifiers that are not in the map are passed over, and the request still succeeds.
    for (const QString& identifier : identifiers)
        m_items.remove(identifier);
    complete(std::move(done), std::nullopt);
}

void LocalSearchIndex::deleteSearchableItemsInDomains(const QStringList& domains, Completion done)
{
    if (!admit(done))
        return;
    // A set, so that each stored item costs one hash lookup however many domains are named.
    const QSet<QString> chosen(domains.cbegin(), domains.cend());
    m_items.removeIf([&](const auto& entry) { return chosen.contains(entry.value().domainIdentifier); });
    complete(std::move(done), std::nullopt);
}

void LocalSearchIndex::deleteAllSearchableItems(Completion done)
{
    if (!admit(done))
        return;
    m_items.clear();
    complete(std::move(done), std::nullopt);
}

bool LocalSearchIndex::admit(const Completion& done)
{
    if (!m_failure)
        return true;
    // The failure is reported here, so a caller that gets false must return without completing
    // again.
    complete(done, m_failure);
    return false;
}

void LocalSearchIndex::complete(Completion done, std::optional<Error> error)
{
    // A request may come without a completion; calling an empty std::function would throw.
    if (!done)
        return;
    // Answered later, as a system index would, so no caller comes to rely on
    // an answer within the request.
    QMetaObject::invokeMethod(
        this, [done = std::move(done), error = std::move(error)] { done(error); }, Qt::QueuedConnection);
}

} // namespace pindra
