// The actions on selected text on X11: a private Xvfb with openbox, the
// real clipboard and PRIMARY, XTest keys, xclip as the application that
// holds the selection and a text window of this process as the target.

#include "platform/linux/QtPasteboard.h"
#include "platform/linux/XTestKeyInjector.h"
#include "support/SelectionServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextCursor>

#include <memory>
#include <vector>

#include "x11/DesktopTestMain.h"

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Bounds one xclip run, the target's first exposure and the end of each owner process, in
// milliseconds. The calls to test::waitFor pass no limit and so do not use it.
constexpr int waitMs = 10000;
// Handed to desktopTestMain by main. The fixture's key injector reads it while being constructed,
// so it has to hold the display's name before the first test object is made.
QByteArray displayName;

// xclip's view of a selection ("clipboard", "primary"); none when it has no owner.
std::optional<QString> readSelection(const QString& selection)
{
    QProcess reader;
    reader.start(u"xclip"_s, {u"-selection"_s, selection, u"-o"_s, u"-t"_s, u"UTF8_STRING"_s});
    // This process may own it: the event loop answers while xclip waits.
    if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, waitMs)) {
        // A reader that hangs gives the same empty optional as a selection without an owner, so
        // callers cannot tell the two apart.
        reader.kill();
        reader.waitForFinished();
        return std::nullopt;
    }
    // An xclip that finds nothing to read exits with an error. An owner holding empty text is
    // different: that yields an engaged optional with an empty string.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// Plays both sides of an action: xclip processes own PRIMARY and the clipboard, and the editor is
// the focused window that receives the keys. select and copy return success only after a separate
// xclip has read the new state back.
class X11Desktop final : public test::SelectionServicesDesktop {
public:
    X11Desktop()
    {
        editor.setWindowTitle(u"target"_s);
        editor.resize(400, 200);
    }
    ~X11Desktop() override
    {
        // Each xclip here stays alive for as long as it holds its selection, so it is ended
        // explicitly and waited for.
        for (auto& owner : owners) {
            owner->kill();
            owner->waitForFinished(waitMs);
        }
    }

    ::testing::AssertionResult show()
    {
        editor.show();
        if (!QTest::qWaitForWindowExposed(&editor, waitMs))
            return ::testing::AssertionFailure() << "the target never showed";
        // XTest keys go to whichever window has the focus, so being visible is not enough: success
        // also needs the editor to be the active window.
        editor.activateWindow();
        if (!test::waitFor([&] { return QApplication::activeWindow() == &editor; }))
            return ::testing::AssertionFailure() << "the target never had the focus";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult select(const QString& before, const QString& selected, const QString& after) override
    {
        editor.setPlainText(before + selected + after);
        QTextCursor cursor(editor.document());
        // The first call moves anchor and position together, the second moves only the position.
        // With before "ab" and selected "cd" they end at 2 and 4, which selects "cd".
        cursor.setPosition(int(before.size()));
        cursor.setPosition(int((before + selected).size()), QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        // The selection's owner goes away first: with nothing selected, PRIMARY has no owner.
        if (primaryOwner) {
            primaryOwner->kill();
            primaryOwner->waitForFinished(waitMs);
            primaryOwner = nullptr;
        }
        if (selected.isEmpty()) {
            if (!test::waitFor([] { return !readSelection(u"primary"_s); }))
                return ::testing::AssertionFailure() << "PRIMARY kept an owner";
            return ::testing::AssertionSuccess();
        }
        primaryOwner = own(u"primary"_s, selected);
        // own returns once the text is handed to the process, possibly before xclip has claimed
        // the selection, so the text is read back until it matches.
        if (!test::waitFor([&] { return readSelection(u"primary"_s) == selected; }))
            return ::testing::AssertionFailure() << "xclip never took PRIMARY";
        return ::testing::AssertionSuccess();
    }

    QString targetText() override { return editor.toPlainText(); }
    std::optional<QString> clipboardText() override { return readSelection(u"clipboard"_s); }

    ::testing::AssertionResult copy(const QString& text) override
    {
        // An X selection has one owner at a time, so the new xclip displaces the previous holder.
        // Its process object stays in owners until the desktop is destroyed.
        own(u"clipboard"_s, text);
        if (!test::waitFor([&] { return readSelection(u"clipboard"_s) == text; }))
            return ::testing::AssertionFailure() << "xclip never took the clipboard";
        return ::testing::AssertionSuccess();
    }

    QPlainTextEdit editor;

private:
    QProcess* own(const QString& selection, const QString& text)
    {
        auto& owner = owners.emplace_back(std::make_unique<QProcess>());
        owner->setStandardOutputFile(QProcess::nullDevice());
        owner->setStandardErrorFile(QProcess::nullDevice());
        // With -quiet xclip stays in the foreground, so killing this process really drops the
        // selection. By default it would fork, and the copy left in the background would keep it.
        owner->start(u"xclip"_s, {u"-quiet"_s, u"-selection"_s, selection});
        owner->waitForStarted(waitMs);
        owner->write(text.toUtf8());
        // xclip reads its input to the end before it offers the text, so the channel has to be
        // closed.
        owner->closeWriteChannel();
        return owner.get();
    }

    std::vector<std::unique_ptr<QProcess>> owners;
    // Not owning: it points at an element of owners, whose unique_ptr keeps the address valid when
    // the vector grows. Null while nothing is selected.
    QProcess* primaryOwner = nullptr;
};

class ServicesX11Test : public ::testing::Test, protected test::SelectionServicesFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keys.isAvailable());
        ASSERT_TRUE(startServices(pasteboard, keys));
        ASSERT_TRUE(desktop.show());
    }
    // Runs before the members are destroyed, so the services stop while the pasteboard and the key
    // injector they were given still exist.
    void TearDown() override { stopServices(); }

    QtPasteboard pasteboard;
    XTestKeyInjector keys{displayName};
    X11Desktop desktop;
};

TEST_F(ServicesX11Test, EachActionWithAndWithoutTextOnPrimary)
{
    runTable(desktop);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    return pindra::test::desktopTestMain(argc, argv, 520, pindra::displayName);
}
