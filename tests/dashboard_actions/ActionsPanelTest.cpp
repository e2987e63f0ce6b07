// The detail pane's action row and Actions card, as lists: which rows a clip
// gets, what their subtitles say, what a masked clip keeps to itself, and
// which addresses may be opened.

#include "dashboard/ActionsPanel.h"
#include "dashboard/ClipActionRow.h"
#include "dashboard/ClipDisplayTexts.h"

#include "dashboard_actions/ActionTestSupport.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pindra {

namespace {

// A shorter name for the shared builder. It sets only the type and the content, so a test that
// depends on another property has to set it on the returned clip.
const auto clip = test::clipOf;
using test::PrintTo;

// Builds an image clip with a fixed content and the given recognition results. An argument left
// out stays nullopt, which lets the tables tell "nothing recognised yet" from "recognised, but
// blank", such as " \n\t ".
ClipboardItem image(std::optional<QString> extracted = std::nullopt, std::optional<QString> barcode = std::nullopt)
{
    ClipboardItem item = clip(ClipboardType::image, QStringLiteral("Image"));
    item.extras.edit().extractedText = std::move(extracted);
    item.extras.edit().barcodePayload = std::move(barcode);
    return item;
}

// Keeps the order of the rows and any duplicates, so comparing two title lists checks order and
// count as well as presence.
QStringList titles(const QList<ActionsPanelRow>& rows)
{
    QStringList result;
    for (const ActionsPanelRow& row : rows)
        result << row.title;
    return result;
}

// Returns a reference into the list that was passed in. When that list is a temporary, as in
// rowTitled(actionsPanel(...), ...), the reference is valid only until the end of the full
// expression: read the field there or copy the row. The first match wins.
const ActionsPanelRow& rowTitled(const QList<ActionsPanelRow>& rows, const QString& title)
{
    for (const ActionsPanelRow& row : rows) {
        if (row.title == title)
            return row;
    }
    // Static because the function returns a reference, and a plain local would be gone by the time
    // the caller reads it. ADD_FAILURE does not stop the test, so the caller goes on and compares
    // against this default row.
    static const ActionsPanelRow none;
    ADD_FAILURE() << "no row " << title.toStdString();
    return none;
}

// One clip and the titles its panel must show, in order. The name appears in failure output
// through PrintTo and, turned into a test name by caseName, in the list of tests.
struct PanelCase {
    const char* name;
    ClipboardItem item;
    QStringList titles;
};

class ActionsPanelKindTest : public ::testing::TestWithParam<PanelCase> { };

TEST_P(ActionsPanelKindTest, OffersTheRowsOfTheClipsGroupThenShare)
{
    // The second argument is the masked flag. These cases all look at the revealed panel; the
    // masked one is compared with it in ActionsPanelMaskTest.
    EXPECT_EQ(titles(actionsPanel(GetParam().item, false)), GetParam().titles);
}

// Defined ahead of the two lists below because they copy it while they are initialised, and
// variables at namespace scope in one file are initialised in the order they are defined.
const QString share = QStringLiteral("Share…");
// The four rows that close the list of every image case. Rows that depend on recognised text or a
// code come before them.
const QStringList imageTail{"Preview Image", "Save Image As…", "Copy Image", share};
// The full list for plain text that is neither blank nor an address and is short enough for a QR
// code. Cases that lose the QR row derive their list from this one.
const QStringList textRows{"Paste into Current App", "Copy in UPPERCASE", "Copy in lowercase", "Copy in Title Case",
                           "Write with AI…",         "Show QR Code",      "Transform text…",   share};
// Takes the list by value, so the shared constant stays as it is. A title that is not in the list
// removes nothing, and the case then expects the full list.
QStringList without(QStringList list, const QString& title)
{
    list.removeAll(title);
    return list;
}

// The QR limit is probed in UTF-8 bytes, not characters: U+00E9 takes two bytes, so 1000 of them
// make exactly 2000 and keep the QR row, and one more "a" makes 2001 and drops it. The long link
// has 20 + 1990 = 2010 bytes. Empty text has no QR row either. Only a web address gets an open
// row, in a link as in a scanned code, and a scheme in capitals counts too. Blank recognised text
// is treated like none. Two paths on separate lines turn "Reveal in Files" into "Reveal All in
// Files".
INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionsPanelKindTest,
    ::testing::Values(PanelCase{"link",
                                clip(ClipboardType::link, "https://example.com/a?utm_source=x"),
                                {"Open in Browser", "Copy Clean URL", "Copy Markdown Link", "Show QR Code", share}},
                      PanelCase{"www link",
                                clip(ClipboardType::link, "www.example.com"),
                                {"Open in Browser", "Copy Clean URL", "Copy Markdown Link", "Show QR Code", share}},
                      PanelCase{"link of another scheme",
                                clip(ClipboardType::link, "javascript:alert(1)"),
                                {"Copy Clean URL", "Copy Markdown Link", "Show QR Code", share}},
                      PanelCase{"link over 2000 bytes",
                                clip(ClipboardType::link, "https://example.com/" + QString(1990, u'a')),
                                {"Open in Browser", "Copy Clean URL", "Copy Markdown Link", share}},
                      PanelCase{"email text with blanks",
                                clip(ClipboardType::text, " ada@example.org\n"),
                                {"Compose Email", "Copy Email Address", "Copy Domain", share}},
                      PanelCase{"mailto text",
                                clip(ClipboardType::text, "mailto:ada@example.org"),
                                {"Compose Email", "Copy Email Address", "Copy Domain", share}},
                      PanelCase{"image without text", image(), QStringList{"Extract Text from Image"} + imageTail},
                      PanelCase{"image with blank text", image(" \n\t "),
                                QStringList{"Extract Text from Image"} + imageTail},
                      PanelCase{"image with text and web code", image("Total 12", "HTTPS://EXAMPLE.COM/menu"),
                                QStringList{"Copy Extracted Text", "Extract & Format Text…", "Copy QR Code Content",
                                            "Open QR Code Link"}
                                    + imageTail},
                      PanelCase{"image with network code", image(std::nullopt, "WIFI:S:home;T:WPA;P:pass;;"),
                                QStringList{"Extract Text from Image", "Copy QR Code Content"} + imageTail},
                      PanelCase{"image with script code", image(std::nullopt, "javascript:alert(1)"),
                                QStringList{"Extract Text from Image", "Copy QR Code Content"} + imageTail},
                      PanelCase{"colour",
                                clip(ClipboardType::color, "#ff8800"),
                                {"Copy HEX Code", "Copy RGB String", "Copy HSL String", share}},
                      PanelCase{"colour that no longer parses", clip(ClipboardType::color, "not a colour"), {share}},
                      PanelCase{"code",
                                clip(ClipboardType::code, "let x = 1"),
                                {"Open in Code Editor", "Copy Markdown Block", "Copy Trimmed Code", share}},
                      PanelCase{"file",
                                clip(ClipboardType::file, "/home/ada/notes.txt"),
                                {"Open File", "Reveal in Files", "Copy File Path", share}},
                      PanelCase{"several files",
                                clip(ClipboardType::file, "/home/ada/a.txt\n/home/ada/b.txt"),
                                {"Open File", "Reveal All in Files", "Copy File Path", share}},
                      PanelCase{"text", clip(ClipboardType::text, "hello"), textRows},
                      PanelCase{"empty text", clip(ClipboardType::text, ""), without(textRows, "Show QR Code")},
                      PanelCase{"text of 2000 bytes", clip(ClipboardType::text, QString(1000, QChar(0xE9))), textRows},
                      PanelCase{"text of 2001 bytes", clip(ClipboardType::text, QString(1000, QChar(0xE9)) + "a"),
                                without(textRows, "Show QR Code")}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return test::caseName(info.param.name); });

