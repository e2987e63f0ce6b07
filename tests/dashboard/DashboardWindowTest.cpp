// The dashboard window offscreen: what its rail, Clips column, drop targets,
// sheets, banner, toast and alert do to the model and the history, and its
// pictures in build/gallery.

#include "DashboardFixture.h"

#include "boards/views/BoardEditor.h"
#include "dashboard/views/ClipListHeader.h"
#include "dashboard/views/DashboardClipList.h"
#include "dashboard/views/DashboardClipsColumn.h"
#include "dashboard/views/DashboardRail.h"
#include "dashboard/views/DashboardSurfaces.h"
#include "dashboard/views/SelectionBar.h"
#include "dashboard/views/MainDashboardView.h"
#include "shell/UpdateController.h"
#include "support/LiveObjects.h"
#include "support/Transitions.h"
#include "stats/views/StatsView.h"
#include "ui/ComponentEffects.h"
#include "ui/ConfirmationDriver.h"
#include "ui/DSButtons.h"
#include "ui/DashboardShell.h"
#include "ui/Painting.h"
#include "ui/SharedAppearanceGuard.h"
#include "ui/Transitions.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QTest>

#include <memory>
#include <optional>

#ifndef PINDRA_GALLERY_DIR
// Used when the build sets no directory, and then relative to the working directory. It must be a
// string literal, because picture() joins it to "/" at compile time.
#define PINDRA_GALLERY_DIR "gallery"
#endif

using namespace pindra;
using namespace pindra::test;

namespace {

// Puts the real window on top of the fixture's manager, settings, clock and scheduler. A test
// seeds the history, calls makeView(), acts on a widget or on the model, lets settleView() bring
// the two into line and then checks.
class DashboardWindowTest : public DashboardFixture {
protected:
    // One board of each kind: plain, smart and locked. Tests find their rows by these ids.
    ClipboardCollection work, receipts, vault;
    UpdateController updates;
    std::unique_ptr<MainDashboardView> view;
    // Counts how often the window asked for each page, including the times when the answer was no
    // widget.
    QHash<DashboardCategory, int> pagesMade;

    void SetUp() override
    {
        work.name = "Work";
        work.icon = "briefcase.fill";
        work.colorHex = "1877F2";
        receipts.name = "Receipts";
        receipts.icon = "sparkles";
        receipts.colorHex = "8B5CF6";
        // Starts from the default rules for the other settings, then replaces the list with a
        // single rule that takes links. The seeded history has one link, so this board counts 1.
        receipts.rules = defaultSmartRules();
        BoardRule rule;
        rule.field = BoardRule::Field::type;
        rule.op = BoardRule::Op::equals;
        rule.value = "link";
        receipts.rules->rules = {rule};
        vault.name = "Vault";
        vault.icon = "lock.fill";
        vault.colorHex = "EF4444";
        vault.isLocked = true;
        manager->setCollections({work, receipts, vault});
    }

    void TearDown() override
    {
        // The window was given the manager, the scheduler and the update controller, so it has to
        // go while they still exist. Events left in the queue are then handled before the fixture
        // itself is taken down.
        view.reset();
        QCoreApplication::processEvents();
    }

    // One clip of every kind, a masked secret, a pinned clip, one on each
    // board and two in the trash.
    void seedEveryKind()
    {
        QList<ClipboardItem> items;
        // Returns a reference into the list, which the next append may move. Each one is therefore
        // used up before add() is called again.
        auto add = [&](const QString& content, double age, ClipboardType type) -> ClipboardItem& {
            items.append(made(content, age, type));
            return items.last();
        };
        add("Quarterly report draft: revenue up 12% over the last quarter, costs flat", 30, ClipboardType::text)
            .sourceAppName
            = "Text Editor";
        add("https://www.example.com/blog/2026/clipboard-tips", 120, ClipboardType::link).extras.edit().linkTitle
            = "Ten clipboard tips";
        add("#1877F2", 400, ClipboardType::color);
        ClipboardItem& code = add("func greet(name: String) -> String {\n    return \"Hello, \\(name)\"\n}", 900,
                                  ClipboardType::code);
        code.language = "swift";
        add("/home/ada/Pictures/screenshot.png", 3600, ClipboardType::file);
        ClipboardItem& image = add("Screenshot 2026-12-14", 7200, ClipboardType::image);
        image.extras.edit().title = "Screenshot";
        // The "sk-live" at the start is what the masking test searches for in each text the window
        // gives out.
        ClipboardItem& secret = add("sk-vcuw-04QmV7vX1pD6z8f1q3g5e1a9f7", 60, ClipboardType::text);
        secret.isSensitive = true;
        ClipboardItem& pinned = add("Meeting room: 4th floor, Orion", 86400 * 2, ClipboardType::text);
        pinned.isPinned = true;
        ClipboardItem& onWork = add("Standup notes: ship the dashboard", 86400 * 3, ClipboardType::text);
        onWork.collectionID = work.id;
        // Lies on the locked board, so it is left out of the count of all clips.
        ClipboardItem& hidden = add("vault combination 12-34-56", 500, ClipboardType::text);
        hidden.collectionID = vault.id;
        ClipboardItem& gone = add("Old draft", 86400 * 9, ClipboardType::text);
        gone.isDeleted = true;
        ClipboardItem& gone2 = add("Another old draft", 86400 * 10, ClipboardType::text);
        gone2.isDeleted = true;
        // Twelve clips in all. Without the two in the trash and the one on the locked board, "All
        // Clips" counts nine.
        seed(items);
    }

    // Has to be filled in before makeView(), which passes it on to the new window. A sheet left
    // unset has no view to show.
    MainDashboardView::Sheets sheets;

    void makeView(const QString& theme = "light", DashboardCategory category = DashboardCategory::all)
    {
        // Stored before the window is made, so that it starts in this theme with no change of
        // theme to follow.
        preferences.setValue("themeMode", theme);
        MainDashboardView::Services services{*manager, preferences, clock, scheduler};
        services.notifications = &notifications;
        services.semanticSearch = &semantic;
        services.updates = &updates;
        // Gives a widget for the snippets page alone. For the others the window has to manage
        // without one, with a page of its own or an empty one.
        services.pages = [this](DashboardCategory page) -> QWidget* {
            ++pagesMade[page];
            if (page == DashboardCategory::snippets)
                return new QLabel("the snippets page");
            return nullptr;
        };
        services.sheets = sheets;
        view = std::make_unique<MainDashboardView>(services, category);
        // Qt treats the window as shown, lays it out and can paint it into a picture, but puts
        // nothing on the screen.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1200, 760);
        view->show();
        settleView();
    }

