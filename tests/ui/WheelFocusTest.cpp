// A drop-down or slider takes the wheel only while it has the focus; without
// it the page around it scrolls.

#include "ui/DSDropDown.h"
#include "ui/WheelFocus.h"

#include "support/Wheel.h"

#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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

    // With the focus the wheel picks, as the keyboard does.
    dropDown->setFocus();
    ASSERT_TRUE(dropDown->hasFocus());
    test::wheelOver(*dropDown);
    EXPECT_EQ(dropDown->currentIndex(), 1);
    slider->setFocus();
    test::wheelOver(*slider, 1);
    EXPECT_NE(slider->value(), 0);
}

} // namespace
} // namespace pindra
