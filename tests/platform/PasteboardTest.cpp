/*
 * Checks the Pasteboard interface, mostly on a FakePasteboard and at the end on QtPasteboard over
 * the real QClipboard. Writes made by Pindra (writeString, writeImage and the like) and copies
 * made by others (copyString, copyData) go in, and the readers and changeCount() must agree on
 * what is there. Each write replaces the whole content and raises the count by one, while reading
 * leaves both alone.
 */
#include "platform/Pasteboard.h"

#include "platform/fake/FakePasteboard.h"
#include "platform/linux/QtPasteboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// The smallest GIF there is: one transparent pixel.
const QByteArray onePixelGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// A red image of 3 by 2 pixels with one blue pixel in the last column of the last row. The unequal
// sides and the odd corner make a flipped, turned or channel-swapped copy compare unequal.
QImage testImage()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.setPixel(2, 1, qRgba(0, 0, 255, 255));
    return image;
}

// One write and what each reader has to return after it. In string, std::nullopt means that no
// text is offered, while an empty QString means that a text is offered and is empty.
struct WriteCase {
    const char* name;
    std::function<void(Pasteboard&)> write;
    QStringList types;
    std::optional<QString> string;
    QList<QUrl> fileURLs;
    bool hasImage;
};

class PasteboardWriteTest : public ::testing::TestWithParam<WriteCase> { };

// What a write puts on the clipboard is what the readers give back, and
// nothing of one kind leaks into another (files are offered as the text of
// their paths, but a text is no file).
TEST_P(PasteboardWriteTest, readersSeeWhatWasWritten)
{
    const WriteCase& c = GetParam();
    FakePasteboard pasteboard;
    // Leaves a text behind for the write to replace. In the image case string() would return it
    // instead of std::nullopt if the write only added its own type.
    pasteboard.copyString(u"earlier copy"_s);

    c.write(pasteboard);

    EXPECT_EQ(pasteboard.types(), c.types);
    EXPECT_EQ(pasteboard.string(), c.string);
    EXPECT_EQ(pasteboard.fileURLs(), c.fileURLs);
    // Only whether there is an image is compared here; ownImageWriteIsOfferedAsPngBytes compares
    // the pixels.
    EXPECT_EQ(!pasteboard.image().isNull(), c.hasImage);
}

