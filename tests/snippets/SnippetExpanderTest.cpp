/*
 * Types scripted keys into a fake key monitor and checks what the snippet expander sends back:
 * Backspace presses, a paste and, where a snippet marks the caret, arrow keys. The expander
 * gathers typed text in a run and looks for an abbreviation at its end; on a match it erases the
 * typed text, pastes the snippet through the clipboard and puts the old content back. A match that
 * could still grow into a longer abbreviation is held until the next key decides. Time comes from
 * a fake scheduler, so an expansion moves on when a test advances it. The front application,
 * password focus and the own-window check are faked as well and decide whether typing is followed
 * or expanded.
 */
#include "snippets/SnippetExpander.h"

#include "snippets/SnippetStore.h"

#include "paste/AppRuleStore.h"
#include "platform/fake/FakeFocusWatcher.h"
#include "platform/fake/FakeKeyMonitor.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/RecordingKeyInjector.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace pindra {
namespace {

// One step of a typing script: text typed character by character, or one
// named key (with modifiers), or a mouse click / window switch.
struct Step {
    enum Kind { type, key, click, switchWindow } kind = type;
    // The characters to type, or the text a named key carries with it; clicks and window switches
    // leave it empty.
    QString text;
    Qt::Key qtKey = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Step typed(const char* text)
{
    return {Step::type, QString::fromUtf8(text)};
}
Step clicked()
{
    return {Step::click, {}};
}
Step switched()
{
    return {Step::switchWindow, {}};
}
// The text is empty unless given. Shortcut cases pass the letter, to show that the modifier keeps
// it out of the run and not a lack of text.
Step pressed(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const char* text = "")
{
    return {Step::key, QString::fromUtf8(text), key, modifiers};
}

class SnippetExpanderTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        // The order matters: the store gets a folder that exists, the rules refer to the history,
        // and the expander is built last because it takes the store, the history and the rules.
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        history = makeManager();
        rules = std::make_unique<AppRuleStore>(preferences, *history);
        store = std::make_unique<SnippetStore>(
            SnippetStore::Dependencies{preferences, secureStore, scheduler, executor, clock, storeFolder()});
        keys.onPress = [this](const RecordingKeyInjector::Press& press) {
            if (press.key == Qt::Key_V)
                pasted.append(pasteboard.string().value_or(QStringLiteral("<none>")));
        };
        workspace.front = editor;
        expander = makeExpander(history.get());
    }

    std::unique_ptr<SnippetExpander> makeExpander(ClipboardManager* withHistory)
    {
        // The own-window callback reads ownWindowActive each time it is asked, so a test can flip
        // the flag in the middle of typing. Locale and time zone are fixed to keep rendered text
        // the same on every machine. The history may be null.
        auto made = std::make_unique<SnippetExpander>(SnippetExpander::Dependencies{
            *store, monitor, keys, pasteboard, scheduler, clock, &workspace, withHistory, rules.get(),
            [](const RunningApplication& app) { return app.bundleIdentifier == QStringLiteral("org.gnome.Terminal"); },
            [this] { return ownWindowActive; },
            SnippetRenderer::Context{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()}, &focus});
        made->start();
        return made;
    }

    Snippet& add(const QString& abbreviation, const QString& content, bool enabled = true)
    {
        Snippet snippet;
        snippet.abbreviation = abbreviation;
        snippet.content = content;
        snippet.isEnabled = enabled;
        // The store takes whole lists, so the snippet is appended to a copy that is then set
        // again. New snippets come last, which the tests that look them up by position rely on.
        QList<Snippet> list = store->snippets();
        list.append(snippet);
        store->setSnippets(list);
        return const_cast<Snippet&>(store->snippets().last());
    }

