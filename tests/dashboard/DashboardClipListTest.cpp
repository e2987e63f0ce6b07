// The dashboard's clip list offscreen: what clicks, double clicks, the
// row controls, keys and drags do, what screen readers are told, that a
// long history draws only a screenful, and its pictures in build/gallery.

#include "DashboardFixture.h"

#include "core/PrivacySettings.h"
#include "dashboard/ClipDisplayTexts.h"
#include "dashboard/ClipListTexts.h"
#include "dashboard/views/ClipListDelegate.h"
#include "dashboard/views/ClipToolbarMenus.h"
#include "dashboard/views/DashboardClipList.h"
#include "dashboard/views/MainDashboardView.h"
#include "platform/fake/RecordingOpener.h"
#include "ui/AppearancePalette.h"
#include "ui/DSLabels.h"
#include "ui/Contrast.h"
#include "ui/DSPanel.h"
#include "ui/DashboardShell.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#ifndef PINDRA_GALLERY_DIR
// Fallback for a build that does not define the folder itself. It has to stay a string literal,
// because picture() joins it to "/" inside QStringLiteral, and being relative it is resolved
// against the working directory of the test run.
#define PINDRA_GALLERY_DIR "gallery"
#endif

using namespace pindra;
using namespace pindra::test;

namespace {

// The masking tests search for the fragments "sk-live" and "51HvQ" of this text. Whoever changes
// it must change those searches too, or they would look for something that no clip contains and
// pass without checking anything.
const QString kSecret = QStringLiteral("sk-vcuw-04QmV7vX1pD6z8f1q3g5e1a9f7");

// A test first seeds clips, then calls makeList(), then drives the view through hover(), click()
// or key events, and reads the outcome from the model, the pasteboard and paintState(). Clips are
// named by their content throughout, and helpers turn that into ids, rows and points.
class DashboardClipListTest : public DashboardFixture {
protected:
    PrivacySettings privacySettings{preferences};
    std::unique_ptr<DashboardClipListModel> listModel;
    std::unique_ptr<DashboardClipListView> view;
    // The clips the menu factory was asked about, in order, so a test can tell both that a menu
    // was requested and for which clip. It is not cleared between requests, so the counts in a
    // test add up.
    QList<ClipboardItem> menusAsked;

    void TearDown() override
    {
        // The view goes first because it was given a plain pointer to listModel. The events still
        // queued are then run while the rest of the fixture exists.
        view.reset();
        listModel.reset();
        QCoreApplication::processEvents();
    }

    // Builds a fresh list model and view over the fixture's model and shows them offscreen. A test
    // that calls this a second time resets the view beforehand, since the assignment to listModel
    // deletes the model the old view points to.
    void makeList(QSize size = QSize(900, 600))
    {
        listModel = std::make_unique<DashboardClipListModel>(*model, clock, &privacySettings);
        view = std::make_unique<DashboardClipListView>(*model, listModel.get(), new ClipListDelegate({*manager, clock}),
                                                       &privacySettings);
        view->setContextMenuFactory([this](const ClipboardItem& item, QWidget* parent) {
            menusAsked << item;
            auto* menu = new QMenu(parent);
            menu->addAction("Copy to Clipboard");
            return menu;
        });
        // As the window does: the list follows every change of the model.
        QObject::connect(model.get(), &MainDashboardModel::changed, view.get(), [this] {
            // The list model reloads before the view refreshes, so the view works from the new
            // rows. The view is the context object of this connection, so deleting it ends the
            // connection and the lambda cannot run on an empty view pointer.
            listModel->reload();
            view->refresh();
        });
        // Set before show(), so that the widget is laid out and gets its events as a shown one
        // does while no window appears on the desktop.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(size);
        view->show();
        QCoreApplication::processEvents();
    }

    QWidget* viewport() const { return view->viewport(); }
    // Looks the clip up by its present content, so the clips of a test need distinct contents, and
    // after an edit the new text must be used. The row is asked afresh each time because sorting,
    // searching and deleting move it.
    int rowOf(const QString& content) const { return listModel->rowOf(stored(content).id); }
    QPoint centreOf(const QString& content) const { return view->itemRect(rowOf(content)).center(); }
    // The rectangle is worked out from the row's paint state at this moment. Tests therefore hover
    // over a row first and ask for its button afterwards, so that the point belongs to the row as
    // it is drawn under the pointer.
    QPoint partOf(const QString& content, ClipListPart part) const
    {
        const int row = rowOf(content);
        return ClipListDelegate::partRect(part, view->itemRect(row), listModel->item(row), view->paintState(row))
            .center();
    }
    // Sends the move straight to the viewport with no button held, so the desktop's real pointer
    // plays no part. The local point is also mapped to global coordinates, as a real event carries
    // both.
    void hover(const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        QCoreApplication::processEvents();
    }
    void click(const QPoint& at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, at);
        QCoreApplication::processEvents();
    }

    // `count` clips a minute apart ("clip 0" newest) in a list shorter than
    // they are.
    void makeShortListOf(int count)
    {
        // Ages grow with the number, so with the newest clip first the row equals the number in
        // the name: "clip 19" is 1140 seconds old and stands in row 19. The scroll tests depend on
        // that.
        QList<ClipboardItem> items;
        for (int i = 0; i < count; ++i)
            items.append(made(QStringLiteral("clip %1").arg(i), i * 60.0));
        seed(items);
        makeList(QSize(800, 300));
    }

    // A text, a link, a colour, code, a file, an image, a masked secret, a
    // pinned one-time code and an e-mail address.
    void seedEveryKind()
    {
        // The ages run from 30 seconds to 12 days, so the clips spread over several days as well
        // as over the types. Contents are unique, because the tests find each clip by its text.
        QList<ClipboardItem> items;
        // Returns a reference into the list so the caller can set further fields. The reference
        // holds only until the next add(), since appending may move the elements; each one below
        // is finished with before another clip is added.
        auto add = [&](const QString& content, double age, ClipboardType type) -> ClipboardItem& {
            items.append(made(content, age, type));
            items.last().sourceAppName = "Text Editor";
            items.last().sourceAppBundleID = "org.gnome.TextEditor";
            return items.last();
        };
        add("Quarterly report draft: revenue up 12% over the last quarter, costs flat and hiring on track for the "
            "second half\nNotes from the review",
            30, ClipboardType::text);
        ClipboardItem& link = add("https://www.example.com/blog/2026/clipboard-tips", 120, ClipboardType::link);
        link.extras.edit().linkTitle = "Ten clipboard tips for people who copy a lot";
        link.extras.edit().linkDescription = "How to keep what you copy";
        // The name is built from the clip's own id, and the page picture is saved further down
        // under the name read back from the store, so the two cannot drift apart.
        link.extras.edit().linkMetadataImageUrl = "meta_" + uuidText(link.id) + ".png";
        add("#1877F2", 400, ClipboardType::color);
        ClipboardItem& code = add("func greet(name: String) -> String {\n    let greeting = \"Hello, \\(name)\"\n    "
                                  "return greeting\n}\n\nprint(greet(name: \"Ada\"))",
                                  900, ClipboardType::code);
        code.language = "swift";
        add("/home/ada/Pictures/screenshot.png", 3600, ClipboardType::file);
        ClipboardItem& image = add("Image", 7200, ClipboardType::image);
        image.extras.edit().extractedText = "Invoice 2026-114\nTotal due: 420.00";
        ClipboardItem& secret = add(kSecret, 60, ClipboardType::text);
        secret.isSensitive = true;
        secret.sourceURL = "https://dashboard.stripe.example/keys";
        // 90400 seconds is a day, an hour and some minutes, so this clip is more than a day old
        // whatever the time on the test clock.
        ClipboardItem& otp = add("428913", 86400 + 4000, ClipboardType::text);
        otp.isOneTimeCode = true;
        otp.isPinned = true;
        add("ada@example.com", 86400 * 3, ClipboardType::text);
        add("/home/ada/Documents/a.pdf\n/home/ada/Documents/b.pdf\n/home/ada/Documents/c.pdf", 86400 * 12,
            ClipboardType::file);
        // Seeding comes before the pictures are written, because their file names are read from
        // the stored clips.
        seed(items);
        // A real picture for the image clip.
        QImage picture(320, 200, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 320, 200);
        gradient.setColorAt(0, QColor(0x38, 0xBD, 0xF8));
        gradient.setColorAt(1, QColor(0x63, 0x66, 0xF1));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QString(), 28, QFont::Bold));
        painter.drawText(picture.rect(), Qt::AlignCenter, "Invoice");
        painter.end();
        // QImage::save does not create missing folders, so the media folder has to exist before
        // either picture is saved.
        QDir().mkpath(manager->mediaURL());
        picture.save(QDir(manager->mediaURL()).filePath(*stored("Image").imageFileName()));
        // And the link's page picture.
        QImage page(480, 200, QImage::Format_RGB32);
        QPainter pagePainter(&page);
        pagePainter.fillRect(page.rect(), QColor(0x10, 0xB9, 0x81));
        pagePainter.fillRect(QRect(30, 40, 260, 24), QColor(255, 255, 255, 200));
        pagePainter.fillRect(QRect(30, 80, 180, 14), QColor(255, 255, 255, 140));
        pagePainter.end();
        page.save(
            QDir(manager->mediaURL())
                .filePath(*stored("https://www.example.com/blog/2026/clipboard-tips").extras->linkMetadataImageUrl));
    }

    // Every text an assistive technology can reach from `root`, hidden
    // elements included.
    static QStringList accessibleTexts(QAccessibleInterface* root, int depth = 0)
    {
        QStringList texts;
        if (!root || depth > 12)
            return texts;
        for (QAccessible::Text kind :
             {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
            const QString text = root->text(kind);
            if (!text.isEmpty())
                texts << text;
        }
        for (int i = 0; i < root->childCount(); ++i)
            texts << accessibleTexts(root->child(i), depth + 1);
        return texts;
    }
};

