// The Wayland clipboard layer on a compositor that offers ext-data-control
// (a compositor of the test's own: see FakeDataControlCompositor.h), and the
// layer a Wayland session picks where no data-control protocol is offered,
// as on GNOME.

#include "FakeDataControlCompositor.h"

#include "platform/SessionLayers.h"
#include "platform/WorkerPool.h"
#include "platform/linux/SelectionContents.h"
#include "platform/linux/SnapshotPasteboard.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/wayland/DataControlClipboard.h"
#include "platform/linux/wayland/WaylandPasteboard.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <condition_variable>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;
using TestCompositor = test::FakeDataControlCompositor;
using Owner = TestCompositor::Owner;

constexpr int waitMs = 10000;

// What one read of the clipboard gave, waited for on the calling thread.
struct ReadResult {
    bool ended = false;
    std::optional<SelectionContents> contents;
};

ReadResult readNow(DataControlClipboard& clipboard)
{
    auto state = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto result = std::make_shared<ReadResult>();
    clipboard.read([state, result](std::optional<SelectionContents> contents) {
        std::lock_guard lock(state->first);
        result->contents = std::move(contents);
        result->ended = true;
        state->second.notify_all();
    });
    std::unique_lock lock(state->first);
    state->second.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return result->ended; });
    return *result;
}

class ExtDataControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(compositor.start()) << "the test's compositor did not start";
        clipboard = std::make_unique<DataControlClipboard>(
            compositor.socket, [this] { ++changes; }, limits);
        ASSERT_EQ(clipboard->protocol(), DataControlClipboard::Protocol::ext);
    }

    void TearDown() override { clipboard.reset(); }

    // Another application copies; returns once the clipboard layer heard of it.
    ::testing::AssertionResult copyElsewhere(TestCompositor::Copy copy)
    {
        const int before = changes.load();
        compositor.copy(std::move(copy));
        if (!QTest::qWaitFor([&] { return changes.load() > before; }, waitMs))
            return ::testing::AssertionFailure() << "the copy was not told";
        return ::testing::AssertionSuccess();
    }

    static constexpr SelectionReadLimits limits{std::chrono::milliseconds(400), 1024 * 1024};
    QTemporaryDir folder;
    TestCompositor compositor{folder.path(), true};
    std::atomic<int> changes{0};
    std::unique_ptr<DataControlClipboard> clipboard;
};

TEST_F(ExtDataControlTest, aCopyOfAnotherApplicationIsReadWithItsTypes)
{
    const QByteArray html = "<b>Grüße</b> aus Wayland";
    ASSERT_TRUE(copyElsewhere({{{"text/html", html},
                                {"text/plain;charset=utf-8", "Grüße aus Wayland"},
                                {"UTF8_STRING", "Grüße aus Wayland"},
                                {"application/x-private", "never asked for"}}}));
    const ReadResult read = readNow(*clipboard);
    ASSERT_TRUE(read.ended);
    ASSERT_TRUE(read.contents);
    // Every type on offer is listed, X's text names as plain text, once.
    EXPECT_EQ(read.contents->types, (QStringList{u"text/html"_s, u"text/plain;charset=utf-8"_s, u"text/plain"_s,
                                                 u"application/x-private"_s}));
    EXPECT_EQ(read.contents->data.value(u"text/plain"_s), "Grüße aus Wayland");
    // Decoded on the reading thread.
    EXPECT_EQ(read.contents->text, u"Grüße aus Wayland"_s);
    EXPECT_EQ(read.contents->data.value(u"text/html"_s), html);
    EXPECT_FALSE(read.contents->data.contains(u"application/x-private"_s));
    // Only what capture keeps was asked of the owner, text once.
    EXPECT_EQ(compositor.readsAsked(), (QList<QByteArray>{"UTF8_STRING", "text/html"}));

    // A marked copy is listed, and nothing of it is asked for.
    ASSERT_TRUE(copyElsewhere({{{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}}}));
    const ReadResult marked = readNow(*clipboard);
    ASSERT_TRUE(marked.contents);
    EXPECT_EQ(marked.contents->types, (QStringList{u"text/plain"_s, u"x-kde-passwordManagerHint"_s}));
    EXPECT_TRUE(marked.contents->data.isEmpty());
    EXPECT_EQ(compositor.readsAsked().size(), 2);
}

