// The Wayland tests run against a private headless sway that this main
// starts, or with --desktop KDE or --desktop GNOME against KWin or mutter
// and that desktop's portal (PrivateWaylandDesktop). Run with --text-window,
// the same program is instead the tests' own Wayland application: a line
// edit that prints each change of its text, takes the title a line
// "title:<text>" on its input gives, copies the text a line "copy:<text>"
// gives, and shows the text "select:<before>\t<selected>\t<after>" gives,
// with its middle selected; it prints "key" at the first key it gets. Run with
// --approval-card, it is Pindra's approval card (see ApprovalCardSwayTest).

#include "PrivateWaylandDesktop.h"

#include "mcp/MCPApprovalCenter.h"
#include "mcp/views/MCPApprovalPanelHost.h"
#include "mcp/views/MCPApprovalView.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// Reads the lines of standard input, handing each to `handle`.
void onInputLines(QObject* owner, std::function<void(const QByteArray&)> handle)
{
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, [input, pending, handle] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input->setEnabled(false);
            return;
        }
        pending->append(buffer, got);
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QByteArray line = pending->left(end);
            pending->remove(0, end + 1);
            handle(line);
        }
    });
}

// The approval card over a centre of its own: "ask:<summary>" queues a
// request, "answer" answers the one shown. Each size the card's view takes
// is printed as "view:<width>x<height>", and each place of the card in its
// window as "card:<x>,<y>,<width>,<height>".
int runApprovalCard(int argc, char** argv)
{
    QApplication app(argc, argv);
    pindra::InMemoryPreferences preferences;
    pindra::FakeClock clock;
    pindra::ManualScheduler scheduler(clock);
    pindra::MCPApprovalCenter center({preferences, clock, scheduler});
    pindra::MCPApprovalPanelHost host(center, clock, scheduler);
    center.setPanel(&host);
    QSize lastSize;
    QRect lastCard;
    const auto report = [&] {
        pindra::MCPApprovalView* view = host.view();
        if (!view)
            return;
        const QRect card = view->cardRect().translated(view->mapTo(view->window(), QPoint(0, 0)));
        if (card != lastCard) {
            lastCard = card;
            std::printf("card:%d,%d,%d,%d\n", card.x(), card.y(), card.width(), card.height());
            std::fflush(stdout);
        }
        if (view->size() == lastSize)
            return;
        lastSize = view->size();
        std::printf("view:%dx%d\n", lastSize.width(), lastSize.height());
        std::fflush(stdout);
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, report);
    watch.start(20);
    onInputLines(&app, [&](const QByteArray& line) {
        if (line.startsWith("ask:"))
            center.requestApproval({QStringLiteral("Claude"), std::nullopt}, QString::fromUtf8(line.mid(4)), false,
                                   [](pindra::MCPApprovalDecision) {});
        else if (line == "answer")
            center.answer(pindra::MCPApprovalDecision::deny);
        if (host.panel())
            host.panel()->setWindowTitle(QStringLiteral("PindraApprovalCard"));
    });
    return app.exec();
}

int runTextWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The app id the compositor lists the window under.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(argc > 2 ? argv[2] : "org.pindra.TestTextWindow"));
    QLineEdit edit;
    edit.setWindowTitle(QString::fromUtf8(argc > 3 ? argv[3] : "Paste target"));
    onInputLines(&app, [&](const QByteArray& line) {
        if (line.startsWith("title:")) {
            edit.setWindowTitle(QString::fromUtf8(line.mid(6)));
        } else if (line.startsWith("select:")) {
            const QStringList parts = QString::fromUtf8(line.mid(7)).split(u'\t');
            edit.setText(parts.join(QString()));
            edit.setSelection(int(parts.value(0).size()), int(parts.value(1).size()));
            std::printf("selected\n");
            std::fflush(stdout);
        } else if (line.startsWith("copy:")) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(line.mid(5)));
        }
    });
    // Says when a key reaches it, once.
    struct KeyWatch : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && !told) {
                told = true;
                std::printf("key\n");
                std::fflush(stdout);
            }
            return false;
        }
        bool told = false;
    } keyWatch;
    edit.installEventFilter(&keyWatch);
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
    if (argc > 1 && std::strcmp(argv[1], "--approval-card") == 0)
        return runApprovalCard(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    pindra::test::Desktop desktop = pindra::test::Desktop::sway;
    if (argc > 2 && std::strcmp(argv[1], "--desktop") == 0) {
        if (std::strcmp(argv[2], "KDE") == 0)
            desktop = pindra::test::Desktop::kde;
        else if (std::strcmp(argv[2], "GNOME") == 0)
            desktop = pindra::test::Desktop::gnome;
    }
    // Qt stays off the compositor: the tests' windows are processes of their own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        pindra::test::PrivateWaylandDesktop session(desktop);
        QString why;
        if (!session.startForThisProcess(why)) {
            std::fprintf(stderr, "%s\n", why.toUtf8().constData());
            std::fflush(stderr);
            // Where KWin or mutter cannot run (a container without what they
            // need), their cases are skipped, and say why; anything else
            // that does not start is a failure.
            if (!session.compositorFailed())
                return 1;
            std::printf("Skipped: %s could not start here, so the %s cases did not run\n",
                        desktop == pindra::test::Desktop::kde ? "KWin" : "mutter", pindra::test::desktopName(desktop));
            return pindra::test::kSkippedExitCode;
        }
        pindra::test::PrivateWaylandDesktop::current = &session;
        result = RUN_ALL_TESTS();
        pindra::test::PrivateWaylandDesktop::current = nullptr;
    }
    return result;
}
