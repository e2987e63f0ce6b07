/*
 * Drives the board icon picker by mouse, keyboard, accessibility interface and the shared colour
 * dialog, and checks what reaches the board. A Board holds the two texts and lends them to the
 * picker through bindings, so each pick shows up at once as a changed text and a raised write
 * counter. The picker holds no copy the test has to fetch; it shows what the bindings return. The
 * colour dialog is shared by the pickers and outlives them, so tests that open it hide it again at
 * the end.
 */
#include "ui/BoardIconPicker.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace pindra {
namespace {

const QString fireEmoji = QString::fromUcs4(U"\U0001F525", 1);

// A board's icon and colour as the editor would hold them.
struct Board {
    QString icon;
    QString colorHex;
    // The counters reveal a write even when it stores the value already there, which comparing the
    // texts would miss.
    int iconWrites = 0;
    int colorWrites = 0;

    // The binding captures this Board's address, so the Board must not move and must outlive the
    // picker using it. The tests ensure that by declaring the board before the picker.
    StringBinding iconBinding()
    {
        return {[this] { return icon; },
                [this](const QString& text) {
                    icon = text;
                    ++iconWrites;
                }};
    }
    StringBinding colorBinding()
    {
        return {[this] { return colorHex; },
                [this](const QString& text) {
                    // Text is stored exactly as the picker sends it, so tests can check its
                    // spelling and not just the colour it means.
                    colorHex = text;
                    ++colorWrites;
                }};
    }
};

class BoardIconPickerTest : public ::testing::Test {
protected:
    // The picker is given a fixed size and shown, because clicks, column counts and scrolling
    // depend on a real layout.
    std::unique_ptr<BoardIconPicker> makePicker(Board& board)
    {
        auto picker = std::make_unique<BoardIconPicker>(board.iconBinding(), board.colorBinding());
        picker->resize(320, 260);
        picker->show();
        return picker;
    }
    // The custom colour button comes last, after the twelve swatches at 0 to 11.
    static ColorSwatchButton* custom(BoardIconPicker& picker) { return picker.colorButtons().last(); }
    static void click(QWidget* widget, QPoint at = {})
    {
        // A null point, which is also what (0, 0) is, means the centre of the widget, so the top
        // left pixel cannot be asked for.
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }
};

TEST_F(BoardIconPickerTest, StartsOnTheSideOfTheIcon)
{
    struct Case {
        QString icon;
        BoardIconKind kind;
    };
    // "just words" is no symbol name and so opens the emoji side, even though no cell there
    // matches it.
    for (const Case& c : {Case{"", BoardIconKind::symbols}, Case{"folder.fill", BoardIconKind::symbols},
                          Case{fireEmoji, BoardIconKind::emoji}, Case{"just words", BoardIconKind::emoji}}) {
        SCOPED_TRACE(c.icon.toStdString());
        Board board{c.icon, "1877F2"};
        auto picker = makePicker(board);
        EXPECT_EQ(picker->kind(), c.kind);
        // The segment index is the numeric value of the kind, so the order of the enum and of the
        // segments must agree.
        EXPECT_EQ(picker->kindPicker()->selection(), int(c.kind));
        EXPECT_TRUE(picker->search().isEmpty());
        // The selected cell is the icon's, when the list has it.
        EXPECT_EQ(picker->grid()->items().contains(c.icon), c.icon == "folder.fill" || c.icon == fireEmoji);
    }
    Board board{"folder.fill", ""};
    auto picker = makePicker(board);
    EXPECT_EQ(picker->searchField()->placeholderText(), "Search symbols");
    EXPECT_EQ(board.iconWrites + board.colorWrites, 0); // showing writes nothing
}

TEST_F(BoardIconPickerTest, ColourButtonsFollowTheBoardColour)
{
    struct Case {
        QString colorHex;
        int selectedSwatch; // -1: none
        bool custom;
        QColor boardColor;
    };
    // Exactly one button is marked in each case. "1877f2" matches swatch 0 despite its letter
    // case, while "#1877F2" shows the same colour but marks the custom button. Text that is no
    // colour also counts as custom and shows the accent.
    const Case cases[] = {
        {"1877f2", 0, false, QColor(24, 119, 242)},   {"#1877F2", -1, true, QColor(24, 119, 242)},
        {"", -1, true, Color::dsAccent().light()},    {"not a colour", -1, true, Color::dsAccent().light()},
        {"6B7280", 11, false, QColor(107, 114, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorHex.toStdString());
        Board board{"star.fill", c.colorHex};
        auto picker = makePicker(board);
        // All twelve are checked, so a second marked swatch would fail as well.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(picker->colorButtons().at(i)->isSelectedSwatch(), i == c.selectedSwatch) << i;
        EXPECT_EQ(custom(*picker)->isSelectedSwatch(), c.custom);
        EXPECT_EQ(picker->boardColor().rgb(), c.boardColor.rgb());
        EXPECT_EQ(board.colorHex, c.colorHex); // never rewritten by showing it
    }
}

TEST_F(BoardIconPickerTest, PicksWriteStraightIntoTheBindings)
{
    Board board{"folder.fill", "1877f2"};
    auto picker = makePicker(board);
    click(picker->colorButtons().at(7));
    EXPECT_EQ(board.colorHex, "EF4444");
    // The marks must move as part of the click, as no event loop runs in between.
    EXPECT_TRUE(picker->colorButtons().at(7)->isSelectedSwatch());
    EXPECT_FALSE(picker->colorButtons().at(0)->isSelectedSwatch());

    IconGrid* grid = picker->grid();
    const int star = int(grid->items().indexOf("star.fill"));
    // A missing item would give -1, and the click below would then have no cell to aim at.
    ASSERT_GE(star, 0);
    click(grid, grid->cellRect(star).center());
    EXPECT_EQ(board.icon, "star.fill");
    EXPECT_EQ(board.iconWrites, 1);
    // Between cells nothing is picked.
    click(grid, QPoint(IconGrid::kPadding + IconGrid::kCell + 2, 10));
    // The counter is compared because a stray write of the same icon would leave the text
    // unchanged.
    EXPECT_EQ(board.iconWrites, 1);
}

TEST_F(BoardIconPickerTest, CellsAreButtonsToAssistiveTechnology)
{
    Board board{"star.fill", "1877F2"};
    auto picker = makePicker(board);
    // Qt's accessibility cache owns this interface, so the test does not delete it.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(picker->grid());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->childCount(), 64);
    const int star = int(picker->grid()->items().indexOf("star.fill"));
    QAccessibleInterface* cell = grid->child(star);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Button);
    EXPECT_EQ(cell->text(QAccessible::Name), "star.fill");
    EXPECT_TRUE(cell->state().checked);
    EXPECT_FALSE(grid->child(0)->state().checked);
    // child() and indexOfChild() have to be inverses, or a screen reader would announce the wrong
    // position.
    EXPECT_EQ(grid->indexOfChild(cell), star);

    // Pressing through the accessibility interface must write to the binding just as a mouse click
    // does.
    grid->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(board.icon, "folder.fill");

    // After a search the cells name the items shown now.
    picker->setSearch("doc text");
    // The child is fetched anew after the search, since index 0 now stands for a different item.
    ASSERT_EQ(grid->childCount(), 1);
    EXPECT_EQ(grid->child(0)->text(QAccessible::Name), "doc.text.fill");
}

// The grid by keyboard: Tab lands on the selected icon with a ring, the
// arrows move by cell and by row (scrolling it into view), Return and Space
// pick, and a screen reader follows the focused cell.
TEST_F(BoardIconPickerTest, TheGridIsWalkedAndPickedByKeyboard)
{
    Board board{"star.fill", "1877F2"};
    auto picker = makePicker(board);
    // A widget gets the keyboard focus only in an active window, so the test waits for that before
    // it sets the focus.
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker.get()));
    IconGrid* grid = picker->grid();
    const int star = int(grid->items().indexOf("star.fill"));
    ASSERT_GT(star, 0);
    // Taken before the focus arrives, as the picture to compare the focus ring with.
    const QImage unfocused = grid->grab().toImage();
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(grid->hasFocus());
    // Tab focus starts at the board's own icon and not at the first cell.
    EXPECT_EQ(grid->currentIndex(), star);
    EXPECT_NE(grid->grab().toImage(), unfocused) << "no ring on the focused cell";
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid);
    EXPECT_EQ(accessible->role(), QAccessible::List);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Symbols"));
    ASSERT_NE(accessible->focusChild(), nullptr);
    EXPECT_EQ(accessible->focusChild()->text(QAccessible::Name), "star.fill");

    // The number of columns follows from the width, so row moves are worked out from it and not
    // written as numbers.
    const int columns = grid->columns();
    // Each row starts from where the one before it ended. After Home, Left and Up stay at 0
    // instead of wrapping round. PageUp from the last of 64 cells goes back two rows, to 63 - 2 *
    // columns.
    const struct {
        Qt::Key key;
        int expected;
    } moves[] = {
        {Qt::Key_Right, star + 1},
        {Qt::Key_Left, star},
        {Qt::Key_Down, star + columns},
        {Qt::Key_Up, star},
        {Qt::Key_Home, 0},
        {Qt::Key_Left, 0},
        {Qt::Key_Up, 0},
        {Qt::Key_End, int(grid->items().size()) - 1},
        {Qt::Key_PageUp, int(grid->items().size()) - 1 - 2 * columns},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(QKeySequence(move.key).toString().toStdString());
        QTest::keyClick(grid, move.key);
        EXPECT_EQ(grid->currentIndex(), move.expected);
        // The accessible state has to move along with the index, or a screen reader would stay on
        // the old cell.
        EXPECT_TRUE(accessible->child(move.expected)->state().focused);
    }
    // The last rows were scrolled into view.
    const QRect cell = grid->cellRect(grid->currentIndex());
    // The parent is the part of the scroll area that shows. Mapping its origin into the grid's
    // coordinates gives the rectangle of the grid now in view.
    const QRect shown(grid->mapFrom(grid->parentWidget(), QPoint(0, 0)), grid->parentWidget()->size());
    EXPECT_TRUE(shown.contains(cell)) << cell.y() << " not within " << shown.y() << ".." << shown.bottom();

    EXPECT_EQ(board.iconWrites, 0) << "moving picks nothing";
    QTest::keyClick(grid, Qt::Key_Return);
    // Return picks the cell the keys have reached, not the one that was selected at the start.
    EXPECT_EQ(board.icon, grid->items().at(grid->currentIndex()));
    QTest::keyClick(grid, Qt::Key_Home);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(board.icon, grid->items().first());
    // One write for Return and one for Space; the moves between them added none.
    EXPECT_EQ(board.iconWrites, 2);
}

