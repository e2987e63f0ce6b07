/*
 * Drives ClipActions on recording fakes: a test builds a clip, runs a command through perform() or
 * calls a copy method directly, then reads what the pasteboard, opener, sounds, notifications,
 * model or store was left with. The callbacks that would reach a dialog or another program are
 * lambdas over the fixture's own members, so the save dialog answers at once from saveAnswer and
 * failure messages collect in a list. Timed effects are stepped by advancing the scheduler. Copy
 * tests can use a clip that was never stored, while the trash and pin tests seed theirs first,
 * because they read the outcome back through stored().
 */
#include "DashboardFixture.h"

#include "dashboard/ClipActions.h"
#include "platform/fake/RecordingOpener.h"
#include "snippets/SnippetStore.h"
#include "support/Files.h"
#include "support/Images.h"

#include <QSignalSpy>

using namespace pindra;
using namespace pindra::test;

namespace {

// Members are initialised in the order they are declared, and the later ones use the earlier: the
// store comes before the actions, which take its raw pointer, and both come after the opener and
// the folders. Destruction runs the other way, so the actions go before everything they refer to.
// Keep that order when adding a member.
class ClipActionsTest : public DashboardFixture {
protected:
    RecordingOpener opener;
    // Files written for opening in an editor go here and saved files go into the other folder, so
    // a test can list the latter and find just what was saved.
    QTemporaryDir scratch;
    QTemporaryDir saves;
    // What the save dialog is asked, and what it answers: a path, or none
    // for Cancel.
    QList<SaveRequest> saveRequests;
    // Starts without a value, so a save counts as cancelled until the test sets a path.
    std::optional<QString> saveAnswer;
    QStringList failures;
    QList<ClipboardItem> sourcesOpened;
    std::unique_ptr<SnippetStore> snippets = makeSnippets();
    std::unique_ptr<ClipActions> actions = makeActions();

    // Runs as a member initialiser, before any test body, so the store's folder has to be created
    // here ahead of the store.
    std::unique_ptr<SnippetStore> makeSnippets()
    {
        QDir().mkpath(storeFolder());
        return std::make_unique<SnippetStore>(
            SnippetStore::Dependencies{preferences, secureStore, scheduler, executor, clock, storeFolder()});
    }

    // Dereferences model and manager while the fixture is still being constructed. The base class
    // must therefore have them ready from its constructor; SetUp() would run too late.
    std::unique_ptr<ClipActions> makeActions()
    {
        ClipActions::Dependencies deps{*model,      *manager, pasteboard,     opener,
                                       preferences, &sounds,  &notifications, snippets.get()};
        // A fresh UUID names each file, so two previews of the same clip cannot overwrite each
        // other. The extension becomes the file's suffix, "py" giving a name that ends in ".py",
        // and the path returned is the one the opener should receive.
        deps.writePreviewFile = [this](const QByteArray& data, const QString& extension) -> std::optional<QString> {
            const QString path = scratch.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.'
                                                  + extension);
            writePlain(path, data);
            return path;
        };
        // A source can be opened only if the clip names its application; a source URL alone is not
        // enough.
        deps.canOpenClipSource = [](const ClipboardItem& item) { return item.sourceAppBundleID.has_value(); };
        deps.openClipSource = [this](const ClipboardItem& item) { sourcesOpened << item; };
        // Calls done before returning, so a test can check the written file right after perform(),
        // with no events to process.
        deps.chooseSaveLocation = [this](const SaveRequest& request, std::function<void(std::optional<QString>)> done) {
            saveRequests << request;
            done(saveAnswer);
        };
        deps.showFailure = [this](const QString& message) { failures << message; };
        return std::make_unique<ClipActions>(std::move(deps));
    }

