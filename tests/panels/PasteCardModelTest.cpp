/*
 * Checks how a clip is turned into what a card of the shelf shows: body kind, texts, colours, menu
 * entries and the look when hovered or selected. Each test passes clips or plain strings to free
 * functions and compares the returned values, so no widget is built. Several tests change one clip
 * in steps, and later checks there depend on the fields set before them.
 */
#include "panels/shelf/PasteCardModel.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace PasteCard;

ClipboardItem clip(const QString& content, ClipboardType type = ClipboardType::text)
{
    ClipboardItem item;
    item.content = content;
    item.type = type;
    return item;
}

TEST(PasteCardModelTest, EmailAddressWinsOverTheKindButNotTheHeader)
{
    // Surrounding blanks and the mailto prefix do not hide an address, and a clip typed as link
    // still gets the email body. Two addresses in one clip are ordinary text.
    const struct {
        QString content;
        ClipboardType type;
        Body body;
    } cases[] = {
        {"  mailto:Ann@example.com \n", ClipboardType::text, Body::email},
        {"mailto:ann@example.com", ClipboardType::link, Body::email},
        {"ann@example.com bob@example.com", ClipboardType::text, Body::text},
        {"https://example.com", ClipboardType::link, Body::link},
        {"#ff0000", ClipboardType::color, Body::color},
        {"int x;", ClipboardType::code, Body::code},
        {"/tmp/a.txt", ClipboardType::file, Body::file},
        {"Image Content", ClipboardType::image, Body::image},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bodyKind(clip(c.content, c.type)), c.body) << c.content.toStdString();
    // The label depends on the type alone, so a link holding an email address is still headed
    // "Link".
    EXPECT_EQ(kindLabel(ClipboardType::link), "Link");
    // Only the blanks around the address go; the prefix and the capital letter stay.
    EXPECT_EQ(emailText("  mailto:Ann@example.com \n"), "mailto:Ann@example.com");
}