// A change of the dashboard draws the rows again only when what they show
// changed: their clips, the list, the selection, the mode or the ages. A
// change that leaves them as they are (a key whose list is still being
// made on the worker, the search field's focus) draws nothing.
TEST_F(DashboardClipListTest, RowsAreDrawnAgainOnlyWhenWhatTheyShowChanged)
{
    seed({made("deploy the cluster", 30), made("lunch at noon", 90), made("deploy notes", 400)});
    // With a minimum of 0 even this list of three clips is made on the worker. Without that the
    // list could be ready at once, and the step that expects no drawing while it is pending would
    // have nothing to show.
    model->setListWorkerMinimum(0);
    makeList();
    int paints = 0;
    // Counts the paint events that reach the viewport. It refers to the variable of the test,
    // which sets it back to 0 before each step.
    struct Counter : QObject {
        int& paints;
        explicit Counter(int& count)
            : paints(count)
        {
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            // False lets the event go on to the viewport, so the rows are really painted while
            // they are counted.
            return false;
        }
    } counter(paints);
    viewport()->installEventFilter(&counter);
    // The steps build on each other: each starts from the state the one before it left. For
    // example, "the same again" follows the selection of a clip and shows that the signal alone,
    // with that selection unchanged, causes no drawing.
    const struct {
        const char* name;
        std::function<void()> act;
        bool drawn;
    } steps[] = {
        {"nothing changed", [&] { Q_EMIT model->changed(); }, false},
        {"the search field's focus", [&] { model->setSearchFocused(true); }, false},
        {"a key, its list still on the worker",
         [&] {
             // Two of the three clips match "deploy", so the list will change, but until the
             // worker's result is taken the rows on screen remain the old ones.
             model->setQuery({QStringLiteral("deploy"), {}});
         },
         false},
        {"its list arrives", [&] { model->finishBackgroundWork(); }, true},
        {"a clip selected", [&] { model->selectItem(stored("deploy notes")); }, true},
        {"the same again", [&] { Q_EMIT model->changed(); }, false},
        {"a listed clip's text edited",
         [&] { manager->updateContent("deploy notes, edited", stored("deploy notes").id); }, true},
        {"a minute later",
         [&] {
             // Just over a minute, so that shown ages move on: the clip seeded at 30 seconds
             // becomes 91 seconds old. The signal is emitted by hand because nothing in the model
             // itself has changed.
             clock.advance(61);
             Q_EMIT model->changed();
         },
         true},
        {"cards", [&] { model->setGridView(true); }, true},
    };
    // Draws what is due without taking a result from the worker: the list
    // arrives only when a step takes it, however soon the worker made it.
    const auto drawDue = [] {
        // Layout requests are delivered first, as a layout can ask for a repaint, and the update
        // requests that lead to paint events come last. Events of other types stay in the queue.
        for (const QEvent::Type type : {QEvent::LayoutRequest, QEvent::UpdateLater, QEvent::UpdateRequest})
            QCoreApplication::sendPostedEvents(nullptr, type);
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Finishes drawing left over from the step before, or from first showing the view, so that
        // it is not counted against this step.
        drawDue();
        paints = 0;
        step.act();
        drawDue();
        EXPECT_EQ(paints > 0, step.drawn);
    }
    viewport()->removeEventFilter(&counter);
}

// Covers the two kinds of selection side by side: selectedItemID is the one clip that is open,
// selectedItemIDs the set that is ticked. A plain click changes the first, Shift and Ctrl clicks
// the second, and a double click must leave both as they were.
TEST_F(DashboardClipListTest, ClicksOpenAClipTickItAndADoubleClickOnlyCopies)
{
    seed({made("a", 10), made("b", 20), made("c", 30), made("d", 40)});
    makeList();
    click(centreOf("b"));
    EXPECT_EQ(model->selectedItemID, stored("b").id);
    click(centreOf("b"));
    EXPECT_FALSE(model->selectedItemID) << "a click on the open clip closes it";

    click(centreOf("a"));
    // The open clip "a" serves as the start of the range, so Shift and a click on "c" tick a, b
    // and c, including the row between them.
    click(centreOf("c"), Qt::ShiftModifier);
    EXPECT_EQ(model->selectedItemIDs, (QSet<QUuid>{stored("a").id, stored("b").id, stored("c").id}));
    // Ctrl and a click take "b" out of the ticked set and still make it the open clip, so the open
    // clip need not be one of the ticked ones.
    click(centreOf("b"), Qt::ControlModifier);
    EXPECT_EQ(model->selectedItemIDs, (QSet<QUuid>{stored("a").id, stored("c").id}));
    EXPECT_EQ(model->selectedItemID, stored("b").id);

    // A double click copies and leaves the selection as it was before.
    const auto openBefore = model->selectedItemID;
    const auto tickedBefore = model->selectedItemIDs;
    // A desktop sends an ordinary click ahead of the double-click event, so both are sent here.
    // The ordinary click on its own would open "d", and the checks below show that nothing of it
    // remains.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf("d"));
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, centreOf("d"));
    QCoreApplication::processEvents();
    EXPECT_EQ(pasteboard.string().value_or(QString()), "d");
    EXPECT_TRUE(model->showCopiedAlert);
    EXPECT_EQ(model->selectedItemID, openBefore);
    EXPECT_EQ(model->selectedItemIDs, tickedBefore);
}

// Goes through the controls inside a row, first in the normal list and then in the Trash, where
// the same hover button restores instead of copying. After each use the open clip is checked too,
// since a click that fell through to the row would change it.
TEST_F(DashboardClipListTest, RowControlsTickCopyRestoreAndOpenTheMenu)
{
    seed({made("a", 10), made("b", 20)});
    makeList();
    // The checkbox shows under the pointer and ticks without opening.
    hover(centreOf("a"));
    click(partOf("a", ClipListPart::checkbox));
    EXPECT_EQ(model->selectedItemIDs, QSet<QUuid>{stored("a").id});
    EXPECT_FALSE(model->selectedItemID);
    // Ticked, every row shows its checkbox.
    EXPECT_TRUE(view->paintState(rowOf("b")).multiSelectionActive);

    hover(centreOf("b"));
    click(partOf("b", ClipListPart::hoverButton));
    EXPECT_EQ(pasteboard.string().value_or(QString()), "b");
    EXPECT_FALSE(model->selectedItemID) << "Copy leaves the selection alone";

    click(partOf("b", ClipListPart::moreButton));
    ASSERT_EQ(menusAsked.size(), 1);
    EXPECT_EQ(menusAsked.first().content, "b");
    // The context menu event is sent directly, with the point given both in the viewport and on
    // the screen. It must name the clip under the pointer, "a", and not "b", whose menu was asked
    // for just before.
    QContextMenuEvent right(QContextMenuEvent::Mouse, centreOf("a"), viewport()->mapToGlobal(centreOf("a")));
    QApplication::sendEvent(viewport(), &right);
    ASSERT_EQ(menusAsked.size(), 2);
    EXPECT_EQ(menusAsked.last().content, "a");
    // Menus left open would stay up as popups during the rest of the test.
    for (QMenu* menu : view->findChildren<QMenu*>())
        menu->close();

    // In the Trash the hover button restores; the detail column closes only
    // for the clip it shows.
    manager->deleteItems({stored("a").id, stored("b").id});
    model->selectCategory(DashboardCategory::trash);
    model->selectedItemID = stored("a").id;
    // Assigning selectedItemID directly sends no signal, so the test emits changed() itself to
    // bring the list and the view up to date before the pointer moves.
    Q_EMIT model->changed();
    hover(centreOf("b"));
    click(partOf("b", ClipListPart::hoverButton));
    EXPECT_FALSE(stored("b").isDeleted);
    EXPECT_EQ(model->selectedItemID, stored("a").id);
    hover(centreOf("a"));
    click(partOf("a", ClipListPart::hoverButton));
    EXPECT_FALSE(stored("a").isDeleted);
    EXPECT_FALSE(model->selectedItemID);
}

// Follows one clip through the keyboard: Down opens it, Return copies it, Delete moves it to the
// Trash. There Backspace may do no more than set pendingDestruction, and the clip has to exist
// afterwards.
TEST_F(DashboardClipListTest, KeysMoveCopyAndDeleteButNeverForGoodOutsideTheTrash)
{
    seed({made("a", 10), made("b", 20), made("c", 30)});
    makeList();
    view->setFocus();
    // With nothing open yet, the first Down lands on the first row rather than on the second.
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(model->selectedItemID, stored("a").id);
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(pasteboard.string().value_or(QString()), "b");
    QTest::keyClick(view.get(), Qt::Key_Delete);
    // The clip is still in the store and only marked as deleted; the key also closes it, as the
    // detail column would otherwise show a clip that has left the list.
    EXPECT_TRUE(exists("b"));
    EXPECT_TRUE(stored("b").isDeleted);
    EXPECT_FALSE(model->selectedItemID);

    model->selectCategory(DashboardCategory::trash);
    model->selectedItemID = stored("b").id;
    Q_EMIT model->changed();
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    // This is asserted before the last check, because the clip's survival means little unless the
    // key was handled at all.
    ASSERT_TRUE(model->pendingDestruction) << "in the Trash the key asks first";
    EXPECT_TRUE(exists("b"));
}

