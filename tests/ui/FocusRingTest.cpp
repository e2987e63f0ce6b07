/*
 * Checks the focus ring by contrast, by counting changed pixels and in gallery pictures, along
 * with the keyboard behaviour around it: Tab stops, scrolling into view, Return and Space. The
 * pixel test and the gallery share the table from controls(), whose factories build a new control
 * for each window. Only an active window has a focus, so the tests that move it show and activate
 * their window and wait for that before they send a key.
 */
#include "ui/FocusRing.h"

#include "Contrast.h"
#include "Gallery.h"
#include "ui/AppearancePalette.h"
#include "ui/BoardIconPicker.h"
#include "ui/DSButtons.h"
#include "ui/DSSelection.h"
#include "ui/DSSwitch.h"
#include "ui/DashboardShell.h"
#include "ui/Painting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace pindra {
namespace {

using test::contrastRatio;

// A focus indicator needs 3:1 against what it is drawn on.
TEST(FocusRingTest, ringStandsOutOnEverySurfaceInBothAppearances)
{
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        SCOPED_TRACE(appearance.toStdString());
        const QColor ring = focusRingLook(FocusRingGround::surface).color.resolved(appearance);
        for (const Color& surface : {Color::dsWindowBackground(), dashboardCardFill(), Color::dsBackdropMiddle(),
                                     navRowLook({QString(), QString(), {}, 0, {}, {}, true, false}, false).fill})
            EXPECT_GE(contrastRatio(ring, surface.resolved(appearance)), 3.0)
                << surface.resolved(appearance).name().toStdString();
        // A ring on an accent fill has a look of its own, so it is measured against the accent
        // colour and not against the surfaces above.
        const QColor onAccent = focusRingLook(FocusRingGround::accent).color.resolved(appearance);
        EXPECT_GE(contrastRatio(onAccent, Color::dsAccent().resolved(appearance)), 3.0);
    }
}

// Holds a factory and not a widget: the layout a control is added to gives it to the window, which
// deletes it, so each window needs a new one.
struct Control {
    const char* name;
    std::function<QWidget*()> make;
};

NavRowFields navFields(bool selected)
{
    NavRowFields fields;
    fields.title = QStringLiteral("Pinned");
    fields.icon = QStringLiteral("pin");
    fields.count = 12;
    fields.isSelected = selected;
    return fields;
}

// The names end up in the trace of a failing check and in the gallery's file names, so each must
// be unique and fit for a file name; a second "icon" would overwrite the first one's picture.
QList<Control> controls()
{
    const auto button = [](const char* text, DSButtonStyle style, const char* symbol = nullptr) {
        // Captures by copy, since the factory runs long after button() has returned. The two char
        // pointers stay good because they point to string literals.
        return [=]() -> QWidget* {
            auto* b = new DSButton(QString::fromUtf8(text), style);
            if (symbol)
                b->setSymbol(QString::fromUtf8(symbol));
            return b;
        };
    };
    const auto toggle = [](bool on) {
        return [=]() -> QWidget* {
            auto* s = new DSSwitch;
            s->setChecked(on);
            return s;
        };
    };
    return {
        {"primary", button("Save", DSButtonStyle::primary(false, DSButtonSize::regular))},
        {"accent", button("Add", DSButtonStyle::accent(false, DSButtonSize::regular))},
        {"secondary", button("Cancel", DSButtonStyle::secondary(false, DSButtonSize::regular))},
        {"destructive", button("Delete", DSButtonStyle::destructive(false, DSButtonSize::regular))},
        {"ghost", button("Clear", DSButtonStyle::ghost(DSButtonSize::regular))},
        {"icon", button("", DSButtonStyle::icon(28), "xmark")},
        {"switch-off", toggle(false)},
        {"switch-on", toggle(true)},
        {"segmented",
         [] {
             return new DSSegmented({{1, QStringLiteral("Day"), {}}, {2, QStringLiteral("Week"), {}}}, 1, false);
         }},
        {"nav-row",
         [] {
             auto* row = new DSNavRow(navFields(false), {});
             row->setFixedWidth(200);
             return row;
         }},
        {"nav-row-selected",
         [] {
             auto* row = new DSNavRow(navFields(true), {});
             row->setFixedWidth(200);
             return row;
         }},
        {"rail-button",
         [] {
             return new RailButton({QStringLiteral("Trash"), QStringLiteral("trash"), {}, false, false, {}, {}}, {});
         }},
        {"list-row",
         [] {
             auto* row = new DSListRow(false, false, 8, [](bool) {
                 return new DSText(QStringLiteral("Terminal"), systemFont(13), Color::labelColor());
             });
             row->setFixedSize(200, 32);
             return row;
         }},
        {"colour-swatch", [] { return new ColorSwatchButton(QStringLiteral("1877F2")); }},
        {"frameless-field",
         [] {
             auto* field = new QLineEdit(QStringLiteral("Standup notes"));
             field->setFrame(false);
             field->setTextMargins(5, 0, 5, 0);
             // A plain QLineEdit does not draw this ring itself; the overlay adds it from outside.
             addFocusRingOverlay(field);
             return field;
         }},
        {"scrolling-text-box",
         [] {
             auto* area = new QScrollArea;
             // Twenty lines are far higher than the box's 60, so it has something to scroll and is
             // a stop for Tab. trimmed() drops the last line break, which would add an empty line.
             auto* text = new QLabel(QStringLiteral("line\n").repeated(20).trimmed());
             area->setWidget(text);
             area->setFixedSize(200, 60);
             makeScrollStopWhileScrollable(area);
             return static_cast<QWidget*>(area);
         }},
    };
}