    // Several rounds of events, because handling one may post another; then refresh() brings the
    // widgets in line with the model, and a last round handles what that posted. The fixture's
    // scheduler does not move, so timed steps still need scheduler.advance().
    void settleView()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        view->refresh();
        QCoreApplication::processEvents();
    }

    void click(QWidget* widget)
    {
        // A failure here leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settleView();
    }

    // Drags `mime` onto `target` and drops it there; whether it was taken.
    bool dropOn(QWidget* target, const QMimeData* mime)
    {
        const QPoint at = target->rect().center();
        // Sends the events straight to the target, with no drag loop. Qt creates drop events as
        // ignored, so isAccepted() tells whether the widget really took them.
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // As in a real drag, a target that refuses the enter event never gets the drop.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        settleView();
        return drop.isAccepted();
    }

    // The drag's data, freed after the drop as QDrag frees it.
    bool dropOn(QWidget* target, const std::unique_ptr<QMimeData>& mime) { return dropOn(target, mime.get()); }
    // Carries the ids as plain text only, without the list's own data type, so the targets have to
    // read them from the text.
    std::unique_ptr<QMimeData> textDrag(const QList<ClipboardItem>& items)
    {
        auto mime = std::make_unique<QMimeData>();
        QList<QUuid> ids;
        for (const ClipboardItem& item : items)
            ids.append(item.id);
        mime->setText(dragPayload(ids));
        return mime;
    }

    QString picture(const QString& name, QWidget* widget = nullptr)
    {
        QDir().mkpath(PINDRA_GALLERY_DIR);
        const QString path = QStringLiteral(PINDRA_GALLERY_DIR "/") + name + ".png";
        QWidget* shown = widget ? widget : view.get();
        // Hover and selection fades come to rest first.
        QTest::qWait(350);
        EXPECT_TRUE(shown->grab().save(path)) << path.toStdString();
        return path;
    }

    // Gives the stored content of each row, not what the row displays, so a masked clip would
    // appear here in full.
    QStringList listed() const
    {
        QStringList titles;
        const auto* model = view->clipListModel();
        for (int row = 0; row < model->rowCount(); ++row)
            titles << model->items().at(row).content;
        return titles;
    }
};

// The pages of the rail are made one at a time while the shown window
// waits, so that a first visit only shows one; a hidden window makes none.
TEST_F(DashboardWindowTest, ThePagesOfTheRailAreMadeAheadOneAtATimeWhileTheWindowShows)
{
    seedEveryKind();
    makeView();
    // Hidden before the first delay has passed, so that if the window went on making pages unseen,
    // the count would show it.
    view->hide();
    scheduler.advance(MainDashboardView::kPagesAheadDelay);
    EXPECT_TRUE(pagesMade.isEmpty()) << "none while hidden";

    view->show();
    settleView();
    // A key press counts as use of the window. The delay then passes with nothing made, and the
    // first page, Stats, comes one interval later.
    QTest::keyClick(view->searchField(), Qt::Key_Right);
    scheduler.advance(MainDashboardView::kPagesAheadDelay);
    EXPECT_TRUE(pagesMade.isEmpty()) << "none right after a key";
    scheduler.advance(MainDashboardView::kPagesAheadInterval);
    EXPECT_EQ(pagesMade.value(DashboardCategory::stats), 1);
    EXPECT_FALSE(pagesMade.contains(DashboardCategory::snippets)) << "one at a time";
    // A click puts the next page off in the same way, so Snippets is still missing after a full
    // interval.
    QTest::mouseClick(view->searchField(), Qt::LeftButton);
    scheduler.advance(MainDashboardView::kPagesAheadInterval);
    EXPECT_FALSE(pagesMade.contains(DashboardCategory::snippets)) << "none right after a click";
    // Ten intervals leave ample time for the four pages still to come, at one each.
    scheduler.advance(10 * MainDashboardView::kPagesAheadInterval);
    const DashboardCategory ahead[] = {DashboardCategory::stats, DashboardCategory::snippets,
                                       DashboardCategory::pasteRules, DashboardCategory::aiTools,
                                       DashboardCategory::settings};
    for (DashboardCategory category : ahead) {
        SCOPED_TRACE(rawValue(category).toStdString());
        // Exactly one request per page: neither the wait nor a page without a widget leads to a
        // second.
        EXPECT_EQ(pagesMade.value(category), 1);
        ASSERT_NE(view->page(category), nullptr);
        EXPECT_FALSE(view->page(category)->isVisible());
    }
    // Making pages ahead must not switch to them: the clips stay chosen and their column stays in
    // place.
    EXPECT_EQ(view->model().selectedCategory, DashboardCategory::all);
    EXPECT_TRUE(view->clipsColumnCard()->isVisible());

    // A visit shows the page made ahead, at the width it keeps once the
    // clips column has gone, while that column leaves.
    QWidget* snippets = view->page(DashboardCategory::snippets);
    click(view->rail()->button("Snippets"));
    EXPECT_EQ(view->currentPage(), snippets);
    EXPECT_TRUE(snippets->isVisible());
    EXPECT_EQ(pagesMade.value(DashboardCategory::snippets), 1);
    ASSERT_TRUE(view->clipsColumnCard()->isVisible()) << "still leaving";
    const QRect leaving = snippets->geometry();
    // The page is wider than the space it has now, because the leaving column still takes up some
    // of it.
    EXPECT_GT(leaving.width(), snippets->parentWidget()->width());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->clipsColumnCard()->isVisible(); }, 2000));
    settleView();
    // The geometry did not change while the column left, so the page was laid out once for the
    // whole visit.
    EXPECT_EQ(snippets->geometry(), leaving);
    EXPECT_EQ(snippets->width(), snippets->parentWidget()->width());
}

