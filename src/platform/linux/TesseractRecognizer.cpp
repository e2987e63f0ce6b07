#include "platform/linux/TesseractRecognizer.h"

#include "platform/Log.h"

#include <QPainter>
#include <QStringDecoder>
#include <QStringList>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <zbar.h>

namespace pindra {

namespace {

// Shapes that are no text (gradients, the squares of a QR code) come back
// as lines of a few letters with a confidence far below that of real text.
constexpr float minimumLineConfidence = 50;

// Transparent parts read as white paper, the way the picture is usually seen.
QImage grayscaleOf(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

// UTF-8 as nearly every generator writes it, else ISO 8859-1, the codes'
// default character set.
QString decodePayload(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

} // namespace

std::optional<QString> readBarcode(const QImage& grayscale)
{
    const int width = grayscale.width();
    const int height = grayscale.height();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // zbar wants the rows without padding.
    QByteArray packed(qsizetype(width) * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        memcpy(packed.data() + qsizetype(y) * width, grayscale.constScanLine(y), size_t(width));

    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    // The raw bytes: zbar's own guess of their encoding takes UTF-8 for
    // Shift JIS.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    zbar::zbar_image_t* zimage = zbar::zbar_image_create();
    zbar::zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(zimage, unsigned(width), unsigned(height));
    zbar::zbar_image_set_data(zimage, packed.constData(), unsigned(packed.size()), nullptr);

    std::optional<QString> payload;
    if (zbar::zbar_scan_image(scanner, zimage) > 0) {
        for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(zimage); symbol;
             symbol = zbar::zbar_symbol_next(symbol)) {
            const QString text = decodePayload(
                QByteArray(zbar::zbar_symbol_get_data(symbol), qsizetype(zbar::zbar_symbol_get_data_length(symbol))));
            if (!text.isEmpty()) {
                payload = text;
                break;
            }
        }
    }
    zbar::zbar_image_destroy(zimage);
    zbar::zbar_image_scanner_destroy(scanner);
    return payload;
}

TesseractRecognizer::TesseractRecognizer(QString dataPath, QString language)
    : m_dataPath(std::move(dataPath))
    , m_language(std::move(language))
{
}

TesseractRecognizer::~TesseractRecognizer()
{
    if (m_engine)
        m_engine->End();
}

bool TesseractRecognizer::ensureEngine() const
{
    if (m_state.load() != State::unknown)
        return m_state.load() == State::ready;
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray dataPath = m_dataPath.toLocal8Bit();
    const QByteArray language = m_language.toUtf8();
    // The LSTM engine: the data Debian ships has no legacy models.
    const int result = engine->Init(dataPath.isEmpty() ? nullptr : dataPath.constData(), language.constData(),
                                    tesseract::OEM_LSTM_ONLY);
    if (result != 0) {
        logError(QStringLiteral("Text recognition is unavailable: Tesseract could not load its \"%1\" data")
                     .arg(m_language));
        m_state = State::failed;
        return false;
    }
    // The warnings about a picture without a resolution only fill the log.
    engine->SetVariable("debug_file", "/dev/null");
    m_engine = std::move(engine);
    m_state = State::ready;
    return true;
}

bool TesseractRecognizer::isAvailable() const
{
    if (m_state.load() != State::unknown)
        return m_state.load() == State::ready;
    std::lock_guard lock(m_lock);
    return ensureEngine();
}

RecognizedContent TesseractRecognizer::recognize(const QImage& image) const
{
    RecognizedContent content;
    if (image.isNull())
        return content;
    std::lock_guard lock(m_lock);
    if (!ensureEngine())
        return content;
    // We already run on a worker of our own. Tesseract asks OpenMP for a
    // fixed team, which spins on busy cores and runs many times slower; with
    // dynamic teams the runtime sizes the team by the free cores.
    omp_set_dynamic(1);

    const QImage gray = grayscaleOf(image);
    m_engine->SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    m_engine->SetSourceResolution(96);
    QStringList lines;
    if (m_engine->Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(m_engine->GetIterator());
        if (it) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                const QString line = text ? QString::fromUtf8(text.get()).trimmed() : QString();
                if (!line.isEmpty() && it->Confidence(tesseract::RIL_TEXTLINE) >= minimumLineConfidence)
                    lines.append(line);
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    m_engine->Clear();
    content.text = lines.join(u'\n');
    content.barcodePayload = readBarcode(gray);
    return content;
}

std::unique_ptr<TextRecognizer> makeTextRecognizer()
{
    return std::make_unique<TesseractRecognizer>();
}

} // namespace pindra
