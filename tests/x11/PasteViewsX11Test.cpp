// The rules page and the combine sheet on a real desktop of a common laptop
// size: Xvfb and openbox of the test's own, the screen size given on the
// command line.

#include "paste/views/AppRulesView.h"
#include "paste/views/CombineSheet.h"

#include "core/PrivacySettings.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "shell/AppIconView.h"
#include "support/HistoryFixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "x11/PrivateDesktop.h"

namespace pindra {
namespace {

// Checks that the rules page and a merge sheet opened over it fit inside one screen, frames
// included, and that Escape closes the sheet with the history still at three clips. main() takes
// the screen size from the command line, starts a private X server with openbox and only then
// creates the QApplication. The test reads that size again to name its screenshot.
QByteArray screenSize = "1366x768x24";

class PasteViewsX11Test : public test::HistoryFixture { };

TEST_F(PasteViewsX11Test, PageAndSheetFitTheScreen)
{
    PrivacySettings privacySettings(preferences);
    privacy = &privacySettings;
    auto history = makeManager();
    AppRuleStore store(preferences, *history);
    store.setPasteFormat(PasteFormat::plainText, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"));
    store.setDontSave(true, QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"));
    preferences.setValue(AppRulesPage::kIntroSeenKey, true);
    const DesktopEntryIndex entries({}, {});
    AppIconProvider icons(entries);
    FakeWorkspace workspace;
    InstalledAppsProvider apps(workspace, {}, {});
    AppRulesPage page(store, *history, preferences, nullptr);

    // The dashboard's smallest window holds the page.
    AppRulesView view(page, apps, icons);
    view.setWindowTitle(QStringLiteral("Pindra"));
    // The page gets 960 - 220 = 740 pixels of width.
    view.resize(960 - 220, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 10000));

    QList<ClipboardItem> items{clip("third", 3), clip("second", 2), clip("first", 1)};
    history->setItems(items);
    // The list runs third, second, first; the ids are passed from its end, so the sheet gets
    // first, second, third.
    CombineSheet sheet({*history, preferences, notifications, clock, &pasteboard, &sounds, &privacySettings},
                       {items[2].id, items[1].id, items[0].id}, CombineSheetModel::Mode::merge, &view);
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, 10000));
    // Exposure can come before openbox has finished framing and placing a window, and the checks
    // below read frame positions.
    QTest::qWait(300);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(view.frameGeometry())) << "the page leaves the screen";
    EXPECT_TRUE(screen.contains(sheet.frameGeometry())) << "the sheet leaves the screen";
    EXPECT_EQ(sheet.size(), QSize(CombineSheet::kWidth, CombineSheet::kHeight));
    // Window 0 is the whole screen; "1366x768x24" puts 1366 in the file name.
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QStringLiteral(PINDRA_GALLERY_DIR "/paste-views-desktop-%1.png")
            .arg(QString::fromLatin1(screenSize.split('x').first())));

    // Escape closes the sheet without pasting.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(test::waitFor([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(history->items().size(), 3);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags, so argv[1] is the screen size.
    if (argc > 1)
        pindra::screenSize = QByteArray(argv[1]);
    // Declared before the QApplication, so the server outlives it.
    pindra::test::PrivateDesktop desktop;
    if (!desktop.start(400, pindra::test::PrivateDesktop::WindowManager::openbox, pindra::screenSize))
        return 1;
    // Qt reads the display and platform when the QApplication is constructed, so these come first.
    qputenv("DISPLAY", desktop.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("PINDRA_TESTING", "1");
    QApplication app(argc, argv);
    // The wait runs the Qt event loop, so it needs the QApplication.
    if (!desktop.waitForWindowManager(15000))
        return 1;
    return RUN_ALL_TESTS();
}
