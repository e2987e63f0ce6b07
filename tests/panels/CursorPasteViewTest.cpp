/*
 * Drives the paste popup with keys, clicks and direct model calls, then checks the widgets it puts
 * up and the strings its callbacks leave in the shared log. A typical test fills the fixture's
 * stores first, builds a view over them, shows it off screen and reads rows, chips and bars back
 * through accessors. Tests of motion look right after a key, then bring the transitions to their
 * end and look again. The later tests flatten a row or a whole popup into lines of text, so that a
 * reused or prepared widget can be compared with a newly made one.
 */
#include "panels/ClipPreviewBody.h"
#include "panels/CursorFixture.h"
#include "panels/cursor/CursorPasteView.h"
#include "panels/cursor/HUDRows.h"
#include "search/views/SearchSuggestionViews.h"
#include "search/views/SmartSearchField.h"
#include "ui/DSPanel.h"
#include "ui/Gallery.h"
#include "content/views/LinkPreviewThumbnail.h"
#include "support/Images.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"
#include "panels/AccessibleTree.h"
#include "panels/OpaquePanelGallery.h"
#include "ui/FloatingPanelWindow.h"
#include "ui/SharedAppearanceGuard.h"
#include "support/Transitions.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QPixmapCache>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

using namespace pindra;
using namespace pindra::test;
using Scope = CursorPasteScope;

namespace {

// Helpers on top of the stores, settings, scheduler and log that the base fixture holds. The views
// built here work on those same objects, so a change made through the fixture, such as a new rule
// or clip, reaches a view that already exists.
class CursorPasteViewTest : public CursorFixture {
public:
    // "clip 0" (the newest, at `newest`) to "clip <count - 1>", a second apart.
    void setNumberedClips(int count, double newest)
    {
        // Dates fall as the index rises: with a count of 5 and newest at 1000, "clip 0" gets 1000
        // and "clip 4" gets 996. List position and number therefore agree, which lets tests name a
        // row by its clip.
        QList<ClipboardItem> items;
        for (int i = 0; i < count; ++i)
            items << clip(QStringLiteral("clip %1").arg(i), newest - i);
        manager->setItems(items);
    }

    // Returns the view still hidden, so a test can change the stores or settings before showing
    // it. Without a target the popup has no application to name. The icon lookup given here
    // returns an empty QIcon for each application, which keeps rows independent of the icons
    // installed on the machine.
    std::unique_ptr<CursorPasteView> makeView(std::optional<RunningApplication> target = std::nullopt)
    {
        auto view = std::make_unique<CursorPasteView>(
            *manager, *snippets, *rules, std::move(target), log.callbacks(),
            CursorPasteView::Services{preferences, pasteboard, scheduler, clock, privacySettings,
                                      [](const std::optional<QString>&, const QString&) { return QIcon(); },
                                      [](const ClipboardItem&) { return true; }});
        return view;
    }

    static void show(QWidget& view)
    {
        // The attribute has to be set before show(): Qt then treats the widget as visible, so
        // isVisible() and layout work, without putting a window on the screen. The events run
        // afterwards let posted layout and show work finish before the test looks.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        QCoreApplication::processEvents();
    }

    // The qualified name matters: a plain finishTransitions(root) in here would find this member
    // first and call itself without end.
    static void finishTransitions(QObject* root) { test::finishTransitions(root); }
    static qsizetype ghosts(const QWidget* root)
    {
        // The search goes through all descendants, so the argument sets the scope of the count: a
        // row gives the ghosts within that row, the view gives those of the whole popup.
        return root->findChildren<QWidget*>(QStringLiteral("transitionGhost")).size();
    }
    static bool chipAnimating(QAbstractButton* chip)
    {
        // A chip that has no transition object counts as still, the same as one whose transition
        // has ended.
        auto* transition = chip->findChild<Transition*>();
        return transition != nullptr && transition->isRunning();
    }

    // A key press delivered at once: no timer runs before the caller looks.
    static void pressNow(CursorPasteView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view.searchField()->lineEdit(), Qt::Key(key), modifiers);
    }

    // Unlike pressNow, this runs the pending events after the key, so it suits checks of the state
    // a key leads to. A check of how a transition starts needs pressNow, because time passing in
    // the event loop could move the animation on.
    static void press(CursorPasteView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view.searchField()->lineEdit(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }

    // A history with one clip of every kind, newest first as listed.
    void variedClips()
    {
        // The order and the number of clips are relied on elsewhere: one test asserts eight, and
        // the gallery picks clips by index, with the link at 1, the color at 2 and the code at 3.
        // The "hunter2" in this content is the text the exposure checks search for.
        ClipboardItem sensitive = clip("hunter2-secret-token", 900);
        sensitive.isSensitive = true;
        ClipboardItem link = typed("https://github.com/pindra/app/issues", ClipboardType::link, 800);
        link.extras.edit().linkTitle = "Issues \u00B7 pindra/app";
        ClipboardItem color = typed("#8B5CF6", ClipboardType::color, 700);
        ClipboardItem code = typed("for (auto& item : items)\n    total += item.size;", ClipboardType::code, 600);
        code.sourceAppName = "Visual Studio Code";
        ClipboardItem mail = clip("someone@example.com", 500);
        // This name is the one for which the row reuse test supplies a real icon, so the mail clip
        // covers a row with a picture while other rows fall back to the placeholder.
        mail.sourceAppName = "Thunderbird";
        ClipboardItem files = typed("/home/me/a.txt\n/home/me/b.txt\n/home/me/c.txt", ClipboardType::file, 400);
        ClipboardItem image = typed("Image Content", ClipboardType::image, 300);
        image.extras.edit().extractedText = "Quarterly results\nQ3";
        // Leading spaces, a line break in the middle and a trailing newline make this a text whose
        // one-line row preview differs from its raw content.
        ClipboardItem text = clip("  Meeting moved to Thursday at 10.\nBring the slides.\n", 200);
        text.sourceURL = "https://www.calendar.example.com/event";
        manager->setItems({sensitive, link, color, code, mail, files, image, text});
    }
};

} // namespace

TEST_F(CursorPasteViewTest, HeaderNamesTheTargetAndItsRule)
{
    {
        // The inner block destroys this view before the one with a target is made, so just one
        // view is following the rule store in the second half.
        auto view = makeView();
        EXPECT_EQ(view->headerTitle(), "Clipboard");
        EXPECT_EQ(view->headerHintTitle(), std::nullopt);
        ASSERT_NE(view->dashboardButton(), nullptr);
        EXPECT_EQ(view->dashboardButton()->accessibleName(), "Open dashboard");
        EXPECT_EQ(view->dashboardButton()->toolTip(), "Open the Pindra dashboard (Ctrl+D)");
    }
    RunningApplication editor;
    editor.bundleIdentifier = "org.gnome.TextEditor";
    editor.localizedName = "Text Editor";
    auto view = makeView(editor);
    // The title takes the application's localized name, while the rule is looked up by its bundle
    // identifier. No rule is stored yet, so there is no pill.
    EXPECT_EQ(view->headerTitle(), "Paste into Text Editor");
    EXPECT_EQ(view->headerHintTitle(), std::nullopt);

    // The rule store is watched: the pill follows its changes at once.
    rules->setPasteFormat(PasteFormat::plainText, "org.gnome.TextEditor", "Text Editor");
    EXPECT_EQ(view->headerHintTitle(), "Plain text");
    // Keeping the formatting shows no pill, the same as having no rule at all, so this also checks
    // that a pill already showing is taken away.
    rules->setPasteFormat(PasteFormat::keepFormatting, "org.gnome.TextEditor", "Text Editor");
    EXPECT_EQ(view->headerHintTitle(), std::nullopt);
    // The Markdown rule goes under an all-lowercase identifier. The target's own identifier still
    // has the keep-formatting rule from the step before, so the pill must stay absent.
    rules->setPasteFormat(PasteFormat::markdown, "org.gnome.texteditor", "Text Editor");
    EXPECT_EQ(view->headerHintTitle(), std::nullopt) << "identifiers match in their exact case";

    view->dashboardButton()->click();
    // The whole list is compared, so this also proves that nothing earlier in the test reached a
    // callback.
    EXPECT_EQ(log.calls, QStringList{"dashboard"});
}