TEST_F(BoardIconPickerTest, SwitchingListsEmptiesTheSearch)
{
    Board board{"folder.fill", "1877F2"};
    auto picker = makePicker(board);
    picker->setSearch("doc text");
    EXPECT_EQ(picker->shownItems(), QStringList{"doc.text.fill"});
    // Segment 1 is the emoji side. Its rectangle has fractional coordinates, so the centre is
    // rounded to a pixel.
    click(picker->kindPicker(), picker->kindPicker()->segmentRects()[1].center().toPoint());
    EXPECT_EQ(picker->kind(), BoardIconKind::emoji);
    EXPECT_TRUE(picker->search().isEmpty());
    EXPECT_EQ(picker->searchField()->placeholderText(), QString::fromUtf8("Search emoji, like “fire”"));
    // The full catalogue is back, which shows that the old search is not applied to the new list.
    EXPECT_EQ(picker->grid()->items().size(), BoardIconCatalog::emojiCatalog().size());

    picker->setSearch("fire");
    EXPECT_EQ(picker->grid()->items().first(), fireEmoji);
    click(picker->grid(), picker->grid()->cellRect(0).center());
    EXPECT_EQ(board.icon, fireEmoji);

    // The keyboard picks the list too, a segment at a time.
    picker->setSearch("fire");
    // The search was filled again above so that this switch has something to clear.
    QTest::keyClick(picker->kindPicker(), Qt::Key_Left);
    EXPECT_EQ(picker->kind(), BoardIconKind::symbols);
    EXPECT_TRUE(picker->search().isEmpty());
    QTest::keyClick(picker->kindPicker(), Qt::Key_Right);
    EXPECT_EQ(picker->kind(), BoardIconKind::emoji);
}

