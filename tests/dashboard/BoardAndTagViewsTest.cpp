// The detail pane's Board block and Tags section offscreen: they follow the
// store, their controls act on the clip, screen readers hear every control,
// and their pictures (light and dark) go to build/gallery.

#include "DashboardFixture.h"

#include "../ui/Gallery.h"
#include "dashboard/views/detail/boards/ClipBoardBlock.h"
#include "dashboard/views/detail/boards/ClipTagsSection.h"
#include "dashboard/views/detail/boards/TagEditorModel.h"
#include "support/Transitions.h"
#include "ui/AccessibleRole.h"
#include "ui/DSButtons.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace pindra::test {
namespace {

// Drives the detail pane's board and tag widgets over a fixture store and checks both directions:
// a change made through the manager must reach a widget that is already built, and a click or key
// on the widget must reach the stored clip. SetUp gives each test the same clips and boards; tests
// then build a block or section for one clip and read the result back through clip(), the model
// and accessibleText. Several tests flush DeferredDelete events after a click, before they look at
// which widgets are left. The picture test is one long sequence, where each step starts from the
// store as the earlier steps left it.
ClipTag tag(const QString& name, const QString& colorHex)
{
    return ClipTag{QUuid::createUuid(), name, colorHex};
}

// Asks Qt's accessibility layer and not the widget itself, so a test reads what a screen reader
// would be given. An object without an interface yields an empty string, so a comparison with
// expected text fails and no null pointer is followed.
QString accessibleText(QObject* object, QAccessible::Text kind = QAccessible::Name)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(kind) : QString();
}

// The detail pane's fill behind the pictures.
const Color kPaneFill(Color::rgb(249, 250, 251), Color::rgb(20, 20, 22));
// Shared by the pictures and by the test of the sliding chips. That test needs two short chips to
// fit side by side at this width.
constexpr int kPaneWidth = 300;

// Adds to the shared fixture one clip with no tags and no board, a second clip that only supplies
// known tags, and two boards with different kinds of icon.
class BoardAndTagViewsTest : public DashboardFixture {
protected:
    // A member, so SetUp and the test body use the same id; tests compare the clip's collectionID
    // with it.
    ClipboardCollection work = [] {
        ClipboardCollection made;
        made.name = QStringLiteral("Work");
        made.icon = QStringLiteral("folder.fill");
        made.colorHex = QStringLiteral("10B981");
        return made;
    }();

    void SetUp() override
    {
        ClipboardItem item = made(QStringLiteral("clip"), 10);
        ClipboardItem other = made(QStringLiteral("other"), 20);
        // The tags sit on the other clip, so the popover has two known tags to offer while the
        // clip under test starts with none.
        other.tags = {tag(QStringLiteral("Invoices"), QStringLiteral("F59E0B")),
                      tag(QStringLiteral("Personal"), QStringLiteral("8B5CF6"))};
        seed({item, other});
        ClipboardCollection food;
        // Too long for the picker at the pane's width, which the long-name picture needs. The
        // emoji icon is the kind that menus write in front of the name.
        food.name = QStringLiteral("Recipes and a very long board name that will not fit");
        food.icon = QStringLiteral("🍕");
        food.colorHex = QStringLiteral("EF4444");
        manager->setCollections({work, food});
    }
    // Looks the clip up again on each call, so an assertion after a click reads the store as it is
    // then.
    const ClipboardItem& clip() const { return stored(QStringLiteral("clip")); }

    // A widget as the detail pane holds it: its width, on the pane's fill.
    QStringList picture(const QString& name, const std::function<QWidget*()>& make,
                        const std::function<void(QWidget*)>& prepare = {})
    {
        QStringList paths;
        // The widget is made anew for each appearance, so a store change inside `make` is repeated
        // for the dark picture and must then lead to the same state.
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            paths << gallery::render(
                name, appearance,
                [&] {
                    QWidget* widget = make();
                    // Only the width is fixed: long names and rows of chips meet the pane's limit,
                    // while the height stays free to follow the content.
                    widget->setFixedWidth(kPaneWidth);
                    return widget;
                },
                {}, prepare, kPaneFill, gallery::Settle::byPrepare);
        }
        return paths;
    }
};