// The last argument turns each case's name into part of the test's name, so the names have to be
// unique and made of letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PasteboardWriteTest,
    ::testing::Values(
        WriteCase{
            "string", [](Pasteboard& p) { p.writeString(u"Grüße\n"_s); }, {u"text/plain"_s}, u"Grüße\n"_s, {}, false},
        WriteCase{"emptyString", [](Pasteboard& p) { p.writeString({}); }, {u"text/plain"_s}, QString(), {}, false},
        WriteCase{"fileURLs",
                  [](Pasteboard& p) {
                      // Two files become one text of local paths joined by a line break, with the
                      // blank in "a b.txt" left unencoded.
                      p.writeFileURLs({QUrl(u"file:///tmp/a b.txt"_s), QUrl(u"file:///tmp/c"_s)});
                  },
                  {u"text/uri-list"_s, u"x-special/gnome-copied-files"_s, u"text/plain"_s},
                  u"/tmp/a b.txt\n/tmp/c"_s,
                  {QUrl(u"file:///tmp/a b.txt"_s), QUrl(u"file:///tmp/c"_s)},
                  false},
        WriteCase{"image", [](Pasteboard& p) { p.writeImage(testImage()); }, {u"image/png"_s}, std::nullopt, {}, true},
        WriteCase{"formats",
                  [](Pasteboard& p) {
                      // Three forms of one text in a single write: string() has to pick the
                      // text/plain one, not the markup.
                      p.writeData({{u"text/html"_s, "<b>bold</b>"},
                                   {u"text/plain"_s, "bold"},
                                   {u"text/rtf"_s, "{\\rtf1 bold}"}});
                  },
                  {u"text/html"_s, u"text/plain"_s, u"text/rtf"_s},
                  u"bold"_s,
                  {},
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasteboardTest, everyChangeBumpsTheCountAtOnceAndReadsDoNot)
{
    FakePasteboard pasteboard;
    qint64 count = pasteboard.changeCount();
    const std::function<void()> changes[] = {
        [&] { pasteboard.copyString(u"from another app"_s); },
        [&] { pasteboard.writeString(u"ours"_s); },
        [&] { pasteboard.writeString(u"ours"_s); }, // the same content again still counts
        [&] { pasteboard.clearContents(); },
        [&] { pasteboard.clearContents(); },
        [&] { pasteboard.writeFileURLs({QUrl(u"file:///tmp/x"_s)}); },
        [&] { pasteboard.writeImage(testImage()); },
        [&] {
            pasteboard.writeData({{u"text/html"_s, "<i>x</i>"}});
        },
        [&] {
            pasteboard.copyData({{u"image/gif"_s, onePixelGif}});
        },
    };
    // No event loop runs between a change and its check, so the count has to move inside the call.
    // Each step compares with the count just before it, which also catches a change counted twice.
    for (const auto& change : changes) {
        change();
        EXPECT_EQ(pasteboard.changeCount(), count + 1);
        count = pasteboard.changeCount();
        (void)pasteboard.types();
        (void)pasteboard.string();
        (void)pasteboard.image();
        EXPECT_EQ(pasteboard.changeCount(), count);
    }
}

TEST(PasteboardTest, clearedPasteboardOffersNothing)
{
    FakePasteboard pasteboard;
    // The marker type has no data of its own; its name in types() is what containsMarkerType()
    // looks at, so clearing has to remove the name too.
    pasteboard.writeData({{u"text/plain"_s, "x"}, {u"org.nspasteboard.ConcealedType"_s, {}}});

    pasteboard.clearContents();

    EXPECT_TRUE(pasteboard.types().isEmpty());
    // Not an empty string: that is what writeString({}) leaves behind.
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    EXPECT_TRUE(pasteboard.data(u"text/plain"_s).isEmpty());
    EXPECT_TRUE(pasteboard.image().isNull());
    EXPECT_FALSE(PasteboardType::containsMarkerType(pasteboard.types()));
}

TEST(PasteboardTest, imageIsReadFromAnyImageTypeAndItsBytesStayUntouched)
{
    FakePasteboard pasteboard;
    pasteboard.copyData({{u"image/gif"_s, onePixelGif}});

    EXPECT_EQ(pasteboard.types(), QStringList{u"image/gif"_s});
    EXPECT_EQ(pasteboard.data(u"image/gif"_s), onePixelGif);
    EXPECT_EQ(pasteboard.image().size(), QSize(1, 1));
    // image() decodes the GIF, but no PNG form of it may be offered for that.
    EXPECT_TRUE(pasteboard.data(u"image/png"_s).isEmpty());
}

TEST(PasteboardTest, ownImageWriteIsOfferedAsPngBytes)
{
    FakePasteboard pasteboard;
    pasteboard.writeImage(testImage());

    const QImage decoded = QImage::fromData(pasteboard.data(u"image/png"_s), "PNG");
    ASSERT_FALSE(decoded.isNull());
    // QImage's comparison includes the pixel format, and a decoder may choose another one than
    // ARGB32, so the decoded image is converted first.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), testImage());
    EXPECT_EQ(pasteboard.image().convertToFormat(QImage::Format_ARGB32), testImage());
}

TEST(PasteboardTest, fileURLsLeaveOtherURLsOut)
{
    FakePasteboard pasteboard;
    // Of the three lines the https one is dropped and the other two keep their order; "%20" comes
    // back as a blank in the local path.
    pasteboard.copyData(
        {{u"text/uri-list"_s, "https://example.org/\r\nfile:///home/u/a%20b.txt\r\nfile:///tmp/c\r\n"}});

    EXPECT_EQ(pasteboard.fileURLs(), (QList<QUrl>{QUrl(u"file:///home/u/a b.txt"_s), QUrl(u"file:///tmp/c"_s)}));
    EXPECT_EQ(pasteboard.fileURLs().first().toLocalFile(), u"/home/u/a b.txt"_s);
}

TEST(PasteboardTest, markerTypesMatchExactly)
{
    // One marker among other types is enough. The last two cases differ from a real marker only in
    // case and by a suffix, so neither a case-insensitive nor a prefix comparison would pass.
    const struct {
        QStringList types;
        bool marked;
    } cases[] = {
        {{}, false},
        {{u"text/plain"_s, u"text/html"_s}, false},
        {{u"text/plain"_s, u"org.nspasteboard.ConcealedType"_s}, true},
        {{u"org.nspasteboard.TransientType"_s}, true},
        {{u"org.nspasteboard.AutoGeneratedType"_s}, true},
        {{u"com.agilebits.onepassword"_s}, true},
        {{u"text/plain"_s, u"x-kde-passwordManagerHint"_s}, true},
        {{u"org.nspasteboard.concealedtype"_s}, false},
        {{u"org.nspasteboard.ConcealedType.extra"_s}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasteboardType::containsMarkerType(c.types), c.marked) << c.types.join(u',').toStdString();

    FakePasteboard pasteboard;
    // Runs the check on the types a pasteboard reports instead of on a list made by hand; the
    // hint's value is not passed on.
    pasteboard.copyData({{u"text/plain"_s, "hunter2"}, {u"x-kde-passwordManagerHint"_s, "secret"}});
    EXPECT_TRUE(PasteboardType::containsMarkerType(pasteboard.types()));
}

// Qt reports our own write as a change as well; it must count once, or the
// history would take Pindra's own copy for a new one.
TEST(QtPasteboardTest, ownWriteCountsOnceAndOtherWritersCount)
{
    QtPasteboard pasteboard;
    // The clipboard belongs to the whole process, so the counts are compared with this start value
    // and not with fixed numbers.
    const qint64 start = pasteboard.changeCount();

    pasteboard.writeString(u"ours"_s);
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    EXPECT_EQ(pasteboard.string(), u"ours"_s);

    // Writes past QtPasteboard, straight to the clipboard, to play another program. The count has
    // to be up to date without the test turning the event loop.
    QGuiApplication::clipboard()->setText(u"someone else"_s);
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
    EXPECT_EQ(pasteboard.string(), u"someone else"_s);

    pasteboard.clearContents();
    EXPECT_EQ(pasteboard.changeCount(), start + 3);
    EXPECT_TRUE(pasteboard.types().isEmpty());
}

} // namespace
} // namespace pindra
