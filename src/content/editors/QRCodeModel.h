#pragma once

#include "core/ClipboardItem.h"
#include "platform/Error.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace pindra {

class Pasteboard;
class PrivacySettings;

// Most bytes a QR code holds at correction level M in byte mode (version 40).
inline constexpr int kQRCodeCapacityBytes = 2331;

// The QR code of `text` (its UTF-8 bytes, level M, with a quiet zone of four
// modules), scaled by the largest whole factor that keeps it within
// `targetSide` pixels (at least 1); a null image when the text does not fit
// in a QR code.
QImage qrCodeImage(const QString& text, int targetSide = 512);

// Whether the QR action is offered for a clip: never while it is masked.
bool isQRCodeOffered(const ClipboardItem& item, const PrivacySettings& privacy);

// What the QR code sheet holds and does for one text. A sheet for a clip
// that becomes masked while it is open hides the text and the code.
class QRCodeSheetModel : public QObject {
    Q_OBJECT
public:
    static constexpr auto kTooLongMessage = "This clip is too long for a QR code.";
    static constexpr auto kProposedFileName = "QR Code.png";

    // `privacy` and `item` (the clip the text comes from) are optional:
    // without them the text is never masked.
    QRCodeSheetModel(const QString& text, PrivacySettings* privacy = nullptr,
                     std::optional<ClipboardItem> item = std::nullopt, QObject* parent = nullptr);

    QString text() const { return m_text; }
    // Null when the text does not fit.
    const QImage& image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    // Modules across the code, quiet zone included; 0 without an image.
    int moduleCount() const { return m_modules; }
    bool isMasked() const;
    // The text under the code: dots while masked.
    QString shownText() const;
    // Save… and Copy Image.
    bool canExport() const { return hasImage() && !isMasked(); }
    bool didCopy() const { return m_didCopy; }
    QString copyTitle() const;
    // Why the last save failed; none after a good one.
    std::optional<QString> saveError() const { return m_saveError; }

    // Puts only the picture on the clipboard.
    void copyImage(Pasteboard& pasteboard);
    // Writes the picture as a PNG file, atomically; a failure is kept in
    // saveError() and returned.
    Status saveImage(const QString& path);

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    QImage m_image;
    int m_modules;
    PrivacySettings* m_privacy;
    std::optional<ClipboardItem> m_item;
    bool m_didCopy = false;
    std::optional<QString> m_saveError;
};

} // namespace pindra