TEST_F(DashboardWindowTest, TheRailSwitchesPagesAndTheClipsColumnFollows)
{
    seedEveryKind();
    makeView();
    EXPECT_TRUE(view->clipsColumnCard()->isVisible());
    EXPECT_EQ(view->headerTitle()->text(), "All Clips");
    EXPECT_TRUE(view->rail()->button("Clips")->isChecked());

    click(view->rail()->button("Snippets"));
    EXPECT_EQ(view->model().selectedCategory, DashboardCategory::snippets);
    // The Clips column leaves towards the leading edge, then goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->clipsColumnCard()->isVisible(); }, 2000));
    EXPECT_EQ(qobject_cast<QLabel*>(view->currentPage())->text(), "the snippets page");
    // Pages the application gives none of stay empty; Analytics is built in.
    click(view->rail()->button("Rules"));
    EXPECT_TRUE(qobject_cast<EmptyPage*>(view->currentPage()));
    click(view->rail()->button("Stats"));
    EXPECT_TRUE(qobject_cast<StatsView*>(view->currentPage()));
    click(view->rail()->button("Settings"));
    EXPECT_TRUE(view->rail()->button("Settings")->isChecked());
    EXPECT_FALSE(view->rail()->button("Clips")->isChecked());
    // Each page is made once.
    click(view->rail()->button("Snippets"));
    EXPECT_EQ(pagesMade.value(DashboardCategory::snippets), 1);

    // The Trash lists only trashed clips, beside no Clips column.
    click(view->rail()->button("Trash"));
    EXPECT_FALSE(view->clipsColumnCard()->isVisible());
    // The newer of the two comes first: one is nine days old, the other ten.
    EXPECT_EQ(listed(), (QStringList{"Old draft", "Another old draft"}));
    click(view->rail()->button("Clips"));
    EXPECT_EQ(view->model().selectedCategory, DashboardCategory::all);
    EXPECT_TRUE(view->clipsColumnCard()->isVisible());
    // The column is visible as soon as it starts to unfold, so its width is what tells when it has
    // arrived.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view->clipsColumnCard()->width() == DashboardClipsColumn::kWidth; }, 2000));

    // A section asked for by another part of the application shows at once.
    notifications.post("ShowDashboardCategory", QVariant::fromValue(DashboardCategory::stats));
    settleView();
    // Checked with no wait for a fold, unlike the switches by the rail above.
    EXPECT_FALSE(view->clipsColumnCard()->isVisible());
}

// A page shows with its title already laid out: laid out only after the
// page's first paint, the title's new size would have the whole page
// painted a second time.
TEST_F(DashboardWindowTest, APageShowsWithItsTitleAlreadyLaidOut)
{
    seedEveryKind();
    makeView();
    click(view->rail()->button("Snippets"));
    // The fold has to end first, or the moving column would change the title's place during the
    // checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->clipsColumnCard()->isVisible(); }, 2000));
    settleView();
    QString previous = view->headerTitle()->text();
    for (const DashboardCategory category : {DashboardCategory::stats, DashboardCategory::settings,
                                             DashboardCategory::pasteRules, DashboardCategory::snippets}) {
        // No events run between this switch and the measurements below. The sizes read are
        // therefore those the first paint would use, and a layout left for later would show.
        view->model().selectCategory(category);
        view->refresh();
        HeaderText* title = view->headerTitle();
        SCOPED_TRACE(title->text().toStdString());
        // Two pages in a row with the same title would prove nothing, since the title would not
        // change its size.
        ASSERT_NE(title->text(), previous);
        previous = title->text();
        const QRect shown = title->geometry();
        const QRect block = title->parentWidget()->geometry();
        EXPECT_GE(shown.width(), title->sizeHint().width());
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        // After four rounds of events neither the title nor the block around it may have moved.
        EXPECT_EQ(title->geometry(), shown);
        EXPECT_EQ(title->parentWidget()->geometry(), block);
    }
}

// Counts the paints `target` gets.
class PagePaintCounter : public QObject {
public:
    explicit PagePaintCounter(QWidget* target)
        : m_target(target)
    {
        target->installEventFilter(this);
    }
    // Starts at zero when the filter is installed, so paints from earlier visits are not counted.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target && event->type() == QEvent::Paint)
            ++paints;
        // The event goes on to the widget, so that counting does not stop the page from painting.
        return false;
    }

private:
    QWidget* m_target;
};

// A visit to a page made before paints it once: its widgets, shown with
// it, ask for no second paint of the whole page after the first.
TEST_F(DashboardWindowTest, AVisitPaintsThePageOnce)
{
    seedEveryKind();
    makeView();
    // The first visit makes the page and the move to Snippets hides it again, so the counted visit
    // is one to a page that already exists.
    click(view->rail()->button("Stats"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->clipsColumnCard()->isVisible(); }, 2000));
    click(view->rail()->button("Snippets"));
    QTest::qWait(100);
    auto* stats = qobject_cast<StatsView*>(view->page(DashboardCategory::stats));
    ASSERT_NE(stats, nullptr);
    // Watches the widget inside the scroll area, which holds the page's whole content.
    PagePaintCounter counter(stats->scrollArea()->widget());
    // Clicks directly instead of through click(), whose settleView() calls refresh() and could add
    // a paint that belongs to the test.
    QTest::mouseClick(view->rail()->button("Stats"), Qt::LeftButton, {},
                      view->rail()->button("Stats")->rect().center());
    QTest::qWait(200);
    EXPECT_EQ(view->currentPage(), stats);
    // Zero would mean that the page never came up, and two that something asked for a second
    // paint.
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(DashboardWindowTest, CategoryAndBoardRowsChooseWhatTheListShows)
{
    seedEveryKind();
    makeView();
    DashboardClipsColumn* column = view->clipsColumn();
    // Twelve seeded clips less two in the trash and one on the locked board.
    EXPECT_EQ(column->categoryRow(DashboardCategory::all)->fields().count, 9);
    EXPECT_EQ(column->categoryRow(DashboardCategory::links)->fields().count, 1);
    click(column->categoryRow(DashboardCategory::links));
    EXPECT_EQ(listed(), QStringList{"https://www.example.com/blog/2026/clipboard-tips"});

    click(column->boardRow(work.id));
    EXPECT_EQ(view->model().selectedBoard->id, work.id);
    EXPECT_EQ(view->headerTitle()->text(), "Work");
    EXPECT_EQ(listed(), QStringList{"Standup notes: ship the dashboard"});
    EXPECT_TRUE(column->boardRow(work.id)->fields().isSelected);
    // The category's row loses its mark although the model keeps the category underneath, so one
    // row at a time looks selected.
    EXPECT_FALSE(column->categoryRow(DashboardCategory::links)->fields().isSelected);
    // A smart board is marked and counts what its rules collect.
    EXPECT_EQ(column->boardRow(receipts.id)->fields().accessory, "sparkles");
    EXPECT_EQ(column->boardRow(receipts.id)->fields().count, 1);
    EXPECT_FALSE(column->emptyHint()->isVisible());

    // A closed board shows its lock and the locked screen, not its clips.
    EXPECT_EQ(column->boardRow(vault.id)->fields().icon, "lock.fill");
    click(column->boardRow(vault.id));
    EXPECT_TRUE(view->lockedBoardScreen()->isVisible());
    EXPECT_FALSE(view->clipList()->isVisible());
}

