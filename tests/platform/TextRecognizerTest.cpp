/*
 * Draws pictures in memory, hands them to a TesseractRecognizer and compares the text and barcode
 * payload that come back. The image helpers make the inputs, and the fixture gives each case a
 * recognizer of its own. One case also drops the mapped pages of the libraries through
 * MemoryReturn and measures the effect in /proc/self/smaps before it reads the same pictures
 * again.
 */
#include "platform/linux/TesseractRecognizer.h"

#include "platform/linux/MemoryReturn.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qrencode.h>

#include <fstream>
#include <memory>
#include <string>

namespace pindra {

// GoogleTest finds this through argument-dependent lookup, so it has to stay outside the unnamed
// namespace below; a failed comparison then shows both fields in readable form.
void PrintTo(const RecognizedContent& content, std::ostream* out)
{
    *out << "text \"" << content.text.toStdString() << "\", barcode "
         << (content.barcodePayload ? "\"" + content.barcodePayload->toStdString() + "\"" : std::string("none"));
}

namespace {

using namespace Qt::StringLiterals;

QImage textImage(const QStringList& lines)
{
    // Each line takes 120 pixels and the margins 80: two lines give a picture of 900 by 320 with
    // baselines at 110 and 230.
    QImage image(900, 120 * int(lines.size()) + 80, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(56);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(40, 110 + 120 * int(i), lines.at(i));
    return image;
}

QImage qrImage(const QByteArray& payload)
{
    // Version 0 lets libqrencode choose the size, 8-bit mode passes UTF-8 bytes through unchanged,
    // and the last 1 keeps upper and lower case apart. The library allocates the code, so its own
    // function has to free it.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(payload.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    EXPECT_NE(code, nullptr);
    // An ASSERT cannot be used in a function that returns a value, so the null case leaves here
    // before the code is dereferenced.
    if (!code)
        return {};
    constexpr int scale = 8;
    constexpr int quiet = 4;
    // The light border is counted on both sides: a code 21 modules wide gives (21 + 8) * 8 = 232
    // pixels.
    const int side = (code->width + 2 * quiet) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of a module's byte says whether it is dark; the other bits
            // describe its role in the code.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quiet) * scale, (y + quiet) * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

QImage gradientImage()
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 640, 480);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(0.5, QColor(200, 170, 90));
    gradient.setColorAt(1, QColor(40, 120, 60));
    painter.fillRect(image.rect(), gradient);
    return image;
}

class TextRecognizerTest : public ::testing::Test {
protected:
    TesseractRecognizer m_recognizer;
};

TEST_F(TextRecognizerTest, TwoLinesOfTextAreJoinedByALineFeed)
{
    ASSERT_TRUE(m_recognizer.isAvailable());
    const RecognizedContent found = m_recognizer.recognize(textImage({u"Hello from Pindra"_s, u"Second line 42"_s}));
    EXPECT_EQ(found.text, u"Hello from Pindra\nSecond line 42"_s);
    EXPECT_EQ(found.barcodePayload, std::nullopt);
}

TEST_F(TextRecognizerTest, QrCodeGivesItsPayload)
{
    // The ä takes two bytes in UTF-8, so the comparison also covers how the payload is decoded.
    const QString payload = u"https://example.com/päth?q=1"_s;
    const RecognizedContent found = m_recognizer.recognize(qrImage(payload.toUtf8()));
    EXPECT_EQ(found.barcodePayload, payload);
    EXPECT_EQ(found.text, QString()) << "the code's squares are no text";
}

TEST_F(TextRecognizerTest, APictureWithoutTextOrCodeGivesNothing)
{
    EXPECT_EQ(m_recognizer.recognize(gradientImage()), RecognizedContent{});
    EXPECT_EQ(m_recognizer.recognize(QImage()), RecognizedContent{});
}

TEST_F(TextRecognizerTest, TransparentPicturesReadAsOnWhite)
{
    QImage image(textImage({u"Clear glass"_s}));
    // Black text on a fully transparent background.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only pure opaque white is replaced, so the grey edges of the letters stay. The new
            // pixels have black as their colour: a reader that just dropped the alpha would see
            // black text on black.
            if (line[x] == qRgb(255, 255, 255))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    EXPECT_EQ(m_recognizer.recognize(image).text, u"Clear glass"_s);
}

TEST_F(TextRecognizerTest, WorkersMayRecognizeAtTheSameTime)
{
    const QImage text = textImage({u"Parallel work"_s});
    const QImage code = qrImage("worker payload");
    QList<QFuture<RecognizedContent>> results;
    // All four tasks share one recognizer; even ones read the text and odd ones the code. They
    // hold the locals by reference, which is sound because the loop below waits for each result
    // before the case ends.
    for (int i = 0; i < 4; ++i)
        results << QtConcurrent::run([&, i] { return m_recognizer.recognize(i % 2 ? code : text); });
    for (int i = 0; i < 4; ++i) {
        const RecognizedContent found = results[i].result();
        if (i % 2)
            EXPECT_EQ(found.barcodePayload, u"worker payload"_s);
        else
            EXPECT_EQ(found.text, u"Parallel work"_s);
    }
}

// The resident kilobytes of the code mappings of the loaded library whose
// path holds `library`.
long residentCodeKBOfLibrary(const std::string& library)
{
    std::ifstream smaps("/proc/self/smaps");
    long kb = 0;
    bool counted = false;
    for (std::string line; std::getline(smaps, line);) {
        const std::string first = line.substr(0, line.find(' '));
        // A mapping starts with a line such as "7f10-7f20 r-xp ... libtesseract.so", whose first
        // word has a dash and no colon. It decides whether the fields that follow count, until the
        // next such line; "Rss: 512 kB" then adds 512.
        if (first.find('-') != std::string::npos && first.find(':') == std::string::npos)
            counted = line.find(" r-xp ") != std::string::npos && line.find(library) != std::string::npos;
        else if (counted && first == "Rss:")
            kb += std::stol(line.substr(first.size()));
    }
    return kb;
}

// The quiet time lets go of the pages of the recognition libraries, code
// included: they come back from the files, and pictures read the same, with
// the engine made before and with one made after.
TEST_F(TextRecognizerTest, ReadsTheSameAfterItsLibrariesLetTheirPagesGo)
{
    const QImage text = textImage({u"Quiet pages"_s});
    const QImage code = qrImage("after the quiet time");
    const RecognizedContent textBefore = m_recognizer.recognize(text);
    const RecognizedContent codeBefore = m_recognizer.recognize(code);
    ASSERT_EQ(textBefore.text, u"Quiet pages"_s);
    ASSERT_EQ(codeBefore.barcodePayload, u"after the quiet time"_s);
    // Measured after the reads above, because code pages become resident only once they are used.
    const long touched = residentCodeKBOfLibrary("libtesseract.so");
    // Guards the comparison below: a quarter of a tiny number would prove nothing.
    ASSERT_GT(touched, 64);

    EXPECT_GT(MemoryReturn::unmapLibraryPages(MemoryReturn::laterFeatureLibraries(), /*withCode=*/true),
              4 * 1024 * 1024);
    // This has to come before the next read, which brings pages back. With 2000 kB touched, fewer
    // than 500 may remain.
    EXPECT_LT(residentCodeKBOfLibrary("libtesseract.so"), touched / 4);
    EXPECT_EQ(m_recognizer.recognize(text), textBefore);
    EXPECT_EQ(m_recognizer.recognize(code), codeBefore);

    // The two reads above made pages resident again, so they are dropped once more before the new
    // engine is made.
    MemoryReturn::unmapLibraryPages(MemoryReturn::laterFeatureLibraries(), /*withCode=*/true);
    const TesseractRecognizer fresh;
    ASSERT_TRUE(fresh.isAvailable());
    EXPECT_EQ(fresh.recognize(text), textBefore);
    EXPECT_EQ(fresh.recognize(code), codeBefore);
}

TEST(TextRecognizerUnavailableTest, AnEngineWithoutDataFindsNothing)
{
    const TesseractRecognizer recognizer(u"/nonexistent/tessdata"_s);
    EXPECT_FALSE(recognizer.isAvailable());
    // The picture does hold text, so the empty result comes from the missing data; recognize may
    // still be called when isAvailable is false.
    EXPECT_EQ(recognizer.recognize(textImage({u"Hello"_s})), RecognizedContent{});
}

} // namespace
} // namespace pindra
