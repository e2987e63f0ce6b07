#pragma once

#include "platform/TextRecognizer.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace tesseract {
class TessBaseAPI;
}

namespace pindra {

// Text by Tesseract, barcodes and QR codes by zbar. One engine, made on first
// use and kept; calls from several threads take turns on it.
class TesseractRecognizer final : public TextRecognizer {
public:
    // `dataPath` empty: Tesseract's own data folder.
    explicit TesseractRecognizer(QString dataPath = {}, QString language = QStringLiteral("eng"));
    ~TesseractRecognizer() override;

    bool isAvailable() const override;
    RecognizedContent recognize(const QImage& image) const override;

private:
    // Call with m_lock held.
    bool ensureEngine() const;

    QString m_dataPath;
    QString m_language;
    mutable std::mutex m_lock;
    mutable std::unique_ptr<tesseract::TessBaseAPI> m_engine;
    enum class State { unknown, ready, failed };
    mutable std::atomic<State> m_state{State::unknown};
};

// The barcode reader alone: the payload of the first code found in a
// grayscale picture that has one.
std::optional<QString> readBarcode(const QImage& grayscale);

} // namespace pindra