TEST_F(CursorPasteViewTest, RowsCarryShortcutsAndStackPositions)
{
    // Twelve clips are three more than there are shortcuts, so the list has rows on both sides of
    // the limit.
    setNumberedClips(12, 1000);
    auto view = makeView();
    show(*view);
    QList<HUDClipRow*> rows = view->clipRows();
    ASSERT_EQ(rows.size(), 12);
    // Rows 0 to 8 carry a key cap and rows 9 to 11 do not.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rows.at(i)->shortcutKeycap() != nullptr, i < 9) << i;
    EXPECT_TRUE(rows.first()->isSelected());
    EXPECT_NE(view->keyHintBar(), nullptr);
    EXPECT_EQ(view->stackBar(), nullptr);

    // Stacks the second row first and the first row second. Positions follow the order of stacking
    // and not the order of the list, so row 1 must get position 1 and row 0 position 2.
    press(*view, Qt::Key_Down);
    press(*view, Qt::Key_Return, Qt::ControlModifier);
    press(*view, Qt::Key_Up);
    press(*view, Qt::Key_Return, Qt::ControlModifier);
    rows = view->clipRows();
    EXPECT_EQ(rows.at(1)->stackPosition(), 1);
    EXPECT_EQ(rows.at(0)->stackPosition(), 2);
    EXPECT_EQ(rows.at(0)->shortcutKeycap(), nullptr) << "the position stands in for the key cap";
    ASSERT_NE(view->stackBar(), nullptr);
    EXPECT_EQ(view->keyHintBar(), nullptr);
    EXPECT_EQ(view->pasteButton()->text(), "Paste 2");

    view->pasteButton()->click();
    // The log entry holds the number of stacked clips and the separator, here the one in force
    // before any choice from the menu. The callback merely records the call and the stack bar
    // stays up, which is why the clear button can be clicked next.
    EXPECT_EQ(log.calls, QStringList{"stack 2 newLine"});
    view->clearStackButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->stackBar(), nullptr);
    EXPECT_NE(view->keyHintBar(), nullptr);
}

TEST_F(CursorPasteViewTest, LongListsBuildRowsAsTheyAreReached)
{
    // Far more clips than fit in the popup, so building a row for each of them up front would
    // break the upper bound checked below.
    setNumberedClips(300, 10000);
    auto view = makeView();
    show(*view);
    const qsizetype built = view->clipRows().size();
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 100);
    // Jumping straight to a far index must build the rows up to it within the call, as no events
    // run before the next check. Index 150 needs at least 151 rows, hence more than 150.
    view->model().setSelectedIndex(150);
    EXPECT_GT(view->clipRows().size(), 150);
    EXPECT_TRUE(view->clipRows().at(150)->isSelected());
    EXPECT_FALSE(view->clipRows().at(0)->isSelected());
}

// Typing keeps the rows: they show the new results in place, and rows past
// the results go.
TEST_F(CursorPasteViewTest, RowsShowingTheSameClipStayWhileTyping)
{
    setNumberedClips(5, 1000);
    auto view = makeView();
    show(*view);
    // Keeps the widget pointers themselves, since the test is about whether the same row objects
    // stay, not just whether equal content is shown.
    const QList<HUDClipRow*> before = view->clipRows();
    ASSERT_EQ(before.size(), 5);

    view->model().setQuery(SearchQuery{QStringLiteral("clip"), {}});
    EXPECT_EQ(view->clipRows(), before) << "the same clips in the same places";

    // One of the five clips matches, so one row is left. It is the widget that showed "clip 0" a
    // moment ago and must now show "clip 1", still selected as the first result.
    view->model().setQuery(SearchQuery{QStringLiteral("clip 1"), {}});
    const QList<HUDClipRow*> after = view->clipRows();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first(), before.first());
    EXPECT_EQ(after.first()->item().content, "clip 1");
    EXPECT_EQ(after.first()->previewLabel()->text(), "clip 1");
    EXPECT_TRUE(after.first()->isSelected());
}

// What a row shows, as a person or a screen reader finds it.
QStringList rowLook(HUDClipRow& row)
{
    // Each property becomes a line of text, so a failed comparison names what differs. Hidden
    // children are listed too, which exposes a part left over from an earlier clip. Visibility
    // depends on the ancestors, so rows can be compared only when their parents are in the same
    // shown or hidden state.
    QStringList look;
    const HUDKindBadge* badge = row.badge();
    look << QStringLiteral("badge %1 %2").arg(int(badge->kind())).arg(badge->generic().symbol);
    // A badge without a link tile adds no line here, so a tile that was left behind or is absent
    // changes the number of lines and not just their text.
    if (badge->linkThumbnail() != nullptr)
        look << QStringLiteral("link tile %1 shown %2")
                    .arg(int(badge->linkThumbnail()->content()))
                    .arg(badge->linkThumbnail()->isVisible());
    look << QStringLiteral("masked %1").arg(row.previewMask()->isMasked());
    for (const ElidedLine* line : row.findChildren<ElidedLine*>())
        look << QStringLiteral("line '%1' shown %2").arg(line->text()).arg(line->isVisible());
    for (const HUDAppIcon* icon : row.findChildren<HUDAppIcon*>())
        look << QStringLiteral("app icon shown %1 placeholder %2").arg(icon->isVisible()).arg(icon->showsPlaceholder());
    // An unstacked row is written as stack 0, which cannot be mistaken for a real position because
    // those start at 1.
    look << QStringLiteral("selected %1 stack %2 key cap %3")
                .arg(row.isSelected())
                .arg(row.stackPosition().value_or(0))
                .arg(row.shortcutKeycap() != nullptr);
    // Searches what the row offers to assistive technology, so a secret that is hidden on screen
    // but still readable there makes the looks differ.
    look << QStringLiteral("exposes secret %1").arg(test::exposes(&row, "hunter2"));
    return look;
}

