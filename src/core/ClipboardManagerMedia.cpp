// Reading the images of clips and link media from the media folder.

#include "core/ClipboardManager.h"

#include "core/ClipClassification.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

namespace pindra {

std::optional<QString> ClipboardManager::imageFileURL(const ClipboardItem& item) const
{
    const auto name = item.imageFileName();
    if (!name)
        return std::nullopt;
    return QDir(m_mediaURL).filePath(*name);
}

QImage ClipboardManager::mediaImage(const QString& name)
{
    // Names come from stored data: only the store's own forms are files here.
    if (!isStoredMediaFileName(name))
        return {};
    if (const QImage* cached = m_imageMemoryCache.object(name))
        return *cached;
    QImage image(QDir(m_mediaURL).filePath(name));
    if (image.isNull())
        return {};
    m_imageMemoryCache.insert(name, new QImage(image));
    return image;
}

QImage ClipboardManager::image(const ClipboardItem& item)
{
    const auto name = item.imageFileName();
    return name ? mediaImage(*name) : QImage();
}

QImage ClipboardManager::thumbnail(const ClipboardItem& item, int maxPixelSize)
{
    const auto name = item.imageFileName();
    if (!name)
        return {};
    const QString key = *name + QLatin1Char('#') + QString::number(maxPixelSize);
    if (const QImage* cached = m_thumbnailCache.object(key))
        return *cached;

    QImageReader reader(QDir(m_mediaURL).filePath(*name));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && maxPixelSize > 0) {
        const int longer = std::max(size.width(), size.height());
        if (longer > maxPixelSize)
            reader.setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    }
    QImage thumb = reader.read();
    if (thumb.isNull())
        return image(item);
    m_thumbnailCache.insert(key, new QImage(thumb));
    return thumb;
}

bool ClipboardManager::isAnimatedGIF(const ClipboardItem& item)
{
    const auto path = imageFileURL(item);
    if (!path)
        return false;
    if (const auto known = m_animatedCache.constFind(item.id); known != m_animatedCache.cend())
        return *known;
    QFile file(*path);
    const bool gif = file.open(QIODevice::ReadOnly) && isGIFData(file.read(4));
    m_animatedCache.insert(item.id, gif);
    return gif;
}

} // namespace pindra