TEST_F(DashboardWindowTest, CtrlKFocusesTheSearchFieldWhereTheListIsShownAndStaysThere)
{
    seedEveryKind();
    makeView();
    // The window is not on the screen, so no window system makes it active. Shortcuts and focus
    // need an active window.
    QApplication::setActiveWindow(view.get());
    DashboardClipsColumn* column = view->clipsColumn();
    struct Case {
        const char* where;
        std::function<void()> go;
        DashboardCategory category;
        // The board expected to be still open after the shortcut, or none.
        std::optional<QUuid> board;
        bool focuses;
    };
    // The order matters: a board is opened over the category chosen before it, so the second row
    // expects links, left there by the first.
    const std::vector<Case> cases{
        {"links", [&] { click(column->categoryRow(DashboardCategory::links)); }, DashboardCategory::links, std::nullopt,
         true},
        {"a board", [&] { click(column->boardRow(work.id)); }, DashboardCategory::links, work.id, true},
        {"the Trash", [&] { click(view->rail()->button("Trash")); }, DashboardCategory::trash, std::nullopt, true},
        {"the snippets page", [&] { click(view->rail()->button("Snippets")); }, DashboardCategory::snippets,
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        for (const Qt::Key key : {Qt::Key_K, Qt::Key_F}) {
            SCOPED_TRACE(std::string(c.where) + (key == Qt::Key_K ? " Ctrl+K" : " Ctrl+F"));
            c.go();
            // The flag and the focus are both cleared, so a true value below can only come from
            // the key.
            view->model().isSearchFocused = false;
            view->searchField()->clearFocus();
            QTest::keyClick(view.get(), key, Qt::ControlModifier);
            settleView();
            EXPECT_EQ(view->model().selectedCategory, c.category);
            EXPECT_EQ(view->model().selectedBoard ? std::optional(view->model().selectedBoard->id) : std::nullopt,
                      c.board);
            // The snippets page has no list to search, so there the shortcut does nothing and does
            // not lead back to the clips either.
            EXPECT_EQ(view->model().isSearchFocused, c.focuses);
        }
    }
}

// "Save as Snippet…" leaves the clips for the snippets page as the rail
// does: the Clips column folds away rather than vanishing, while a switch
// made by code alone is at once.
TEST_F(DashboardWindowTest, MovingToTheSnippetsPageFoldsTheClipsColumnAway)
{
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved" : "selected");
        makeView();
        ASSERT_TRUE(view->clipsColumn()->isVisible());
        if (moved)
            view->model().moveToCategory(DashboardCategory::snippets);
        else
            view->model().selectCategory(DashboardCategory::snippets);
        settleView();
        // The fold's curve, not the column's visibility, which a slow run
        // may find already folded.
        EXPECT_EQ(view->clipsPresence()->timing().durationMs, moved ? 180 : 0);
        // The wish to animate lasts for one switch. Left set, it would also animate a later switch
        // made by code.
        EXPECT_FALSE(view->model().animatesNextSwitch);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->clipsColumn()->isVisible(); }, 3000));
        view.reset();
    }
}

TEST_F(DashboardWindowTest, ALockedBoardThatCannotBeDeletedSaysWhyOnce)
{
    makeView();
    // Deleting a locked board needs the user to be authenticated. With that unavailable, the
    // request has to end in a message.
    authenticator.available = false;
    view->model().performBoardMenuItem(BoardMenuItem::Action::deleteBoard, vault);
    settleView();
    QStringList shown;
    for (const ConfirmationDialog* box : test::shownConfirmations(view.get()))
        shown << box->text();
    // A list with one entry also shows that the refreshes in settleView() did not open a second
    // box.
    EXPECT_EQ(shown, QStringList{QString::fromUtf8(ClipboardManager::kDeletingUnavailableMessage)});
    EXPECT_EQ(manager->collections().size(), 3);
    // Cleared once it has been shown, or the next refresh would have it to show again.
    EXPECT_FALSE(view->model().boardDeletionRefusal);
}

TEST_F(DashboardWindowTest, DropsPinPutOnABoardAndTrashButNeverDeleteForGood)
{
    seedEveryKind();
    makeView();
    // Copies, not references: the drops change the stored clips, and the test still needs the old
    // ids and texts to find them.
    const ClipboardItem text = stored("Quarterly report draft: revenue up 12% over the last quarter, costs flat");
    const ClipboardItem color = stored("#1877F2");
    const ClipboardItem trashed = stored("Old draft");

    EXPECT_TRUE(dropOn(view->clipsColumn()->boardRow(work.id), textDrag({text, color})));
    EXPECT_EQ(stored(text.content).collectionID, work.id);
    EXPECT_EQ(stored(color.content).collectionID, work.id);

    EXPECT_TRUE(dropOn(view->clipsColumn()->categoryRow(DashboardCategory::pinned), textDrag({color})));
    EXPECT_TRUE(stored(color.content).isPinned);
    // The clip pinned by the seed and the colour dropped here.
    EXPECT_EQ(view->clipsColumn()->categoryRow(DashboardCategory::pinned)->fields().count, 2);

    // A clip already in the trash stays there: the Trash button moves, the
    // alert alone deletes.
    EXPECT_TRUE(dropOn(view->rail()->button("Trash"), textDrag({text, trashed})));
    EXPECT_TRUE(stored(text.content).isDeleted);
    EXPECT_TRUE(exists(trashed.content));

    // Anything but text is refused; text naming no clip changes nothing.
    auto files = std::make_unique<QMimeData>();
    files->setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    EXPECT_FALSE(dropOn(view->rail()->button("Trash"), files));
    const QList<ClipboardItem> before = manager->items();
    auto words = std::make_unique<QMimeData>();
    words->setText("hello, world");
    // The drop is accepted because it carries text, but "hello, world" holds no clip id, so the
    // history stays as it was.
    EXPECT_TRUE(dropOn(view->clipsColumn()->categoryRow(DashboardCategory::pinned), words));
    EXPECT_EQ(contents(manager->items()), contents(before));
}

