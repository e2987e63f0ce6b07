#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace pindra {

// What recognition found in one picture.
struct RecognizedContent {
    // The recognised lines in reading order, joined with line feeds; empty
    // when there is no text.
    QString text;
    // The payload of the first barcode or QR code that has one.
    std::optional<QString> barcodePayload;

    bool operator==(const RecognizedContent&) const = default;
};

// Text and barcode recognition in images. `recognize` blocks for as long as
// the engine needs and is safe to call from any thread, so callers run it on
// a worker.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // False when no engine is installed; `recognize` then finds nothing.
    virtual bool isAvailable() const = 0;
    virtual RecognizedContent recognize(const QImage& image) const = 0;
};

// Tesseract with its English data for text, zbar for barcodes.
std::unique_ptr<TextRecognizer> makeTextRecognizer();

} // namespace pindra
