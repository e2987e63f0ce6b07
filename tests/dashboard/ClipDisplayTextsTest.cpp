/*
 * Checks the texts shown for a clip (titles, ages, hosts, subtitles, sizes, information rows and
 * buttons) against exact strings. clip() builds a bare item from content and type, the tests add
 * extras or source fields to it or to copies of it, and tables pair such items with the text they
 * must give. Ages, row subtitles and sizes are asked for with the time, locale, host or folder
 * passed in, so the tests choose these themselves. rowTexts() flattens information rows into
 * strings, so that one comparison covers their order, labels, values and highlighting.
 */
#include "dashboard/ClipDisplayTexts.h"
#include "support/QtPrinting.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

// Leaves every other field at its default, so a test adds just what its case is about. Two calls
// with equal arguments still give two different clips: SizeTexts relies on a second image clip
// naming another file than the first.
ClipboardItem clip(const QString& content, ClipboardType type = ClipboardType::text)
{
    ClipboardItem item;
    item.content = content;
    item.type = type;
    return item;
}

const QString kMask = QString::fromUtf8(kMaskedText);

TEST(ClipDisplayTextsTest, Titles)
{
    ClipboardItem titled = clip("content");
    // A title that is set but empty still counts as a title. The expected text is therefore empty
    // and not "content", which would show if an empty title were taken for none.
    titled.extras.edit().title = QString();
    ClipboardItem link = clip("https://www.example.com/docs/getting-started", ClipboardType::link);
    ClipboardItem linkWithTitle = link;
    linkWithTitle.extras.edit().linkTitle = QStringLiteral("Getting Started");
    ClipboardItem image = clip("Image Content", ClipboardType::image);
    ClipboardItem scanned = image;
    // The lines are "", "  \t ", "Invoice 42  " and "Total". The first two are blank and skipped,
    // and the third is shown with its two trailing spaces, unlike a text clip's first line, which
    // is trimmed.
    scanned.extras.edit().extractedText = QStringLiteral("\n  \t \nInvoice 42  \nTotal");
    ClipboardItem qrCode = image;
    qrCode.extras.edit().barcodePayload = QStringLiteral("https://example.com/menu\nsecond");
    // Holds both a recognized text and a code, which fixes the order of choice: the text wins, and
    // the code's payload is the title only when there is no text.
    ClipboardItem scannedQRCode = scanned;
    scannedQRCode.extras.edit().barcodePayload = QStringLiteral("https://example.com/menu");
    // The blank line between the paths must not count as a file. Three paths give "a.pdf + 2
    // more"; counting the blank line would give 3 more.
    ClipboardItem files = clip("/home/u/a.pdf\n/home/u/b.txt\n\n/home/u/c", ClipboardType::file);
    const struct {
        const char* name;
        ClipboardItem item;
        QString title;
    } cases[] = {
        {"an empty title stays empty", titled, ""},
        {"page title", linkWithTitle, "Getting Started"},
        {"link without a preview", clip("  not a link  ", ClipboardType::link), "not a link"},
        {"e-mail text", clip("  ann@example.com \n"), "ann@example.com"},
        {"image without text", image, uuidText(image.id) + ".png"},
        {"image text: first line with content, untrimmed", scanned, "Invoice 42  "},
        {"image of a code without text: the code's first line", qrCode, "https://example.com/menu"},
        {"image text before its code", scannedQRCode, "Invoice 42  "},
        {"colour", clip("#ff0000", ClipboardType::color), "Red · #FF0000"},
        {"no file", clip("", ClipboardType::file), "Files"},
        {"one file", clip("/home/u/a.pdf", ClipboardType::file), "a.pdf"},
        {"three files", files, "a.pdf + 2 more"},
        {"text: first line", clip("\n\n  first line  \nsecond"), "first line"},
        {"text: cut to 300", clip(QString(400, u'x')), QString(300, u'x')},
        {"only blank lines", clip(" \n\t\n "), ""},
    };
    // EXPECT keeps the loop going after a mismatch, and the row's name in the message tells which
    // case failed.
    for (const auto& c : cases)
        EXPECT_EQ(displayTitle(c.item), c.title) << c.name;
    // Without a page title the exact wording is left open; the title just may not be empty.
    EXPECT_FALSE(displayTitle(link).isEmpty());
}

