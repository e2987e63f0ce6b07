// The clipboard of a Wayland session: a private headless sway, wl-copy and
// wl-paste as the other applications, and the pasteboard Pindra picks for
// the session (data-control on its own connection) under the history store.

#include "PrivateSway.h"

#include "platform/SessionLayers.h"
#include "platform/linux/wayland/WaylandPasteboard.h"
#include "support/CaptureHistory.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int dataControlWaitMs = 10000;
// A type only the marker copies offer: a marker is told apart from any
// other change.
const QString markerType = u"application/x-pindra-test-marker"_s;

QImage testImage()
{
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(qRgba(0, 96, 200, 255));
    image.setPixel(4, 3, qRgba(255, 255, 0, 255));
    return image;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class DataControlSwayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasteboard) << "sway offers no data-control protocol"; }

    void TearDown() override
    {
        for (auto& owner : owners) {
            ::kill(pid_t(owner->processId()), SIGCONT);
            owner->kill();
            owner->waitForFinished(dataControlWaitMs);
        }
        // The clipboard emptied by the owners' end is told to the pasteboard
        // a moment later; the next test starts once it was.
        if (pasteboard && !owners.empty()) {
            QElapsedTimer quiet;
            quiet.start();
            for (qint64 count = pasteboard->changeCount(); quiet.elapsed() < 300;) {
                QTest::qWait(20);
                if (pasteboard->changeCount() != count) {
                    count = pasteboard->changeCount();
                    quiet.restart();
                }
            }
        }
    }

    // wl-copy takes the clipboard with `bytes` as `type` and keeps serving
    // it; returns once the pasteboard was told of the change and reads the
    // type on offer (a change told late, such as the clipboard emptied by
    // the owner an earlier test ended, is not taken for this copy).
    ::testing::AssertionResult copyElsewhere(const QByteArray& bytes, const QString& type,
                                             const QStringList& extra = {})
    {
        const qint64 before = pasteboard->changeCount();
        auto& owner = owners.emplace_back(std::make_unique<QProcess>());
        owner->setStandardOutputFile(QProcess::nullDevice());
        owner->setStandardErrorFile(QProcess::nullDevice());
        owner->start(u"wl-copy"_s, QStringList{u"--foreground"_s, u"--type"_s, type} + extra);
        if (!owner->waitForStarted(dataControlWaitMs))
            return ::testing::AssertionFailure() << "wl-copy did not start";
        owner->write(bytes);
        owner->closeWriteChannel();
        QElapsedTimer waited;
        waited.start();
        qint64 seen = before;
        while (waited.elapsed() < dataControlWaitMs) {
            if (!QTest::qWaitFor([&] { return pasteboard->changeCount() > seen; },
                                 int(dataControlWaitMs - waited.elapsed())))
                break;
            seen = pasteboard->changeCount();
            if (offers(type))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no change was told for the copy as " << type.toStdString();
    }

    // Whether the clipboard now offers `type`.
    bool offers(const QString& type)
    {
        bool done = false;
        bool offered = false;
        pasteboard->readSnapshot([&](const Pasteboard* contents) {
            done = true;
            offered = contents && contents->types().contains(type);
        });
        return QTest::qWaitFor([&] { return done; }, dataControlWaitMs) && offered;
    }

    // One snapshot, read the way capture reads it; none when the read failed.
    struct Snapshot {
        QStringList types;
        std::optional<QString> text;
        QList<QUrl> files;
        QImage image;
        QByteArray png;
    };
    std::optional<Snapshot> snapshot()
    {
        bool done = false;
        std::optional<Snapshot> result;
        pasteboard->readSnapshot([&](const Pasteboard* contents) {
            done = true;
            if (contents)
                result = Snapshot{contents->types(), contents->string(), contents->fileURLs(), contents->image(),
                                  contents->data(u"image/png"_s)};
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, dataControlWaitMs)) << "the read never ended";
        return result;
    }

    // What wl-paste reads from the clipboard as `type`; none when it finds nothing.
    std::optional<QByteArray> pasteElsewhere(const QString& type, const QStringList& extra = {})
    {
        QProcess paster;
        paster.start(u"wl-paste"_s, QStringList{u"--no-newline"_s, u"--type"_s, type} + extra);
        // Our content is served from the clipboard's own thread: this one may wait.
        if (!paster.waitForFinished(dataControlWaitMs)) {
            paster.kill();
            ADD_FAILURE() << "wl-paste did not finish";
            return std::nullopt;
        }
        if (paster.exitStatus() != QProcess::NormalExit || paster.exitCode() != 0)
            return std::nullopt;
        return paster.readAllStandardOutput();
    }

    // Room for a loaded machine; a size limit below the default, so that a
    // copy over it stays quick.
    static constexpr SelectionReadLimits limits{std::chrono::milliseconds(3000), 1024 * 1024};
    std::unique_ptr<WaylandPasteboard> pasteboard = WaylandPasteboard::connect({}, limits);
    std::vector<std::unique_ptr<QProcess>> owners;
};

