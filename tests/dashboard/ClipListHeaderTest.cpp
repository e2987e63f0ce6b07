// The list's header, toolbars, menus and selection bar offscreen: what they
// show for the model's state, what their buttons and menus do, what they
// tell screen readers, and their pictures in build/gallery.

#include "DashboardFixture.h"

#include "core/ClipboardManager.h"
#include "dashboard/views/ClipListHeader.h"
#include "dashboard/views/ClipToolbarMenus.h"
#include "dashboard/views/DashboardSurfaces.h"
#include "dashboard/views/MainDashboardView.h"
#include "dashboard/views/SelectionBar.h"
#include "search/views/SmartSearchField.h"
#include "ui/BoardGlyph.h"
#include "ui/DSButtons.h"
#include "ui/DSSelection.h"
#include "ui/Gallery.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace pindra;
using namespace pindra::test;

namespace {

// One background for both appearances: white for the light pictures and a near-black grey for the
// dark ones.
Color contentFill()
{
    return Color(Color::white().light(), Color::rgb(24, 24, 27));
}

// Seeds three boards and nine clips for each test. A test that needs live widgets calls
// makeHeader() first, then changes the model and calls refresh() before it looks at them. The
// gallery tests derived from it build their own widgets instead and leave host null.
class ClipListHeaderTest : public DashboardFixture {
protected:
    // The boards as they were handed to the manager. Later changes in the manager do not reach
    // these copies, so a test that wants a board's current state asks the model for it.
    ClipboardCollection notes, links, vault;
    // Owns the header and the bar through Qt's parent link. The two raw pointers below are valid
    // from makeHeader() until host is reset.
    std::unique_ptr<QWidget> host;
    ClipListHeader* header = nullptr;
    SelectionBar* bar = nullptr;

    void SetUp() override
    {
        notes.name = "Notes";
        notes.icon = "folder.fill";
        notes.colorHex = "10B981";
        notes.note = "Meeting notes and drafts";
        links.name = "Reading";
        links.icon = "sparkles";
        links.colorHex = "8B5CF6";
        // Sets the optional rules first and then replaces their list. The order of the two rules
        // is the order in which the header reads them out.
        links.rules = defaultSmartRules();
        BoardRule kind;
        kind.field = BoardRule::Field::type;
        kind.op = BoardRule::Op::equals;
        kind.value = "link";
        BoardRule site;
        site.field = BoardRule::Field::site;
        site.op = BoardRule::Op::contains;
        site.value = "docs";
        // Both rules fit just one seeded clip, the link to docs.example.org, which is why this
        // board counts "1 clip".
        links.rules->rules = {kind, site};
        vault.name = "Vault";
        vault.icon = "lock.fill";
        vault.colorHex = "EF4444";
        vault.isLocked = true;
        manager->setCollections({notes, links, vault});

        QList<ClipboardItem> items;
        // Four drafts, the link and the clip on Notes make the 6 clips that "All Clips" counts.
        // The drafts alone contain "quarterly", so a search for that word leaves 4.
        for (int i = 0; i < 4; ++i)
            items << made(QStringLiteral("Draft %1 of the quarterly report").arg(i + 1), 60 * (i + 1));
        items << made("https://docs.example.org/guide", 30, ClipboardType::link);
        ClipboardItem onNotes = made("Standup: ship the header", 90);
        // Being on a board does not take a clip out of "All Clips"; it counts in both places.
        onNotes.collectionID = notes.id;
        items << onNotes;
        for (const char* old : {"Old draft", "Older draft", "Oldest draft"}) {
            ClipboardItem gone = made(old, 86400 * 9);
            // Deleted clips stay stored and show in the Trash. These three are its content at the
            // start of a test.
            gone.isDeleted = true;
            items << gone;
        }
        seed(items);
    }

    void TearDown() override
    {
        // The widgets hold references to the model, so they go first, and events still queued are
        // handled while the model exists.
        host.reset();
        QCoreApplication::processEvents();
    }

    void makeHeader(int width = 900)
    {
        host = std::make_unique<QWidget>();
        // The host counts as visible and gets a layout without a window appearing on the screen.
        // Without show() every isVisible() check below would be false.
        host->setAttribute(Qt::WA_DontShowOnScreen);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        header = new ClipListHeader(*model, host.get());
        bar = new SelectionBar(*model, host.get());
        layout->addWidget(header);
        layout->addWidget(bar);
        // Takes up the height left over, so the header and the bar keep their own heights at the
        // top.
        layout->addStretch(1);
        // The header is the connection's context object: the connection ends with it, so the
        // lambda cannot run on a deleted header. The bar's connection works the same way.
        QObject::connect(model.get(), &MainDashboardModel::changed, header, [this] { header->refresh(); });
        QObject::connect(model.get(), &MainDashboardModel::changed, bar, [this] { bar->refresh(); });
        host->resize(width, 400);
        host->show();
        refresh();
    }

    // Needed after a test writes model fields such as selectedBoard or selectedItemIDs directly,
    // as an assignment alone does not tell the widgets. Handling the events lets pending layouts
    // and paints happen before the checks.
    void refresh()
    {
        header->refresh();
        bar->refresh();
        QCoreApplication::processEvents();
    }

    // A null pointer counts as not shown. isVisible() also asks for the parents to be visible, so
    // a button in a hidden toolbar is not shown either.
    static bool shown(const QWidget* widget) { return widget && widget->isVisible(); }