// How many pixels of the two pictures differ.
int changedPixels(const QImage& a, const QImage& b)
{
    // Walks the size of a, so b must be at least as large; the callers pass two grabs of one
    // widget at the same size. A pixel counts once however slightly it differs.
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    }
    return changed;
}

// Every design-system control draws the one ring when the keyboard brings
// the focus, a ring all round it, and none after a click.
TEST(FocusRingTest, everyControlShowsTheRingWhenTheKeyboardFocusesIt)
{
    for (const Control& control : controls()) {
        SCOPED_TRACE(control.name);
        QWidget window;
        // Made before the control and so ahead of it in the Tab order: one Tab from here lands on
        // the control.
        auto* first = new QLineEdit(&window);
        QWidget* widget = control.make();
        // Rows take Tab from their list; here alone, from the test.
        if (widget->focusPolicy() == Qt::NoFocus)
            widget->setFocusPolicy(Qt::TabFocus);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(widget);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The focus rests here while the first picture is taken, so the window is active in both
        // pictures and only the control's focus differs.
        first->setFocus(Qt::OtherFocusReason);
        const QImage unfocused = widget->grab().toImage();

        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(widget->hasFocus());
        const QImage focused = widget->grab().toImage();
        // A ring goes round the whole control: at least its perimeter changes.
        const int perimeter = std::min(widget->width(), 48) + std::min(widget->height(), 24);
        // The caps keep the demand modest for large controls: one of 200 x 32 must change more
        // than 48 + 24 = 72 pixels, one of 28 x 28 more than 28 + 24 = 52.
        EXPECT_GT(changedPixels(unfocused, focused), perimeter);

        // A text field clicked into shows its caret instead.
        if ((widget->focusPolicy() & Qt::ClickFocus) && !qobject_cast<QLineEdit*>(widget)) {
            // Takes the focus away again, so that it is the click that brings it back.
            first->setFocus(Qt::OtherFocusReason);
            QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
            if (widget->hasFocus()) {
                // The click may change the control (a switch flips): the
                // same control without the focus is the measure.
                const QImage clicked = widget->grab().toImage();
                first->setFocus(Qt::OtherFocusReason);
                EXPECT_EQ(changedPixels(clicked, widget->grab().toImage()), 0);
            }
        }
    }
}

// A control reached by Tab is scrolled into view in the scroll area around
// it, also when the focus comes from outside the area (Shift+Tab from the
// window's first control onto the area's last); a read-only box is a stop
// only while it has something for the keys to scroll.
TEST(FocusRingTest, aControlReachedByTabIsScrolledIntoViewAndABoxIsAStopOnlyWhileItScrolls)
{
    installKeyboardActivation();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outside = new QPushButton(QStringLiteral("Outside"), &window);
    layout->addWidget(outside);
    auto* area = new QScrollArea(&window);
    // A scroll area takes the focus by default and would be a stop between the outside button and
    // Button 0, where the Tab below has to land directly.
    area->setFocusPolicy(Qt::NoFocus);
    auto* column = new QWidget;
    auto* buttons = new QVBoxLayout(column);
    QList<QPushButton*> inside;
    for (int i = 0; i < 20; ++i) {
        inside << new QPushButton(QStringLiteral("Button %1").arg(i), column);
        buttons->addWidget(inside.last());
    }
    area->setWidget(column);
    // Twenty stacked buttons need far more than 120, so the first and the last are never in view
    // together and each jump between the ends has to scroll.
    area->setFixedHeight(120);
    layout->addWidget(area);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Maps the button into the viewport, which stays put while the column moves beneath it. The
    // whole rectangle must fit: a button cut at the edge does not count.
    const auto wholeInView = [area](QWidget* w) {
        return area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint()), w->size()));
    };
    ASSERT_FALSE(wholeInView(inside.last()));
    outside->setFocus(Qt::TabFocusReason);
    // The outside button is the window's first stop, so going back wraps round to Button 19 and
    // the area must scroll from its top to its end.
    QTest::keyClick(outside, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), inside.last());
    EXPECT_TRUE(wholeInView(inside.last()));
    // The way back: Tab wraps from Button 19 to the outside button, and the next Tab enters at
    // Button 0 while the area is still scrolled to its end.
    QTest::keyClick(inside.last(), Qt::Key_Tab);
    QTest::keyClick(outside, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), inside.first());
    EXPECT_TRUE(wholeInView(inside.first()));

    for (const int lines : {1, 20}) {
        QScrollArea box;
        auto* text = new QLabel(QStringLiteral("line\n").repeated(lines).trimmed());
        box.setWidget(text);
        box.setFixedSize(200, 60);
        makeScrollStopWhileScrollable(&box);
        box.show();
        // Lets the events posted by the show run first, so that the policy is read once the box
        // knows whether its text fits: one line does in 60, twenty do not.
        QCoreApplication::processEvents();
        EXPECT_EQ(bool(box.focusPolicy() & Qt::TabFocus), lines > 1) << lines << " lines";
    }
}