TEST_F(BoardAndTagViewsTest, ThePickerFollowsTheStoreAndScreenReadersHearTheBoard)
{
    ClipBoardBlock block(*model, clip().id);
    EXPECT_EQ(accessibleText(block.picker()), QStringLiteral("Board: No board"));
    // The block already exists here, so the new label can only come from the block following the
    // store.
    manager->setCollection(work.id, clip().id);
    EXPECT_EQ(block.picker()->label().text, QStringLiteral("Work"));
    EXPECT_EQ(accessibleText(block.picker()), QStringLiteral("Board: Work"));
    // The board is renamed: the label follows the boards too.
    ClipboardCollection renamed = work;
    // The copy keeps the id of `work`, so the update changes the stored board and the clip's
    // assignment still points to it.
    renamed.name = QStringLiteral("Office");
    manager->updateCollection(renamed);
    EXPECT_EQ(accessibleText(block.picker()), QStringLiteral("Board: Office"));
    EXPECT_EQ(accessibleText(block.newBoardButton()), QStringLiteral("New Board"));
    EXPECT_EQ(block.newBoardButton()->toolTip(), QStringLiteral("New Board"));
}

TEST_F(BoardAndTagViewsTest, ThePickersMenuAssignsAndItsNewBoardButtonOpensTheEditor)
{
    ClipBoardBlock block(*model, clip().id);
    // Made without a parent, so the unique_ptr is the sole owner. The actions can be read and
    // triggered without showing the menu.
    std::unique_ptr<QMenu> menu(block.makePickerMenu());
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
    EXPECT_EQ(titles, QStringList({"None (Unassigned)", "---", "Work",
                                   "🍕 Recipes and a very long board name that will not fit"}));
    // Index 2 is "Work": index 0 is the unassigned item and index 1 the separator.
    menu->actions()[2]->trigger();
    EXPECT_EQ(clip().collectionID, work.id);
    EXPECT_EQ(block.picker()->label().text, QStringLiteral("Work"));

    // The button fills the model's draft and nothing more. No board exists yet, so the clip must
    // stay on "Work".
    QTest::mouseClick(block.newBoardButton(), Qt::LeftButton);
    ASSERT_TRUE(model->boardDraft.has_value());
    EXPECT_TRUE(model->boardDraft->isNew);
    EXPECT_EQ(clip().collectionID, work.id);
}

TEST_F(BoardAndTagViewsTest, TagsShowAsChipsWhoseCloseButtonRemovesThem)
{
    ClipTagsSection section(*model, clip().id);
    section.show();
    EXPECT_TRUE(section.chips().isEmpty());
    manager->addTag(QStringLiteral("Urgent"), QStringLiteral("EF4444"), clip().id);
    // Carries out pending deleteLater calls, so the chip fetched next is not a widget about to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(section.chips().size(), 1);
    // Not used after the click below, because removing the tag may delete the chip; the test asks
    // the section again.
    TagChip* chip = section.chips().first();
    EXPECT_EQ(accessibleText(chip), QStringLiteral("Urgent"));
    EXPECT_EQ(accessibleText(chip->removeButton()), QStringLiteral("Close"));
    // The button's name says only "Close", so the description has to tell which tag it removes.
    EXPECT_EQ(accessibleText(chip->removeButton(), QAccessible::Description),
              QStringLiteral("Remove the tag “Urgent”"));
    QTest::mouseClick(chip->removeButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clip().tags.isEmpty());
    EXPECT_TRUE(section.chips().isEmpty());
}

TEST_F(BoardAndTagViewsTest, AfterARemovalTheOtherChipsSlideToTheirNewPlaces)
{
    manager->addTag(QStringLiteral("First"), QStringLiteral("EF4444"), clip().id);
    manager->addTag(QStringLiteral("Second"), QStringLiteral("10B981"), clip().id);
    ClipTagsSection section(*model, clip().id);
    section.resize(kPaneWidth, 80);
    section.show();
    // Positions mean something only once the section has its size, is shown and has laid out its
    // chips, so the events are processed before any are read.
    QCoreApplication::processEvents();
    ASSERT_EQ(section.chips().size(), 2);
    const QPoint secondWas = section.chips()[1]->pos();
    // Proves that both chips share a row. Had the second wrapped to x = 0, the last check would
    // hold without any sideways movement.
    ASSERT_GT(secondWas.x(), 0);

    QTest::mouseClick(section.chips()[0]->removeButton(), Qt::LeftButton);
    // There is no flush of deferred deletions here: chips() has to leave out the removed chip at
    // once.
    ASSERT_EQ(section.chips().size(), 1);
    // It starts where it stood and ends where the first one was.
    EXPECT_EQ(section.chips()[0]->pos(), secondWas);
    // Until this call the remaining chip reports its old place; afterwards it must stand at x = 0.
    finishTransitions(&section);
    EXPECT_EQ(section.chips()[0]->pos().x(), 0);
}