TEST_F(BoardIconPickerTest, NoMatchRepeatsTheSearchAsTyped)
{
    Board board{fireEmoji, "1877F2"};
    auto picker = makePicker(board);
    picker->setSearch(" " + fireEmoji + " ");
    EXPECT_TRUE(picker->showsNoMatch());
    // The spaces around the emoji stay inside the quotes: matching trims the search, the message
    // does not.
    EXPECT_EQ(picker->noMatchLabel()->text(),
              QString::fromUtf8("No emoji match “ ") + fireEmoji + QString::fromUtf8(" ”."));
    picker->setSearch("");
    EXPECT_FALSE(picker->showsNoMatch());
}

TEST_F(BoardIconPickerTest, CustomColourWritesEachPanelPick)
{
    Board board{"folder.fill", "#1877F2"};
    auto picker = makePicker(board);
    // The dialog is fetched after this click, as the custom button is what opens the shared panel.
    click(custom(*picker));
    QColorDialog* dialog = SystemColorPanel::shared().dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The picker writes six hex digits, which leave no room for an alpha value.
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(dialog->currentColor().rgb(), QColor(24, 119, 242).rgb());
    EXPECT_EQ(board.colorWrites, 0); // opening is no pick

    // Setting the colour signals at once, without the dialog being accepted, so each change made
    // in the panel is a pick.
    dialog->setCurrentColor(QColor::fromRgbF(0.5f, 0.25f, 1.0f));
    EXPECT_EQ(board.colorHex, "8040FF");
    EXPECT_TRUE(custom(*picker)->isSelectedSwatch());
    dialog->setCurrentColor(QColor(239, 68, 68));
    EXPECT_EQ(board.colorHex, "EF4444");
    // A panel colour equal to a swatch marks that swatch: EF4444 is the one at index 7.
    EXPECT_TRUE(picker->colorButtons().at(7)->isSelectedSwatch());
    dialog->hide();
}

