/*
 * Holds images to one pixel cap, in Qt's decoder and by a check of the header alone.
 */
#include "platform/ImageLimits.h"

#include <QBuffer>
#include <QImageReader>

#include <mutex>

namespace pindra {

void allowDecodingImagesUpToTheCap()
{
    static std::once_flag once;
    // The limit is in megabytes: 67,108,864 pixels * 8 / 1,048,576 = 512.
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(kMaxImagePixels * 8 / (1024 * 1024))); });
}

bool imageHasTooManyPixels(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    const QSize size = QImageReader(&buffer).size();
    // A size the header does not give counts as not too large; multiplying in 64 bits keeps large
    // sides from overflowing.
    return size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels;
}

} // namespace pindra