    // Hands back the manager's first item rather than the argument, so the test works with the
    // clip as the manager holds it.
    ClipboardItem seeded(ClipboardItem item)
    {
        seed({item});
        return manager->items().first();
    }
    // The quarter-based fraction in the time shows that a proposed file name drops it:
    // 1700000000.75 must give 1700000000, where rounding would give 1700000001. The clip must
    // already have an image file name, since it is dereferenced without a check, and the bytes are
    // stored under that name before the clip is seeded.
    ClipboardItem imageClip(const QByteArray& bytes)
    {
        ClipboardItem item = made("Image Content", 10, ClipboardType::image);
        item.timestamp = Date::fromUnixSeconds(1700000000.75);
        writeFile("Media/" + *item.imageFileName(), bytes);
        return seeded(item);
    }
};

TEST_F(ClipActionsTest, OnlyWebAndMailAddressesAreOpened)
{
    struct Case {
        const char* text;
        std::optional<QString> opened;
    };
    const Case cases[] = {
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"  http://example.com  ", "http://example.com"},
        {"www.example.com/page", "https://www.example.com/page"},
        {"ann@example.com", "mailto:ann@example.com"},
        {"mailto:ann@example.com", "mailto:ann@example.com"},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://example.com/file", std::nullopt},
        {"x-custom-app://run?cmd=rm", std::nullopt},
        {"mailto:not an address", std::nullopt},
        {"https://", std::nullopt},
        {"http://exa mple.com", std::nullopt},
        {"www.", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(browserAddress(c.text), c.opened);
        // The opener adds to its list, so without clearing it a refused row would still see the
        // address of the row before.
        opener.opened.clear();
        actions->openURL(c.text);
        EXPECT_EQ(opener.opened, c.opened ? QStringList{"url " + *c.opened} : QStringList{});
    }
    // The menu's own entry refuses the same way.
    opener.opened.clear();
    actions->perform(ClipCommand::openInBrowser, made("javascript:alert(1)", 1, ClipboardType::link));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(ClipActionsTest, CodeOpensFromTheScratchFolderInTheTextEditor)
{
    struct Case {
        std::optional<QString> language;
        QString extension;
    };
    // Capitals do not matter to the lookup, as HTML and JS show. A language without an entry, an
    // empty one and a missing one all fall back to "txt".
    const Case cases[] = {
        {"HTML", "html"}, {"bash", "sh"},    {"sh", "sh"},       {"Python", "py"},      {"JS", "js"},
        {"rust", "rs"},   {"kotlin", "txt"}, {QString(), "txt"}, {std::nullopt, "txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.value_or("none").toStdString());
        // Each row has the same content, markup and shell line included, so the extension can only
        // come from the language field.
        ClipboardItem item = made("<script>alert(1)</script>\n#!/bin/sh\nrm -rf ~", 1, ClipboardType::code);
        item.language = c.language;
        opener.opened.clear();
        actions->perform(ClipCommand::openInCodeEditor, item);
        // Stops the test here if nothing was opened, as the lines below index the first entry.
        ASSERT_EQ(opener.opened.size(), 1);
        // Never the handler of the file's own type: a page is not run in a
        // browser, a script not in a shell.
        ASSERT_TRUE(opener.opened[0].startsWith("text " + scratch.path() + '/')) << opener.opened[0].toStdString();
        // Skips the five characters of "text ", the opener's mark for the text editor, and leaves
        // the path.
        const QString path = opener.opened[0].mid(5);
        EXPECT_TRUE(path.endsWith('.' + c.extension));
        EXPECT_EQ(contentsOf(path), item.content.toUtf8());
    }
    // Opening is not a copy: the clipboard stays empty and no toast appears.
    EXPECT_TRUE(pasteboard.string() == std::nullopt);
    EXPECT_FALSE(model->showCopiedAlert);
}

// Runs one command per row and compares the copied text, the sounds and the toast. Only the
// recognised text plays a sound here.
TEST_F(ClipActionsTest, DerivedCopiesPutTheirTextOnTheClipboard)
{
    ClipboardItem link = made("https://example.com/a?utm_source=news&id=3", 1, ClipboardType::link);
    // Copied before the title is set, because link itself has to stay untitled for the row that
    // expects the "[Link]" fallback.
    ClipboardItem titled = link;
    titled.extras.edit().linkTitle = "A [page]";
    ClipboardItem swift = made("let a = 1", 1, ClipboardType::code);
    swift.language = "swift";
    // The content of an image clip is just a label, so the copied text must come from
    // extractedText, with its outer spaces and newlines removed.
    ClipboardItem ocr = made("Image Content", 1, ClipboardType::image);
    ocr.extras.edit().extractedText = "\n  Invoice 42  \n";
    struct Case {
        const char* name;
        ClipCommand command;
        ClipboardItem item;
        QString copied;
        QStringList sounds;
    };
    // The colour rows can be worked out by hand. In #FF8000 the bytes are 255, 128 and 0; the
    // largest and smallest are the two extremes, which gives 50% lightness and full saturation,
    // and the hue is 60 × 128 / 255, about 30. The "straße" row grows by a letter, so mapping
    // character by character would not do.
    const Case cases[] = {
        {"clean address", ClipCommand::copyCleanURL, link, "https://example.com/a?id=3", {}},
        {"Markdown link without a title",
         ClipCommand::copyMarkdownLink,
         link,
         "[Link](https://example.com/a?id=3)",
         {}},
        {"Markdown link with its title",
         ClipCommand::copyMarkdownLink,
         titled,
         "[A [page]](https://example.com/a?id=3)",
         {}},
        {"upper case by the full mapping", ClipCommand::copyUppercase, made("straße", 1), "STRASSE", {}},
        {"lower case", ClipCommand::copyLowercase, made("ÀB Ç", 1), "àb ç", {}},
        {"code block with its language", ClipCommand::copyMarkdownCodeBlock, swift, "```swift\nlet a = 1\n```", {}},
        {"code block without a language",
         ClipCommand::copyMarkdownCodeBlock,
         made("x", 1, ClipboardType::code),
         "```\nx\n```",
         {}},
        {"e-mail domain", ClipCommand::copyEmailDomain, made(" ann@example.com\n", 1), "example.com", {}},
        {"domain after the first @", ClipCommand::copyEmailDomain, made("a@b@c", 1), "b@c", {}},
        {"RGB", ClipCommand::copyRGB, made("#FF8000", 1, ClipboardType::color), "rgb(255, 128, 0)", {}},
        {"HSL", ClipCommand::copyHSL, made("#FF8000", 1, ClipboardType::color), "hsl(30°, 100%, 50%)", {}},
        {"file path",
         ClipCommand::copyFilePath,
         made("/home/ann/a b.txt", 1, ClipboardType::file),
         "/home/ann/a b.txt",
         {}},
        {"recognised text, trimmed, with its sound", ClipCommand::copyRecognizedText, ocr, "Invoice 42", {"Purr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clipboard, sounds and toast are all reset, so a row cannot pass on what an earlier one
        // left.
        pasteboard.clearContents();
        sounds.played.clear();
        model->showCopiedAlert = false;
        actions->perform(c.command, c.item);
        EXPECT_EQ(pasteboard.string(), c.copied);
        EXPECT_EQ(sounds.played, c.sounds);
        EXPECT_TRUE(model->showCopiedAlert);
    }
}

// Three ways to end up with no text: nothing after the @, no @ at all, and a decode that fails.
// Comparing the timer count as well shows that no hide was even scheduled for a toast that never
// appeared.
TEST_F(ClipActionsTest, ACopyWithNothingToCopyLeavesClipboardAndToastAlone)
{
    pasteboard.copyString("before");
    const int timers = scheduler.pendingCount();
    actions->perform(ClipCommand::copyEmailDomain, made("nobody@", 1));
    actions->perform(ClipCommand::copyEmailDomain, made("no address", 1));
    actions->copyTransformedContent(TextTransformation::base64Decode, made("%%% not base64", 1));
    EXPECT_EQ(pasteboard.string(), "before");
    EXPECT_FALSE(model->showCopiedAlert);
    EXPECT_EQ(scheduler.pendingCount(), timers);
}

// The first copy is at 0 s and the second at 1.0 s. The toast is still up at 1.49 s and gone at
// 1.50 s, so it hides 1.5 s after the first copy.
TEST_F(ClipActionsTest, EachCopyHidesTheToastOnItsOwnTime)
{
    const ClipboardItem item = made("https://example.com", 1, ClipboardType::link);
    const int timers = scheduler.pendingCount();
    actions->perform(ClipCommand::copyCleanURL, item);
    scheduler.advance(1.0);
    actions->perform(ClipCommand::copyMarkdownLink, item);
    scheduler.advance(0.49);
    EXPECT_TRUE(model->showCopiedAlert);
    // The first copy's hide is not pushed back by the second copy.
    scheduler.advance(0.01);
    EXPECT_FALSE(model->showCopiedAlert);
    // Reaches 2.5 s, when the second copy's own hide falls due. It finds the toast already hidden,
    // and with both timers spent the count is back where it began.
    scheduler.advance(1.0);
    EXPECT_FALSE(model->showCopiedAlert);
    EXPECT_EQ(scheduler.pendingCount(), timers);
}

TEST_F(ClipActionsTest, RecognisedTextMenusFormatAndSoundOnlyWhileSoundsAreOn)
{
    struct Case {
        const char* name;
        std::function<void(ClipActions&)> run;
        QString copied;
    };
    // A quote puts "> " before each line, empty ones included. As CR and LF each end a line,
    // "one\r\ntwo" has an empty line in the middle and gives three quoted lines.
    const Case cases[] = {
        {"single line", [](ClipActions& a) { a.copySingleLine(" first\nsecond \n"); }, "first second"},
        {"quote", [](ClipActions& a) { a.copyAsMarkdownQuote("one\n\ntwo"); }, "> one\n> \n> two"},
        {"quote splits CR and LF apart", [](ClipActions& a) { a.copyAsMarkdownQuote("one\r\ntwo"); },
         "> one\n> \n> two"},
        {"code block", [](ClipActions& a) { a.copyAsCodeBlock("x = 1"); }, "```\nx = 1\n```"},
        {"transform", [](ClipActions& a) { a.copyTransformedExtractedText(TextTransformation::uppercase, "ab"); },
         "AB"},
    };
    // The preference changes after the actions were built, so it must be read at each copy and not
    // remembered from construction.
    for (bool soundsOn : {true, false}) {
        preferences.setValue("playSounds", soundsOn);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            sounds.played.clear();
            model->showCopiedAlert = false;
            c.run(*actions);
            EXPECT_EQ(pasteboard.string(), c.copied);
            EXPECT_EQ(sounds.played, soundsOn ? QStringList{"Purr"} : QStringList{});
            EXPECT_TRUE(model->showCopiedAlert);
        }
    }
    // A clip's own text transforms copy silently.
    sounds.played.clear();
    // The loop ended with sounds off; they are turned on again because silence would otherwise
    // prove nothing.
    preferences.setValue("playSounds", true);
    actions->copyTransformedContent(TextTransformation::uppercase, made("ab", 1));
    EXPECT_EQ(pasteboard.string(), "AB");
    EXPECT_TRUE(sounds.played.isEmpty());
}

TEST_F(ClipActionsTest, ImagesSaveAtomicallyAndAFailureIsShown)
{
    // The length is given because the data contains zero bytes, and reading it as a C string would
    // stop at the first.
    const QByteArray gif("GIF89a\x02\x00\x02\x00\x80\x00\x00\x18\x77\xf2\xf5\x9e\x0b"
                         "\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x84\x51\x00\x3b",
                         32);
    const ClipboardItem still = imageClip(png(3, 2));
    // The target has no suffix and already holds other data, so the save must replace it and must
    // take the format from the clip, not from the file name.
    const QString target = saves.filePath("picture");
    writePlain(target, "old contents");

    saveAnswer = target;
    actions->perform(ClipCommand::saveImageAs, still);
    ASSERT_EQ(saveRequests.size(), 1);
    EXPECT_EQ(saveRequests[0].title, "Save Image");
    EXPECT_EQ(saveRequests[0].proposedName, "Pindra_1700000000.png");
    EXPECT_EQ(saveRequests[0].fileExtension, "png");
    QImage written;
    ASSERT_TRUE(written.loadFromData(contentsOf(target), "PNG"));
    EXPECT_EQ(written.size(), QSize(3, 2));
    EXPECT_TRUE(failures.isEmpty());

    // An animated picture keeps its own bytes.
    const ClipboardItem animated = imageClip(gif);
    actions->perform(ClipCommand::saveImageAs, animated);
    EXPECT_EQ(saveRequests.last().proposedName, "Pindra_1700000000.gif");
    EXPECT_EQ(contentsOf(target), gif);

    // A place that cannot be written is told, and nothing is left behind.
    saveAnswer = saves.filePath("missing folder/picture.png");
    // The parent folder does not exist, so the write fails. The message has to name the file that
    // could not be saved.
    actions->perform(ClipCommand::saveImageAs, still);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("picture.png")) << failures[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(*saveAnswer));

    // Cancel writes nothing and says nothing.
    saveAnswer.reset();
    actions->perform(ClipCommand::saveImageAs, still);
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(QDir(saves.path()).entryList(QDir::Files), QStringList{"picture"});

    // Without a picture there is no dialog at all.
    const qsizetype asked = saveRequests.size();
    // No image file was written for this clip, and that has to be noticed before the save location
    // is asked for.
    actions->perform(ClipCommand::saveImageAs, made("Image Content", 1, ClipboardType::image));
    EXPECT_EQ(saveRequests.size(), asked);
}

// The mail body is percent-encoded throughout: a bare & would end the body field and lose " more",
// and a space has to become %20 rather than a plus sign.
TEST_F(ClipActionsTest, ShareSendsTheTextByMailOrSavesIt)
{
    ClipboardItem secret = made("token: abc\n& more", 1);
    secret.isSensitive = true;
    secret.timestamp = Date::fromUnixSeconds(1700000000);
    actions->perform(ClipCommand::shareByEmail, secret);
    EXPECT_EQ(opener.opened, QStringList{"url mailto:?body=token%3A%20abc%0A%26%20more"});

    saveAnswer = saves.filePath("note.txt");
    actions->perform(ClipCommand::saveToFile, secret);
    EXPECT_EQ(saveRequests.last().proposedName, "Pindra_1700000000.txt");
    EXPECT_EQ(contentsOf(*saveAnswer), secret.content.toUtf8());
    // Only the owner may read or write the saved text.
    EXPECT_EQ(modeOf(*saveAnswer), 0600);
}

// Both commands post the same notification with the clip as its second argument. They differ only
// in the third, a map that is empty for a normal paste and has plainText set for a plain one, so a
// receiver must look there to tell them apart.
TEST_F(ClipActionsTest, PastesGoThroughTheCommandBus)
{
    QSignalSpy posted(&notifications, &NotificationCenter::posted);
    const ClipboardItem item = made("hello", 1);
    actions->perform(ClipCommand::pasteToActiveApp, item);
    actions->perform(ClipCommand::pasteAsPlainText, item);
    ASSERT_EQ(posted.size(), 2);
    for (const QList<QVariant>& call : posted) {
        EXPECT_EQ(call[0].toString(), "PasteToActiveAppNotification");
        EXPECT_EQ(call[1].value<ClipboardItem>().id, item.id);
    }
    EXPECT_TRUE(posted[0][2].toMap().isEmpty());
    EXPECT_EQ(posted[1][2].toMap(), (QVariantMap{{"plainText", true}}));
}

TEST_F(ClipActionsTest, RevealAndSourceUseTheDesktop)
{
    // The content holds one path per line, and the blank line between the two must not become an
    // empty path.
    actions->perform(ClipCommand::revealFilesInFinder, made("/a/one\n\n/b/two", 1, ClipboardType::file));
    actions->perform(ClipCommand::revealInFinder, made("/a/one", 1, ClipboardType::file));
    actions->perform(ClipCommand::openFile, made("/a/x y.txt", 1, ClipboardType::file));
    EXPECT_EQ(opener.opened, (QStringList{"reveal /a/one /b/two", "reveal /a/one", "url file:///a/x%20y.txt"}));

    ClipboardItem sourced = made("quote", 1);
    sourced.sourceURL = "https://example.com";
    // The clip has a source URL but no application ID, so canOpenClipSource refuses it and
    // openClipSource is not called. Adding the ID below is all it takes.
    actions->perform(ClipCommand::goToSource, sourced);
    EXPECT_TRUE(sourcesOpened.isEmpty());
    sourced.sourceAppBundleID = "firefox";
    actions->perform(ClipCommand::goToSource, sourced);
    EXPECT_EQ(sourcesOpened.size(), 1);
}

// Follows two clips through the Trash. The local values do not change with the store, so the
// current state is fetched through stored() before it is checked or passed to deleteForever.
TEST_F(ClipActionsTest, TrashAndRestoreDeselectOnlyTheirClipAndDeletingForGoodOnlyAsks)
{
    const ClipboardItem shown = made("shown", 1);
    const ClipboardItem other = made("other", 2);
    seed({shown, other});
    model->selectedItemID = shown.id;

    // Another clip is selected at this point, and trashing this one must leave that selection
    // alone.
    actions->perform(ClipCommand::moveToTrash, other);
    EXPECT_EQ(model->selectedItemID, shown.id);
    actions->perform(ClipCommand::moveToTrash, shown);
    EXPECT_EQ(model->selectedItemID, std::nullopt);
    EXPECT_TRUE(stored("shown").isDeleted);

    // A clip outside the Trash is never offered for deleting for good.
    actions->perform(ClipCommand::restoreClip, other);
    EXPECT_FALSE(stored("other").isDeleted);
    actions->perform(ClipCommand::deleteForever, stored("other"));
    EXPECT_FALSE(model->pendingDestruction.has_value());

    // Selects the clip again so that losing the selection can be seen. The command only records a
    // pending destruction; the clip itself is still in the store afterwards.
    model->selectedItemID = shown.id;
    actions->perform(ClipCommand::deleteForever, stored("shown"));
    ASSERT_TRUE(model->pendingDestruction.has_value());
    EXPECT_EQ(model->selectedItemID, std::nullopt);
    EXPECT_TRUE(exists("shown"));
}

TEST_F(ClipActionsTest, SnippetEditAndPinEntries)
{
    // Six words, so that the snippet's name, cut to the first five, differs from its content,
    // which is kept whole.
    const ClipboardItem item = seeded(made("one two three four five six", 1));
    model->selectedItemID = item.id;
    actions->perform(ClipCommand::saveAsSnippet, item);
    ASSERT_FALSE(snippets->snippets().isEmpty());
    EXPECT_EQ(snippets->snippets().first().name, "one two three four five");
    EXPECT_EQ(snippets->snippets().first().content, item.content);
    EXPECT_EQ(snippets->focusRequest(), snippets->snippets().first().id);
    EXPECT_EQ(model->selectedCategory, DashboardCategory::snippets);
    EXPECT_TRUE(model->animatesNextSwitch) << "the page switch is animated";
    EXPECT_EQ(model->selectedItemID, std::nullopt);

    // Renaming only puts the clip into editingItem, whereas pinning is written to the store at
    // once.
    actions->perform(ClipCommand::rename, item);
    EXPECT_EQ(model->editingItem, item);
    actions->perform(ClipCommand::togglePin, item);
    EXPECT_TRUE(stored(item.content).isPinned);
}

} // namespace