// Several clips by keyboard, as the desktops' lists do: Shift+arrows extend
// from the anchor, Ctrl+arrows move the current clip alone, Ctrl+Space ticks
// it in or out and Ctrl+A selects every listed clip.
TEST_F(DashboardClipListTest, ShiftArrowsExtendCtrlSpaceTicksAndCtrlASelectsAll)
{
    seed({made("a", 10), made("b", 20), made("c", 30), made("d", 40), made("e", 50)});
    makeList();
    view->setFocus();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key down{Qt::Key_Down, Qt::NoModifier};
    const Key shiftDown{Qt::Key_Down, Qt::ShiftModifier};
    const Key shiftUp{Qt::Key_Up, Qt::ShiftModifier};
    const Key ctrlDown{Qt::Key_Down, Qt::ControlModifier};
    const Key ctrlUp{Qt::Key_Up, Qt::ControlModifier};
    const Key ctrlSpace{Qt::Key_Space, Qt::ControlModifier};
    const Key ctrlA{Qt::Key_A, Qt::ControlModifier};
    // One sequence of keys pressed from an empty selection, with the clip that must be current at
    // the end. The current clip need not be among the selected ones, as the Ctrl+Down case shows.
    struct Case {
        const char* name;
        QList<Key> keys;
        QString current;
        QStringList selected; // the effective multi-selection
    };
    // Two traces. "Unticks the lone clip": Down twice reaches b, Ctrl+Space takes b out, Ctrl+Down
    // and Ctrl+Space tick c, and Ctrl+Up returns to b, leaving c alone selected. "Extends from
    // it": c is ticked beside a, then Shift+Down selects c to d and drops a, because the last tick
    // became the anchor and the new range replaces the old selection.
    const QList<Case> cases{
        {"Shift+Down twice", {down, shiftDown, shiftDown}, "c", {"a", "b", "c"}},
        {"Shift+Down then back up", {down, down, shiftDown, shiftDown, shiftUp}, "c", {"b", "c"}},
        {"Shift+Up past the anchor", {down, down, down, shiftUp, shiftUp}, "a", {"a", "b", "c"}},
        {"a plain arrow ends the range", {down, shiftDown, shiftDown, down}, "d", {}},
        {"Ctrl+Down keeps the selection", {down, ctrlDown, ctrlDown}, "c", {"a"}},
        {"Ctrl+Space ticks the current clip", {down, ctrlDown, ctrlDown, ctrlSpace}, "c", {"a", "c"}},
        {"Ctrl+Space again unticks it", {down, ctrlDown, ctrlSpace, ctrlSpace}, "b", {"a"}},
        {"Ctrl+Space unticks the lone clip", {down, down, ctrlSpace, ctrlDown, ctrlSpace, ctrlUp}, "b", {"c"}},
        {"Shift+Down from a tick extends from it", {down, ctrlDown, ctrlDown, ctrlSpace, shiftDown}, "d", {"c", "d"}},
        {"Ctrl+A", {down, ctrlA}, "a", {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->selectedItemID.reset();
        model->selectedItemIDs.clear();
        // The anchor is cleared along with both selections. Otherwise a Shift+arrow in this case
        // could extend from a row that the case before it had chosen.
        model->lastClickedIndex.reset();
        Q_EMIT model->changed();
        for (const Key& key : c.keys)
            QTest::keyClick(view.get(), key.key, key.modifiers);
        ASSERT_TRUE(model->selectedItemID);
        EXPECT_EQ(*model->selectedItemID, stored(c.current).id);
        QSet<QUuid> expected;
        for (const QString& content : c.selected)
            expected.insert(stored(content).id);
        // The comparison is with multiSelectedIDs() and not with the raw ticked set, since it
        // gives the selection in effect. After a plain arrow it is empty even though one clip is
        // open.
        EXPECT_EQ(model->multiSelectedIDs(), expected);
    }
    // The Edit menu's Select All reaches the list too.
    model->selectedItemIDs.clear();
    // Called directly, without a key event, to cover the way a menu command takes. The ticks are
    // cleared first, so the five ids can come from this call alone.
    view->selectAll();
    EXPECT_EQ(model->selectedItemIDs.size(), 5);
}

// Whatever key moves the current clip, its row ends whole in view below the
// column header.
TEST_F(DashboardClipListTest, TheCurrentRowIsScrolledWholeIntoViewByEveryKey)
{
    makeShortListOf(60);
    view->setFocus();
    QScrollBar* bar = view->verticalScrollBar();
    // itemRect() of the view is in viewport coordinates, while the header rectangle of geometry()
    // is in those of the whole content, so it is moved up by the scroll value before the two are
    // compared. Without a header only the first condition counts.
    const auto currentInView = [&] {
        const QRect row = view->itemRect(listModel->rowOf(*model->selectedItemID));
        const QRect header = view->geometry().columnHeaderRect().translated(0, -bar->value());
        return view->viewport()->rect().contains(row) && (header.isEmpty() || row.top() > header.bottom());
    };
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int times;
    };
    // Starting with nothing selected, Down reaches row 0, the twelve Shift+Down row 12 and the
    // twelve Ctrl+Down row 24. Thirty Shift+Up are more than the rows above, so presses at the
    // very top of the list, where the header is in view, are covered as well.
    const Step steps[] = {{"Down", Qt::Key_Down, Qt::NoModifier, 1},
                          {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, 12},
                          {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, 12},
                          {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier, 30},
                          {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier, 10}};
    for (const Step& step : steps) {
        for (int i = 0; i < step.times; ++i) {
            // Held down, so the list follows at once rather than in an
            // animation.
            QKeyEvent press(QEvent::KeyPress, step.key, step.modifiers, QString(), /*autorep=*/true);
            QApplication::sendEvent(view.get(), &press);
            QCoreApplication::processEvents();
            // The helper reads the id from the optional without checking it, so a lost selection
            // must end the test here.
            ASSERT_TRUE(model->selectedItemID);
            EXPECT_TRUE(currentInView()) << step.name << " " << i << " at " << bar->value();
        }
    }
}

// A link card shows a preview image the store keeps under a plain media
// name; a path or an address is never read.
TEST_F(DashboardClipListTest, LinkCardsReadOnlyMediaNamesForTheirPicture)
{
    QDir().mkpath(manager->mediaURL());
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // This local name hides the fixture's stored() function for the rest of the test, so clips
    // here come straight from made() and are not put into the store.
    const QString stored = "meta_" + uuidText(QUuid::createUuid()) + ".png";
    ASSERT_TRUE(picture.save(QDir(manager->mediaURL()).filePath(stored)));
    const QString outside = dir.filePath("outside.png");
    // The picture outside the media folder really exists and can be read. An empty result for its
    // path therefore comes from the form of the name and not from a missing file.
    ASSERT_TRUE(picture.save(outside));
    const ClipListDelegate delegate({*manager, clock});
    ClipboardItem link = made("https://example.com", 0, ClipboardType::link);
    // Just the first name gives a picture. The last one has the proper form but no file behind it,
    // which must end in an empty image and not in an error.
    const struct {
        std::optional<QString> name;
        bool shown;
    } cases[] = {{stored, true},
                 {outside, false},
                 {QString("https://example.com/a.png"), false},
                 {std::nullopt, false},
                 {"meta_" + uuidText(QUuid::createUuid()) + ".png", false}};
    for (const auto& c : cases) {
        link.extras.edit().linkMetadataImageUrl = c.name;
        EXPECT_EQ(!delegate.linkImage(link).isNull(), c.shown) << c.name.value_or("none").toStdString();
    }
    ClipboardItem text = made("a note", 0);
    // The very name that worked for the link is put on a text clip, so the type of the clip is the
    // sole difference.
    text.extras.edit().linkMetadataImageUrl = stored;
    EXPECT_TRUE(delegate.linkImage(text).isNull()) << "only link cards have one";
}

// Distinguishes two reasons for a changed list. New clips in the same section leave the scroll bar
// where it was, so reading is not interrupted, while a change of section begins at 0 because the
// old offset means nothing there.
TEST_F(DashboardClipListTest, AnotherSectionStartsAtTheTopWhileNewClipsKeepThePlace)
{
    makeShortListOf(60);
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(400);
    manager->insertClip(made("a new clip", 0));
    Q_EMIT model->changed();
    // What is kept is the scroll offset in pixels.
    EXPECT_EQ(bar->value(), 400);
    model->selectCategory(DashboardCategory::text);
    EXPECT_EQ(bar->value(), 0);
}

// A newly selected clip comes to the middle of the list: at once while an
// arrow key repeats, else in a short animation.
TEST_F(DashboardClipListTest, TheSelectedClipIsScrolledToTheMiddle)
{
    makeShortListOf(60);
    view->setFocus();
    QScrollBar* bar = view->verticalScrollBar();
    // Gives the scroll value that puts the clip's centre in the middle of the viewport, using
    // content coordinates, which do not move with scrolling. With a centre at 1000 and a viewport
    // 300 high this is 1000 - 150 = 850.
    const auto middleOf = [&](const QString& content) {
        return view->geometry().itemRect(rowOf(content)).center().y() - view->viewport()->height() / 2;
    };
    // The first press selects row 0, so twenty presses end on row 19. They are marked as repeats,
    // which makes the view jump, so the scroll value can be compared at once.
    for (int i = 0; i < 20; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), /*autorep=*/true);
        QApplication::sendEvent(view.get(), &down);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model->selectedItemID, stored("clip 19").id);
    EXPECT_EQ(bar->value(), middleOf("clip 19"));
    EXPECT_NE(view->scrollAnimation().state(), QAbstractAnimation::Running);

    // A single key click is not a repeat, so this time the list glides. The target of the
    // animation is checked instead of the scroll value, which saves waiting for it to end.
    QTest::keyClick(view.get(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->scrollAnimation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(view->scrollAnimation().endValue().toInt(), middleOf("clip 20"));
}

// Selecting a clip near the top never leaves the column header half cut.
TEST_F(DashboardClipListTest, TheColumnHeaderShowsWholeOrNotAtAllAfterASelection)
{
    makeShortListOf(30);
    view->setFocus();
    QScrollBar* bar = view->verticalScrollBar();
    const QRect header = view->geometry().columnHeaderRect();
    ASSERT_FALSE(header.isEmpty());
    // A list just so high that centring the fourth row would scroll the
    // header half out of view.
    const int centre = view->geometry().itemRect(3).center().y();
    // What the frame takes from the height. It is added back when the view is resized, so that the
    // viewport itself gets the intended height.
    const int frame = view->height() - view->viewport()->height();
    // The viewport becomes twice the distance from the middle of the header's height to the centre
    // of the fourth row, so centring that row would scroll by half the header. With a centre at
    // 250 and a header 30 high, the viewport is 470 high and the offset 250 - 235 = 15.
    view->resize(800, 2 * (centre - header.height() / 2) + frame);
    QCoreApplication::processEvents();
    const int centred = centre - view->viewport()->height() / 2;
    // Makes sure the resize really produced the awkward case, with an offset that cuts into the
    // header. If row or header heights change, this fails rather than letting the loop below pass
    // without meeting the case.
    ASSERT_TRUE(centred > 0 && centred <= header.bottom()) << centred;
    for (int i = 0; i < 6; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), /*autorep=*/true);
        QApplication::sendEvent(view.get(), &down);
        QCoreApplication::processEvents();
        // Two positions are allowed: fully at the top, or scrolled past the last pixel line of the
        // header. Anything between would show part of it.
        EXPECT_TRUE(bar->value() == 0 || bar->value() > header.bottom()) << "row " << i << " at " << bar->value();
        // The same rule is checked for scrollTo(), a second way to reach a row besides the keys,
        // which could bring back a half cut header after the key press had avoided it.
        view->scrollTo(listModel->index(i, 0), QAbstractItemView::EnsureVisible);
        EXPECT_TRUE(bar->value() == 0 || bar->value() > header.bottom()) << "row " << i << " at " << bar->value();
    }
}

