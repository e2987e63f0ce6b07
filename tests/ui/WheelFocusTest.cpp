// A slider takes the wheel only while it has the focus, a closed drop-down
// never; without it the page around it scrolls. A closed drop-down changes
// only through a choice in its open menu.

#include "ui/DSDropDown.h"
#include "ui/WheelFocus.h"

#include "support/Wheel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pindra {
namespace {

TEST(WheelFocusTest, OnlyTheFocusedControlTakesTheWheel)
{
    QScrollArea page;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* dropDown = new DSDropDown(QStringLiteral("Keep history for"));
    dropDown->addItems({QStringLiteral("Unlimited"), QStringLiteral("1 Year"), QStringLiteral("1 Month")});
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 6);
    // A control that would take the focus from the wheel, then the value.
    slider->setFocusPolicy(Qt::WheelFocus);
    takeWheelOnlyWithFocus(*slider);
    layout->addWidget(dropDown);
    layout->addSpacing(800);
    layout->addWidget(slider);
    page.setWidget(column);
    page.resize(300, 200);
    page.show();
    // In an active window, where a control given the focus has it.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    EXPECT_EQ(test::expectWheelScrollsPastControls(page), 2);
    EXPECT_EQ(dropDown->currentIndex(), 0);
    EXPECT_EQ(slider->value(), 0);

    // Focused, the drop-down still lets the wheel pass; the slider takes it.
    dropDown->setFocus();
    ASSERT_TRUE(dropDown->hasFocus());
    for (const int notches : {-1, 1})
        test::wheelOver(*dropDown, notches);
    EXPECT_EQ(dropDown->currentIndex(), 0);
    slider->setFocus();
    test::wheelOver(*slider, 1);
    EXPECT_NE(slider->value(), 0);
}

// The keys a stock combo box steps its choice with open the menu instead,
// focused or not; only a choice made in the open menu changes the value.
TEST(WheelFocusTest, KeysOnAClosedDropDownOpenItsMenu)
{
    struct Case {
        const char* name;
        Qt::Key key;
        QString text;
    };
    const Case cases[] = {
        {"down", Qt::Key_Down, {}},          {"up", Qt::Key_Up, {}},
        {"right", Qt::Key_Right, {}},        {"left", Qt::Key_Left, {}},
        {"page down", Qt::Key_PageDown, {}}, {"end", Qt::Key_End, {}},
        {"a letter", Qt::Key_O, u"o"_s},
    };
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* dropDown = new DSDropDown(u"Keep history for"_s);
    dropDown->addItems({u"Unlimited"_s, u"1 Year"_s, u"1 Month"_s});
    dropDown->setCurrentIndex(1);
    layout->addWidget(dropDown);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int chosen = 0;
    QObject::connect(dropDown, &QComboBox::activated, dropDown, [&] { ++chosen; });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        QCoreApplication::sendEvent(dropDown, &press);
        EXPECT_TRUE(dropDown->view()->isVisible()) << "the menu did not open";
        EXPECT_EQ(dropDown->currentIndex(), 1);
        dropDown->hidePopup();
    }
    EXPECT_EQ(chosen, 0);

    // A choice in the open menu is taken.
    dropDown->showPopup();
    QTest::keyClick(dropDown->view(), Qt::Key_Down);
    QTest::keyClick(dropDown->view(), Qt::Key_Return);
    EXPECT_EQ(dropDown->currentIndex(), 2);
    EXPECT_EQ(chosen, 1);
}

} // namespace
} // namespace pindra