    // Asks the accessibility interface, which is what a screen reader gets, and not the widget's
    // own property. An object without an interface gives an empty name, so a check on it fails
    // without a crash.
    static QString accessibleName(QObject* object)
    {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(object);
        return element ? element->text(QAccessible::Name) : QString();
    }

    // Writes a menu as one string for each entry, so that a test can compare the whole menu at
    // once. A checked entry gets " (on)", a disabled one " (off)", and one that is both gets "
    // (off) (on)".
    static QStringList menuTexts(QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            // A separator may carry a text, which makes it a section heading: "Sort by" becomes
            // "[Sort by]". One without a text becomes "-".
            if (action->isSeparator()) {
                texts << (action->text().isEmpty() ? QStringLiteral("-") : QStringLiteral("[") + action->text() + "]");
                continue;
            }
            QString text = action->text();
            if (!action->isEnabled())
                text += " (off)";
            if (action->isChecked())
                text += " (on)";
            texts << text;
        }
        return texts;
    }
};

TEST_F(ClipListHeaderTest, EachSectionShowsItsOwnHeader)
{
    makeHeader();
    // An empty count or placeholder means that the part must be hidden, so one field gives both
    // the expected visibility and the expected text.
    struct Case {
        DashboardCategory category;
        std::optional<ClipboardCollection> board;
        QString title;
        QString count; // "" for none
        QString placeholder; // "" for no search field
        bool toolbar;
    };
    const QList<Case> cases{
        {DashboardCategory::all, std::nullopt, "All Clips", "6 clips",
         "Search clips, or filter by app, site, type or date", true},
        {DashboardCategory::links, std::nullopt, "Links", "1 clip", "Search links and sites", true},
        {DashboardCategory::trash, std::nullopt, "Trash", "3 clips", "Search deleted clips", false},
        {DashboardCategory::all, notes, "Notes", "1 clip", "Search in Notes", true},
        {DashboardCategory::all, links, "Reading", "1 clip", "Search in Reading", true},
        // A board left recorded does not show over a page.
        {DashboardCategory::snippets, notes, "Snippets", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        model->selectCategory(c.category);
        // Written directly and after the category, so that the last case can have a board and a
        // page set at the same time. There the page must win: title "Snippets", no board tile.
        model->selectedBoard = c.board;
        refresh();
        EXPECT_EQ(header->title()->text(), c.title);
        EXPECT_EQ(shown(header->count()), !c.count.isEmpty());
        if (!c.count.isEmpty()) {
            // The visible count is a bare number, such as "4" further down; the unit and its
            // singular or plural are in the accessible name.
            EXPECT_EQ(accessibleName(header->count()), c.count);
        }
        EXPECT_EQ(shown(header->searchField()), !c.placeholder.isEmpty());
        if (!c.placeholder.isEmpty()) {
            EXPECT_EQ(header->searchField()->lineEdit()->placeholderText(), c.placeholder);
        }
        EXPECT_EQ(shown(header->toolbar()), c.toolbar);
        EXPECT_EQ(shown(header->boardTile()), c.board.has_value() && c.category != DashboardCategory::snippets);
    }
    // The loop ended on the Snippets page, so this is that page's subtitle.
    EXPECT_EQ(header->subtitle()->text(), "Type an abbreviation anywhere to expand it");

    // A manual board: its note, the sort menu, Edit… and no New Board.
    model->selectBoard(notes);
    refresh();
    EXPECT_EQ(header->note()->text(), "Meeting notes and drafts");
    EXPECT_FALSE(shown(header->rulesLine()));
    EXPECT_TRUE(shown(header->sortMenu()));
    EXPECT_EQ(header->editBoardButton()->text(), "Edit…");
    EXPECT_FALSE(shown(header->newBoardButton()));
    // The same button is called "New Clip" in the toolbar of "All Clips" and "Add Clip" on a
    // manual board.
    EXPECT_EQ(accessibleName(header->addClipButton()), "Add Clip");
    // A smart board: its rules, no sort menu; the rules line edits it.
    model->selectBoard(links);
    refresh();
    EXPECT_EQ(accessibleName(header->rulesLine()), "Kind is Links · Website contains docs");
    EXPECT_FALSE(shown(header->sortMenu()));
    EXPECT_EQ(header->editBoardButton()->text(), "Edit Rules…");
    // A click opens a draft of the board for editing. The draft must carry the board's own id and
    // not be new, or saving it would make a second board.
    header->rulesLine()->click();
    ASSERT_TRUE(model->boardDraft.has_value());
    EXPECT_EQ(model->boardDraft->board.id, links.id);
    EXPECT_FALSE(model->boardDraft->isNew);
    // Clears the draft, so that a later check finds one only if a new click made it.
    model->boardDraft.reset();
    // A rename shows at once.
    ClipboardCollection renamed = links;
    renamed.name = "Docs";
    // The model's selected board was set from the copy named "Reading". The new name can show only
    // if the header looks the board up in the manager.
    manager->updateCollection(renamed);
    refresh();
    EXPECT_EQ(header->title()->text(), "Docs");

    // The clip header's count follows the search; Save as Smart Board shows
    // only while there is one.
    model->selectCategory(DashboardCategory::all);
    refresh();
    EXPECT_FALSE(shown(header->saveSearchButton()));
    model->setQuery({"quarterly", {}});
    refresh();
    EXPECT_EQ(header->count()->text(), "4");
    ASSERT_TRUE(shown(header->saveSearchButton()));
    header->saveSearchButton()->click();
    ASSERT_TRUE(model->boardDraft.has_value());
    // The suggested name is the search text with a capital first letter.
    EXPECT_EQ(model->boardDraft->board.name, "Quarterly");
    // Opening the draft leaves the search as it was.
    EXPECT_EQ(header->searchField()->query().text, "quarterly");
}

TEST_F(ClipListHeaderTest, AFilterChipIsDrawnInsideTheFieldOfTheWindow)
{
    // Builds the whole window with a model of its own, so this test works on view.model() and not
    // on the fixture's model.
    MainDashboardView view(MainDashboardView::Services{*manager, preferences, clock, scheduler});
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(1100, 640);
    view.show();
    QCoreApplication::processEvents();
    // The chip comes while the window shows, inside its shadowed card.
    view.model().setQuery({"", {SearchToken::type(ClipboardType::color)}});
    view.refresh();
    // Waits in real time, so that the chip and its surroundings have settled before the two
    // pictures are taken.
    QTest::qWait(600);
    SmartSearchField* field = view.header()->searchField();
    ASSERT_EQ(field->chips().size(), 1);
    SearchTokenChip* chip = field->chips().first();
    // Drawn by itself, the chip shows how it should look. The same area is then compared in the
    // picture of the whole window, where a chip that was not painted would differ.
    const QImage alone = chip->grab().toImage();
    const QImage window = view.grab().toImage();
    const QPoint at = chip->mapTo(&view, QPoint(0, 0));
    // grab() gives device pixels while mapTo() gives logical ones, and the ratio converts between
    // them.
    const qreal ratio = window.devicePixelRatio();
    qsizetype same = 0;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            const QColor a = alone.pixelColor(x, y);
            // x and y are device pixels of the chip's picture. With a ratio of 2, a chip at 100
            // and x = 5, the window's pixel is (100 + 2.5) × 2 = 205.
            const QColor b = window.pixelColor(qRound((at.x() + x / ratio) * ratio),
                                               qRound((at.y() + y / ratio) * ratio));
            // Two pixels count as equal when their red, green and blue differences add up to less
            // than 24, which allows for slight differences in shade. The comparison adds 1 or 0 to
            // the count.
            same += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
        }
    }
    // More than 80% of the pixels must agree, written without fractions: a chip of 100 × 20 = 2000
    // pixels needs more than 1600. The wide integer type keeps the products from overflowing.
    EXPECT_GT(same * 10, qsizetype(alone.width()) * alone.height() * 8)
        << same << " of " << alone.width() * alone.height();
}

