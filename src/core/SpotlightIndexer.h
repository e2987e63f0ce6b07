#pragma once

#include "core/ClipboardItem.h"
#include "core/HistoryServices.h"
#include "platform/SearchIndex.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace pindra {

class ClipboardManager;
class PrivacySettings;

// Keeps one search index entry per clip that may be shown outside the
// application. Main thread only; requests are not awaited, and their
// failures are only logged.
class SpotlightIndexer final : public QObject, public ClipSearchIndexing {
    Q_OBJECT
public:
    static constexpr auto kDomainIdentifier = "com.pindra.history";

    // Follows the Spotlight switches of `privacy`: changing either drops
    // every entry and, with indexing on, indexes the history again.
    SpotlightIndexer(SearchIndex& index, PrivacySettings& privacy, QObject* parent = nullptr);
    ~SpotlightIndexer() override;

    // The history store whose boards tell locked clips, whose media folder
    // holds the image files and whose clips a rebuild indexes. Held weakly:
    // once it is gone, rebuilds and refreshes index nothing.
    void setHistoryStore(ClipboardManager* store);

    // Indexing on, the clip not in the trash, not on a locked board (open or
    // not), and not a sensitive clip while those are excluded.
    bool shouldIndexInSpotlight(const ClipboardItem& item) const;
    bool isInLockedBoard(const ClipboardItem& item) const;
    // The entry of a clip; `imageFile` is the path of an image clip's file.
    static SearchableItem searchableItem(const ClipboardItem& item, const std::optional<QString>& imageFile);

    // Adds or replaces the clip's entry, or removes it when the clip may
    // not be indexed.
    void indexInSpotlight(const ClipboardItem& item);
    void removeClipFromSpotlight(const QUuid& id);
    // Indexes the clips that may be indexed; the others are left alone.
    void reindexAllInSpotlight(const QList<ClipboardItem>& items);
    // Drops every entry of the application, then indexes the store's history.
    void rebuildSpotlightIndex();
    // Drops every entry and indexes nothing.
    void clearSpotlightIndex();

    // ClipSearchIndexing. A rebuild indexes the store's clips as they are
    // once the index is cleared; without a store, the clips given here.
    void rebuildIndex(const QList<ClipboardItem>& items) override;
    void indexClip(const ClipboardItem& item) override { indexInSpotlight(item); }
    void removeClip(const ClipboardItem& item) override;
    void deleteAllItems(std::function<void(std::optional<Error>)> done) override;

private:
    void rebuild(std::optional<QList<ClipboardItem>> fallback);
    void refresh();
    std::optional<QString> imageFilePath(const ClipboardItem& item) const;

    SearchIndex& m_index;
    PrivacySettings& m_privacy;
    QPointer<ClipboardManager> m_store;
    bool m_hasStore = false;
};

} // namespace pindra