// The pointer's arrival fades a row's hover look in while the row it left
// fades out.
TEST_F(DashboardClipListTest, HoverFadesFromTheRowLeftToTheRowEntered)
{
    seed({made("a", 10), made("b", 20)});
    makeList();
    hover(centreOf("a"));
    // Stopping a fade counts as reaching its end: the row entered then stands at 1 and the row
    // left at 0. Tests use this to skip the waiting.
    view->hoverAnimation().stop();
    EXPECT_EQ(view->paintState(rowOf("a")).hoverAmount, 1);
    hover(centreOf("b"));
    ASSERT_EQ(view->hoverAnimation().state(), QAbstractAnimation::Running);
    // Setting the time by hand puts the fade at its midpoint without depending on the speed of the
    // machine. The curve need not be linear, so the amount is merely required to lie between 0 and
    // 1, with the two rows adding up to 1.
    view->hoverAnimation().setCurrentTime(view->hoverAnimation().duration() / 2);
    const qreal entering = view->paintState(rowOf("b")).hoverAmount;
    const qreal leaving = view->paintState(rowOf("a")).hoverAmount;
    EXPECT_GT(entering, 0);
    EXPECT_LT(entering, 1);
    EXPECT_DOUBLE_EQ(leaving, 1 - entering);
    // The fade concerns the look alone. The flag for the pointer changes immediately, so a row
    // that is still fading out no longer counts as hovered.
    EXPECT_FALSE(view->paintState(rowOf("a")).hovering) << "the controls leave at once";
    view->hoverAnimation().stop();
    EXPECT_EQ(view->paintState(rowOf("a")).hoverAmount, 0);
    EXPECT_EQ(view->paintState(rowOf("b")).hoverAmount, 1);
}

// A row takes on and gives up the selected look in a short fade; a card
// changes at once.
TEST_F(DashboardClipListTest, RowsFadeIntoAndOutOfTheSelectedLookAndCardsDoNot)
{
    seed({made("a", 10), made("b", 20)});
    makeList();
    click(centreOf("a"));
    // The running state is checked before anything is stopped, because the final amount of 1 would
    // look the same if no fade had taken place.
    ASSERT_EQ(view->selectionAnimation().state(), QAbstractAnimation::Running);
    view->selectionAnimation().stop();
    EXPECT_EQ(view->paintState(rowOf("a")).selectionAmount, 1);

    click(centreOf("b"));
    ASSERT_EQ(view->selectionAnimation().state(), QAbstractAnimation::Running);
    view->selectionAnimation().setCurrentTime(view->selectionAnimation().duration() / 2);
    // The amount is an optional, read here while a fade is under way and both rows have a value.
    const qreal entering = *view->paintState(rowOf("b")).selectionAmount;
    EXPECT_GT(entering, 0);
    EXPECT_LT(entering, 1);
    EXPECT_DOUBLE_EQ(*view->paintState(rowOf("a")).selectionAmount, 1 - entering);
    view->selectionAnimation().stop();
    EXPECT_EQ(view->paintState(rowOf("a")).selectionAmount, 0);

    model->setGridView(true);
    // After the change to cards, "a" is opened while "b" was the open clip. The same click would
    // start a fade in the list, so the difference comes from the grid.
    click(centreOf("a"));
    EXPECT_NE(view->selectionAnimation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(view->paintState(rowOf("a")).selectionAmount, 1);
}

// Every age a one-time code can show fits the date column whole, in the
// font this desktop draws it in.
TEST_F(DashboardClipListTest, EveryDateTextFitsTheDateColumn)
{
    const QFontMetricsF metrics(systemFont(12));
    // A lower bound for the column besides the measured texts, so that a font with narrow letters
    // does not shrink it below 96.
    EXPECT_GE(ClipListDelegate::dateColumnWidth(), 96);
    ClipboardItem code = made("428913", 0);
    code.isOneTimeCode = true;
    // The ages stand for the different units a text can use: 30 seconds, 59 minutes, 23 hours, a
    // little over a day, 6 days, 40 days and 250 days. The larger numbers within a unit are chosen
    // because they make longer texts.
    for (double age : {30.0, 59 * 60.0, 23 * 3600.0, 86400 + 4000.0, 6 * 86400.0, 40 * 86400.0, 250 * 86400.0}) {
        code.timestamp = clock.now().addingSeconds(-age);
        const QString text = dateCellText(code, clock.now());
        EXPECT_LE(metrics.horizontalAdvance(text), ClipListDelegate::dateColumnWidth()) << text.toStdString();
    }
}

// A row never lets its cells run into each other: as the list narrows it
// gives up Source, then Size, then the date, and the title keeps its room.
TEST_F(DashboardClipListTest, NarrowRowsDropCellsBeforeTheTitleIsCrushed)
{
    struct Case {
        int width;
        bool wideColumns;
        const char* shown;
    };
    // The wide cases follow the order in which cells go: 980 holds all three, 560 loses the
    // source, 400 the size as well, and 200 the date too. Without wide columns neither source nor
    // size appears, even at 980, and the date goes somewhere between 380 and 300.
    for (const Case& c :
         {Case{980, true, "source size date"}, Case{560, true, "size date"}, Case{400, true, "date"},
          Case{980, false, "date"}, Case{380, false, "date"}, Case{300, false, ""}, Case{200, true, ""}}) {
        const QRect row(0, 0, c.width, 52);
        const ClipListDelegate::RowCells cells = ClipListDelegate::rowCells(row, c.wideColumns);
        QStringList shown;
        for (const auto& [name, cell] :
             {std::pair{"source", cells.source}, std::pair{"size", cells.size}, std::pair{"date", cells.date}}) {
            if (!cell.isEmpty())
                shown << name;
        }
        EXPECT_EQ(shown.join(' '), QString(c.shown)) << c.width;
        // Left to right without overlap, all inside the row.
        QList<QRect> order{cells.tile, cells.title, cells.source, cells.date, cells.size, cells.trailing};
        // Cells that were dropped are empty rectangles whose position says nothing, so they are
        // removed before neighbours are compared. The date stands left of the size on screen,
        // although the size is the first of the two to be dropped.
        order.removeIf([](const QRect& cell) { return cell.isEmpty(); });
        for (qsizetype i = 1; i < order.size(); ++i)
            EXPECT_LT(order[i - 1].right(), order[i].left()) << c.width << " cell " << i;
        // right() of a QRect is its last pixel column, so cells that touch without sharing a
        // column pass the check above.
        EXPECT_GE(order.first().left(), 0);
        EXPECT_LE(order.last().right(), c.width);
        // Holds for the 200 wide row as well, where the title has no other columns left to take
        // room from.
        EXPECT_GT(cells.title.width(), 40) << c.width;
    }
}

// A hidden sensitive card shows its preview blurred past reading: no sharp
// edge of a letter is left.
TEST_F(DashboardClipListTest, AMaskedCardBlursItsPreview)
{
    ClipboardItem secret = made(kSecret, 60);
    secret.isSensitive = true;
    seed({secret});
    ClipListDelegate delegate({*manager, clock});
    const QRect card(0, 0, 300, 190);
    // Draws the card straight through the delegate, without a view, so the two pictures differ in
    // the masked flag alone and in nothing a layout or pointer could add.
    const auto render = [&](bool masked) {
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        ClipPaintState state;
        state.grid = true;
        state.masked = masked;
        delegate.paintClip(painter, card, stored(kSecret), state, nullptr);
        return image;
    };
    // The largest step in grey between neighbours, in the preview's first
    // lines, left of the Show button.
    const auto sharpest = [](const QImage& image) {
        // Sharp letters put dark pixels directly beside light ones, giving a large step on the 0
        // to 255 grey scale, while blurring spreads the same change over many pixels. The area is
        // fixed in card coordinates and must be moved if the preview moves.
        int step = 0;
        for (int y = 62; y < 100; ++y) {
            for (int x = 20; x < 120; ++x)
                step = std::max(step, std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y))));
        }
        return step;
    };
    const QImage plain = render(false);
    const QImage masked = render(true);
    // The plain card acts as the control: it proves that the area contains letters. Without it a
    // blank area would let the masked check pass.
    EXPECT_GT(sharpest(plain), 120) << "the plain card shows its letters";
    EXPECT_LT(sharpest(masked), 60) << "the masked card still shows sharp letters";
}