TEST_F(ClipListHeaderTest, CtrlEEditsTheShownBoardOnly)
{
    makeHeader();
    // Keyboard focus needs an active window, and this host is never brought up on the screen, so
    // it is made active by hand. The hasFocus() check below depends on it.
    QApplication::setActiveWindow(host.get());
    // "All Clips" has no board to edit, so the key must do nothing here.
    QTest::keyClick(host.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(model->boardDraft.has_value());
    model->selectBoard(notes);
    refresh();
    QTest::keyClick(host.get(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(model->boardDraft.has_value());
    EXPECT_EQ(model->boardDraft->board.id, notes.id);
    EXPECT_FALSE(model->boardDraft->isNew);
    // Also from the search field, where the focus is by default.
    model->boardDraft.reset();
    QLineEdit* search = header->searchField()->lineEdit();
    search->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(search->hasFocus());
    // The key goes to the text field itself, which must let it through to the header and not use
    // it up as an editing key.
    QTest::keyClick(search, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(model->boardDraft.has_value());
    EXPECT_EQ(model->boardDraft->board.id, notes.id);
}

// Going to the Trash leaves the date filters of the page before out of its
// search; what else was searched for stays, and a date filter chosen in the
// Trash stays while it is shown.
TEST_F(ClipListHeaderTest, TheTrashSearchLeavesThePageDateFiltersBehind)
{
    makeHeader();
    const SearchToken today = SearchToken::date(DateScope::of(DateScope::Kind::today));
    const SearchToken images = SearchToken::type(ClipboardType::image);
    // The first three rows leave another page for the Trash, each by a different route: selecting
    // a category, moving to it, and a request that carries the category in a QVariant. All must
    // drop the date filter. The last row selects the Trash while it is already open, and there the
    // date stays.
    const struct {
        const char* name;
        std::function<void()> from;
        std::function<void()> toTrash;
        SearchQuery expected;
    } cases[] = {
        {"a board's date filter",
         [&] { model->selectBoard(notes); },
         [&] { model->selectCategory(DashboardCategory::trash); },
         {"draft", {images}}},
        {"a category's date filters",
         [&] { model->selectCategory(DashboardCategory::text); },
         [&] { model->moveToCategory(DashboardCategory::trash); },
         {"draft", {images}}},
        {"from the command bus",
         [&] { model->selectBoard(notes); },
         [&] { model->onShowDashboardCategory(QVariant::fromValue(DashboardCategory::trash)); },
         {"draft", {images}}},
        {"chosen in the Trash",
         [&] { model->selectCategory(DashboardCategory::trash); },
         [&] { model->selectCategory(DashboardCategory::trash); },
         {"draft", {today, images}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is opened first and the search set on it afterwards, so the date filter belongs
        // to that page. In the last row that page is the Trash itself.
        c.from();
        model->setQuery({"draft", {today, images}});
        c.toTrash();
        refresh();
        EXPECT_EQ(model->selectedCategory, DashboardCategory::trash);
        EXPECT_EQ(model->query.text, c.expected.text);
        // The image filter must survive on every route. Only the date filter is tied to the page
        // before.
        EXPECT_EQ(model->query.tokens, c.expected.tokens);
    }
}

TEST_F(ClipListHeaderTest, TheTrashToolbarRestoresAndOnlyAsksBeforeDeletingForGood)
{
    makeHeader();
    model->selectCategory(DashboardCategory::trash);
    refresh();
    EXPECT_TRUE(shown(header->emptyTrashButton()));
    EXPECT_FALSE(shown(header->restoreButton()));

    // With clips selected, the toolbar acts on those and Empty Trash is hidden, so the two kinds
    // of deletion are not offered side by side.
    model->selectedItemIDs = {stored("Old draft").id, stored("Older draft").id};
    refresh();
    EXPECT_FALSE(shown(header->emptyTrashButton()));
    EXPECT_EQ(header->restoreButton()->text(), "Restore 2");
    EXPECT_EQ(accessibleName(header->deleteForeverButton()), "Delete 2 forever");
    // The button just records a request for confirmation. The clips must still exist afterwards,
    // and cancelling drops the request.
    header->deleteForeverButton()->click();
    ASSERT_TRUE(model->pendingDestruction.has_value());
    EXPECT_EQ(model->pendingDestruction->title(), "Delete 2 Clips Forever?");
    EXPECT_TRUE(exists("Old draft"));
    model->cancelPendingDestruction();

    // Also opens one of the selected clips, to check that restoring clears the open clip as well
    // as the selection. Both clips have left the Trash and would otherwise stay selected there.
    model->selectedItemID = stored("Old draft").id;
    header->restoreButton()->click();
    EXPECT_FALSE(stored("Old draft").isDeleted);
    EXPECT_FALSE(stored("Older draft").isDeleted);
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());
    EXPECT_FALSE(model->selectedItemID.has_value());

    header->emptyTrashButton()->click();
    ASSERT_TRUE(model->pendingDestruction.has_value());
    EXPECT_EQ(model->pendingDestruction->title(), "Empty Trash?");
    EXPECT_TRUE(exists("Oldest draft"));
    // This is the step that really deletes, and it takes the request that was shown. "Oldest
    // draft" was the last clip in the Trash, since the other two were restored.
    model->confirmDestructionAlert(*model->pendingDestruction);
    refresh();
    // An empty Trash leaves only the list/grid toggle.
    EXPECT_FALSE(shown(header->emptyTrashButton()));
    EXPECT_FALSE(shown(header->restoreButton()));
    EXPECT_FALSE(shown(header->deleteForeverButton()));
    EXPECT_TRUE(shown(header->viewModeToggle()));
}

TEST_F(ClipListHeaderTest, TheToolbarKeepsOnlySymbolsWhenItsTextsDoNotFit)
{
    // Wide enough for the button texts. The same header is then narrowed to 440 and widened again,
    // so the compact form must come and go with the width alone.
    makeHeader(1000);
    EXPECT_FALSE(header->isCompact());
    EXPECT_EQ(header->addClipButton()->text(), "New Clip");
    EXPECT_EQ(header->newBoardButton()->text(), "New Board");
    host->resize(440, 400);
    // The new width reaches the header through the layout, which runs when events are handled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(header->isCompact());
    EXPECT_TRUE(header->addClipButton()->text().isEmpty());
    // The text disappears from the button, but its accessible name must stay, as the symbol alone
    // tells a screen reader nothing.
    EXPECT_EQ(accessibleName(header->addClipButton()), "New Clip");
    EXPECT_EQ(accessibleName(header->newBoardButton()), "New Board");
    // The menus and the toggle stay.
    for (QWidget* kept : {static_cast<QWidget*>(header->sortMenu()), static_cast<QWidget*>(header->captureMenu()),
                          static_cast<QWidget*>(header->viewModeToggle())})
        EXPECT_TRUE(shown(kept));
    // Nothing of the row is pushed past the header's edge.
    const QWidget* add = header->addClipButton();
    // Maps the button's right edge into the header's coordinates. If the row were wider than the
    // header, this would lie beyond the header's width.
    EXPECT_LE(add->mapTo(header, QPoint(add->width(), 0)).x(), header->width());
    header->addClipButton()->click();
    EXPECT_TRUE(model->showNewClipDialog);
    host->resize(1000, 400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(header->isCompact());
}

TEST_F(ClipListHeaderTest, MenusShowTheModelsStateWhenTheyOpen)
{
    makeHeader();
    // makeMenu() builds a new menu from the model's state at that moment, so a test asks for
    // another one after a change. The smart pointer deletes the menu before the host goes, and a
    // QObject that is deleted leaves its parent's list, so it is not deleted twice.
    std::unique_ptr<QMenu> sort(header->sortMenu()->makeMenu(host.get()));
    EXPECT_EQ(menuTexts(sort.get()), (QStringList{"[Sort by]", "Date Added (on)", "Newest", "Oldest", "Alphabetical"}));
    // The heading "Sort by" takes index 0, which makes index 3 "Oldest".
    sort->actions().at(3)->trigger();
    EXPECT_EQ(model->sortOption, SortOption::oldest);
    EXPECT_EQ(accessibleName(header->sortMenu()), "Sort by Oldest");

    EXPECT_EQ(accessibleName(header->captureMenu()), "Capturing");
    EXPECT_EQ(header->captureMenu()->toolTip(), "Pause clipboard capture");
    std::unique_ptr<QMenu> capture(header->captureMenu()->makeMenu(host.get()));
    capture->actions().at(1)->trigger();
    refresh();
    // The second entry pauses for 3600 s, one hour. The exact comparison needs a clock that stands
    // still between the click and the check, which the fixture's clock does.
    EXPECT_EQ(manager->pauseUntilDate(), clock.now().addingSeconds(3600));
    EXPECT_EQ(accessibleName(header->captureMenu()), "Paused");
    EXPECT_EQ(header->captureMenu()->toolTip(), "Clipboard capture is paused");
    // While capture is paused the menu starts with the entry that resumes it, so the indexes of
    // the first menu do not hold for this one.
    capture.reset(header->captureMenu()->makeMenu(host.get()));
    EXPECT_EQ(menuTexts(capture.get()).first(), "Resume capturing clips");
    capture->actions().first()->trigger();
    EXPECT_FALSE(manager->isPaused());

    model->selectBoard(notes);
    refresh();
    std::unique_ptr<QMenu> options(header->boardOptionsMenu()->makeMenu(host.get()));
    EXPECT_EQ(menuTexts(options.get()), (QStringList{"Lock Board", "Keep Clips Forever (on)", "-", "Edit Board…",
                                                     "Make Smart…", "-", "Delete Board"}));
    options->actions().at(1)->trigger();
    EXPECT_FALSE(model->boardKeepsClips(notes));
    // Locking depends on the user being able to authenticate later. The entry stays in the menu
    // but is disabled, which shows in a newly built menu.
    authenticator.available = false;
    options.reset(header->boardOptionsMenu()->makeMenu(host.get()));
    EXPECT_EQ(menuTexts(options.get()).first(), "Lock Board (off)");
    // Qt ignores trigger() on a disabled action, so the board must still be unlocked. It is read
    // through the model, because notes is just the copy from the start.
    options->actions().first()->trigger();
    EXPECT_FALSE(model->currentBoard(notes).isLocked);
    EXPECT_EQ(accessibleName(header->boardOptionsMenu()), "More options");
}

// The header sets its toolbar labels on every refresh, each search key's
// too; a label is drawn again only when what it shows changed.
TEST_F(ClipListHeaderTest, AToolbarLabelIsDrawnAgainOnlyWhenItChanged)
{
    makeHeader();
    // Counts the paint events of the widget it is installed on. Returning false passes every event
    // on, so the label is still drawn as usual.
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } sortPaints, capturePaints;
    header->sortMenu()->installEventFilter(&sortPaints);
    header->captureMenu()->installEventFilter(&capturePaints);
    // A step says which of the two labels must be drawn again. Typing changes neither of them,
    // though every refresh sets both.
    const struct {
        const char* name;
        std::function<void()> act;
        bool sortDrawn;
        std::optional<bool> captureDrawn; // none: it moves with the order's label
    } steps[] = {
        {"a search key",
         [&] {
             model->setQuery({"draft", {}});
         },
         false, false},
        {"the next key",
         [&] {
             model->setQuery({"drafts", {}});
         },
         false, false},
        {"another order", [&] { model->setSortOption(SortOption::oldest); }, true, std::nullopt},
        {"capture paused",
         [&] {
             std::unique_ptr<QMenu> capture(header->captureMenu()->makeMenu(host.get()));
             capture->actions().at(1)->trigger();
         },
         false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Handles whatever the step before left to be painted, so that the counters start from
        // zero on a settled widget.
        refresh();
        sortPaints.paints = capturePaints.paints = 0;
        step.act();
        // The events handled in here deliver the paints. Without that both counts would stay 0
        // even for a label that changed.
        refresh();
        // Asks whether the label was drawn at all and not how often, as one change may lead to
        // more than one paint.
        EXPECT_EQ(sortPaints.paints > 0, step.sortDrawn);
        if (step.captureDrawn) {
            EXPECT_EQ(capturePaints.paints > 0, *step.captureDrawn);
        }
    }
    EXPECT_EQ(accessibleName(header->captureMenu()), "Paused");
    // The counters are locals and end with this function, while the widgets live on until
    // TearDown().
    header->sortMenu()->removeEventFilter(&sortPaints);
    header->captureMenu()->removeEventFilter(&capturePaints);
}

TEST_F(ClipListHeaderTest, SuggestionsOpenUnderTheFocusedFieldAndTakeAPick)
{
    makeHeader();
    // A search key without a value, so the menu has sites to offer.
    model->setQuery({"site:", {}});
    model->setSearchFocused(true);
    refresh();
    SearchSuggestionMenu* menu = header->suggestionMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_FALSE(menu->rows().isEmpty());
    // It moves in from above.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The field's position is read anew on every try, and the card's corner is compared,
            // not the widget's, since the card is what the user sees. It must come to rest 40
            // pixels below the field's top edge.
            const QPoint field = header->searchField()->mapTo(host.get(), QPoint(0, 0));
            return menu->mapTo(host.get(), menu->cardRect().topLeft().toPoint()) == field + QPoint(0, 40);
        },
        2000));
    const QPoint field = header->searchField()->mapTo(host.get(), QPoint(0, 0));
    // Repeats the comparison after the wait, because here a failure prints both positions.
    EXPECT_EQ(menu->mapTo(host.get(), menu->cardRect().topLeft().toPoint()), field + QPoint(0, 40));
    menu->rows().first()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(model->query.tokens.size(), 1);
    EXPECT_EQ(model->query.tokens.first().kind, SearchToken::Kind::site);
    // The pick has replaced the typed "site:" by a filter in the model, and the field must show
    // the same query as the model.
    EXPECT_EQ(header->searchField()->query(), model->query);
    model->setSearchFocused(false);
    refresh();
    // The menu may take a moment to go, so the test waits up to two seconds and not a fixed time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000));
}

TEST_F(ClipListHeaderTest, TheSelectionBarOffersWhatTheSelectionAllowsAndNeverDeletesForGood)
{
    makeHeader();
    using A = SelectionAction;
    // With nothing selected the bar has no count, and the one thing it offers is to select.
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(bar->shownActions(), QList<A>{A::selectAll});

    // A first Command-click opens the clip without counting as a selection.
    const ClipboardItem first = stored("Draft 1 of the quarterly report");
    model->handleClick(first, MainDashboardModel::commandModifier);
    refresh();
    EXPECT_EQ(bar->shownActions(), QList<A>{A::selectAll});
    model->handleClick(stored("Draft 2 of the quarterly report"), MainDashboardModel::commandModifier);
    refresh();
    EXPECT_EQ(bar->text(), "2 selected");
    // The list is compared in order, so it fixes the buttons' sequence too. No action that deletes
    // for good is in it.
    EXPECT_EQ(bar->shownActions(), (QList<A>{A::selectAll, A::clear, A::pasteStack, A::merge, A::moveToTrash}));
    bar->button(A::merge)->click();
    // Merging is not done at once: the click leaves a request that names the mode, and the clips
    // stay as they are.
    ASSERT_TRUE(model->combineRequest.has_value());
    EXPECT_EQ(model->combineRequest->mode, CombineRequest::Mode::merge);

    // A selection that holds a clip already in the Trash: Move to Trash
    // leaves it there.
    model->selectedItemIDs.insert(stored("Old draft").id);
    bar->button(A::moveToTrash)->click();
    EXPECT_TRUE(stored("Draft 1 of the quarterly report").isDeleted);
    EXPECT_TRUE(exists("Old draft"));
    EXPECT_TRUE(model->selectedItemIDs.isEmpty());

    model->selectCategory(DashboardCategory::trash);
    bar->button(A::selectAll)->click();
    refresh();
    // The three clips that were in the Trash from the start and the two drafts moved there just
    // now make 5.
    EXPECT_EQ(bar->text(), "5 selected");
    // In the Trash with everything selected, clearing is all the bar has left. Restoring and
    // deleting are in the header's toolbar.
    EXPECT_EQ(bar->shownActions(), QList<A>{A::clear});
    bar->button(A::clear)->click();
    refresh();
    EXPECT_EQ(bar->text(), "Deleted clips stay here until you empty the Trash.");
}

// The list/grid toggle's two segments can each be reached and picked
// without a pointer: from the keyboard, and as radio buttons by a screen
// reader. The choice is kept, in the toolbar and in the Trash alike.
TEST_F(ClipListHeaderTest, TheListOrGridSegmentsArePickedByKeyboardAndScreenReader)
{
    makeHeader(1000);
    for (DashboardCategory category : {DashboardCategory::all, DashboardCategory::trash}) {
        model->selectCategory(category);
        refresh();
        DSSegmented* toggle = header->viewModeToggle();
        ASSERT_TRUE(shown(toggle));
        // The round before ended in the grid and the choice carries over between pages, so both
        // rounds are set to the list first. Otherwise the first Right key would change nothing.
        model->setGridView(false);
        refresh();
        EXPECT_TRUE(toggle->focusPolicy() & Qt::TabFocus) << "Tab does not reach the toggle";
        QTest::keyClick(toggle, Qt::Key_Right);
        EXPECT_TRUE(model->isGridView());
        // The choice is also written to the preferences, so it outlasts the model.
        EXPECT_TRUE(preferences.value("isGridView").toBool());
        QTest::keyClick(toggle, Qt::Key_Right);
        EXPECT_TRUE(model->isGridView()) << "Right on the last segment stays";
        // One step back from the last segment. Had the second Right key wrapped around or been
        // stored up, this would not end on the list.
        QTest::keyClick(toggle, Qt::Key_Left);
        EXPECT_FALSE(model->isGridView());

        // Qt owns this interface, so the test does not delete it.
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(toggle);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->text(QAccessible::Name), "List or grid");
        EXPECT_EQ(group->text(QAccessible::Value), "List");
        ASSERT_EQ(group->childCount(), 2);
        // Segments have no widget of their own here; they are reached as children of the toggle's
        // interface, list first and grid second.
        QAccessibleInterface* grid = group->child(1);
        EXPECT_EQ(grid->role(), QAccessible::RadioButton);
        EXPECT_EQ(grid->text(QAccessible::Name), "Grid");
        EXPECT_FALSE(grid->state().checked);
        EXPECT_TRUE(group->child(0)->state().checked);
        ASSERT_NE(grid->actionInterface(), nullptr);
        // Does what a screen reader does when the user presses the segment. It must have the same
        // effect as the key.
        grid->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(model->isGridView());
        // The same interface objects must report the new state, so they read the toggle when asked
        // and do not keep what was true when they were fetched.
        EXPECT_TRUE(grid->state().checked);
        EXPECT_EQ(group->text(QAccessible::Value), "Grid");
    }
}

TEST_F(ClipListHeaderTest, EveryControlTellsScreenReadersItsNameAndText)
{
    makeHeader(1000);
    // Collects the controls of the header and the bar and asks for a name of the visible ones. It
    // runs once for each state, because every state brings other controls into view.
    const auto checkNamed = [&](const char* where) {
        for (QWidget* root : {static_cast<QWidget*>(header), static_cast<QWidget*>(bar)}) {
            QList<QWidget*> controls;
            for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
                controls << button;
            // The toggle is collected by its own type, in addition to the buttons, as its segments
            // are not buttons that a search for children would find.
            for (DSSegmented* toggle : root->findChildren<DSSegmented*>())
                controls << toggle;
            for (QLineEdit* field : root->findChildren<QLineEdit*>())
                controls << field;
            for (HeaderText* text : root->findChildren<HeaderText*>()) {
                // A text that is empty has nothing to read out, so it needs no name.
                if (!text->text().isEmpty())
                    controls << text;
            }
            for (QWidget* control : std::as_const(controls)) {
                // Hidden controls are passed over: they belong to another state and may have no
                // text yet.
                if (control->isVisible()) {
                    EXPECT_FALSE(accessibleName(control).isEmpty())
                        << where << " " << control->metaObject()->className();
                }
            }
        }
    };
    checkNamed("clips");
    model->setQuery({"draft", {}});
    model->selectedItemIDs = {stored("Draft 1 of the quarterly report").id,
                              stored("Draft 2 of the quarterly report").id};
    refresh();
    checkNamed("selection");
    model->selectBoard(links);
    refresh();
    checkNamed("smart board");
    model->selectCategory(DashboardCategory::trash);
    model->selectedItemIDs = {stored("Old draft").id};
    refresh();
    checkNamed("trash");
    EXPECT_EQ(accessibleName(header->saveSearchButton()), "Save search as Smart Board");
}

// ---- Pictures --------------------------------------------------------------

class ClipListHeaderGalleryTest : public ClipListHeaderTest {
protected:
    // The header and the selection bar as the content column shows them.
    // `height`: the column's, when something is to show below the bar.
    QStringList picture(const QString& name, int width, const std::function<void()>& state, int height = 0)
    {
        // The model is brought into its state before the widgets are built. What it sets stays for
        // the pictures after this one.
        state();
        // Called for each appearance, so the light and the dark picture come from separate
        // widgets. The new column goes to the gallery without a parent.
        const auto make = [this] {
            auto* column = new QWidget;
            auto* layout = new QVBoxLayout(column);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            auto* top = new ClipListHeader(*model, column);
            auto* selection = new SelectionBar(*model, column);
            layout->addWidget(top);
            layout->addWidget(selection);
            layout->addStretch(1);
            // Pages without clips have no selection bar.
            selection->setVisible(model->headerForm() != ContentHeaderForm::titled);
            return column;
        };
        const Color background = contentFill();
        QStringList paths;
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName})
            paths << gallery::render(
                name, appearance, make, QSize(width, 0),
                [height](QWidget* column) {
                    // The size passed above has no height, so it is set here: the given one, or
                    // what the contents ask for. The window then shrinks or grows to fit, and the
                    // refresh fills the header at its final size.
                    column->setFixedHeight(height > 0 ? height : column->sizeHint().height());
                    column->window()->adjustSize();
                    for (ClipListHeader* top : column->findChildren<ClipListHeader*>())
                        top->refresh();
                    QCoreApplication::processEvents();
                },
                background);
        return paths;
    }
};

