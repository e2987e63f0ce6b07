/*
 * Checks the texts, badges and hints shown in the rows of the cursor panel. Each test builds
 * values in memory, hands them to free functions and compares what comes back, without showing a
 * window. Where a function picks between several sources, a local table gives one case for each
 * step of the fallback, and the streamed text tells which case failed. The tests share no state,
 * and only the badge test touches the disk.
 */
#include "panels/cursor/HUDRowPresenter.h"

#include "content/LinkPreview.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

// Fields other than type and content keep their defaults, so a case differs from a plain clip only
// by what the test sets afterwards.
ClipboardItem clipOf(ClipboardType type, const QString& content)
{
    ClipboardItem item;
    item.type = type;
    item.content = content;
    return item;
}

} // namespace

TEST(HUDRowPresenterTest, PreviewTextByKind)
{
    struct Case {
        ClipboardItem item;
        QString expected;
    };
    ClipboardItem titled = clipOf(ClipboardType::text, "body");
    titled.extras.edit().title = "My title";
    ClipboardItem linkWithTitle = clipOf(ClipboardType::link, "https://example.com/a");
    linkWithTitle.extras.edit().linkTitle = "Example page";
    // Stays out of the table because its expected text comes from LinkPreview, not from a literal.
    // It is checked at the end of the test.
    ClipboardItem linkEmptyTitle = clipOf(ClipboardType::link, "https://github.com/pindra/app");
    linkEmptyTitle.extras.edit().linkTitle = "";
    ClipboardItem imageText = clipOf(ClipboardType::image, "Image Content");
    imageText.extras.edit().extractedText = "  line one\nline two \n";
    ClipboardItem imageBlank = clipOf(ClipboardType::image, "Image Content");
    imageBlank.extras.edit().extractedText = "  \n";
    // Line breaks collapse to single spaces and the ends are trimmed, so "  line one\nline two \n"
    // gives "line one line two". A single path shows its last component, several show a count, and
    // empty content counts as 0 files, not 1. Images show their extracted text, or "Image" when
    // that is missing or blank; the content of an image clip does not appear.
    const QList<Case> table{
        {titled, "My title"},
        {linkWithTitle, "Example page"},
        {clipOf(ClipboardType::link, "not a link"), "not a link"},
        {clipOf(ClipboardType::file, "/home/me/a.txt"), "a.txt"},
        {clipOf(ClipboardType::file, "/a\n/b\n/c"), "3 files"},
        {clipOf(ClipboardType::file, ""), "0 files"},
        {imageText, "line one line two"},
        {imageBlank, "Image"},
        {clipOf(ClipboardType::image, "Image Content"), "Image"},
        {clipOf(ClipboardType::color, "#ff0000"), "Red \u00B7 #FF0000"},
        {clipOf(ClipboardType::text, "   first\nsecond\n"), "first second"},
        {clipOf(ClipboardType::code, "\tlet x = 1\nlet y = 2"), "let x = 1 let y = 2"},
    };
    for (const Case& c : table)
        EXPECT_EQ(hudPreviewText(c.item), c.expected) << c.item.content.toStdString();

    // An empty link title counts as no title: the row shows the one derived from the address.
    const LinkPreview preview = *LinkPreview::fromURLString(linkEmptyTitle.content);
    EXPECT_EQ(hudPreviewText(linkEmptyTitle), preview.title);
}