// An open clip takes width from the list, so the rows give up two columns. The first check is
// needed to show that they were there at this width before the click.
TEST_F(DashboardClipListTest, OpeningAClipDropsTheSourceAndSizeColumns)
{
    seed({made("a", 10), made("b", 20)});
    makeList();
    EXPECT_TRUE(view->paintState(0).wideColumns);
    click(centreOf("a"));
    EXPECT_FALSE(view->paintState(0).wideColumns);
    EXPECT_TRUE(view->paintState(0).selected);
}

// What another program receives from a drag. The ids go along for each clip, but text, file
// addresses and images come from unmasked clips alone, also when a masked clip is dragged together
// with others.
TEST_F(DashboardClipListTest, DragsCarryIdsAndOnlyTheContentOfUnmaskedClips)
{
    seedEveryKind();
    makeList();
    // mimeData() returns a new object that belongs to the caller, hence the unique_ptr; in a real
    // drag QDrag would take it over.
    const auto drag = [&](const QString& content) {
        return std::unique_ptr<QMimeData>(listModel->mimeData({listModel->index(rowOf(content))}));
    };
    std::unique_ptr<QMimeData> secret = drag(kSecret);
    EXPECT_EQ(QString::fromUtf8(secret->data(DashboardClipListModel::kClipIDsMimeType)), uuidText(stored(kSecret).id));
    EXPECT_FALSE(secret->hasText());
    EXPECT_FALSE(secret->hasUrls());
    EXPECT_FALSE(secret->hasImage());
    // Besides hasText(), the raw bytes of the plain text format are searched, because a drop
    // target may read a format without asking whether it is there.
    EXPECT_FALSE(secret->data("text/plain").contains("sk-live"));

    std::unique_ptr<QMimeData> file = drag("/home/ada/Pictures/screenshot.png");
    EXPECT_EQ(file->urls(), QList<QUrl>{QUrl::fromLocalFile("/home/ada/Pictures/screenshot.png")});
    EXPECT_TRUE(drag("Image")->hasImage());

    // A ticked clip drags every ticked clip; the masked one gives its id
    // and nothing else.
    model->selectedItemIDs = {stored("#1877F2").id, stored(kSecret).id};
    // The drag starts on one ticked clip and carries both. The ids are joined by a comma, so two
    // parts mean two clips, while the text consists of the unmasked clip's content and nothing
    // else.
    std::unique_ptr<QMimeData> both = drag("#1877F2");
    EXPECT_EQ(QString::fromUtf8(both->data(DashboardClipListModel::kClipIDsMimeType)).split(',').size(), 2);
    EXPECT_EQ(both->text(), "#1877F2");
}

// Reads the list through the interface a screen reader uses, then operates it through the same
// interface. The masked clip is checked in its own row, in the whole tree of the window and in the
// model's roles, since a text could leak through each of them separately.
TEST_F(DashboardClipListTest, ScreenReadersHearTitleSubtitleAndAgeAndOnlyTheMaskOfAMaskedClip)
{
    seedEveryKind();
    // Short enough that some rows are off screen, and so hidden.
    makeList(QSize(900, 260));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    // There is one child per row of the model, those outside the viewport included, so a row
    // number can serve as the index of its child.
    ASSERT_EQ(list->childCount(), listModel->rowCount());
    QAccessibleInterface* report = list->child(rowOf(stored("Quarterly report draft: revenue up 12% over the last "
                                                            "quarter, costs flat and hiring on track for the second "
                                                            "half\nNotes from the review")
                                                         .content));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->role(), QAccessible::ListItem);
    EXPECT_TRUE(report->text(QAccessible::Name).startsWith("Quarterly report draft"));
    // The description joins the subtitle, here the second line of the clip, and the age with a
    // comma. At 30 seconds the age reads "Just now".
    EXPECT_EQ(report->text(QAccessible::Description), "Notes from the review, Just now");
    // A row scrolled out of view is still in the tree and is reported as invisible instead of
    // being left out.
    EXPECT_TRUE(list->child(listModel->rowCount() - 1)->state().invisible);

    const int secretRow = rowOf(kSecret);
    EXPECT_EQ(list->child(secretRow)->text(QAccessible::Name), QString::fromUtf8(kMaskedText));
    EXPECT_EQ(list->child(secretRow)->text(QAccessible::Description), QString::fromUtf8(kMaskedText));
    // Nowhere in the window's tree, hidden rows included.
    for (const QString& text : accessibleTexts(QAccessible::queryAccessibleInterface(view->window())))
        EXPECT_FALSE(text.contains("sk-live") || text.contains("51HvQ")) << text.toStdString();
    // The model is asked directly as well, because tooltips and other helpers read these roles
    // without passing through the accessible rows.
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::WhatsThisRole),
                     int(DashboardClipListModel::SubtitleRole)})
        EXPECT_FALSE(listModel->data(listModel->index(secretRow), role).toString().contains("sk-live")) << role;

    // Shown through its action, the clip reads as itself.
    QAccessibleActionInterface* secretActions = list->child(secretRow)->actionInterface();
    ASSERT_NE(secretActions, nullptr);
    ASSERT_TRUE(secretActions->actionNames().contains("Show"));
    secretActions->doAction("Show");
    // The action works by adding the id to the revealed clips in the privacy settings. After that
    // the name is the full content, and the action is no longer offered.
    EXPECT_TRUE(privacySettings.revealedClipIDs().contains(stored(kSecret).id));
    EXPECT_EQ(list->child(secretRow)->text(QAccessible::Name), kSecret);
    EXPECT_FALSE(secretActions->actionNames().contains("Show"));

    // The row's controls are its actions: tick, copy, open.
    QAccessibleActionInterface* actions = list->child(0)->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString toggle = QAccessibleActionInterface::toggleAction();
    // The whole list is compared, order included, so a control added to a row needs its place here
    // too. "Show" is absent because this row is not masked.
    EXPECT_EQ(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), toggle, "Copy",
                                                   QAccessibleActionInterface::showMenuAction()}));
    // The name of the toggle action stays the same and its description follows the state: "Select"
    // before the tick and "Deselect" after it.
    EXPECT_EQ(actions->localizedActionDescription(toggle), "Select");
    actions->doAction(toggle);
    EXPECT_EQ(model->selectedItemIDs, QSet<QUuid>{listModel->item(0).id});
    EXPECT_FALSE(model->selectedItemID) << "ticking does not open";
    EXPECT_EQ(actions->localizedActionDescription(toggle), "Deselect");
    actions->doAction("Copy");
    EXPECT_EQ(pasteboard.string().value_or(QString()), listModel->item(0).content);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model->selectedItemID, listModel->item(0).id);
}