// A row carries a subtitle, which is shown, and an argument, which it acts on. The two often
// differ, so the checks name the one they mean.
TEST(ActionsPanelTest, SubtitlesPreviewWhatEachRowCopies)
{
    // The address has one tracking parameter and one that matters. Opening must use it untouched,
    // while the QR code drops utm_source and keeps id=4.
    ClipboardItem link = clip(ClipboardType::link, "https://www.example.com/docs?utm_source=news&id=4");
    link.extras.edit().linkTitle = QStringLiteral("Docs");
    auto rows = actionsPanel(link, false);
    EXPECT_EQ(rowTitled(rows, "Copy Markdown Link").subtitle, "[Docs](example.com)");
    EXPECT_EQ(rowTitled(rows, "Open in Browser").argument, link.content);
    EXPECT_EQ(rowTitled(rows, "Show QR Code").argument, "https://www.example.com/docs?id=4");
    // Without a title the Markdown row falls back to the word "Link" as its label.
    link.extras.edit().linkTitle.reset();
    EXPECT_EQ(rowTitled(actionsPanel(link, false), "Copy Markdown Link").subtitle, "[Link](example.com)");
    // A "www." address opens over https.
    EXPECT_EQ(
        rowTitled(actionsPanel(clip(ClipboardType::link, "www.example.com/a"), false), "Open in Browser").argument,
        "https://www.example.com/a");
    // A "mailto:" text is written once.
    EXPECT_EQ(
        rowTitled(actionsPanel(clip(ClipboardType::text, "mailto:ada@example.org"), false), "Compose Email").argument,
        "mailto:ada@example.org");

    // The blanks around the address are trimmed before any row uses it, and the whole host after
    // the "@" counts as the domain, including "mail.".
    rows = actionsPanel(clip(ClipboardType::text, " ada@mail.example.org "), false);
    EXPECT_EQ(rowTitled(rows, "Compose Email").argument, "mailto:ada@mail.example.org");
    EXPECT_EQ(rowTitled(rows, "Copy Email Address").subtitle, "ada@mail.example.org");
    // The "@" belongs to the preview only. The argument checked next has none, and
    // DetailActionsDispatchTest.cpp expects the copied text without it as well.
    EXPECT_EQ(rowTitled(rows, "Copy Domain").subtitle, "@mail.example.org");
    EXPECT_EQ(rowTitled(rows, "Copy Domain").argument, "mail.example.org");

    // Covers the singular: one word gives "1 word", while the two-word clip below gives "2 words".
    EXPECT_EQ(rowTitled(actionsPanel(image(" Total\n"), false), "Copy Extracted Text").subtitle,
              "1 word recognized via OCR");
    // Both ends are trimmed, but the two blanks inside "Total  12" stay in the argument. They
    // still separate just two words, so a double blank must not be counted as an extra one.
    rows = actionsPanel(image("\n Total  12 \n", "https://example.com"), false);
    EXPECT_EQ(rowTitled(rows, "Copy Extracted Text").subtitle, "2 words recognized via OCR");
    EXPECT_EQ(rowTitled(rows, "Copy Extracted Text").argument, "Total  12");
    // Only the host is previewed for a scanned link, without its scheme.
    EXPECT_EQ(rowTitled(rows, "Open QR Code Link").subtitle, "example.com");

    // A colour in the rgb notation keeps it in the HEX row.
    rows = actionsPanel(clip(ClipboardType::color, "rgb(255, 0, 0)"), false);
    // The row puts the stored notation in capitals and does not convert it to "#FF0000".
    EXPECT_EQ(rowTitled(rows, "Copy HEX Code").subtitle, "RGB(255, 0, 0)");
    EXPECT_EQ(rowTitled(rows, "Copy RGB String").subtitle, "rgb(255, 0, 0)");
    // Pure red has hue 0 and full saturation. Its lightness is the mean of the largest and
    // smallest channel, (255 + 0) / 2 of 255, which is 50%.
    EXPECT_EQ(rowTitled(rows, "Copy HSL String").subtitle, "hsl(0°, 100%, 50%)");

    // The three file rows preview different parts of one path: the file name, the folder that
    // holds it, and the whole path.
    rows = actionsPanel(clip(ClipboardType::file, "/home/ada/notes.txt"), false);
    EXPECT_EQ(rowTitled(rows, "Open File").subtitle, "notes.txt");
    EXPECT_EQ(rowTitled(rows, "Reveal in Files").subtitle, "/home/ada");
    EXPECT_EQ(rowTitled(rows, "Copy File Path").subtitle, "/home/ada/notes.txt");

    // 50 characters: the case rows preview 30, in full case mapping.
    rows = actionsPanel(clip(ClipboardType::text, "die straße ist lang " + QString(30, u'x')), false);
    // The text is cut to 30 characters before the case is changed: 20 of the sentence and 10 of
    // the x's. Since "ß" becomes "SS", the upper-case preview is 31 characters long. Cutting after
    // the mapping would leave only nine X's here.
    EXPECT_EQ(rowTitled(rows, "Copy in UPPERCASE").subtitle, "DIE STRASSE IST LANG XXXXXXXXXX");
    EXPECT_EQ(rowTitled(rows, "Copy in lowercase").subtitle, "die straße ist lang xxxxxxxxxx");
    EXPECT_EQ(rowTitled(rows, "Copy in Title Case").subtitle, "Die Straße Ist Lang Xxxxxxxxxx");
}

