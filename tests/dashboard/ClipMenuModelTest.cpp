/*
 * Checks the context menu that clipContextMenu builds from a clip, the place it is opened in and a
 * small context. One table of clips feeds two tests: outside the Trash each row must give its own
 * list of titles in four places, and in the Trash each must give the same two entries. The actual
 * menu is flattened to titles, and the expected one is put together from a fixed frame and the
 * parts that vary by kind. The last test covers what titles don't show: symbols, commands,
 * submenus and accessible names.
 */
#include "dashboard/ClipMenuModel.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace pindra;

namespace {

const QString kDivider = QStringLiteral("—");

// The titles in order, a divider as "—".
QStringList titles(const QList<ClipMenuItem>& menu)
{
    QStringList list;
    for (const ClipMenuItem& item : menu)
        list << (item.separator ? kDivider : item.title);
    return list;
}

// Sets only kind and content. The table's rows change single fields on top, so a difference in the
// menu can be traced to that field.
ClipboardItem clip(ClipboardType type, const QString& content)
{
    ClipboardItem item;
    item.type = type;
    item.content = content;
    return item;
}

// The regular menu around its varying parts: the entries above the first
// divider and the kind group.
QStringList regular(const QStringList& top, const QStringList& kindGroup,
                    const QString& pin = QStringLiteral("Pin Clip"))
{
    // The pin and board group and the closing entries are the same for every kind. With an empty
    // kindGroup the second divider is followed directly by "Share…", so no two dividers meet.
    return top + QStringList{kDivider, pin, QStringLiteral("Add to Board"), kDivider} + kindGroup
           + QStringList{QStringLiteral("Share…"), kDivider, QStringLiteral("Move to Trash")};
}

// Shared by text, links, colours and code. Images and files have their own lists, without "Save as
// Snippet…" and "Edit…".
const QStringList kTextTop{"Copy to Clipboard", "Paste to Active App", "Save as Snippet…", "Rename…", "Edit…"};

struct KindCase {
    const char* name;
    ClipboardItem item;
    // Written as two flags in the table: the first hides the clip's value, the second says that
    // its source can be opened.
    ClipMenuContext context;
    QStringList expected;
};

// Builds the rows anew on each call, so a test can alter its copy of a clip without affecting
// another test.
QList<KindCase> kindCases()
{
    // Rich text adds the two plain text entries. "Go to Source" needs both the address set here
    // and the second context flag; the next two rows each leave out one of them and get the
    // ordinary list.
    ClipboardItem rich = clip(ClipboardType::text, "Bold words");
    rich.hasRichText = true;
    rich.sourceURL = "https://example.com/page";
    ClipboardItem unopenedSource = clip(ClipboardType::text, "Quote");
    unopenedSource.sourceURL = "https://example.com/page";
    ClipboardItem ocr = clip(ClipboardType::image, "Image Content");
    ocr.extras.edit().extractedText = "  Invoice 42\n";
    // The spaces and line break around the text don't matter, but the next clip has nothing else,
    // and recognised text that is blank counts as none.
    ClipboardItem blankOcr = clip(ClipboardType::image, "Image Content");
    blankOcr.extras.edit().extractedText = " \n\t";
    ClipboardItem pinned = clip(ClipboardType::code, "let a = 1");
    pinned.isPinned = true;
    const QStringList linkGroup{"Open in Browser", "Copy Clean URL", "Copy as Markdown Link"};
    const QStringList imageTop{"Copy to Clipboard", "Paste to Active App", "Rename…"};
    const QStringList fileGroup{"Open File", "Reveal in Files", "Copy File Path"};
    // Only the https link is offered to the browser; the javascript and file addresses keep the
    // two copying entries, and words that form no address get no group at all. An e-mail address
    // is found in text and link clips alike, with the space around it ignored. For #FF8000 the
    // channels are 255, 128 and 0, which gives a hue of 30°, full saturation and 50% lightness.
    // These values stand in the titles, so a masked colour has to drop them or the menu would
    // reveal it.
    return {
        {"plain text",
         clip(ClipboardType::text, "Hello there"),
         {},
         regular(kTextTop, {"Copy in UPPERCASE", "Copy in lowercase"})},
        {"rich text with a source that opens",
         rich,
         {false, true},
         regular({"Copy to Clipboard", "Copy as Plain Text", "Paste to Active App", "Paste as Plain Text",
                  "Go to Source", "Save as Snippet…", "Rename…", "Edit…"},
                 {"Copy in UPPERCASE", "Copy in lowercase"})},
        {"a source that cannot be opened",
         unopenedSource,
         {false, false},
         regular(kTextTop, {"Copy in UPPERCASE", "Copy in lowercase"})},
        {"a source application without a page",
         clip(ClipboardType::text, "x"),
         {false, true},
         regular(kTextTop, {"Copy in UPPERCASE", "Copy in lowercase"})},
        {"image with recognised text",
         ocr,
         {},
         regular(imageTop + QStringList{"Copy Recognized Text (OCR)"}, {"Save Image As…"})},
        {"image with blank recognised text", blankOcr, {}, regular(imageTop, {"Save Image As…"})},
        {"one file",
         clip(ClipboardType::file, "/home/ann/a.txt"),
         {},
         regular({"Copy to Clipboard", "Paste to Active App", "Reveal in Files", "Rename…"}, fileGroup)},
        {"two files",
         clip(ClipboardType::file, "/home/ann/a.txt\n/home/ann/b.txt"),
         {},
         regular({"Copy to Clipboard", "Paste to Active App", "Reveal All in Files", "Rename…"}, fileGroup)},
        {"web link", clip(ClipboardType::link, "https://example.com/a?utm_source=x"), {}, regular(kTextTop, linkGroup)},
        {"link of another scheme is not offered to the browser",
         clip(ClipboardType::link, "javascript:alert(1)"),
         {},
         regular(kTextTop, {"Copy Clean URL", "Copy as Markdown Link"})},
        {"file address is not offered to the browser",
         clip(ClipboardType::link, "file:///etc/passwd"),
         {},
         regular(kTextTop, {"Copy Clean URL", "Copy as Markdown Link"})},
        {"link that is no address", clip(ClipboardType::link, "see the site"), {}, regular(kTextTop, {})},
        {"link that is no address but an e-mail address",
         clip(ClipboardType::link, " ann@example.com"),
         {},
         regular(kTextTop, {"Compose in Mail", "Copy Email Domain"})},
        {"text that is an e-mail address",
         clip(ClipboardType::text, "  ann@example.com\n"),
         {},
         regular(kTextTop, {"Compose in Mail", "Copy Email Domain"})},
        {"colour",
         clip(ClipboardType::color, "#FF8000"),
         {},
         regular(kTextTop, {"Copy RGB (rgb(255, 128, 0))", "Copy HSL (hsl(30°, 100%, 50%))"})},
        {"masked colour shows no value",
         clip(ClipboardType::color, "#FF8000"),
         {true, false},
         regular(kTextTop, {"Copy RGB", "Copy HSL"})},
        {"colour that does not parse", clip(ClipboardType::color, "not a colour"), {}, regular(kTextTop, {})},
        {"pinned code", pinned, {}, regular(kTextTop, {"Open in Editor", "Copy as Markdown Block"}, "Unpin Clip")},
    };
}

} // namespace