// Guards against work that grows with the history. The count of painted rows has to stay within
// what fits on the screen, at the top and at the very end, in both the list and the grid.
TEST_F(DashboardClipListTest, AHundredThousandClipsDrawOnlyAScreenful)
{
    QList<ClipboardItem> items;
    items.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        items.append(made(QStringLiteral("clip %1").arg(i), i * 30.0));
    seed(items);
    for (bool grid : {false, true}) {
        model->setGridView(grid);
        makeList(QSize(1000, 700));
        EXPECT_EQ(listModel->rowCount(), 100000);
        // repaint() draws at once instead of queueing an update, so the count read in the next
        // line belongs to this drawing.
        view->viewport()->repaint();
        EXPECT_GT(view->paintedRows(), 0);
        // The limits, 14 rows or 5 times 4 cards, go with the 1000 by 700 view made above and have
        // to change if that size does.
        EXPECT_LE(view->paintedRows(), grid ? 5 * 4 : 14);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        view->viewport()->repaint();
        EXPECT_LE(view->paintedRows(), grid ? 5 * 4 : 14);
        // Goes from the last row to its rectangle and back through the hit test, which shows that
        // the two calculations still agree at the far end of a very tall list.
        EXPECT_EQ(view->indexAt(view->itemRect(99999).center()).row(), 99999);
        // The next round of makeList() replaces the list model, so the view using the present one
        // has to go first.
        view.reset();
    }
}

// Each key of a search makes a new list: what the screen then shows is the
// new list drawn whole, though only the rows and headers that changed are
// drawn again.
TEST_F(DashboardClipListTest, ANewListDrawsAgainOnlyWhatChanged)
{
    QList<ClipboardItem> items;
    for (int i = 0; i < 20; ++i) {
        // Numbers 0 to 4 are "shared top", and of the other fifteen the eight odd ones are "shared
        // rest" and the seven even ones "other". So "shared" finds 13 clips, "shared top" 5,
        // "other" 7, and "other 1" the five from 10 to 18.
        const QString content = i < 5        ? QStringLiteral("shared top %1").arg(i)
                                : i % 2 == 1 ? QStringLiteral("shared rest %1").arg(i)
                                             : QStringLiteral("other %1").arg(i);
        items.append(made(content, 60.0 * (i + 1)));
    }
    seed(items);
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid" : "list");
        model->setGridView(grid);
        // Small enough that every list of the steps scrolls: the scroll
        // bar staying, the rows keep their width.
        makeList(QSize(900, 250));
        view->hide();
        // The comparison below reads pixels from the screen, so here the view must really be
        // shown. The attribute is changed while the view is hidden and takes effect with the next
        // show().
        view->setAttribute(Qt::WA_DontShowOnScreen, false);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // From "shared" to "shared top" to no query the five newest clips stay on top, so their
        // rows can be kept. Going to "other" replaces them, and clearing "other 1" brings them
        // back as rows that were not on screen, so they count as changed.
        const struct {
            const char* query;
            // The rows on top that show the same clips as before.
            bool keepsTopRows;
        } steps[] = {
            {"shared", true},   {"shared top", true}, {"", true},       {"other", false},
            {"other 1", false}, {"", false},          {"shared", true},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.query);
            model->setQuery(SearchQuery{QString::fromUtf8(step.query), {}});
            QCoreApplication::processEvents();
            // Read before grab(), which paints the whole view and would replace the count of the
            // partial drawing with its own.
            const int painted = view->paintedRows();
            // The first image is what the partial drawing left on the screen, the second is the
            // view painted anew. A row that should have been drawn again and was not shows up as a
            // difference between them.
            const QImage onScreen = view->screen()->grabWindow(view->winId()).toImage();
            const QImage whole = view->grab().toImage();
            ASSERT_EQ(onScreen.size(), whole.size());
            // Both are brought to one format without alpha, so that a difference in storage is not
            // taken for a difference in the picture.
            EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32), whole.convertToFormat(QImage::Format_RGB32));
            // The section's header shows a new count: the row under it is
            // drawn again with it, the others stay.
            if (step.keepsTopRows && !grid) {
                EXPECT_LE(painted, 1);
            }
        }
        view.reset();
    }
}

// The window gives rows, cards and trashed clips the one clip menu for
// their place.
TEST_F(DashboardClipListTest, TheWindowsRowsOpenTheClipMenuOfTheirPlace)
{
    seed({made("a", 10), made("b", 20)});
    // One clip stays and one goes to the Trash, so each place has exactly one clip and row 0 is
    // the right row in both.
    manager->deleteItem(stored("b").id);
    RecordingOpener opener;
    MainDashboardView::Services services{*manager, preferences, clock, scheduler};
    services.privacy = &privacySettings;
    services.clipActions.pasteboard = &pasteboard;
    services.clipActions.opener = &opener;
    // The window has its own dashboard model, reached through window.model(). The fixture's model
    // and view play no part in this test.
    MainDashboardView window(services);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1200, 760);
    window.show();
    // The menu a right click on the first row opens.
    const auto openMenu = [&]() -> QMenu* {
        window.refresh();
        DashboardClipListView* list = window.clipList();
        // The menu from the call before is deleted first, so the one found at the end is the new
        // one. Just direct children are searched, which leaves out submenus. A pointer returned
        // earlier is invalid after the next call.
        for (QMenu* old : list->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            delete old;
        const QPoint at = list->itemRect(0).center();
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &right);
        return list->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    };
    const auto titles = [](QMenu* menu) {
        QStringList list;
        // Takes a null menu as an empty list, so a menu that did not open makes the following
        // checks on its titles fail or find nothing instead of crashing.
        for (QAction* action : menu ? menu->actions() : QList<QAction*>())
            list << action->text();
        return list;
    };
    const QStringList row = titles(openMenu());
    EXPECT_TRUE(row.contains("Copy to Clipboard"));
    EXPECT_FALSE(row.contains("Delete Forever"));
    window.model().selectCategory(DashboardCategory::trash);
    QMenu* trash = openMenu();
    EXPECT_TRUE(titles(trash).contains("Restore Clip"));
    EXPECT_FALSE(titles(trash).contains("Copy to Clipboard"));
    // "Delete Forever" asks first.
    for (QAction* action : trash->actions()) {
        if (action->text() == "Delete Forever")
            action->trigger();
    }
    // Triggering the entry leaves a request in the model that waits for confirmation, and the clip
    // is still in the store.
    EXPECT_TRUE(window.model().pendingDestruction);
    EXPECT_TRUE(exists("b"));
}

// ---- Pictures

class DashboardClipListGalleryTest : public DashboardClipListTest {
protected:
    // Saves the widget as a PNG in the gallery folder and returns its path. Queued events run
    // first so that pending layouts are in the picture, and a file that cannot be written fails
    // the test without ending it.
    QString picture(const QString& name, QWidget* widget)
    {
        QDir().mkpath(PINDRA_GALLERY_DIR);
        const QString path = QStringLiteral(PINDRA_GALLERY_DIR "/") + name + ".png";
        QCoreApplication::processEvents();
        EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
        return path;
    }
    // The list on a canvas of the appearance.
    void shoot(const QString& name, const QString& appearance, QSize size, const std::function<void()>& prepare = {})
    {
        // A new view for each picture, so no hover, fade or scroll position is carried over from
        // the one before. The model is shared, though, and keeps its selection and mode.
        makeList(size);
        setWidgetAppearance(*view, appearance);
        view->viewport()->setAutoFillBackground(true);
        QPalette palette = view->viewport()->palette();
        // Shown alone, the view has no window behind it, so its viewport is filled with a canvas
        // colour that suits the appearance; light text would otherwise stand on a light ground.
        palette.setColor(QPalette::Base, appearance == darkAppearanceName ? QColor(24, 24, 27) : Qt::white);
        view->viewport()->setPalette(palette);
        // Runs after the view exists, because the callers ask it for row positions and move the
        // pointer over it.
        if (prepare)
            prepare();
        // Hover and selection fades come to rest.
        view->hoverAnimation().stop();
        // The refresh takes up a selection that prepare() assigned straight to the model, and this
        // can start a selection fade. That is why the selection fade is stopped after the refresh
        // and not together with the hover fade before it.
        view->refresh();
        view->selectionAnimation().stop();
        picture(name + "-" + appearance, view.get());
        view.reset();
    }
};

// Makes the pictures of the list alone, in both appearances, with the same clips. Apart from a
// failed save nothing is asserted; the pictures are there to be looked at.
TEST_F(DashboardClipListGalleryTest, ListAndGridOfEveryKind)
{
    seedEveryKind();
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        model->setGridView(false);
        shoot("cliplist-list", appearance, QSize(1000, 720));
        // The pointer visits the row before its button, as the place of the button is taken from
        // the row's state under the pointer. Ticks on two other rows bring out the look of a
        // multi-selection in the same picture.
        shoot("cliplist-list-hover-and-ticked", appearance, QSize(1000, 360), [&] {
            model->selectedItemIDs = {stored("#1877F2").id, stored("ada@example.com").id};
            hover(centreOf("https://www.example.com/blog/2026/clipboard-tips"));
            hover(partOf("https://www.example.com/blog/2026/clipboard-tips", ClipListPart::hoverButton));
        });
        shoot("cliplist-list-detail-open", appearance, QSize(640, 480),
              [&] { model->selectedItemID = stored("#1877F2").id; });
        // The selection lives in the model and outlasts the view, so it is cleared before the grid
        // pictures.
        model->selectedItemIDs.clear();
        model->selectedItemID.reset();
        model->setGridView(true);
        shoot("cliplist-grid", appearance, QSize(1000, 900));
        shoot("cliplist-grid-hover-and-selected", appearance, QSize(760, 520), [&] {
            model->selectedItemID = stored("#1877F2").id;
            hover(centreOf("Image"));
        });
        model->selectedItemID.reset();
        model->setGridView(false);
    }
    manager->deleteItems({stored("#1877F2").id});
    model->selectCategory(DashboardCategory::trash);
    shoot("cliplist-trash-hover", lightAppearanceName, QSize(1000, 200), [&] { hover(centreOf("#1877F2")); });
}

