#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace pindra {

// The most bytes one format of a copy may have: a read of another client's
// clipboard leaves a larger one out.
inline constexpr qsizetype kMaxClipboardFormatBytes = 64 * 1024 * 1024;
// An image is kept when it has at most as many pixels as that cap has bytes,
// whatever its encoding packs into them (a 8,192 px square, a 6,000 px one).
inline constexpr qint64 kMaxImagePixels = kMaxClipboardFormatBytes;
inline const QString kImageTooLarge = QStringLiteral("That image is too large to keep as a clip.");

// Lets every image reader of the process decode images of kMaxImagePixels,
// at up to 8 bytes a pixel (16 bits a channel); Qt's own limit stops at
// 128 MB, a 5,600 px square. Safe to call more than once.
void allowDecodingImagesUpToTheCap();

// Whether encoded image `bytes` say they hold more than kMaxImagePixels;
// reads the header only.
bool imageHasTooManyPixels(const QByteArray& bytes);

} // namespace pindra