// The dashboard follows every change of the history for as long as Pindra
// runs: whatever one refresh leaves behind grows without end. Each round
// adds none, one or two new clips and pins another one.
TEST_F(DashboardWindowTest, RefreshingAfterHistoryChangesLeavesNothingBehind)
{
    seedEveryKind();
    makeView();
    const QList<ClipboardItem> base = manager->items();
    LiveObjects live;
    std::optional<ObjectCensus> warm;
    int rows = -1;
    for (int round = 0; round < 200; ++round) {
        // Each round starts again from the same clips, so the history itself does not grow and any
        // growth comes from the window.
        QList<ClipboardItem> history = base;
        // Adds 0, 1 or 2 clips in turn, so the number of rows differs from the round before. The
        // check below uses that to see that the list was really refreshed.
        for (int i = 0; i < round % 3; ++i)
            history.append(made(QStringLiteral("new clip %1").arg(i), 5 + i));
        // With new clips repeating every 3 rounds and pins every 4, the history repeats every 12.
        // Rounds 19 and 199 both leave 7 over, so the two counts compare equal histories.
        history[round % 4].isPinned = !history[round % 4].isPinned;
        seed(history);
        settleView();
        settleDeletions();
        const int shown = view->clipListModel()->rowCount();
        ASSERT_NE(shown, rows) << "not refreshed in round " << round;
        rows = shown;
        // Caches fill in the first rounds; the last round repeats round 19's
        // history.
        if (round == 19)
            warm = ObjectCensus::take(*view, live);
    }
    ASSERT_TRUE(warm);
    // 180 rounds lie between the two counts, so even one object left behind per refresh would show
    // clearly.
    EXPECT_EQ(ObjectCensus::take(*view, live), *warm);
}

TEST_F(DashboardWindowTest, BoardMenusOfferWhatTheirKindAllows)
{
    makeView();
    const auto titles = [&](const ClipboardCollection& board) {
        // The menu is made with the window as parent, but the pointer deletes it at the end of the
        // call, so these menus do not pile up in the window.
        std::unique_ptr<QMenu> menu(view->clipsColumn()->makeBoardMenu(board, view.get()));
        QStringList list;
        for (QAction* action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    };
    EXPECT_EQ(titles(work), (QStringList{"Edit Board…", "Make Smart…", "-", "Delete Board"}));
    // A smart board has its rules edited where a plain one is offered to become smart, and it
    // alone can be duplicated.
    EXPECT_EQ(titles(receipts), (QStringList{"Edit Board…", "Edit Rules…", "Duplicate", "-", "Delete Board"}));

    // Duplicate stores a copy at once; Delete removes the shown board and
    // the list falls back to the category.
    std::unique_ptr<QMenu> menu(view->clipsColumn()->makeBoardMenu(receipts, view.get()));
    // The third entry, "Duplicate", in the list checked above. A new entry before it would move
    // this index.
    menu->actions().at(2)->trigger();
    settleView();
    ASSERT_EQ(manager->collections().size(), 4);
    EXPECT_EQ(manager->collections().last().name, "Receipts Copy");
    EXPECT_NE(view->clipsColumn()->boardRow(manager->collections().last().id), nullptr);
    click(view->clipsColumn()->boardRow(work.id));
    menu.reset(view->clipsColumn()->makeBoardMenu(work, view.get()));
    // The last entry is "Delete Board". An unlocked board goes without a question, so there is no
    // alert to answer.
    menu->actions().last()->trigger();
    settleView();
    EXPECT_FALSE(view->model().selectedBoard.has_value());
    EXPECT_EQ(view->clipsColumn()->boardRow(work.id), nullptr);
}

TEST_F(DashboardWindowTest, TheListDragsItsClipIdsAndOffersItsContentToOtherApplications)
{
    seedEveryKind();
    makeView();
    auto* model = view->clipListModel();
    // In Qt the caller owns what mimeData() returns, so it is held here and freed after the drop.
    std::unique_ptr<QMimeData> mime(model->mimeData({model->index(0)}));
    ASSERT_NE(mime, nullptr);
    // The ids travel under the application's own data type, which leaves the plain text free for
    // the content that other programs paste.
    EXPECT_EQ(QString::fromUtf8(mime->data(DashboardClipListModel::kClipIDsMimeType)),
              dragPayload({model->items().first().id}));
    EXPECT_EQ(mime->text(), model->items().first().content);
    // The Trash button reads the ids, not the text.
    const ClipboardItem first = model->items().first();
    EXPECT_TRUE(dropOn(view->rail()->button("Trash"), mime.get()));
    EXPECT_TRUE(stored(first.content).isDeleted);
}

TEST_F(DashboardWindowTest, AMaskedClipShowsAndTellsOnlyItsMask)
{
    seedEveryKind();
    makeView();
    auto* model = view->clipListModel();
    const int row = model->rowOf(stored("sk-vcuw-04QmV7vX1pD6z8f1q3g5e1a9f7").id);
    // Without the row, the index would be invalid and give empty texts, and the checks below would
    // pass without testing anything.
    ASSERT_GE(row, 0);
    const QModelIndex index = model->index(row);
    // Screen readers get their texts through the two accessible roles, so the mask has to hold
    // there as well as in the drawn row.
    for (int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole), int(Qt::AccessibleDescriptionRole)})
        EXPECT_FALSE(model->data(index, role).toString().contains("sk-live")) << role;
    // Selected, its detail column keeps the mask too.
    view->model().selectItem(model->items().at(row));
    settleView();
    ASSERT_TRUE(view->detailColumn()->isVisible());
    for (QLabel* label : view->detailColumn()->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("sk-live"));
}