TEST_F(ClipListHeaderGalleryTest, HeadersToolbarsAndSelectionBar)
{
    struct Shot {
        QString name;
        int width;
        std::function<void()> state;
    };
    // The shots run in this order on one model and build on each other. The search of the second
    // is cleared in the third, the pause of the third ends in the fourth, and the Trash selection
    // relies on the shot before it having opened the Trash.
    const QList<Shot> shots{
        {"cliptop-clip-header", 900, [&] { model->selectCategory(DashboardCategory::all); }},
        {"cliptop-clip-header-search", 900,
         [&] {
             model->selectCategory(DashboardCategory::text);
             model->setQuery({"quarterly", {SearchToken::date(DateScope::of(DateScope::Kind::today))}});
         }},
        {"cliptop-clip-header-compact", 520,
         [&] {
             model->setQuery({});
             model->selectCategory(DashboardCategory::links);
             manager->pause(45);
         }},
        {"cliptop-board-header-rules", 900,
         [&] {
             manager->resume();
             model->selectBoard(links);
         }},
        {"cliptop-board-header-note", 900, [&] { model->selectBoard(notes); }},
        {"cliptop-trash-header", 900, [&] { model->selectCategory(DashboardCategory::trash); }},
        {"cliptop-trash-selection", 900,
         [&] {
             model->selectedItemIDs = {stored("Old draft").id, stored("Older draft").id};
         }},
        {"cliptop-page-header", 900, [&] { model->selectCategory(DashboardCategory::aiTools); }},
        {"cliptop-selection-bar", 900,
         [&] {
             model->selectCategory(DashboardCategory::all);
             model->selectedItemIDs = {stored("Draft 1 of the quarterly report").id,
                                       stored("Draft 2 of the quarterly report").id,
                                       stored("Draft 3 of the quarterly report").id};
         }},
    };
    // A failed picture does not stop the others, and its name is in the message.
    for (const Shot& shot : shots)
        EXPECT_TRUE(gallery::checkPictures(picture(shot.name, shot.width, shot.state))) << shot.name.toStdString();

    // The suggestions under the focused field, over the list.
    const QStringList suggestions = picture(
        "cliptop-search-suggestions", 900,
        [&] {
            // Drops the three clips selected by the last shot, so that the bar in this picture is
            // back to its plain form.
            model->selectedItemIDs.clear();
            model->setQuery({"type:", {}});
            model->setSearchFocused(true);
        },
        360);
    EXPECT_TRUE(gallery::checkPictures(suggestions));
}

