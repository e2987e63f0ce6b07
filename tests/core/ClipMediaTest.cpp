#include "support/HistoryFixture.h"

#include <QBuffer>

using namespace pindra;
using namespace pindra::test;

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class ClipMediaTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();

    ClipboardItem imageClip()
    {
        ClipboardItem item = clip("Image Content", 1);
        item.type = ClipboardType::image;
        return item;
    }
    QString mediaName(const ClipboardItem& item) { return "Media/" + *item.imageFileName(); }
};

TEST_F(ClipMediaTest, ImagesAreDecodedOnceAndForgottenWhenDeleted)
{
    const ClipboardItem item = imageClip();
    writeFile(mediaName(item), encoded(picture(40, 30), "PNG"));
    EXPECT_EQ(manager->image(item).size(), QSize(40, 30));
    QFile::remove(storePath(mediaName(item)));
    EXPECT_EQ(manager->image(item).size(), QSize(40, 30)); // from memory

    manager->deleteMediaFile(*item.imageFileName());
    EXPECT_TRUE(manager->image(item).isNull());
    EXPECT_EQ(manager->imageFileURL(item), storePath(mediaName(item)));
    EXPECT_FALSE(manager->imageFileURL(clip("text", 1)).has_value());
    EXPECT_TRUE(manager->image(clip("text", 1)).isNull());
}

TEST_F(ClipMediaTest, OnlyTheStoresOwnNamesAreRead)
{
    writeFile("outside.png", encoded(picture(10, 10), "PNG"));
    const ClipboardItem item = imageClip();
    writeFile("Media/meta_" + uuidText(item.id) + ".png", encoded(picture(12, 12), "PNG"));
    EXPECT_TRUE(manager->mediaImage("../outside.png").isNull());
    EXPECT_TRUE(manager->mediaImage(storePath("outside.png")).isNull());
    EXPECT_EQ(manager->mediaImage("meta_" + uuidText(item.id) + ".png").size(), QSize(12, 12));
}

TEST_F(ClipMediaTest, ThumbnailsPerSizeAndFallbacks)
{
    const ClipboardItem item = imageClip();
    writeFile(mediaName(item), encoded(picture(800, 400), "PNG"));
    EXPECT_EQ(manager->thumbnail(item, 64).size(), QSize(64, 32));
    EXPECT_EQ(manager->thumbnail(item, 256).size(), QSize(256, 128));
    QFile::remove(storePath(mediaName(item)));
    EXPECT_EQ(manager->thumbnail(item, 64).size(), QSize(64, 32)); // cached, file not read

    const ClipboardItem broken = imageClip();
    writeFile(mediaName(broken), "not an image");
    EXPECT_TRUE(manager->thumbnail(broken, 64).isNull());
    writeFile(mediaName(broken), encoded(picture(20, 20), "PNG"));
    EXPECT_FALSE(manager->thumbnail(broken, 64).isNull()); // nothing was cached for it
}

TEST_F(ClipMediaTest, GifAnswerIsRememberedPerClip)
{
    const ClipboardItem png = imageClip();
    writeFile(mediaName(png), encoded(picture(4, 4), "PNG"));
    EXPECT_FALSE(manager->isAnimatedGIF(png));
    writeFile(mediaName(png), QByteArray("GIF89a") + QByteArray(20, '\0'));
    EXPECT_FALSE(manager->isAnimatedGIF(png));

    const ClipboardItem gif = imageClip();
    writeFile(mediaName(gif), QByteArray("GIF89a") + QByteArray(20, '\0'));
    EXPECT_TRUE(manager->isAnimatedGIF(gif));
    EXPECT_FALSE(manager->isAnimatedGIF(clip("text", 1)));
}
