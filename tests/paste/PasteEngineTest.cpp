/*
 * Drives the paste engine against fakes to check what reaches the target application, which keys
 * are pressed and when. The shared fixture wires a history, a copier, format rules and the engine
 * to one fake clock, and a test moves time on with `scheduler.advance`. Whenever a V key is
 * pressed, the fixture reads the clipboard, so `pasted` holds what a target would have received at
 * that moment. Markdown conversions run on a worker outside that clock, so a test has to call
 * `convert()` before their results arrive. The later tests cover the copier's formats, merged
 * text, saved separators and terminal detection.
 */
#include "paste/PasteEngine.h"

#include "paste/AppRuleStore.h"
#include "paste/ClipCopier.h"
#include "paste/ClipFormatting.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/RecordingKeyInjector.h"
#include "platform/linux/TerminalEmulators.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

const QString kEditorID = QStringLiteral("org.gnome.TextEditor");
const QString kTerminalID = QStringLiteral("org.gnome.Terminal");

ClipboardItem makeClip(const QString& content, ClipboardType type = ClipboardType::text)
{
    ClipboardItem item;
    item.content = content;
    item.type = type;
    return item;
}

// One key press as the test reads it: seconds after the paste began, and
// the key with its modifiers.
struct Key {
    // Rounded to whole milliseconds by `keysSince`, so it can be compared with a literal such as
    // 0.48.
    double at;
    QString key;

    // Compares the doubles exactly. That works because `keysSince` divides a whole number by 1000,
    // which gives the same double as the matching three-decimal literal.
    bool operator==(const Key&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Key& k)
    {
        return out << k.key.toStdString() << "@" << k.at;
    }
};

// Puts Ctrl before Shift whatever the order of the flags, so the expected strings have one
// spelling, "Ctrl+Shift+V". A key without a case here becomes "?", which makes an unexpected press
// fail the comparison instead of going unseen. A test that expects a new key needs a case for it
// first.
QString keyName(const RecordingKeyInjector::Press& press)
{
    QString name;
    if (press.modifiers.testFlag(Qt::ControlModifier))
        name += QStringLiteral("Ctrl+");
    if (press.modifiers.testFlag(Qt::ShiftModifier))
        name += QStringLiteral("Shift+");
    switch (press.key) {
    case Qt::Key_V:
        return name + QStringLiteral("V");
    case Qt::Key_Return:
        return name + QStringLiteral("Return");
    case Qt::Key_Tab:
        return name + QStringLiteral("Tab");
    case Qt::Key_Space:
        return name + QStringLiteral("Space");
    case Qt::Key_Left:
        return name + QStringLiteral("Left");
    default:
        return name + QStringLiteral("?");
    }
}

class PasteEngineTest : public test::HistoryFixture {
protected:
    // The order matters: the copier and the rules are given a reference to the history, and the
    // engine is given raw pointers to both, so each has to exist before the next is built.
    void SetUp() override
    {
        history = makeManager();
        copier = std::make_unique<ClipCopier>(
            ClipCopier::Dependencies{*history, pasteboard, preferences, secureStore, &sounds});
        rules = std::make_unique<AppRuleStore>(preferences, *history);
        keys.onPress = [this](const RecordingKeyInjector::Press& press) {
            if (press.key == Qt::Key_V)
                pasted.append(pasteboard.string().value_or(QStringLiteral("<none>")));
        };
        engine = makeEngine(copier.get());
    }

    // Passing null for `withCopier` gives an engine that has no history to copy from. The
    // callbacks capture the fixture and log into its lists, so the engine must not outlive it.
    // Terminals are recognised by `kTerminalID` alone here; the real lookup is tested at the end
    // with desktop entries.
    std::unique_ptr<PasteEngine> makeEngine(ClipCopier* withCopier)
    {
        return std::make_unique<PasteEngine>(
            PasteEngine::Dependencies{withCopier, pasteboard, preferences, keys, scheduler, &workspace, rules.get(),
                                      &sounds, [this] { events << QStringLiteral("hide"); },
                                      [](const RunningApplication& app) { return app.bundleIdentifier == kTerminalID; },
                                      [this](const QString& text) { notices << text; },
                                      [this](const QString& text) {
                                          // Logged before the answer is given, so `panelNotices`
                                          // also shows requests that a closed panel turned down.
                                          panelNotices << text;
                                          return panelIsOpen;
                                      }});
    }