TEST_F(ClipListHeaderGalleryTest, NoticeBanners)
{
    struct Shot {
        QString name;
        Color marker;
        QString title;
        QString message;
        QString button;
    };
    // The timed banner ends 150 s after "now", and both times come from the same clock, so its
    // text does not change from run to run. An empty end time stands for a pause without an end.
    const QList<Shot> shots{
        {"cliptop-banner-paused-timed", Color::dsAmber(), "Capture paused",
         pausedBannerMessage(clock.now().addingSeconds(150), clock.now()), "Resume"},
        {"cliptop-banner-paused", Color::dsAmber(), "Capture paused", pausedBannerMessage(std::nullopt, clock.now()),
         "Resume"},
        {"cliptop-banner-update", Color::dsAccent(), updateBannerTitle("2.4.1"),
         "Your history and settings carry over.", "Update…"},
    };
    for (const Shot& shot : shots) {
        const QStringList paths = gallery::renderBoth(
            shot.name,
            [&] {
                auto* banner = new NoticeBanner;
                // The button needs something to call, but nobody presses it in a picture, so the
                // action is empty.
                banner->setNotice(shot.marker, shot.title, shot.message, shot.button, [] {});
                return banner;
            },
            QSize(760, 40));
        // The size is passed here as well, so the pictures are checked against the same 760 × 40
        // they were made with.
        EXPECT_TRUE(gallery::checkPictures(paths, QSize(760, 40))) << shot.name.toStdString();
    }
}