TEST(ClipMenuModelTest, RegularMenuByKindIsTheSameInEveryPlaceButTheTrash)
{
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        for (ClipMenuPlace place :
             {ClipMenuPlace::row, ClipMenuPlace::card, ClipMenuPlace::detailMore, ClipMenuPlace::board}) {
            // Printed as a number beside the row's name, so a failure shows which of the four
            // places differs.
            SCOPED_TRACE(int(place));
            const QList<ClipMenuItem> menu = clipContextMenu(c.item, place, c.context);
            EXPECT_EQ(titles(menu), c.expected);
            // Outside the Trash nothing deletes for good.
            for (const ClipMenuItem& item : menu)
                EXPECT_NE(item.command, ClipCommand::deleteForever);
        }
    }
}

TEST(ClipMenuModelTest, TrashOffersOnlyRestoreAndDeleteForeverForEveryKind)
{
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        // Runs each kind both deleted and not, since the place alone decides the two titles while
        // the clip's own flag decides whether the second can be used.
        for (bool trashed : {true, false}) {
            ClipboardItem item = c.item;
            item.isDeleted = trashed;
            const QList<ClipMenuItem> menu = clipContextMenu(item, ClipMenuPlace::trash, c.context);
            // Has to stop the test on a mismatch, because the lines below index both entries.
            ASSERT_EQ(titles(menu), (QStringList{"Restore Clip", "Delete Forever"}));
            EXPECT_EQ(menu[0].symbol, "arrow.uturn.backward");
            EXPECT_FALSE(menu[0].destructive);
            EXPECT_EQ(menu[1].command, ClipCommand::deleteForever);
            EXPECT_TRUE(menu[1].destructive);
            // A clip that is not in the Trash is never deleted for good.
            EXPECT_EQ(menu[1].enabled, trashed);
        }
    }
}

TEST(ClipMenuModelTest, EntriesCarryTheirSymbolsCommandsAndSubmenus)
{
    ClipboardItem pinned = clip(ClipboardType::text, "x");
    pinned.isPinned = true;
    const QList<ClipMenuItem> menu = clipContextMenu(pinned, ClipMenuPlace::row, {});
    // Finds an entry by its command, whatever its position. A missing one is reported and replaced
    // by an empty item, so the end iterator isn't dereferenced. EXPECT is used because ASSERT
    // can't stand in a lambda that returns a value.
    const auto find = [&](ClipCommand command) {
        const auto found = std::find_if(menu.cbegin(), menu.cend(),
                                        [&](const ClipMenuItem& item) { return item.command == command; });
        EXPECT_NE(found, menu.cend()) << int(command);
        return found == menu.cend() ? ClipMenuItem{} : *found;
    };
    // The clip is pinned, so this is the symbol of the unpinning form.
    EXPECT_EQ(find(ClipCommand::togglePin).symbol, "star.slash");
    EXPECT_TRUE(find(ClipCommand::addToBoard).isSubmenu());
    // The entry is a submenu although it has no children here, so code that draws the menu must
    // ask isSubmenu and not whether the list is empty.
    EXPECT_TRUE(find(ClipCommand::addToBoard).submenu.isEmpty());
    const ClipMenuItem share = find(ClipCommand::share);
    // Guards the indexing that follows.
    ASSERT_EQ(share.submenu.size(), 2);
    EXPECT_EQ(share.submenu[0].title, "Email");
    EXPECT_EQ(share.submenu[0].command, ClipCommand::shareByEmail);
    EXPECT_EQ(share.submenu[1].title, "Save to File…");
    EXPECT_EQ(share.submenu[1].command, ClipCommand::saveToFile);
    EXPECT_TRUE(find(ClipCommand::moveToTrash).destructive);
    for (const ClipMenuItem& item : menu) {
        if (!item.separator) {
            EXPECT_EQ(item.accessibleName, item.title);
        }
    }
}
