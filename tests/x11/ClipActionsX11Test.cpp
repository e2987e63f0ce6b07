// The dashboard's copy actions on the real clipboard of a private Xvfb, read
// back by xclip as another application.

#include "ClipboardTestMain.h"

#include "dashboard/ClipActions.h"
#include "dashboard/MainDashboardModel.h"
#include "platform/fake/RecordingOpener.h"

#include "x11/RealClipboardFixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int waitMs = 10000;

class ClipActionsX11Test : public test::RealClipboardFixture {
protected:
    // What another client reads from the clipboard as UTF-8 text; none when
    // it cannot.
    std::optional<QString> readElsewhere()
    {
        QProcess reader;
        // The UTF8_STRING target makes xclip ask for the converted text, so the check covers what
        // the selection owner serves, not only what Qt holds in this process.
        reader.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, u"UTF8_STRING"_s});
        // We own the clipboard, so the event loop must keep running to answer.
        const bool finished = QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, waitMs);
        EXPECT_TRUE(finished) << "xclip -o did not finish";
        // A timeout, a crash or a non-zero exit code gives nullopt rather than an empty string, so
        // a failed read can't pass for a clip with no text.
        if (!finished || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    MainDashboardModel dashboard{{history, preferences, SystemClock::instance(), scheduler, &notifications}};
    RecordingOpener opener;
    // Built from the dashboard and the opener, so it has to stay declared after them: members are
    // initialised in declaration order and destroyed in reverse.
    ClipActions actions{{dashboard, history, pasteboard, opener, preferences}};
};

TEST_F(ClipActionsX11Test, CopiedClipsAreReadByAnotherApplication)
{
    ClipboardItem text;
    text.content = u"Grüße, straße\nline two"_s;
    ClipboardItem code;
    code.type = ClipboardType::code;
    code.content = u"print(\"hi\")"_s;
    code.language = u"python"_s;
    ClipboardItem link;
    link.type = ClipboardType::link;
    link.content = u"https://example.com/a?utm_source=news&id=3"_s;
    history.setItems({text, code, link});

    // One copy command, the clip it is applied to and the exact text xclip must then read.
    struct Case {
        const char* name;
        ClipCommand command;
        ClipboardItem item;
        QString read;
    };
    // Upper-casing lengthens the text, since each ß becomes SS: "straße" turns into "STRASSE". The
    // Markdown link drops utm_source from the query but keeps id=3.
    const Case cases[] = {
        {"the clip itself", ClipCommand::copyToClipboard, text, text.content},
        {"as plain text", ClipCommand::copyAsPlainText, text, text.content},
        {"upper case", ClipCommand::copyUppercase, text, u"GRÜSSE, STRASSE\nLINE TWO"_s},
        {"code block", ClipCommand::copyMarkdownCodeBlock, code, u"```python\nprint(\"hi\")\n```"_s},
        {"Markdown link", ClipCommand::copyMarkdownLink, link, u"[Link](https://example.com/a?id=3)"_s},
    };
    // The checks are EXPECTs, so one failing command doesn't hide the ones after it, and the trace
    // names the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actions.perform(c.command, c.item);
        EXPECT_TRUE(dashboard.showCopiedAlert);
        // An empty optional never equals a QString, so a failed read fails here too.
        EXPECT_EQ(readElsewhere(), c.read);
    }
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    return pindra::test::clipboardTestMain(argc, argv, "test_x11_clip_actions");
}