    // The returned clips are copies taken when they were added. Use counts change in the history,
    // so tests look them up again through `item()` and not in this list.
    QList<ClipboardItem> addClips(const QStringList& texts)
    {
        QList<ClipboardItem> clips;
        for (const QString& text : texts)
            clips.append(makeClip(text));
        history->setItems(clips);
        return clips;
    }

    // The keys pressed so far, timed from `start`.
    QList<Key> keysSince(Date start) const
    {
        // Rounding removes the error left by adding up delays in floating point: a press at
        // 0.48000000000000004 is reported as 0.48.
        QList<Key> out;
        for (const RecordingKeyInjector::Press& press : keys.presses)
            out.append(Key{std::round(press.time.secondsSince(start) * 1000) / 1000, keyName(press)});
        return out;
    }

    // Lets the Markdown conversions under way finish and deliver.
    void convert()
    {
        // Both steps are needed. Waiting ends the worker's part, but the results come back as
        // posted events, and no event loop runs in these tests to deliver them.
        copier->waitForConversions();
        QCoreApplication::sendPostedEvents();
    }

    // Gives null for an id that is not in the history. Callers dereference the result directly, so
    // pass only ids of clips that were added.
    const ClipboardItem* item(const QUuid& id) const
    {
        for (const ClipboardItem& i : history->items()) {
            if (i.id == id)
                return &i;
        }
        return nullptr;
    }

    std::unique_ptr<ClipboardManager> history;
    std::unique_ptr<ClipCopier> copier;
    std::unique_ptr<AppRuleStore> rules;
    // Stamps presses from the same clock that tests read for `start`, which is what makes the two
    // comparable.
    RecordingKeyInjector keys{&clock};
    FakeWorkspace workspace;
    // Gets one "hide" each time the engine asks for the panel to be hidden.
    QStringList events;
    QStringList notices;
    // What the open panel was asked to say, and whether it could.
    QStringList panelNotices;
    // The answer the engine gets when it asks the panel to show a message: true means the panel
    // has taken it over.
    bool panelIsOpen = false;
    QStringList pasted;
    // Declared after all that it refers to. Members are destroyed in reverse order, so the engine
    // goes before the copier, the rules, the keys and the workspace.
    std::unique_ptr<PasteEngine> engine;
    // The usual target. It is not a terminal, so pastes into it use Ctrl+V without Shift.
    const RunningApplication editor = fakeApplication(kEditorID, QStringLiteral("Text Editor"));
};

// One separator with the full key sequence expected for a stack of three clips. `name` becomes
// part of the test's name, so it has to be unique and made of letters, digits or underscores.
struct StackCase {
    const char* name;
    StackSeparator separator;
    QList<Key> keys;
};

class PasteStackTest : public PasteEngineTest, public ::testing::WithParamInterface<StackCase> { };

