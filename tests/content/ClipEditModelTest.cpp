/*
 * Drives the model behind the clip edit sheet through renaming, editing, AI rewrites, saving and
 * cancelling, and checks what ends up in the ClipboardManager. A test seeds the manager with a
 * single clip, opens a model on it, changes title or content and then reads the model's state or
 * the stored clip. Model answers come from a scripted language model that can hold them back, so
 * the state during a rewrite can be checked as well as the state after it. Closing the sheet is
 * observed through a callback that counts in the fixture.
 */
#include "content/editors/ClipEditModel.h"
#include "platform/fake/ScriptedLanguageModel.h"
#include "platform/linux/UnavailableLanguageModel.h"
#include "support/HistoryFixture.h"

#include <QTest>

using namespace pindra;
using namespace pindra::test;

namespace {

class ClipEditModelTest : public HistoryFixture {
protected:
    // The models under test are given references to the manager and the language model. Both are
    // fixture members, so they outlive the models that the test bodies hold as locals.
    std::unique_ptr<ClipboardManager> manager = makeManager();
    ScriptedLanguageModel language;
    int doneCalls = 0;

    // Replaces the manager's whole list, so items().first() is the seeded clip in later checks.
    // The recorder is cleared last, so that calls caused by the seeding do not mix with those of
    // the test.
    ClipboardItem seed(const QString& content, ClipboardType type, std::optional<QString> title = std::nullopt)
    {
        ClipboardItem item = clip(content, 10);
        item.type = type;
        item.extras.edit().title = title;
        manager->setItems({item});
        recorder.calls.clear();
        return item;
    }
    // The callback captures the fixture, and doneCalls adds up over all models made in one test.
    std::unique_ptr<ClipEditModel> edit(const ClipboardItem& item, LanguageModel& model)
    {
        return std::make_unique<ClipEditModel>(*manager, model, item, [this] { ++doneCalls; });
    }
    // Lets the scripted answers arrive.
    static void settle()
    {
        // Runs pending events without waiting for new ones, so an answer that needs more than
        // three rounds would not be seen.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(ClipEditModelTest, KindsThatCanOnlyBeRenamed)
{
    struct Case {
        ClipboardType type;
        bool editable;
        const char* heading;
        int width;
    };
    const Case cases[] = {
        {ClipboardType::text, true, "Edit Clip", 540},     {ClipboardType::code, true, "Edit Clip", 540},
        {ClipboardType::link, true, "Edit Clip", 540},     {ClipboardType::color, true, "Edit Clip", 540},
        {ClipboardType::image, false, "Rename Clip", 400}, {ClipboardType::file, false, "Rename Clip", 400},
    };
    // Seeding again in each pass replaces the previous clip, so the rows do not affect each other.
    for (const auto& c : cases) {
        auto model = edit(seed("x", c.type), language);
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(model->isEditable(), c.editable);
        EXPECT_EQ(model->heading(), QString::fromLatin1(c.heading));
        EXPECT_EQ(model->width(), c.width);
        EXPECT_EQ(model->usesMonospacedFont(), c.type == ClipboardType::code);
    }
}

TEST_F(ClipEditModelTest, SaveWritesOnlyWhatChanged)
{
    struct Case {
        const char* name;
        ClipboardType type;
        QString title;
        QString content;
        std::optional<QString> storedTitle;
        QString storedContent;
    };
    // The clip starts as "draft" titled "Old" in each row, so a stored title of nullopt proves
    // removal and not just absence. Titles are trimmed, "  Invoice " to "Invoice", while content
    // keeps its white space: "draft " is stored with the space.
    const Case cases[] = {
        {"title only", ClipboardType::text, "  Invoice ", "draft", "Invoice", "draft"},
        {"white space is a change", ClipboardType::text, "", "draft ", std::nullopt, "draft "},
        {"a title of spaces removes it", ClipboardType::text, "   ", "draft", std::nullopt, "draft"},
        {"blank content is not written", ClipboardType::text, "T", " \n", "T", "draft"},
        {"an image keeps its content", ClipboardType::image, "Chart", "changed", "Chart", "draft"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardItem item = seed("draft", c.type, QStringLiteral("Old"));
        auto model = edit(item, language);
        model->setTitle(c.title);
        model->setContent(c.content);
        // Saving does not depend on the content being usable: with " \n" the title "T" is still
        // written and the content stays "draft".
        model->save();
        EXPECT_EQ(manager->items().first().extras->title, c.storedTitle);
        EXPECT_EQ(manager->items().first().content, c.storedContent);
    }
    // One call per row: save() closes the sheet even when part of the input was not written.
    EXPECT_EQ(doneCalls, 5);
}

TEST_F(ClipEditModelTest, CancelWritesNothing)
{
    const ClipboardItem item = seed("draft", ClipboardType::text);
    auto model = edit(item, language);
    model->setTitle(QStringLiteral("New"));
    model->setContent(QStringLiteral("other"));
    model->cancel();
    // Compares the whole clip, so a change to any compared field would show, not just to title or
    // content.
    EXPECT_EQ(manager->items().first(), item);
    // Cancelling reports done as well, exactly like saving.
    EXPECT_EQ(doneCalls, 1);
}

TEST_F(ClipEditModelTest, RewritesStackUpAndUndoStepsBack)
{
    auto model = edit(seed("teh cat", ClipboardType::text), language);
    language.answer(QStringLiteral("The cat.\n"));
    language.answer(QStringLiteral("- The cat"));
    // Holding must be on before runAI, otherwise the busy state checked below could be over
    // already. The two answers are handed out in the order they were queued.
    language.setHolding(true);

    model->runAI(ClipAIAction::fixGrammar);
    EXPECT_EQ(model->running(), ClipAIAction::fixGrammar);
    EXPECT_FALSE(model->isContentEditable());
    EXPECT_FALSE(model->isAIMenuEnabled());
    EXPECT_FALSE(model->isSaveEnabled());
    language.releaseNext();
    // The line break at the end of the answer is trimmed before it becomes the content.
    EXPECT_EQ(model->content(), QStringLiteral("The cat."));
    EXPECT_FALSE(model->running());

    model->runAI(ClipAIAction::bullets);
    language.releaseNext();
    EXPECT_EQ(model->content(), QStringLiteral("- The cat"));
    // The stack holds the text as it was before each rewrite, oldest first, so undo takes from the
    // end.
    EXPECT_EQ(model->undoStack(), (QStringList{"teh cat", "The cat."}));
    // The second prompt is built from the result of the first rewrite, not from the stored clip.
    EXPECT_EQ(language.requests().at(1).prompt, rewritePrompt(ClipAIAction::bullets, QStringLiteral("The cat.")));

    model->undoAIChange();
    model->undoAIChange();
    EXPECT_EQ(model->content(), QStringLiteral("teh cat"));
    EXPECT_TRUE(model->undoStack().isEmpty());
}

TEST_F(ClipEditModelTest, AFailedRewriteLeavesTheTextAndShowsWhyUntilTheNextOne)
{
    auto model = edit(seed("text", ClipboardType::text), language);
    // An answer of nothing but white space counts as a failure and must not push an undo step.
    language.answer(QStringLiteral("  \n "));
    model->runAI(ClipAIAction::summarise);
    settle();
    EXPECT_EQ(model->content(), QStringLiteral("text"));
    EXPECT_TRUE(model->undoStack().isEmpty());
    EXPECT_EQ(model->aiError(), QStringLiteral("The on-device language model didn't return anything. Try again."));

    // With the answer held back, the error can have been cleared only by starting the rewrite.
    language.setHolding(true);
    model->runAI(ClipAIAction::shorten);
    EXPECT_FALSE(model->aiError());
}

TEST_F(ClipEditModelTest, ThisSystemHasNoModel)
{
    // Declared before the edit model, so it is destroyed after it.
    UnavailableLanguageModel none;
    auto model = edit(seed("text", ClipboardType::text), none);
    // Asserted, because the lines below dereference the optional.
    ASSERT_TRUE(model->unavailableReason());
    EXPECT_TRUE(model->unavailableReason()->contains(QLatin1String("on-device language model")));
    EXPECT_EQ(model->aiCaption(), *model->unavailableReason());
    EXPECT_FALSE(model->isAIMenuEnabled());
    EXPECT_TRUE(model->isSaveEnabled());

    // Started anyway, the rewrite reports the same reason and changes nothing.
    model->runAI(ClipAIAction::friendly);
    settle();
    EXPECT_EQ(model->aiError(), model->unavailableReason());
    EXPECT_EQ(model->content(), QStringLiteral("text"));
}

TEST_F(ClipEditModelTest, BlankContentDisablesTheMenuAndSaveOfAnEditableClipOnly)
{
    auto text = edit(seed("text", ClipboardType::text), language);
    text->setContent(QStringLiteral(" \n\t"));
    EXPECT_FALSE(text->isAIMenuEnabled());
    EXPECT_FALSE(text->isSaveEnabled());
    auto file = edit(seed("/tmp/a", ClipboardType::file), language);
    // A file's content is not editable, so even a null string leaves saving enabled for a rename.
    file->setContent(QString());
    EXPECT_TRUE(file->isSaveEnabled());
}

TEST_F(ClipEditModelTest, AnAnswerAfterTheSheetClosedIsDropped)
{
    const ClipboardItem item = seed("text", ClipboardType::text);
    language.setHolding(true);
    language.answer(QStringLiteral("rewritten"));
    auto model = edit(item, language);
    model->runAI(ClipAIAction::professional);
    model->cancel();
    // The model must be gone before the answer is released: this checks that a late reply neither
    // reaches a destroyed object nor changes the stored clip.
    model.reset();
    language.releaseNext();
    settle();
    EXPECT_EQ(manager->items().first().content, QStringLiteral("text"));
}

} // namespace
