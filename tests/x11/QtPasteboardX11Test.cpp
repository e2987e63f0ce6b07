// The real clipboard between X11 clients: a private Xvfb, xclip as the other
// application, and QtPasteboard on the xcb platform.

#include "ClipboardTestMain.h"

#include "platform/linux/QtPasteboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int waitMs = 10000;

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage testImage()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(0, 128, 0, 255));
    image.setPixel(3, 2, qRgba(255, 0, 0, 255));
    return image;
}

class QtPasteboardX11Test : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto& owner : m_owners) {
            owner->kill();
            owner->waitForFinished(waitMs);
        }
    }

    // Another client takes the clipboard and offers `bytes` as `target` (the
    // default is xclip's UTF8_STRING); returns once the pasteboard noticed.
    ::testing::AssertionResult copyElsewhere(const QByteArray& bytes, const QString& target = {})
    {
        const qint64 before = m_pasteboard.changeCount();
        QStringList arguments{u"-selection"_s, u"clipboard"_s, u"-quiet"_s, u"-i"_s};
        if (!target.isEmpty())
            arguments << u"-t"_s << target;
        auto& owner = m_owners.emplace_back(std::make_unique<QProcess>());
        owner->setStandardOutputFile(QProcess::nullDevice());
        owner->setStandardErrorFile(QProcess::nullDevice());
        owner->start(u"xclip"_s, arguments);
        if (!owner->waitForStarted(waitMs))
            return ::testing::AssertionFailure() << "xclip did not start";
        owner->write(bytes);
        owner->closeWriteChannel();
        // A change alone may still be the previous owner going away.
        const QString type = target.isEmpty() ? u"text/plain"_s : target;
        const bool arrived = QTest::qWaitFor(
            [&] { return m_pasteboard.changeCount() > before && m_pasteboard.data(type) == bytes; }, waitMs);
        if (!arrived)
            return ::testing::AssertionFailure()
                   << "the copy as " << type.toStdString()
                   << " did not arrive; types: " << m_pasteboard.types().join(u' ').toStdString();
        return ::testing::AssertionSuccess();
    }

    // What another client reads from the clipboard as `target`; none when
    // the clipboard has nothing to offer.
    std::optional<QByteArray> readElsewhere(const QString& target)
    {
        QProcess reader;
        reader.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, target});
        // We own the clipboard, so the event loop must keep running to answer.
        const bool finished = QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, waitMs);
        EXPECT_TRUE(finished) << "xclip -o did not finish";
        if (!finished || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
            return std::nullopt;
        return reader.readAllStandardOutput();
    }

    QtPasteboard m_pasteboard;
    std::vector<std::unique_ptr<QProcess>> m_owners;
};

TEST_F(QtPasteboardX11Test, textCopiedElsewhereIsRead)
{
    ASSERT_TRUE(copyElsewhere(u"Grüße aus X11\nzweite Zeile"_s.toUtf8()));

    EXPECT_TRUE(m_pasteboard.types().contains(u"text/plain"_s)) << m_pasteboard.types().join(u' ').toStdString();
    EXPECT_EQ(m_pasteboard.string(), u"Grüße aus X11\nzweite Zeile"_s);
    EXPECT_TRUE(m_pasteboard.fileURLs().isEmpty());
    EXPECT_TRUE(m_pasteboard.image().isNull());
}

TEST_F(QtPasteboardX11Test, uriListIsReadAsFileURLs)
{
    ASSERT_TRUE(copyElsewhere("file:///tmp/a%20b.txt\r\nfile:///etc/hosts\r\n", u"text/uri-list"_s));

    EXPECT_EQ(m_pasteboard.types(), QStringList{u"text/uri-list"_s});
    EXPECT_EQ(m_pasteboard.fileURLs(),
              (QList<QUrl>{QUrl::fromLocalFile(u"/tmp/a b.txt"_s), QUrl::fromLocalFile(u"/etc/hosts"_s)}));
    EXPECT_EQ(m_pasteboard.string(), std::nullopt);
}

TEST_F(QtPasteboardX11Test, pngImageIsRead)
{
    const QByteArray png = pngOf(testImage());
    ASSERT_TRUE(copyElsewhere(png, u"image/png"_s));

    EXPECT_EQ(m_pasteboard.types(), QStringList{u"image/png"_s});
    EXPECT_EQ(m_pasteboard.data(u"image/png"_s), png);
    EXPECT_EQ(m_pasteboard.image().convertToFormat(QImage::Format_ARGB32), testImage());
}