TEST_P(PasteStackTest, PastesEachClipWithTheSeparatorBetweenAndThePauses)
{
    const QList<ClipboardItem> clips = addClips({"one", "two", "three"});
    const Date start = clock.now();
    engine->paste(clips, GetParam().separator, editor);

    // Checked before time moves: hiding the panel and activating the target happen inside the
    // call, while the first key waits for 0.15 s.
    EXPECT_TRUE(engine->isRunning());
    EXPECT_EQ(events, QStringList{"hide"});
    ASSERT_EQ(workspace.activated.size(), 1);
    EXPECT_EQ(workspace.activated.first(), editor);
    EXPECT_TRUE(keys.presses.isEmpty()) << "nothing before the target is in front";

    // The last Ctrl+V comes at 0.81 and the stack ends 0.25 s after it, at 1.06. So it still runs
    // at 1.0 and is over at 1.1, after the next advance.
    scheduler.advance(1.0);
    EXPECT_EQ(keysSince(start), GetParam().keys);
    EXPECT_EQ(pasted, (QStringList{"one", "two", "three"}));
    EXPECT_TRUE(engine->isRunning()) << "done only 0.25 s after the last paste";
    scheduler.advance(0.1);
    EXPECT_FALSE(engine->isRunning());

    // Every clip counts as used, each write sounded, and the last write will
    // not be captured again.
    for (const ClipboardItem& c : clips)
        EXPECT_EQ(item(c.id)->useCount, 1);
    EXPECT_EQ(sounds.played, (QStringList{"Pop", "Pop", "Pop"}));
    EXPECT_EQ(pasteboard.string(), "three");
    EXPECT_EQ(history->lastChangeCount(), pasteboard.changeCount());
}

