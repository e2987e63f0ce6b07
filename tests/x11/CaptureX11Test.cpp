// Capture from the real clipboard: a private Xvfb, xclip (or a second
// process of ours) as the application that copies, QtPasteboard on the xcb
// platform, and the history store over in-memory fakes.

#include "ClipboardTestMain.h"
#include "XcbClipboardOwner.h"

#include "platform/linux/QtPasteboard.h"
#include "support/CaptureHistory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int waitMs = 10000;
constexpr auto kOwnerFlag = "--own-clipboard";
constexpr auto kStubbornFlag = "--stubborn-owner";

QImage testImage()
{
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(qRgba(0, 96, 200, 255));
    image.setPixel(4, 3, qRgba(255, 255, 0, 255));
    return image;
}

class CaptureX11Test : public ::testing::Test, protected test::CaptureHistory {
protected:
    void SetUp() override
    {
        workspace.front = fakeApplication(u"org.gnome.TextEditor"_s, u"Text Editor"_s);
        startCapture(pasteboard);
    }
    void TearDown() override
    {
        manager.reset();
        for (auto& owner : owners) {
            owner->kill();
            owner->waitForFinished(waitMs);
        }
    }

    // Another client takes the clipboard, offering each (target, bytes);
    // returns once the clipboard shows the first of them. One target goes
    // through xclip; several through a second process of this program.
    ::testing::AssertionResult copyElsewhere(const QList<std::pair<QString, QByteArray>>& offers)
    {
        const qint64 before = pasteboard.changeCount();
        auto& owner = owners.emplace_back(std::make_unique<QProcess>());
        owner->setStandardErrorFile(QProcess::nullDevice());
        if (offers.size() == 1) {
            owner->setStandardOutputFile(QProcess::nullDevice());
            // Text goes as xclip's own UTF8_STRING, which Qt reads as text/plain.
            QStringList arguments{u"-selection"_s, u"clipboard"_s, u"-quiet"_s, u"-i"_s};
            if (offers[0].first != u"text/plain"_s)
                arguments << u"-t"_s << offers[0].first;
            owner->start(u"xclip"_s, arguments);
            if (!owner->waitForStarted(waitMs))
                return ::testing::AssertionFailure() << "xclip did not start";
            owner->write(offers[0].second);
            owner->closeWriteChannel();
        } else {
            QStringList arguments{QString::fromLatin1(kOwnerFlag)};
            for (const auto& [type, bytes] : offers)
                arguments << type << QString::fromLatin1(bytes.toBase64());
            owner->start(QCoreApplication::applicationFilePath(), arguments);
            if (!owner->waitForStarted(waitMs))
                return ::testing::AssertionFailure() << "the owner did not start";
        }
        const auto& [type, bytes] = offers.first();
        const bool arrived = QTest::qWaitFor(
            [&] { return pasteboard.changeCount() > before && pasteboard.data(type) == bytes; }, waitMs);
        if (!arrived)
            return ::testing::AssertionFailure()
                   << "the copy as " << type.toStdString()
                   << " did not arrive; types: " << pasteboard.types().join(u' ').toStdString();
        return ::testing::AssertionSuccess();
    }

    QtPasteboard pasteboard;
    std::vector<std::unique_ptr<QProcess>> owners;
};

TEST_F(CaptureX11Test, textIsCaptured)
{
    ASSERT_TRUE(copyElsewhere({{u"text/plain"_s, u"Grüße vom X-Server\nzweite Zeile"_s.toUtf8()}}));
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    const ClipboardItem& clip = manager->items().first();
    EXPECT_EQ(clip.type, ClipboardType::text);
    EXPECT_EQ(clip.content, u"Grüße vom X-Server\nzweite Zeile"_s);
    EXPECT_EQ(clip.sourceAppBundleID, u"org.gnome.TextEditor"_s);
    EXPECT_EQ(clip.sourceAppName, u"Text Editor"_s);
    // The same change is not taken twice.
    poll();
    EXPECT_EQ(manager->items().size(), 1);
}

TEST_F(CaptureX11Test, fileListIsCaptured)
{
    ASSERT_TRUE(copyElsewhere({{u"text/uri-list"_s, "file:///tmp/a%20b.txt\r\nfile:///etc/hosts\r\n"}}));
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    const ClipboardItem& clip = manager->items().first();
    EXPECT_EQ(clip.type, ClipboardType::file);
    EXPECT_EQ(clip.content, u"/tmp/a b.txt\n/etc/hosts"_s);
    EXPECT_EQ(clip.extras->linkTitle, u"2 items"_s);
}

TEST_F(CaptureX11Test, imageIsCaptured)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(testImage().save(&buffer, "PNG"));
    ASSERT_TRUE(copyElsewhere({{u"image/png"_s, png}}));
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    const ClipboardItem& clip = manager->items().first();
    EXPECT_EQ(clip.type, ClipboardType::image);
    const QImage stored(QDir(manager->mediaURL()).filePath(*clip.imageFileName()));
    EXPECT_EQ(stored.convertToFormat(QImage::Format_ARGB32), testImage());
}

// A copy larger than one X request comes in pieces (INCR) and is read whole.
TEST_F(CaptureX11Test, aLargeCopyIsReadWhole)
{
    QByteArray text;
    for (int line = 0; text.size() < 6 * 1024 * 1024; ++line)
        text += "line " + QByteArray::number(line) + " of a long log that someone copied\n";
    ASSERT_TRUE(copyElsewhere({{u"text/plain"_s, text}}));
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_EQ(manager->items().first().content.toUtf8(), text);
}

