#pragma once

#include "platform/SearchIndex.h"

#include <QMap>
#include <QObject>

namespace pindra {

// The desktop offers no index that other programs search, so the items live
// here, in memory, for the life of the process. Changes apply when a request
// is made; completions are delivered later on the main thread, and dropped
// once the index is gone.
class LocalSearchIndex final : public QObject, public SearchIndex {
    Q_OBJECT
public:
    explicit LocalSearchIndex(QObject* parent = nullptr);

    void indexSearchableItems(const QList<SearchableItem>& items, Completion done) override;
    void deleteSearchableItems(const QStringList& identifiers, Completion done) override;
    void deleteSearchableItemsInDomains(const QStringList& domains, Completion done) override;
    void deleteAllSearchableItems(Completion done) override;

    // The indexed items, by identifier.
    QList<SearchableItem> items() const { return m_items.values(); }
    std::optional<SearchableItem> item(const QString& identifier) const;
    qsizetype count() const { return m_items.size(); }

    // While set, every request fails with this error and changes nothing.
    void setFailure(std::optional<Error> error) { m_failure = std::move(error); }

private:
    // True when the request may go ahead; otherwise its failure is reported.
    bool admit(const Completion& done);
    void complete(Completion done, std::optional<Error> error);

    QMap<QString, SearchableItem> m_items;
    std::optional<Error> m_failure;
};

} // namespace pindra