TEST_F(QtPasteboardX11Test, markerTypesAreListed)
{
    for (const QString& marker : {u"x-kde-passwordManagerHint"_s, u"org.nspasteboard.ConcealedType"_s}) {
        ASSERT_TRUE(copyElsewhere("secret", marker));
        EXPECT_TRUE(m_pasteboard.types().contains(marker)) << m_pasteboard.types().join(u' ').toStdString();
        EXPECT_TRUE(PasteboardType::containsMarkerType(m_pasteboard.types()));
    }
}

// The history records the count right after its own write; neither the write
// nor anything X11 reports about it later may move the count again, while
// the next copy of another client must.
TEST_F(QtPasteboardX11Test, ownWriteCountsAtOnceAndOnlyOnce)
{
    ASSERT_TRUE(copyElsewhere("before"));
    const qint64 before = m_pasteboard.changeCount();

    m_pasteboard.writeString(u"written by us"_s);
    const qint64 afterWrite = m_pasteboard.changeCount();
    EXPECT_EQ(afterWrite, before + 1);

    // A full round trip through the server: whatever it queued for us about
    // our own ownership has been handled once another client got the text.
    EXPECT_EQ(readElsewhere(u"UTF8_STRING"_s), "written by us");
    EXPECT_EQ(m_pasteboard.changeCount(), afterWrite);
    EXPECT_EQ(m_pasteboard.string(), u"written by us"_s);

    ASSERT_TRUE(copyElsewhere("after"));
    EXPECT_GT(m_pasteboard.changeCount(), afterWrite);
    EXPECT_EQ(m_pasteboard.string(), u"after"_s);
}

// Files copied back paste into a file manager and, as their paths, into
// any text field.
TEST_F(QtPasteboardX11Test, filesWrittenAreOfferedAsFilesAndAsTheirPaths)
{
    m_pasteboard.writeFileURLs({QUrl::fromLocalFile(u"/tmp/one file"_s), QUrl::fromLocalFile(u"/tmp/Grüße"_s)});
    const std::pair<QString, QByteArray> offered[] = {
        {u"text/uri-list"_s, "file:///tmp/one%20file\r\nfile:///tmp/Gr%C3%BC%C3%9Fe\r\n"},
        {u"x-special/gnome-copied-files"_s, "copy\nfile:///tmp/one%20file\nfile:///tmp/Gr%C3%BC%C3%9Fe"},
        {u"text/plain"_s, u"/tmp/one file\n/tmp/Grüße"_s.toUtf8()},
        {u"UTF8_STRING"_s, u"/tmp/one file\n/tmp/Grüße"_s.toUtf8()},
    };
    for (const auto& [target, bytes] : offered)
        EXPECT_EQ(readElsewhere(target), bytes) << target.toStdString();
}

TEST_F(QtPasteboardX11Test, ownWritesReachOtherClients)
{
    m_pasteboard.writeFileURLs({QUrl::fromLocalFile(u"/tmp/one file"_s), QUrl::fromLocalFile(u"/tmp/two"_s)});
    const auto uris = readElsewhere(u"text/uri-list"_s);
    ASSERT_TRUE(uris.has_value());
    EXPECT_EQ(uris->trimmed().split('\n').size(), 2);
    EXPECT_TRUE(uris->contains("file:///tmp/one%20file")) << uris->toStdString();

    m_pasteboard.writeImage(testImage());
    const auto png = readElsewhere(u"image/png"_s);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32), testImage());

    m_pasteboard.writeData({{u"text/html"_s, "<b>bold</b>"}, {u"text/plain"_s, "bold"}});
    EXPECT_EQ(readElsewhere(u"text/html"_s), "<b>bold</b>");
    EXPECT_EQ(readElsewhere(u"UTF8_STRING"_s), "bold");

    const qint64 beforeClear = m_pasteboard.changeCount();
    m_pasteboard.clearContents();
    EXPECT_EQ(m_pasteboard.changeCount(), beforeClear + 1);
    EXPECT_TRUE(m_pasteboard.types().isEmpty());
    EXPECT_EQ(readElsewhere(u"UTF8_STRING"_s), std::nullopt);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    return pindra::test::clipboardTestMain(argc, argv, "test_x11_pasteboard");
}