// Screen readers hear what a case row copies whole, not the start it shows;
// a short clip's subtitle is already whole, and a masked clip says nothing.
TEST(ActionsPanelTest, CaseRowsGiveScreenReadersTheWholeText)
{
    // 55 characters, well over the 30 that a case row previews, with an ending that shows up only
    // in the whole text.
    const QString longText = "die straße ist lang " + QString(30, u'x') + " ende";
    // An empty whole means that the row must offer no separate text for screen readers.
    struct Case {
        const char* name;
        QString content;
        bool masked;
        const char* title;
        QString whole;
    };
    // The "lower" case starts from text already in capitals, where "ß" has become "SS".
    // Lower-casing cannot bring it back, so "strasse" is expected and not "straße". In the "title"
    // case only the first x of the long run is a capital.
    const Case cases[] = {
        {"upper", longText, false, "Copy in UPPERCASE", "DIE STRASSE IST LANG " + QString(30, u'X') + " ENDE"},
        {"lower", longText.toUpper(), false, "Copy in lowercase",
         "die strasse ist lang " + QString(30, u'x') + " ende"},
        {"title", longText, false, "Copy in Title Case", "Die Straße Ist Lang X" + QString(29, u'x') + " Ende"},
        {"short", "kurz", false, "Copy in UPPERCASE", QString()},
        {"masked", longText, true, "Copy in UPPERCASE", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied, not bound by reference: rowTitled points into the temporary list from
        // actionsPanel, which is destroyed at the end of this statement.
        const ActionsPanelRow row = rowTitled(actionsPanel(clip(ClipboardType::text, c.content), c.masked), c.title);
        EXPECT_EQ(row.wholeSubtitle, c.whole);
        // The visible start has to be a true beginning of what is read out. The check is skipped
        // when no whole text is expected, because an empty string does not start with a subtitle
        // such as "KURZ".
        if (!c.whole.isEmpty()) {
            EXPECT_TRUE(c.whole.startsWith(row.subtitle));
        }
    }
}

// A clip together with the fragments that would give it away. The clip itself need not be marked
// as sensitive, since the test passes the masked flag to actionsPanel directly.
struct MaskCase {
    const char* name;
    ClipboardItem item;
    // Pieces of the content that must not show while the clip is masked.
    QStringList secrets;
};

class ActionsPanelMaskTest : public ::testing::TestWithParam<MaskCase> { };

// Uses the revealed panel of the same clip as the reference: the masked panel must equal it
// without the two QR rows, with the same arguments, and with subtitles that are either unchanged
// or replaced by the mask text.
TEST_P(ActionsPanelMaskTest, KeepsTheContentOutOfEverySubtitleAndOffersNoQRCode)
{
    const MaskCase& c = GetParam();
    const QList<ActionsPanelRow> revealed = actionsPanel(c.item, false);
    const QList<ActionsPanelRow> masked = actionsPanel(c.item, true);
    // The revealed rows minus both QR actions, in their original order, so that index i means the
    // same row in expected and in masked.
    QList<ActionsPanelRow> expected;
    for (const ActionsPanelRow& row : revealed) {
        if (row.action != PanelAction::showLinkQRCode && row.action != PanelAction::showTextQRCode)
            expected << row;
    }
    // ASSERT and not EXPECT, because the loop below reads expected at the index of masked and
    // would run past its end if the lists differed in length.
    ASSERT_EQ(titles(masked), titles(expected));
    for (qsizetype i = 0; i < masked.size(); ++i) {
        const QString& subtitle = masked[i].subtitle;
        // An unchanged subtitle is fine for rows with a fixed description. The search for secrets
        // below catches one that stayed unchanged although it quotes the clip.
        EXPECT_TRUE(subtitle == expected[i].subtitle || subtitle == QString::fromUtf8(kMaskedText))
            << masked[i].title.toStdString();
        // Case is ignored because some rows change it: the upper-case preview of "password k9Qz"
        // would show "K9QZ" and slip past an exact search.
        for (const QString& secret : c.secrets)
            EXPECT_FALSE(subtitle.contains(secret, Qt::CaseInsensitive)) << masked[i].title.toStdString();
        // The rows still act on the real content.
        EXPECT_EQ(masked[i].argument, expected[i].argument);
    }
}

// The secret stands in the link's title as well as in its address. The Markdown row previews the
// title, so hiding the address alone would not be enough.
ClipboardItem titledLink()
{
    ClipboardItem item = clip(ClipboardType::link, "https://vault.example.com/reset?token=k9Qz");
    item.extras.edit().linkTitle = QStringLiteral("Reset k9Qz");
    return item;
}

// For the colour, the secrets include "rgb(" and "hsl(": a converted notation reveals the colour
// without containing its hex digits. The image case hides both the recognised text and the content
// of the code.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionsPanelMaskTest,
    ::testing::Values(MaskCase{"link", titledLink(), {"vault", "k9Qz"}},
                      MaskCase{"email", clip(ClipboardType::text, "k9qz@vault.example.org"), {"k9qz", "vault"}},
                      MaskCase{"image code", image("token k9Qz", "https://vault.example.com/k9Qz"), {"vault", "k9Qz"}},
                      MaskCase{"colour", clip(ClipboardType::color, "#123abc"), {"123abc", "rgb(", "hsl("}},
                      MaskCase{"file", clip(ClipboardType::file, "/home/ada/k9Qz/vault.kdbx"), {"k9Qz", "vault"}},
                      MaskCase{"text", clip(ClipboardType::text, "password k9Qz"), {"password", "k9Qz"}}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return test::caseName(info.param.name); });