TEST(ClipDisplayTextsTest, RelativeTimes)
{
    // A fixed "now" makes every age exact to the second. The rows sit on both sides of the limits:
    // 59 s is still "Just now" and 60 s is "1m ago", 3599 s is rounded down to 59 minutes, and
    // "Yesterday" runs from 86400 s up to 172799 s.
    const Date now = Date::fromReferenceSeconds(800000000);
    const struct {
        double age;
        const char* text;
    } cases[] = {
        {-500, "Just now"}, {59, "Just now"},     {60, "1m ago"},        {3599, "59m ago"},  {3600, "1h ago"},
        {86399, "23h ago"}, {86400, "Yesterday"}, {172799, "Yesterday"}, {172800, "2d ago"}, {604799, "6d ago"},
    };
    ClipboardItem item;
    for (const auto& c : cases) {
        // A negative age puts the clip after "now": -500 gives a timestamp 500 s ahead, which must
        // read "Just now" and not a negative count.
        item.timestamp = now.addingSeconds(-c.age);
        EXPECT_EQ(relativeTimeText(item, now, QLocale("en_US")), c.text) << c.age;
    }
    // 604800 s is 7 × 86400 s, the first age that shows a date in place of "6d ago". The pattern
    // asks for a short month and a day, such as "Jan 5", and leaves open which date it is.
    item.timestamp = now.addingSeconds(-604800);
    EXPECT_TRUE(
        QRegularExpression("^[A-Z][a-z]{2} \\d{1,2}$").match(relativeTimeText(item, now, QLocale("en_US"))).hasMatch());
}

