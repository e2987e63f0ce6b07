#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace pindra::test {

// An opaque picture of one colour.
inline QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// The file bytes of `image` in `format` ("PNG", "JPEG", ...).
inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray png(int width, int height)
{
    return encoded(picture(width, height), "PNG");
}

} // namespace pindra::test