// The rest of each word is lower-cased, so "wORLD" becomes "World". Separators are kept as they
// are, including the double blank, and an accented first letter is capitalised too.
TEST(ActionsPanelTest, CapitalizesEveryWordAfterBlanksTabsAndLineBreaks)
{
    EXPECT_EQ(capitalizedText("hello wORLD\tfoo\nbar  éa"), "Hello World\tFoo\nBar  Éa");
}

// One clip seen in one category, with the buttons expected for it from left to right.
struct RowCase {
    const char* name;
    ClipboardItem item;
    DashboardCategory category;
    // Title or, for an icon button, its accessible name.
    QStringList names;
    // Runs parallel to names, one entry per button; an empty string stands for a button without a
    // tooltip.
    QStringList toolTips;
};

class ClipActionRowTest : public ::testing::TestWithParam<RowCase> { };

TEST_P(ClipActionRowTest, OffersTheButtonsOfTheCategoryAndClip)
{
    QStringList names;
    QStringList toolTips;
    for (const ClipActionButton& button : clipActionRow(GetParam().item, GetParam().category)) {
        // An icon button has an empty title, so its accessible name takes the title's place. A
        // button with neither would show up as an empty entry and fail the comparison.
        names << (button.title.isEmpty() ? button.accessibleName : button.title);
        toolTips << button.toolTip;
    }
    EXPECT_EQ(names, GetParam().names);
    EXPECT_EQ(toolTips, GetParam().toolTips);
}