TEST_F(DashboardWindowTest, SheetsAlertBannerAndToastFollowTheModel)
{
    seedEveryKind();
    makeView();
    // The board editor opens from "New Board" and closes clearing the draft.
    view->model().startNewBoard(false);
    settleView();
    QDialog* sheet = view->sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->findChild<BoardEditor*>(), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Closing the sheet has to reach the model: a draft left in place would be a reason to open
    // the editor again at the next refresh.
    sheet->reject();
    settleView();
    EXPECT_FALSE(view->model().boardDraft.has_value());
    EXPECT_EQ(view->sheet(), nullptr);

    // Sheets whose views the application did not give end at once.
    view->model().qrRequest = QRCodeRequest{QUuid::createUuid(), "hello", std::nullopt};
    // The request is a plain field, and setting it tells no one. The signal is sent by hand so
    // that the window looks at the model again.
    Q_EMIT view->model().changed();
    settleView();
    settleView();
    EXPECT_FALSE(view->model().qrRequest.has_value());

    // Empty Trash asks first; Cancel keeps the trash, confirming empties it.
    click(view->rail()->button("Trash"));
    view->model().confirmEmptyTrash();
    settleView();
    ASSERT_NE(view->alert(), nullptr);
    EXPECT_EQ(view->alert()->text(), "Empty Trash?");
    view->alert()->reject();
    settleView();
    EXPECT_FALSE(view->model().pendingDestruction.has_value());
    EXPECT_TRUE(exists("Old draft"));
    view->model().confirmEmptyTrash();
    settleView();
    // Return on this alert counts as Cancel, so a key pressed by habit empties nothing: the
    // request is gone and the clip is still there.
    test::expectReturnCancels(view->alert(), "Empty Trash");
    settleView();
    EXPECT_FALSE(view->model().pendingDestruction.has_value());
    EXPECT_TRUE(exists("Old draft"));
    view->model().confirmEmptyTrash();
    settleView();
    ASSERT_NE(view->alert(), nullptr);
    // Needs the named button to be chosen, in contrast to the two earlier rounds that kept the
    // trash.
    ASSERT_TRUE(test::answerConfirmation(view->alert(), "Empty Trash"));
    settleView();
    EXPECT_FALSE(exists("Old draft"));
    EXPECT_FALSE(exists("Another old draft"));
    EXPECT_EQ(view->alert(), nullptr);

    // Paused capture shows its banner; Resume ends it.
    EXPECT_FALSE(view->banner()->isVisible());
    manager->pause();
    settleView();
    ASSERT_TRUE(view->banner()->isVisible());
    EXPECT_EQ(view->banner()->title(), "Capture paused");
    EXPECT_EQ(view->banner()->message(), "New copies aren’t saved until you resume.");
    // It came down from the top with a fade, and goes back up the same way.
    QWidget* slot = view->banner()->parentWidget();
    // The graphics effect exists only while the banner moves, so finding it shows that an
    // animation is under way, and its absence after finishTransitions() that it is over.
    EXPECT_NE(slot->graphicsEffect(), nullptr) << "the banner appeared without moving in";
    test::finishTransitions(view.get());
    EXPECT_EQ(slot->graphicsEffect(), nullptr);
    view->banner()->button()->click();
    settleView();
    EXPECT_FALSE(manager->isPaused());
    // The banner itself is hidden at once. What still moves is the "transitionGhost" widget beside
    // its slot.
    EXPECT_FALSE(view->banner()->isVisible());
    EXPECT_NE(slot->parentWidget()->findChild<QWidget*>("transitionGhost"), nullptr)
        << "the banner went without moving out";
    test::finishTransitions(view.get());

    // A found update has its banner, hidden while capture is paused.
    updates.didFindValidUpdate("2.4.1");
    settleView();
    ASSERT_TRUE(view->banner()->isVisible());
    EXPECT_EQ(view->banner()->title(), "Pindra 2.4.1 is available");
    EXPECT_EQ(view->banner()->button()->text(), "Update…");
    // Both reasons for a banner hold now and the pause wins. The update is not forgotten: its
    // banner returns on resume.
    manager->pause(15);
    settleView();
    EXPECT_EQ(view->banner()->title(), "Capture paused");
    EXPECT_EQ(view->banner()->message(), "Resumes in about 15 min. New copies aren’t saved.");
    manager->resume();
    settleView();
    EXPECT_EQ(view->banner()->title(), "Pindra 2.4.1 is available");

    // A double click copies and shows the toast for 1.5 s.
    click(view->rail()->button("Clips"));
    view->model().copyOnDoubleClick(manager->items().first());
    settleView();
    EXPECT_TRUE(view->toast()->isVisible());
    // Just past the toast's 1.5 s on the fixture's clock. The fade that follows runs in real time,
    // which is why it is waited for below.
    scheduler.advance(1.6);
    settleView();
    EXPECT_FALSE(view->model().showCopiedAlert);
    // It fades out, then leaves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->toast()->isVisible(); }, 3000));
}

// Behind the new-clip sheet lies the window as it was, blurred and dimmed,
// in both themes: the list scrolled under it is not drawn again shifted.
TEST_F(DashboardWindowTest, TheBackdropBehindTheNewClipSheetIsTheWindowBlurred)
{
    // Set before makeView(), which hands the sheets to the window. The label stands in for the
    // modal and has a fixed size, so most of the backdrop stays uncovered.
    sheets.newClip = [&](const std::optional<QUuid>&, std::function<void()>) -> QWidget* {
        auto* modal = new QLabel("the new clip modal");
        modal->setFixedSize(300, 200);
        return modal;
    };
    seedEveryKind();
    for (const QString theme : {"light", "dark"}) {
        SCOPED_TRACE(theme.toStdString());
        makeView(theme);
        QWidget* shell = view->findChild<DashboardShell*>();
        ASSERT_TRUE(shell);
        // Taken before the sheet opens, as the picture that the backdrop is expected to be made
        // from.
        const QImage before = shell->grab().toImage();
        view->findChild<ClipListHeader*>()->addClipButton()->click();
        settleView();
        QWidget* overlay = view->newClipOverlay();
        ASSERT_TRUE(overlay);
        // While the overlay fades in, its colours are still mixed with those behind it, so the
        // comparison waits until the effect is gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->graphicsEffect(); }, 2000));
        EXPECT_EQ(shell->graphicsEffect(), nullptr) << "no live effect over the scrolling list";
        // Outside the sheet the backdrop is the window's picture, blurred,
        // under the dim.
        QImage expected = blurredImage(before, 2).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&expected);
            painter.fillRect(expected.rect(), QColor(0, 0, 0, int(255 * 0.18)));
        }
        const QImage drawn = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int differing = 0;
        int sampled = 0;
        // Looks at a grid of points instead of all pixels: about 630 in a window of 1200 by 760 at
        // a scale of 1, less those covered by the sheet.
        for (int y = 5; y < drawn.height(); y += 37) {
            for (int x = 5; x < drawn.width(); x += 41) {
                const QPoint at(x, y);
                // Points under the sheet are left out. Pictures count in device pixels and widgets
                // in logical ones, so the point is divided by the ratio before it is looked up.
                if (overlay->childAt(overlay->mapFrom(view.get(), at / drawn.devicePixelRatio())))
                    continue;
                // Moves the point into the shell's own picture, which starts at the shell's corner
                // and not at the window's. Points outside the shell have nothing to be compared
                // with.
                const QPoint from = at - shell->pos() * drawn.devicePixelRatio();
                if (!expected.rect().contains(from))
                    continue;
                ++sampled;
                const QColor a = drawn.pixelColor(at);
                const QColor b = expected.pixelColor(from);
                // The comparison comes last, so each point adds 1 if its three colour differences
                // together exceed 12, and 0 otherwise. That leaves room for rounding in the blur.
                differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                                 + std::abs(a.blue() - b.blue())
                             > 12;
            }
        }
        // Guards the next check: with hardly any points compared, a wrong picture could pass.
        EXPECT_GT(sampled, 100);
        // The pressed add button and the focus moved since the picture
        // before; rows drawn shifted would differ all down the list.
        EXPECT_LE(differing, sampled / 50);
        picture("dashboard-new-clip-backdrop-" + theme);
        view.reset();
        QCoreApplication::processEvents();
    }
}