TEST(HUDRowPresenterTest, SourceLabelPrefersSiteThenTitleThenApp)
{
    struct Case {
        ClipboardItem item;
        QString expected;
    };
    // Has no source address, so the site comes from the link itself, and it still wins over the
    // application name.
    ClipboardItem bareLink = clipOf(ClipboardType::link, "https://www.example.org/x");
    bareLink.sourceAppName = "Firefox";
    ClipboardItem fromPage = clipOf(ClipboardType::text, "quote");
    fromPage.sourceURL = "https://www.news.example.com/story";
    fromPage.sourceAppName = "Firefox";
    // A file address has no host, so the file name takes its place.
    ClipboardItem fromFile = clipOf(ClipboardType::text, "line");
    fromFile.sourceURL = "file:///home/me/notes.md";
    // A mailto address has neither a host nor a file to name, so the label moves on to the source
    // title.
    ClipboardItem noHost = clipOf(ClipboardType::text, "x");
    noHost.sourceURL = "mailto:someone@example.com";
    noHost.sourceTitle = "Inbox";
    ClipboardItem titled = clipOf(ClipboardType::text, "x");
    titled.sourceTitle = "Document 1";
    ClipboardItem fromApp = clipOf(ClipboardType::text, "x");
    fromApp.sourceAppName = "Text Editor";
    // The last two rows have no source at all: an image falls back to its kind, plain text to
    // "Clipboard".
    const QList<Case> table{{bareLink, "example.org"},
                            {fromPage, "news.example.com"},
                            {fromFile, "notes.md"},
                            {noHost, "Inbox"},
                            {titled, "Document 1"},
                            {fromApp, "Text Editor"},
                            {clipOf(ClipboardType::image, "Image Content"), "Image"},
                            {clipOf(ClipboardType::text, "x"), "Clipboard"}};
    for (const Case& c : table)
        EXPECT_EQ(hudSourceLabel(c.item), c.expected) << c.expected.toStdString();

    // A link without its page address shows no application icon.
    EXPECT_FALSE(hudShowsAppIcon(bareLink));
    EXPECT_TRUE(hudShowsAppIcon(fromPage));
    EXPECT_FALSE(hudShowsAppIcon(titled));
}

TEST(HUDRowPresenterTest, BadgeFallsBackToTheKindSymbol)
{
    // Removes the directory and the file when the test ends, so the path below exists for all the
    // checks in between.
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The first flag alone decides between a thumbnail and the generic badge for an image.
    EXPECT_EQ(hudBadgeKind(clipOf(ClipboardType::image, ""), true, false), HUDBadgeKind::thumbnail);
    EXPECT_EQ(hudBadgeKind(clipOf(ClipboardType::image, ""), false, false), HUDBadgeKind::generic);
    // With both flags off, colours and links are judged by their content: a value that does not
    // parse gets the generic badge.
    EXPECT_EQ(hudBadgeKind(clipOf(ClipboardType::color, "#10B981"), false, false), HUDBadgeKind::swatch);
    EXPECT_EQ(hudBadgeKind(clipOf(ClipboardType::color, "not a colour"), false, false), HUDBadgeKind::generic);
    EXPECT_EQ(hudBadgeKind(clipOf(ClipboardType::link, "https://example.com"), false, false), HUDBadgeKind::linkTile);
    EXPECT_EQ(hudBadgeKind(clipOf(ClipboardType::link, "nothing"), false, false), HUDBadgeKind::generic);
    EXPECT_EQ(hudBadgeKind(clipOf(ClipboardType::file, path), false, true), HUDBadgeKind::fileIcon);
    // Two paths give the generic badge even with the second flag set, since one file icon can't
    // stand for both.
    EXPECT_EQ(hudBadgeKind(clipOf(ClipboardType::file, path + "\n/b"), false, true), HUDBadgeKind::generic);
    EXPECT_EQ(hudBadgeKind(clipOf(ClipboardType::file, "/gone"), false, false), HUDBadgeKind::generic);

    struct Case {
        ClipboardItem item;
        bool fileTint;
        HUDGenericBadge expected;
    };
    // The source application overrides the symbol of the kind: the same text without it would get
    // "text.alignleft".
    ClipboardItem ide = clipOf(ClipboardType::text, "x");
    ide.sourceAppName = "Visual Studio Code";
    // A missing tint is part of the expected value, so a kind that gains a colour fails here. The
    // mailto text keeps the plain text symbol, as this badge has none for email addresses.
    const QList<Case> table{
        {clipOf(ClipboardType::text, "mailto:me@example.com"), false, {"text.alignleft", Color::dsViolet()}},
        {clipOf(ClipboardType::code, "int x;"), false, {"chevron.left.forwardslash.chevron.right", Color::dsIndigo()}},
        {clipOf(ClipboardType::file, "/a\n/b\n/c"), true, {"folder.fill", Color::dsGreen()}},
        {clipOf(ClipboardType::color, "nope"), false, {"paintpalette.fill", std::nullopt}},
        {clipOf(ClipboardType::image, ""), false, {"photo.fill", std::nullopt}},
        {clipOf(ClipboardType::link, "x"), false, {"link", std::nullopt}},
        {ide, false, {"curlybraces", std::nullopt}},
    };
    for (const Case& c : table)
        EXPECT_EQ(hudGenericBadge(c.item, c.fileTint), c.expected) << c.expected.symbol.toStdString();
}

