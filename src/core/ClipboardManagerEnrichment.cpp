// What clips gain after capture: text and codes read from pictures, and
// link previews. Results are applied on the main thread to the clip found
// again by its id; a clip gone meanwhile drops them.

#include "core/ClipboardManager.h"

#include "content/LinkPreview.h"
#include "core/OfflineContentServices.h"
#include "core/PrivacySettings.h"
#include "core/SensitiveContent.h"
#include "platform/AtomicFile.h"
#include "platform/TextRecognizer.h"

#include <QDir>
#include <QPointer>

namespace pindra {

// MARK: - Recognition

void ClipboardManager::recognizeText(const QImage& image, const ClipboardItem& item)
{
    // A null picture, or a recogniser that is missing or unavailable, ends here, so no worker task
    // is queued for nothing.
    if (image.isNull() || !m_textRecognizer || !m_textRecognizer->isAvailable())
        return;
    TextRecognizer* recognizer = m_textRecognizer;
    // The task captures the picture, the recogniser pointer and the id, but not the item
    // reference: the caller's clip may be gone by the time a worker runs.
    const QUuid id = item.id;
    // The destructor waits for these tasks, so `this` outlives each post.
    m_workers.start([this, recognizer, image, id] {
        RecognizedContent found = recognizer->recognize(image);
        // An empty payload counts as no code. Otherwise it would pass the check below and
        // overwrite the clip's payload with an empty string.
        if (found.barcodePayload && found.barcodePayload->isEmpty())
            found.barcodePayload.reset();
        if (found.text.isEmpty() && !found.barcodePayload)
            return;
        // A picture of a secret, as text or as a code, is as private as the
        // text itself would be.
        const bool secretPayload = (found.barcodePayload && looksLikeSecret(*found.barcodePayload))
                                   || (!found.text.isEmpty() && looksLikeSecret(found.text));
        QMetaObject::invokeMethod(
            this,
            [this, id, found, secretPayload] {
                // Looked up only here, on the store's own thread, because clips may have been
                // added, moved or removed while the recogniser ran.
                const qsizetype index = indexOf(id);
                if (index < 0)
                    return;
                ClipboardItem& clip = writableItems()[index];
                if (!found.text.isEmpty())
                    clip.extractedText = found.text;
                if (found.barcodePayload)
                    clip.barcodePayload = found.barcodePayload;
                // The mark is only ever raised here: a harmless picture does not clear a mark the
                // clip already has.
                if (secretPayload)
                    clip.isSensitive = true;
                Q_EMIT itemsChanged();
                indexInSpotlight(m_items[index]);
                scheduleSave();
            },
            Qt::QueuedConnection);
    });
}

// Blocks until both pools are idle. Called on the store's thread, it returns while results posted
// by recognizeText still wait in the event queue, so they are not yet applied.
void ClipboardManager::waitForBackgroundWork()
{
    m_classifier.waitForDone();
    m_workers.waitForDone();
}

// MARK: - Link previews

bool ClipboardManager::richLinkPreviewsEnabled() const
{
    return m_privacy ? m_privacy->richLinkPreviewsEnabled() : PrivacySettings::richLinkPreviewsEnabled(m_preferences);
}

// Works in two stages: the title and description are first derived from the address alone and
// published, then a network fetch may replace them. A clip that is gone, is no link or has an
// address that does not parse is left as it is.
void ClipboardManager::prepareLinkPreview(const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_items[index].type != ClipboardType::link)
        return;
    const QString address = m_items[index].content.trimmed();
    const auto preview = LinkPreview::fromURLString(address);
    if (!preview)
        return;
    ClipboardItem& item = writableItems()[index];
    if (!item.linkTitle || item.linkTitle->isEmpty())
        item.linkTitle = preview->title;
    if (!item.linkDescription || item.linkDescription->isEmpty())
        item.linkDescription = offlineLinkDescription(preview->host, preview->pathSummary);
    Q_EMIT itemsChanged();
    indexInSpotlight(m_items[index]);
    scheduleSave();
    if (richLinkPreviewsEnabled())
        fetchLinkPreview(id, address);
}