// The add button and Ctrl+N bring the new-clip modal in with a fade over
// the dimmed window; closing it fades it out.
TEST_F(DashboardWindowTest, TheNewClipOverlayFadesInAndOut)
{
    // Receives the callback that the window gives to the modal. Calling it is how the modal says
    // that it is finished.
    std::function<void()> dismiss;
    sheets.newClip = [&](const std::optional<QUuid>&, std::function<void()> done) -> QWidget* {
        dismiss = done;
        auto* modal = new QLabel("the new clip modal");
        modal->setFixedSize(300, 200);
        return modal;
    };
    seedEveryKind();
    makeView();
    // Asks for an overlay, an animation inside it and an effect on it, so an overlay that simply
    // appeared does not count as fading.
    const auto fadingIn = [&] {
        QWidget* overlay = view->newClipOverlay();
        return overlay && overlay->findChild<QVariantAnimation*>() && overlay->graphicsEffect();
    };
    for (const QString way : {"button", "Ctrl+N"}) {
        if (way == "button") {
            view->findChild<ClipListHeader*>()->addClipButton()->click();
        } else {
            QApplication::setActiveWindow(view.get());
            QTest::keyClick(view.get(), Qt::Key_N, Qt::ControlModifier);
        }
        // Two plain rounds of events instead of settleView(), to look at the overlay near the
        // start of its fade.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_NE(view->newClipOverlay(), nullptr) << way.toStdString();
        EXPECT_TRUE(fadingIn()) << way.toStdString();
        // At rest, the modal draws directly again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->newClipOverlay()->graphicsEffect(); }, 2000));
        dismiss();
        settleView();
        // For the window the overlay is gone at once, so it could be opened again; the ghost that
        // remains only plays the fade to its end.
        EXPECT_EQ(view->newClipOverlay(), nullptr);
        EXPECT_NE(view->findChild<QWidget*>("transitionGhost"), nullptr) << "it leaves at once";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->findChild<QWidget*>("transitionGhost"); }, 2000));
    }
    // Where the header has no add button, Ctrl+N adds nothing either.
    for (const DashboardCategory page : {DashboardCategory::trash, DashboardCategory::settings}) {
        view->model().selectCategory(page);
        settleView();
        QApplication::setActiveWindow(view.get());
        QTest::keyClick(view.get(), Qt::Key_N, Qt::ControlModifier);
        settleView();
        EXPECT_EQ(view->newClipOverlay(), nullptr) << int(page);
    }
}

// The double-click copy brings the toast in with the spring, the other
// copies show it at once (every copy takes the quick ease-out under reduced
// motion); over the new-clip overlay it lies above the dimmed backdrop and
// below the modal.
TEST_F(DashboardWindowTest, TheToastSpringsInOnADoubleClickCopyAboveTheNewClipBackdrop)
{
    sheets.newClip = [&](const std::optional<QUuid>&, std::function<void()>) -> QWidget* {
        auto* modal = new QLabel("the new clip modal");
        modal->setFixedSize(300, 200);
        return modal;
    };
    seedEveryKind();
    test::SharedAppearanceGuard shared;
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "spring");
        // Set before the window is made and the copies run, as the setting decides which timing
        // the toast gets.
        shared.appearance.setReduceMotion(reduce);
        makeView();
        // Two ways to copy with different entrances. The last field holds for normal motion; under
        // reduced motion both rows expect the same ease-out.
        const struct {
            const char* name;
            std::function<void()> copy;
            bool springs;
        } copies[] = {
            {"double click", [&] { view->model().copyOnDoubleClick(manager->items().first()); }, true},
            {"the detail pane's and the menu's copies", [&] { view->model().showCopiedToast(); }, false},
        };
        for (const auto& [name, copy, springs] : copies) {
            SCOPED_TRACE(name);
            copy();
            settleView();
            PresenceTransition* presence = view->toastPresence();
            EXPECT_TRUE(view->toast()->isVisible());
            if (reduce) {
                EXPECT_TRUE(presence->isRunning());
                EXPECT_TRUE(test::isQuickEaseOut(presence->timing()));
            } else if (springs) {
                EXPECT_TRUE(presence->isRunning()) << "the toast showed at once";
                EXPECT_TRUE(test::isSpring(presence->timing()));
            } else {
                EXPECT_FALSE(presence->isRunning()) << "the toast came in with an animation";
                EXPECT_EQ(presence->presence(), 1);
            }
            // Jumps to the end of the entrance instead of waiting for it; a presence of 1 means
            // fully shown.
            presence->finish();
            EXPECT_EQ(presence->presence(), 1);
            // Lets the toast run out and ends its exit, so that the next copy starts with no toast
            // on the screen.
            scheduler.advance(1.6);
            settleView();
            presence->finish();
            settleView();
            EXPECT_FALSE(view->toast()->isVisible());
        }

        view->model().setNewClipDialogShown(true);
        settleView();
        QWidget* backdrop = view->newClipOverlay();
        ASSERT_NE(backdrop, nullptr);
        QWidget* modal = nullptr;
        // Finds the label by its text, because the window places it inside the overlay and the
        // factory keeps no pointer to it.
        for (QLabel* label : view->findChildren<QLabel*>()) {
            if (label->text() == "the new clip modal")
                modal = label;
        }
        ASSERT_NE(modal, nullptr);
        view->model().showCopiedToast();
        settleView();
        test::finishTransitions(view.get());
        view->toastPresence()->finish();
        // Drawn by the backdrop after its dim, before the modal.
        EXPECT_TRUE(view->toast()->isVisible());
        ASSERT_EQ(view->toast()->parentWidget(), backdrop) << "the backdrop covers the toast";
        ASSERT_EQ(modal->parentWidget(), backdrop);
        // Qt draws sibling widgets in the order of this list, later ones on top. The toast
        // therefore has to come before the modal.
        const QObjectList order = backdrop->children();
        EXPECT_LT(order.indexOf(view->toast()), order.indexOf(modal)) << "the toast lies above the modal";
        // When the overlay goes the toast stays, back in the window.
        view->model().setNewClipDialogShown(false);
        settleView();
        test::finishTransitions(view.get());
        // The toast has to move back before the overlay is deleted, because Qt deletes a widget's
        // children along with it.
        EXPECT_EQ(view->toast()->parentWidget(), view.get());
        EXPECT_TRUE(view->toast()->isVisible());
        view.reset();
    }
}