TEST(HUDRowPresenterTest, FirstNineRowsCarryShortcuts)
{
    // Rows count from 0 and shortcuts from 1: row 0 is "Ctrl+1", row 8 is "Ctrl+9", and row 9 has
    // no label.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(hudShortcutLabel(i), QStringLiteral("Ctrl+%1").arg(i + 1));
    EXPECT_EQ(hudShortcutLabel(9), std::nullopt);
    EXPECT_EQ(hudShortcutLabel(40), std::nullopt);
}

TEST(HUDRowPresenterTest, SnippetContentOnOneLineUnexpanded)
{
    Snippet s;
    s.content = "Dear {clipboard},\nsee you {date}\n";
    // Placeholders stay as typed. The final line break becomes a space and is kept, unlike in
    // hudPreviewText, which trims the ends.
    EXPECT_EQ(hudSnippetContentLine(s), "Dear {clipboard}, see you {date} ");
}

TEST(HUDRowPresenterTest, TargetHintOnlyForFormatChangingRules)
{
    // One rule is changed step by step, so the order of the checks matters: skipImages stays set
    // from the second check on and must not produce a hint by itself.
    AppRule rule;
    rule.bundleID = "org.gnome.TextEditor";
    rule.appName = "Text Editor";
    EXPECT_EQ(cursorTargetHint(std::nullopt), std::nullopt);
    rule.skipImages = true;
    EXPECT_EQ(cursorTargetHint(rule), std::nullopt) << "no format";
    rule.format = PasteFormat::keepFormatting;
    EXPECT_EQ(cursorTargetHint(rule), std::nullopt);
    rule.format = PasteFormat::plainText;
    // The extra parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_EQ(cursorTargetHint(rule),
              (CursorTargetHint{"Plain text", "text.alignleft", "App rule: paste as Plain text in Text Editor"}));
    rule.format = PasteFormat::markdown;
    EXPECT_EQ(cursorTargetHint(rule)->symbol, "number");

    // An application without a name still gets a usable label.
    RunningApplication app;
    EXPECT_EQ(pasteTargetName(app), "App");
    app.localizedName = "Files";
    EXPECT_EQ(pasteTargetName(app), "Files");
}

TEST(HUDRowPresenterTest, SeparatorTextsAndStackTitle)
{
    EXPECT_EQ(stackSeparatorDescription(StackSeparator::newLine), "Each clip on its own line");
    EXPECT_EQ(stackSeparatorDescription(StackSeparator::tab), "Moves to the next field: fills forms and spreadsheets");
    EXPECT_EQ(stackSeparatorDescription(StackSeparator::space), "Clips run together on one line");
    EXPECT_EQ(stackSeparatorDescription(StackSeparator::nothing), "Clips pasted back to back");
    EXPECT_EQ(pasteStackTitle(3), "Paste 3");
}

TEST(HUDRowPresenterTest, SelectedChipInvertsWithTheAppearance)
{
    // Fill and text swap the same two colours between appearances. Both use the light variant of
    // the gray, even in the dark appearance, so the pair keeps its contrast.
    EXPECT_EQ(scopeChipFill(true).resolved(lightAppearanceName), Color::dsGray975().light());
    EXPECT_EQ(scopeChipFill(true).resolved(darkAppearanceName), QColor(Qt::white));
    EXPECT_EQ(scopeChipText(true).resolved(lightAppearanceName), QColor(Qt::white));
    EXPECT_EQ(scopeChipText(true).resolved(darkAppearanceName), Color::dsGray975().light());
    EXPECT_EQ(scopeChipFill(false), Color::clear());
}
