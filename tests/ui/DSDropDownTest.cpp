// The drop-down's pop-up list is made when it first opens, in the box's
// font, and picks as before; a box never opened makes none.

#include "ui/DSDropDown.h"
#include "ui/DesignTokens.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pindra {
namespace {

qsizetype popupListsOf(const QWidget& box)
{
    qsizetype lists = 0;
    for (const QObject* child : box.children())
        lists += child->inherits("QComboBoxPrivateContainer");
    return lists;
}

TEST(DSDropDownTest, ThePopUpListIsMadeWhenItFirstOpensInTheBoxsFont)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* box = new DSDropDown(QStringLiteral("Keep history for"));
    box->addItems({QStringLiteral("Unlimited"), QStringLiteral("1 Year"), QStringLiteral("1 Month")});
    column->addWidget(box);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A font set while it is closed is the one the list opens in.
    const QFont bold = systemFont(15, QFont::Bold);
    box->setFont(bold);
    EXPECT_EQ(popupListsOf(*box), 0);

    QSignalSpy activated(box, &QComboBox::activated);
    box->setFocus();
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_EQ(popupListsOf(*box), 1);
    EXPECT_EQ(list->window()->font(), box->font());
    EXPECT_EQ(list->font().pointSizeF(), bold.pointSizeF());
    EXPECT_EQ(list->font().weight(), QFont::Bold);
    EXPECT_EQ(list->model()->rowCount(), 3);

    // The keys pick from it as from any combo box.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().toInt(), 1);
    EXPECT_EQ(box->currentText(), QStringLiteral("1 Year"));
    EXPECT_FALSE(list->window()->isVisible());

    // Once made, a new font reaches the list at once.
    const QFont small = systemFont(11);
    box->setFont(small);
    EXPECT_EQ(list->font().pointSizeF(), small.pointSizeF());
}

} // namespace
} // namespace pindra

namespace pindra {
namespace {

// A drop-down is named by its label and tells the chosen item as its value,
// whichever item is chosen; without a label the item is all it can say.
TEST(DSDropDownTest, ScreenReadersHearTheLabelAsTheNameAndTheChoiceAsTheValue)
{
    struct Case {
        const char* label;
        int chosen;
        const char* name;
        const char* value;
    };
    const Case cases[] = {{"Keep history for", 0, "Keep history for", "Unlimited"},
                          {"Keep history for", 1, "Keep history for", "1 month"},
                          {"", 1, "1 month", "1 month"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DSDropDown box(QString::fromUtf8(c.label));
        box.addItems({QStringLiteral("Unlimited"), QStringLiteral("1 month")});
        box.setCurrentIndex(c.chosen);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&box);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::ComboBox);
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(face->text(QAccessible::Value), QString::fromUtf8(c.value));
        EXPECT_TRUE(face->state().expandable);
    }
}

} // namespace
} // namespace pindra
