#include "support/HistoryFixture.h"
#include "support/Images.h"

using namespace pindra;
using namespace pindra::test;

class ClipMediaTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();

    ClipboardItem imageClip() { return storedImage("Image Content", 1); }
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

TEST_F(ClipMediaTest, CopyBackWritesEachKindAndIsNotTakenForACopy)
{
    ClipboardItem text = clip("hello", 1);
    text.hasRichText = true;
    ClipboardItem files = clip("/a/one.txt\n\n/b/two.png\n", 1);
    files.type = ClipboardType::file;
    ClipboardItem noPaths = clip("", 1);
    noPaths.type = ClipboardType::file;
    const ClipboardItem png = imageClip();
    writeFile(mediaName(png), encoded(picture(6, 6), "PNG"));
    const ClipboardItem gif = imageClip();
    // A 1×1 GIF (Qt writes no GIF files of its own).
    const QByteArray gifBytes = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=");
    writeFile(mediaName(gif), gifBytes);
    const ClipboardItem missing = imageClip();
    manager->setItems({text, files, noPaths, png, gif, missing});

    struct Case {
        const char* name;
        ClipboardItem item;
        bool plain;
        bool formatting;
        QStringList types;
        std::optional<QString> string;
        QList<QUrl> urls;
    };
    const Case cases[] = {
        {"rich text", text, false, true, {"text/html", "text/plain;charset=utf-8"}, "hello", {}},
        {"rich text as plain", text, true, true, {"text/plain"}, "hello", {}},
        {"formatting unreadable", text, false, false, {"text/plain"}, "hello", {}},
        {"files",
         files,
         false,
         false,
         {"text/uri-list", "x-special/gnome-copied-files", "text/plain"},
         "/a/one.txt\n/b/two.png",
         {QUrl::fromLocalFile("/a/one.txt"), QUrl::fromLocalFile("/b/two.png")}},
        {"files as plain text", files, true, false, {"text/plain"}, "/a/one.txt\n/b/two.png", {}},
        {"file clip without paths", noPaths, false, false, {"text/plain"}, "", {}},
        {"png image", png, true, false, {"image/png"}, std::nullopt, {}},
        {"gif image", gif, false, false, {"image/gif", "image/png"}, std::nullopt, {}},
        {"missing image", missing, false, false, {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.copyString("something copied before");
        recorder.hasFormatting = c.formatting;
        manager->copyToPasteboard(c.item, c.plain);
        EXPECT_EQ(manager->lastChangeCount(), pasteboard.changeCount());
        if (!c.types.isEmpty()) {
            for (const QString& type : c.types)
                EXPECT_TRUE(pasteboard.types().contains(type))
                    << type.toStdString() << " in " << pasteboard.types().join(",").toStdString();
        }
        EXPECT_EQ(pasteboard.string(), c.string);
        EXPECT_EQ(pasteboard.fileURLs(), c.urls);
        if (c.item.id == gif.id) {
            EXPECT_EQ(pasteboard.data("image/gif"), gifBytes); // as copied, byte for byte
        }
        if (c.item.id == missing.id) {
            EXPECT_TRUE(pasteboard.types().isEmpty());
        }
    }
}

TEST_F(ClipMediaTest, CopyBackCountsAUseAndPlaysPopWhenSoundsAreOn)
{
    const ClipboardItem item = clip("hello", 1);
    manager->setItems({item});
    manager->copyToPasteboard(item, false);
    preferences.setValue("playSounds", false);
    manager->copyToPasteboard(item, false);
    EXPECT_EQ(sounds.played, QStringList{"Pop"});
    EXPECT_EQ(manager->items()[0].useCount, 2);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("hello"));
}
