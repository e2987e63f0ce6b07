/*
 * Exercises the desktop services that save a selection as a clip, open quick paste and strip
 * tracking from links. PindraServicesTest shares a clipboard manager for the services to find, and
 * PindraServicesSelectionTest adds a paste engine with a recording key injector, so that text can
 * be read from the primary selection and pasted back. Work is partly delayed or in the background,
 * so tests advance the scheduler, wait for the manager and process events before they check.
 * Shared pointers are cleared in TearDown, before the objects they point to are destroyed.
 */
#include "app/PindraServices.h"

#include "paste/ClipCopier.h"
#include "paste/PasteEngine.h"
#include "platform/fake/RecordingKeyInjector.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

using namespace pindra;
using namespace pindra::test;

namespace {

TEST(PindraServicesEntryTest, ThreeServicesInOrder)
{
    // Order matters as well as content, since the lists are compared whole. The second label ends
    // in a single ellipsis character, not three dots.
    const QList<PindraServices::Entry> expected{
        {"Save to Pindra", "saveToPindra",
         "Saves the selected text as a clip without replacing what's on your clipboard"},
        {QStringLiteral("Paste from Pindra\u2026"), "pasteFromPindra",
         "Opens quick paste; the clip you pick replaces the selected text"},
        {"Remove Link Tracking", "removeLinkTracking",
         "Shown for selected links; removes utm_source, fbclid and similar in place"},
    };
    EXPECT_EQ(PindraServices::entries(), expected);
    EXPECT_EQ(PindraServices::entries()[1].id(), "pasteFromPindra");
}

TEST(PindraServicesLinkTest, TrackingIsRemovedFromLinksOnly)
{
    // In the first row utm_source and fbclid go and id=7 between them stays, without a stray
    // separator. Links with nothing to remove, other text and the empty string come back
    // unchanged.
    const QList<std::pair<QString, QString>> table{
        {"https://example.com/page?utm_source=news&id=7&fbclid=abc", "https://example.com/page?id=7"},
        {"https://example.com/page?id=7", "https://example.com/page?id=7"},
        {"plain word", "plain word"},
        {"", ""},
    };
    for (const auto& [selected, returned] : table)
        EXPECT_EQ(PindraServices::removeLinkTracking(selected), returned) << selected.toStdString();
}

class PindraServicesTest : public HistoryFixture {
protected:
    void SetUp() override
    {
        manager = makeManager();
        ClipboardManager::setShared(manager.get());
    }
    void TearDown() override { ClipboardManager::setShared(nullptr); }

    std::unique_ptr<ClipboardManager> manager;
    // Made without a pasteboard, unlike selecting in the derived fixture, so these tests pass
    // their text in.
    PindraServices services{notifications};
};

TEST_F(PindraServicesTest, PasteOpensTheCursorPopup)
{
    QSignalSpy posted(&notifications, &NotificationCenter::posted);
    services.pasteFromPindra();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0][0].toString(), "ToggleCursorPopup");
    // The notification carries no payload, only its name.
    EXPECT_FALSE(posted[0][1].isValid());
}

TEST_F(PindraServicesTest, SavedSelectionBecomesAClipWhileTheClipboardStays)
{
    pasteboard.copyString("what the user copied");
    const auto changeCount = pasteboard.changeCount();
    // An explicit save goes through although the manager is paused.
    manager->pause();
    // The spaces and the line break around the text are kept in the clip; text of nothing but
    // whitespace makes no clip, so one item remains.
    services.saveToPindra("  selected text\n");
    services.saveToPindra(" \n ");
    manager->waitForBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(contents(manager->items()), QStringList{"  selected text\n"});
    // An equal count shows that the clipboard was not even written and restored, which the text
    // alone could not tell.
    EXPECT_EQ(pasteboard.changeCount(), changeCount);
    EXPECT_EQ(pasteboard.string(), "what the user copied");
}

// A desktop key runs a service with no text: it works on the selection.
class PindraServicesSelectionTest : public PindraServicesTest {
protected:
    void SetUp() override
    {
        // The base must run first: it makes the manager that the copier below is built on.
        PindraServicesTest::SetUp();
        manager->setNoticeShower([this](const QString& text) { notices << text; });
        // Runs at the moment of the paste key, so pasted holds what the receiving application
        // would have read then, not what the clipboard holds at the end.
        keys.onPress = [this](const RecordingKeyInjector::Press& press) {
            pasted << pasteboard.string().value_or(QStringLiteral("<none>"));
            EXPECT_EQ(press.key, Qt::Key_V);
            EXPECT_EQ(press.modifiers, Qt::ControlModifier);
        };
        copier = std::make_unique<ClipCopier>(
            ClipCopier::Dependencies{*manager, pasteboard, preferences, secureStore, nullptr});
        PasteEngine::Dependencies deps{copier.get(), pasteboard, preferences, keys, scheduler};
        deps.showNotice = [this](const QString& text) { notices << text; };
        engine = std::make_unique<PasteEngine>(std::move(deps));
        PasteEngine::setShared(engine.get());
    }
    void TearDown() override
    {
        // The engine is withdrawn before the base withdraws the manager, the reverse of the order
        // in SetUp.
        PasteEngine::setShared(nullptr);
        PindraServicesTest::TearDown();
    }