TEST_F(DataControlSwayTest, theSessionsPasteboardIsDataControl)
{
    const std::unique_ptr<Pasteboard> chosen = makePasteboard();
    EXPECT_NE(dynamic_cast<WaylandPasteboard*>(chosen.get()), nullptr);
}

TEST_F(DataControlSwayTest, copiesOfTextImagesAndFilesAreRead)
{
    ASSERT_TRUE(copyElsewhere(u"Grüße aus Wayland\nzweite Zeile"_s.toUtf8(), u"text/plain;charset=utf-8"_s));
    auto text = snapshot();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->types.contains(u"text/plain"_s)) << text->types.join(u' ').toStdString();
    EXPECT_EQ(text->text, u"Grüße aus Wayland\nzweite Zeile"_s);
    EXPECT_TRUE(text->files.isEmpty());

    const QByteArray png = pngOf(testImage());
    ASSERT_TRUE(copyElsewhere(png, u"image/png"_s));
    auto image = snapshot();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->types, QStringList{u"image/png"_s});
    EXPECT_EQ(image->png, png);
    EXPECT_EQ(image->image.convertToFormat(QImage::Format_ARGB32), testImage());
    EXPECT_EQ(image->text, std::nullopt);

    ASSERT_TRUE(copyElsewhere("file:///tmp/a%20b.txt\r\nfile:///etc/hosts\r\n", u"text/uri-list"_s));
    auto files = snapshot();
    ASSERT_TRUE(files);
    EXPECT_EQ(files->files,
              (QList<QUrl>{QUrl::fromLocalFile(u"/tmp/a b.txt"_s), QUrl::fromLocalFile(u"/etc/hosts"_s)}));
}

TEST_F(DataControlSwayTest, markedCopiesAreListedButNotRead)
{
    ASSERT_TRUE(copyElsewhere("hunter2", u"x-kde-passwordManagerHint"_s));
    auto marked = snapshot();
    ASSERT_TRUE(marked);
    EXPECT_TRUE(PasteboardType::containsMarkerType(marked->types)) << marked->types.join(u' ').toStdString();
    EXPECT_EQ(marked->text, std::nullopt);
}

TEST_F(DataControlSwayTest, aFormatOverTheSizeLimitIsLeftOut)
{
    const QByteArray huge(2 * limits.maxFormatBytes, 'x');
    ASSERT_TRUE(copyElsewhere(huge, u"text/plain;charset=utf-8"_s));
    auto read = snapshot();
    ASSERT_TRUE(read);
    // Listed, as on X11, but none of its bytes were kept.
    EXPECT_TRUE(read->types.contains(u"text/plain"_s));
    EXPECT_EQ(read->text.value_or(QString()), QString());
}