TEST_F(BoardAndTagViewsTest, ThePopoverAddsATypedOrAnOfferedTagAndClosesOnEscape)
{
    ClipTagsSection section(*model, clip().id);
    section.show();
    QTest::mouseClick(section.addTagButton(), Qt::LeftButton);
    ASSERT_NE(section.popoverContent(), nullptr);
    EXPECT_TRUE(model->showAddTagPopover);
    AddTagPopoverContent* content = section.popoverContent();
    // "Invoices" and "Personal" from the other clip; the clip has no tags of its own that would
    // take any away.
    EXPECT_EQ(content->offeredChips().size(), 2);
    // "Add" waits for a name; the first swatch is chosen and says so.
    EXPECT_FALSE(content->addButton()->isEnabled());
    // Stops the test before the indexes 0 and 5 used below could run past the list.
    ASSERT_EQ(content->swatches().size(), 8);
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(content->swatches()[0]);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Blue"));
    EXPECT_TRUE(first->state().checked);

    QTest::mouseClick(content->swatches()[5], Qt::LeftButton);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(content->swatches()[5])->state().checked);
    // Reads the interface obtained before the click, so its state must be live: choosing one
    // swatch clears the one before.
    EXPECT_FALSE(first->state().checked);
    // The spaces around the name must not reach the store: "  Urgent " is saved as "Urgent".
    QTest::keyClicks(content->nameField(), QStringLiteral("  Urgent "));
    EXPECT_TRUE(content->addButton()->isEnabled());
    // Return adds nothing: only the button does.
    QTest::keyClick(content->nameField(), Qt::Key_Return);
    EXPECT_TRUE(clip().tags.isEmpty());
    QTest::mouseClick(content->addButton(), Qt::LeftButton);
    // Lets a deferred deletion of the popover happen, so that the null check below sees the
    // outcome.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(clip().tags.size(), 1);
    EXPECT_EQ(clip().tags.first().name, QStringLiteral("Urgent"));
    // The colour of swatch 5, clicked above, and not that of swatch 0, which was chosen at the
    // start.
    EXPECT_EQ(clip().tags.first().colorHex, QStringLiteral("10B981"));
    EXPECT_FALSE(model->showAddTagPopover);
    EXPECT_EQ(section.popover(), nullptr);

    QTest::mouseClick(section.addTagButton(), Qt::LeftButton);
    ASSERT_NE(section.popoverContent(), nullptr);
    // An offered tag needs neither a typed name nor the "Add" button: one click adds it. It goes
    // behind "Urgent", so it is the last of two.
    QTest::mouseClick(section.popoverContent()->offeredChips()[0], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(clip().tags.size(), 2);
    EXPECT_EQ(clip().tags.last().name, QStringLiteral("Invoices"));

    QTest::mouseClick(section.addTagButton(), Qt::LeftButton);
    ASSERT_NE(section.popover(), nullptr);
    // The key goes to the popover window itself; the keyboard test sends it to the focused widget
    // instead.
    QTest::keyClick(section.popover(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(model->showAddTagPopover);
    EXPECT_EQ(section.popover(), nullptr);
}

// By keyboard alone: the popover opens with the cursor in the name, Tab goes
// on to "Add", Return adds; screen readers find it among the application's
// windows, and Escape gives the focus back to "Add Tag".
TEST_F(BoardAndTagViewsTest, ThePopoverWorksFromTheKeyboardAndShowsInTheAccessibilityTree)
{
    ClipTagsSection section(*model, clip().id);
    section.show();
    section.activateWindow();
    // Focus can be checked only in an active window, so the test ends here if the platform does
    // not activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&section));
    section.addTagButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(section.addTagButton(), Qt::Key_Space);
    ASSERT_NE(section.popoverContent(), nullptr);
    AddTagPopoverContent* content = section.popoverContent();
    EXPECT_EQ(QApplication::focusWidget(), content->nameField());

    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface* listed = nullptr;
    // The application's accessible children are its windows; the popover is found by its object,
    // not by its name or place.
    for (int i = 0; i < application->childCount(); ++i) {
        if (application->child(i)->object() == section.popover())
            listed = application->child(i);
    }
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->role(), QAccessible::Dialog);
    EXPECT_EQ(listed->text(QAccessible::Name), QStringLiteral("Add Tag"));
    // The way up must match the way down: the popover is listed under the application and has to
    // name it as parent.
    EXPECT_EQ(listed->parent()->object(), qApp);

    QTest::keyClicks(content->nameField(), QStringLiteral("Urgent"));
    QList<QWidget*> reached;
    // Each Tab goes to the widget that has the focus at that moment. The limit of 30 makes a tab
    // order that misses "Add" fail the assertion below and not loop forever.
    for (int i = 0; i < 30 && QApplication::focusWidget() != content->addButton(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), content->addButton());
    // The colours on the way, one stop as radio buttons are: the chosen one.
    EXPECT_TRUE(reached.contains(content->swatches()[0]));
    // Return works on the focused button, whereas in the name field it adds nothing.
    QTest::keyClick(content->addButton(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(clip().tags.size(), 1);
    EXPECT_EQ(clip().tags.first().name, QStringLiteral("Urgent"));
    EXPECT_EQ(QApplication::focusWidget(), section.addTagButton());

    QTest::keyClick(section.addTagButton(), Qt::Key_Return);
    ASSERT_NE(section.popover(), nullptr);
    // Sent to whatever has the focus, as a real key would be, so Escape has to take effect from
    // inside the popover.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(section.popover(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), section.addTagButton());
}

// A menu shows among the application's windows while it is open.
TEST_F(BoardAndTagViewsTest, OpenMenusShowInTheAccessibilityTree)
{
    // As the application does at its start, before anything asks.
    listPopupsInAccessibleTree();
    QWidget window;
    window.show();
    // Although its parent is `window`, the open menu is expected directly under the application.
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Rename"));
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    bool found = false;
    for (int i = 0; i < application->childCount(); ++i)
        found = found || application->child(i)->object() == &menu;
    EXPECT_TRUE(found);
    // The index lookup must agree with the child list, and the menu comes last: with three
    // children its index is 2.
    EXPECT_EQ(application->indexOfChild(QAccessible::queryAccessibleInterface(&menu)), application->childCount() - 1);
    menu.close();
}

// Every name, description and text that screen readers get from `root`
// and what it holds.
QStringList spokenTexts(QWidget* root)
{
    QStringList texts;
    // The search is recursive and includes child windows, but it leaves out `root`, which is
    // therefore put in front.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        // Read from the widget directly, so a tooltip counts even where there is no accessible
        // interface.
        texts << widget->toolTip();
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget)) {
            for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
                texts << face->text(kind);
        }
    }
    return texts;
}