// A row given another clip shows it exactly as a row made for that clip:
// every kind after every other, masked or not, selected and stacked.
TEST_F(CursorPasteViewTest, ARowGivenAnotherClipShowsWhatANewRowWould)
{
    // Must be on before the rows are made, or the sensitive clip would be shown openly and the
    // pairs would never change between masked and unmasked.
    privacySettings.setHideSensitiveClips(true);
    variedClips();
    const QList<ClipboardItem> clips = manager->items();
    ASSERT_EQ(clips.size(), 8);
    // Declared before the rows so that it outlives them. Each row is owned by a unique_ptr as well
    // as parented here. That works because a QObject deleted first takes itself off its parent's
    // list of children.
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(380, 60);
    // The host has to be visible, since otherwise isVisible() would be false for each child of
    // both rows and the comparison would miss differences in what is shown.
    host.show();
    // One application has an icon, the others take the placeholder.
    auto icons = [](const std::optional<QString>&, const QString& name) {
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        return name == "Thunderbird" ? QIcon(picture) : QIcon();
    };
    auto makeRow = [&](const ClipboardItem& item, bool selected, std::optional<int> stacked) {
        auto* row = new HUDClipRow(item, *manager, privacySettings, selected, 3, stacked, nullptr, nullptr, icons,
                                   &host);
        row->resize(366, 48);
        // A child added to a parent that is already visible starts hidden in Qt, so it needs its
        // own show().
        row->show();
        return row;
    };
    // Goes through the ordered pairs of different clips, 8 times 7 or 56 in all. Both directions
    // count: going from a link to text must remove the tile that going from text to a link adds.
    for (qsizetype from = 0; from < clips.size(); ++from) {
        for (qsizetype to = 0; to < clips.size(); ++to) {
            if (from == to)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(clips[from].content, clips[to].content).toStdString());
            // The index arithmetic varies the state before and after. From 1 to 0 the row starts
            // selected at position 1 and ends selected at position 2. From 4 to 5 it starts
            // unselected at position 1 and ends unselected and unstacked, so leaving the stack is
            // covered as well.
            const bool selected = to % 2 == 0;
            const std::optional<int> stacked = to % 3 == 0 ? std::optional(2) : std::nullopt;
            const std::optional<int> stackedBefore = from % 3 == 1 ? std::optional(1) : std::nullopt;
            std::unique_ptr<HUDClipRow> reused(makeRow(clips[from], from % 2 == 1, stackedBefore));
            // The reused row gets its new state in one call, while the fresh row below gets the
            // same values through its constructor. The two ways must end in the same look.
            reused->setContent(clips[to], selected, stacked);
            std::unique_ptr<HUDClipRow> fresh(makeRow(clips[to], selected, stacked));
            EXPECT_EQ(reused->item(), clips[to]);
            EXPECT_EQ(rowLook(*reused), rowLook(*fresh));
        }
    }
}

// Rows that now show other clips act on those: a click, the open-source
// button and Return after typing.
TEST_F(CursorPasteViewTest, KeptRowsActOnTheClipTheyShowNow)
{
    setNumberedClips(5, 1000);
    auto view = makeView();
    show(*view);
    // Three searches in a row give the first row "clip 3", then "clip 0", then "clip 4". A handler
    // still bound to an earlier clip would show up in the log under that clip's name.
    view->model().setQuery(SearchQuery{QStringLiteral("clip 3"), {}});
    view->model().setQuery(SearchQuery{QStringLiteral("clip"), {}});
    view->model().setQuery(SearchQuery{QStringLiteral("clip 4"), {}});
    QCoreApplication::processEvents();
    ASSERT_EQ(view->clipRows().size(), 1);
    HUDClipRow* row = view->clipRows().first();
    EXPECT_EQ(row->previewLabel()->text(), "clip 4");
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    // Hover is set directly because the open-source button shows only then and the test does not
    // move a real pointer.
    row->setHovering(true);
    ASSERT_TRUE(row->openSourceButton()->isVisible());
    row->openSourceButton()->click();
    press(*view, Qt::Key_Return);
    // The entries come from the click, the button and Return in that order, and all three must
    // name the clip now shown.
    EXPECT_EQ(log.calls, (QStringList{"select clip 4", "source clip 4", "select clip 4"}));
}

TEST_F(CursorPasteViewTest, OpenSourceButtonOnlyWhileHovered)
{
    manager->setItems({clip("one", 100)});
    auto view = makeView();
    show(*view);
    HUDClipRow* row = view->clipRows().first();
    EXPECT_FALSE(row->openSourceButton()->isVisible());
    // Setting the hover state takes effect within the call: the button is checked right after it,
    // with no events run in between.
    row->setHovering(true);
    EXPECT_TRUE(row->openSourceButton()->isVisible());
    EXPECT_EQ(row->openSourceButton()->toolTip(), "Open where this was copied (Ctrl+O)");
    row->openSourceButton()->click();
    EXPECT_EQ(log.calls, QStringList{"source one"});
    row->setHovering(false);
    EXPECT_FALSE(row->openSourceButton()->isVisible());
}

TEST_F(CursorPasteViewTest, SelectionWinsOverHover)
{
    // The first argument is the selection and the second the hover. With both set the accent tint
    // comes out, so moving the pointer over the selected row does not change its fill.
    EXPECT_EQ(HUDClipRow::fill(true, true), Color::dsAccentTint());
    EXPECT_EQ(HUDClipRow::fill(false, true), Color::dsSubtleFill());
    EXPECT_EQ(HUDClipRow::fill(false, false), Color::clear());
}

TEST_F(CursorPasteViewTest, SeparatorMenuStoresTheChoice)
{
    manager->setItems({clip("one", 100)});
    auto view = makeView();
    show(*view);
    // One stacked clip is enough to bring up the stack bar, and the separator menu is looked up
    // only after that.
    view->model().toggleStacked(manager->items().first().id);
    ASSERT_NE(view->separatorMenu(), nullptr);
    EXPECT_EQ(view->separatorMenuButton()->toolTip(), "Each clip on its own line");
    const QList<QAction*> actions = view->separatorMenu()->actions();
    QStringList titles;
    QAction* nothing = nullptr;
    for (QAction* action : actions) {
        // Dividers in a QMenu are actions too, so they are skipped before the titles are gathered.
        if (action->isSeparator())
            continue;
        titles << action->text();
        if (action->text() == "Nothing")
            nothing = action;
    }
    EXPECT_EQ(titles, (QStringList{"Return", "Tab", "Space", "Nothing"}));
    ASSERT_NE(nothing, nullptr);
    nothing->trigger();
    QCoreApplication::processEvents();
    // The stored value is the lowercase "nothing", not the menu title. Changing the visible
    // wording must leave this value alone, or a choice saved earlier would no longer be
    // recognised.
    EXPECT_EQ(preferences.text("stackSeparator"), "nothing");
    // The button is fetched again after the events have run, so the check holds even if the bar
    // was rebuilt for the new choice.
    EXPECT_EQ(view->separatorMenuButton()->accessibleName(), "then Nothing");
    EXPECT_EQ(view->separatorMenuButton()->toolTip(), "Clips pasted back to back");
}

