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

// A 1 x 1 GIF of two frames (white, then black), looping.
inline QByteArray twoFrameGIF()
{
    QByteArray bytes("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    bytes.append("\xff\xff\xff\x00\x00\x00", 6); // the two colours
    bytes.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const char* pixel : {"\x44\x01", "\x4c\x01"}) {
        bytes.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8); // 0.1 s per frame
        bytes.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        bytes.append("\x02\x02", 2);
        bytes.append(pixel, 2);
        bytes.append('\0');
    }
    bytes.append(';');
    return bytes;
}

} // namespace pindra::test
