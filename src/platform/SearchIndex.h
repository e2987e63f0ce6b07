#pragma once

#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pindra {

// What one indexed item says about itself; unset fields are left out.
struct SearchableItemAttributes {
    // Uniform type identifier of the content the item stands for.
    QString contentType = QStringLiteral("public.content");
    std::optional<QString> title;
    std::optional<QString> contentDescription;
    std::optional<QString> textContent;
    std::optional<QUrl> url;
    std::optional<QUrl> thumbnailURL;
    QStringList keywords;

    bool operator==(const SearchableItemAttributes&) const = default;
};

struct SearchableItem {
    QString uniqueIdentifier;
    QString domainIdentifier;
    SearchableItemAttributes attributes;

    bool operator==(const SearchableItem&) const = default;
};

// The desktop search index of the application's items. Requests are issued
// on the main thread and not awaited: each completion is called once, later,
// with the error when the request failed.
class SearchIndex {
public:
    using Completion = std::function<void(std::optional<Error>)>;

    virtual ~SearchIndex() = default;

    // An item whose identifier is already indexed replaces the old entry.
    virtual void indexSearchableItems(const QList<SearchableItem>& items, Completion done) = 0;
    virtual void deleteSearchableItems(const QStringList& identifiers, Completion done) = 0;
    virtual void deleteSearchableItemsInDomains(const QStringList& domains, Completion done) = 0;
    // Every item of the application, whatever its domain.
    virtual void deleteAllSearchableItems(Completion done) = 0;
};

} // namespace pindra