// The gate for repeated requests. A failed id stays blocked here, while prepareLinkPreview goes
// straight to fetchLinkPreview, which does not look at the failed set; that is how an edited link
// gets another try.
void ClipboardManager::fetchLinkPreviewIfNeeded(const ClipboardItem& item)
{
    if (item.type != ClipboardType::link || !richLinkPreviewsEnabled()
        || item.linkPreviewRevision == kFetchedLinkPreviewRevision || m_inFlightLinkFetches.contains(item.id)
        || m_failedLinkFetches.contains(item.id))
        return;
    fetchLinkPreview(item.id, item.content);
}

void ClipboardManager::fetchLinkPreview(const QUuid& id, const QString& urlString)
{
    // Without a way to fetch, links keep their offline preview.
    if (!m_services.linkMetadata || m_inFlightLinkFetches.contains(id))
        return;
    // A secret address must not reach the network, and fetching a
    // single-use link would spend it.
    if (const qsizetype index = indexOf(id); index >= 0 && (m_items[index].isSensitive || m_items[index].isOneTimeCode))
        return;
    // Marked before the request starts: if the answer came back within the call, marking
    // afterwards would leave the id in flight for good.
    m_inFlightLinkFetches.insert(id);
    Q_EMIT inFlightLinkFetchesChanged();

    QPointer<ClipboardManager> self(this);
    m_services.linkMetadata->fetchLinkMetadata(urlString, [self, id](const std::optional<LinkMetadata>& metadata) {
        if (!self)
            return;
        ClipboardManager& store = *self;
        // Cleared before any early return, so a failed fetch or a vanished clip also frees the id
        // for a later request.
        store.m_inFlightLinkFetches.remove(id);
        Q_EMIT store.inFlightLinkFetchesChanged();
        if (!metadata) {
            // Not tried again until the next launch, unless the text changes.
            store.m_failedLinkFetches.insert(id);
            return;
        }
        const qsizetype index = store.indexOf(id);
        if (index < 0)
            return;
        ClipboardItem& item = store.writableItems()[index];
        // A missing title or summary keeps the offline one, but the site name is taken as it
        // comes, so a missing one clears the old value.
        if (metadata->title)
            item.linkTitle = metadata->title;
        if (metadata->summary)
            item.linkDescription = metadata->summary;
        item.linkSiteName = metadata->siteName;

        const QString upper = uuidText(id);
        const QString imageName = QStringLiteral("meta_") + upper + QStringLiteral(".png");
        if (metadata->imageData
            && writeFileAtomically(QDir(store.m_mediaURL).filePath(imageName), *metadata->imageData, 0600).ok()) {
            // The file name depends only on the clip's id, so a second fetch writes to the same
            // name. Without this, mediaImage would go on returning the old picture from memory.
            store.m_imageMemoryCache.remove(imageName);
            item.linkMetadataImageUrl = imageName;
        } else {
            // With no new picture the old file and its name both go, so the clip does not show a
            // picture from an earlier fetch. The icon below is treated differently: an earlier one
            // stays.
            if (item.linkMetadataImageUrl)
                store.deleteMediaFile(*item.linkMetadataImageUrl);
            item.linkMetadataImageUrl.reset();
        }

        const QString iconName = QStringLiteral("icon_") + upper + QStringLiteral(".png");
        if (metadata->iconData
            && writeFileAtomically(QDir(store.m_mediaURL).filePath(iconName), *metadata->iconData, 0600).ok()) {
            store.m_imageMemoryCache.remove(iconName);
            item.linkIconFileName = iconName;
        }

        // Set even when the page supplied little, so that fetchLinkPreviewIfNeeded does not ask
        // for this clip again at the same revision.
        item.linkPreviewRevision = kFetchedLinkPreviewRevision;
        Q_EMIT store.itemsChanged();
        store.indexInSpotlight(store.m_items[index]);
        store.scheduleSave();
    });
}

} // namespace pindra
