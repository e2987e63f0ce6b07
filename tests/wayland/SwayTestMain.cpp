// The Wayland tests run against a private headless sway that this main
// starts. Run with --text-window, the same program is instead the tests'
// own Wayland application: a line edit that prints each change of its text,
// and takes the title a line "title:<text>" on its input gives.

#include "PrivateSway.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

int runTextWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The app id the compositor lists the window under.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(argc > 2 ? argv[2] : "org.pindra.TestTextWindow"));
    QLineEdit edit;
    edit.setWindowTitle(QString::fromUtf8(argc > 3 ? argv[3] : "Paste target"));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("title:"))
                edit.setWindowTitle(QString::fromUtf8(line.mid(6)));
        }
    });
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
    if (!sway.startForThisProcess())
        return 1;
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