    RecordingKeyInjector keys;
    QStringList notices;
    QStringList pasted;
    // Declared before the engine, which holds a pointer to it, so that the engine is destroyed
    // first.
    std::unique_ptr<ClipCopier> copier;
    std::unique_ptr<PasteEngine> engine;
    PindraServices selecting{notifications, &pasteboard};
};

TEST_F(PindraServicesSelectionTest, EachServiceWithAndWithoutText)
{
    const QString link = QStringLiteral("https://example.com/page?utm_source=news&id=7&fbclid=abc");
    const QString cleaned = QStringLiteral("https://example.com/page?id=7");
    const QString tooLong = QStringLiteral("That text is too long to save as a clip.");
    // One row of input and expected outcome. given and selection differ in the rows where both are
    // set, so a service reading the wrong source shows up in clips or result.
    struct Case {
        const char* name;
        const char* service; // "save" or "clean"
        QString given; // empty: the selection is read
        // Empty when nothing is selected; the row for an oversized selection has no text but sets
        // the second member to true.
        SelectedText selection;
        bool keysAvailable;
        QStringList clips; // the history afterwards
        QString result; // what "clean" answers
        QStringList pasted; // the clipboard at each paste key
        QString clipboard; // the clipboard afterwards
        QStringList notices;
        int reads;
    };
    // Only a link that really changes touches the clipboard: the cleaned text is put there and
    // pasted with one key press, keeping the whitespace around it. Where keys are unavailable the
    // cleaned link stays on the clipboard and a notice asks the user to paste. A plain word, a
    // clean link or no selection leaves "copied" in place and presses nothing.
    const QList<Case> cases{
        {"save, given",
         "save",
         "given text",
         {QStringLiteral("selected")},
         true,
         {"given text"},
         {},
         {},
         "copied",
         {},
         0},
        {"save, selection",
         "save",
         {},
         {QStringLiteral(" selected\n")},
         true,
         {" selected\n"},
         {},
         {},
         "copied",
         {},
         1},
        {"save, nothing selected", "save", {}, {}, true, {}, {}, {}, "copied", {}, 1},
        {"save, selection too large", "save", {}, {std::nullopt, true}, true, {}, {}, {}, "copied", {tooLong}, 1},
        {"clean, given", "clean", link, {QStringLiteral("selected")}, true, {}, cleaned, {}, "copied", {}, 0},
        {"clean, selected link",
         "clean",
         {},
         {" " + link + "\n"},
         true,
         {},
         " " + cleaned + "\n",
         {" " + cleaned + "\n"},
         " " + cleaned + "\n",
         {},
         1},
        {"clean, link without keys",
         "clean",
         {},
         {link},
         false,
         {},
         cleaned,
         {},
         cleaned,
         {QStringLiteral("Press Ctrl+V to paste")},
         1},
        {"clean, plain word", "clean", {}, {QStringLiteral("word")}, true, {}, "word", {}, "copied", {}, 1},
        {"clean, clean link", "clean", {}, {cleaned}, true, {}, cleaned, {}, "copied", {}, 1},
        {"clean, nothing selected", "clean", {}, {}, true, {}, "", {}, "copied", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setItems({});
        pasteboard.copyString(QStringLiteral("copied"));
        // Marks "copied" as already seen, so the counts start out equal and the last check of the
        // pass can tell whether the service kept them so.
        manager->setLastChangeCount(pasteboard.changeCount());
        pasteboard.primarySelection = c.selection;
        pasteboard.primaryReads = 0;
        keys.available = c.keysAvailable;
        notices.clear();
        pasted.clear();

        bool done = false;
        QString result;
        // The view compares the characters; comparing the two char pointers with == would compare
        // addresses.
        if (QByteArrayView(c.service) == "save") {
            // An empty given is passed on as it is, which makes the service read the selection
            // itself.
            selecting.saveToPindra(c.given, [&] { done = true; });
        } else if (c.given.isEmpty()) {
            selecting.removeLinkTrackingInSelection([&](const QString& answer) {
                result = answer;
                done = true;
            });
        } else {
            // With text in hand the static function answers at once and has no callback, so done
            // is set by hand.
            result = PindraServices::removeLinkTracking(c.given);
            done = true;
        }
        // Due timers, background work and queued events are run in turn. The callbacks above hold
        // references to done and result, so they have to run within this pass.
        scheduler.advance(1);
        manager->waitForBackgroundWork();
        QCoreApplication::processEvents();

        EXPECT_TRUE(done);
        // Text that was given must not cost a read of the selection; otherwise it is read exactly
        // once.
        EXPECT_EQ(pasteboard.primaryReads, c.reads);
        EXPECT_EQ(contents(manager->items()), c.clips);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(pasted, c.pasted);
        EXPECT_EQ(pasteboard.string(), c.clipboard);
        EXPECT_EQ(notices, c.notices);
        // The cleaned link on the clipboard is no copy of the user's.
        EXPECT_EQ(manager->lastChangeCount(), pasteboard.changeCount());
    }
}

TEST_F(PindraServicesTest, WithoutAHistorySavingDoesNothing)
{
    // Undoes what SetUp shared. The manager itself still exists, so its empty list shows that the
    // service did not reach it another way.
    ClipboardManager::setShared(nullptr);
    services.saveToPindra("selected text");
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager->items().isEmpty());
}

} // namespace
