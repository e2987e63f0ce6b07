/*
 * Checks how CaretLocator finds the text caret through accessibility, and what it answers when the
 * text, the focused element or the window can't tell. Tests shape a fake application registered
 * under the target's process, then ask for the rectangle, mostly through caret(), which builds a
 * new locator per call. What must outlast one locator, the record of processes asked for a fuller
 * tree, is kept in the fixture. Waits are noted in a list instead of slept, and screens are read
 * through a callback, so a test can replace them before asking.
 */
#include "app/CaretLocator.h"

#include "platform/fake/FakeAccessibility.h"
#include "support/LogCapture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

using Element = std::shared_ptr<FakeAccessibleElement>;

class CaretLocatorTest : public ::testing::Test {
protected:
    CaretLocatorTest()
    {
        app = std::make_shared<FakeAccessibleElement>();
        accessibility.applications.insert(kPid, app);
        target.processIdentifier = kPid;
        target.bundleIdentifier = u"org.gnome.TextEditor"_s;
    }

    // A new locator per call means no answer prepared earlier can leak in; the enhanced requests
    // are the state that carries over between calls.
    QRect caret()
    {
        CaretLocator locator(CaretLocator::Dependencies{accessibility, enhanced, [this] { return screens; },
                                                        [this](int ms) { sleeps << ms; }});
        return locator.caretRect(target, mouse);
    }

    // A text field with the given selection, focused in the application.
    Element focusField(std::optional<TextRange> selection)
    {
        // A new element replaces the focused one, so a case in a loop can't see bounds left by the
        // case before it.
        auto field = std::make_shared<FakeAccessibleElement>();
        field->selection = selection;
        app->focused = field;
        return field;
    }

    static constexpr qint64 kPid = 4242;
    FakeAccessibility accessibility;
    // Shared by the locators of one test; a second caret() relies on it to know that the process
    // was already asked.
    EnhancedAccessibilityRequests enhanced;
    Element app;
    RunningApplication target;
    QPoint mouse{640, 480};
    // One screen at the origin with scale 1.0, so rectangles come back unscaled unless a test
    // replaces the list.
    QList<ScreenFrame> screens{{QRectF(0, 0, 1920, 1080), 1.0}};
    QList<int> sleeps;
};