// An owner may announce any number of types: each is kept once, at most a
// few hundred are, and an offer cut short keeps nothing, since a marker type
// may have been among those left out.
TEST_F(ExtDataControlTest, aVeryLongListOfTypesIsCappedAndKeepsNothing)
{
    TestCompositor::Copy copy{{{"text/plain", "hunter2"}}};
    for (int i = 0; i < 3000; ++i)
        copy.formats.append(std::pair{"application/x-filler-" + QByteArray::number(i), QByteArray("x")});
    copy.formats.append(std::pair{QByteArray("x-kde-passwordManagerHint"), QByteArray("secret")});
    ASSERT_TRUE(copyElsewhere(std::move(copy)));
    const ReadResult read = readNow(*clipboard);
    ASSERT_TRUE(read.contents);
    EXPECT_EQ(read.contents->types.size(), OfferedTypes::kMaxTypes);
    EXPECT_EQ(read.contents->types.first(), u"text/plain"_s);
    EXPECT_TRUE(read.contents->data.isEmpty());
    EXPECT_TRUE(compositor.readsAsked().isEmpty());
}

// Capture reads the text the reading thread decoded, shared rather than
// decoded again, and the bytes beside it as they came.
TEST(SnapshotPasteboardTest, TheTextDecodedOnTheReadingThreadIsTheOneRead)
{
    SelectionContents contents;
    contents.types = {u"text/plain"_s, u"text/html"_s};
    contents.data.insert(u"text/plain"_s, "Grüße aus X");
    contents.data.insert(u"text/html"_s, "<b>Grüße</b>");
    decodePlainText(contents);
    ASSERT_EQ(contents.text, u"Grüße aus X"_s);
    const SnapshotPasteboard snapshot(contents);
    const std::optional<QString> text = snapshot.string();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isSharedWith(*contents.text));
    EXPECT_EQ(snapshot.data(u"text/plain"_s), QByteArray("Grüße aus X"));
    EXPECT_EQ(snapshot.data(u"text/html"_s), QByteArray("<b>Grüße</b>"));

    // Nothing to decode without plain text.
    SelectionContents image;
    image.types = {u"image/png"_s};
    image.data.insert(u"image/png"_s, "PNG");
    decodePlainText(image);
    EXPECT_FALSE(image.text);
}

// A read of megabytes is let go of on a worker, and let go of all the same.
TEST(SnapshotPasteboardTest, AReadOfMegabytesIsLetGoOf)
{
    const QByteArray large(4 << 20, 'x');
    {
        SelectionContents contents;
        contents.types = {u"text/plain"_s};
        contents.data.insert(u"text/plain"_s, large);
        decodePlainText(contents);
        const SnapshotPasteboard snapshot(std::move(contents));
        EXPECT_EQ(snapshot.string()->size(), large.size());
        EXPECT_FALSE(large.isDetached());
    }
    workerPool().waitForDone();
    EXPECT_TRUE(large.isDetached());
}

TEST(OfferedTypesTest, EachTypeOnceUpToTheCap)
{
    struct Case {
        const char* name;
        QList<QByteArray> announced;
        QStringList kept;
        bool overflowed;
    };
    QList<QByteArray> many;
    QStringList firstOnes;
    for (int i = 0; i < OfferedTypes::kMaxTypes + 1; ++i) {
        many << "type/" + QByteArray::number(i);
        if (i < OfferedTypes::kMaxTypes)
            firstOnes << QString::fromLatin1(many.last());
    }
    QList<QByteArray> repeated(20000, QByteArray("text/plain"));
    const QList<Case> cases{
        {"in order, each once", {"text/html", "text/plain", "text/html"}, {"text/html", "text/plain"}, false},
        {"the same type thousands of times", repeated, {"text/plain"}, false},
        {"one more than the cap", many, firstOnes, true},
        {"a name longer than any type", {"text/plain", QByteArray(300, 'a')}, {"text/plain"}, true},
    };
    for (const Case& c : cases) {
        OfferedTypes types;
        for (const QByteArray& name : c.announced)
            types.add(name);
        EXPECT_EQ(types.list(), c.kept) << c.name;
        EXPECT_EQ(types.overflowed(), c.overflowed) << c.name;
    }
}

