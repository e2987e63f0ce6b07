// The rows of the detail pane's Actions card run through the dashboard's
// clip operations on the fakes: what lands on the clipboard, what is opened,
// which sheet is asked for, and what the row buttons do to the pane.

#include "dashboard/views/detail/actions/ClipActionRowView.h"
#include "dashboard/views/detail/actions/DetailActions.h"
#include "dashboard/views/detail/actions/KindSections.h"

#include "core/PrivacySettings.h"
#include "dashboard/ClipActions.h"
#include "dashboard/MainDashboardModel.h"
#include "platform/fake/RecordingOpener.h"
#include "ui/AppearancePalette.h"
#include "ui/DSButtons.h"
#include "ui/Gallery.h"

#include "dashboard_actions/ActionTestSupport.h"
#include "support/CaseNames.h"
#include "support/HistoryFixture.h"

#include <QMenu>

namespace pindra {

namespace {

using test::clipOf;
using test::PrintTo;

// Wires the real manager, dashboard and clip actions to the recording doubles. Members are
// constructed in the order they are declared, and each one takes references to earlier ones: the
// dashboard needs the manager, the actions need the dashboard and the opener, and the context
// needs them all. Keep that order when adding a member. Names not declared here, such as
// pasteboard and sounds, come from HistoryFixture.
class DetailActionsDispatchTest : public test::HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    PrivacySettings privacySettings{preferences};
    MainDashboardModel dashboard{{*manager, preferences, clock, scheduler, &notifications, nullptr}};
    // Keeps a list of what was to be opened, which the tests read from opener.opened.
    RecordingOpener opener;
    ClipActions actions{
        {dashboard, *manager, pasteboard, opener, preferences, &sounds, &notifications, nullptr, &privacySettings}};
    // The bundle that the row, menu and section functions under test take as their first argument.
    DetailActionsContext context{dashboard, *manager, actions, &privacySettings};

