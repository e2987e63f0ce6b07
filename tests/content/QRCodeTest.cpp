#include "content/TrackingParameters.h"
#include "content/editors/QRCodeModel.h"
#include "core/PrivacySettings.h"
#include "platform/TextRecognizer.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/InMemoryPreferences.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

TEST(QRCodeTest, ALinkRoundTripsThroughTheRecognizerWithoutItsTrackingItems)
{
    const QString link = QStringLiteral("https://example.com/menu?utm_source=flyer&table=12&fbclid=abc");
    const QString text = removeTrackingParameters(link).value_or(link);
    ASSERT_EQ(text, QStringLiteral("https://example.com/menu?table=12"));
    const QImage image = qrCodeImage(text);
    ASSERT_FALSE(image.isNull());
    const std::unique_ptr<TextRecognizer> recognizer = makeTextRecognizer();
    ASSERT_TRUE(recognizer->isAvailable());
    EXPECT_EQ(recognizer->recognize(image).barcodePayload, text);
}

TEST(QRCodeTest, TextsAtTheCapacityBoundary)
{
    struct Case {
        const char* name;
        QString text;
        bool fits;
    };
    const Case cases[] = {
        {"2,331 bytes", QString(kQRCodeCapacityBytes, QLatin1Char('a')), true},
        {"2,332 bytes", QString(kQRCodeCapacityBytes + 1, QLatin1Char('a')), false},
        {"digits count as bytes too", QString(kQRCodeCapacityBytes + 1, QLatin1Char('7')), false},
        // Two UTF-8 bytes each.
        {"1,165 accented letters", QString(1165, QChar(0x00E9)), true},
        {"1,166 accented letters", QString(1166, QChar(0x00E9)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QRCodeSheetModel model(c.text);
        EXPECT_EQ(model.hasImage(), c.fits);
        EXPECT_EQ(model.canExport(), c.fits);
    }
    EXPECT_STREQ(QRCodeSheetModel::kTooLongMessage, "This clip is too long for a QR code.");
}

TEST(QRCodeTest, AShortTextIsScaledByTheLargestWholeFactorWithin512)
{
    const QImage image = qrCodeImage(QStringLiteral("hi"));
    // 21 modules of version 1 and a quiet zone of 4 on each side: 29 x 17.
    EXPECT_EQ(image.size(), QSize(493, 493));
    EXPECT_EQ(QRCodeSheetModel(QStringLiteral("hi")).moduleCount(), 29);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(4 * 17, 4 * 17), qRgb(0, 0, 0)); // the finder pattern's corner
}

TEST(QRCodeTest, CopyImagePutsOnlyThePictureOnTheClipboard)
{
    FakePasteboard pasteboard;
    pasteboard.writeString(QStringLiteral("earlier"));
    QRCodeSheetModel model(QStringLiteral("https://example.com"));
    EXPECT_EQ(model.copyTitle(), QStringLiteral("Copy Image"));
    model.copyImage(pasteboard);
    EXPECT_FALSE(pasteboard.string());
    EXPECT_EQ(pasteboard.image().convertToFormat(QImage::Format_RGB32), model.image());
    EXPECT_EQ(model.copyTitle(), QStringLiteral("Copied"));
}

TEST(QRCodeTest, SavingWritesThePictureAndReportsAFailure)
{
    QTemporaryDir dir;
    QRCodeSheetModel model(QStringLiteral("https://example.com"));
    const QString path = dir.filePath(QString::fromLatin1(QRCodeSheetModel::kProposedFileName));
    ASSERT_TRUE(model.saveImage(path).ok());
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), model.image());
    EXPECT_FALSE(model.saveError());

    // A folder where the file should go: nothing is written and the sheet says so.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.png")));
    EXPECT_FALSE(model.saveImage(dir.filePath(QStringLiteral("taken.png"))).ok());
    ASSERT_TRUE(model.saveError());
    EXPECT_TRUE(model.saveError()->startsWith(QLatin1String("The QR code could not be saved")));
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), model.image());
}

TEST(QRCodeTest, AMaskedClipShowsNeitherItsTextNorItsCode)
{
    InMemoryPreferences preferences;
    PrivacySettings privacy(preferences);
    ClipboardItem secret;
    secret.content = QStringLiteral("ghp_9f8e7d6c5b4a3210fedcba9876543210abcd");
    secret.isSensitive = true;
    ClipboardItem plain;
    plain.content = QStringLiteral("hello");
    ASSERT_TRUE(privacy.hideSensitiveClips());
    EXPECT_FALSE(isQRCodeOffered(secret, privacy));
    EXPECT_TRUE(isQRCodeOffered(plain, privacy));

    privacy.revealClip(secret.id);
    QRCodeSheetModel model(secret.content, &privacy, secret);
    EXPECT_EQ(model.shownText(), secret.content);
    EXPECT_TRUE(model.canExport());

    // Hidden again while the sheet is open.
    QSignalSpy changed(&model, &QRCodeSheetModel::changed);
    privacy.clearRevealedClips();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.isMasked());
    EXPECT_FALSE(model.shownText().contains(QLatin1String("ghp_")));
    EXPECT_FALSE(model.canExport());
    FakePasteboard pasteboard;
    model.copyImage(pasteboard);
    EXPECT_TRUE(pasteboard.image().isNull());
}

} // namespace