// Takes the complete window through its states in one go per theme, so each picture starts from
// what the one before left behind. Along the way it checks the contrast of small texts, the empty
// state and the locked board.
TEST_F(DashboardClipListGalleryTest, TheWindowsListAreaInEveryState)
{
    seedEveryKind();
    ClipboardCollection vault;
    vault.name = "Vault";
    vault.colorHex = "EF4444";
    vault.isLocked = true;
    ClipboardCollection empty;
    empty.name = "Receipts";
    manager->setCollections({vault, empty});
    for (const QString theme : {"light", "dark"}) {
        // The theme and the list mode are written before the window is built, so that it starts
        // with them in its first picture.
        preferences.setValue("themeMode", theme);
        preferences.setValue("isGridView", false);
        MainDashboardView::Services services{*manager, preferences, clock, scheduler};
        services.privacy = &privacySettings;
        auto window = std::make_unique<MainDashboardView>(services);
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(1366, 768);
        window->show();
        // Brings the window to rest. Handling one event can queue another, so the queue is run
        // several times; the refresh then takes up fields that were assigned without a signal, and
        // a last run draws the result.
        const auto settle = [&] {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            window->refresh();
            QCoreApplication::processEvents();
        };
        settle();
        picture("cliplist-window-list-" + theme, window.get());
        {
            // Small texts reach 4.5:1 as drawn: the group label, the count of
            // the selected row and the search field's key cap.
            const QImage drawn = window->grab().toImage();
            // The grabbed image is measured in device pixels and the widgets in logical ones. At a
            // scale of 2, a label at (10, 20) of size 60 by 12 is found in the image at (20, 40)
            // with size 120 by 24.
            const qreal scale = drawn.devicePixelRatio();
            const auto measured = [&](QWidget* widget) {
                const QRect area(widget->mapTo(window.get(), QPoint()), widget->size());
                return renderedContrast(
                    drawn, QRect((QPointF(area.topLeft()) * scale).toPoint(), (QSizeF(area.size()) * scale).toSize()));
            };
            // Counts the texts that were measured. If the searches for visible widgets found
            // nothing, the checks in the loops would not run at all, and the count makes that a
            // failure.
            int seen = 0;
            for (DSGroupLabel* label : window->findChildren<DSGroupLabel*>()) {
                if (label->isVisible()) {
                    EXPECT_GE(measured(label), 4.5) << theme.toStdString() << " group label";
                    ++seen;
                }
            }
            for (DSNavRow* row : window->findChildren<DSNavRow*>()) {
                if (row->isVisible() && row->fields().isSelected && row->fields().count) {
                    // The count alone, at the row's trailing end.
                    QWidget count(row);
                    // A helper widget that is never shown and lends its geometry alone: the last
                    // 40 pixels of the row. The image was grabbed before it was made, so it cannot
                    // appear in it.
                    count.setGeometry(row->width() - 40, 0, 40, row->height());
                    EXPECT_GE(measured(&count), 4.5) << theme.toStdString() << " selected row's count";
                    ++seen;
                }
            }
            for (DSKeycap* cap : window->findChildren<DSKeycap*>()) {
                if (cap->isVisible()) {
                    EXPECT_GE(measured(cap), 4.5) << theme.toStdString() << " key cap";
                    ++seen;
                }
            }
            EXPECT_GE(seen, 3);
        }
        // Three clips taken by keyboard: Down, then Shift+Down twice; the
        // sort menu holds the keyboard's ring.
        if (auto* list = window->findChild<DashboardClipListView*>()) {
            list->setFocus();
            // The first Down has no modifier and sets the anchor on row 0; the two with Shift then
            // extend the selection to three rows.
            for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier, Qt::ShiftModifier})
                QTest::keyClick(list, Qt::Key_Down, modifiers);
        }
        for (ToolbarMenuButton* menu : window->findChildren<ToolbarMenuButton*>()) {
            // The sort menu is recognised by its symbol, as the toolbar has other buttons of the
            // same type.
            if (menu->content().symbol == "arrow.up.arrow.down") {
                QApplication::setActiveWindow(window.get());
                // A widget has the focus only in an active window, so the window is made active
                // first. The Tab reason tells the button that the focus came from the keyboard,
                // which is what calls for the ring.
                menu->setFocus(Qt::TabFocusReason);
            }
        }
        settle();
        picture("cliplist-window-keyboard-selection-" + theme, window.get());
        window->model().selectedItemIDs.clear();
        window->model().selectedItemID.reset();
        window->model().setGridView(true);
        settle();
        picture("cliplist-window-grid-" + theme, window.get());
        window->model().selectedItemID = stored("Image").id;
        settle();
        picture("cliplist-window-grid-detail-" + theme, window.get());
        window->model().setGridView(false);
        // The smallest window, with a clip open beside the list.
        window->resize(window->minimumSize());
        settle();
        picture("cliplist-window-narrowest-detail-" + theme, window.get());
        // Back to the normal size and without an open clip, so that the empty states below are not
        // pictured in the narrow layout.
        window->resize(1366, 768);
        window->model().selectedItemID.reset();

        // None of the seeded clips contains this word, so the list is empty because of the search
        // and not for lack of clips.
        window->model().setQuery(SearchQuery{"zebra", {}});
        settle();
        // Looks inside the page that is current in the stack, since an empty state on a page
        // behind it would not be what the user sees.
        EXPECT_EQ(window->findChild<QStackedWidget*>()->currentWidget()->findChild<DSEmptyState*>() != nullptr, true);
        picture("cliplist-empty-no-matches-" + theme, window.get());
        // The search is cleared before the Trash is opened; otherwise the picture would show a
        // search without matches instead of an empty Trash.
        window->model().setQuery(SearchQuery{});
        window->model().selectCategory(DashboardCategory::trash);
        settle();
        picture("cliplist-empty-trash-" + theme, window.get());
        window->model().showBoard(empty);
        settle();
        picture("cliplist-empty-board-" + theme, window.get());
        window->model().showBoard(vault);
        settle();
        EXPECT_TRUE(window->lockedBoardScreen()->isVisible());
        picture("cliplist-locked-board-" + theme, window.get());
        // The window is destroyed and its remaining events are run before the next theme is
        // written to the preferences, so the old window does not react to it.
        window.reset();
        QCoreApplication::processEvents();
    }
}

} // namespace

// The same list read again keeps its sections while the day is the same,
// and is put into sections afresh on the next day.
TEST_F(DashboardClipListTest, SameListKeepsItsSectionsUntilTheDayChanges)
{
    seed({made(QStringLiteral("fresh"), 60)});
    makeList();
    auto titles = [&] {
        QStringList found;
        for (const ClipSection& section : listModel->sections())
            found << section.title;
        return found;
    };
    const QStringList today = titles();
    listModel->reload();
    EXPECT_EQ(titles(), today);
    // Two days pass with no change to any clip, so the list itself is the same and a different
    // title can come from the date alone.
    clock.advance(2 * 86400);
    listModel->reload();
    EXPECT_NE(titles(), today);
    // The clip is still listed, so the titles differ because it moved to another section and not
    // because the list became empty.
    EXPECT_EQ(listModel->rowCount(), 1);
}