TEST_F(CursorPasteViewTest, KeysOfTheWindowReachTheKeyTableFirst)
{
    // "first" has the later date and so takes the top row. One press of Down therefore selects
    // "second", and Shift adds the "plain" mark to its log entry.
    manager->setItems({clip("first", 200), clip("second", 100)});
    auto view = makeView();
    show(*view);
    press(*view, Qt::Key_Down);
    press(*view, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(log.calls, QStringList{"select second plain"});

    log.calls.clear();
    QTest::keyClicks(view->searchField()->lineEdit(), "sec");
    EXPECT_EQ(view->model().query().text, "sec") << "typing still reaches the field";
    // Escape works in stages. With text in the field it only empties the query, and with nothing
    // left to undo the next press cancels. A single "cancel" in the log proves that the first
    // press did not close the popup.
    press(*view, Qt::Key_Escape);
    EXPECT_TRUE(view->model().query().isEmpty());
    press(*view, Qt::Key_Escape);
    EXPECT_EQ(log.calls, QStringList{"cancel"});
}

TEST_F(CursorPasteViewTest, ClicksAndChips)
{
    // The link is the older clip, which puts it in the second row, where the click below expects
    // it.
    manager->setItems({clip("first", 200), typed("https://example.com", ClipboardType::link, 100)});
    auto view = makeView();
    show(*view);
    ASSERT_EQ(view->scopeChips().size(), 7);
    QTest::mouseClick(view->clipRows().at(1), Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    EXPECT_EQ(log.calls, QStringList{"select https://example.com"});

    view->scopeChips().at(2)->click(); // Links
    EXPECT_EQ(view->model().scope(), Scope::type(ClipboardType::link));
    EXPECT_EQ(view->clipRows().size(), 1);

    // Snippets are not clips, so the list of clip rows is empty in this scope, and the empty state
    // takes its place as there is no snippet to show.
    view->scopeChips().last()->click(); // Snippets
    EXPECT_EQ(view->clipRows().size(), 0);
    ASSERT_NE(view->emptyState(), nullptr);
    EXPECT_EQ(view->searchField()->lineEdit()->placeholderText().isEmpty(), false);
}

TEST_F(CursorPasteViewTest, SensitiveClipIsMaskedInItsRow)
{
    privacySettings.setHideSensitiveClips(true);
    ClipboardItem secret = clip("hunter2", 100);
    secret.isSensitive = true;
    manager->setItems({secret});
    auto view = makeView();
    show(*view);
    ASSERT_EQ(view->clipRows().size(), 1);
    HUDClipRow* row = view->clipRows().first();
    // Masking shows in two places: the mask reports it, and the label with the clip's text is
    // hidden.
    EXPECT_TRUE(row->previewMask()->isMasked());
    EXPECT_FALSE(row->previewLabel()->isVisible());
    EXPECT_NE(row->shortcutKeycap(), nullptr) << "the key cap stays";

    // Assistive technology reads the mask, not the clip, even from hidden
    // elements; the preview's too. Shown, the clip can be read.
    EXPECT_FALSE(test::exposes(view.get(), "hunter2"));
    // Opens the preview over the masked row, so the next check covers the text in the overlay as
    // well as in the list.
    press(*view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(test::exposes(view.get(), "hunter2"));
    // Showing the clip from its row makes the text readable at once. This also proves that the two
    // negative checks above were looking for something that can be found.
    row->previewMask()->showButton()->click();
    EXPECT_TRUE(test::exposes(view.get(), "hunter2"));
}

TEST_F(CursorPasteViewTest, PreviewOverlayOnlyForASelectedClip)
{
    manager->setItems({clip("one", 100)});
    auto view = makeView();
    show(*view);
    // The only clip is selected from the start, so the preview has something to show without a key
    // to move the selection.
    press(*view, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_NE(view->previewOverlay(), nullptr);
    QTest::mouseClick(view->previewOverlay(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The model's flag and the widget are checked separately, since the click has to end the
    // preview in the model and the overlay has to follow it.
    EXPECT_FALSE(view->model().previewing());
    EXPECT_EQ(view->previewOverlay(), nullptr);
}

TEST_F(CursorPasteViewTest, SensitivePreviewStaysMaskedUntilShown)
{
    privacySettings.setHideSensitiveClips(true);
    ClipboardItem secret = clip("hunter2", 100);
    secret.isSensitive = true;
    manager->setItems({secret});
    auto view = makeView();
    show(*view);
    press(*view, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_NE(view->previewOverlay(), nullptr);
    auto* body = view->previewOverlay()->findChild<ClipPreviewBody*>();
    ASSERT_NE(body, nullptr);
    // The body holds the real content even while masked. Hiding is done by the mask around the
    // display, so code that reads the item must not take its content for something already hidden.
    EXPECT_EQ(body->item().content, "hunter2");
    SensitiveMask* mask = body->mask();
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->isMasked());
    EXPECT_FALSE(mask->content()->isVisible());
    mask->showButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(mask->isMasked());
    // A click on the overlay itself closes the preview, so the click on the button inside it must
    // not count as one on the overlay.
    EXPECT_TRUE(view->model().previewing()) << "showing the clip does not close the preview";
}

TEST_F(CursorPasteViewTest, GalleryWithoutACompositor)
{
    variedClips();
    privacySettings.setHideSensitiveClips(true);
    // The callback has to return a raw QWidget pointer, so the view is released from its
    // unique_ptr here. Nothing in this test deletes it afterwards.
    const auto make = [this]() -> QWidget* { return makeView().release(); };
    // Events run first so that transitions waiting to begin have begun, and only then are they
    // brought to their end. In the other order a late one could still be under way in the picture.
    const auto settle = [](QWidget* widget) {
        QCoreApplication::processEvents();
        finishTransitions(widget);
    };
    for (const QString& path :
         test::renderWithoutCompositor("cursor-popup-no-compositor", QSize(380, 460), make, settle)) {
        ASSERT_FALSE(path.isEmpty());
        // Opaque to the edge: nothing there could show black.
        const QImage picture(path);
        EXPECT_EQ(picture.size(), QSize(380, 460));
        // The two points lie on the edges of the 380 by 460 picture: halfway down the left side,
        // and in the middle of the last pixel row, which is 459.
        EXPECT_EQ(qAlpha(picture.pixel(0, 230)), 255) << path.toStdString();
        EXPECT_EQ(qAlpha(picture.pixel(190, 459)), 255) << path.toStdString();
    }
}

TEST_F(CursorPasteViewTest, Gallery)
{
    variedClips();
    privacySettings.setHideSensitiveClips(true);
    ClipboardCollection work = board("Work");
    work.icon = QStringLiteral("briefcase.fill");
    manager->setCollections({work});
    snippets->setSnippets({snippet("Signature", ";sig", "Best regards,\nAda"), snippet("Today", ";td", "{date}"),
                           snippet("Meeting link", ";meet", "https://meet.example.com/{cursor}")});
    RunningApplication editor;
    editor.bundleIdentifier = "org.gnome.TextEditor";
    editor.localizedName = "Text Editor";
    // Gives the target application a rule, so the pictures include the pill in the header.
    rules->setPasteFormat(PasteFormat::plainText, "org.gnome.TextEditor", "Text Editor");

    const auto make = [this, editor]() -> QWidget* { return makeView(editor).release(); };
    // Runs once the popup is on screen (after its appear reaction).
    const auto with = [](std::function<void(CursorPasteView&)> prepare) {
        // The returned function keeps its own copy of the prepare step, because the parameter of
        // the outer function is gone by the time the renderer calls it.
        return [prepare](QWidget* widget) {
            // The plain popup passes an empty function, and calling an empty std::function would
            // throw.
            if (prepare)
                prepare(*static_cast<CursorPasteView*>(widget));
            QCoreApplication::processEvents();
            // The pictures show where every transition comes to rest.
            finishTransitions(widget);
        };
    };
    const auto render = [&](const QString& name, std::function<void(CursorPasteView&)> prepare) {
        EXPECT_TRUE(gallery::checkPictures(gallery::renderBoth(name, make, {}, with(prepare)))) << name.toStdString();
    };
    render("cursor-popup", {});
    // The color clip at index 2 is stacked first and becomes position 1. The link at index 1
    // becomes position 2 and is selected too, so one picture holds a stacked row both with and
    // without the selection.
    const auto stacked = [this](CursorPasteView& view) {
        const QList<ClipboardItem> items = manager->items();
        view.model().toggleStacked(items.at(2).id);
        view.model().toggleStacked(items.at(1).id);
        view.model().setSelectedIndex(1);
    };
    render("cursor-popup-stack", stacked);
    const auto inSnippets = [](CursorPasteView& view) { view.model().selectScope(Scope::snippets()); };
    render("cursor-popup-snippets", inSnippets);
    // Combines text that no clip contains with a type token, so the empty picture also shows a
    // search field holding both.
    const auto noMatch = [](CursorPasteView& view) {
        SearchQuery query;
        query.text = "zzzz";
        query.add(SearchToken::type(ClipboardType::image));
        view.model().setQuery(query);
    };
    render("cursor-popup-empty", noMatch);
    const auto suggesting = [](CursorPasteView& view) {
        SearchQuery query;
        query.text = "li";
        view.model().setQuery(query);
    };
    render("cursor-popup-suggestions", suggesting);
    // Index 3 is the code clip. The key goes straight to the model's key table, with the same
    // combination a user would press in the search field.
    const auto previewing = [](CursorPasteView& view) {
        view.model().setSelectedIndex(3);
        view.model().handleKey(CursorKeyPress::fromQt(Qt::Key_Y, Qt::ControlModifier));
    };
    render("cursor-popup-preview", previewing);
}

TEST_F(CursorPasteViewTest, StackBadgesAndTheStackBarComeAndGoWithTheChange)
{
    // Declared ahead of the loop so that it outlives the views in it, which read the shared
    // appearance that is switched below.
    SharedAppearanceGuard shared;
    manager->setItems({clip("first", 300), clip("second", 200), clip("third", 100)});
    // Both motion settings go through the same steps. What differs is the expected length of the
    // stack bar's entrance, which is asked of the model with the same flag.
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        shared.appearance.setReduceMotion(reduce);
        auto view = makeView();
        show(*view);
        // Ends the transitions of the opening itself, so the effects and ghosts counted from here
        // on belong to the keys pressed below.
        finishTransitions(view.get());
        HUDClipRow* row = view->clipRows().first();
        EXPECT_DOUBLE_EQ(row->outlineStrength(), 0);

        // The first stacked clip brings the stack bar up from the bottom edge.
        pressNow(*view, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(view->clipRows().first(), row) << "the row changes in place";
        ASSERT_NE(row->stackBadge(), nullptr);
        EXPECT_EQ(row->shortcutKeycap(), nullptr);
        // A graphics effect on a widget stands for a transition still running: it is there right
        // after the key and must be gone once the transition has finished.
        EXPECT_NE(row->stackBadge()->graphicsEffect(), nullptr) << "the position circle scales in";
        EXPECT_EQ(ghosts(row), 1) << "the key cap fades out";
        EXPECT_LT(row->outlineStrength(), 1);
        ASSERT_NE(view->stackBar(), nullptr);
        EXPECT_EQ(view->keyHintBar(), nullptr);
        // The direct-children option leaves out animations that belong to the buttons inside the
        // bar. The empty name matches an animation of any name.
        auto* entrance = view->stackBar()->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(entrance, nullptr);
        EXPECT_EQ(entrance->duration(), CursorPasteModel::stackBarAnimation(reduce).durationMs);
        // The parent is searched because the fading hints are not inside the new bar. The ghost of
        // the row's key cap lies elsewhere in the view, so the count here is 1 and not 2.
        EXPECT_EQ(ghosts(view->stackBar()->parentWidget()), 1) << "the key hints fade out";

        finishTransitions(view.get());
        EXPECT_EQ(row->stackBadge()->graphicsEffect(), nullptr);
        EXPECT_EQ(view->stackBar()->graphicsEffect(), nullptr);
        EXPECT_DOUBLE_EQ(row->outlineStrength(), 1);
        EXPECT_EQ(ghosts(view.get()), 0);

        // A clip stacked from outside any animation joins at once.
        HUDClipRow* second = view->clipRows().at(1);
        // This call goes to the model directly and not through a key, so the badge and the outline
        // must be in their final state with no effect or ghost.
        view->model().toggleStacked(manager->items().at(1).id);
        QCoreApplication::processEvents();
        ASSERT_NE(second->stackBadge(), nullptr);
        EXPECT_EQ(second->stackBadge()->graphicsEffect(), nullptr);
        EXPECT_EQ(ghosts(view.get()), 0);
        EXPECT_DOUBLE_EQ(second->outlineStrength(), 1);
        EXPECT_EQ(view->pasteButton()->text(), "Paste 2");

        // Escape empties the stack: the circles shrink away, the key caps and hints come back.
        pressNow(*view, Qt::Key_Escape);
        EXPECT_EQ(row->stackBadge(), nullptr);
        ASSERT_NE(row->shortcutKeycap(), nullptr);
        EXPECT_NE(row->shortcutKeycap()->graphicsEffect(), nullptr);
        // The one ghost in this row is now the position circle going out, the reverse of the key
        // cap that faded when the clip was stacked.
        EXPECT_EQ(ghosts(row), 1);
        EXPECT_EQ(view->stackBar(), nullptr);
        ASSERT_NE(view->keyHintBar(), nullptr);
        EXPECT_EQ(ghosts(view->keyHintBar()->parentWidget()), 1) << "the stack bar slides away";
        finishTransitions(view.get());
        // The same row widget has gone from 0 to 1 and back to 0, so nothing of the stacked look
        // is left for its next use.
        EXPECT_DOUBLE_EQ(row->outlineStrength(), 0);
        EXPECT_EQ(row->shortcutKeycap()->graphicsEffect(), nullptr);
        EXPECT_EQ(ghosts(view.get()), 0);
    }
}

TEST_F(CursorPasteViewTest, ChipSelectionAndSuggestionsAnimate)
{
    SharedAppearanceGuard shared;
    variedClips();
    auto view = makeView();
    show(*view);
    finishTransitions(view.get());
    const QList<QAbstractButton*> chips = view->scopeChips();
    ASSERT_EQ(chips.size(), 7);

    // The chip at index 0 is selected when the popup opens. The click takes the selection from it
    // to index 2, so these two animate and the other five stay still.
    chips.at(2)->click(); // Links
    EXPECT_EQ(view->model().scope(), Scope::type(ClipboardType::link));
    for (qsizetype i = 0; i < chips.size(); ++i)
        EXPECT_EQ(chipAnimating(chips.at(i)), i == 0 || i == 2) << "only the chips that change, " << i;
    finishTransitions(view.get());

    // A kind typed into the field moves the selection at once.
    SearchQuery typed;
    // In this test the local variable hides the fixture function of the same name, so clips cannot
    // be made with typed() from here on. The model turns this text into the Text scope, as the
    // assertion after it checks.
    typed.text = "type:text ";
    view->model().setQuery(typed);
    ASSERT_EQ(view->model().scope(), Scope::type(ClipboardType::text));
    for (QAbstractButton* chip : chips)
        EXPECT_FALSE(chipAnimating(chip));

    // Suggestions take the chips' place with a cross-fade, and give it back.
    QWidget* suggestionPage = view->suggestionBar()->parentWidget();
    SearchQuery word;
    word.text = "li";
    view->model().setQuery(word);
    ASSERT_FALSE(view->model().suggestions().isEmpty());
    // The incoming page is visible from the start of the fade, with an effect on it, while the
    // chips going out are represented by the single ghost.
    EXPECT_TRUE(suggestionPage->isVisible());
    EXPECT_NE(suggestionPage->graphicsEffect(), nullptr);
    EXPECT_EQ(ghosts(view.get()), 1);
    finishTransitions(view.get());
    EXPECT_EQ(suggestionPage->graphicsEffect(), nullptr);
    view->model().setQuery(SearchQuery{});
    // The page is hidden as soon as the query is emptied, and its ghost does the fading. Code that
    // asks whether suggestions are showing therefore does not have to wait for the animation.
    EXPECT_FALSE(suggestionPage->isVisible());
    EXPECT_EQ(ghosts(view.get()), 1);
    finishTransitions(view.get());
    EXPECT_EQ(ghosts(view.get()), 0);
}

TEST_F(CursorPasteViewTest, PreviewFadesInAndOut)
{
    SharedAppearanceGuard shared;
    manager->setItems({clip("one", 200), clip("two", 100)});
    auto view = makeView();
    show(*view);
    finishTransitions(view.get());
    pressNow(*view, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_NE(view->previewOverlay(), nullptr);
    EXPECT_NE(view->previewOverlay()->graphicsEffect(), nullptr);
    finishTransitions(view.get());
    EXPECT_EQ(view->previewOverlay()->graphicsEffect(), nullptr);

    // Another clip under the open overlay takes its place without a fade.
    pressNow(*view, Qt::Key_Down);
    ASSERT_NE(view->previewOverlay(), nullptr);
    // The body is looked up anew through the overlay, since moving the selection may replace it.
    // The clip has changed, yet no effect and no ghost may appear.
    EXPECT_EQ(view->previewOverlay()->findChild<ClipPreviewBody*>()->item().content, "two");
    EXPECT_EQ(view->previewOverlay()->graphicsEffect(), nullptr);
    EXPECT_EQ(ghosts(view.get()), 0);

    pressNow(*view, Qt::Key_Escape);
    EXPECT_EQ(view->previewOverlay(), nullptr);
    EXPECT_EQ(ghosts(view.get()), 1) << "the overlay fades out";
    finishTransitions(view.get());
    EXPECT_EQ(ghosts(view.get()), 0);
    // An empty log shows that Escape was used up by closing the preview and did not also cancel
    // the popup.
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(CursorPasteViewTest, LinkRowsUseTheSharedLinkTile)
{
    // A new UUID in the names keeps the files of one run apart from those of another.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString page = "meta_" + uuid + ".png";
    const QString icon = "icon_" + uuid + ".png";
    // The pictures must exist before the badges are made, because each badge is checked right
    // after its construction.
    writeFile("Media/" + page, png(60, 30));
    writeFile("Media/" + icon, png(16, 16));
    struct Case {
        const char* name;
        QString content;
        std::optional<QString> image;
        std::optional<QString> icon;
        std::optional<LinkTileContent> tile; // none: the generic badge
    };
    // The cases run from the most to the least specific picture. A page image wins over an icon,
    // and an icon is used when it stands alone. A name that contains a slash is refused even
    // though "Media/" plus the page name describes a file written above, so only bare file names
    // lead to a picture. Content that is not a link gets the generic badge even with both pictures
    // present.
    const Case cases[] = {
        {"page image", "https://example.com/a", page, icon, LinkTileContent::pageImage},
        {"site icon only", "https://example.com/b", std::nullopt, icon, LinkTileContent::siteIcon},
        {"names with a slash", "https://example.com/c", "Media/" + page, "../Pindra/Media/" + icon,
         LinkTileContent::tint},
        {"no pictures", "https://example.com/d", std::nullopt, std::nullopt, LinkTileContent::tint},
        {"no preview", "not a link at all", page, icon, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardItem item = typed(c.content, ClipboardType::link, 100);
        item.extras.edit().linkMetadataImageUrl = c.image;
        item.extras.edit().linkIconFileName = c.icon;
        HUDKindBadge badge(*manager, item);
        // Without an expected tile the badge must have no thumbnail at all, so the loop moves on
        // before the checks that would use one.
        if (!c.tile) {
            EXPECT_EQ(badge.kind(), HUDBadgeKind::generic);
            EXPECT_EQ(badge.linkThumbnail(), nullptr);
            EXPECT_EQ(badge.generic().symbol, "link");
            continue;
        }
        EXPECT_EQ(badge.kind(), HUDBadgeKind::linkTile);
        ASSERT_NE(badge.linkThumbnail(), nullptr);
        EXPECT_EQ(badge.linkThumbnail()->content(), *c.tile);
        EXPECT_EQ(badge.linkThumbnail()->geometry(), QRect(0, 0, 30, 30)) << "it covers the whole tile";
        // The host comes from the clip's own content, so it is right even for the cases without a
        // picture.
        EXPECT_EQ(badge.linkThumbnail()->preview().host, "example.com");
    }
}

// Kind tiles are drawn once per look and kept: each badge, in either
// appearance, still draws what a first drawing of it gives.
TEST_F(CursorPasteViewTest, KeptKindTilesDrawAsAFirstDrawing)
{
    variedClips();
    QList<QImage> first;
    QList<QString> names;
    // Each host owns its badge as a child and is kept alive, since the same badges are drawn a
    // second time below.
    std::vector<std::unique_ptr<QWidget>> hosts;
    for (const char* appearance : {"light", "dark"}) {
        for (const ClipboardItem& item : manager->items()) {
            auto host = std::make_unique<QWidget>();
            // Set before the badge is created, so that the badge belongs to the right appearance
            // from its first drawing.
            host->setProperty(appearanceProperty, QString::fromLatin1(appearance));
            auto* badge = new HUDKindBadge(*manager, item, host.get());
            // Badges that show something other than a generic tile are left out. Their host goes
            // out of scope here and takes the badge with it.
            if (badge->kind() != HUDBadgeKind::generic)
                continue;
            first << badge->grab().toImage();
            names << QStringLiteral("%1 %2").arg(QString::fromLatin1(appearance), item.content);
            hosts.push_back(std::move(host));
        }
    }
    // Guards against a loop that compares next to nothing: eight pictures over two appearances
    // means four for each.
    ASSERT_GE(first.size(), 8);
    for (size_t i = 0; i < hosts.size(); ++i) {
        SCOPED_TRACE(names[qsizetype(i)].toStdString());
        // Emptied before each single grab, so that no badge can take a tile drawn for an earlier
        // one. The first round could draw from kept tiles, while this round has to draw anew, and
        // the two must match pixel for pixel.
        QPixmapCache::clear();
        EXPECT_TRUE(hosts[i]->findChild<HUDKindBadge*>()->grab().toImage() == first[qsizetype(i)]);
    }
    // The light pictures fill the first half and the dark ones the second, in the same clip order.
    // The picture at the middle index is thus the dark one of the very first clip: with 14
    // pictures, 0 is compared with 7.
    EXPECT_FALSE(first.first() == first[first.size() / 2]) << "the appearances differ";
}

// A key that finds nothing keeps the rows, hidden, for the next results:
// they come back in their places, with their shortcuts, showing the new
// clips, and act on those.
TEST_F(CursorPasteViewTest, RowsWaitThroughAnEmptyResultAndComeBackInTheirPlaces)
{
    setNumberedClips(20, 1000);
    auto view = makeView();
    show(*view);
    const QList<HUDClipRow*> before = view->clipRows();
    // Of the 20 clips, 12 have rows at first. This is the pool of widgets whose return is checked
    // below.
    ASSERT_EQ(before.size(), 12);

    // Two searches without a result follow each other, because the second starts with the rows
    // already hidden and must not lose them.
    for (const char* nothing : {"zzz", "zzzz"}) {
        view->model().setQuery(SearchQuery{QString::fromLatin1(nothing), {}});
        EXPECT_TRUE(view->clipRows().isEmpty());
        ASSERT_NE(view->emptyState(), nullptr);
        // Uses the old pointers on purpose: the rows are hidden and not deleted, so they can still
        // be asked.
        for (HUDClipRow* row : before)
            EXPECT_FALSE(row->isVisible());
    }
    view->model().setQuery(SearchQuery{QStringLiteral("clip 1"), {}});
    QCoreApplication::processEvents();
    const QList<HUDClipRow*> after = view->clipRows();
    ASSERT_EQ(after.size(), 11); // "clip 1", "clip 10" to "clip 19"
    const QStringList expected{"clip 1",  "clip 10", "clip 11", "clip 12", "clip 13", "clip 14",
                               "clip 15", "clip 16", "clip 17", "clip 18", "clip 19"};
    for (qsizetype i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        // The same widget must come back at the same index, though its clip is another: index 3
        // held "clip 3" and now holds "clip 12".
        EXPECT_EQ(after[i], before[i]);
        EXPECT_TRUE(after[i]->isVisible());
        EXPECT_EQ(after[i]->previewLabel()->text(), expected[i]);
        EXPECT_EQ(after[i]->isSelected(), i == 0);
        EXPECT_EQ(after[i]->shortcutKeycap() != nullptr, i < 9);
        if (i > 0) {
            // Checks the position on screen apart from the order in the list, as a row put back
            // into the layout at the wrong end would still pass the pointer check.
            EXPECT_LT(after[i - 1]->y(), after[i]->y()) << "in list order";
        }
    }
    QTest::mouseClick(after[3], Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    EXPECT_EQ(log.calls, QStringList{"select clip 12"});

    // Through the snippets and back.
    view->scopeChips().last()->click();
    EXPECT_TRUE(view->clipRows().isEmpty());
    view->scopeChips().first()->click();
    view->model().clearQuery();
    QCoreApplication::processEvents();
    // Back to the full dozen. Index 11 had no place among the eleven results before, so it is the
    // row that must be brought back here and filled with its own clip.
    ASSERT_EQ(view->clipRows().size(), 12);
    EXPECT_EQ(view->clipRows().first(), before.first());
    EXPECT_EQ(view->clipRows().at(11)->previewLabel()->text(), "clip 11");
}

// A popup made ahead and left hidden follows each change of the history:
// once the change settles, and when it opens before that, it lists and
// shows exactly what a popup made then would, over a short history and
// over one long enough to be searched on the worker.
TEST_F(CursorPasteViewTest, APopupMadeAheadFollowsTheHistoryAsANewOneWouldShowIt)
{
    privacySettings.setHideSensitiveClips(true);
    auto contents = [](const QList<ClipboardItem>& clips) {
        QStringList list;
        for (const ClipboardItem& item : clips)
            list << item.content;
        return list;
    };
    auto looks = [](CursorPasteView& view) {
        QStringList list;
        for (HUDClipRow* row : view.clipRows())
            list << rowLook(*row).join(QStringLiteral("; "));
        return list;
    };
    // A function and not a stored value: it is evaluated when a change runs, so it names the clip
    // that is first at that moment.
    auto newest = [&] { return manager->items().first().id; };
    // Dated later than the numbered clips and the plain capture, so it belongs at the top, where
    // the two changes after it look for the newest clip.
    ClipboardItem secret = clip("hunter2-secret-token", 5000);
    secret.isSensitive = true;
    // The changes build on one another within a round, so their order matters. The pin needs at
    // least six clips, and those that use the newest need a list that is not empty, so they come
    // before the history is cleared. The last one depends on the clearing just before it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"a capture", [&] { manager->insertClip(clip("captured", 4000)); }},
        {"a sensitive capture", [&] { manager->insertClip(secret); }},
        {"an edit of the newest", [&] { manager->updateContent(QStringLiteral("edited"), newest()); }},
        {"the newest to the trash", [&] { manager->deleteItem(newest()); }},
        {"a pin further down", [&] { manager->togglePin(manager->items().at(5).id); }},
        {"the history cleared", [&] { manager->clearHistory(); }},
        {"a capture into an empty history", [&] { manager->insertClip(clip("first again", 6000)); }},
    };
    // Raised before any clips are set, to leave room for the longer of the two histories.
    manager->setHistoryLimit(5000);
    // The second count lies ten above the model's threshold for searching on the worker, so a few
    // deletions do not bring it back under.
    for (const int count : {20, int(CursorPasteModel::kBackgroundSearchMinimum) + 10}) {
        for (const bool opensAtOnce : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 clips, opened %2")
                             .arg(count)
                             .arg(opensAtOnce ? "before the change settles" : "after")
                             .toStdString());
            // Starts each round from a full history again, because the previous round ended with a
            // cleared one and a single capture.
            setNumberedClips(count, 1000);
            for (const auto& [name, change] : changes) {
                SCOPED_TRACE(name);
                // Made before the change and left hidden, so it has to follow the store, while the
                // fresh popup below reads the result directly.
                auto prepared = makeView();
                change();
                // The scheduler moves only when told to. Advancing it by the debounce time lets
                // the hidden popup take in the change; without that it is shown while the update
                // is still waiting.
                if (!opensAtOnce)
                    scheduler.advance(CursorPasteModel::kStoreDebounceSeconds);
                auto fresh = makeView();
                // Compared while both are hidden. If the change has not settled there is nothing
                // to compare yet, as the prepared popup may still lag until it opens.
                if (!opensAtOnce) {
                    EXPECT_EQ(contents(prepared->model().currentClips()), contents(fresh->model().currentClips()));
                    EXPECT_EQ(looks(*prepared), looks(*fresh));
                }
                // As each opens: a long history's whole list is still on the worker.
                for (CursorPasteView* view : {prepared.get(), fresh.get()}) {
                    view->setAttribute(Qt::WA_DontShowOnScreen);
                    view->show();
                }
                // No events have run since show(), so this is the list as the user first meets it.
                // The contents must already agree here, though the looks are compared only after
                // the events.
                EXPECT_EQ(contents(prepared->model().currentClips()), contents(fresh->model().currentClips()));
                // Rows made while it opens show once the events are through.
                QCoreApplication::processEvents();
                EXPECT_EQ(looks(*prepared), looks(*fresh));
                // Completes the search on the worker for both popups, so that the comparison after
                // it covers the whole long list and not just its first part.
                prepared->model().finishSearch();
                fresh->model().finishSearch();
                EXPECT_EQ(contents(prepared->model().currentClips()), contents(fresh->model().currentClips()));
                EXPECT_EQ(looks(*prepared), looks(*fresh));
                EXPECT_EQ(prepared->model().selectedIndex(), 0);
                EXPECT_EQ(prepared->emptyState() != nullptr, fresh->emptyState() != nullptr);
                // Lets the debounce run out while both popups still exist, so the next change
                // starts with nothing pending from this one.
                scheduler.advance(CursorPasteModel::kStoreDebounceSeconds);
            }
        }
    }
}

namespace {

// A popup in its floating panel, as the host shows it: made ahead and
// settled while hidden, or made on the key and shown at once.
struct OpenPopup {
    // The panel takes the view as its content, and the plain pointer beside it is just for
    // looking. Once the panel is reset, the pointer must not be used.
    std::unique_ptr<FloatingPanelWindow> panel;
    CursorPasteView* view = nullptr;
};

// What an opening shows, from the header to the bottom bar.
QStringList popupLook(CursorPasteView& view)
{
    // Collects what a previous use could leave behind: query, focus, selection, scrolling,
    // preview, stack and chips. The focus is read from the window and not from the application,
    // since a panel that is never really on screen may not become the active window.
    QStringList look{
        view.headerTitle(),
        QStringLiteral("search '%1' empty query %2")
            .arg(view.searchField()->lineEdit()->text())
            .arg(view.model().query().isEmpty()),
        QStringLiteral("focus on the search %1").arg(view.window()->focusWidget() == view.searchField()->lineEdit()),
        QStringLiteral("selected %1 scrolled %2")
            .arg(view.model().selectedIndex())
            .arg(view.listScrollArea()->verticalScrollBar()->value()),
        QStringLiteral("preview %1 empty %2 key hints %3 stack bar %4")
            .arg(view.previewOverlay() != nullptr)
            .arg(view.emptyState() != nullptr)
            .arg(view.keyHintBar() != nullptr && view.keyHintBar()->isVisible())
            .arg(view.stackBar() != nullptr)};
    // The font's text form includes its weight, so a chip that differs only in how it is set still
    // gives another line.
    for (QAbstractButton* chip : view.scopeChips())
        look << QStringLiteral("chip %1 %2").arg(chip->text(), chip->font().toString());
    for (HUDClipRow* row : view.clipRows())
        look << rowLook(*row).join(QStringLiteral("; "));
    return look;
}

} // namespace

// The host makes a popup for every opening, ahead while the last one is
// used: whatever was done in the last one, the next shows what a popup
// made on the key shows.
TEST_F(CursorPasteViewTest, APopupOpenedAfterAUsedOneShowsWhatANewOneShows)
{
    privacySettings.setHideSensitiveClips(true);
    setNumberedClips(30, 1000);
    // Dated after the 30 numbered clips, which puts the masked clip in the first row, where one of
    // the uses below clicks its show button.
    ClipboardItem secret = clip("hunter2-secret-token", 2000);
    secret.isSensitive = true;
    manager->insertClip(secret);
    auto open = [&](bool madeAhead) {
        OpenPopup popup;
        popup.panel = std::make_unique<FloatingPanelWindow>(
            QRect(0, 0, CursorPasteView::kWidth, CursorPasteView::kHeight));
        auto view = makeView();
        // The pointer is taken before release(), which leaves the unique_ptr empty.
        popup.view = view.get();
        popup.panel->setContentWidget(view.release());
        popup.panel->setAttribute(Qt::WA_DontShowOnScreen);
        // Asking for winId() makes Qt create the native window although the panel is hidden. The
        // preparation and the events then run ahead of the opening, which from here on is the same
        // for both kinds of popup.
        if (madeAhead) {
            popup.panel->winId();
            popup.panel->settleAhead();
            QCoreApplication::processEvents();
        }
        popup.panel->setGeometry(QRect(QPoint(100, 100), popup.panel->panelSize()));
        popup.panel->show();
        QCoreApplication::processEvents();
        return popup;
    };
    struct Use {
        const char* name;
        std::function<void(CursorPasteView&)> use;
        // Escape, or the choice of a clip.
        int closingKey;
    };
    // Each use leaves a different kind of state: text in the field, a selection moved 14 rows
    // down, a clip revealed in the shared privacy settings, and a stack together with an open
    // preview. The closing key varies, so leaving by a choice is covered besides Escape.
    const Use uses[] = {
        {"a search typed",
         [&](CursorPasteView& view) {
             QTest::keyClicks(view.searchField()->lineEdit(), QStringLiteral("clip 2"));
             QCoreApplication::processEvents();
         },
         Qt::Key_Escape},
        {"the selection moved down the list",
         [&](CursorPasteView& view) {
             for (int i = 0; i < 14; ++i)
                 press(view, Qt::Key_Down);
         },
         Qt::Key_Return},
        {"the masked clip shown",
         [&](CursorPasteView& view) {
             view.clipRows().first()->previewMask()->showButton()->click();
             QCoreApplication::processEvents();
         },
         Qt::Key_Escape},
        {"two clips stacked and the preview opened",
         [&](CursorPasteView& view) {
             press(view, Qt::Key_Return, Qt::ControlModifier);
             press(view, Qt::Key_Down);
             press(view, Qt::Key_Return, Qt::ControlModifier);
             press(view, Qt::Key_Y, Qt::ControlModifier);
         },
         Qt::Key_Escape},
    };
    // Joined with line breaks so that a failure prints the two popups line by line.
    auto text = [](const QStringList& look) { return look.join(QLatin1Char('\n')).toStdString(); };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.name);
        OpenPopup used = open(true);
        const QStringList first = popupLook(*used.view);
        use.use(*used.view);
        // Proves that the use had a visible effect. If it had none, the comparison with a fresh
        // popup would pass without testing anything.
        EXPECT_NE(text(popupLook(*used.view)), text(first)) << "the use shows";
        // Sent once, even where Escape has several things to undo, as with the preview open over a
        // stack. The panel is hidden and destroyed next in either case.
        press(*used.view, use.closingKey);
        used.panel->hide();
        used.panel.reset();

        // The two differ just in being made ahead or on opening, and both come after the used
        // popup is gone. Equal looks mean that preparing one early neither keeps nor loses
        // anything.
        OpenPopup next = open(true);
        OpenPopup fresh = open(false);
        EXPECT_EQ(text(popupLook(*next.view)), text(popupLook(*fresh.view)));
        EXPECT_EQ(next.view->model().selectedIndex(), 0);
        EXPECT_TRUE(next.view->searchField()->lineEdit()->text().isEmpty());
        // Whether a clip is revealed is kept in the privacy settings and not in the popup, so it
        // can outlast the one in which it was shown. The next popup must agree with those
        // settings: readable if the identifier is among the revealed ones, and masked if not.
        EXPECT_EQ(test::exposes(next.view, "hunter2"), privacySettings.revealedClipIDs().contains(secret.id));
    }
}