// On Wayland only the window knows where it is: the caret is read in the
// window's own coordinates, with the same fallbacks as on screen.
TEST_F(CaretLocatorTest, TheCaretWithinItsWindow)
{
    using Bounds = QMap<std::pair<qint64, qint64>, QRectF>;
    struct Case {
        const char* name;
        std::optional<TextRange> selection;
        Bounds inWindow;
        bool trusted;
        std::optional<QRect> expected;
    };
    // At the end of the text there is no next character, so the previous one, at x 92 and 8 wide,
    // puts the caret at 92 + 8 = 100 with no width. Unlike caretRect, this call has no mouse to
    // fall back on: a rectangle starting at x -40, a missing selection or missing trust gives no
    // value.
    const Case cases[] = {
        {"selection", TextRange{10, 5}, {{{10, 5}, QRectF(100, 200, 50, 18)}}, true, QRect(100, 200, 50, 18)},
        {"an answer at (0, 0) is no answer: the next character",
         TextRange{10, 0},
         {{{10, 0}, QRectF(0, 0, 0, 18)}, {{10, 1}, QRectF(100, 200, 8, 18)}},
         true,
         QRect(100, 200, 8, 18)},
        {"end of text", TextRange{10, 0}, {{{9, 1}, QRectF(92, 200, 8, 18)}}, true, QRect(100, 200, 0, 18)},
        {"left of the window", TextRange{10, 5}, {{{10, 5}, QRectF(-40, 200, 50, 18)}}, true, std::nullopt},
        {"no selection", std::nullopt, {{{10, 5}, QRectF(100, 200, 50, 18)}}, true, std::nullopt},
        {"not trusted", TextRange{10, 5}, {{{10, 5}, QRectF(100, 200, 50, 18)}}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.trusted = c.trusted;
        focusField(c.selection)->boundsInWindow = c.inWindow;
        CaretLocator locator(CaretLocator::Dependencies{accessibility, enhanced, [this] { return screens; },
                                                        [this](int ms) { sleeps << ms; }});
        EXPECT_EQ(locator.caretInWindow(target), c.expected);
    }
}

TEST_F(CaretLocatorTest, SelectionAndCaretFallbacks)
{
    using Bounds = QMap<std::pair<qint64, qint64>, QRectF>;
    struct Case {
        const char* name;
        TextRange selection;
        Bounds bounds;
        QRect expected;
    };
    // The order of the questions is the selection's own range, then the one character after its
    // start, then the right edge of the character before it. An answer is thrown away if it sits
    // at (0, 0) or off the screens: x -300 with width 50 ends at -250, left of the only screen.
    // The last case starts at x 1920, exactly where the 1920 wide screen ends, and is still
    // accepted.
    const Case cases[] = {
        {"selection", {10, 5}, {{{10, 5}, QRectF(100, 200, 50, 18)}}, QRect(100, 200, 50, 18)},
        {"empty caret uses the next character",
         {10, 0},
         {{{10, 0}, QRectF(100, 200, 0, 18)}, {{10, 1}, QRectF(100, 200, 8, 18)}},
         QRect(100, 200, 8, 18)},
        {"end of text uses the right edge of the previous character",
         {10, 0},
         {{{9, 1}, QRectF(92, 200, 8, 18)}},
         QRect(100, 200, 0, 18)},
        {"an answer at (0, 0) is no answer",
         {10, 5},
         {{{10, 5}, QRectF(0, 0, 50, 18)}, {{10, 1}, QRectF(100, 200, 8, 18)}},
         QRect(100, 200, 8, 18)},
        {"an answer left of every screen is no answer",
         {10, 5},
         {{{10, 5}, QRectF(-300, 200, 50, 18)}, {{10, 1}, QRectF(100, 200, 8, 18)}},
         QRect(100, 200, 8, 18)},
        {"one pixel off the screen's edge still counts",
         {3, 0},
         {{{3, 0}, QRectF(1920, 1060, 4, 18)}},
         QRect(1920, 1060, 4, 18)},
    };
    for (const Case& c : cases) {
        Element field = focusField(c.selection);
        field->bounds = c.bounds;
        EXPECT_EQ(caret(), c.expected) << c.name;
    }
}

TEST_F(CaretLocatorTest, WithoutTextTheElementThenTheWindowThenTheMouse)
{
    // The field has a selection but no bounds for it, so its frame stands in: left edge, top and
    // height, with zero width because the caret's place inside is unknown.
    Element field = focusField(TextRange{0, 0});
    field->pos = QPointF(300, 310);
    field->extent = QSizeF(200, 30);
    EXPECT_EQ(caret(), QRect(300, 310, 0, 30));

    // A canvas with no frame of its own: 24 right and 80 down in the window.
    field->extent = QSizeF(0, 30);
    auto window = std::make_shared<FakeAccessibleElement>();
    window->pos = QPointF(100, 50);
    window->extent = QSizeF(800, 600);
    app->window = window;
    // The field's zero width rules out its frame, and the window's corner (100, 50) plus the
    // offset gives (124, 130).
    EXPECT_EQ(caret(), QRect(124, 130, 0, 0));

    // With nothing focused the window answers just the same.
    app->focused = nullptr;
    EXPECT_EQ(caret(), QRect(124, 130, 0, 0));

    // A window without height is no use as a frame either, which leaves the mouse.
    window->extent = QSizeF(800, 0);
    EXPECT_EQ(caret(), QRect(mouse, QSize(0, 0)));
}

TEST_F(CaretLocatorTest, AnswersFoundAheadServeTheNextCaretOfTheirProcessOnce)
{
    // Each case prepares a locator and then asks it for two carets. The totals tell who did the
    // work: an answer used from the preparation saves the first caret its own questions, and the
    // second caret must ask again.
    struct Case {
        const char* name;
        bool trusted;
        std::optional<qint64> preparedFor;
        // Questions the first caret asks on the caller's thread.
        int askedByTheFirst;
        // Round trips of the preparation and the two carets after it.
        int trustChecks;
        int lookups;
        QRect first;
        int logLines;
    };
    const QRect field(100, 200, 8, 18);
    const QRect pointer(mouse, QSize(0, 0));
    // Prepared for the target, the preparation and the second caret make one trust check and one
    // lookup each, so 2 and 2. Prepared for process 7, the answer doesn't fit, both carets ask for
    // themselves and the totals rise to 3. With no target the preparation asks nothing, which
    // leaves the two carets' own questions. Without trust there are checks but no lookups, and the
    // result is the mouse.
    const Case cases[] = {
        {"prepared for the target", true, kPid, 0, 2, 2, field, 0},
        {"prepared for another process", true, 7, 2, 3, 3, field, 0},
        {"prepared with no target", true, std::nullopt, 2, 2, 2, field, 0},
        {"prepared while asking is not allowed", false, kPid, 0, 2, 0, pointer, 2},
    };
    for (const Case& c : cases) {
        accessibility.trusted = c.trusted;
        accessibility.trustChecks = 0;
        accessibility.applicationLookups = 0;
        focusField(TextRange{10, 0})->bounds = {{{10, 0}, QRectF(field)}};
        test::LogCapture log;
        CaretLocator locator(
            CaretLocator::Dependencies{accessibility, enhanced, [this] { return screens; }, [](int) {}});
        // Differs from the target in the process identifier alone, which shows that the match is
        // made on the process.
        std::optional<RunningApplication> prepared;
        if (c.preparedFor) {
            prepared = target;
            prepared->processIdentifier = *c.preparedFor;
        }
        const Qt::HANDLE here = QThread::currentThreadId();
        // The fake is shared by the cases and its question count is not reset, so the counts
        // before the preparation are kept and compared against.
        const int askedHere = accessibility.asked(here);
        const int askedInAll = accessibility.asked();
        locator.prepare(prepared);
        // Once its worker has begun, the task is no longer run by whoever
        // waits for it; a key pressed sooner would take it over.
        if (c.preparedFor) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return accessibility.asked() > askedInAll; }, 5000)) << c.name;
        }
        EXPECT_EQ(locator.caretRect(target, mouse), c.first) << c.name;
        // Has to be read before the second caret, which asks on this thread as well and would add
        // to the count.
        EXPECT_EQ(accessibility.asked(here) - askedHere, c.askedByTheFirst) << c.name;
        // Used once: the next caret asks again.
        EXPECT_EQ(locator.caretRect(target, mouse), c.first) << c.name;
        EXPECT_EQ(accessibility.trustChecks, c.trustChecks) << c.name;
        EXPECT_EQ(accessibility.applicationLookups, c.lookups) << c.name;
        EXPECT_EQ(log.entries(u"com.pindra.app"_s).size(), c.logLines) << c.name;
    }
}