TEST_F(ClipListHeaderGalleryTest, EmptyStatesInTheWindow)
{
    ClipboardCollection travel;
    travel.name = "Travel";
    travel.icon = "airplane";
    travel.colorHex = "F59E0B";
    // No seeded clip is on this board, which makes it the empty one for its picture.
    manager->updateCollection(travel);
    struct Shot {
        QString name;
        std::function<void(MainDashboardModel&)> state;
    };
    // The states take the model as an argument because every window below has one of its own.
    // Emptying the Trash acts on the shared manager, so in the dark round the Trash is already
    // empty and the call has nothing left to remove.
    const QList<Shot> shots{
        {"cliptop-empty-no-matches",
         [](MainDashboardModel& m) {
             m.setQuery({"zebra crossing", {}});
         }},
        {"cliptop-empty-filter-no-matches",
         [](MainDashboardModel& m) {
             m.setQuery({"", {SearchToken::type(ClipboardType::color)}});
         }},
        {"cliptop-empty-category", [](MainDashboardModel& m) { m.selectCategory(DashboardCategory::images); }},
        {"cliptop-empty-board", [&](MainDashboardModel& m) { m.selectBoard(travel); }},
        {"cliptop-empty-locked-board", [this](MainDashboardModel& m) { m.selectBoard(vault); }},
        {"cliptop-empty-trash",
         [this](MainDashboardModel& m) {
             manager->emptyTrash();
             m.selectCategory(DashboardCategory::trash);
         }},
    };
    for (const QString theme : {"light", "dark"}) {
        for (const Shot& shot : shots) {
            // Set before the window is built, so that the window starts in this theme.
            preferences.setValue("themeMode", theme);
            // A new window for every picture: a search or board chosen for one shot does not carry
            // over to the next.
            MainDashboardView view(MainDashboardView::Services{*manager, preferences, clock, scheduler});
            view.setAttribute(Qt::WA_DontShowOnScreen);
            view.resize(1100, 640);
            view.show();
            shot.state(view.model());
            // Handling an event can post further ones, such as a layout followed by paints, so the
            // queue is worked through more than once.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            view.refresh();
            // Gives movements in the window 350 ms to finish, as the picture should show the state
            // at rest.
            QTest::qWait(350);
            // Creates the folder with its parents, and also succeeds when it is already there.
            // Saving would fail without it.
            QDir().mkpath(gallery::directory());
            const QString path = gallery::directory() + "/" + shot.name + "-" + theme + ".png";
            // Checks that the file was written. What it shows is not compared with anything.
            EXPECT_TRUE(view.grab().save(path)) << path.toStdString();
        }
    }
}

} // namespace