TEST_F(BoardAndTagViewsTest, ASensitiveClipsTextAppearsNowhereInTheBlockTheTagsOrThePopover)
{
    // The content serves as a marker that occurs in no board or tag name, so finding "hunter2"
    // means that the clip's own text came through.
    ClipboardItem secret = made(QStringLiteral("hunter2-token-9f8e"), 1);
    secret.isSensitive = true;
    secret.collectionID = work.id;
    secret.tags = {tag(QStringLiteral("Keys"), QStringLiteral("EF4444"))};
    seed({secret});
    QWidget pane;
    new ClipBoardBlock(*model, secret.id, &pane);
    auto* section = new ClipTagsSection(*model, secret.id, &pane);
    pane.show();
    QTest::mouseClick(section->addTagButton(), Qt::LeftButton);
    ASSERT_NE(section->popover(), nullptr);
    // The popover window is a child of "Add Tag": its texts are among these.
    const QStringList texts = spokenTexts(&pane);
    // These two show that the search reached both the block and the popover; without them an empty
    // list would pass the loop below.
    EXPECT_TRUE(texts.contains(QStringLiteral("Board: Work")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Tag name")));
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("hunter2"))) << text.toStdString();
}

TEST_F(BoardAndTagViewsTest, PicturesOfTheBoardBlockTheTagsAndThePopover)
{
    const auto check = [](const QStringList& paths) { EXPECT_TRUE(gallery::checkPictures(paths)); };
    // Comes first, while the clip has no board. The later steps assign one, and the store keeps
    // it.
    check(picture(QStringLiteral("detail-board-none"), [&] { return makeClipBoardBlock(clip(), *model); }));
    check(picture(QStringLiteral("detail-board-chosen"), [&] {
        manager->setCollection(work.id, clip().id);
        return new ClipBoardBlock(*model, clip().id);
    }));
    check(picture(QStringLiteral("detail-board-long-name"), [&] {
        // The last board is the long-named one, since SetUp stores it after "Work".
        manager->setCollection(manager->collections().last().id, clip().id);
        return new ClipBoardBlock(*model, clip().id);
    }));

    // The picker's menu as it opens under the picker.
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        ClipBoardBlock block(*model, clip().id);
        setWidgetAppearance(block, appearance);
        // The block is the parent, yet nothing is deleted twice: the unique_ptr is declared later,
        // so it deletes the menu first, and Qt then takes the menu off its parent.
        std::unique_ptr<QMenu> menu(block.makePickerMenu(&block));
        setWidgetAppearance(*menu, appearance);
        // Unlike exec(), popup() returns at once, so the menu can be grabbed while it is open.
        menu->popup(QPoint(0, 0));
        const QString path = gallery::directory() + QStringLiteral("/detail-board-menu-") + appearance + ".png";
        EXPECT_TRUE(menu->grab().save(path));
        menu->close();
    }

    check(picture(QStringLiteral("detail-tags-empty"), [&] { return makeClipTagsSection(clip(), *model); }));
    // The popover window itself, with its arrow towards "Add Tag".
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        ClipTagsSection section(*model, clip().id);
        setWidgetAppearance(section, appearance);
        section.resize(kPaneWidth, 60);
        section.show();
        QTest::mouseClick(section.addTagButton(), Qt::LeftButton);
        ASSERT_NE(section.popover(), nullptr);
        QImage shot(section.popover()->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels. The fill gives the pane's colour to whatever
        // the popover leaves unpainted around its arrow and corners.
        shot.fill(kPaneFill.resolved(appearance));
        section.popover()->render(&shot, {}, {}, QWidget::DrawWindowBackground | QWidget::DrawChildren);
        EXPECT_TRUE(shot.save(gallery::directory() + QStringLiteral("/detail-add-tag-window-") + appearance + ".png"));
        // Whether the popover is open is kept in the model, which both rounds share, so it is
        // closed before the dark round clicks "Add Tag" again.
        section.popover()->close();
    }

    // One editor serves all the content pictures below, so a name and colour set for one are not
    // reset for the next.
    TagEditorModel editor(*model);
    editor.openAddTagPopover();
    const auto popover = [&] {
        auto* content = new AddTagPopoverContent(editor, clip(), nullptr);
        content->setFixedWidth(AddTagPopoverContent::kWidth);
        return content;
    };
    // Differs from `picture` in that `setUp` runs before each rendering and the width is the
    // popover's own, not the pane's.
    const auto sized = [&](const QString& name, const std::function<void()>& setUp) {
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            setUp();
            gallery::render(name, appearance, popover, {}, {}, kPaneFill, gallery::Settle::byPrepare);
        }
    };
    sized(QStringLiteral("detail-add-tag-popover"), [] {});
    sized(QStringLiteral("detail-add-tag-popover-typed"), [&] {
        editor.setNewTagName(QStringLiteral("Receipts"));
        editor.chooseTagColor(QStringLiteral("F59E0B"));
    });
    check(picture(QStringLiteral("detail-tags-full"), [&] {
        // Covers short names, a colour that is no hex value ("xyz") and a name too long for the
        // pane.
        const QList<ClipTag> tags{tag("Work", "3B82F6"),
                                  tag("Invoices", "F59E0B"),
                                  tag("Q3", "EC4899"),
                                  tag("Follow up", "10B981"),
                                  tag("Personal", "8B5CF6"),
                                  tag("not a colour", "xyz"),
                                  tag("A tag with a rather long name indeed that goes on", "06B6D4")};
        for (const ClipTag& each : tags)
            manager->addTag(each.name, each.colorHex, clip().id);
        return new ClipTagsSection(*model, clip().id);
    }));

    // Both as the pane stacks them.
    check(picture(QStringLiteral("detail-board-and-tags"), [&] {
        // A plain holder without margins, so the spacing of 16 between block and section is the
        // only gap the column adds. The clip still has the board and tags from the pictures above.
        auto* both = new QWidget;
        auto* column = new QVBoxLayout(both);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(makeClipBoardBlock(clip(), *model));
        column->addWidget(makeClipTagsSection(clip(), *model));
        return both;
    }));
    // Every known tag already on the clip: no offered block, no divider.
    sized(QStringLiteral("detail-add-tag-popover-nothing-offered"), [] {});
}

} // namespace
} // namespace pindra::test
