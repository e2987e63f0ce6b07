// The real clipboard between X11 clients: a private Xvfb, xclip as the other
// application, and QtPasteboard on the xcb platform.

#include "platform/linux/QtPasteboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int waitMs = 10000;

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage testImage()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(0, 128, 0, 255));
    image.setPixel(3, 2, qRgba(255, 0, 0, 255));
    return image;
}

class QtPasteboardX11Test : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto& owner : m_owners) {
            owner->kill();
            owner->waitForFinished(waitMs);
        }
    }

    // Another client takes the clipboard and offers `bytes` as `target` (the
    // default is xclip's UTF8_STRING); returns once the pasteboard noticed.
    ::testing::AssertionResult copyElsewhere(const QByteArray& bytes, const QString& target = {})
    {
        const qint64 before = m_pasteboard.changeCount();
        QStringList arguments{u"-selection"_s, u"clipboard"_s, u"-quiet"_s, u"-i"_s};
        if (!target.isEmpty())
            arguments << u"-t"_s << target;
        auto& owner = m_owners.emplace_back(std::make_unique<QProcess>());
        owner->setStandardOutputFile(QProcess::nullDevice());
        owner->setStandardErrorFile(QProcess::nullDevice());
        owner->start(u"xclip"_s, arguments);
        if (!owner->waitForStarted(waitMs))
            return ::testing::AssertionFailure() << "xclip did not start";
        owner->write(bytes);
        owner->closeWriteChannel();
        // A change alone may still be the previous owner going away.
        const QString type = target.isEmpty() ? u"text/plain"_s : target;
        const bool arrived = QTest::qWaitFor(
            [&] { return m_pasteboard.changeCount() > before && m_pasteboard.data(type) == bytes; }, waitMs);
        if (!arrived)
            return ::testing::AssertionFailure() << "the copy as " << type.toStdString() << " did not arrive; types: "
                                                 << m_pasteboard.types().join(u' ').toStdString();
        return ::testing::AssertionSuccess();
    }

    // What another client reads from the clipboard as `target`; none when
    // the clipboard has nothing to offer.
    std::optional<QByteArray> readElsewhere(const QString& target)
    {
        QProcess reader;
        reader.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, target});
        // We own the clipboard, so the event loop must keep running to answer.
        const bool finished = QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, waitMs);
        EXPECT_TRUE(finished) << "xclip -o did not finish";
        if (!finished || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
            return std::nullopt;
        return reader.readAllStandardOutput();
    }

    QtPasteboard m_pasteboard;
    std::vector<std::unique_ptr<QProcess>> m_owners;
};

TEST_F(QtPasteboardX11Test, textCopiedElsewhereIsRead)
{
    ASSERT_TRUE(copyElsewhere(u"Grüße aus X11\nzweite Zeile"_s.toUtf8()));

    EXPECT_TRUE(m_pasteboard.types().contains(u"text/plain"_s)) << m_pasteboard.types().join(u' ').toStdString();
    EXPECT_EQ(m_pasteboard.string(), u"Grüße aus X11\nzweite Zeile"_s);
    EXPECT_TRUE(m_pasteboard.fileURLs().isEmpty());
    EXPECT_TRUE(m_pasteboard.image().isNull());
}

TEST_F(QtPasteboardX11Test, uriListIsReadAsFileURLs)
{
    ASSERT_TRUE(copyElsewhere("file:///tmp/a%20b.txt\r\nfile:///etc/hosts\r\n", u"text/uri-list"_s));

    EXPECT_EQ(m_pasteboard.types(), QStringList{u"text/uri-list"_s});
    EXPECT_EQ(m_pasteboard.fileURLs(), (QList<QUrl>{QUrl::fromLocalFile(u"/tmp/a b.txt"_s), QUrl::fromLocalFile(u"/etc/hosts"_s)}));
    EXPECT_EQ(m_pasteboard.string(), std::nullopt);
}

TEST_F(QtPasteboardX11Test, pngImageIsRead)
{
    const QByteArray png = pngOf(testImage());
    ASSERT_TRUE(copyElsewhere(png, u"image/png"_s));

    EXPECT_EQ(m_pasteboard.types(), QStringList{u"image/png"_s});
    EXPECT_EQ(m_pasteboard.data(u"image/png"_s), png);
    EXPECT_EQ(m_pasteboard.image().convertToFormat(QImage::Format_ARGB32), testImage());
}

TEST_F(QtPasteboardX11Test, markerTypesAreListed)
{
    for (const QString& marker : {u"x-kde-passwordManagerHint"_s, u"org.nspasteboard.ConcealedType"_s}) {
        ASSERT_TRUE(copyElsewhere("secret", marker));
        EXPECT_TRUE(m_pasteboard.types().contains(marker)) << m_pasteboard.types().join(u' ').toStdString();
        EXPECT_TRUE(PasteboardType::containsMarkerType(m_pasteboard.types()));
    }
}

