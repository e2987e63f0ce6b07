/*
 * Exercises the design system's text widgets and its selection controls: section header, empty
 * state, text, segmented control, checkbox, filter chips and list row. Where a rule has a free
 * function, such as segmentContent, selectedSegment or listRowFill, the test calls it with plain
 * values; the widgets get simulated clicks or hand-made enter and leave events. Results come back
 * through getters, signal spies and lists that callbacks fill, so the order of calls can be
 * compared as well as their effect. The tests share no state.
 */
#include "ui/DSLabels.h"
#include "ui/DSSelection.h"
#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QEnterEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace pindra {
namespace {

TEST(DSLabelsTest, optionalTextsAreLeftOutOnlyWhenMissing)
{
    EXPECT_FALSE(DSSectionHeader(QStringLiteral("Access"), std::nullopt).hasSubtitle());
    EXPECT_TRUE(DSSectionHeader(QStringLiteral("Access"), QStringLiteral("Who may read")).hasSubtitle());
    EXPECT_FALSE(DSEmptyState(QStringLiteral("tray"), QStringLiteral("Nothing here"), std::nullopt).hasMessage());
    // An empty message still takes its place.
    EXPECT_TRUE(DSEmptyState(QStringLiteral("tray"), QStringLiteral("Nothing here"), QString()).hasMessage());
}

TEST(DSLabelsTest, longMessagesWrap)
{
    DSEmptyState state(
        QStringLiteral("magnifyingglass"), QStringLiteral("No results"),
        QStringLiteral("Nothing in your history matches these words. Try fewer words or another filter."));
    DSText* message = state.messageText();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->hasHeightForWidth());
    // Compares a narrow width with a wide one instead of expecting a number of lines, so the
    // result does not hang on the font the platform supplies.
    EXPECT_GT(message->heightForWidth(120), message->heightForWidth(2000));
}

TEST(DSLabelsTest, textsAreReadByScreenReaders)
{
    // Asks the accessibility interface, the road a screen reader takes, so the test covers the
    // name that is told and not merely a widget property.
    const auto name = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    DSText text(QStringLiteral("Saved"), systemFont(12), Color::labelColor());
    EXPECT_EQ(name(&text), QStringLiteral("Saved"));
    text.setText(QStringLiteral("Saving…"));
    EXPECT_EQ(name(&text), QStringLiteral("Saving…"));

    // A name of the caller's own outlives later texts.
    text.setAccessibleName(QStringLiteral("Status"));
    text.setText(QStringLiteral("Saved"));
    EXPECT_EQ(name(&text), QStringLiteral("Status"));
    // An empty first text must not count as a name of the caller's own, or "3 clips" would go
    // untold.
    DSText blank(QString(), systemFont(12), Color::labelColor());
    blank.setText(QStringLiteral("3 clips"));
    EXPECT_EQ(name(&blank), QStringLiteral("3 clips"));
}

TEST(DSSelectionTest, segmentContent)
{
    // The first member is the option's value and has no part in the content. The icon comes
    // through here because the label is empty.
    EXPECT_EQ(segmentContent({false, QString(), QStringLiteral("list.bullet")}),
              (DSSegmentContent{QString(), QStringLiteral("list.bullet")}));
    // A label wins over an icon.
    EXPECT_EQ(segmentContent({1, QStringLiteral("Text"), QStringLiteral("doc")}),
              (DSSegmentContent{QStringLiteral("Text"), std::nullopt}));
    EXPECT_EQ(segmentContent({2, QString(), std::nullopt}), (DSSegmentContent{QString(), std::nullopt}));
}

TEST(DSSelectionTest, segmentedSelection)
{
    const QList<DSSegmentOption> options{{false, QString(), QStringLiteral("list.bullet")},
                                         {true, QString(), QStringLiteral("square.grid.2x2")}};
    EXPECT_EQ(selectedSegment(options, true), 1);
    EXPECT_EQ(selectedSegment(options, false), 0);
    // QVariant's toBool() turns a text such as "grid" into true, so a comparison by conversion
    // would pick segment 1. No match is expected instead.
    EXPECT_FALSE(selectedSegment(options, QStringLiteral("grid")).has_value());

    DSSegmented regular(options, true, false);
    DSSegmented compact(options, true, true);
    EXPECT_LT(compact.sizeHint().height(), regular.sizeHint().height());
    EXPECT_EQ(regular.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    QSignalSpy picked(&regular, &DSSegmented::selectionChanged);
    // No layout sizes the control, so it takes its size hint before segmentRects() is asked where
    // to click.
    regular.resize(regular.sizeHint());
    regular.show();
    // The control starts on true, segment 1, so a click on segment 0 is a real change and gives
    // one signal.
    QTest::mouseClick(&regular, Qt::LeftButton, {}, regular.segmentRects()[0].center().toPoint());
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0), QVariant(false));
    EXPECT_EQ(regular.selectedIndex(), 0);
}