TEST_F(CaretLocatorTest, UntrustedUsesTheMouseAndLogsEachTime)
{
    accessibility.trusted = false;
    // The field could give a usable rectangle, so getting the mouse position shows that it was not
    // consulted; the zero focus reads at the end confirm it.
    focusField(TextRange{1, 1})->bounds = {{{1, 1}, QRectF(10, 10, 8, 8)}};
    test::LogCapture log;
    EXPECT_EQ(caret(), QRect(mouse, QSize(0, 0)));
    EXPECT_EQ(caret(), QRect(mouse, QSize(0, 0)));
    const auto entries = log.entries(u"com.pindra.app"_s);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.first().message, u"CaretLocator: Accessibility not granted, using mouse position"_s);
    EXPECT_EQ(app->focusReads, 0);
}

TEST_F(CaretLocatorTest, NoTargetOrUnknownProcessUsesTheMouseSilently)
{
    test::LogCapture log;
    CaretLocator locator(CaretLocator::Dependencies{accessibility, enhanced, [this] { return screens; }, [](int) {}});
    EXPECT_EQ(locator.caretRect(std::nullopt, mouse), QRect(mouse, QSize(0, 0)));
    // With no target the bus is not asked anything, not even whether it may be.
    EXPECT_EQ(accessibility.trustChecks, 0);
    // Missing trust is logged for a caret with a target, but not when there is no target to ask
    // about.
    accessibility.trusted = false;
    EXPECT_EQ(locator.caretRect(std::nullopt, mouse), QRect(mouse, QSize(0, 0)));
    accessibility.trusted = true;
    // No application is registered under process 7, so trust is granted and the lookup finds
    // nothing. This is the one call of the test with a target, so the timeout checked below comes
    // from it.
    target.processIdentifier = 7;
    EXPECT_EQ(caret(), QRect(mouse, QSize(0, 0)));
    EXPECT_TRUE(log.entries(u"com.pindra.app"_s).isEmpty());
    EXPECT_EQ(accessibility.lastTimeout, 0.15);
}

