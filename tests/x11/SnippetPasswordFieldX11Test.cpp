// Password fields stay out of expansion, end to end: a private Xvfb with
// openbox, a private session bus with its accessibility bus, a window with a
// normal and a password field in a child process, keys typed with XTest and
// recorded back through RECORD.

#include "snippets/SnippetExpander.h"
#include "snippets/SnippetStore.h"

#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/X11KeyMonitor.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyInjector.h"

#include "x11/RealClipboardFixture.h"
#include "x11/XTestTypist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSocketNotifier>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

#include "x11/DesktopTestMain.h"

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using test::waitFor;

// Turns this same executable into the target window. TargetWindow sets it for the child and main
// looks only at whether it is set, not at its value.
constexpr auto kTargetVariable = "PINDRA_PASSWORD_TARGET";
QByteArray displayName;

// The other application: a normal field and a password field. Each line on
// standard input names the field to focus; every change of a field's text is
// written out as "<field>:<text>".
int runTarget(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(u"Sign in"_s);
    auto* layout = new QVBoxLayout(&window);
    auto* normal = new QLineEdit(&window);
    normal->setAccessibleName(u"Name"_s);
    auto* password = new QLineEdit(&window);
    // Qt reports a line edit in this echo mode to accessibility as a password field, which is what
    // the focus watcher has to recognise.
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(u"Password"_s);
    layout->addWidget(normal);
    layout->addWidget(password);
    const auto report = [](const char* field, const QString& text) {
        std::printf("%s:%s\n", field, text.toUtf8().constData());
        // Standard output is a pipe here and therefore fully buffered. Without the flush the
        // parent would wait for lines that are still held in this process.
        std::fflush(stdout);
    };
    QObject::connect(normal, &QLineEdit::textChanged, [&](const QString& text) { report("normal", text); });
    QObject::connect(password, &QLineEdit::textChanged, [&](const QString& text) { report("password", text); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        // Reading one byte less than the buffer keeps a closing zero for QByteArray. Each read is
        // taken as one command, which holds because the parent waits for "focused" before it sends
        // the next. End of input or an error ends the child.
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0) {
            app.quit();
            return;
        }
        window.activateWindow();
        (QByteArray(line).trimmed() == "password" ? password : normal)->setFocus();
        // Sent even when the field already had the focus, so every command gets an answer.
        std::printf("focused\n");
        std::fflush(stdout);
    });
    window.resize(320, 120);
    window.show();
    window.activateWindow();
    normal->setFocus();
    return app.exec();
}

// The parent's end of the child process: commands go out through focus, and the lines coming back
// fill texts and focusCount. Those change only while the event loop or a wait on the process runs.
class TargetWindow {
public:
    TargetWindow()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, QString::fromLatin1(displayName));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        // Qt normally turns its accessibility bridge on only when an assistive client asks for it.
        // This forces it on, so focus changes are announced.
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        environment.insert(QString::fromLatin1(kTargetVariable), u"1"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QCoreApplication::applicationFilePath());
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // Output can arrive in pieces; an incomplete line stays in the buffer until its end
            // has come.
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
                // Splits at the first colon only, so text may contain colons itself.
                // "password:;sig" has it at 8 and stores ";sig" under "password", replacing the
                // earlier value. "focused" has no colon, gives -1 and is counted instead.
                const qsizetype colon = line.indexOf(u':');
                if (colon > 0)
                    texts[line.left(colon)] = line.mid(colon + 1);
                else if (line == u"focused"_s)
                    ++focusCount;
            }
        });
        m_process.start();
    }
    ~TargetWindow()
    {
        // Closing the channel gives the child end of input, on which it quits by itself. It is
        // killed only if that takes longer than three seconds.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished();
    }
    bool started() { return m_process.waitForStarted(); }
    bool focus(const char* field)
    {
        // Taken before the command is written, so an answer to an earlier command cannot be
        // mistaken for this one.
        const int before = focusCount;
        m_process.write(QByteArray(field) + '\n');
        // A loaded machine starts the child and its accessibility slowly.
        return waitFor([&] { return focusCount > before; }, 30000);
    }

    QHash<QString, QString> texts;
    int focusCount = 0;

private:
    // Declared last, so it is destroyed first: the output handler never runs after texts and
    // focusCount are gone.
    QProcess m_process;
};

using SnippetPasswordFieldX11Test = test::RealClipboardFixture;