    // No time passes between steps, so an expansion that a script starts is still under way when
    // the script ends; finish() then carries it through.
    void run(const QList<Step>& steps)
    {
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::type:
                monitor.type(step.text);
                break;
            case Step::key:
                monitor.press(step.qtKey, step.modifiers, step.text);
                break;
            case Step::click:
                monitor.click();
                break;
            case Step::switchWindow:
                monitor.switchWindow();
                break;
            }
        }
    }

    // Runs every step of an expansion that is under way.
    void finish() { scheduler.advance(1.0); }

    // The recorded presses are not emptied between expansions, so a count covers the whole test so
    // far.
    int presses(Qt::Key key) const
    {
        return int(std::count_if(keys.presses.cbegin(), keys.presses.cend(),
                                 [&](const RecordingKeyInjector::Press& p) { return p.key == key; }));
    }

    // An expander that knows its own windows only by the process in front
    // (no own-window check given), started with ";sig" in place of the
    // fixture's expander.
    std::unique_ptr<SnippetExpander> startJudgingByProcess()
    {
        // The dependencies after the rules are left out: the terminal check, the own-window check,
        // the render context and the focus watcher.
        auto byProcess = std::make_unique<SnippetExpander>(SnippetExpander::Dependencies{
            *store, monitor, keys, pasteboard, scheduler, clock, &workspace, history.get(), rules.get()});
        // Both expanders use the same monitor, so the fixture's one is gone before the new one
        // starts.
        expander.reset();
        byProcess->start();
        add(QStringLiteral(";sig"), QStringLiteral("SIG"));
        return byProcess;
    }

    static RunningApplication ownApplication()
    {
        RunningApplication self = fakeApplication(QStringLiteral("com.pindra.app"), QStringLiteral("Pindra"));
        // This is the real process identifier of the running test, which is what the expander
        // compares the front application with.
        self.processIdentifier = QCoreApplication::applicationPid();
        return self;
    }

    FakeFocusWatcher focus;
    std::unique_ptr<ClipboardManager> history;
    std::unique_ptr<AppRuleStore> rules;
    std::unique_ptr<SnippetStore> store;
    FakeKeyMonitor monitor;
    // Stamps each press with the fixture's clock, so a test can measure how long after typing the
    // paste came.
    RecordingKeyInjector keys{&clock};
    FakeWorkspace workspace;
    bool ownWindowActive = false;
    QStringList pasted;
    // Declared after the store, the monitor and the other fakes it refers to, so it is destroyed
    // before them.
    std::unique_ptr<SnippetExpander> expander;
    const RunningApplication editor = fakeApplication(QStringLiteral("org.gnome.TextEditor"),
                                                      QStringLiteral("Text Editor"));
};

// What a typing script leads to: the texts pasted, the Backspace presses
// sent before them and what is left typed. The application has taken every
// key by the time it is seen, so a key that completes a held match (a space,
// Return) is erased with the abbreviation and typed again after it.
struct ScriptCase {
    // Also becomes the gtest case name, so it has to be unique and keep to plain letters and
    // digits.
    const char* name;
    QList<Step> steps;
    QStringList pasted;
    int backspaces;
    const char* bufferAfter;
};

class SnippetExpanderScriptTest : public SnippetExpanderTest, public ::testing::WithParamInterface<ScriptCase> { };

TEST_P(SnippetExpanderScriptTest, TypingLeadsToTheExpectedExpansion)
{
    // The abbreviations are chosen to interfere: "ad" begins "addr", so it is held after its
    // second letter, while ";sig" begins nothing longer and expands at once.
    add(QStringLiteral(";sig"), QStringLiteral("Best,\nAda"));
    add(QStringLiteral("addr"), QStringLiteral("1 Main St"));
    add(QStringLiteral("ad"), QStringLiteral("AD"));
    // Both disabled snippets share a beginning, so the pair shows that a disabled one neither
    // expands nor makes another wait.
    add(QStringLiteral(";off"), QStringLiteral("OFF"), false);
    add(QStringLiteral(";offline"), QStringLiteral("OFFLINE"), false);
    add(QStringLiteral("x"), QStringLiteral("one character"));
    // An e, a combining accent and "!" are three code points but two visible characters, so two
    // Backspace presses must erase them.
    add(QString::fromUtf8("e\xcc\x81!"), QStringLiteral("accent"));

    const ScriptCase& c = GetParam();
    run(c.steps);
    // Time is advanced for scripts that should do nothing too, so a paste that came late would
    // still be caught.
    finish();
    EXPECT_EQ(pasted, c.pasted);
    EXPECT_EQ(presses(Qt::Key_Backspace), c.backspaces);
    EXPECT_EQ(expander->buffer(), QString::fromUtf8(c.bufferAfter));
    EXPECT_FALSE(expander->isExpanding());
}