TEST_F(CaretLocatorTest, FullerTreeIsAskedForOncePerProcess)
{
    app->manualAccepted = true;
    // Only the fuller tree knows the focused field.
    auto field = std::make_shared<FakeAccessibleElement>();
    field->selection = TextRange{4, 2};
    field->bounds = {{{4, 2}, QRectF(40, 60, 16, 18)}};
    app->focusAfterEnhancing = field;

    // The first look finds no focus, the application accepts the request, and after one wait of 80
    // the second look finds the field.
    EXPECT_EQ(caret(), QRect(40, 60, 16, 18));
    EXPECT_EQ(sleeps, QList<int>{80});
    EXPECT_EQ(app->manualRequests, 1);
    EXPECT_EQ(app->enhancedRequests, 0);

    // The second time: no request and no wait.
    app->focusAfterEnhancing = nullptr;
    // Puts the fake back to its state before the request, so a locator that asked again would
    // raise manualRequests to 2. The answer is now the mouse, as there is neither a focused
    // element nor a window.
    app->manualSet = false;
    EXPECT_EQ(caret(), QRect(mouse, QSize(0, 0)));
    EXPECT_EQ(sleeps, QList<int>{80});
    EXPECT_EQ(app->manualRequests, 1);
}

TEST_F(CaretLocatorTest, EnhancedInterfaceIsTheSecondWayAndARefusalDoesNotWait)
{
    struct Case {
        bool manual;
        bool enhancedUI;
        int enhancedRequests;
        QList<int> sleeps;
    };
    // The manual request goes out first. If it is refused the enhanced one follows, and if that is
    // refused too there is nothing to wait for. An accepted manual request makes the enhanced one
    // needless, hence 0.
    const Case cases[] = {{false, true, 1, {80}}, {false, false, 1, {}}, {true, true, 0, {80}}};
    qint64 pid = 100;
    for (const Case& c : cases) {
        auto other = std::make_shared<FakeAccessibleElement>();
        other->manualAccepted = c.manual;
        other->enhancedAccepted = c.enhancedUI;
        // A process is asked once, so each case needs an identifier of its own; reusing one would
        // suppress the requests being counted.
        accessibility.applications.insert(++pid, other);
        target.processIdentifier = pid;
        sleeps.clear();
        caret();
        EXPECT_EQ(other->manualRequests, 1);
        EXPECT_EQ(other->enhancedRequests, c.enhancedRequests);
        EXPECT_EQ(sleeps, c.sleeps);
    }
}

TEST_F(CaretLocatorTest, PrimaryScreenStartsAtTheOriginAndScalesTheAnswer)
{
    // The primary screen is listed second on purpose: it is picked for starting at the origin, not
    // for its place in the list.
    screens = {{QRectF(960, 0, 1920, 1080), 1.0}, {QRectF(0, 0, 960, 540), 2.0}};
    EXPECT_EQ(CaretLocator::primaryScreen(screens), screens[1]);
    // With no screen at the origin the one there is gets chosen; an empty list gives none, and
    // then no rectangle counts as on screen.
    EXPECT_EQ(CaretLocator::primaryScreen({{QRectF(5, 5, 10, 10), 1.0}})->geometry, QRectF(5, 5, 10, 10));
    EXPECT_FALSE(CaretLocator::primaryScreen({}));
    EXPECT_FALSE(CaretLocator::isOnScreen(QRectF(10, 10, 5, 5), {}));

    focusField(TextRange{0, 3})->bounds = {{{0, 3}, QRectF(400, 200, 20, 36)}};
    // The primary screen's scale of 2.0 halves each value: (400, 200, 20, 36) becomes (200, 100,
    // 10, 18).
    EXPECT_EQ(caret(), QRect(200, 100, 10, 18));
}

} // namespace
} // namespace pindra