TEST(DSSelectionTest, checkboxLooks)
{
    const DSCheckbox::Look off = DSCheckbox::look(false);
    EXPECT_FALSE(off.checkmark);
    EXPECT_EQ(off.fill, Color::adaptive(Color::white(), Color::dsGray950()));
    EXPECT_EQ(off.stroke, Color::adaptive(Color::dsGray300(), Color::dsGray700()));
    const DSCheckbox::Look on = DSCheckbox::look(true);
    EXPECT_TRUE(on.checkmark);
    EXPECT_EQ(on.fill, Color::dsAccent());
    EXPECT_EQ(on.stroke, Color::dsAccent());
    EXPECT_EQ(DSCheckbox(true).size(), QSize(16, 16));
}

TEST(DSSelectionTest, chipsWriteTheSelectionThenCallOnChange)
{
    QStringList order;
    // The callback is handed to the constructor of the very object it reads, so it goes through a
    // pointer filled in afterwards. It must not run before that.
    DSFilterChips* chipsPtr = nullptr;
    DSFilterChips chips({QStringLiteral("All"), QStringLiteral("Pinned"), QStringLiteral("Text")},
                        QStringLiteral("All"), [&] { order << QStringLiteral("onChange:") + chipsPtr->selection(); });
    chipsPtr = &chips;
    QObject::connect(&chips, &DSFilterChips::selectionChanged, [&](const QString& value) { order << value; });

    chips.tap(QStringLiteral("Pinned"));
    EXPECT_EQ(chips.selection(), QStringLiteral("Pinned"));
    // Tapping the selected chip writes it again and still calls onChange.
    chips.tap(QStringLiteral("Pinned"));
    // Two taps give four entries, the signal before the callback in both. The callback reads
    // selection(), which shows that the new value is already written when it runs.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Pinned"), QStringLiteral("onChange:Pinned"), QStringLiteral("Pinned"),
                                  QStringLiteral("onChange:Pinned")}));

    // A selection outside the options selects no chip and is kept as given.
    chips.setSelection(QStringLiteral("Links"));
    EXPECT_EQ(chips.selection(), QStringLiteral("Links"));
    // Still the four entries of the two taps: setSelection() neither emits the signal nor calls
    // onChange.
    EXPECT_EQ(order.size(), 4);
}

TEST(DSSelectionTest, chipGeometryAndTaps)
{
    DSFilterChips chips({QStringLiteral("All"), QStringLiteral("Pinned"), QStringLiteral("Text"),
                         QStringLiteral("Images"), QStringLiteral("Links"), QStringLiteral("Code")},
                        QStringLiteral("All"));
    const QList<QRectF> rects = chips.chipRects();
    ASSERT_EQ(rects.size(), 6);
    EXPECT_EQ(rects[0].left(), 12);
    EXPECT_EQ(rects[0].height(), 24);
    // QRectF::right() is left plus width, without the one pixel QRect takes off, so the gap
    // between chips is exactly 2.
    EXPECT_EQ(rects[1].left(), rects[0].right() + 2);

    chips.resize(120, 24);
    chips.show();
    // Chip rectangles are in the coordinates of the scrolled row, so the clicks go to that widget
    // and not to the chips' outer frame.
    QWidget* row = chips.scrollArea()->widget();
    QTest::mouseClick(row, Qt::LeftButton, {}, rects[1].center().toPoint());
    EXPECT_EQ(chips.selection(), QStringLiteral("Pinned"));
    // The capsule is the hit shape: its rounded corner is not.
    const QRectF text = chips.chipRects()[2];
    // A capsule 24 high has corners of radius 12. The point (1, 1) lies 11 from the corner's
    // centre both ways, about 15.6 in all, and so outside.
    QTest::mouseClick(row, Qt::LeftButton, {}, (text.topLeft() + QPointF(1, 1)).toPoint());
    EXPECT_EQ(chips.selection(), QStringLiteral("Pinned"));
}

TEST(DSSelectionTest, listRowFills)
{
    // Either of the first two flags gives the accent tint and overrules the third, which shows its
    // subtle fill when it stands alone.
    EXPECT_EQ(listRowFill(true, true, true), Color::dsAccentTint());
    EXPECT_EQ(listRowFill(true, false, false), Color::dsAccentTint());
    EXPECT_EQ(listRowFill(false, true, true), Color::dsAccentTint());
    EXPECT_EQ(listRowFill(false, false, true), Color::dsSubtleFill());
    EXPECT_EQ(listRowFill(false, false, false), Color::clear());
}

TEST(DSSelectionTest, listRowRebuildsItsContentOnHover)
{
    QList<bool> builds;
    DSListRow row(false, false, 8, [&](bool hovering) {
        builds << hovering;
        return new QWidget;
    });
    QSignalSpy clicks(&row, &DSListRow::clicked);
    // Sent by hand, so that hovering does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.isHovering());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    // One build comes before the enter event, with false; entering and leaving add one each, with
    // the new state passed in.
    EXPECT_EQ(builds, (QList<bool>{false, true, false}));

    row.resize(200, 30);
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
} // namespace pindra