// Return acts on a focused button as Space does; on a switch it stays the
// window's default action, as on a check box, and Space flips it.
TEST(FocusRingTest, returnPressesButtonsAndLeavesSwitchesToTheWindow)
{
    QWidget window;
    auto* button = new DSButton(QStringLiteral("Save"), DSButtonStyle::primary(false, DSButtonSize::regular));
    auto* toggle = new DSSwitch;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(button);
    layout->addWidget(toggle);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    // Enter on the number pad comes with KeypadModifier, which must not turn the key away as
    // Control does below.
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(clicks, 2);
    // With a modifier Return belongs to the window's shortcuts.
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    // An unwanted click could arrive late too, so it gets 200 ms before the count is read again.
    QTest::qWait(200);
    EXPECT_EQ(clicks, 2);

    int defaults = 0;
    // Made only after the button's checks: a Return shortcut on the window could take the key
    // before the button sees it.
    auto* defaultAction = new QShortcut(QKeySequence(Qt::Key_Return), &window);
    QObject::connect(defaultAction, &QShortcut::activated, [&] { ++defaults; });
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Return);
    QTRY_COMPARE(defaults, 1);
    // The switch starts off, so Return must leave it off and the single Space after it turn it on.
    EXPECT_FALSE(toggle->isChecked());
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle->isChecked());
}

TEST(FocusRingTest, textsAreLabelsToScreenReaders)
{
    DSText text(QStringLiteral("Saved"), systemFont(12), Color::labelColor());
    // Qt keeps the interface and deletes it, so the test does not. It is null for an object
    // without one, hence the ASSERT before it is used.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&text);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Saved"));
}

// The gallery: each kind of control with the keyboard's focus, light and
// dark. A window of its own, shown, since only an active window has a focus.
TEST(FocusRingTest, galleryOfFocusedControls)
{
    for (const Control& control : controls()) {
        SCOPED_TRACE(control.name);
        QStringList paths;
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            gallery::Canvas canvas(appearance, Color::dsWindowBackground());
            // A window with this attribute is not put on the screen and could not become active,
            // so it is cleared before show().
            canvas.setAttribute(Qt::WA_DontShowOnScreen, false);
            auto* layout = new QHBoxLayout(&canvas);
            layout->setContentsMargins(16, 16, 16, 16);
            QWidget* widget = control.make();
            if (widget->focusPolicy() == Qt::NoFocus)
                widget->setFocusPolicy(Qt::TabFocus);
            layout->addWidget(widget);
            canvas.adjustSize();
            canvas.show();
            canvas.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&canvas));
            // The reason makes this count as the keyboard's focus; with a click's reason the ring
            // would stay away and the picture show nothing of it.
            widget->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(widget->hasFocus());
            // Saving a pixmap does not create missing folders. mkpath makes the whole path and
            // also succeeds when it is already there.
            QDir().mkpath(gallery::directory());
            const QString path = gallery::directory() + QStringLiteral("/focus-ring-") + QString::fromUtf8(control.name)
                                 + QLatin1Char('-') + appearance + QStringLiteral(".png");
            // A failed save leaves an empty entry, so the list still has one for each appearance,
            // light first.
            paths.append(canvas.grab().save(path) ? path : QString());
        }
        EXPECT_TRUE(gallery::checkPictures(paths));
    }
}

} // namespace
} // namespace pindra