// An owner that never answers costs the main thread nothing: the call comes
// back before any answer, the event loop keeps turning while the read waits,
// and the read ends empty once its time limit passed. How long the main
// thread is away meanwhile is measured by bench_capture_sway.
TEST_F(DataControlSwayTest, anOwnerThatNeverAnswersDoesNotHoldUpTheMainThread)
{
    ASSERT_TRUE(copyElsewhere("frozen", u"text/plain;charset=utf-8"_s));
    ASSERT_EQ(::kill(pid_t(owners.back()->processId()), SIGSTOP), 0);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);

    bool done = false;
    bool gotContents = true;
    int ticksWhileWaiting = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    pasteboard->readSnapshot([&](const Pasteboard* contents) {
        done = true;
        gotContents = contents != nullptr;
        ticksWhileWaiting = ticks;
    });
    EXPECT_FALSE(done) << "the read waited on the calling thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, dataControlWaitMs));
    EXPECT_GE(elapsed.elapsed(), limits.perRequest.count());
    EXPECT_FALSE(gotContents);
    // A timer every 5 ms over the whole time limit: far more than this
    // unless the loop stood still.
    EXPECT_GE(ticksWhileWaiting, 10) << "the event loop stood still while the read waited";
}

TEST_F(DataControlSwayTest, ownCopiesReachOtherClientsAndCountOnce)
{
    ASSERT_TRUE(copyElsewhere("before", u"text/plain;charset=utf-8"_s));
    const qint64 before = pasteboard->changeCount();

    pasteboard->writeString(u"von Pindra kopiert"_s);
    const qint64 afterWrite = pasteboard->changeCount();
    EXPECT_EQ(afterWrite, before + 1);
    // The clipboard's own thread hands the copy to the compositor: on a
    // loaded machine another client may still be served the one before.
    std::optional<QByteArray> pasted;
    const bool served = QTest::qWaitFor(
        [&] {
            pasted = pasteElsewhere(u"text/plain;charset=utf-8"_s);
            return pasted == u"von Pindra kopiert"_s.toUtf8();
        },
        dataControlWaitMs);
    EXPECT_TRUE(served) << "no other client was served our copy";
    EXPECT_EQ(pasted, u"von Pindra kopiert"_s.toUtf8());
    EXPECT_EQ(pasteElsewhere(u"UTF8_STRING"_s), u"von Pindra kopiert"_s.toUtf8());
    EXPECT_EQ(pasteboard->string(), u"von Pindra kopiert"_s);
    // The compositor tells us of our own copy too; that is not counted again:
    // a copy of another client made after it is the one change since.
    ASSERT_TRUE(copyElsewhere("marker", markerType));
    EXPECT_EQ(pasteboard->changeCount(), afterWrite + 1) << "our own copy was counted twice";

    pasteboard->writeImage(testImage());
    const auto png = pasteElsewhere(u"image/png"_s);
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32), testImage());

    pasteboard->writeFileURLs({QUrl::fromLocalFile(u"/tmp/one file"_s)});
    const auto uris = pasteElsewhere(u"text/uri-list"_s);
    ASSERT_TRUE(uris);
    EXPECT_TRUE(uris->contains("file:///tmp/one%20file")) << uris->toStdString();

    const qint64 beforeClear = pasteboard->changeCount();
    pasteboard->clearContents();
    EXPECT_EQ(pasteboard->changeCount(), beforeClear + 1);
    EXPECT_EQ(pasteElsewhere(u"text/plain"_s), std::nullopt);

    // The next copy of another client counts again, and is the one change
    // since the clipboard was emptied.
    ASSERT_TRUE(copyElsewhere("after", u"text/plain;charset=utf-8"_s));
    EXPECT_EQ(pasteboard->changeCount(), beforeClear + 2) << "emptying the clipboard was counted twice";
    auto after = snapshot();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->text, u"after"_s);
}

// Files copied back paste into a file manager and, as their paths, into
// any text field.
TEST_F(DataControlSwayTest, filesWrittenAreOfferedAsFilesAndAsTheirPaths)
{
    pasteboard->writeFileURLs({QUrl::fromLocalFile(u"/tmp/one file"_s), QUrl::fromLocalFile(u"/tmp/Grüße"_s)});
    const std::pair<QString, QByteArray> offered[] = {
        {u"text/uri-list"_s, "file:///tmp/one%20file\r\nfile:///tmp/Gr%C3%BC%C3%9Fe\r\n"},
        {u"x-special/gnome-copied-files"_s, "copy\nfile:///tmp/one%20file\nfile:///tmp/Gr%C3%BC%C3%9Fe"},
        {u"text/plain"_s, u"/tmp/one file\n/tmp/Grüße"_s.toUtf8()},
        {u"text/plain;charset=utf-8"_s, u"/tmp/one file\n/tmp/Grüße"_s.toUtf8()},
    };
    for (const auto& [type, bytes] : offered)
        EXPECT_EQ(pasteElsewhere(type), bytes) << type.toStdString();
}