TEST(PasteCardModelTest, TextBodySplitsIntoAHeadlineAndTheRest)
{
    // The last number is 5 when a separate headline was taken off and 6 when the body is the whole
    // content. In the second case blank lines vanish and the rest is joined with a space, but the
    // indent of "  Second" survives. A clip of blanks has no headline and keeps its content
    // unchanged.
    const struct {
        QString content;
        TextBody expected;
    } cases[] = {
        // One line: shown twice, bold and in the whole content below.
        {"Hello", {QString("Hello"), "Hello", 6}},
        {"First\n\n  Second\n\t\nThird", {QString("First"), "  Second Third", 5}},
        {"a\r\nb", {QString("a"), "b", 5}},
        {"  \n\t\n ", {std::nullopt, "  \n\t\n ", 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textBody(c.content), c.expected) << c.content.toStdString();
}

TEST(PasteCardModelTest, LinkBodyFallsBackFromTitleToHostToContent)
{
    ClipboardItem titled = clip("https://www.example.com/page", ClipboardType::link);
    titled.extras.edit().linkTitle = QStringLiteral("Example Page");
    EXPECT_EQ(linkBody(titled), (LinkBody{"Example Page", "www.example.com"}));
    EXPECT_EQ(linkBody(clip("https://example.com/x", ClipboardType::link)), (LinkBody{"example.com", "example.com"}));
    // Content that is no address has no host, so it fills both fields itself.
    EXPECT_EQ(linkBody(clip("example com", ClipboardType::link)), (LinkBody{"example com", "example com"}));
}

TEST(PasteCardModelTest, CodeBadgeAndColourAndFileBodies)
{
    ClipboardItem swift = clip("  let x = 1\n", ClipboardType::code);
    // Without a language the badge is a fixed word; with one it is the language in capitals.
    EXPECT_EQ(codeBadge(swift), "CODE");
    swift.language = QStringLiteral("swift");
    EXPECT_EQ(codeBadge(swift), "SWIFT");
    EXPECT_EQ(codeText(swift.content), "let x = 1");

    const ColorBody red = colorBody("#ff0000");
    EXPECT_EQ(red.swatch.light(), QColor(255, 0, 0));
    EXPECT_EQ(red.name, QString("Red"));
    EXPECT_EQ(red.text, "#FF0000");
    const ColorBody unknown = colorBody("nope");
    // An unknown colour gets a gray swatch and no name, but its text is still put in capitals.
    EXPECT_EQ(unknown.swatch, Color::gray());
    EXPECT_FALSE(unknown.name.has_value());
    EXPECT_EQ(unknown.text, "NOPE");

    // With several paths the name comes from the last one and the count goes in the second field.
    // A trailing slash leaves an empty name, because nothing follows the last separator.
    const struct {
        QString content;
        FileBody expected;
    } files[] = {
        {"/home/ann/a.txt\n/home/ann/b.pdf", {"b.pdf", QString("2 files")}},
        {"/home/ann/a.txt", {"a.txt", std::nullopt}},
        {"/home/ann/folder/", {"", std::nullopt}},
    };
    for (const auto& c : files)
        EXPECT_EQ(fileBody(clip(c.content, ClipboardType::file)), c.expected) << c.content.toStdString();
    ClipboardItem named = clip("/a/b", ClipboardType::file);
    named.extras.edit().linkTitle = QStringLiteral("Report");
    EXPECT_EQ(fileBody(named).name, "Report");
    // Fractions are cut off, not rounded: 1920.7 becomes 1920.
    EXPECT_EQ(imageSizeText(QSizeF(1920.7, 1080.2)), QString::fromUtf8("1920 × 1080"));
}

TEST(PasteCardModelTest, RecognizedTextOnlyForImagesWithNonBlankText)
{
    // The clip goes from no text to blank text to real text; the menu check below needs this last
    // state.
    ClipboardItem image = clip("Image Content", ClipboardType::image);
    EXPECT_FALSE(recognizedTextToCopy(image));
    image.extras.edit().extractedText = QStringLiteral(" \n ");
    EXPECT_FALSE(recognizedTextToCopy(image));
    image.extras.edit().extractedText = QStringLiteral("  Total: 42 \n");
    EXPECT_EQ(recognizedTextToCopy(image), QString("Total: 42"));
    // Has extracted text too, which shows that the type decides: only an image offers it for
    // copying.
    ClipboardItem text = clip("words");
    text.extras.edit().extractedText = QStringLiteral("Total");
    EXPECT_FALSE(recognizedTextToCopy(text));

    // Entries with an empty title appear as "" in the lists, so their positions are compared as
    // well.
    const auto titles = [](const QList<MenuEntry>& entries) {
        QStringList list;
        for (const MenuEntry& entry : entries)
            list << entry.title;
        return list;
    };
    EXPECT_EQ(titles(menuEntries(image, "Editor")),
              (QStringList{"Paste to Editor", "Copy", "Copy Recognized Text (OCR)", "", "Quick Look", "Add to Board",
                           "", "Delete"}));
    EXPECT_EQ(titles(menuEntries(text, "Editor")),
              (QStringList{"Paste to Editor", "Copy", "", "Quick Look", "Add to Board", "", "Delete"}));
}

TEST(PasteCardModelTest, NotesGetTheCreamBodyAndSelectionWinsOverHover)
{
    ClipboardItem notes = clip("x");
    // The match on the application name ignores case and accepts a longer name around the word.
    notes.sourceAppName = QStringLiteral("Sticky NOTES");
    EXPECT_EQ(bodyBackground(notes), Color::dsCream());
    // Clearing the name leaves only the bundle identifier, which must not bring the cream
    // background by itself.
    notes.sourceAppName.reset();
    notes.sourceAppBundleID = QStringLiteral("org.gnome.Notes");
    EXPECT_NE(bodyBackground(notes), Color::dsCream());

    // Hovering changes nothing on a selected card, which keeps scale 1.03 instead of 1.015.
    EXPECT_EQ(look(true, true), look(true, false));
    EXPECT_EQ(look(true, true).scale, 1.03);
    EXPECT_EQ(look(true, true).strokeWidth, 2);
    EXPECT_EQ(look(false, true).scale, 1.015);
    EXPECT_TRUE(look(false, true).hoverStroke);
    EXPECT_EQ(look(false, false).scale, 1);
}

TEST(PasteCardModelTest, BoardEntriesShowAnEmojiIconBeforeTheName)
{
    ClipboardCollection board;
    board.name = QStringLiteral("Reading");
    // Symbol names and plain characters are left out of the title. "#" and digits count as emoji
    // in Unicode's tables although they display as text, so "#1" guards against too broad a test.
    // The heart is a text character made an emoji only by the variation selector after it, and is
    // left out too.
    const struct {
        QString icon;
        QString title;
    } cases[] = {
        {QString::fromUtf8("📚"), QString::fromUtf8("📚 Reading")},
        {"folder.fill", "Reading"},
        {"", "Reading"},
        {"#1", "Reading"},
        {QString::fromUtf8("\u2764\uFE0F"), "Reading"},
    };
    for (const auto& c : cases) {
        board.icon = c.icon;
        EXPECT_EQ(boardMenuTitle(board), c.title) << c.icon.toStdString();
    }
}

TEST(PasteCardModelTest, PreviewTitleFallsBackToTheKind)
{
    // Fields are added in order of rising priority: the kind gives way to the application name,
    // and that to the link title.
    ClipboardItem item = clip("x", ClipboardType::code);
    EXPECT_EQ(quickLookTitle(item), "Code");
    item.sourceAppName = QStringLiteral("Editor");
    EXPECT_EQ(quickLookTitle(item), "Editor");
    item.extras.edit().linkTitle = QStringLiteral("Page");
    EXPECT_EQ(quickLookTitle(item), "Page");
}

} // namespace
} // namespace pindra
