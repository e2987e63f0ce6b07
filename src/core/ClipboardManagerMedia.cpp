// Copying clips back to the clipboard, and writing and reading the images of
// clips and link media in the media folder.

#include "core/ClipboardManager.h"

#include "core/ClipClassification.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QUrl>

namespace pindra {

// Original bytes are written untouched, which keeps a GIF's animation; a picture without them is
// encoded as PNG in memory first. If encoding fails, no file is written.
void ClipboardManager::writeImageFile(const ClipboardItem& item, const QImage& image,
                                      const std::optional<QByteArray>& original)
{
    QByteArray bytes;
    if (original) {
        bytes = *original;
    } else {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return;
    }
    // Pictures are not sealed: like every other file of the store they are
    // readable by the owner only. One that cannot be written leaves a clip
    // without a file.
    (void)writeFileAtomically(QDir(m_mediaURL).filePath(*item.imageFileName()), bytes, 0600);
}

// The order matters: the use is recorded even without a clipboard, the old contents are cleared
// before new ones are written, and the change count is read last so that it covers both steps.
void ClipboardManager::copyToPasteboard(const ClipboardItem& item, bool plainTextOnly)
{
    recordUse(item.id);
    if (!m_pasteboard)
        return;
    Pasteboard& pasteboard = *m_pasteboard;
    pasteboard.clearContents();
    if (m_sounds && SoundManager::isEnabled(m_preferences))
        m_sounds->play(QStringLiteral("Pop"));

    switch (item.type) {
    case ClipboardType::image: {
        const QString path = *imageFileURL(item);
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (!bytes.isEmpty() && isGIFData(bytes)) {
            // The GIF bytes as copied, and a still rendering for applications
            // that take no GIF.
            QList<PasteboardData> formats{{gifPasteboardType(), bytes}};
            const QImage still = QImage::fromData(bytes);
            // The GIF goes out even when no still picture can be made from it; the PNG is only an
            // addition.
            if (!still.isNull()) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                if (still.save(&buffer, "PNG"))
                    formats.append({QString(PasteboardType::png), png});
            }
            pasteboard.writeData(formats);
        } else if (const QImage image(path); !image.isNull()) {
            pasteboard.writeImage(image);
        }
        break;
    }
    case ClipboardType::file: {
        const QStringList paths = item.filePaths();
        // A file clip without paths falls back to its stored text. Otherwise plain text gives one
        // path per line, and the normal copy gives file URLs that applications can paste as files.
        if (paths.isEmpty()) {
            pasteboard.writeString(item.content);
        } else if (plainTextOnly) {
            pasteboard.writeString(paths.join(QLatin1Char('\n')));
        } else {
            QList<QUrl> urls;
            for (const QString& path : paths)
                urls.append(QUrl::fromLocalFile(path));
            pasteboard.writeFileURLs(urls);
        }
        break;
    }
    case ClipboardType::text:
    case ClipboardType::link:
    case ClipboardType::code:
    case ClipboardType::color:
        // The conditions are tried from left to right, so formatting is restored only for a rich
        // clip with a formatting service. If restoring reports failure, the plain text is written
        // instead.
        if (plainTextOnly || !item.hasRichText || !m_services.formatting
            || !m_services.formatting->restoreClipFormatting(item.id, item.content, pasteboard))
            pasteboard.writeString(item.content);
        break;
    }
    // Also when nothing could be written: the poll must not take this for a copy.
    m_lastChangeCount = pasteboard.changeCount();
}

// Builds the path only and does not look whether the file exists. Clips without an image file name
// give nullopt.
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
    // A failed load is not cached, so a file that turns up later is found on the next call.
    if (image.isNull())
        return {};
    // The cache owns this heap copy. It shares its pixels with the returned image, so the picture
    // is not held twice.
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
    // The size is part of the key, so "name#64" and "name#256" are separate entries and a small
    // thumbnail is never returned for a larger request.
    const QString key = *name + QLatin1Char('#') + QString::number(maxPixelSize);
    if (const QImage* cached = m_thumbnailCache.object(key))
        return *cached;

    QImageReader reader(QDir(m_mediaURL).filePath(*name));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && maxPixelSize > 0) {
        // Scaling while decoding avoids loading the full picture: 4000 by 3000 with a limit of 400
        // is read as 400 by 300. Smaller pictures are not enlarged. The bounding box is square, so
        // the limit also holds after the automatic rotation.
        const int longer = std::max(size.width(), size.height());
        if (longer > maxPixelSize)
            reader.setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    }
    QImage thumb = reader.read();
    // Falls back to the full picture, which is not stored under the thumbnail key.
    if (thumb.isNull())
        return image(item);
    m_thumbnailCache.insert(key, new QImage(thumb));
    return thumb;
}

// Tests the first four bytes for GIF data and does not count frames, so a still GIF gives true as
// well. The answer is remembered by clip id, which saves opening the file each time.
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