TEST_F(DataControlSwayTest, thePrimarySelectionIsLeftAlone)
{
    const qint64 before = pasteboard->changeCount();
    auto& owner = owners.emplace_back(std::make_unique<QProcess>());
    owner->start(u"wl-copy"_s, {u"--foreground"_s, u"--primary"_s, u"selected with the mouse"_s});
    ASSERT_TRUE(owner->waitForStarted(dataControlWaitMs));
    // Once the selection is there for other clients, a clipboard copy made
    // after it is the one change told.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pasteElsewhere(u"text/plain"_s, {u"--primary"_s}) == "selected with the mouse"; },
                        dataControlWaitMs))
        << "wl-copy never took the primary selection";
    ASSERT_TRUE(copyElsewhere("marker", markerType));
    EXPECT_EQ(pasteboard->changeCount(), before + 1) << "the primary selection was counted";
}

// The history store over the session's pasteboard: copies of other
// applications become clips.
class CaptureSwayTest : public DataControlSwayTest, protected test::CaptureHistory {
protected:
    void SetUp() override
    {
        DataControlSwayTest::SetUp();
        startCapture(*pasteboard);
    }
    void TearDown() override
    {
        manager.reset();
        DataControlSwayTest::TearDown();
    }
};

TEST_F(CaptureSwayTest, copiesBecomeClips)
{
    ASSERT_TRUE(copyElsewhere(u"Grüße aus Wayland"_s.toUtf8(), u"text/plain;charset=utf-8"_s));
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_EQ(manager->items().first().type, ClipboardType::text);
    EXPECT_EQ(manager->items().first().content, u"Grüße aus Wayland"_s);

    ASSERT_TRUE(copyElsewhere(pngOf(testImage()), u"image/png"_s));
    poll();
    ASSERT_EQ(manager->items().size(), 2);
    const ClipboardItem& image = manager->items().first();
    EXPECT_EQ(image.type, ClipboardType::image);
    const QImage stored(QDir(manager->mediaURL()).filePath(*image.imageFileName()));
    EXPECT_EQ(stored.convertToFormat(QImage::Format_ARGB32), testImage());

    ASSERT_TRUE(copyElsewhere("file:///tmp/a%20b.txt\r\nfile:///etc/hosts\r\n", u"text/uri-list"_s));
    poll();
    ASSERT_EQ(manager->items().size(), 3);
    EXPECT_EQ(manager->items().first().type, ClipboardType::file);
    EXPECT_EQ(manager->items().first().content, u"/tmp/a b.txt\n/etc/hosts"_s);

    // The same change is not taken twice.
    poll();
    EXPECT_EQ(manager->items().size(), 3);
}

// While a read waits on an owner that never answers, the next copy of
// another application is heard and becomes a clip.
TEST_F(CaptureSwayTest, aCopyWhileAReadWaitsOnASilentOwnerBecomesAClip)
{
    ASSERT_TRUE(copyElsewhere("frozen", u"text/plain;charset=utf-8"_s));
    poll();
    ASSERT_EQ(::kill(pid_t(owners.back()->processId()), SIGSTOP), 0);
    // Held by the handler: it may outlive a failed case.
    const auto stuckDone = std::make_shared<bool>(false);
    pasteboard->readSnapshot([stuckDone](const Pasteboard*) { *stuckDone = true; });

    ASSERT_TRUE(copyElsewhere("later", u"text/plain;charset=utf-8"_s));
    poll();
    ASSERT_FALSE(manager->items().isEmpty());
    EXPECT_EQ(manager->items().first().content, u"later"_s);
    EXPECT_TRUE(*stuckDone);
}

} // namespace
} // namespace pindra
