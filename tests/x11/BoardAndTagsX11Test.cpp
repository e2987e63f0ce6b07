// The detail pane's Board block and Tags section on a real desktop of a
// common laptop size, without a compositor: the Add Tag popover and the
// board menu open inside the screen, under their buttons, and act on the
// clip. Xvfb and openbox of the test's own; the screen size comes from the
// command line.

#include "dashboard/views/detail/boards/ClipBoardBlock.h"
#include "dashboard/views/detail/boards/ClipTagsSection.h"

#include "dashboard/MainDashboardModel.h"
#include "platform/Compositor.h"
#include "support/HistoryFixture.h"
#include "ui/DSButtons.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "x11/DesktopTestMain.h"

namespace pindra {
namespace {

QByteArray screenSize = "1366x768x24";

class BoardAndTagsX11Test : public test::HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    MainDashboardModel model{{*manager, preferences, clock, scheduler}};
};

TEST_F(BoardAndTagsX11Test, PopoverAndMenuOpenOnScreenUnderTheirButtonsAndAct)
{
    const std::unique_ptr<Compositor> compositor = makeCompositor();
    Compositor::setShared(compositor.get());
    ASSERT_FALSE(compositor->isCompositing());

    ClipboardItem item;
    item.content = QStringLiteral("clip");
    item.timestamp = clock.now();
    ClipboardItem other = item;
    other.id = QUuid::createUuid();
    other.content = QStringLiteral("other");
    other.tags = {ClipTag{QUuid::createUuid(), QStringLiteral("Invoices"), QStringLiteral("F59E0B")}};
    manager->setItems({item, other});
    ClipboardCollection work;
    work.name = QStringLiteral("Work");
    work.icon = QStringLiteral("folder.fill");
    work.colorHex = QStringLiteral("10B981");
    manager->setCollections({work});

    // The detail column at the screen's trailing edge, where a centred
    // popover would leave the screen.
    QWidget pane;
    pane.setWindowTitle(QStringLiteral("Pindra"));
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    auto* block = new ClipBoardBlock(model, item.id, &pane);
    auto* tags = new ClipTagsSection(model, item.id, &pane);
    layout->addWidget(block);
    layout->addWidget(tags);
    layout->addStretch(1);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    pane.resize(340, 300);
    pane.move(screen.right() - 340, screen.top() + 40);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane, 10000));

    QTest::mouseClick(tags->addTagButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return tags->popover() && tags->popover()->isVisible(); }));
    QWidget* popover = tags->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover, 10000));
    QTest::qWait(200);
    const QRect button(tags->addTagButton()->mapToGlobal(QPoint(0, 0)), tags->addTagButton()->size());
    EXPECT_TRUE(screen.contains(popover->frameGeometry())) << "the popover leaves the screen";
    EXPECT_GE(popover->geometry().top(), button.bottom());
    EXPECT_LE(popover->geometry().top(), button.bottom() + 12);
    // Without a compositor the window is cut to its outline.
    EXPECT_FALSE(popover->mask().isEmpty());
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QStringLiteral(PINDRA_GALLERY_DIR "/detail-add-tag-desktop-%1.png")
            .arg(QString::fromLatin1(screenSize.split('x').first())));

    AddTagPopoverContent* content = tags->popoverContent();
    QTest::keyClicks(content->nameField(), QStringLiteral("Receipts"));
    QTest::mouseClick(content->addButton(), Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return !tags->popover(); }));
    ASSERT_EQ(manager->items().first().tags.size(), 1);
    EXPECT_EQ(manager->items().first().tags.first().name, QStringLiteral("Receipts"));

    // A click outside closes the popover and the dashboard's flag with it.
    QTest::mouseClick(tags->addTagButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return tags->popover() && tags->popover()->isVisible(); }));
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const QPoint outside = pane.mapToGlobal(QPoint(10, 290));
    XTestFakeMotionEvent(x, -1, outside.x(), outside.y(), CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    XCloseDisplay(x);
    EXPECT_TRUE(test::waitFor([&] { return !model.showAddTagPopover; }));

    QTest::mouseClick(block->picker(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 10000));
    EXPECT_TRUE(screen.contains(menu->frameGeometry())) << "the board menu leaves the screen";
    // Down to "Work" (the divider is skipped) and Return.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(test::waitFor([&] { return manager->items().first().collectionID == work.id; }));
    EXPECT_EQ(block->picker()->label().text, QStringLiteral("Work"));
    Compositor::setShared(nullptr);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    // The screen size comes before gtest's own arguments are taken out.
    if (argc > 1 && !QByteArray(argv[argc - 1]).startsWith('-'))
        pindra::screenSize = QByteArray(argv[argc - 1]);
    QByteArray displayName;
    return pindra::test::desktopTestMain(argc, argv, 460, displayName, pindra::screenSize);
}
