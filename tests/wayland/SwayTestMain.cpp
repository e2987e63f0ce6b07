// The Wayland tests run against a private headless sway that this main
// starts. Run with --text-window, the same program is instead the tests'
// own Wayland application: a line edit that prints each change of its text.

#include "PrivateSway.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

int runTextWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The app id the compositor lists the window under.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(argc > 2 ? argv[2] : "org.pindra.TestTextWindow"));
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("Paste target"));
    edit.resize(480, 48);
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    // Once it may take keys: the test presses only then.
    QTimer focus;
    QObject::connect(&focus, &QTimer::timeout, [&] {
        if (edit.isActiveWindow() && edit.hasFocus()) {
            std::printf("focused\n");
            std::fflush(stdout);
            focus.stop();
        }
    });
    focus.start(20);
    edit.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--text-window") == 0)
        return runTextWindow(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    pindra::test::PrivateSway sway;
    if (!sway.start()) {
        fprintf(stderr, "Could not start a headless sway (are sway and setpriv installed?)\n%s\n",
                sway.log().constData());
        return 1;
    }
    qputenv("WAYLAND_DISPLAY", sway.socket);
    qunsetenv("DISPLAY");
    // The layers under test need no window: Qt itself stays off the compositor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