// Rows keep the lines they cut to fit from one paint to the next. After
// each change of what a row shows or of its room, the rows drawn with the
// kept lines are the rows drawn with every line made afresh.
TEST_F(DashboardClipListTest, RowsDrawnWithKeptLinesEqualRowsDrawnAfresh)
{
    const QString longText = QStringLiteral("Release notes for the cluster migration: ").repeated(12);
    seedEveryKind();
    // Besides a title far too long for its row, there are an emoji, right-to-left text and
    // Japanese, which need other fonts or another direction and so are cut and shaped differently
    // from plain Latin text.
    QList<ClipboardItem> more{made(longText, 20), made(QStringLiteral("emoji 🎉 party at the deploy"), 25),
                              made(QStringLiteral("مرحبا بالعالم، نسخة جديدة"), 35),
                              made(QStringLiteral("日本語のテキスト"), 45)};
    for (ClipboardItem& item : more)
        item.sourceAppName = QStringLiteral("Terminal");
    // The stored clips are read back and seeded together with the new ones, so they keep the ids
    // and file names that their pictures were saved under.
    QList<ClipboardItem> items = manager->items();
    items << more;
    seed(items);
    makeList(QSize(1000, 640));
    // Drawn once the fades and the scroll to a selected clip have ended.
    const auto drawn = [&] {
        QCoreApplication::processEvents();
        const auto running = [&] {
            return view->selectionAnimation().state() == QAbstractAnimation::Running
                   || view->hoverAnimation().state() == QAbstractAnimation::Running
                   || view->scrollAnimation().state() == QAbstractAnimation::Running;
        };
        // Waits at most 100 times 20 milliseconds, about two seconds. A fade or scroll that does
        // not end then fails the check below instead of blocking the run.
        for (int i = 0; i < 100 && running(); ++i)
            QTest::qWait(20);
        EXPECT_FALSE(running());
        return viewport()->grab().toImage();
    };
    // The steps follow on from each other, and an edit finds its clip by the content that the step
    // before gave it, so they cannot be reordered freely. Adding "tail" changes a title where it
    // cannot be seen, and adding "Draft: " shifts everything that can.
    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"as first drawn", [] {}},
        {"a title edited",
         [&] {
             manager->updateContent(QStringLiteral("emoji 🎉 party moved"), stored("emoji 🎉 party at the deploy").id);
         }},
        {"a long title edited past what shows",
         [&] { manager->updateContent(longText + QStringLiteral("tail"), stored(longText).id); }},
        {"a long title edited where it shows",
         [&] {
             manager->updateContent(QStringLiteral("Draft: ") + longText + QStringLiteral("tail"),
                                    stored(longText + QStringLiteral("tail")).id);
         }},
        {"a clip pinned", [&] { manager->togglePin(stored("ada@example.com").id); }},
        {"a narrower list", [&] { view->resize(760, 640); }},
        {"a clip opened, so no Source and Size", [&] { model->selectItem(stored("ada@example.com")); }},
        {"a wider list", [&] { view->resize(1180, 640); }},
        {"sensitive clips shown", [&] { privacySettings.setHideSensitiveClips(false); }},
        {"sensitive clips hidden again", [&] { privacySettings.setHideSensitiveClips(true); }},
        {"an hour later",
         [&] {
             clock.advance(3600);
             Q_EMIT model->changed();
         }},
        {"a search",
         [&] {
             model->setQuery({QStringLiteral("deploy"), {}});
         }},
        {"the search cleared", [&] { model->setQuery({}); }},
        {"dark", [&] { setWidgetAppearance(*view, darkAppearanceName); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Takes the list still being made on the worker, so that both pictures of a step show the
        // same rows.
        model->finishBackgroundWork();
        const QImage kept = drawn();
        // Empties what was kept, so the second picture is made from fresh lines. That drawing
        // fills the store again, and the next step therefore begins with lines kept from before
        // its change, which is just the situation where an outdated line would show.
        ClipListDelegate::forgetFittedLines();
        viewport()->update();
        EXPECT_TRUE(drawn() == kept);
    }
}

// A kept line is the line made afresh for any text, font, width and cut,
// asked for in any order.
TEST(ClipListDelegateLines, KeptLinesAreTheLinesMadeAfresh)
{
    const QString longText = QStringLiteral("word ").repeated(400);
    QFont spaced = systemFont(13, QFont::DemiBold);
    // The same family, size and weight as another font in the list, with letter spacing as the
    // sole difference. Lines kept without regard to the spacing would be mixed up between the two.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    const QList<QFont> fonts{systemFont(13, QFont::Medium), systemFont(13, QFont::DemiBold), systemFont(11), spaced};
    // Chosen to be easily confused or badly cut: two long texts that differ in their last letter
    // alone, one that already ends in an ellipsis, right-to-left text, and 90 emoji of two UTF-16
    // units each, which a cut must not split.
    const QStringList texts{QStringLiteral("Quarterly report"),
                            QStringLiteral("emoji 🎉 at the end 🎉"),
                            longText,
                            longText + QStringLiteral("x"),
                            longText.left(80) + QChar(0x2026),
                            QStringLiteral("مرحبا بالعالم"),
                            QStringLiteral("\U0001F600").repeated(90)};
    // The kept lines are static and shared by all delegates of the process, so those left by
    // earlier tests are dropped first.
    ClipListDelegate::forgetFittedLines();
    // The first round fills the store and the second asks for the same lines again, after the many
    // others asked for in between.
    for (int round = 0; round < 2; ++round) {
        for (const QString& text : texts) {
            for (const QFont& font : fonts) {
                // From no room at all to 2000, where the short texts fit whole, with a fractional
                // width between.
                for (qreal width : {0.0, 12.0, 60.5, 240.0, 2000.0}) {
                    for (Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideNone, Qt::ElideMiddle}) {
                        SCOPED_TRACE(QStringLiteral("round %1, %2 in %3 at %4, cut %5")
                                         .arg(round)
                                         .arg(text.left(20), font.key())
                                         .arg(width)
                                         .arg(int(mode))
                                         .toStdString());
                        // Made without using the kept lines, so it is the reference for the three
                        // checks that follow.
                        const FittedLine fresh = ClipListDelegate::freshFittedLine(text, font, width, mode);
                        // The text alone first, then measured, as rows ask.
                        if (round == 0) {
                            EXPECT_EQ(ClipListDelegate::fittedText(text, font, width, mode), fresh.text);
                        }
                        // In the first round the text has been asked for without its width, so
                        // here the kept entry has to be completed with the measurement. An entry
                        // that stayed half filled would differ from the fresh line.
                        EXPECT_EQ(ClipListDelegate::fittedLine(text, font, width, mode), fresh);
                        EXPECT_EQ(ClipListDelegate::fittedText(text, font, width, mode), fresh.text);
                    }
                }
            }
        }
    }
}

// A line shaped once and drawn from what was kept paints the same pixels as
// QPainter::drawText with the line made afresh, at any place and alignment,
// drawn the first time, the second (when it is kept shaped) and after.
TEST(ClipListDelegateLines, KeptShapedLinesPaintAsDrawTextDoes)
{
    QFont spaced = systemFont(13, QFont::DemiBold);
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    const QList<QFont> fonts{systemFont(13, QFont::Medium), systemFont(11), spaced};
    // Texts where shaping is more than placing letters in a row: emoji and characters from other
    // fonts, both directions in one line, a combining accent, a tab and a line break, and one that
    // is too long for every rectangle.
    const QStringList texts{QStringLiteral("Quarterly report, deploy cluster"),
                            QStringLiteral("emoji 🎉 in the middle 🎉 and after"),
                            QStringLiteral("مرحبا بالعالم and some English"),
                            QStringLiteral("שלום עולם"),
                            QString::fromUtf8("e\xcc\x81 combining, \xe6\xbc\xa2\xe5\xad\x97 fallback"),
                            QStringLiteral("a\ttab and\na line break"),
                            QStringLiteral("word ").repeated(80)};
    const QList<Qt::Alignment> alignments{Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                          Qt::AlignHCenter | Qt::AlignVCenter};
    ClipListDelegate::forgetFittedLines();
    for (const QString& text : texts) {
        for (const QFont& font : fonts) {
            // The second rectangle has fractional positions, so rounding to whole pixels would
            // show as a difference, and the third is so narrow that most texts do not fit.
            for (const QRectF& rect : {QRectF(4, 3, 300, 18), QRectF(10.5, 20.25, 120.75, 15), QRectF(0, 0, 40, 14)}) {
                for (const Qt::Alignment alignment : alignments) {
                    for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideNone}) {
                        SCOPED_TRACE(QStringLiteral("%1 in %2 at %3,%4 %5, aligned %6, cut %7")
                                         .arg(text.left(20), font.key())
                                         .arg(rect.x())
                                         .arg(rect.y())
                                         .arg(rect.width())
                                         .arg(int(alignment))
                                         .arg(int(mode))
                                         .toStdString());
                        auto canvas = [] {
                            QImage image(360, 48, QImage::Format_ARGB32_Premultiplied);
                            image.fill(Qt::white);
                            return image;
                        };
                        QImage expected = canvas();
                        {
                            // Draws the reference by hand. The painter lives in its own block, so
                            // it has finished with the image before the comparison.
                            QPainter painter(&expected);
                            const FittedLine line = ClipListDelegate::freshFittedLine(text, font, rect.width(), mode);
                            const QFontMetricsF metrics(font);
                            qreal x = rect.left();
                            if (alignment & Qt::AlignRight)
                                x = rect.right() - line.advance;
                            else if (alignment & Qt::AlignHCenter)
                                x = rect.center().x() - line.advance / 2;
                            painter.setFont(font);
                            painter.setPen(Qt::black);
                            // A line that is not cut can be wider than its rectangle, so the
                            // overflow is clipped to match what drawFittedLine() shows.
                            if (mode == Qt::ElideNone)
                                painter.setClipRect(rect, Qt::IntersectClip);
                            // drawText() takes the baseline, so it is placed to centre the ascent
                            // and descent together. In the first rectangle the middle is at 12;
                            // with an ascent of 12 and a descent of 4 the baseline is at 12 + 4 =
                            // 16, and the text spans 4 to 20.
                            painter.drawText(QPointF(x, rect.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                                             line.text);
                        }
                        for (int draw = 0; draw < 3; ++draw) {
                            // A new canvas for each draw, because drawing over the previous one
                            // would darken the smoothed edges and spoil the comparison.
                            QImage kept = canvas();
                            QPainter painter(&kept);
                            ClipListDelegate::drawFittedLine(painter, rect, text, font, Qt::black, alignment, mode);
                            painter.end();
                            // Equality is exact, pixel for pixel, so a shift by a fraction of a
                            // pixel fails too. The number of the draw tells whether the line was
                            // wrong from the start or only once it was kept.
                            EXPECT_TRUE(kept == expected) << "draw " << draw;
                        }
                    }
                }
            }
        }
    }
}
