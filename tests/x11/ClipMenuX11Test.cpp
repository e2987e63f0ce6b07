// The clip context menu on a plain X11 desktop (openbox, no compositor) at a
// common screen size: opened in the corners of the screen it stays on it,
// and its picture goes to the gallery.

#include "dashboard/ClipActions.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/ClipContextMenu.h"
#include "platform/fake/RecordingOpener.h"
#include "ui/AppearancePalette.h"

#include "x11/RealClipboardFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTest>

// Last: Xlib's macros (Status) would otherwise rename what follows.
#include "x11/DesktopTestMain.h"
#include "x11/PrivateDesktop.h"

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// The default size; main may replace it before any test runs. The window size and the picture's
// file name are both derived from it.
QSize screenSize(1440, 900);

class ClipMenuX11Test : public test::RealClipboardFixture {
protected:
    MainDashboardModel dashboard{{history, preferences, SystemClock::instance(), scheduler, &notifications}};
    RecordingOpener opener;
    // Holds on to the members it is built from, so it stays declared after the dashboard and the
    // opener.
    ClipActions actions{{dashboard, history, pasteboard, opener, preferences}};
};

TEST_F(ClipMenuX11Test, TheMenuStaysOnTheScreenInEveryCorner)
{
    ClipboardItem link;
    link.type = ClipboardType::link;
    link.content = u"https://example.com/blog?utm_source=news"_s;
    link.hasRichText = true;
    history.setItems({link});

    for (const QString& theme : {u"light"_s, u"dark"_s}) {
        QWidget window;
        setWidgetAppearance(window, theme);
        // On the default screen this gives 1340x800, which leaves part of the desktop uncovered.
        window.resize(screenSize - QSize(100, 100));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
        const QRect screen = window.screen()->geometry();
        // QRect corners are the last pixels inside it, so on a 1440x900 screen at the origin the
        // bottom right is (1439, 899), not (1440, 900). There a menu has no room to the right or
        // below and has to open towards the inside.
        const QList<QPoint> corners{screen.topLeft(), screen.topRight(), screen.bottomLeft(), screen.bottomRight()};
        for (const QPoint& corner : corners) {
            SCOPED_TRACE(QStringLiteral("%1,%2 %3").arg(corner.x()).arg(corner.y()).arg(theme).toStdString());
            QMenu* menu = makeClipContextMenu(link, ClipMenuPlace::row, actions, {}, &window);
            // popup() returns at once, where exec() would block in its own event loop until the
            // menu closed and leave nothing to measure.
            menu->popup(corner);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 10000));
            QTest::qWait(100);
            // contains() counts the edges as inside, so a menu flush with the screen's border
            // passes.
            EXPECT_TRUE(screen.contains(menu->geometry()))
                << menu->geometry().x() << "," << menu->geometry().y() << " " << menu->width() << "x" << menu->height();
            // One picture for each theme is enough; the light one at the default size is
            // clip-menu-x11-light-1440x900.png.
            if (corner == screen.bottomRight()) {
                QDir().mkpath(QStringLiteral(PINDRA_GALLERY_DIR));
                const QString path = QStringLiteral(PINDRA_GALLERY_DIR "/clip-menu-x11-%1-%2x%3.png")
                                         .arg(theme)
                                         .arg(screenSize.width())
                                         .arg(screenSize.height());
                EXPECT_TRUE(window.screen()->grabWindow(0).save(path)) << path.toStdString();
            }
            // An open popup holds the mouse and keyboard, so it goes before the next corner's menu
            // opens.
            menu->close();
            QTest::qWait(50);
        }
    }
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    // Settled before the desktop starts, because the screen created below and the sizes used in
    // the test must come from the same value.
    pindra::screenSize = pindra::test::screenSizeArgument(argc, argv, pindra::screenSize);
    QByteArray displayName;
    return pindra::test::desktopTestMain(argc, argv, 360, displayName, pindra::test::screenOfSize(pindra::screenSize));
}