// The history records the count right after its own write; neither the write
// nor anything X11 reports about it later may move the count again, while
// the next copy of another client must.
TEST_F(QtPasteboardX11Test, ownWriteCountsAtOnceAndOnlyOnce)
{
    ASSERT_TRUE(copyElsewhere("before"));
    const qint64 before = m_pasteboard.changeCount();

    m_pasteboard.writeString(u"written by us"_s);
    const qint64 afterWrite = m_pasteboard.changeCount();
    EXPECT_EQ(afterWrite, before + 1);

    // A full round trip through the server: whatever it queued for us about
    // our own ownership has been handled once another client got the text.
    EXPECT_EQ(readElsewhere(u"UTF8_STRING"_s), "written by us");
    EXPECT_EQ(m_pasteboard.changeCount(), afterWrite);
    EXPECT_EQ(m_pasteboard.string(), u"written by us"_s);

    ASSERT_TRUE(copyElsewhere("after"));
    EXPECT_GT(m_pasteboard.changeCount(), afterWrite);
    EXPECT_EQ(m_pasteboard.string(), u"after"_s);
}

TEST_F(QtPasteboardX11Test, ownWritesReachOtherClients)
{
    m_pasteboard.writeFileURLs({QUrl::fromLocalFile(u"/tmp/one file"_s), QUrl::fromLocalFile(u"/tmp/two"_s)});
    const auto uris = readElsewhere(u"text/uri-list"_s);
    ASSERT_TRUE(uris.has_value());
    EXPECT_EQ(uris->trimmed().split('\n').size(), 2);
    EXPECT_TRUE(uris->contains("file:///tmp/one%20file")) << uris->toStdString();

    m_pasteboard.writeImage(testImage());
    const auto png = readElsewhere(u"image/png"_s);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32), testImage());

    m_pasteboard.writeData({{u"text/html"_s, "<b>bold</b>"}, {u"text/plain"_s, "bold"}});
    EXPECT_EQ(readElsewhere(u"text/html"_s), "<b>bold</b>");
    EXPECT_EQ(readElsewhere(u"UTF8_STRING"_s), "bold");

    const qint64 beforeClear = m_pasteboard.changeCount();
    m_pasteboard.clearContents();
    EXPECT_EQ(m_pasteboard.changeCount(), beforeClear + 1);
    EXPECT_TRUE(m_pasteboard.types().isEmpty());
    EXPECT_EQ(readElsewhere(u"UTF8_STRING"_s), std::nullopt);
}

} // namespace
} // namespace pindra

namespace {

// A private X server on the first free display from :90 up. It is told to
// die with us, so a crashed test leaves no server behind.
struct Xvfb {
    pid_t pid = -1;
    int display = -1;

    bool start()
    {
        for (int n = 90; n < 140; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            if (startOn(n))
                return true;
        }
        return false;
    }

    // Xvfb writes the display number to -displayfd once it accepts clients;
    // end of file instead means it gave up (e.g. another server won the race).
    bool startOn(int n)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return false;
        const QByteArray displayArg = ':' + QByteArray::number(n);
        const QByteArray fdArg = QByteArray::number(ready[1]);
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::fcntl(ready[1], F_SETFD, 0);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", displayArg.constData(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                     "-displayfd", fdArg.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        if (child < 0) {
            ::close(ready[0]);
            return false;
        }
        // Read the whole line: closing the pipe early kills the server with
        // EPIPE on its second write.
        QByteArray answer;
        pollfd readyPoll{ready[0], POLLIN, 0};
        while (!answer.endsWith('\n') && ::poll(&readyPoll, 1, 15000) == 1) {
            char chunk[16];
            const ssize_t got = ::read(ready[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            answer.append(chunk, got);
        }
        const bool answered = answer.endsWith('\n');
        ::close(ready[0]);
        if (!answered || !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return false;
        }
        pid = child;
        display = n;
        return true;
    }

    ~Xvfb()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

// X reports a clipboard change some time after it happened, so a report left
// over from one case could pass for a copy in the next. Without a filter,
// every case therefore runs alone, in a child process with its own server.
int runEachCaseAlone()
{
    QStringList failed;
    int cases = 0;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const QByteArray name = QByteArray(suite.name()) + '.' + suite.GetTestInfo(t)->name();
            const QByteArray filter = "--gtest_filter=" + name;
            fflush(stdout);
            const pid_t child = ::fork();
            if (child == 0) {
                ::execl("/proc/self/exe", "test_x11_pasteboard", filter.constData(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            int status = 0;
            if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failed << QString::fromLatin1(name);
            ++cases;
        }
    }
    printf("\n%d cases, each in its own server; failed: %s\n", cases,
           failed.isEmpty() ? "none" : qPrintable(failed.join(u", ")));
    return failed.isEmpty() && cases > 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(filter) == "*")
        return runEachCaseAlone();
    Xvfb server;
    if (!server.start()) {
        fprintf(stderr, "Could not start Xvfb (is the xvfb package installed?)\n");
        return 1;
    }
    qputenv("DISPLAY", ':' + QByteArray::number(server.display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    int result = 0;
    {
        // Gone before the server is, so Qt never sees the connection drop.
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
