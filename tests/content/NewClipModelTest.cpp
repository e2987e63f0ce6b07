#include "content/editors/NewClipModel.h"
#include "support/HistoryFixture.h"

using namespace pindra;
using namespace pindra::test;

namespace {

class NewClipModelTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    int dismissed = 0;

    std::unique_ptr<CreateClipModel> modal(std::optional<QUuid> board = std::nullopt)
    {
        return std::make_unique<CreateClipModel>(
            *manager, board, [this] { ++dismissed; }, clock);
    }
};

TEST_F(NewClipModelTest, Categories)
{
    EXPECT_EQ(rawValue(NewClipCategory::color), QStringLiteral("Color"));
    EXPECT_EQ(newClipCategoryFromRawValue(QStringLiteral("Link")), NewClipCategory::link);
    EXPECT_FALSE(newClipCategoryFromRawValue(QStringLiteral("link")));
    EXPECT_EQ(clipType(NewClipCategory::code), ClipboardType::code);
}

TEST_F(NewClipModelTest, ANewCardStartsWithTheTextFormAndTheIndigoSwatch)
{
    auto model = modal();
    EXPECT_EQ(model->selectedCategory(), NewClipCategory::text);
    EXPECT_EQ(model->selectedLanguage(), QStringLiteral("Swift"));
    EXPECT_EQ(model->hexString(), QStringLiteral("#4F46E5"));
    EXPECT_EQ(model->selectedColor(), QColor(79, 70, 229));
    EXPECT_EQ(model->countLine(), QStringLiteral("0 characters \u00B7 0 words"));
    EXPECT_FALSE(model->canSave());
}