TEST_F(SnippetPasswordFieldX11Test, AbbreviationInAPasswordFieldStaysAsTyped)
{
    const QString storeFolder = QDir(data.path()).filePath(u"Pindra"_s);
    ASSERT_TRUE(QDir().mkpath(storeFolder));
    SnippetStore store({preferences, secureStore, scheduler, storage, SystemClock::instance(), storeFolder});
    Snippet signature;
    signature.abbreviation = u";sig"_s;
    signature.content = u"Kind regards"_s;
    store.setSnippets({signature});

    X11KeyMonitor monitor(displayName);
    ASSERT_TRUE(monitor.isAvailable());
    XTestKeyInjector keys(displayName);
    X11Workspace workspace(displayName, {}, {});
    AtSpiFocusWatcher focus;
    test::XTestTypist typist(displayName);
    ASSERT_TRUE(typist.isOpen());
    pasteboard.writeString(u"previous"_s);
    // Brings the history's count level with the pasteboard, so that the test's own write does not
    // look like a new copy.
    history.setLastChangeCount(pasteboard.changeCount());

    // The members are given by position. The focus watcher comes last, so the empty entries before
    // it have to stay.
    SnippetExpander expander({store,
                              monitor,
                              keys,
                              pasteboard,
                              scheduler,
                              SystemClock::instance(),
                              &workspace,
                              &history,
                              nullptr,
                              {},
                              [] { return false; },
                              {},
                              &focus});
    expander.start();
    ASSERT_TRUE(expander.isListening());
    ASSERT_TRUE(focus.isRunning()) << "the accessibility bus did not answer";

    TargetWindow target;
    ASSERT_TRUE(target.started());
    // A focus change made before the child's accessibility has joined the
    // bus is never announced, so move the focus again until one is heard.
    bool passwordFocused = false;
    // Each round goes through the normal field first, because focusing a field that already has
    // the focus would announce nothing. Ten rounds of up to three seconds each leave the child
    // time to join the bus.
    for (int attempt = 0; attempt < 10 && !passwordFocused; ++attempt) {
        ASSERT_TRUE(target.focus("normal"));
        ASSERT_TRUE(target.focus("password"));
        passwordFocused = waitFor([&] { return focus.isPasswordFieldFocused(); }, 3000);
    }
    ASSERT_TRUE(passwordFocused) << "the password field's focus never arrived";

    typist.type(";sig");
    ASSERT_TRUE(waitFor([&] { return target.texts.value(u"password"_s) == u";sig"_s; }))
        << target.texts.value(u"password"_s).toStdString();
    // The typed text has arrived, but an expansion could still follow, so it gets time to show
    // itself before the checks.
    QTest::qWait(700);
    EXPECT_EQ(target.texts.value(u"password"_s), u";sig"_s);
    // An empty buffer shows that the keys were not even collected, which is stricter than finding
    // that no expansion followed.
    EXPECT_TRUE(expander.buffer().isEmpty());
    EXPECT_FALSE(expander.isExpanding());
    EXPECT_EQ(pasteboard.string(), u"previous"_s);
    EXPECT_EQ(store.snippets().first().useCount, 0);

    // The same keys in the normal field expand.
    ASSERT_TRUE(target.focus("normal"));
    // The child has moved its focus, but the watcher hears of it separately over the bus. Keys
    // typed before that would still count as typed into the password field.
    ASSERT_TRUE(waitFor([&] { return !focus.isPasswordFieldFocused(); }, 30000));
    typist.type(";sig");
    // The field must hold the snippet alone, so the four typed characters have to be gone as well.
    EXPECT_TRUE(waitFor([&] { return target.texts.value(u"normal"_s) == u"Kind regards"_s; }))
        << target.texts.value(u"normal"_s).toStdString();
    ASSERT_TRUE(waitFor([&] { return !expander.isExpanding(); }));
    EXPECT_EQ(target.texts.value(u"password"_s), u";sig"_s);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    // Has to come first: the child shares the parent's display, so it must not start a desktop or
    // run the tests again.
    if (qEnvironmentVariableIsSet(pindra::kTargetVariable))
        return pindra::runTarget(argc, argv);
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "No session bus: run the test under dbus-run-session\n");
        return 1;
    }
    // An inherited address would lead to the accessibility bus of the surrounding session. Without
    // it the bus is looked up through the private session bus, by this process and by the child,
    // which inherits the environment.
    qunsetenv("AT_SPI_BUS_ADDRESS");
    return pindra::test::desktopTestMain(argc, argv, 280, pindra::displayName);
}