TEST_F(CaptureX11Test, passwordManagerAndConcealedCopiesAreSkipped)
{
    workspace.front = fakeApplication(u"org.keepassxc.KeePassXC"_s, u"KeePassXC"_s);
    ASSERT_TRUE(copyElsewhere({{u"text/plain"_s, "hunter2 from the manager"}}));
    poll();
    EXPECT_TRUE(manager->items().isEmpty());

    // A text flagged as a password by its owner, from an ordinary application.
    workspace.front = fakeApplication(u"org.gnome.TextEditor"_s, u"Text Editor"_s);
    ASSERT_TRUE(copyElsewhere({{u"text/plain"_s, "flagged secret"}, {u"x-kde-passwordManagerHint"_s, "secret"}}));
    EXPECT_EQ(pasteboard.string(), u"flagged secret"_s);
    poll();
    EXPECT_TRUE(manager->items().isEmpty());

    ASSERT_TRUE(copyElsewhere({{u"text/plain"_s, "an ordinary copy"}}));
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_EQ(manager->items().first().content, u"an ordinary copy"_s);
}

// Owners that do not answer as they should: one that never answers, one
// that answers each request 1.5 s late (after the reader gave up), one that
// answers TARGETS with text. The main thread never waits on them, and
// nothing they send is stored.
class StubbornOwnerTest : public CaptureX11Test {
protected:
    // Starts the owner and waits until the clipboard has changed hands.
    ::testing::AssertionResult takeClipboard(const char* behaviour)
    {
        const qint64 before = pasteboard.changeCount();
        auto& owner = owners.emplace_back(std::make_unique<QProcess>());
        owner->setStandardErrorFile(QProcess::nullDevice());
        owner->start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kStubbornFlag), QString::fromLatin1(behaviour)});
        if (!owner->waitForStarted(waitMs))
            return ::testing::AssertionFailure() << "the owner did not start";
        if (!QTest::qWaitFor([&] { return pasteboard.changeCount() > before; }, waitMs))
            return ::testing::AssertionFailure() << "the owner did not take the clipboard";
        return ::testing::AssertionSuccess();
    }

    // A poll and its read, while a 5 ms timer measures the longest time the
    // main thread did not get to it; returns that time.
    qint64 pollMeasuringTheLongestBlock()
    {
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        ticker.start();
        sinceTick.start();
        QElapsedTimer pollTime;
        pollTime.start();
        manager->checkPasteboard();
        longest = std::max(longest, pollTime.elapsed());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->isReadingPasteboard(); }, waitMs));
        QCoreApplication::sendPostedEvents();
        return longest;
    }
};

TEST_F(StubbornOwnerTest, anOwnerThatNeverAnswersCostsTheMainThreadNothing)
{
    ASSERT_TRUE(takeClipboard("never"));
    QElapsedTimer read;
    read.start();
    const qint64 longest = pollMeasuringTheLongestBlock();
    EXPECT_LT(longest, 1000) << "the main thread was held up";
    // The reader gave up after its time limit.
    EXPECT_LT(read.elapsed(), 3000);
    EXPECT_TRUE(manager->items().isEmpty());

    // The next copy is read as usual.
    ASSERT_TRUE(copyElsewhere({{u"text/plain"_s, "after the silent one"}}));
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_EQ(manager->items().first().content, u"after the silent one"_s);
}

TEST_F(StubbornOwnerTest, aLateAnswerIsNeverStored)
{
    ASSERT_TRUE(takeClipboard("late"));
    EXPECT_LT(pollMeasuringTheLongestBlock(), 1000);
    EXPECT_TRUE(manager->items().isEmpty());
    // The late answers arrive meanwhile, and go nowhere.
    QTest::qWait(2500);
    poll();
    EXPECT_TRUE(manager->items().isEmpty());

    ASSERT_TRUE(copyElsewhere({{u"text/plain"_s, "after the late one"}}));
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_EQ(manager->items().first().content, u"after the late one"_s);
}

TEST_F(StubbornOwnerTest, aMalformedAnswerIsNeverStored)
{
    ASSERT_TRUE(takeClipboard("malformed"));
    EXPECT_LT(pollMeasuringTheLongestBlock(), 1000);
    EXPECT_TRUE(manager->items().isEmpty());
}

} // namespace
} // namespace pindra

// The owners of the stubborn cases: hold the clipboard with a text and
// answer requests as `behaviour` says, until killed.
int stubbornOwner(const QByteArray& behaviour)
{
    using Answer = pindra::test::XcbClipboardOwner::Answer;
    pindra::test::XcbClipboardOwner owner;
    if (!owner.connected())
        return 1;
    owner.take("a late text");
    owner.serve(behaviour == "never" ? Answer::never : behaviour == "late" ? Answer::late : Answer::malformed);
    return 0;
}

// The second process of the concealed case: owns the clipboard with the
// given (type, Base64 bytes) pairs until it is killed.
int ownClipboard(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    auto* mime = new QMimeData;
    for (int i = 2; i + 1 < argc; i += 2)
        mime->setData(QString::fromLocal8Bit(argv[i]), QByteArray::fromBase64(argv[i + 1]));
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    return app.exec();
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], pindra::kOwnerFlag) == 0)
        return ownClipboard(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], pindra::kStubbornFlag) == 0)
        return stubbornOwner(argv[2]);
    return pindra::test::clipboardTestMain(argc, argv, "test_x11_capture");
}
