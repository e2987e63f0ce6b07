/*
 * Draws a text as a QR code and backs the sheet that shows, copies and saves it. The picture is
 * made once at construction, whereas masking is worked out at each call, so hiding or revealing
 * the clip takes effect while the sheet is open. Copying and saving both check canExport() first,
 * and the privacy signals are passed on as changed() so that views ask again.
 */
#include "content/editors/QRCodeModel.h"

#include "core/PrivacySettings.h"
#include "platform/Pasteboard.h"
#include "ui/SensitiveMask.h"

#include <QBuffer>
#include <QSaveFile>

#include <qrencode.h>

#include <memory>

namespace pindra {

namespace {

constexpr int kQuietZone = 4;

} // namespace

// A version 1 code has 21 modules, 29 with the quiet zone on both sides, so a target of 512 gives
// a scale of 512 / 29 = 17 and a picture 493 pixels wide. A target smaller than the module count
// still gets one pixel per module and so exceeds the target.
QImage qrCodeImage(const QString& text, int targetSide)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kQRCodeCapacityBytes)
        return {};
    // Byte mode throughout, so the capacity is the same for every text.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    const int modules = code->width + 2 * kQuietZone;
    const int scale = std::max(1, targetSide / modules);
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // In libqrencode the lowest bit of a module byte means black; the other bits carry
            // layout information and must be masked off.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine((y + kQuietZone) * scale + dy));
                std::fill_n(line + (x + kQuietZone) * scale, scale, black);
            }
        }
    }
    return image;
}

bool isQRCodeOffered(const ClipboardItem& item, const PrivacySettings& privacy)
{
    return !privacy.shouldMask(item);
}

// Drawing at a target of 1 forces one pixel per module, so that picture's width is the module
// count. It tests m_image first, which therefore has to stay declared before m_modules.
QRCodeSheetModel::QRCodeSheetModel(const QString& text, PrivacySettings* privacy, std::optional<ClipboardItem> item,
                                   QObject* parent)
    : QObject(parent)
    , m_text(text)
    , m_image(qrCodeImage(text))
    , m_modules(m_image.isNull() ? 0 : qrCodeImage(text, 1).width())
    , m_privacy(privacy)
    , m_item(std::move(item))
{
    if (m_privacy) {
        connect(m_privacy, &PrivacySettings::revealedClipIDsChanged, this, &QRCodeSheetModel::changed);
        connect(m_privacy, &PrivacySettings::hideSensitiveClipsChanged, this, &QRCodeSheetModel::changed);
    }
}

bool QRCodeSheetModel::isMasked() const
{
    return m_privacy && m_item && m_privacy->shouldMask(*m_item);
}

QString QRCodeSheetModel::shownText() const
{
    return isMasked() ? sensitiveDots : m_text;
}

QString QRCodeSheetModel::copyTitle() const
{
    return m_didCopy ? QStringLiteral("Copied") : QStringLiteral("Copy Image");
}

// The copied state is never reset, so a second copy writes the picture again but emits nothing.
void QRCodeSheetModel::copyImage(Pasteboard& pasteboard)
{
    if (!canExport())
        return;
    pasteboard.clearContents();
    pasteboard.writeImage(m_image);
    if (!m_didCopy) {
        m_didCopy = true;
        Q_EMIT changed();
    }
}

Status QRCodeSheetModel::saveImage(const QString& path)
{
    if (!canExport())
        return Status();
    // Keeps the message for the sheet and returns the same text to the caller.
    const auto fail = [this](const QString& reason) {
        m_saveError = QStringLiteral("The QR code could not be saved: ") + reason;
        Q_EMIT changed();
        return Error{QStringLiteral("QRCode"), 1, *m_saveError};
    };
    // Encoded in memory first, so an encoding failure is reported before the target path is
    // touched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!m_image.save(&buffer, "PNG"))
        return fail(QStringLiteral("the picture could not be encoded."));
    // Written beside the target and renamed over it: a failed write leaves
    // any earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(png) != png.size() || !file.commit())
        return fail(file.errorString());
    // A good save clears the earlier error and emits only if there was one.
    if (m_saveError) {
        m_saveError.reset();
        Q_EMIT changed();
    }
    return Status();
}

} // namespace pindra