TEST_F(ExtDataControlTest, ownCopiesAreOfferedThroughADataControlSourceAndReadBack)
{
    ASSERT_TRUE(copyElsewhere({{{"text/plain", "before"}}}));
    const int before = changes.load();
    const QByteArray png("\x89PNG\r\n\x1a\n not really an image", 28);
    clipboard->write({{u"text/plain;charset=utf-8"_s, "von Pindra kopiert"}, {u"image/png"_s, png}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return compositor.clientTypes().has_value(); }, waitMs))
        << "no data-control source took the clipboard";
    EXPECT_EQ(compositor.clientTypes(), (QStringList{u"text/plain;charset=utf-8"_s, u"image/png"_s}));
    EXPECT_EQ(compositor.paste("text/plain;charset=utf-8"), "von Pindra kopiert");
    EXPECT_EQ(compositor.paste("image/png"), png);
    // A type not on offer gives nothing, and the pipe is closed rather than left open.
    EXPECT_EQ(compositor.paste("text/html"), QByteArray());
    // Our own copy reads as what we offered...
    const ReadResult own = readNow(*clipboard);
    ASSERT_TRUE(own.contents);
    EXPECT_EQ(own.contents->data.value(u"text/plain"_s), "von Pindra kopiert");
    EXPECT_EQ(own.contents->data.value(u"image/png"_s), png);
    // ...and is no change of another client's: a copy made after it is
    // told, and is the only change told since.
    ASSERT_TRUE(copyElsewhere({{{"text/plain", "marker after our copy"}}}));
    EXPECT_EQ(changes.load(), before + 1) << "our own copy was told as a change";

    // Emptying the clipboard withdraws what is on it, and is no change either.
    const int beforeEmptying = changes.load();
    clipboard->write({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return compositor.isEmpty(); }, waitMs));
    EXPECT_EQ(compositor.paste("text/plain;charset=utf-8"), std::nullopt);
    ASSERT_TRUE(copyElsewhere({{{"text/plain", "marker after emptying"}}}));
    EXPECT_EQ(changes.load(), beforeEmptying + 1) << "emptying the clipboard was told as a change";

    // Another application's next copy replaces ours and counts again.
    clipboard->write({{u"text/plain"_s, "ours again"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return compositor.clientTypes().has_value(); }, waitMs));
    ASSERT_TRUE(copyElsewhere({{{"text/plain", "theirs"}}}));
    const ReadResult theirs = readNow(*clipboard);
    ASSERT_TRUE(theirs.contents);
    EXPECT_EQ(theirs.contents->data.value(u"text/plain"_s), "theirs");
}

// An owner that never answers, or answers after the time limit, gets the
// read dropped once the limit passed; what it sends late reaches nobody, and
// the next copy reads whole.
TEST_F(ExtDataControlTest, anOwnerThatMissesTheTimeLimitGetsTheReadDropped)
{
    struct Case {
        const char* name;
        Owner owner;
    };
    for (const Case& c : {Case{"silent", Owner::silent}, Case{"late", Owner::late}}) {
        SCOPED_TRACE(c.name);
        const int lateBefore = compositor.lateAnswersSent();
        const qsizetype askedBefore = compositor.readsAsked().size();
        ASSERT_TRUE(copyElsewhere({{{"text/plain", "too late"}}, c.owner, 3 * limits.perRequest}));
        const ReadResult dropped = readNow(*clipboard);
        ASSERT_TRUE(dropped.ended) << "the read never ended";
        EXPECT_FALSE(dropped.contents);
        EXPECT_EQ(compositor.readsAsked().size(), askedBefore + 1) << "the owner was never asked";
        if (c.owner == Owner::late) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return compositor.lateAnswersSent() > lateBefore; }, waitMs));
        }

        ASSERT_TRUE(copyElsewhere({{{"text/plain", "on time"}}}));
        const ReadResult next = readNow(*clipboard);
        ASSERT_TRUE(next.contents);
        EXPECT_EQ(next.contents->data.value(u"text/plain"_s), "on time");
    }
}

