// The workspace against a real desktop: a private Xvfb, openbox as the
// window manager, and windows made here with chosen WM_CLASS, process and type.

#include "platform/linux/X11Workspace.h"

#include "x11/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Checks X11Workspace against windows that the tests create over their own Xlib connection, so the
// two meet only in what the X server holds. main starts one server for the whole run; each test
// then starts openbox, writes desktop entries into a temporary folder, makes windows and compares
// the workspace's answers with what it set up. Server, window manager and test run side by side,
// so the helpers poll until a change is visible before anything is compared. The window manager
// has to be started before the first window is made, because makeWindow waits for the client list
// that openbox keeps.
constexpr int waitMs = 10000;
QByteArray displayName;

// Reads a list of window ids from a property of the root window. A property that is absent or of
// another type gives an empty list, so callers cannot tell these from a list without entries.
std::vector<unsigned long> rootWindows(Display* x, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length counts 32-bit units, so at most 1024 ids are read. Asking for XA_WINDOW makes the
    // server return no items when the stored type differs.
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, property, False), 0, 1024, False, XA_WINDOW, &type,
                           &format, &count, &remaining, &data)
            == Success
        && data && format == 32) {
        // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits.
        // Reading it as 32-bit integers would split each id in two.
        values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    }
    // Stands outside the check above, because Xlib can return a buffer even when the format was
    // not the expected one.
    if (data)
        XFree(data);
    return values;
}