// The times add up from three pauses: 0.15 s for the target to come to the front, 0.25 s after
// each paste, and 0.08 s after each separator. That gives 0.15, 0.4, 0.48, 0.73 and 0.81. With no
// separator the pauses stay, so the pastes are still 0.33 s apart.
INSTANTIATE_TEST_SUITE_P(
    Separators, PasteStackTest,
    ::testing::Values(
        StackCase{"newLine",
                  StackSeparator::newLine,
                  {{0.15, "Ctrl+V"}, {0.4, "Return"}, {0.48, "Ctrl+V"}, {0.73, "Return"}, {0.81, "Ctrl+V"}}},
        StackCase{"tab",
                  StackSeparator::tab,
                  {{0.15, "Ctrl+V"}, {0.4, "Tab"}, {0.48, "Ctrl+V"}, {0.73, "Tab"}, {0.81, "Ctrl+V"}}},
        StackCase{"space",
                  StackSeparator::space,
                  {{0.15, "Ctrl+V"}, {0.4, "Space"}, {0.48, "Ctrl+V"}, {0.73, "Space"}, {0.81, "Ctrl+V"}}},
        StackCase{"nothing", StackSeparator::nothing, {{0.15, "Ctrl+V"}, {0.48, "Ctrl+V"}, {0.81, "Ctrl+V"}}}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

TEST_F(PasteEngineTest, EmptyStackDoesNothingAndOneClipIsNoStack)
{
    engine->paste({}, StackSeparator::newLine, editor);
    scheduler.advance(1);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(keys.presses.isEmpty());

    // Set for the editor so that the single clip, sent through the stack call, shows that the
    // target's format rule applies there too.
    rules->setPasteFormat(PasteFormat::plainText, kEditorID, QStringLiteral("Text Editor"));
    QList<ClipboardItem> clips = addClips({"solo"});
    recorder.hasFormatting = true;
    clips[0].hasRichText = true;
    const Date start = clock.now();
    engine->paste(clips, StackSeparator::newLine, editor);
    // A single clip takes the ordinary path, so the engine does not count as running even though
    // its key is still to come.
    EXPECT_FALSE(engine->isRunning());
    scheduler.advance(1);
    EXPECT_EQ(keysSince(start), (QList<Key>{{0.15, "Ctrl+V"}}));
    // The rule's plain text: the kept HTML is not written.
    EXPECT_FALSE(pasteboard.types().contains(PasteboardType::html));
    EXPECT_EQ(pasted, QStringList{"solo"});
}

// The second request comes at 0.1 s, before the first stack has pressed any key, so the running
// state must begin with the call and not with the first paste. The one activation shows that the
// dropped stack did not touch the target either.
TEST_F(PasteEngineTest, StackAskedForWhileOneRunsIsDropped)
{
    const QList<ClipboardItem> clips = addClips({"a", "b", "c", "x", "y"});
    engine->paste(clips.mid(0, 3), StackSeparator::nothing, editor);
    scheduler.advance(0.1);
    engine->paste(clips.mid(3), StackSeparator::nothing, editor);
    scheduler.advance(2);
    EXPECT_EQ(pasted, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(workspace.activated.size(), 1);

    // The same clips are accepted once the first stack has ended at 1.06 s. The earlier request
    // was discarded and not queued, or x and y would already have been pasted.
    engine->paste(clips.mid(3), StackSeparator::nothing, editor);
    scheduler.advance(2);
    EXPECT_EQ(pasted, (QStringList{"a", "b", "c", "x", "y"}));
}

TEST_F(PasteEngineTest, SingleClipsAndTextsMayInterleaveWithAStack)
{
    const QList<ClipboardItem> clips = addClips({"a", "b"});
    engine->paste(clips, StackSeparator::nothing, editor);
    scheduler.advance(0.2);
    // Asked for at 0.2 s, so its key is due at 0.35, between the stack's own pastes at 0.15 and
    // 0.48. A running stack blocks other stacks but not this call.
    engine->pasteText(QStringLiteral("snippet"), editor, 0);
    scheduler.advance(2);
    EXPECT_EQ(pasted.size(), 3);
    EXPECT_TRUE(pasted.contains("snippet"));
}

TEST_F(PasteEngineTest, TerminalsPasteWithShift)
{
    const QList<ClipboardItem> clips = addClips({"ls", "pwd"});
    const Date start = clock.now();
    engine->paste(clips, StackSeparator::newLine, fakeApplication(kTerminalID, QStringLiteral("Terminal")));
    scheduler.advance(2);
    // Shift belongs to the paste shortcut alone; the Return between the clips is sent without
    // modifiers.
    EXPECT_EQ(keysSince(start), (QList<Key>{{0.15, "Ctrl+Shift+V"}, {0.4, "Return"}, {0.48, "Ctrl+Shift+V"}}));

    // Without a target the front application decides.
    keys.presses.clear();
    workspace.front = fakeApplication(kTerminalID, QStringLiteral("Terminal"));
    engine->pasteItem(clips[0], std::nullopt, false);
    scheduler.advance(1);
    // One hide from the stack above and one from this paste: the panel is hidden even when there
    // is no target to activate.
    EXPECT_EQ(events.count("hide"), 2);
    EXPECT_EQ(workspace.activated.size(), 1) << "no target, nothing activated";
    ASSERT_EQ(keys.presses.size(), 1);
    EXPECT_EQ(keyName(keys.presses[0]), "Ctrl+Shift+V");
}

TEST_F(PasteEngineTest, MarkdownRuleConvertsRichClipsOnly)
{
    rules->setPasteFormat(PasteFormat::markdown, kEditorID, QStringLiteral("Text Editor"));
    QList<ClipboardItem> clips = addClips({"Title bold", "plain"});
    // The history holds copies made before this flag was set, so the changed list has to be stored
    // again.
    clips[0].hasRichText = true;
    history->setItems(clips);
    QDir().mkpath(history->mediaURL());
    // Saved under the clip's id, which is how the conversion finds the HTML that belongs to it.
    saveClipFormatting({{QString(PasteboardType::html), "<h1>Title</h1><p><b>bold</b> and more text</p>"}}, clips[0].id,
                       history->mediaURL(), secureStore);

    engine->paste(clips, StackSeparator::nothing, editor);
    // The activation pause ended at 0.15 s, so the conversion is the one thing still holding back
    // the key.
    scheduler.advance(0.2);
    // The first clip converts on a worker; its key waits for it.
    EXPECT_TRUE(pasted.isEmpty());
    convert();
    scheduler.advance(2);
    EXPECT_EQ(pasted, (QStringList{"# Title\n**bold** and more text", "plain"}));

    // One clip: the key goes once both the activation and the conversion are done.
    pasted.clear();
    engine->pasteItem(clips[0], editor, false);
    scheduler.advance(1);
    EXPECT_TRUE(pasted.isEmpty());
    convert();
    // No advance is needed after `convert()`: the activation pause is long over, so delivering the
    // conversion presses the key at once.
    EXPECT_EQ(pasted, QStringList{"# Title\n**bold** and more text"});

    // Plain text asked for: the rule does not count.
    engine->pasteItem(clips[0], editor, true);
    scheduler.advance(1);
    EXPECT_EQ(pasted.last(), "Title bold");
}

TEST_F(PasteEngineTest, WithoutHistoryClipsAreNotPastedButTextsAre)
{
    engine = makeEngine(nullptr);
    const QList<ClipboardItem> clips = addClips({"a", "b"});
    engine->paste(clips, StackSeparator::newLine, editor);
    engine->pasteItem(clips[0], editor, false);
    scheduler.advance(1);
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_FALSE(engine->isRunning());

    // Without a copier the engine still writes the text to the clipboard, but the history's change
    // count is not moved along with it. With a copier it is, as the next test checks.
    const qint64 before = history->lastChangeCount();
    engine->pasteText(QStringLiteral("hello"), editor, 0);
    EXPECT_EQ(history->lastChangeCount(), before);
    scheduler.advance(1);
    EXPECT_EQ(pasted, QStringList{"hello"});
}

TEST_F(PasteEngineTest, PasteTextMovesTheCaretBack)
{
    const QList<ClipboardItem> clips = addClips({"kept"});
    Date start = clock.now();
    engine->pasteText(QStringLiteral("f()"), editor, 0);
    // Checked before any advance: the clipboard is written and the sound played during the call,
    // ahead of the key at 0.15 s.
    EXPECT_EQ(history->lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(sounds.played, QStringList{"Pop"});
    scheduler.advance(1);
    EXPECT_EQ(keysSince(start), (QList<Key>{{0.15, "Ctrl+V"}}));
    // A pasted text is not a clip, so no use is counted in the history.
    EXPECT_EQ(item(clips[0].id)->useCount, 0);

    keys.presses.clear();
    // The clock has moved on by a second, so the start is read again; otherwise the first key
    // would show up at 1.15.
    start = clock.now();
    engine->pasteText(QStringLiteral("<b></b>"), editor, 3);
    scheduler.advance(1);
    // The last argument is the number of Left presses. They go out together 0.12 s after the
    // Ctrl+V, which gives the target time to insert the text before the caret moves.
    EXPECT_EQ(keysSince(start), (QList<Key>{{0.15, "Ctrl+V"}, {0.27, "Left"}, {0.27, "Left"}, {0.27, "Left"}}));
}

// A desktop without synthetic keys (Wayland without a virtual keyboard or
// portal): the clip is left on the clipboard and the user is told the key.
TEST_F(PasteEngineTest, WithoutSyntheticKeysTheClipStaysAndTheUserIsTold)
{
    struct Case {
        const char* name;
        std::function<void(PasteEngine&, const QList<ClipboardItem>&)> paste;
        QString clipboard;
        QString notice;
    };
    const RunningApplication terminal = fakeApplication(kTerminalID, QStringLiteral("Terminal"));
    // The cases run in turn on one engine, so each must leave it idle for the next. The stack
    // gives one notice for its three clips and keeps the first on the clipboard, and the caret
    // case drops its Left press along with the paste.
    const std::vector<Case> cases{
        {"one clip", [&](PasteEngine& e, const auto& clips) { e.pasteItem(clips[1], editor, false); }, "two",
         "Press Ctrl+V to paste"},
        {"a stack leaves its first clip",
         [&](PasteEngine& e, const auto& clips) { e.paste(clips, StackSeparator::newLine, editor); }, "one",
         "Press Ctrl+V to paste"},
        {"a text and its caret", [&](PasteEngine& e, const auto&) { e.pasteText(QStringLiteral("f()"), editor, 1); },
         "f()", "Press Ctrl+V to paste"},
        {"a terminal", [&](PasteEngine& e, const auto& clips) { e.pasteItem(clips[0], terminal, false); }, "one",
         "Press Ctrl+Shift+V to paste"},
    };
    keys.available = false;
    const QList<ClipboardItem> clips = addClips({"one", "two", "three"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Notices add up over the cases, so they are emptied to check that each paste gives
        // exactly one.
        notices.clear();
        c.paste(*engine, clips);
        scheduler.advance(2);
        EXPECT_TRUE(keys.presses.isEmpty());
        EXPECT_EQ(notices, QStringList{c.notice});
        EXPECT_EQ(pasteboard.string(), c.clipboard);
        EXPECT_FALSE(engine->isRunning());
    }
}

// Where a notice window would take the keyboard, the open panel says which
// key to press and closes itself after; without one open, the notice says it.
TEST_F(PasteEngineTest, WithoutKeysTheOpenPanelMaySayItInstead)
{
    keys.available = false;
    const QList<ClipboardItem> clips = addClips({"one"});
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "a panel open" : "none open");
        panelIsOpen = open;
        events.clear();
        notices.clear();
        panelNotices.clear();
        engine->pasteItem(clips[0], fakeApplication(kTerminalID, QStringLiteral("Terminal")), false);
        scheduler.advance(2);
        // The panel is asked first in both rounds. Only its answer decides whether a notice and a
        // hide follow.
        EXPECT_EQ(panelNotices, QStringList{"Press Ctrl+Shift+V to paste"});
        EXPECT_EQ(notices, open ? QStringList() : QStringList{"Press Ctrl+Shift+V to paste"});
        EXPECT_EQ(events.contains(QStringLiteral("hide")), !open) << "the panel closes itself after its message";
        EXPECT_EQ(pasteboard.string(), QStringLiteral("one"));
    }
    // With keys, the panel is not asked.
    keys.available = true;
    panelNotices.clear();
    engine->pasteItem(clips[0], editor, false);
    scheduler.advance(2);
    EXPECT_TRUE(panelNotices.isEmpty());
}

TEST_F(PasteEngineTest, KeysTheDesktopRefusesLaterTellTheUserToo)
{
    const QList<ClipboardItem> clips = addClips({"one"});
    engine->pasteItem(clips[0], fakeApplication(kTerminalID, QStringLiteral("Terminal")), false);
    scheduler.advance(1);
    ASSERT_EQ(keys.presses.size(), 1);
    EXPECT_TRUE(notices.isEmpty());
    // The refusal comes after the key was sent and the paste was over, yet the notice has to name
    // the terminal's shortcut and not plain Ctrl+V.
    keys.refuse();
    EXPECT_EQ(notices, QStringList{"Press Ctrl+Shift+V to paste"});

    // An engine that is gone hears no more of it.
    engine.reset();
    keys.refuse();
    EXPECT_EQ(notices.size(), 1);
}

// The portal still asks the user: presses wait, so only the current paste
// may have keys waiting, and a stack cannot run clip after clip.
TEST_F(PasteEngineTest, WhileKeysWaitForTheDesktopOnlyTheCurrentPasteHasKeys)
{
    // The fake still reports each press through `onPress` while not ready, so `pasted` here shows
    // what was requested. `drops` counts how often the engine threw away waiting keys, once for
    // each paste.
    keys.ready = false;
    const QList<ClipboardItem> clips = addClips({"one", "two", "three"});
    engine->pasteItem(clips[0], editor, false);
    scheduler.advance(1);
    EXPECT_EQ(keys.drops, 1) << "what waited of an earlier paste goes before the Ctrl+V";
    engine->paste(clips, StackSeparator::newLine, editor);
    scheduler.advance(2);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(pasted, (QStringList{"one", "one"})) << "the stack pasted its first clip alone";
    EXPECT_EQ(keys.drops, 2);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(PasteEngineTest, CopyInFormat)
{
    QDir().mkpath(history->mediaURL());
    ClipboardItem rich = makeClip("Hello world");
    rich.hasRichText = true;
    ClipboardItem link = makeClip("https://example.com", ClipboardType::link);
    link.hasRichText = true;
    ClipboardItem blank = makeClip("  ");
    blank.hasRichText = true;
    ClipboardItem image = makeClip("Image Content", ClipboardType::image);
    image.hasRichText = true;
    const ClipboardItem files = makeClip("/tmp/a.txt\n/tmp/b.txt", ClipboardType::file);
    history->setItems({rich, link, blank, image, files});
    saveClipFormatting({{QString(PasteboardType::rtf), "{\\rtf1 Hello {\\b world}}"},
                        {QString(PasteboardType::plainText), "Hello world"}},
                       rich.id, history->mediaURL(), secureStore);
    saveClipFormatting({{QString(PasteboardType::html), "<a href=\"https://example.com\">site</a>"}}, link.id,
                       history->mediaURL(), secureStore);
    saveClipFormatting({{QString(PasteboardType::html), "<p> </p><p>\t</p>"}}, blank.id, history->mediaURL(),
                       secureStore);
    recorder.hasFormatting = true;

    bool done = false;
    copier->copy(rich, PasteFormat::markdown, [&] { done = true; });
    // The callback must not run before the converted text is on the clipboard, so it is still
    // pending when `copy` returns.
    EXPECT_FALSE(done) << "converted on a worker";
    convert();
    EXPECT_TRUE(done);
    // Markdown goes out as plain text alone. Had the rich formats been offered beside it, a target
    // could have picked those instead.
    EXPECT_EQ(pasteboard.types(), QStringList{QString(PasteboardType::plainText)});
    EXPECT_EQ(pasteboard.string(), "Hello **world**");
    EXPECT_EQ(history->lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(item(rich.id)->useCount, 1);
    EXPECT_EQ(sounds.played, QStringList{"Pop"});

    copier->copy(link, PasteFormat::markdown);
    convert();
    EXPECT_EQ(pasteboard.string(), "[site](https://example.com)");

    // Nothing to convert: the text alone.
    copier->copy(blank, PasteFormat::markdown);
    // The saved HTML holds nothing but white space, so the conversion yields nothing and the
    // clip's own two spaces are written unchanged.
    convert();
    EXPECT_EQ(pasteboard.string(), "  ");
    EXPECT_FALSE(pasteboard.types().contains(PasteboardType::html));

    // Files have no Markdown form and are written during the call, without a worker. Their paths
    // go out as text, while keeping the formatting offers one file URL for each line.
    copier->copy(files, PasteFormat::markdown);
    EXPECT_EQ(pasteboard.string(), "/tmp/a.txt\n/tmp/b.txt");
    EXPECT_TRUE(pasteboard.fileURLs().isEmpty());
    copier->copy(files, PasteFormat::keepFormatting);
    EXPECT_EQ(pasteboard.fileURLs().size(), 2);

    // Kept formatting goes through the history's own copy with its formats.
    copier->copy(rich, PasteFormat::keepFormatting);
    EXPECT_TRUE(pasteboard.types().contains(PasteboardType::html));
    copier->copy(rich, PasteFormat::plainText);
    EXPECT_EQ(pasteboard.string(), "Hello world");
    EXPECT_FALSE(pasteboard.types().contains(PasteboardType::html));
    // Counts the three copies of this clip: as Markdown, with its formatting and as plain text.
    // Each format counts as one use.
    EXPECT_EQ(item(rich.id)->useCount, 3);
    EXPECT_EQ(history->lastChangeCount(), pasteboard.changeCount());
}

TEST(MergedTextTest, JoinsTrimmedTextsOfEachKind)
{
    ClipboardItem files = makeClip("/a/one.txt\n/a/two.txt", ClipboardType::file);
    ClipboardItem image = makeClip("Image Content", ClipboardType::image);
    ClipboardItem read = makeClip("Image Content", ClipboardType::image);
    read.extras.edit().extractedText = QStringLiteral(" seen \n");
    const ClipboardItem hi = makeClip("  hi  ");
    // The image has no extracted text and is left out before numbering, so "hi" gets 2 and not 3.
    // The two file paths come from one clip and share one number.
    EXPECT_EQ(PasteEngine::mergedText({files, image, hi}, MergeSeparator::numbered),
              "1. /a/one.txt\n/a/two.txt\n2. hi");
    // An image with extracted text adds that text, trimmed. The clip of white space drops out
    // entirely, so no comma is left after "seen".
    EXPECT_EQ(PasteEngine::mergedText({read, makeClip("\n \t")}, MergeSeparator::comma), "seen");

    struct Case {
        MergeSeparator separator;
        QString expected;
    };
    const QList<ClipboardItem> ab{makeClip("a"), makeClip("b")};
    for (const Case& c : {Case{MergeSeparator::newLine, "a\nb"}, Case{MergeSeparator::blankLine, "a\n\nb"},
                          Case{MergeSeparator::bullets, "- a\n- b"}, Case{MergeSeparator::numbered, "1. a\n2. b"},
                          Case{MergeSeparator::comma, "a, b"}, Case{MergeSeparator::space, "a b"}}) {
        EXPECT_EQ(PasteEngine::mergedText(ab, c.separator), c.expected) << rawValue(c.separator).toStdString();
        // No texts give an empty string for every separator, so the numbered and bulleted forms
        // must not write a first marker.
        EXPECT_EQ(joinTexts({}, c.separator), "");
    }
}

TEST(SeparatorsTest, SavedChoicesFallBackToNewLine)
{
    InMemoryPreferences preferences;
    EXPECT_EQ(SavedSeparators::stack(preferences), StackSeparator::newLine);
    EXPECT_EQ(SavedSeparators::merge(preferences), MergeSeparator::newLine);
    SavedSeparators::save(StackSeparator::tab, preferences);
    SavedSeparators::save(MergeSeparator::comma, preferences);
    EXPECT_EQ(preferences.value("stackSeparator"), QVariant(QStringLiteral("tab")));
    EXPECT_EQ(SavedSeparators::stack(preferences), StackSeparator::tab);
    EXPECT_EQ(SavedSeparators::merge(preferences), MergeSeparator::comma);

    // Both keys held another valid choice just before, so reading `newLine` shows that an unknown
    // word or a number leads to the default and not to the earlier choice.
    preferences.setValue("stackSeparator", QStringLiteral("return"));
    preferences.setValue("mergeSeparator", 3);
    EXPECT_EQ(SavedSeparators::stack(preferences), StackSeparator::newLine);
    EXPECT_EQ(SavedSeparators::merge(preferences), MergeSeparator::newLine);

    QStringList labels;
    for (const StackSeparator s : allStackSeparators)
        labels << label(s);
    // The labels are what a user reads and differ from the stored values: `newLine` is shown as
    // "Return", and tab is saved as "tab" but shown as "Tab".
    EXPECT_EQ(labels, (QStringList{"Return", "Tab", "Space", "Nothing"}));
}

TEST(TerminalEmulatorsTest, KnownByTheirDesktopEntryCategory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file name without ".desktop" is the id used for the lookup. The file is closed when the
    // lambda returns, so its content is on disk before the index is built. A failed assertion in
    // here leaves the lambda, not the test.
    auto write = [&](const QString& id, const QByteArray& categories) {
        QFile file(dir.filePath(id + ".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + id.toUtf8()
                   + "\nCategories=" + categories + "\n");
    };
    write(kTerminalID, "System;TerminalEmulator;");
    write(kEditorID, "Utility;TextEditor;");
    const DesktopEntryIndex index({dir.path()}, QString());
    EXPECT_TRUE(isTerminalEmulator(index, kTerminalID));
    EXPECT_FALSE(isTerminalEmulator(index, kEditorID));
    // An id without a desktop entry counts as no terminal.
    EXPECT_FALSE(isTerminalEmulator(index, QStringLiteral("missing")));
}

} // namespace