// A copy made while a read waits on a silent owner ends that read at once,
// and the next read finds the new copy.
TEST_F(ExtDataControlTest, aCopyWhileAReadWaitsOnASilentOwnerEndsTheWait)
{
    const SelectionReadLimits patient{std::chrono::seconds(30), limits.maxFormatBytes};
    clipboard = std::make_unique<DataControlClipboard>(
        compositor.socket, [this] { ++changes; }, patient);
    ASSERT_EQ(clipboard->protocol(), DataControlClipboard::Protocol::ext);
    ASSERT_TRUE(copyElsewhere({{{"text/plain", "frozen"}}, Owner::silent}));
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto gotContents = std::make_shared<std::atomic<bool>>(false);
    clipboard->read([ended, gotContents](std::optional<SelectionContents> contents) {
        *gotContents = contents.has_value();
        *ended = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return compositor.readsAsked().size() == 1; }, waitMs));

    ASSERT_TRUE(copyElsewhere({{{"text/plain", "later"}}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended->load(); }, waitMs)) << "the read waited out its time limit";
    EXPECT_FALSE(gotContents->load());
    const ReadResult next = readNow(*clipboard);
    ASSERT_TRUE(next.contents);
    EXPECT_EQ(next.contents->data.value(u"text/plain"_s), "later");
}

// The session's environment, set for one case and put back after it.
class SessionEnvironment {
public:
    explicit SessionEnvironment(const QList<std::pair<const char*, std::optional<QByteArray>>>& values)
    {
        for (const auto& [name, value] : values) {
            m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            set(name, value);
        }
    }
    ~SessionEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            set(name, value);
    }

private:
    static void set(const char* name, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    QList<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

// In a Wayland session the clipboard goes through data-control where the
// compositor offers it; where it does not (GNOME), Qt is sent to XWayland,
// where its clipboard can be watched, unless there is no X server or the
// user chose Qt's platform.
TEST(SessionClipboardLayerTest, WithoutDataControlTheClipboardGoesThroughXWayland)
{
    struct Case {
        const char* name;
        bool offersDataControl;
        std::optional<QByteArray> display;
        std::optional<QByteArray> platform;
        std::optional<QByteArray> expectedPlatform;
        bool expectsDataControl;
    };
    const Case cases[] = {
        {"gnome", false, ":0", std::nullopt, "xcb", false},
        {"gnomeWithoutXWayland", false, std::nullopt, std::nullopt, std::nullopt, false},
        {"gnomeWithQtPlatformChosen", false, ":0", "wayland", "wayland", false},
        {"compositorWithExtDataControl", true, ":0", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        TestCompositor compositor(folder.path(), c.offersDataControl);
        ASSERT_TRUE(compositor.start());
        {
            const SessionEnvironment session({{"WAYLAND_DISPLAY", compositor.socket},
                                              {"XDG_SESSION_TYPE", "wayland"},
                                              {"DISPLAY", c.display},
                                              {"QT_QPA_PLATFORM", c.platform}});
            useXWaylandWithoutDataControl();
            EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? std::optional(qgetenv("QT_QPA_PLATFORM"))
                                                                   : std::nullopt,
                      c.expectedPlatform);
        }
        // The clipboard layer, made on the running application (offscreen
        // here: a QtPasteboard stands for the clipboard Qt reads on XWayland).
        const SessionEnvironment session({{"WAYLAND_DISPLAY", compositor.socket}, {"DISPLAY", c.display}});
        const std::unique_ptr<Pasteboard> pasteboard = makePasteboard();
        EXPECT_EQ(dynamic_cast<WaylandPasteboard*>(pasteboard.get()) != nullptr, c.expectsDataControl);
        EXPECT_EQ(dynamic_cast<QtPasteboard*>(pasteboard.get()) != nullptr, !c.expectsDataControl);
    }
}

} // namespace
} // namespace pindra