// Holds what one test puts on the shared server: a connection, a window manager, windows and
// helper processes. The server outlives the test, so all of it is recorded here for TearDown to
// remove before the next one starts.
class X11Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_x = XOpenDisplay(displayName.constData());
        ASSERT_NE(m_x, nullptr);
        ASSERT_TRUE(m_data.isValid());
        m_applications = m_data.filePath(u"applications"_s);
        ASSERT_TRUE(QDir().mkpath(m_applications));
    }

    void TearDown() override
    {
        // The windows go first, while the connection that made them is still open. Each id in the
        // list must still exist, since destroying a window twice raises an X error, and Xlib's
        // default handler ends the process on one.
        for (const unsigned long window : m_windows)
            XDestroyWindow(m_x, window);
        XSync(m_x, False);
        XCloseDisplay(m_x);
        test::endChild(m_windowManager);
        for (auto& process : m_processes) {
            process->kill();
            // Waiting after the kill reaps the child, so that no QProcess is destroyed while its
            // program still runs.
            process->waitForFinished(waitMs);
        }
    }

    // Returns once openbox manages new windows: a window mapped while it is
    // still starting may be missed, so a probe window is mapped until one is
    // taken.
    ::testing::AssertionResult startWindowManager()
    {
        m_windowManager = test::spawnDetachedChild("openbox", {"--sm-disable"}, displayName);
        if (m_windowManager <= 0)
            return ::testing::AssertionFailure() << "openbox could not be started";
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < waitMs) {
            // Each round maps a new probe and gives it 500 ms, so about 20 are tried within the
            // 10,000 ms.
            const unsigned long probe = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(m_x, probe);
            XSync(m_x, False);
            const bool taken = QTest::qWaitFor([&] { return isListed(probe); }, 500);
            // Destroyed whether it was taken or not, so that no probe is left among the windows
            // the test makes.
            XDestroyWindow(m_x, probe);
            XSync(m_x, False);
            // Waits for the probe to leave the list as well, so the test starts with only its own
            // windows listed.
            if (taken) {
                (void)QTest::qWaitFor([&] { return !isListed(probe); }, waitMs);
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "openbox did not take over the display (is it installed?)";
    }

    // openbox publishes the windows it manages in this root property, so being listed means that
    // it has taken the window over.
    bool isListed(unsigned long window)
    {
        const auto clients = rootWindows(m_x, "_NET_CLIENT_LIST");
        return std::find(clients.begin(), clients.end(), window) != clients.end();
    }

    // The path may name a sub-folder, which is created first. The body follows the group header
    // directly, so it must consist of whole lines that belong to that group.
    void writeEntry(const QString& relativePath, const QByteArray& body)
    {
        const QString path = m_applications + u'/' + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and so written out, when the function returns. An entry is therefore
        // complete before the test goes on.
        file.write("[Desktop Entry]\nType=Application\n" + body);
    }

    // Searches only the test's own folder, so entries installed on the machine cannot change a
    // result. The German locale is what makes Name[de] win over Name. Each call gives a new
    // workspace that has kept nothing from earlier questions.
    std::unique_ptr<X11Workspace> workspace()
    {
        return std::make_unique<X11Workspace>(displayName, QStringList{m_applications}, u"de_DE.UTF-8"_s);
    }

    // A process of its own for a window to name: `sleep`.
    qint64 otherProcess()
    {
        // The vector holds pointers, so a QProcess stays where it is when the vector grows. This
        // reference is good only until the next emplace_back.
        auto& process = m_processes.emplace_back(std::make_unique<QProcess>());
        // 300 seconds is meant to outlast any test; TearDown kills the process long before that.
        process->start(u"sleep"_s, {u"300"_s});
        EXPECT_TRUE(process->waitForStarted(waitMs));
        return process->processId();
    }

    // A mapped top-level window, once the window manager lists it.
    unsigned long makeWindow(const QByteArray& instance, const QByteArray& windowClass, qint64 pid,
                             const char* type = nullptr)
    {
        // Class, process and type are all set before the window is mapped, so they are complete
        // when the window manager first looks at it.
        const unsigned long window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 10, 10, 200, 150, 0, 0, 0xffffff);
        // The struct wants plain char pointers, but XSetClassHint only reads them, so casting the
        // const away changes nothing in the arrays.
        XClassHint hint{const_cast<char*>(instance.constData()), const_cast<char*>(windowClass.constData())};
        XSetClassHint(m_x, window, &hint);
        // A pid of 0 leaves the property off, which gives a window that names no process.
        if (pid > 0) {
            // Xlib reads format 32 data as longs, so the id is widened first. The address of a
            // 4-byte integer would make it read past the value on a 64-bit system.
            const unsigned long value = static_cast<unsigned long>(pid);
            XChangeProperty(m_x, window, XInternAtom(m_x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        // Without a type the property is left off, and the window manager has to treat the window
        // by its defaults.
        if (type) {
            const Atom typeAtom = XInternAtom(m_x, type, False);
            XChangeProperty(m_x, window, XInternAtom(m_x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&typeAtom), 1);
        }
        XMapWindow(m_x, window);
        XSync(m_x, False);
        // Recorded before the wait, so that TearDown removes the window even if it is never
        // listed.
        m_windows.push_back(window);
        const bool listed = QTest::qWaitFor([&] { return isListed(window); }, waitMs);
        EXPECT_TRUE(listed) << "the window manager did not take the window";
        return window;
    }

    // For windows from makeWindow only, and once for each: the id must be in m_windows, because
    // erasing at end() is undefined. Taking it out keeps TearDown from destroying it again.
    void destroyWindow(unsigned long window)
    {
        XDestroyWindow(m_x, window);
        XSync(m_x, False);
        m_windows.erase(std::find(m_windows.begin(), m_windows.end(), window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !isListed(window); }, waitMs));
    }

    // Waits up to waitMs for the window to come to the front, then asks once more and returns that
    // answer whatever it is. After a timeout the caller gets the application that is really in
    // front, or nothing, so it has to check.
    std::optional<RunningApplication> frontOnceItIs(const X11Workspace& workspace, unsigned long window)
    {
        (void)QTest::qWaitFor(
            [&] {
                const auto front = workspace.frontmostApplication();
                return front && front->windowID == window;
            },
            waitMs);
        return workspace.frontmostApplication();
    }

    Display* m_x = nullptr;
    // -1 stands for no window manager, either not started yet or already reaped by the test.
    pid_t m_windowManager = -1;
    QTemporaryDir m_data;
    QString m_applications;
    std::vector<unsigned long> m_windows;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(X11Desktop, ActivatedWindowsBecomeTheFrontApplicationByTheirDesktopEntry)
{
    ASSERT_TRUE(startWindowManager());
    // The first window names a `sleep` process, which the Exec line of the third entry matches as
    // well. Expecting the Editor here shows that StartupWMClass counts for more than the program.
    writeEntry(u"org.example.Editor.desktop"_s, "Name=Editor\nName[de]=Bearbeiter\nStartupWMClass=PindraEditorWin\n");
    // Found by the instance "notes", which differs from the id only in case. The class NotesClass
    // matches no entry.
    writeEntry(u"Notes.desktop"_s, "Name=Notes\nExec=notes-app\n");
    // Neither "zzz" nor "Zzz" matches an entry, so only the program of the window's process leads
    // here. The sub-folder becomes part of the id, joined by a dash: tools/sleeper.desktop gives
    // tools-sleeper.
    writeEntry(u"tools/sleeper.desktop"_s, "Name=Sleeper\nExec=/usr/bin/sleep 5\n");

    struct Case {
        const char* what;
        QByteArray instance, windowClass;
        bool ownProcess;
        bool hasProcess;
        std::optional<QString> id, name;
    };
    const std::vector<Case> cases = {
        {"StartupWMClass, localised name", "editor-main", "PindraEditorWin", false, true, u"org.example.Editor"_s,
         u"Bearbeiter"_s},
        {"instance against the id", "notes", "NotesClass", false, true, u"Notes"_s, u"Notes"_s},
        {"program, entry in a sub-folder", "zzz", "Zzz", false, true, u"tools-sleeper"_s, u"Sleeper"_s},
        {"no entry: the class", "strange", "StrangeClass", false, false, u"StrangeClass"_s, u"StrangeClass"_s},
        {"our own window", "pindra", "Pindra", true, true, u"com.pindra.app"_s, u"Pindra"_s},
    };
    std::vector<std::pair<unsigned long, qint64>> windows;
    for (const Case& c : cases) {
        // Three sources: this test's own process, a new `sleep`, or 0 for none. The value is kept
        // beside the window, because the workspace must report the same number, 0 included.
        const qint64 pid = c.ownProcess ? qint64(::getpid()) : c.hasProcess ? otherProcess() : 0;
        windows.emplace_back(makeWindow(c.instance, c.windowClass, pid), pid);
    }

    auto desktop = workspace();
    // Backwards, so every activation moves the focus to another window.
    for (int i = int(cases.size()) - 1; i >= 0; --i) {
        const Case& c = cases[i];
        const auto [window, pid] = windows[i];
        // Only the window id is filled in, so activation has to manage without a process or a
        // bundle identifier.
        RunningApplication target;
        target.windowID = window;
        EXPECT_TRUE(desktop->activate(target)) << c.what;
        const auto front = frontOnceItIs(*desktop, window);
        ASSERT_TRUE(front) << c.what;
        EXPECT_EQ(front->windowID, window) << c.what;
        EXPECT_EQ(front->bundleIdentifier, c.id) << c.what;
        EXPECT_EQ(front->localizedName, c.name) << c.what;
        EXPECT_EQ(front->processIdentifier, pid) << c.what;
        EXPECT_TRUE(front->isRegular) << c.what;
        // The stacking list runs from bottom to top, so its last entry is the topmost window. It
        // can be updated after the focus has changed, hence the wait.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return rootWindows(m_x, "_NET_CLIENT_LIST_STACKING").back() == window; }, waitMs))
            << c.what << ": not raised";
    }
}

TEST_F(X11Desktop, RunningApplicationsAreListedOncePerProcessWithTheirKind)
{
    ASSERT_TRUE(startWindowManager());
    const qint64 editor = otherProcess();
    const qint64 panel = otherProcess();
    const qint64 splash = otherProcess();
    // The editor process gets three windows: one without a type, one typed as normal and one
    // utility window. With the panel and the splash that makes five windows but only three
    // processes.
    const unsigned long first = makeWindow("editor", "Editor", editor);
    makeWindow("panel", "Panel", panel, "_NET_WM_WINDOW_TYPE_DOCK");
    makeWindow("splash", "Splash", splash, "_NET_WM_WINDOW_TYPE_SPLASH");
    const unsigned long second = makeWindow("editor", "Editor", editor, "_NET_WM_WINDOW_TYPE_NORMAL");
    const unsigned long tool = makeWindow("editor", "Editor", editor, "_NET_WM_WINDOW_TYPE_UTILITY");

    auto desktop = workspace();
    RunningApplication raiseFirst;
    raiseFirst.windowID = first;
    // Puts the first window above the second, which was mapped later. Without this the window
    // expected for the editor below would not be settled by the stacking order.
    ASSERT_TRUE(desktop->activate(raiseFirst));
    ASSERT_TRUE(frontOnceItIs(*desktop, first));

    const QList<RunningApplication> running = desktop->runningApplications();
    QHash<qint64, RunningApplication> byProcess;
    QList<qint64> order;
    for (const RunningApplication& app : running) {
        // Checked before the insert, because a QHash would replace the earlier entry and hide the
        // duplicate.
        EXPECT_FALSE(byProcess.contains(app.processIdentifier)) << "listed twice: " << app.processIdentifier;
        byProcess.insert(app.processIdentifier, app);
        order << app.processIdentifier;
    }
    ASSERT_EQ(byProcess.size(), 3);
    EXPECT_TRUE(byProcess[editor].isRegular);
    EXPECT_FALSE(byProcess[panel].isRegular);
    EXPECT_FALSE(byProcess[splash].isRegular);
    EXPECT_EQ(byProcess[editor].bundleIdentifier, u"Editor"_s);
    // It stands for its topmost normal window (the utility window is above it).
    EXPECT_EQ(byProcess[editor].windowID, first);
    Q_UNUSED(second);
    Q_UNUSED(tool);
    // Stacking order from the bottom: the panel lives in the layer above all
    // ordinary windows.
    EXPECT_EQ(order.last(), panel);
}

// The front window is read in a few rounds of requests sent together; it
// must come out as the list of running applications reads the same window,
// one request at a time: for every kind of window and of class hint.
TEST_F(X11Desktop, TheFrontApplicationReadsAsTheListReadsTheSameWindow)
{
    ASSERT_TRUE(startWindowManager());
    writeEntry(u"org.example.Editor.desktop"_s, "Name=Editor\nStartupWMClass=PindraEditorWin\n");
    struct Case {
        const char* what;
        QByteArray instance, windowClass;
        bool hasProcess;
        const char* type;
    };
    // WM_CLASS holds two strings, each ended by a zero byte, so an empty part leaves two zero
    // bytes in a row or one at the very start. The last two cases cover both places.
    const std::vector<Case> cases = {
        {"by its desktop entry", "editor-main", "PindraEditorWin", true, nullptr},
        {"no process", "strange", "StrangeClass", false, nullptr},
        {"a utility window", "tool", "Tool", true, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {"a dialog", "dialog", "Dialog", true, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"an empty class", "lonely", "", true, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {"an empty instance", "", "OnlyClass", false, nullptr},
    };
    std::vector<unsigned long> windows;
    for (const Case& c : cases)
        windows.push_back(makeWindow(c.instance, c.windowClass, c.hasProcess ? otherProcess() : 0, c.type));

    auto desktop = workspace();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        RunningApplication target;
        target.windowID = windows[i];
        ASSERT_TRUE(desktop->activate(target));
        const auto front = frontOnceItIs(*desktop, windows[i]);
        ASSERT_TRUE(front);
        ASSERT_EQ(front->windowID, windows[i]);
        // Asked only once the window is in front, so both answers describe the same state. The
        // entry is looked up by window and not by process, since two of the cases have no process.
        const QList<RunningApplication> running = desktop->runningApplications();
        const auto listed = std::find_if(running.cbegin(), running.cend(),
                                         [&](const RunningApplication& app) { return app.windowID == windows[i]; });
        ASSERT_NE(listed, running.cend());
        EXPECT_EQ(*front, *listed);
    }
}

// A workspace keeps the front window's facts between questions: asked
// again after each change that could alter them, it answers as a workspace
// made afterwards does.
TEST_F(X11Desktop, AWorkspaceAskedAgainAfterEachChangeAnswersAsANewOne)
{
    ASSERT_TRUE(startWindowManager());
    writeEntry(u"org.example.Editor.desktop"_s, "Name=Editor\nStartupWMClass=PindraEditorWin\n");
    const unsigned long first = makeWindow("notes", "NotesClass", otherProcess());
    const unsigned long second = makeWindow("tool", "Tool", otherProcess());
    // Started ahead of the steps, so that the step using it changes nothing but the window's
    // property.
    const qint64 anotherProcess = otherProcess();
    // Goes through workspaces of its own, so the one under test can learn of the new front window
    // only from the display.
    auto activate = [&](unsigned long window) {
        RunningApplication target;
        target.windowID = window;
        EXPECT_TRUE(workspace()->activate(target));
        (void)frontOnceItIs(*workspace(), window);
    };
    // Replaces the property with a single 32-bit value. It takes the type as an argument because
    // it writes a process id as well as an atom.
    auto setAtoms = [&](unsigned long window, const char* property, Atom type, unsigned long value) {
        XChangeProperty(m_x, window, XInternAtom(m_x, property, False), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(m_x, False);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other and must keep this order: class, process, type and title are
    // changed on the second window while it is in front, and only then is it closed.
    const std::vector<Step> steps = {
        {"the first window activated", [&] { activate(first); }},
        {"the second window activated", [&] { activate(second); }},
        {"the front window's class changed",
         [&] {
             XClassHint hint{const_cast<char*>("editor-main"), const_cast<char*>("PindraEditorWin")};
             XSetClassHint(m_x, second, &hint);
             XSync(m_x, False);
         }},
        {"its process changed", [&] { setAtoms(second, "_NET_WM_PID", XA_CARDINAL, anotherProcess); }},
        {"its type changed",
         [&] {
             setAtoms(second, "_NET_WM_WINDOW_TYPE", XA_ATOM, XInternAtom(m_x, "_NET_WM_WINDOW_TYPE_UTILITY", False));
         }},
        {"a title changed, nothing else",
         [&] {
             // The other side of the check: a change that touches none of the facts must leave the
             // answer right as well.
             XStoreName(m_x, second, "another title");
             XSync(m_x, False);
         }},
        {"the front window closed",
         [&] {
             // openbox may pass the focus on to the remaining window a little later. The result of
             // the wait is dropped, because either outcome will do as long as both workspaces
             // agree.
             destroyWindow(second);
             (void)QTest::qWaitFor([&] { return workspace()->frontmostApplication() != std::nullopt; }, 1000);
         }},
        {"the window manager quit",
         [&] {
             test::endChild(m_windowManager);
             // Waits until a new workspace sees nothing, so that the comparison does not fall into
             // the middle of the shutdown.
             EXPECT_TRUE(QTest::qWaitFor([&] { return workspace()->frontmostApplication() == std::nullopt; }, waitMs));
         }},
    };
    // One instance for all the steps, so that whatever it remembers from one is still there in the
    // next.
    auto kept = workspace();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Asked before the change, so it holds the answer from before.
        (void)kept->frontmostApplication();
        step.change();
        const std::optional<RunningApplication> fresh = workspace()->frontmostApplication();
        EXPECT_EQ(kept->frontmostApplication(), fresh);
        // The first question after a change may make it read the window again, while the second
        // may be answered from what it kept. Both have to match.
        EXPECT_EQ(kept->frontmostApplication(), fresh) << "asked twice";
    }
}

TEST_F(X11Desktop, ActivatingAnApplicationWhoseWindowClosedUsesItsOtherWindow)
{
    ASSERT_TRUE(startWindowManager());
    const qint64 editor = otherProcess();
    const unsigned long kept = makeWindow("editor", "Editor", editor);
    // Shares its process with the window above, which is the only link left once this one is
    // destroyed.
    const unsigned long closed = makeWindow("editor", "Editor", editor);
    // A window of another process, so that activating just any remaining window would not pass
    // unnoticed.
    const unsigned long other = makeWindow("other", "Other", otherProcess());

    auto desktop = workspace();
    RunningApplication app;
    app.processIdentifier = editor;
    app.windowID = closed;
    // From here on app.windowID names a window that no longer exists, as in a record taken before
    // the user closed it.
    destroyWindow(closed);

    EXPECT_TRUE(desktop->activate(app));
    EXPECT_EQ(frontOnceItIs(*desktop, kept)->windowID, kept);

    // No clue leads anywhere: the process runs but has no window, the identifier matches nothing,
    // and the window is gone. Activation must report false.
    RunningApplication gone;
    gone.processIdentifier = otherProcess();
    gone.bundleIdentifier = u"nothing.here"_s;
    gone.windowID = closed;
    EXPECT_FALSE(desktop->activate(gone));
    Q_UNUSED(other);
}

// "Hide Others": the window manager iconifies the ordinary windows of the
// other processes; our own windows and the other kinds stay.
TEST_F(X11Desktop, HideOthersIconifiesTheOtherApplicationsWindows)
{
    ASSERT_TRUE(startWindowManager());
    const unsigned long editor = makeWindow("editor", "Editor", otherProcess());
    const unsigned long browser = makeWindow("browser", "Browser", otherProcess());
    const unsigned long dock = makeWindow("panel", "Panel", otherProcess(), "_NET_WM_WINDOW_TYPE_DOCK");
    // Carries the test's own process id, which is how the workspace can tell that it is not one of
    // the others.
    const unsigned long own = makeWindow("pindra", "Pindra", QCoreApplication::applicationPid());
    const Atom wmState = XInternAtom(m_x, "WM_STATE", False);
    // The window manager keeps WM_STATE on each window it manages: the state, then an icon window,
    // hence a length of 2. Only the first value is used.
    const auto state = [&](unsigned long window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Differs from WithdrawnState (0), NormalState (1) and IconicState (3), so a property that
        // could not be read is not taken for a state.
        long value = -1;
        if (XGetWindowProperty(m_x, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data)
                == Success
            && data && count > 0)
            value = reinterpret_cast<long*>(data)[0];
        if (data)
            XFree(data);
        return value;
    };

    auto desktop = workspace();
    EXPECT_TRUE(desktop->canHideOthers());
    ASSERT_TRUE(desktop->hideOthers());
    EXPECT_TRUE(QTest::qWaitFor([&] { return state(editor) == IconicState && state(browser) == IconicState; }, waitMs))
        << "the other applications' windows were not iconified";
    // The others are iconified by now. The pause gives a wrong request for our own window or the
    // dock time to take effect before they are checked.
    QTest::qWait(200);
    EXPECT_EQ(state(own), NormalState);
    EXPECT_NE(state(dock), IconicState);
}

TEST_F(X11Desktop, WithoutAWindowManagerThereIsNothing)
{
    // A window manager that quit leaves its properties behind on the root.
    ASSERT_TRUE(startWindowManager());
    const unsigned long window = makeWindow("editor", "Editor", otherProcess());
    auto desktop = workspace();
    ASSERT_TRUE(frontOnceItIs(*desktop, window));
    ::kill(m_windowManager, SIGKILL);
    ::waitpid(m_windowManager, nullptr, 0);
    // The process was killed and reaped by hand, so its id may be given to another one. Without
    // the reset TearDown would pass the old id to endChild.
    m_windowManager = -1;
    // SIGKILL left openbox no chance to clean up. The root still names its check window, so the
    // mere presence of the property does not show that a window manager runs.
    ASSERT_FALSE(rootWindows(m_x, "_NET_SUPPORTING_WM_CHECK").empty()) << "no stale property left to ignore";

    EXPECT_EQ(desktop->frontmostApplication(), std::nullopt);
    EXPECT_TRUE(desktop->runningApplications().isEmpty());
    RunningApplication app;
    // The window itself still exists, so a refusal can only come from the missing window manager.
    app.windowID = window;
    EXPECT_FALSE(desktop->activate(app));
    EXPECT_FALSE(desktop->canHideOthers());
    EXPECT_FALSE(desktop->hideOthers());
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    pindra::test::PrivateXServer server;
    if (!server.start()) {
        fprintf(stderr, "Could not start Xvfb (is the xvfb package installed?)\n");
        // A missing server fails the run instead of skipping it, so the tests cannot seem to pass
        // where Xvfb is not installed.
        return 1;
    }
    // Set before RUN_ALL_TESTS, because SetUp, the workspaces and openbox all take the display's
    // name from here.
    pindra::displayName = server.name();
    // Keeps a Wayland session of the surrounding desktop from being picked up here or by a child
    // process in place of the private server.
    qunsetenv("WAYLAND_DISPLAY");
    int result = 0;
    {
        // The application object drives the event loop that the waits and QProcess rely on. The
        // inner block destroys it while the server is still running.
        QCoreApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