TEST(ClipDisplayTextsTest, Hosts)
{
    // The last two rows have no host to show: such text comes back trimmed but otherwise as it
    // was, so the result is never empty for them.
    const struct {
        const char* text;
        const char* host;
    } cases[] = {
        {"https://www.example.com/a", "example.com"},
        {"example.com/path", "example.com"},
        // The "@" of a link's path is not an e-mail address.
        {"https://medium.com/@user/post", "medium.com"},
        // Only a leading "www." goes.
        {"https://shop.www.example.com", "shop.www.example.com"},
        {"  ann@example.org ", "example.org"},
        {"mailto:ann@example.org", "example.org"},
        {"  not a url  ", "not a url"},
        {"http://", "http://"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayHost(QString::fromUtf8(c.text)), QString::fromUtf8(c.host)) << c.text;
}

TEST(ClipDisplayTextsTest, LinesEndAtCrLfCrAndLf)
{
    // CR LF is one break. Splitting at both characters would count three lines here.
    EXPECT_EQ(displayLineCount("a\r\nb"), 2);
    EXPECT_EQ(displayLineCount("a\rb\nc"), 3);
    // A break at the end opens one more, empty line, and a text without characters still has one
    // line.
    EXPECT_EQ(displayLineCount("a\nb\n"), 3);
    EXPECT_EQ(displayLineCount(""), 1);
    // Preview lines are trimmed and blank ones dropped, and U+2028, the Unicode line separator,
    // ends a line just as CR LF does.
    EXPECT_EQ(previewLines("  one \r\n\r\n two\u2028three "), (QStringList{"one", "two", "three"}));
    // "late" starts at position 5000, behind the part that is looked at, so nothing but blanks is
    // left and the list is empty.
    EXPECT_TRUE(previewLines(QString(5000, u' ') + "late").isEmpty()) << "only the first 4,000 characters";
}

TEST(ClipDisplayTextsTest, Subtitles)
{
    // Nine characters, two breaks and three spaces make 14 characters on 3 lines. Only the first
    // line has content, so there is no second line to show and the subtitle falls back to the
    // counts.
    ClipboardItem code3 = clip("let a = 1\n\n   ", ClipboardType::code);
    code3.language = QStringLiteral("json");
    ClipboardItem html = clip("<html>\n<head>\n<title>x</title>\n</head>", ClipboardType::code);
    html.language = QStringLiteral("html");
    ClipboardItem crlf = clip("a\r\nb", ClipboardType::code);
    ClipboardItem described = clip("https://example.com", ClipboardType::link);
    described.extras.edit().linkDescription = QStringLiteral("An example");
    ClipboardItem emptyDescription = described;
    // An empty description counts as none here, unlike an empty title. The address has no path
    // either, which leaves "Web Link".
    emptyDescription.extras.edit().linkDescription = QString();
    ClipboardItem oneWord = clip("Image Content", ClipboardType::image);
    // The item's own content has two words, so "1 word" proves that the recognized text is
    // counted. It also covers the singular.
    oneWord.extras.edit().extractedText = QStringLiteral(" Hello ");
    ClipboardItem words = oneWord;
    words.extras.edit().extractedText = QStringLiteral("two\nwords");
    // The 26 letters and 10 digits make 36 characters. At 35 the subtitle gives counts; at 36 it
    // shows the end of the text behind an ellipsis, from the 26th character, "z", to the 36th.
    const QString line35 = QString("abcdefghijklmnopqrstuvwxyz0123456789").left(35);
    const QString line36 = QString("abcdefghijklmnopqrstuvwxyz0123456789");
    // Some rows fix a count. "one two  three" has 3 words, as the double space makes no empty
    // word, and 3+1+3+2+5 = 14 characters. The 20,000 characters of the last row are shown without
    // a word count, with the comma of the en_US locale.
    const struct {
        const char* name;
        ClipboardItem item;
        QString subtitle;
    } cases[] = {
        {"e-mail text", clip("ann@example.com"), "Email Address · @example.com"},
        {"e-mail link", clip("mailto:ann@example.com", ClipboardType::link), "Email Address · @example.com"},
        {"pdf in downloads", clip("/home/u/Downloads/report.pdf", ClipboardType::file), "PDF · in Downloads"},
        {"file without extension", clip("/home/u/notes", ClipboardType::file), "FILE · in u"},
        {"code of one non-empty line", code3, "JSON · 3 lines · 14 chars"},
        {"code of several lines", html, "HTML (4L) · <head>"},
        {"CR LF is one break", crlf, "Code (2L) · b"},
        {"link with description", described, "example.com · An example"},
        {"link path", clip("https://example.com/a/b", ClipboardType::link), "example.com · /a/b"},
        {"link without path", emptyDescription, "example.com · Web Link"},
        {"colour", clip("#FF0000", ClipboardType::color), "rgb(255, 0, 0) · hsl(0°, 100%, 50%)"},
        {"unreadable colour", clip("reddish", ClipboardType::color), "Color Palette · REDDISH"},
        {"image without text", clip("Image Content", ClipboardType::image), "Image · Graphic Asset"},
        {"image of one word", oneWord, "OCR Detected · 1 word recognized"},
        {"image of two words", words, "OCR Detected · 2 words recognized"},
        {"second line", clip("first\n\n second line "), "second line"},
        {"35 characters", clip(line35), "1 word · 35 characters"},
        {"36 characters: its characters 26 to 36", clip(line36), "…z0123456789"},
        {"words and characters", clip("one two  three"), "3 words · 14 characters"},
        {"long text", clip("x" + QString(19999, u' ')), "20,000 characters"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipSubtitle(c.item, QLocale("en_US")), c.subtitle) << c.name;
}

TEST(ClipDisplayTextsTest, RowSubtitlesAndMasking)
{
    ClipboardItem fromPage = clip("first\nsecond");
    fromPage.sourceURL = QStringLiteral("https://www.example.com/page");
    EXPECT_EQ(rowSubtitle(fromPage, QString("example.com"), false), "example.com · second");
    // The host passed in is ignored when the clip has no source page of its own.
    EXPECT_EQ(rowSubtitle(clip("first\nsecond"), QString("example.com"), false), "second");
    ClipboardItem link = clip("https://example.com/a", ClipboardType::link);
    // The link's subtitle already begins with its own host, so the source page's host is not put
    // in front a second time.
    link.sourceURL = fromPage.sourceURL;
    EXPECT_EQ(rowSubtitle(link, QString("example.com"), false), "example.com · /a");

    // A masked clip shows nothing of its content in the second line.
    ClipboardItem secret = clip("user\nhunter2");
    // The content has a second line, which would be the subtitle if the clip were not masked.
    secret.isSensitive = true;
    EXPECT_EQ(rowSubtitle(secret, std::nullopt, true), kMask);
}

TEST(ClipDisplayTextsTest, SizeTexts)
{
    QTemporaryDir media;
    ClipboardItem image = clip("Image Content", ClipboardType::image);
    // The image is looked up in the media folder under the name the clip gives. imageFileName() is
    // dereferenced unchecked, so it must hold a value for this image clip.
    QFile file(media.filePath(*image.imageFileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1500, 'x'));
    // Closing flushes the buffered bytes. Before that the file's size on disk could still be too
    // small.
    file.close();
    const QLocale en("en_US");
    // The size is that of the UTF-8 form: "é" takes two bytes, so five characters make 6 bytes.
    EXPECT_EQ(sizeText(clip("héllo"), media.path(), en), "6 bytes");
    // 1500 bytes are 1.5 KB and show as a whole number, 2.
    EXPECT_EQ(sizeText(image, media.path(), en), "2 KB");
    // This image clip has no file in the folder, so its size is unknown and a dash stands for it.
    EXPECT_EQ(sizeText(clip("Image Content", ClipboardType::image), media.path(), en), "—");
    EXPECT_EQ(sizeText(clip("https://a.example", ClipboardType::link), media.path(), en), "—");
    EXPECT_EQ(sizeText(clip("/a", ClipboardType::file), media.path(), en), "—");
    EXPECT_EQ(byteCountText(0, en), "Zero KB");
    EXPECT_EQ(byteCountText(1, en), "1 byte");
    EXPECT_EQ(byteCountText(1234567, en), "1.2 MB");
    // Units are decimal: 2,000,000 bytes are exactly 2 MB, where 1024-based units would give 1.9.
    // The ".0" is left out.
    EXPECT_EQ(byteCountText(2000000, en), "2 MB");
}

// A row becomes "label=value", with "*" behind it when it is highlighted. The bundle ID is not
// part of the string, so InformationRows checks it on its own.
QStringList rowTexts(const QList<InfoRow>& rows)
{
    QStringList texts;
    for (const InfoRow& row : rows)
        texts << row.label + "=" + row.value + (row.highlighted ? "*" : "");
    return texts;
}

TEST(ClipDisplayTextsTest, InformationRows)
{
    ClipboardItem link = clip("https://www.example.com/a", ClipboardType::link);
    link.extras.edit().linkDescription = QString();
    ClipboardItem code = clip("a\nb\n", ClipboardType::code);
    // The ten words have 39 letters and the nine spaces between them bring the count to 48.
    ClipboardItem fromApp = clip(QString("one two three four five six seven eight nine ten"));
    fromApp.sourceAppName = QStringLiteral("Text Editor");
    fromApp.sourceAppBundleID = QStringLiteral("org.gnome.TextEditor");
    // The heading follows the clip's type but the rows follow its content: an e-mail address in a
    // code clip gets "Code Information" above the e-mail rows. For several files the name and
    // extension come from the last path, while displayTitle() names the first. Blank text has 0
    // words and still takes 1s to read.
    const struct {
        const char* name;
        ClipboardItem item;
        QString title;
        QStringList rows;
    } cases[] = {
        {"ten words",
         fromApp,
         "Text Information",
         {"Words=10", "Characters=48", "Read Time=3s", "Source App=Text Editor"}},
        {"blank text",
         clip(" \n "),
         "Text Information",
         {"Words=0", "Characters=3", "Read Time=1s", "Source App=Pindra"}},
        {"e-mail",
         clip("  ann@example.com "),
         "Email Information",
         {"Type=Email Address", "Recipient=ann@example.com", "Domain=example.com", "Username=ann",
          "Source App=Pindra"}},
        {"e-mail in a code clip",
         clip("ann@example.com", ClipboardType::code),
         "Code Information",
         {"Type=Email Address", "Recipient=ann@example.com", "Domain=example.com", "Username=ann",
          "Source App=Pindra"}},
        {"link",
         link,
         "Link Information",
         {"Title=" + displayTitle(link), "URL=https://www.example.com/a*", "Domain=example.com", "Source App=Pindra"}},
        {"colour",
         clip("#ff8800", ClipboardType::color),
         "Color Information",
         {"Name=Dark Orange", "HEX=#FF8800", "Format=Color Code", "Source App=Pindra"}},
        {"unreadable colour",
         clip("warm", ClipboardType::color),
         "Color Information",
         {"HEX=WARM", "Format=Color Code", "Source App=Pindra"}},
        {"code", code, "Code Information", {"Language=Code", "Lines=3", "Characters=4", "Source App=Pindra"}},
        {"files",
         clip("/a/x.txt\n/b/y.tar.gz", ClipboardType::file),
         "File Information",
         {"File Name=y.tar.gz", "Extension=GZ", "Path=/a/x.txt\n/b/y.tar.gz", "Source App=Pindra"}},
        {"image",
         clip("Image Content", ClipboardType::image),
         "Image Information",
         {"Type=Image / Visual", "Source App=Pindra"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(informationTitle(c.item), c.title) << c.name;
        EXPECT_EQ(rowTexts(informationRows(c.item, false)), c.rows) << c.name;
    }
    // The source app is the last row, and it carries the bundle ID of the app next to the name.
    EXPECT_EQ(informationRows(fromApp, false).last().bundleID, "org.gnome.TextEditor");

    // 660 words read in 200 s.
    QStringList many;
    // 660 words in 200 s is a rate of 3.3 words a second, which also fits the 3s of the ten-word
    // row. The time stays in seconds even above a minute.
    for (int i = 0; i < 660; ++i)
        many << "w";
    // Index 2 relies on the row order Words, Characters, Read Time.
    EXPECT_EQ(informationRows(clip(many.join(' ')), false)[2].value, "200s");
}

TEST(ClipDisplayTextsTest, MaskedInformationShowsNoContent)
{
    ClipboardItem email = clip("ann@example.com");
    ClipboardItem link = clip("https://example.com/reset?token=abc", ClipboardType::link);
    // The page's title can give away as much as the address, so the Title row must be masked too.
    link.extras.edit().linkTitle = QStringLiteral("Reset your password");
    ClipboardItem file = clip("/home/u/secret.key", ClipboardType::file);
    for (const ClipboardItem& item : {email, link, file}) {
        for (const InfoRow& row : informationRows(item, true)) {
            // Two kinds of row stay readable when masked: the source app, and "Type", which names
            // the kind of content and not the content. Every other row of these three clips must
            // be the mask.
            if (row.isSourceApp || row.label == "Type")
                continue;
            EXPECT_EQ(row.value, kMask) << row.label.toStdString();
        }
    }
    // Counts tell nothing of the text.
    EXPECT_EQ(rowTexts(informationRows(clip("hunter2"), true)),
              (QStringList{"Words=1", "Characters=7", "Read Time=1s", "Source App=Pindra"}));
}

TEST(ClipDisplayTextsTest, InformationButtons)
{
    const auto visit = informationButton(clip("https://example.com", ClipboardType::link));
    // Stops the test when there is no button, since the next lines dereference the optional.
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->title, "Visit Site");
    EXPECT_EQ(visit->url, "https://example.com");
    // The button goes by content, not by type: a code clip with an address offers mail. The blanks
    // around the address must not get into the URL.
    const auto mail = informationButton(clip("  ann@example.com  ", ClipboardType::code));
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->title, "Send Email");
    EXPECT_EQ(mail->url, "mailto:ann@example.com");
    // A space inside the host makes the address unusable, so a link clip can also be without a
    // button.
    EXPECT_FALSE(informationButton(clip("http://exa mple.com", ClipboardType::link)));
    EXPECT_FALSE(informationButton(clip("plain")));
}

} // namespace