// Works on its own copy and returns it, so the call can be nested around clip() inside a table.
// The same goes for trashed().
ClipboardItem pinned(ClipboardItem item)
{
    item.isPinned = true;
    return item;
}
ClipboardItem trashed(ClipboardItem item)
{
    item.isDeleted = true;
    return item;
}

// Text and colour clips can be edited, while image and file clips offer only "Rename", both as
// name and as tooltip. The trash replaces the whole row by two buttons that have no tooltips.
INSTANTIATE_TEST_SUITE_P(Rows, ClipActionRowTest,
                         ::testing::Values(RowCase{"text",
                                                   clip(ClipboardType::text, "a"),
                                                   DashboardCategory::all,
                                                   {"Paste", "Copy", "Pin", "Edit", "Move to Trash"},
                                                   {"", "", "Pin", "Edit or rename", "Move to Trash"}},
                                           RowCase{"pinned colour",
                                                   pinned(clip(ClipboardType::color, "#fff")),
                                                   DashboardCategory::pinned,
                                                   {"Paste", "Copy", "Unpin", "Edit", "Move to Trash"},
                                                   {"", "", "Unpin", "Edit or rename", "Move to Trash"}},
                                           RowCase{"image",
                                                   clip(ClipboardType::image, "Image"),
                                                   DashboardCategory::images,
                                                   {"Paste", "Copy", "Pin", "Rename", "Move to Trash"},
                                                   {"", "", "Pin", "Rename", "Move to Trash"}},
                                           RowCase{"file",
                                                   clip(ClipboardType::file, "/a"),
                                                   DashboardCategory::all,
                                                   {"Paste", "Copy", "Pin", "Rename", "Move to Trash"},
                                                   {"", "", "Pin", "Rename", "Move to Trash"}},
                                           // The category decides, not the clip's own flag.
                                           RowCase{"trash",
                                                   clip(ClipboardType::text, "a"),
                                                   DashboardCategory::trash,
                                                   {"Restore", "Delete forever"},
                                                   {"", ""}},
                                           RowCase{"trashed clip elsewhere",
                                                   trashed(clip(ClipboardType::text, "a")),
                                                   DashboardCategory::all,
                                                   {"Paste", "Copy", "Pin", "Edit", "Move to Trash"},
                                                   {"", "", "Pin", "Edit or rename", "Move to Trash"}}),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return test::caseName(info.param.name); });

// Index 2 is the pin button, after Paste and Copy. The checks depend on that order, which the
// cases above fix for every category but the trash, where the row has just two buttons.
TEST(ClipActionRowTest, APinnedClipShowsTheFilledPinInAmber)
{
    const ClipboardItem item = clip(ClipboardType::text, "a");
    const ClipActionButton pin = clipActionRow(pinned(item), DashboardCategory::all)[2];
    EXPECT_EQ(pin.symbol, "pin.fill");
    EXPECT_TRUE(pin.amberTint);
    // The same clip without the pin, to show that symbol and tint both follow the flag.
    const ClipActionButton unpinned = clipActionRow(item, DashboardCategory::all)[2];
    EXPECT_EQ(unpinned.symbol, "pin");
    EXPECT_FALSE(unpinned.amberTint);
}

} // namespace

} // namespace pindra