// Each row fills one form and says whether it can be saved and what is stored.
TEST_F(NewClipModelTest, FieldTable)
{
    struct Case {
        const char* name;
        NewClipCategory category;
        QString input;
        bool canSave;
        QString stored;
    };
    const Case cases[] = {
        {"empty text", NewClipCategory::text, "", false, {}},
        {"blank text", NewClipCategory::text, " \n\t\n", false, {}},
        {"leading blank lines are kept", NewClipCategory::text, "\n\nhello ", true, "\n\nhello "},
        {"emoji text", NewClipCategory::text, "\U0001F469\u200D\U0001F4BB ship it", true,
         "\U0001F469\u200D\U0001F4BB ship it"},
        {"blank code", NewClipCategory::code, "  ", false, {}},
        {"code as typed", NewClipCategory::code, "  let x = 1\n", true, "  let x = 1\n"},
        {"six digits", NewClipCategory::color, " ff0000 ", true, "#FF0000"},
        {"three digits with #", NewClipCategory::color, "#f00", true, "#F00"},
        {"a name is no colour but is kept", NewClipCategory::color, "red", true, "#RED"},
        {"blank colour", NewClipCategory::color, "   ", false, {}},
        {"host without scheme", NewClipCategory::link, " example.com/docs ", true, "https://example.com/docs"},
        {"capital scheme kept", NewClipCategory::link, "HTTPS://Example.COM/Path", true, "HTTPS://Example.COM/Path"},
        {"other scheme gets https too", NewClipCategory::link, "ftp://files.example.org", true,
         "https://ftp://files.example.org"},
        {"machine name with port", NewClipCategory::link, "intranet:8080", false, {}},
        {"lower-case http without a dot", NewClipCategory::link, "http://intranet", true, "http://intranet"},
        {"capital scheme without a dot", NewClipCategory::link, "HTTP://intranet", false, {}},
        {"blank link", NewClipCategory::link, " ", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = modal();
        model->setSelectedCategory(c.category);
        switch (c.category) {
        case NewClipCategory::text:
            model->setTextContent(c.input);
            break;
        case NewClipCategory::code:
            model->setCodeContent(c.input);
            break;
        case NewClipCategory::color:
            model->setHexString(c.input);
            break;
        case NewClipCategory::link:
            model->setLinkURL(c.input);
            break;
        }
        EXPECT_EQ(model->canSave(), c.canSave);
        if (c.canSave) {
            EXPECT_EQ(model->clipToSave().content, c.stored);
        }
    }
}

TEST_F(NewClipModelTest, CountsCharactersAndWordsAsAPersonReadsThem)
{
    auto model = modal();
    model->setTextContent(QStringLiteral("a  b\nc"));
    EXPECT_EQ(model->countLine(), QStringLiteral("6 characters \u00B7 3 words"));
    model->setTextContent(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"));
    EXPECT_EQ(model->countLine(), QStringLiteral("1 characters \u00B7 1 words"));
}

TEST_F(NewClipModelTest, CategoriesKeepTheirOwnFields)
{
    auto model = modal();
    model->setTextContent(QStringLiteral("typed"));
    model->setSelectedCategory(NewClipCategory::code);
    EXPECT_FALSE(model->canSave());
    model->setSelectedCategory(NewClipCategory::text);
    EXPECT_EQ(model->textContent(), QStringLiteral("typed"));
    EXPECT_TRUE(model->canSave());
}

TEST_F(NewClipModelTest, HexTextAndSwatchFollowEachOther)
{
    auto model = modal();
    model->setHexString(QStringLiteral("ff8800"));
    EXPECT_EQ(model->selectedColor(), QColor(255, 136, 0));
    EXPECT_EQ(model->hexString(), QStringLiteral("#FF8800")); // the swatch writes the digits back

    // Other lengths and non-colours leave the swatch where it was.
    for (const char* text : {"#f00", "ff00", "ff000080", "ff 000", "zzzzzz"}) {
        SCOPED_TRACE(text);
        model->setHexString(QString::fromLatin1(text));
        EXPECT_EQ(model->selectedColor(), QColor(255, 136, 0));
        EXPECT_EQ(model->hexString(), QString::fromLatin1(text));
    }

    // A picked colour is truncated, not rounded, and loses its alpha.
    model->setSelectedColor(QColor::fromRgbF(0.999f, 0.5f, 0.0f, 0.5f));
    EXPECT_EQ(model->hexString(), QStringLiteral("#FE7F00"));
    for (int value : {0, 1, 51, 127, 128, 254, 255}) {
        model->setSelectedColor(QColor(value, value, value));
        EXPECT_EQ(model->hexString(), QString::asprintf("#%02X%02X%02X", value, value, value));
    }
}

TEST_F(NewClipModelTest, SuggestedTitles)
{
    auto model = modal();
    model->setLinkURL(QStringLiteral("example.com/blog/my-first-post"));
    model->setLinkTitle(QStringLiteral("typed"));
    model->suggestTitle();
    EXPECT_EQ(model->linkURL(), QStringLiteral("https://example.com/blog/my-first-post"));
    EXPECT_EQ(model->linkTitle(), QStringLiteral("My First Post"));
    EXPECT_FALSE(model->fetchError());

    model->setLinkURL(QStringLiteral("word"));
    model->suggestTitle();
    EXPECT_EQ(model->fetchError(), QStringLiteral("That doesn't look like a valid URL."));
    EXPECT_EQ(model->linkURL(), QStringLiteral("word"));
    EXPECT_EQ(model->linkTitle(), QStringLiteral("My First Post"));

    // A scheme as typed is kept untrimmed, and the message goes.
    model->setLinkURL(QStringLiteral("https://example.com/blog/my-first-post "));
    model->suggestTitle();
    EXPECT_EQ(model->linkURL(), QStringLiteral("https://example.com/blog/my-first-post "));
    EXPECT_FALSE(model->fetchError());

    model->setLinkURL(QStringLiteral("   "));
    EXPECT_FALSE(model->canSuggestTitle());
}

TEST_F(NewClipModelTest, TheBoardMenuListsEveryBoardAndMarksEmojiIcons)
{
    ClipboardCollection work;
    work.name = QStringLiteral("Work");
    work.icon = QStringLiteral("briefcase.fill");
    ClipboardCollection trips;
    trips.name = QStringLiteral("Trips");
    trips.icon = QStringLiteral("\u2708\uFE0F");
    ClipboardCollection cats;
    cats.name = QStringLiteral("Cats");
    cats.icon = QStringLiteral("\U0001F408");
    manager->setCollections({work, trips, cats});
    auto model = modal(work.id);
    EXPECT_FALSE(model->selectedBoardID());
    model->applyDefaultBoard();
    EXPECT_EQ(model->selectedBoardID(), work.id);
    const QList<NewClipBoardChoice> expected{{"None", std::nullopt},
                                             {"Work", work.id},
                                             {"Trips", trips.id}, // text presentation by default
                                             {"\U0001F408 Cats", cats.id}};
    EXPECT_EQ(model->boardChoices(), expected);
}

TEST_F(NewClipModelTest, SaveInsertsOneClipWithEveryField)
{
    ClipboardCollection board;
    board.name = QStringLiteral("Snippets");
    manager->setCollections({board});
    manager->setItems({clip("pinned", 5, true), clip("old", 10)});
    auto model = modal(board.id);
    model->applyDefaultBoard();
    model->setSelectedCategory(NewClipCategory::code);
    model->setCodeContent(QStringLiteral("<div></div>"));
    model->setSelectedLanguage(QStringLiteral("HTML/CSS"));
    model->saveClip();

    ASSERT_EQ(contents(manager->items()), (QStringList{"pinned", "<div></div>", "old"}));
    const ClipboardItem& made = manager->items()[1];
    EXPECT_EQ(made.type, ClipboardType::code);
    EXPECT_EQ(made.language, QStringLiteral("HTML/CSS"));
    EXPECT_EQ(made.timestamp, clock.now());
    EXPECT_EQ(made.sourceAppName, QStringLiteral("Pindra"));
    EXPECT_FALSE(made.sourceAppBundleID);
    EXPECT_EQ(made.collectionID, board.id);
    EXPECT_FALSE(made.extras->linkTitle);
    EXPECT_FALSE(made.isPinned);
    EXPECT_EQ(made.useCount, 0);
    EXPECT_TRUE(manager->hasPendingSave());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(NewClipModelTest, SavingTheSameTextTwiceGivesTwoClipsAndSecretsAreMarked)
{
    for (int i = 0; i < 2; ++i) {
        auto model = modal();
        model->setTextContent(QStringLiteral("ghp_9f8e7d6c5b4a3210fedcba9876543210abcd"));
        model->saveClip();
    }
    ASSERT_EQ(manager->items().size(), 2);
    EXPECT_TRUE(manager->items()[0].isSensitive);
    EXPECT_NE(manager->items()[0].id, manager->items()[1].id);
}

TEST_F(NewClipModelTest, ALinkTitleOfSpacesIsNoTitle)
{
    auto model = modal();
    model->setSelectedCategory(NewClipCategory::link);
    model->setLinkURL(QStringLiteral("example.com"));
    model->setLinkTitle(QStringLiteral("   "));
    EXPECT_FALSE(model->clipToSave().extras->linkTitle);
    model->setLinkTitle(QStringLiteral(" Home "));
    EXPECT_EQ(model->clipToSave().extras->linkTitle, QStringLiteral("Home"));
}

TEST_F(NewClipModelTest, AtTheLimitTheOldestClipMakesRoom)
{
    manager->setItems({clip("b", 20), clip("a", 10)});
    manager->setHistoryLimit(2);
    auto model = modal();
    model->setTextContent(QStringLiteral("new"));
    model->saveClip();
    EXPECT_EQ(contents(manager->items()), (QStringList{"new", "b"}));
}

TEST_F(NewClipModelTest, NothingIsSavedWhileTheFormCannotBe)
{
    auto model = modal();
    model->setTextContent(QStringLiteral("  "));
    model->saveClip();
    EXPECT_TRUE(manager->items().isEmpty());
    EXPECT_EQ(dismissed, 0);
}

} // namespace