    // Puts the clip at the front of the history, so manager->items().first() is the clip stored
    // last. The returned value is a separate clip: a later pin or deletion has to be read from the
    // manager.
    ClipboardItem store(ClipboardItem item)
    {
        QList<ClipboardItem> items = manager->items();
        items.prepend(item);
        manager->setItems(items);
        return item;
    }
    // Presses a row the way the pane would: the panel is built with the clip's current mask state,
    // and the first row with this title is performed. A title the panel does not offer fails the
    // test, so a call also proves that the row exists.
    void run(const ClipboardItem& item, const QString& title)
    {
        for (const ActionsPanelRow& row : actionsPanel(item, actions.isMasked(item))) {
            // The return also keeps a row that was found from reaching the failure below the loop.
            if (row.title == title)
                return performPanelRow(context, row, item);
        }
        ADD_FAILURE() << "no row " << title.toStdString();
    }
};

// The name serves both as the title of the row to run and as the source of the test's name.
// GoogleTest wants distinct names within a suite, so each row can have only one case here.
struct CopyCase {
    const char* name; // the row
    ClipboardItem item;
    const char* copied;
};

// Adds the parameter through WithParamInterface because the fixture already is a GoogleTest
// fixture. TestWithParam would bring in a second Test base.
class PanelCopyTest : public DetailActionsDispatchTest, public ::testing::WithParamInterface<CopyCase> { };

// Checks the clipboard itself, where ActionsPanelTest.cpp checks only what the rows promise. The
// toast flag must be set as well.
TEST_P(PanelCopyTest, PutsTheDerivedTextOnTheClipboardWithTheToast)
{
    const ClipboardItem item = store(GetParam().item);
    run(item, QString::fromUtf8(GetParam().name));
    EXPECT_EQ(pasteboard.string(), QString::fromUtf8(GetParam().copied));
    EXPECT_TRUE(dashboard.showCopiedAlert);
}

// An image clip with both recognition results set. Tests that need just one of them pass a filler
// such as "x" or "p" for the other.
ClipboardItem recognised(const QString& text, const QString& payload)
{
    ClipboardItem item = clipOf(ClipboardType::image, QStringLiteral("Image"));
    item.extras.edit().extractedText = text;
    item.extras.edit().barcodePayload = payload;
    return item;
}

// The copied text is derived from the clip and not the clip as stored: "#ff0000" has the channels
// 255, 0 and 0 and gives "rgb(255, 0, 0)", the address loses its blanks, and the domain comes
// without the "@" shown in its subtitle.
INSTANTIATE_TEST_SUITE_P(
    Rows, PanelCopyTest,
    ::testing::Values(
        CopyCase{"Copy in UPPERCASE", clipOf(ClipboardType::text, "die straße"), "DIE STRASSE"},
        CopyCase{"Copy in lowercase", clipOf(ClipboardType::text, "Die STRASSE"), "die strasse"},
        CopyCase{"Copy in Title Case", clipOf(ClipboardType::text, "hello wORLD\tagain"), "Hello World\tAgain"},
        CopyCase{"Copy Trimmed Code", clipOf(ClipboardType::code, "\n  let x = 1  \n"), "let x = 1"},
        CopyCase{"Copy Email Address", clipOf(ClipboardType::text, " ada@example.org\n"), "ada@example.org"},
        CopyCase{"Copy Domain", clipOf(ClipboardType::text, " ada@example.org\n"), "example.org"},
        CopyCase{"Copy QR Code Content", recognised("x", "WIFI:S:home;;"), "WIFI:S:home;;"},
        CopyCase{"Copy Extracted Text", recognised("\n Total 12 \n", "p"), "Total 12"},
        CopyCase{"Copy HEX Code", clipOf(ClipboardType::color, "rgb(255, 0, 0)"), "RGB(255, 0, 0)"},
        CopyCase{"Copy RGB String", clipOf(ClipboardType::color, "#ff0000"), "rgb(255, 0, 0)"},
        CopyCase{"Copy File Path", clipOf(ClipboardType::file, "/home/ada/notes.txt"), "/home/ada/notes.txt"}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return test::caseName(info.param.name); });

// The sections above the card copy in their own way. The colour goes out exactly as stored, in
// lower case, where the card's HEX row would give "RGB(255, 0, 0)".
TEST_F(DetailActionsDispatchTest, KindSectionsCopyTheStoredColourSilentlyAndTheRecognisedTextWithItsSound)
{
    const ClipboardItem colour = store(clipOf(ClipboardType::color, "rgb(255, 0, 0)"));
    // Held in a unique_ptr because the widget gets no parent here; deleting it deletes its buttons
    // too.
    std::unique_ptr<QWidget> row(makeColorFormatRow(context, colour));
    row->findChild<AccentTextButton*>()->click();
    EXPECT_EQ(pasteboard.string(), "rgb(255, 0, 0)");
    EXPECT_TRUE(dashboard.showCopiedAlert);
    // Must be checked before the image part, which adds a sound to the same list.
    EXPECT_TRUE(sounds.played.isEmpty());

    const ClipboardItem image = store(recognised("\n Total 12 \n", "p"));
    std::unique_ptr<QWidget> preview(makeImagePreviewWithText(context, image));
    preview->findChild<DSButton*>()->click();
    EXPECT_EQ(pasteboard.string(), "Total 12");
    // Comparing the whole list also shows that the sound was played exactly once.
    EXPECT_EQ(sounds.played, QStringList({"Purr"}));
}

TEST_F(DetailActionsDispatchTest, OpensOnlyWhatTheRowOffers)
{
    run(store(clipOf(ClipboardType::link, "www.example.com/a")), "Open in Browser");
    run(store(clipOf(ClipboardType::text, "mailto:ada@example.org")), "Compose Email");
    run(store(recognised("x", "HTTPS://EXAMPLE.COM/menu")), "Open QR Code Link");
    EXPECT_EQ(opener.opened, QStringList({"url https://www.example.com/a", "url mailto:ada@example.org",
                                          "url HTTPS://EXAMPLE.COM/menu"}));
}

TEST_F(DetailActionsDispatchTest, AsksForTheQRCodeOfTheCleanAddressAndNeverForAMaskedClip)
{
    const ClipboardItem link = store(clipOf(ClipboardType::link, "https://example.com/a?utm_source=x&id=4"));
    run(link, "Show QR Code");
    // ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(dashboard.qrRequest.has_value());
    EXPECT_EQ(dashboard.qrRequest->text, "https://example.com/a?id=4");
    EXPECT_EQ(dashboard.qrRequest->clipID, link.id);

    // Clears the first request; otherwise the final check would find that one.
    dashboard.qrRequest.reset();
    // The masked panel has no QR row, so run() would end in its own failure. The row is therefore
    // built by hand and given to performPanelRow, which must look at the clip itself and not rely
    // on the row having been offered.
    ClipboardItem secret = clipOf(ClipboardType::text, "token k9Qz");
    secret.isSensitive = true;
    store(secret);
    // A row kept from before the clip was masked asks for nothing either.
    performPanelRow(context, {PanelAction::showTextQRCode, "Show QR Code", "qrcode", "", true, secret.content}, secret);
    EXPECT_FALSE(dashboard.qrRequest.has_value());
}

TEST_F(DetailActionsDispatchTest, RowButtonsCloseThePaneOnlyWhenTheClipLeavesIt)
{
    const ClipboardItem item = store(clipOf(ClipboardType::text, "note"));
    // The selection decides whether the pane is open, so the checks below read it after each
    // action.
    dashboard.selectedItemID = item.id;
    const DetailActionHandlers handlers = detailActionHandlers(context);
    // Pinning and editing leave the clip where it is, so the selection has to survive both.
    handlers.rowAction(ClipActionButton::Action::togglePin, item);
    handlers.rowAction(ClipActionButton::Action::edit, item);
    EXPECT_TRUE(manager->items().first().isPinned);
    EXPECT_EQ(dashboard.editingItem, item);
    EXPECT_EQ(dashboard.selectedItemID, item.id);

    // The clip stays in the history and is only flagged as deleted, yet it leaves the current
    // list, so the pane closes.
    handlers.rowAction(ClipActionButton::Action::moveToTrash, item);
    EXPECT_TRUE(manager->items().first().isDeleted);
    EXPECT_FALSE(dashboard.selectedItemID.has_value());

    // Selected again because the previous step cleared it; without this the last check would pass
    // whatever the handler did.
    dashboard.selectedItemID = item.id;
    handlers.rowAction(ClipActionButton::Action::deleteForever, item);
    // Only the dashboard's alert deletes for good.
    EXPECT_TRUE(dashboard.pendingDestruction.has_value());
    // The clip is still there: the handler only records a pending deletion and closes the pane.
    EXPECT_EQ(manager->items().size(), 1);
    EXPECT_FALSE(dashboard.selectedItemID.has_value());
}

TEST_F(DetailActionsDispatchTest, TheRowHoldsItsFiveControlsWithTheirSymbols)
{
    const ClipboardItem item = store(clipOf(ClipboardType::text, "note"));
    std::unique_ptr<QWidget> row(makeClipActionRow(context, item));
    const QList<DSButton*> buttons = row->findChildren<DSButton*>();
    ASSERT_EQ(buttons.size(), 5);
    // Joins the accessible name and the symbol of each button, so a single comparison covers
    // names, icons and order.
    QStringList symbols;
    for (const DSButton* button : buttons)
        symbols << button->accessibleName() + "|" + button->symbol();
    EXPECT_EQ(symbols, QStringList({"Paste|arrow.turn.down.left", "Copy|doc.on.doc", "Pin|pin", "Edit|pencil",
                                    "Move to Trash|trash"}));
    // It fits the detail column (340 points less its padding).
    EXPECT_LE(row->minimumSizeHint().width(), 300);
}

TEST_F(DetailActionsDispatchTest, MenuRowsOfferTheTransformsAndWhereToShare)
{
    const ClipboardItem item = store(clipOf(ClipboardType::text, "hello world"));
    const QList<ActionsPanelRow> rows = actionsPanel(item, false);
    QMenu transform;
    // For plain text the last two rows are "Transform text…" and "Share…", hence size() - 2 here
    // and last() below. A new row at the end would shift both.
    fillPanelMenu(context, transform, rows[rows.size() - 2], item);
    QStringList titles;
    for (QAction* action : transform.actions())
        titles << action->text();
    EXPECT_TRUE(titles.contains("UPPERCASE"));

    QMenu share;
    fillPanelMenu(context, share, rows.last(), item);
    // ASSERT, because the entries are read by index next.
    ASSERT_EQ(share.actions().size(), 2);
    EXPECT_EQ(share.actions()[0]->text(), "Email");
    EXPECT_EQ(share.actions()[1]->text(), "Save to File…");

    // Not stored in the manager: the menu works from the clip it is given.
    ClipboardItem image = recognised("line one\nline two", "p");
    QMenu extracted;
    // Row 1 is "Extract & Format Text…", right after "Copy Extracted Text", and exists because the
    // image has recognised text.
    fillPanelMenu(context, extracted, actionsPanel(image, false)[1], image);
    // trigger() acts like choosing the entry. If no entry has this text, nothing is copied and the
    // check below fails. Each line gets its own quote mark, not just the first.
    for (QAction* action : extracted.actions()) {
        if (action->text() == "Copy as Markdown Quote")
            action->trigger();
    }
    EXPECT_EQ(pasteboard.string(), "> line one\n> line two");
}

// Renders three menus in two appearances, six pictures in all, and hands each menu's pair to the
// gallery check.
TEST_F(DetailActionsDispatchTest, MenuPicturesLightAndDark)
{
    const ClipboardItem text = store(clipOf(ClipboardType::text, "{\"name\": \"Ada\", \"year\": 1843}"));
    const ClipboardItem image = store(recognised("Invoice 2041\nTotal due: 128.40 EUR", "p"));
    // The name goes into the picture's file name, so it must differ between entries or one picture
    // would overwrite another.
    struct Shown {
        const char* name;
        ClipboardItem item;
        PanelAction action;
    };
    for (const Shown& shown :
         {Shown{"transform", text, PanelAction::transformTextMenu},
          Shown{"extracted", image, PanelAction::extractedTextMenu}, Shown{"share", text, PanelAction::share}}) {
        QStringList paths;
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            QWidget window;
            setWidgetAppearance(window, appearance);
            // Owned by the window, which is destroyed at the end of each pass, so both appearances
            // start with a fresh menu.
            QMenu* menu = new QMenu(&window);
            refreshAppearancePalette(*menu);
            for (const ActionsPanelRow& row : actionsPanel(shown.item, false)) {
                // Picks the row by its action and not by position, since text and image clips have
                // different rows.
                if (row.action == shown.action)
                    fillPanelMenu(context, *menu, row, shown.item);
            }
            // Has to be set before popup(): Qt then treats the menu as shown and lays it out, but
            // nothing appears on the screen.
            menu->setAttribute(Qt::WA_DontShowOnScreen);
            // popup() returns at once, while exec() would wait for a choice that nobody makes.
            menu->popup(QPoint(0, 0));
            // Lets pending layout and paint events run before the menu is grabbed.
            QCoreApplication::processEvents();
            QDir().mkpath(gallery::directory());
            const QString path = gallery::directory()
                                 + QStringLiteral("/detail-actions-menu-%1-%2.png")
                                       .arg(QString::fromUtf8(shown.name), appearance);
            // A failed save adds an empty path, so the list still has one entry per appearance.
            paths << (menu->grab().save(path) ? path : QString());
            menu->close();
        }
        EXPECT_TRUE(gallery::checkPictures(paths)) << shown.name;
    }
}

} // namespace
} // namespace pindra