// "Select all" and "Clear" move the rows, or the cards, into and out of
// the selected look in the spring; the quick ease-out under reduced motion.
TEST_F(DashboardWindowTest, SelectAllAndClearChangeTheSelectionInTheSpring)
{
    seedEveryKind();
    test::SharedAppearanceGuard shared;
    for (const bool grid : {false, true}) {
        for (const bool reduce : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (grid ? "cards" : "rows") << (reduce ? ", reduced motion" : ""));
            shared.appearance.setReduceMotion(reduce);
            makeView();
            view->model().setGridView(grid);
            settleView();
            DashboardClipListView* list = view->clipList();
            const int rows = list->clipModel()->rowCount();
            ASSERT_GT(rows, 1);
            const auto amounts = [&] {
                QList<qreal> all;
                // A row without an amount gives -1, which matches neither end of the animation and
                // so fails the checks.
                for (int row = 0; row < rows; ++row)
                    all << list->paintState(row).selectionAmount.value_or(-1);
                return all;
            };
            // Select all goes first, because "Clear" is offered only once something is ticked.
            for (const SelectionAction action : {SelectionAction::selectAll, SelectionAction::clear}) {
                DSButton* button = view->selectionBar()->button(action);
                ASSERT_TRUE(button->isVisible()) << int(action);
                button->click();
                settleView();
                QVariantAnimation& run = list->selectionAnimation();
                ASSERT_EQ(run.state(), QAbstractAnimation::Running) << "the selection changed at once";
                EXPECT_TRUE(reduce ? test::isQuickEaseOut(list->selectionTiming())
                                   : test::isSpring(list->selectionTiming()));
                // Sets the animation to a quarter of its time instead of waiting, so the result
                // does not depend on the machine's speed. The amount lies strictly between 0 and 1
                // in both directions.
                run.setCurrentTime(run.duration() / 4);
                const qreal early = list->paintState(0).selectionAmount.value_or(-1);
                EXPECT_GT(early, 0);
                EXPECT_LT(early, 1);
                run.setCurrentTime(run.duration());
                // At the end all rows agree: 1 after selecting all, 0 after clearing.
                EXPECT_EQ(amounts(), QList<qreal>(rows, action == SelectionAction::selectAll ? 1 : 0));
            }
            view.reset();
        }
    }
}

TEST_F(DashboardWindowTest, ThemeChangesFollowTheStoredMode)
{
    makeView("dark");
    EXPECT_EQ(appearanceName(view.get()), "dark");
    // The new mode is stored first and announced second, because the window reads the stored value
    // when the notification arrives.
    preferences.setValue("themeMode", "light");
    notifications.post("ThemeChanged");
    settleView();
    EXPECT_EQ(appearanceName(view.get()), "light");
}

// ---- Pictures ------------------------------------------------------------

class DashboardGalleryTest : public DashboardWindowTest { };

// Takes one window per theme through its main states and saves a picture of each. The steps share
// that window, so whatever a step turns on is turned off again before it could show in a later
// picture.
TEST_F(DashboardGalleryTest, WindowPagesAndSurfaces)
{
    seedEveryKind();
    for (const QString theme : {"light", "dark"}) {
        makeView(theme);
        picture("dashboard-all-" + theme);
        view->model().selectItem(stored("func greet(name: String) -> String {\n    return \"Hello, \\(name)\"\n}"));
        settleView();
        picture("dashboard-detail-" + theme);
        view->model().selectCategory(DashboardCategory::trash);
        settleView();
        picture("dashboard-trash-" + theme);
        for (DashboardCategory page :
             {DashboardCategory::snippets, DashboardCategory::pasteRules, DashboardCategory::aiTools,
              DashboardCategory::stats, DashboardCategory::settings}) {
            view->model().selectCategory(page);
            settleView();
            // Builds the file name from the category's own value, in lower case and with dashes
            // for spaces.
            picture("dashboard-page-" + rawValue(page).toLower().replace(' ', '-') + "-" + theme);
        }
        // Picked as a user reaches them: the boards show only over clips.
        view->model().selectBoard(vault);
        settleView();
        picture("dashboard-locked-board-" + theme);
        view->model().selectBoard(work);
        // Sets the mark that a drag over the pinned row would leave, so the highlight can be
        // pictured without a drag. It is taken back after the picture.
        view->model().isPinnedTargeted = true;
        settleView();
        picture("dashboard-board-drop-target-" + theme);
        view->model().isPinnedTargeted = false;

        manager->pause(15);
        settleView();
        picture("dashboard-banner-paused-" + theme);
        manager->resume();
        updates.didFindValidUpdate("2.4.1");
        settleView();
        picture("dashboard-banner-update-" + theme);
        view->model().copyOnDoubleClick(manager->items().first());
        settleView();
        picture("dashboard-toast-" + theme);

        view->model().startNewBoard(true);
        settleView();
        ASSERT_NE(view->sheet(), nullptr);
        // The sheet is a dialog with a size of its own, so it is set to the editor's size before
        // it is pictured.
        view->sheet()->resize(BoardEditor::kWidth, BoardEditor::kHeight);
        picture("dashboard-sheet-board-editor-" + theme, view->sheet());
        view->sheet()->reject();
        settleView();

        view->model().selectCategory(DashboardCategory::trash);
        view->model().confirmEmptyTrash();
        settleView();
        ASSERT_NE(view->alert(), nullptr);
        view->alert()->adjustSize();
        picture("dashboard-alert-" + theme, view->alert());
        // Cancelled and not confirmed: the history is seeded once for both themes, and the dark
        // round needs the trashed clips too.
        view->alert()->reject();
        settleView();
        view.reset();
    }
    // The window on common screens, from the top.
    for (const QSize size : {QSize(1366, 768), QSize(1440, 900), QSize(960, 600)}) {
        makeView("light");
        // Resized after it has been shown, so the layout has to adapt from 1200 by 760 in both
        // directions.
        view->resize(size);
        settleView();
        picture(QStringLiteral("dashboard-window-%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(DashboardGalleryTest, EmptyHistoryAndNoBoards)
{
    // Removes the three boards from SetUp(). Nothing is seeded either, so both the list and the
    // board section are empty.
    manager->setCollections({});
    for (const QString theme : {"light", "dark"}) {
        makeView(theme);
        EXPECT_TRUE(view->clipsColumn()->emptyHint()->isVisible());
        // The hint's buttons fit: no row is pushed past the column's inset.
        DSNavRow* row = view->clipsColumn()->categoryRow(DashboardCategory::all);
        // Takes the row's right edge in the column's coordinates. A hint too wide for the column
        // would stretch the rows with it and push this edge past the inset of 10.
        EXPECT_LE(row->mapTo(view->clipsColumn(), QPoint(row->width(), 0)).x(), DashboardClipsColumn::kWidth - 10);
        picture("dashboard-empty-" + theme);
    }
}

} // namespace