// The panel outlives the pickers that open it: a colour picked after the
// picker is gone must not be written into a board the editor let go of.
TEST_F(BoardIconPickerTest, PanelNeverWritesForAPickerThatIsGone)
{
    // The board is kept beyond its picker here, so that a late write would land in live memory and
    // show up in the checks.
    auto board = std::make_unique<Board>(Board{"folder.fill", "1877F2"});
    auto picker = makePicker(*board);
    click(custom(*picker));
    QColorDialog* dialog = SystemColorPanel::shared().dialog();
    ASSERT_NE(dialog, nullptr);
    // The picker goes away while the dialog is still open; the panel must drop its handler at this
    // moment.
    picker.reset();
    EXPECT_FALSE(SystemColorPanel::shared().hasHandler());
    dialog->setCurrentColor(QColor(16, 185, 129));
    EXPECT_EQ(board->colorHex, "1877F2");
    EXPECT_EQ(board->colorWrites, 0);

    // A second picker takes the panel over; the first's board hears nothing.
    Board first{"folder.fill", "1877F2"};
    Board second{"folder.fill", "1877F2"};
    auto one = makePicker(first);
    auto two = makePicker(second);
    click(custom(*one));
    // The panel has one handler at a time, so this click replaces the one set by the first picker.
    click(custom(*two));
    dialog->setCurrentColor(QColor(99, 102, 241));
    EXPECT_EQ(first.colorWrites, 0);
    // 99, 102 and 241 are 63, 66 and F1 in hex.
    EXPECT_EQ(second.colorHex, "6366F1");
    // The first picker closing does not cut the second one off.
    one.reset();
    // Destroying the first picker must leave the handler alone, as it belongs to the second one by
    // now.
    dialog->setCurrentColor(QColor(245, 158, 11));
    EXPECT_EQ(second.colorHex, "F59E0B");
    dialog->hide();
}

} // namespace
} // namespace pindra