// An abbreviation that starts with a letter must start a word: "xaddr" gives nothing, "(addr"
// expands. One that starts with a symbol may follow a word, as in "hello;sig". For "ad " the match
// is held at "d", the space settles it, three Backspace presses erase "ad" and the space, and "AD
// " is pasted. Escape, an arrow or Shift+Tab drops a held match and the run, while Backspace takes
// back one character and leaves "a".
INSTANTIATE_TEST_SUITE_P(
    Scripts, SnippetExpanderScriptTest,
    ::testing::Values(
        ScriptCase{"symbolAbbreviation", {typed(";sig")}, {"Best,\nAda"}, 4, ""},
        ScriptCase{"symbolAbbreviationRightAfterAWord", {typed("hello;sig")}, {"Best,\nAda"}, 4, ""},
        ScriptCase{"wordAbbreviationInsideAWord", {typed("xaddr")}, {}, 0, "xaddr"},
        ScriptCase{"wordAbbreviationAfterASpace", {typed("x addr")}, {"1 Main St"}, 4, ""},
        ScriptCase{"wordAbbreviationAfterPunctuation", {typed("(addr")}, {"1 Main St"}, 4, ""},
        ScriptCase{"heldShortMatchThenSpace", {typed("ad ")}, {"AD "}, 3, ""},
        ScriptCase{"heldShortMatchThenFullStop", {typed("ad.")}, {"AD."}, 3, ""},
        ScriptCase{"heldShortMatchThenReturn", {typed("ad"), pressed(Qt::Key_Return)}, {"AD\n"}, 3, ""},
        ScriptCase{"heldShortMatchThenKeypadEnter", {typed("ad"), pressed(Qt::Key_Enter)}, {"AD\n"}, 3, ""},
        ScriptCase{"heldShortMatchThenTab", {typed("ad"), pressed(Qt::Key_Tab)}, {"AD\t"}, 3, ""},
        ScriptCase{"heldShortMatchThenShiftTab", {typed("ad"), pressed(Qt::Key_Backtab, Qt::ShiftModifier)}, {}, 0, ""},
        ScriptCase{"heldShortMatchThenEscape", {typed("ad"), pressed(Qt::Key_Escape)}, {}, 0, ""},
        ScriptCase{"heldShortMatchThenArrow", {typed("ad"), pressed(Qt::Key_Left)}, {}, 0, ""},
        ScriptCase{"heldShortMatchThenBackspace", {typed("ad"), pressed(Qt::Key_Backspace)}, {}, 0, "a"},
        ScriptCase{"longerAbbreviationCompleted", {typed("addr")}, {"1 Main St"}, 4, ""},
        ScriptCase{"disabledNeverExpandsNorHolds", {typed(";off ;offline ")}, {}, 0, ";off ;offline "},
        ScriptCase{"oneCharacterNeverExpands", {typed(" x ")}, {}, 0, " x "},
        ScriptCase{
            "backspaceMendsATypo", {typed(";sx"), pressed(Qt::Key_Backspace), typed("ig")}, {"Best,\nAda"}, 4, ""},
        ScriptCase{"altBackspaceClears",
                   {typed(";sx"), pressed(Qt::Key_Backspace, Qt::AltModifier), typed("ig")},
                   {},
                   0,
                   "ig"},
        ScriptCase{"ctrlShortcutClears",
                   {typed(";s"), pressed(Qt::Key_A, Qt::ControlModifier, "a"), typed("ig")},
                   {},
                   0,
                   "ig"},
        ScriptCase{
            "superShortcutClears", {typed(";s"), pressed(Qt::Key_E, Qt::MetaModifier, "e"), typed("ig")}, {}, 0, "ig"},
        ScriptCase{"altLetterTypesNothing", {typed(";si"), pressed(Qt::Key_G, Qt::AltModifier, "g")}, {}, 0, ""},
        ScriptCase{"mouseClickClears", {typed(";s"), clicked(), typed("ig")}, {}, 0, "ig"},
        ScriptCase{"windowSwitchClears", {typed("ad"), switched(), typed(" ")}, {}, 0, " "},
        ScriptCase{"keyWithoutTextIsIgnored",
                   {typed(";s"), pressed(Qt::Key_Shift, Qt::ShiftModifier), typed("ig")},
                   {"Best,\nAda"},
                   4,
                   ""},
        ScriptCase{"controlCharacterIsIgnored",
                   {typed(";si"), pressed(Qt::Key_unknown, {}, "\x7f"), typed("g")},
                   {"Best,\nAda"},
                   4,
                   ""},
        ScriptCase{"combinedCharacterCountsOnce", {typed("e\xcc\x81!")}, {"accent"}, 2, ""},
        ScriptCase{"forwardDeleteResets", {typed(";si"), pressed(Qt::Key_Delete), typed("g")}, {}, 0, "g"}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_F(SnippetExpanderTest, ExpansionTimelineRestoresTheClipboardAndCountsTheUse)
{
    const QUuid id = add(QStringLiteral(";sig"), QStringLiteral("Best,\nAda")).id;
    // Three formats are copied, one of them a password manager hint, so that putting back the
    // plain text alone would fail the checks at the end.
    pasteboard.copyData({{QStringLiteral("text/plain"), "before"},
                         {QStringLiteral("text/html"), "<b>before</b>"},
                         {QStringLiteral("x-kde-passwordManagerHint"), "secret"}});
    // Marks the present content as already seen by the history, so the equal counts below show
    // that the expander keeps the mark up to date with its own writes.
    history->setLastChangeCount(pasteboard.changeCount());
    const Date start = clock.now();

    // The Backspace presses go out at once, while the paste waits for the scheduler.
    monitor.type(QStringLiteral(";sig"));
    ASSERT_TRUE(expander->isExpanding());
    EXPECT_EQ(presses(Qt::Key_Backspace), 4);
    EXPECT_EQ(presses(Qt::Key_V), 0);

    // Keys typed meanwhile are not part of the next run.
    monitor.type(QStringLiteral("zz"));
    EXPECT_EQ(expander->buffer(), QString());

    // The paste comes 0.04 s after typing. At 0.04 + 0.12 = 0.16 s the snippet must still be on
    // the clipboard for the application to read, and by 0.46 s the old content is back.
    scheduler.advance(0.04);
    ASSERT_EQ(pasted, QStringList{QStringLiteral("Best,\nAda")});
    EXPECT_EQ(keys.presses.last().modifiers, Qt::ControlModifier);
    EXPECT_NEAR(keys.presses.last().time.secondsSince(start), 0.04, 1e-6);
    EXPECT_EQ(history->lastChangeCount(), pasteboard.changeCount());

    scheduler.advance(0.12);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Best,\nAda"));
    scheduler.advance(0.3);
    EXPECT_FALSE(expander->isExpanding());
    EXPECT_EQ(pasteboard.data(QStringLiteral("text/plain")), QByteArray("before"));
    EXPECT_EQ(pasteboard.data(QStringLiteral("text/html")), QByteArray("<b>before</b>"));
    EXPECT_EQ(pasteboard.data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    // Neither the snippet nor the restored content counts as a new copy.
    EXPECT_EQ(history->lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(store->snippets().first().useCount, 1);
    EXPECT_EQ(store->snippets().first().lastUsedAt, clock.now());
    EXPECT_EQ(store->snippets().first().id, id);

    // The same abbreviation starts a new expansion, so the finished one has left nothing behind
    // that blocks it.
    monitor.type(QStringLiteral(";sig"));
    EXPECT_TRUE(expander->isExpanding());
}

TEST_F(SnippetExpanderTest, EmptyClipboardStaysEmptyAndClipboardPlaceholderIsFilled)
{
    add(QStringLiteral(";c"), QStringLiteral("[{clipboard}]"));
    monitor.type(QStringLiteral(";c"));
    finish();
    // With nothing copied the placeholder becomes empty text, and the clipboard must end with no
    // formats at all, not with an empty string on it.
    EXPECT_EQ(pasted, QStringList{QStringLiteral("[]")});
    EXPECT_TRUE(pasteboard.types().isEmpty());

    pasteboard.copyString(QStringLiteral("copied"));
    monitor.type(QStringLiteral(";c"));
    finish();
    // The placeholder gets what was copied before the expansion, so the old content has to be read
    // before the snippet replaces it.
    EXPECT_EQ(pasted.last(), QStringLiteral("[copied]"));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("copied"));
}

TEST_F(SnippetExpanderTest, PasteWaitsForASlowClipboardOwnerAndGoesOnWithoutOneThatNeverAnswers)
{
    add(QStringLiteral(";c"), QStringLiteral("[{clipboard}]"));
    pasteboard.copyString(QStringLiteral("copied"));
    history->setLastChangeCount(pasteboard.changeCount());
    // From here on, clipboard reads stay open until answerSnapshots() is called, like an owner
    // that is slow to deliver.
    pasteboard.holdsSnapshots = true;

    monitor.type(QStringLiteral(";c"));
    // Erasing does not wait for the clipboard; the paste does, even after 0.5 s, far beyond the
    // usual 0.04 s.
    EXPECT_EQ(presses(Qt::Key_Backspace), 2);
    scheduler.advance(0.5);
    // Neither the text nor what to put back is known yet.
    EXPECT_TRUE(pasted.isEmpty());
    EXPECT_TRUE(expander->isExpanding());
    // The usual delay has long passed, so the answer leads to the paste at once, with no further
    // advance of the scheduler.
    pasteboard.answerSnapshots();
    EXPECT_EQ(pasted, QStringList{QStringLiteral("[copied]")});
    finish();
    EXPECT_FALSE(expander->isExpanding());
    EXPECT_EQ(pasteboard.string(), QStringLiteral("copied"));

    // A read that ends with nothing: the snippet still expands.
    monitor.type(QStringLiteral(";c"));
    pasteboard.answerSnapshots(false);
    finish();
    EXPECT_EQ(pasted.last(), QStringLiteral("[]"));
    EXPECT_FALSE(expander->isExpanding());
    // The expansion whose clipboard read gave nothing counts as a use as well, so the total is 2.
    EXPECT_EQ(store->snippets().first().useCount, 2);
}

TEST_F(SnippetExpanderTest, CaretMovesBackToTheMarkerPastTheTrailingText)
{
    add(QStringLiteral("hi"), QStringLiteral("Hi {cursor}!"));
    // Never expanded here: it makes "hi" wait for one more key, so that a trailing space becomes
    // part of the paste.
    add(QStringLiteral("hint"), QStringLiteral("unused"));
    monitor.type(QStringLiteral("hi "));
    finish();
    EXPECT_EQ(pasted, QStringList{QStringLiteral("Hi ! ")});
    EXPECT_EQ(presses(Qt::Key_Backspace), 3);
    // The pasted text is "Hi ! " with the marker taken out. The caret lands behind all five
    // characters and belongs after the first three, so it moves left past "!" and the space.
    EXPECT_EQ(presses(Qt::Key_Left), 2);
    // The arrows come after the paste.
    EXPECT_EQ(keys.presses.last().key, Qt::Key_Left);
}

TEST_F(SnippetExpanderTest, TerminalsPasteWithShift)
{
    add(QStringLiteral(";t"), QStringLiteral("text"));
    // The terminal check in makeExpander() knows this bundle ID. Terminals commonly paste with
    // Ctrl+Shift+V, as plain Ctrl+V is passed to the program inside.
    workspace.front = fakeApplication(QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"));
    monitor.type(QStringLiteral(";t"));
    finish();
    ASSERT_EQ(presses(Qt::Key_V), 1);
    const auto paste = std::find_if(keys.presses.cbegin(), keys.presses.cend(),
                                    [](const RecordingKeyInjector::Press& p) { return p.key == Qt::Key_V; });
    EXPECT_EQ(paste->modifiers, Qt::ControlModifier | Qt::ShiftModifier);
}

TEST_F(SnippetExpanderTest, BufferKeepsTheLast64Characters)
{
    // The letters cycle through the alphabet, so the first 64 and the last 64 differ: the kept run
    // must start at the seventh letter, "g".
    QString seventy;
    for (int i = 0; i < 70; ++i)
        seventy += QChar(u'a' + i % 26);
    monitor.type(seventy);
    EXPECT_EQ(expander->buffer(), seventy.right(64));
}

// Applications that never receive expansions: a held match is dropped too.
struct RefusedCase {
    const char* name;
    const char* bundleID;
    // How the application comes to be refused: a password manager by its bundle ID alone, the
    // others through the history's exclusion list or an application rule, which the test sets up.
    enum { passwordManager, excluded, snippetsOff } why;
};

class SnippetExpanderRefusedTest : public SnippetExpanderTest, public ::testing::WithParamInterface<RefusedCase> { };

TEST_P(SnippetExpanderRefusedTest, NothingExpandsAndAHeldMatchIsDropped)
{
    add(QStringLiteral("ad"), QStringLiteral("AD"));
    add(QStringLiteral("addr"), QStringLiteral("ADDR"));
    add(QStringLiteral(";sig"), QStringLiteral("SIG"));
    monitor.type(QStringLiteral("ad"));
    // The held "ad" is the starting point; without it the check after the next key would prove
    // nothing.
    ASSERT_TRUE(expander->pending());

    const RefusedCase& c = GetParam();
    const QString id = QString::fromUtf8(c.bundleID);
    if (c.why == RefusedCase::excluded)
        history->setExcludedBundleIDs({id});
    if (c.why == RefusedCase::snippetsOff)
        rules->setExpandSnippets(false, id, QStringLiteral("App"));
    // The front application changes with no switch reported. A reported switch would clear the run
    // by itself, so here it is the next key that has to drop the held match.
    workspace.front = fakeApplication(id, QStringLiteral("App"));

    monitor.type(QStringLiteral("d"));
    EXPECT_FALSE(expander->pending());
    monitor.type(QStringLiteral(" ;sig"));
    monitor.press(Qt::Key_Return);
    finish();
    // No press of any kind is allowed, so the typed text is not erased in a refused application
    // either.
    EXPECT_TRUE(keys.presses.isEmpty());
}

// The first ID is refused with capitals in it; the next test uses the same ID in lower case and
// sees it allowed, for lack of a history.
INSTANTIATE_TEST_SUITE_P(
    Applications, SnippetExpanderRefusedTest,
    ::testing::Values(RefusedCase{"passwordManager", "com.BitWarden.desktop", RefusedCase::passwordManager},
                      RefusedCase{"keepass", "org.keepassxc.KeePassXC", RefusedCase::passwordManager},
                      RefusedCase{"excludedFromCapture", "org.example.Notes", RefusedCase::excluded},
                      RefusedCase{"ruleTurnsSnippetsOff", "org.example.Chat", RefusedCase::snippetsOff}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SnippetExpanderTest, WithoutAHistoryEveryApplicationIsAllowed)
{
    expander.reset();
    // The refusal of password managers depends on the history being there, so with a null one even
    // such an ID gets its expansion.
    expander = makeExpander(nullptr);
    add(QStringLiteral(";sig"), QStringLiteral("SIG"));
    workspace.front = fakeApplication(QStringLiteral("com.bitwarden.desktop"), QStringLiteral("Bitwarden"));
    monitor.type(QStringLiteral(";sig"));
    finish();
    EXPECT_EQ(pasted, QStringList{QStringLiteral("SIG")});
}

TEST_F(SnippetExpanderTest, OwnWindowsAreNotWatched)
{
    add(QStringLiteral(";sig"), QStringLiteral("SIG"));
    monitor.type(QStringLiteral(";s"));
    ownWindowActive = true;
    monitor.type(QStringLiteral("ig"));
    // The run is neither extended nor emptied while a window of our own is active: it stays at
    // what was typed before.
    EXPECT_EQ(expander->buffer(), QStringLiteral(";s"));
    EXPECT_TRUE(keys.presses.isEmpty());
}

TEST_F(SnippetExpanderTest, OwnProcessInFrontIsOwnWindowByDefault)
{
    auto byProcess = startJudgingByProcess();
    const RunningApplication self = ownApplication();
    workspace.front = self;
    monitor.type(QStringLiteral(";sig"));
    EXPECT_TRUE(byProcess->buffer().isEmpty());
    workspace.front = editor;
    // The expander keeps the owner it found until a switch is reported, so changing the fake's
    // front application alone would not be enough here.
    monitor.switchWindow();
    monitor.type(QStringLiteral(";sig"));
    EXPECT_TRUE(byProcess->isExpanding());
}

// Keys that type nothing into an empty run change nothing, so the desktop is
// not asked which window is in front (a round trip on the way of every
// shortcut); with a run under way, the same keys act on it as before.
TEST_F(SnippetExpanderTest, KeysThatTypeNothingIntoAnEmptyRunLeaveTheFrontWindowUnasked)
{
    auto byProcess = startJudgingByProcess();
    struct Case {
        MonitoredKey key;
        // The run ";si" after the key.
        QString run;
    };
    // Each key has its own effect on a run under way: Super pressed alone leaves ";si" as it is,
    // Backspace takes off the "i", and the other keys empty it. Shift pressed while Super is held
    // is among those that empty it.
    const Case cases[] = {
        {{Qt::Key_Meta, Qt::NoModifier, {}}, QStringLiteral(";si")},
        {{Qt::Key_Shift, Qt::MetaModifier, {}}, {}},
        {{Qt::Key_unknown, Qt::MetaModifier | Qt::ShiftModifier, QStringLiteral("V")}, {}},
        {{Qt::Key_unknown, Qt::ControlModifier, QStringLiteral("\x16")}, {}},
        {{Qt::Key_unknown, Qt::AltModifier, QStringLiteral("f")}, {}},
        {{Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")}, QStringLiteral(";s")},
        {{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")}, {}},
        {{Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")}, {}},
        {{Qt::Key_Left, Qt::NoModifier, {}}, {}},
    };
    // First pass, with an empty run. The query count is never reset, so it must still be 0 after
    // the last key.
    for (const Case& c : cases) {
        monitor.press(c.key.key, c.key.modifiers, c.key.text);
        EXPECT_EQ(workspace.frontQueries, 0) << int(c.key.key) << " " << c.key.text.toStdString();
        EXPECT_TRUE(byProcess->buffer().isEmpty());
    }
    for (const Case& c : cases) {
        // Empties what the previous case left, such as the ";si" kept after Super, so that each
        // case starts from the same run.
        monitor.press(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        monitor.type(QStringLiteral(";si"));
        ASSERT_EQ(byProcess->buffer(), QStringLiteral(";si"));
        monitor.press(c.key.key, c.key.modifiers, c.key.text);
        EXPECT_EQ(byProcess->buffer(), c.run) << int(c.key.key) << " " << c.key.text.toStdString();
    }
    // After all these keys a full abbreviation must still expand, and this is the one paste of the
    // test.
    monitor.press(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    monitor.type(QStringLiteral(";sig"));
    finish();
    EXPECT_EQ(pasted, QStringList{QStringLiteral("SIG")});
}

// The front window's owner is kept from one reported switch to the next;
// after every change below, whether a typed abbreviation expands is what
// asking the desktop afresh says.
struct FrontChange {
    // "none" is a desktop with no front application. It does not count as ours, so an abbreviation
    // typed there expands.
    enum Front { own, editor, none, ownElsewhere } front;
    // How the change is seen: a switch the monitor reports, or expansion
    // switched off and on again around it (no switch is reported then).
    bool reported = true;
};

class SnippetExpanderFrontTest : public SnippetExpanderTest,
                                 public ::testing::WithParamInterface<QList<FrontChange>> { };

TEST_P(SnippetExpanderFrontTest, KeptOwnerMatchesTheDesktopAfterEachChange)
{
    auto byProcess = startJudgingByProcess();
    const RunningApplication self = ownApplication();
    // Another window of ours, as a second window of the process is.
    RunningApplication selfElsewhere = self;
    // The window differs but the process is the same, so it must still count as our own.
    selfElsewhere.windowID = 77;
    RunningApplication other = editor;
    // Set explicitly so that the editor cannot share the process identifier of the test.
    other.processIdentifier = QCoreApplication::applicationPid() + 1;

    // Typed twice, so that a kept answer is used as well as a fresh one.
    workspace.front = self;
    for (const FrontChange& change : GetParam()) {
        // Switching off before the change and on after it hides the change from the monitor, so
        // the restart itself must make the expander forget the owner it kept.
        if (!change.reported)
            store->setExpansionEnabled(false);
        switch (change.front) {
        case FrontChange::own:
            workspace.front = self;
            break;
        case FrontChange::ownElsewhere:
            workspace.front = selfElsewhere;
            break;
        case FrontChange::editor:
            workspace.front = other;
            break;
        case FrontChange::none:
            workspace.front.reset();
            break;
        }
        if (change.reported)
            monitor.switchWindow();
        else
            store->setExpansionEnabled(true);
        // The expected result is worked out from the workspace directly and does not rest on
        // anything the expander has kept.
        const std::optional<RunningApplication> front = workspace.frontmostApplication();
        const bool fresh = front && front->processIdentifier == QCoreApplication::applicationPid();
        for (int i = 0; i < 2; ++i) {
            const qsizetype before = pasted.size();
            monitor.type(QStringLiteral(" ;sig"));
            finish();
            // With our own process in front nothing is added to the pasted texts; otherwise each
            // round adds one. The run is empty either way, since own windows are not followed and
            // an expansion uses the run up.
            EXPECT_EQ(pasted.size() - before, fresh ? 0 : 1) << "front " << int(change.front) << ", typed " << i;
            EXPECT_TRUE(byProcess->buffer().isEmpty());
        }
    }
}

// The second list moves between two windows of our own process, the third has no reported switch
// at all, and the last mixes both ways, so an answer kept from a reported switch meets a change
// that was not reported.
INSTANTIATE_TEST_SUITE_P(
    Changes, SnippetExpanderFrontTest,
    ::testing::Values(
        QList<FrontChange>{{FrontChange::own}, {FrontChange::editor}, {FrontChange::own}, {FrontChange::none}},
        QList<FrontChange>{
            {FrontChange::editor}, {FrontChange::ownElsewhere}, {FrontChange::own}, {FrontChange::editor}},
        QList<FrontChange>{{FrontChange::own, false}, {FrontChange::editor, false}, {FrontChange::own, false}},
        QList<FrontChange>{{FrontChange::editor}, {FrontChange::own, false}, {FrontChange::none}, {FrontChange::own}}));

TEST_F(SnippetExpanderTest, SwitchAndAvailabilityInstallAndRemoveTheMonitor)
{
    EXPECT_TRUE(expander->isListening());
    EXPECT_TRUE(monitor.isRunning());

    monitor.type(QStringLiteral("ab"));
    // Switching off stops the monitor and drops the run, so text typed before cannot complete an
    // abbreviation after switching on again.
    store->setExpansionEnabled(false);
    EXPECT_FALSE(expander->isListening());
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_TRUE(expander->buffer().isEmpty());

    // The same value again still refreshes, and empties the run.
    store->setExpansionEnabled(true);
    monitor.type(QStringLiteral("ab"));
    // Counted before the value is set again, to show that an unchanged value starts the monitor
    // once more.
    const int starts = monitor.startCount;
    store->setExpansionEnabled(true);
    EXPECT_EQ(monitor.startCount, starts + 1);
    EXPECT_TRUE(expander->buffer().isEmpty());

    // Losing the monitor is noticed at the next check, within 4 s.
    monitor.available = false;
    scheduler.advance(3.9);
    EXPECT_TRUE(expander->isListening());
    // At 3.9 s the loss has not been noticed; the last 0.1 s completes the 4 s since the restart,
    // and the check finds the monitor gone.
    scheduler.advance(0.1);
    EXPECT_FALSE(expander->isListening());
    EXPECT_FALSE(expander->wasTrusted());
    // The checks go on while nothing is listened to, so a monitor that comes back is picked up
    // within another 4 s without any change of settings.
    monitor.available = true;
    scheduler.advance(4.0);
    EXPECT_TRUE(expander->isListening());
}

TEST_F(SnippetExpanderTest, MatchPrefersTheLongestAndListOrderOnTies)
{
    // Typing "x;b" ends in ";b" as well, so this entry shows that the longer abbreviation wins
    // although the shorter one comes first in the list.
    add(QStringLiteral(";b"), QStringLiteral("short"));
    const QUuid first = add(QStringLiteral("x;b"), QStringLiteral("first")).id;
    add(QStringLiteral("x;b"), QStringLiteral("second"));
    monitor.type(QStringLiteral("x;"));
    for (const char* text : {"b"}) {
        // The last character goes straight to the expander's key handler, past the monitor, and
        // must complete the run the monitor began.
        expander->handleKeyDown(MonitoredKey{Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(text)});
    }
    ASSERT_TRUE(expander->isExpanding());
    finish();
    EXPECT_EQ(pasted, QStringList{QStringLiteral("first")});
    // Three presses erase "x;b"; matching ";b" would have sent two. The use counts then tell the
    // two equal abbreviations apart: the earlier one is used, the later one stays at 0.
    EXPECT_EQ(presses(Qt::Key_Backspace), 3);
    EXPECT_EQ(store->snippets().at(1).id, first);
    EXPECT_EQ(store->snippets().at(1).useCount, 1);
    EXPECT_EQ(store->snippets().at(2).useCount, 0);
}

TEST_F(SnippetExpanderTest, PasswordFieldsKeepNothingAndExpandNothing)
{
    add(QStringLiteral(";sig"), QStringLiteral("Best"));
    ASSERT_TRUE(focus.isRunning());
    monitor.type(QStringLiteral(";s"));
    // Focus arrives between ";s" and the rest, so half an abbreviation is waiting when the field
    // takes over.
    focus.focusPasswordField(true);
    EXPECT_TRUE(expander->buffer().isEmpty()) << "the run before the field is dropped";
    monitor.type(QStringLiteral(";sig"));
    finish();
    EXPECT_TRUE(expander->buffer().isEmpty());
    EXPECT_EQ(presses(Qt::Key_V), 0);

    // Leaving the field brings expansion back with no restart. The count of 1 covers the whole
    // test, so the attempt inside the field added nothing.
    focus.focusPasswordField(false);
    monitor.type(QStringLiteral(";sig"));
    finish();
    EXPECT_EQ(presses(Qt::Key_V), 1);

    // Switched off, the watcher stops with the monitor.
    store->setExpansionEnabled(false);
    EXPECT_FALSE(focus.isRunning());
}

} // namespace
} // namespace pindra
