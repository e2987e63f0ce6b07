/*
 * Turns clips into search index entries and keeps the index in step with the history and the
 * privacy switches. Single changes go through indexInSpotlight, which adds or removes an entry
 * according to shouldIndexInSpotlight. Full rebuilds first clear the index and add entries only
 * from the completion callback, back on this object's thread. The store set by setHistoryStore
 * supplies boards, media folder and clips, so it should be set before clips on boards or with
 * images are indexed.
 */
#include "core/SpotlightIndexer.h"

#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "platform/Log.h"

#include <QDir>

namespace pindra {

namespace {

const QString kUnknownApp = QStringLiteral("Unknown App");

// Completion callbacks also run on success, with no error, and then nothing is logged.
void logFailure(const char* message, const std::optional<Error>& error)
{
    if (error)
        logError(QLatin1String(message), *error);
}

} // namespace

// Both references are kept, so the index and the settings must outlive this object.
SpotlightIndexer::SpotlightIndexer(SearchIndex& index, PrivacySettings& privacy, QObject* parent)
    : QObject(parent)
    , m_index(index)
    , m_privacy(privacy)
{
    connect(&m_privacy, &PrivacySettings::spotlightRefreshRequested, this, &SpotlightIndexer::refresh);
}

SpotlightIndexer::~SpotlightIndexer() = default;

void SpotlightIndexer::setHistoryStore(ClipboardManager* store)
{
    m_store = store;
    // Remembered apart from the weak pointer, which turns null when the store is destroyed. A
    // rebuild can thus tell a store that is gone, where it indexes nothing, from one that was
    // never set, where it uses the caller's clips.
    m_hasStore = store != nullptr;
}

// Without a store, or when the board id is not among its boards, the clip counts as not locked.
bool SpotlightIndexer::isInLockedBoard(const ClipboardItem& item) const
{
    if (!item.collectionID || !m_store)
        return false;
    for (const ClipboardCollection& board : m_store->collections()) {
        if (board.id == *item.collectionID)
            return board.isLocked;
    }
    return false;
}

bool SpotlightIndexer::shouldIndexInSpotlight(const ClipboardItem& item) const
{
    if (!m_privacy.spotlightIndexingEnabled() || item.isDeleted || isInLockedBoard(item))
        return false;
    return !(m_privacy.excludeSensitiveFromSpotlight() && item.isSensitive);
}

SearchableItem SpotlightIndexer::searchableItem(const ClipboardItem& item, const std::optional<QString>& imageFile)
{
    SearchableItem entry;
    entry.uniqueIdentifier = uuidText(item.id);
    entry.domainIdentifier = QLatin1String(kDomainIdentifier);
    SearchableItemAttributes& attributes = entry.attributes;
    const QString appName = item.sourceAppName.value_or(kUnknownApp);

    switch (item.type) {
    case ClipboardType::link: {
        attributes.title = item.extras->linkTitle.value_or(item.content);
        attributes.contentDescription = item.content;
        // Strict parsing rejects malformed addresses. The entry then goes without a URL, while
        // title and description still carry the text.
        const QUrl url(item.content, QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            attributes.url = url;
        break;
    }
    case ClipboardType::color:
        attributes.title = QStringLiteral("Color: ") + item.content;
        attributes.contentDescription = QStringLiteral("Hex Color Code");
        break;
    case ClipboardType::image:
        attributes.title = QStringLiteral("Image from ") + appName;
        // Recognized text goes into both fields; without it the image has a generic description
        // and no text content.
        if (item.extras->extractedText) {
            attributes.contentDescription = QStringLiteral("Text in image: ") + *item.extras->extractedText;
            attributes.textContent = *item.extras->extractedText;
        } else {
            attributes.contentDescription = QStringLiteral("Image copied to clipboard");
        }
        if (imageFile)
            attributes.thumbnailURL = QUrl::fromLocalFile(*imageFile);
        break;
    case ClipboardType::text:
    case ClipboardType::code:
    case ClipboardType::file:
        attributes.title = item.content;
        attributes.contentDescription = QStringLiteral("Copied from ") + appName;
        break;
    }

    // The placeholder application name stays out of the keywords; a clip without an application
    // contributes an empty string instead.
    attributes.keywords = {QStringLiteral("clipboard"), QStringLiteral("pindra"),
                           item.sourceAppName.value_or(QString()), rawValue(item.type)};
    return entry;
}

std::optional<QString> SpotlightIndexer::imageFilePath(const ClipboardItem& item) const
{
    const auto name = item.imageFileName();
    if (!name || !m_store)
        return std::nullopt;
    // Whether or not the file is there yet: the entry names where it goes.
    return QDir(m_store->mediaURL()).filePath(*name);
}

void SpotlightIndexer::indexInSpotlight(const ClipboardItem& item)
{
    if (!shouldIndexInSpotlight(item)) {
        // The clip may have been indexed earlier and since been trashed, moved to a locked board
        // or marked sensitive, so its old entry has to go.
        removeClipFromSpotlight(item.id);
        return;
    }
    // The callback captures nothing of this object, so it may run after the indexer is destroyed.
    m_index.indexSearchableItems({searchableItem(item, imageFilePath(item))},
                                 [](std::optional<Error> error) { logFailure("Spotlight indexing failed", error); });
}

void SpotlightIndexer::removeClipFromSpotlight(const QUuid& id)
{
    m_index.deleteSearchableItems({uuidText(id)},
                                  [](std::optional<Error> error) { logFailure("Spotlight deindexing failed", error); });
}

void SpotlightIndexer::reindexAllInSpotlight(const QList<ClipboardItem>& items)
{
    for (const ClipboardItem& item : items) {
        // indexInSpotlight tests this again, but would send a removal request for each refused
        // clip. Skipping them here avoids that.
        if (shouldIndexInSpotlight(item))
            indexInSpotlight(item);
    }
}

void SpotlightIndexer::rebuildSpotlightIndex()
{
    rebuild(std::nullopt);
}

// `fallback` is used only if no store was ever set; with neither, the index just ends up empty.
void SpotlightIndexer::rebuild(std::optional<QList<ClipboardItem>> fallback)
{
    // The callback can outlive this object, so it holds a weak pointer instead of `this`.
    QPointer<SpotlightIndexer> self(this);
    m_index.deleteAllSearchableItems([self, fallback = std::move(fallback)](std::optional<Error> error) {
        // A failed clear does not stop the rebuild; clips that may be indexed still get their
        // entries, though stale ones can remain.
        logFailure("Spotlight index clear failed before rebuild", error);
        if (!self)
            return;
        // The index may answer on a thread of its own; the clips live on
        // the main thread.
        QMetaObject::invokeMethod(
            self.data(),
            [self, fallback] {
                if (!self)
                    return;
                // The store is read now and not when the rebuild was requested, so clips added or
                // deleted while the clear was running are taken as they are.
                if (self->m_hasStore) {
                    if (self->m_store)
                        self->reindexAllInSpotlight(self->m_store->items());
                } else if (fallback) {
                    self->reindexAllInSpotlight(*fallback);
                }
            },
            Qt::QueuedConnection);
    });
}

void SpotlightIndexer::clearSpotlightIndex()
{
    m_index.deleteAllSearchableItems(
        [](std::optional<Error> error) { logFailure("Spotlight index clear failed", error); });
}

// With indexing switched off the entries are cleared, not merely left to age. Without a live store
// nothing happens, not even the clear.
void SpotlightIndexer::refresh()
{
    if (!m_store)
        return;
    if (m_privacy.spotlightIndexingEnabled())
        rebuildSpotlightIndex();
    else
        clearSpotlightIndex();
}

void SpotlightIndexer::rebuildIndex(const QList<ClipboardItem>& items)
{
    rebuild(items);
}

void SpotlightIndexer::removeClip(const ClipboardItem& item)
{
    removeClipFromSpotlight(item.id);
}

void SpotlightIndexer::deleteAllItems(std::function<void(std::optional<Error>)> done)
{
    // The caller logs in its own words.
    m_index.deleteAllSearchableItems(std::move(done));
}

} // namespace pindra
