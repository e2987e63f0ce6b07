#include "app/AppIntents.h"

#include "platform/fake/FakeSentenceEmbedder.h"
#include "search/SemanticSearch.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>

using namespace pindra;
using namespace pindra::test;

namespace {

template <typename T> std::optional<PindraIntentError> errorOf(const IntentResult<T>& result)
{
    if (const auto* error = std::get_if<PindraIntentError>(&result))
        return *error;
    return std::nullopt;
}

QStringList contentsOf(const QList<ClipEntity>& entities)
{
    QStringList list;
    for (const auto& entity : entities)
        list << entity.content;
    return list;
}

// Answers the way the test says and remembers what it was asked.
class ScriptedConfirmation final : public IntentConfirmation {
public:
    bool agree = true;
    QStringList asked;
    void confirm(const QString& dialog, std::function<void(bool)> answer) override
    {
        asked << dialog;
        answer(agree);
    }
};

class AppIntentsTest : public HistoryFixture {
protected:
    void SetUp() override
    {
        manager = makeManager();
        ClipboardManager::setShared(manager.get());
    }
    void TearDown() override
    {
        ClipboardManager::setShared(nullptr);
        SemanticSearch::setShared(nullptr);
    }

    // Newest first: the list is in history order as given.
    ClipboardItem add(const QString& content, ClipboardType type = ClipboardType::text)
    {
        ClipboardItem item = clip(content, 1000 - manager->items().size());
        item.type = type;
        auto items = manager->items();
        items.append(item);
        manager->setItems(items);
        return item;
    }

    // A history with a clip in the trash, one on a locked board, one on an
    // unlocked board, one on a board that no longer exists and a secret.
    void fillWithHiddenClips()
    {
        ClipboardCollection locked;
        locked.name = "Secrets";
        locked.isLocked = true;
        ClipboardCollection open;
        open.name = "Work";
        lockedBoard = locked;
        manager->setCollections({locked, open});

        auto items = QList<ClipboardItem>{clip("plain one", 10),       clip("trashed", 9),
                                          clip("on locked board", 8),  clip("on open board", 7),
                                          clip("on missing board", 6), clip("board password hunter2", 5)};
        items[1].isDeleted = true;
        items[5].isSensitive = true;
        items[2].collectionID = locked.id;
        items[3].collectionID = open.id;
        items[4].collectionID = QUuid::createUuid();
        manager->setItems(items);
    }

    QList<ClipEntity> search(const QString& query, int limit = AppIntents::kDefaultSearchLimit)
    {
        std::optional<IntentResult<QList<ClipEntity>>> answer;
        AppIntents::searchClips(query, limit, [&](IntentResult<QList<ClipEntity>> result) { answer = result; });
        embedderExecutor.runAll();
        QCoreApplication::processEvents();
        EXPECT_TRUE(answer);
        if (!answer || errorOf(*answer))
            return {};
        return std::get<QList<ClipEntity>>(*answer);
    }

    std::unique_ptr<ClipboardManager> manager;
    ClipboardCollection lockedBoard;
    FakeSentenceEmbedder embedder;
    ManualExecutor embedderExecutor;
};

TEST(PindraIntentErrorTest, MessagesAreTheOnesUsersSee)
{
    const QList<std::pair<PindraIntentError, QString>> table{
        {PindraIntentError::notRunning, "Pindra isn't running. Open it and try again."},
        {PindraIntentError::clipNotFound, "That clip is no longer in your history."},
        {PindraIntentError::emptyText, "There was no text to save."},
        {PindraIntentError::textTooLong, "That text is too long to save as a clip."},
    };
    for (const auto& [error, text] : table)
        EXPECT_EQ(message(error), text);
}

TEST(ClipEntityTest, TitleIsCutAfterSixtyCharacters)
{
    const QString sixty(60, 'a');
    // "é" written as e + combining accent is one character.
    const QString decomposed = QString(59, 'b') + QStringLiteral("e\u0301") + "c";
    const QList<std::pair<QString, QString>> table{
        {sixty, sixty},
        {sixty + "z", sixty + QChar(0x2026)},
        {decomposed, QString(59, 'b') + QStringLiteral("e\u0301") + QChar(0x2026)},
        {"short", "short"},
    };
    for (const auto& [content, title] : table) {
        ClipEntity entity;
        entity.content = content;
        EXPECT_EQ(entity.title(), title) << content.toStdString();
    }
}

TEST(ClipEntityTest, KindSourceAndSubtitleComeFromTheClip)
{
    const QList<std::tuple<ClipboardType, std::optional<QString>, QString, QString>> table{
        {ClipboardType::text, QStringLiteral("Pindra"), "Text", "Clipboard"},
        {ClipboardType::color, QStringLiteral("Figma"), "Color", "Figma"},
        {ClipboardType::image, std::nullopt, "Image", "Image"},
        {ClipboardType::file, std::nullopt, "File", "Files"},
        {ClipboardType::link, std::nullopt, "Link", "Clipboard"},
        {ClipboardType::code, QStringLiteral("Kate"), "Code", "Kate"},
    };
    for (const auto& [type, source, kind, sourceApp] : table) {
        ClipboardItem item;
        item.type = type;
        item.sourceAppName = source;
        item.timestamp = Date::fromReferenceSeconds(42);
        const ClipEntity entity = ClipEntity::from(item);
        EXPECT_EQ(entity.id, item.id);
        EXPECT_EQ(entity.kind, kind);
        EXPECT_EQ(entity.sourceApp, sourceApp);
        EXPECT_EQ(entity.copiedAt, item.timestamp);
        EXPECT_EQ(entity.subtitle(), kind + QStringLiteral(" \u00B7 ") + sourceApp);
    }
}

TEST(ClipKindTest, CasesInOfferedOrder)
{
    QStringList seen;
    for (const auto& kind : clipKindCases())
        seen << rawValue(kind.type) + "=" + kind.title;
    EXPECT_EQ(seen, (QStringList{"text=Text", "link=Link", "code=Code", "color=Colour", "image=Image", "file=File"}));
}

TEST_F(AppIntentsTest, TrashSecretsAndLockedBoardsAreNeverShown)
{
    fillWithHiddenClips();
    // Opening the board in the application changes nothing here.
    manager->unlockCollection(lockedBoard);
    authenticator.answer(FakeAuthenticator::success());
    ASSERT_TRUE(manager->unlockedBoardIDs().contains(lockedBoard.id));

    const QStringList shown{"plain one", "on open board", "on missing board"};
    EXPECT_EQ(contents(AppIntents::visibleClips(*manager)), shown);
    EXPECT_EQ(contentsOf(ClipQuery::suggestedEntities()), shown);
    EXPECT_EQ(contentsOf(std::get<QList<ClipEntity>>(AppIntents::getRecentClips(50))), shown);
    EXPECT_EQ(contentsOf(search("board")), (QStringList{"on open board", "on missing board"}));

    QList<QUuid> everyID;
    for (const auto& item : manager->items())
        everyID.prepend(item.id); // reversed: the answer keeps history order
    EXPECT_EQ(contentsOf(ClipQuery::entities(everyID + QList<QUuid>{QUuid::createUuid()})), shown);
}

TEST_F(AppIntentsTest, SuggestionsAreTheFirstTenShownClips)
{
    for (int i = 0; i < 12; ++i)
        add(QStringLiteral("clip %1").arg(i));
    const auto suggested = ClipQuery::suggestedEntities();
    ASSERT_EQ(suggested.size(), 10);
    EXPECT_EQ(suggested.first().content, "clip 0");
    EXPECT_EQ(suggested.last().content, "clip 9");
}

TEST_F(AppIntentsTest, RecentClipsByCountAndKind)
{
    for (int i = 0; i < 4; ++i) {
        add(QStringLiteral("text %1").arg(i));
        add(QStringLiteral("#00000%1").arg(i), ClipboardType::color);
    }
    struct Case {
        int count;
        std::optional<ClipboardType> kind;
        QStringList expected;
    };
    const QList<Case> table{
        {5, std::nullopt, {"text 0", "#000000", "text 1", "#000001", "text 2"}},
        {5, ClipboardType::color, {"#000000", "#000001", "#000002", "#000003"}},
        {2, ClipboardType::text, {"text 0", "text 1"}},
        {3, ClipboardType::link, {}},
        {0, std::nullopt, {}},
        {-3, std::nullopt, {}},
    };
    for (const auto& row : table) {
        const auto result = AppIntents::getRecentClips(row.count, row.kind);
        ASSERT_FALSE(errorOf(result));
        EXPECT_EQ(contentsOf(std::get<QList<ClipEntity>>(result)), row.expected) << row.count;
    }
}

TEST_F(AppIntentsTest, SearchFindsTextInContentLinkTitleAndRecognisedText)
{
    add("invoice 42");
    ClipboardItem link = add("https://example.com/a");
    ClipboardItem picture = add("Image", ClipboardType::image);
    add("unrelated");
    auto items = manager->items();
    items[1].extras.edit().linkTitle = "Your INVOICE is ready";
    items[2].extras.edit().extractedText = "Total of this Invoice: 12";
    manager->setItems(items);

    struct Case {
        QString query;
        int limit;
        QStringList expected;
    };
    const QList<Case> table{
        {"  Invoice \n", 10, {"invoice 42", link.content, picture.content}},
        {"invoice", 2, {"invoice 42", link.content}},
        {"invoice", 0, {}},
        {"   ", 10, {}},
        {"", 10, {}},
        {"nothing like it", 10, {}},
    };
    for (const auto& row : table)
        EXPECT_EQ(contentsOf(search(row.query, row.limit)), row.expected) << row.query.toStdString();
}

TEST_F(AppIntentsTest, MeaningMatchesFollowTextMatchesBestFirst)
{
    SemanticSearch semantic(embedder, embedderExecutor);
    SemanticSearch::setShared(&semantic);
    const ClipboardItem bill = add("bill for march");
    const ClipboardItem receipt = add("receipt from the shop");
    const ClipboardItem invoice = add("invoice 42");
    const ClipboardItem cat = add("a cat");
    embedder.setVector("invoice", {1, 0});
    embedder.setVector("bill for march", {0.8, 0.6});
    embedder.setVector("receipt from the shop", {0.96, 0.28});
    embedder.setVector("invoice 42", {1, 0});
    embedder.setVector("a cat", {0, 1});
    semantic.update(
        {{bill.id, bill.content}, {receipt.id, receipt.content}, {invoice.id, invoice.content}, {cat.id, cat.content}},
        {});
    embedderExecutor.runAll();

    // The text match comes first although it is last in the list; the
    // others by descending score; the unrelated clip not at all.
    EXPECT_EQ(contentsOf(search("invoice")), (QStringList{"invoice 42", "receipt from the shop", "bill for march"}));
    EXPECT_EQ(contentsOf(search("invoice", 2)), (QStringList{"invoice 42", "receipt from the shop"}));
    // Too short to ask the meaning search.
    embedder.setVector("in", {1, 0});
    EXPECT_EQ(contentsOf(search("in")), (QStringList{"invoice 42"}));
}

TEST_F(AppIntentsTest, CopyWritesOnlyShownClipsAndFindsNoHiddenOne)
{
    fillWithHiddenClips();
    // Opening the locked board in the application changes nothing here.
    manager->unlockCollection(lockedBoard);
    authenticator.answer(FakeAuthenticator::success());
    const auto items = manager->items();
    struct Case {
        QString content;
        bool copied;
    };
    const QList<Case> table{
        {"plain one", true},        {"on open board", true},           {"trashed", false},
        {"on locked board", false}, {"board password hunter2", false},
    };
    for (const auto& row : table) {
        const auto it = std::find_if(items.cbegin(), items.cend(),
                                     [&](const ClipboardItem& item) { return item.content == row.content; });
        ASSERT_NE(it, items.cend()) << row.content.toStdString();
        pasteboard.clearContents();
        const auto error = errorOf(AppIntents::copyClip(it->id, true));
        EXPECT_EQ(error, row.copied ? std::nullopt : std::optional(PindraIntentError::clipNotFound))
            << row.content.toStdString();
        EXPECT_EQ(pasteboard.string(), row.copied ? std::optional(row.content) : std::nullopt)
            << row.content.toStdString();
    }
    const auto before = manager->items().size();
    EXPECT_EQ(errorOf(AppIntents::copyClip(QUuid::createUuid())), PindraIntentError::clipNotFound);
    EXPECT_EQ(manager->items().size(), before);
}

TEST_F(AppIntentsTest, SavedClipGoesAfterThePinnedClips)
{
    auto items = QList<ClipboardItem>{clip("pinned", 5, true), clip("older", 4), clip("https://example.com", 3)};
    manager->setItems(items);
    clock.set(Date::fromReferenceSeconds(100));

    const auto result = AppIntents::saveClip("  https://example.com \n", clock);
    ASSERT_FALSE(errorOf(result));
    const ClipEntity entity = std::get<ClipEntity>(result);
    // The identical earlier clip stays: no de-duplication.
    EXPECT_EQ(contents(manager->items()),
              (QStringList{"pinned", "https://example.com", "older", "https://example.com"}));
    const ClipboardItem& saved = manager->items()[1];
    EXPECT_EQ(saved.id, entity.id);
    EXPECT_EQ(saved.type, ClipboardType::text);
    EXPECT_EQ(saved.timestamp, Date::fromReferenceSeconds(100));
    EXPECT_EQ(saved.sourceAppName, "Pindra");
    EXPECT_FALSE(saved.isPinned || saved.isSensitive || saved.isOneTimeCode);
    EXPECT_EQ(entity.kind, "Text");
    EXPECT_EQ(entity.sourceApp, "Clipboard");
    EXPECT_TRUE(recorder.calls.contains("indexClip https://example.com"));
    EXPECT_TRUE(manager->hasPendingSave());
}

TEST_F(AppIntentsTest, SavedClipKeepsOrderInAnUnsortedHistoryToo)
{
    // A pinned clip behind an unpinned one: the history is re-sorted.
    manager->setItems({clip("unpinned", 5), clip("pinned", 4, true)});
    clock.set(Date::fromReferenceSeconds(100));
    ASSERT_FALSE(errorOf(AppIntents::saveClip("new", clock)));
    EXPECT_EQ(contents(manager->items()), (QStringList{"pinned", "new", "unpinned"}));
}

TEST_F(AppIntentsTest, SavedSecretIsSensitiveAndTheLimitHolds)
{
    manager->setHistoryLimit(2);
    manager->setItems({clip("one", 5), clip("two", 4)});
    clock.set(Date::fromReferenceSeconds(100));
    const QString secret = "ghp_16C7e42F292c6912E7710c838347Ae178B4a";
    ASSERT_FALSE(errorOf(AppIntents::saveClip(secret, clock)));
    EXPECT_EQ(contents(manager->items()), (QStringList{secret, "one"}));
    EXPECT_TRUE(manager->items().first().isSensitive);
}

TEST_F(AppIntentsTest, BlankTextIsNotSaved)
{
    add("kept");
    for (const QString& text : {QString(), QStringLiteral("   \n\t ")}) {
        EXPECT_EQ(errorOf(AppIntents::saveClip(text)), PindraIntentError::emptyText);
        EXPECT_EQ(contents(manager->items()), QStringList{"kept"});
    }
    EXPECT_FALSE(manager->hasPendingSave());
}

TEST_F(AppIntentsTest, TextBeyondTheSaveLimitIsNotSaved)
{
    add("kept");
    // The limit counts characters as people do: an accent written apart
    // belongs to its letter.
    const QString atLimit = QString(200000 - 1, 'a') + QStringLiteral("e\u0301");
    ASSERT_FALSE(errorOf(AppIntents::saveClip(atLimit)));
    EXPECT_EQ(manager->items().first().content, atLimit);
    EXPECT_EQ(errorOf(AppIntents::saveClip(atLimit + "b")), PindraIntentError::textTooLong);
    EXPECT_EQ(errorOf(AppIntents::saveClip(QString(30 * 1000 * 1000, 'x'))), PindraIntentError::textTooLong);
    EXPECT_EQ(manager->items().size(), 2);
}

TEST_F(AppIntentsTest, IncognitoPausesWithoutEndAndResumes)
{
    manager->pause(15);
    ASSERT_TRUE(manager->pauseUntilDate());
    ASSERT_FALSE(errorOf(AppIntents::setIncognito(true)));
    EXPECT_TRUE(manager->isPaused());
    EXPECT_FALSE(manager->pauseUntilDate());

    for (int round = 0; round < 2; ++round) { // resuming twice is fine
        ASSERT_FALSE(errorOf(AppIntents::setIncognito(false)));
        EXPECT_FALSE(manager->isPaused());
    }
}

TEST_F(AppIntentsTest, ClearingAsksFirstAndKeepsPinnedClips)
{
    manager->setItems({clip("pinned", 5, true), clip("loose", 4), clip("another", 3)});
    ScriptedConfirmation confirmation;
    std::optional<IntentResult<bool>> answer;
    auto done = [&](IntentResult<bool> result) { answer = result; };

    confirmation.agree = false;
    AppIntents::clearHistory(confirmation, done);
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<bool>(*answer), false);
    EXPECT_EQ(manager->items().size(), 3);
    EXPECT_EQ(confirmation.asked, QStringList{"Permanently delete all unpinned clips? This cannot be undone."});

    confirmation.agree = true;
    AppIntents::clearHistory(confirmation, done);
    EXPECT_EQ(std::get<bool>(*answer), true);
    EXPECT_EQ(contents(manager->items()), QStringList{"pinned"});
}

TEST_F(AppIntentsTest, WithoutAHistoryEveryIntentFails)
{
    add("a clip");
    const QUuid id = manager->items().first().id;
    ClipboardManager::setShared(nullptr);

    EXPECT_TRUE(ClipQuery::entities({id}).isEmpty());
    EXPECT_TRUE(ClipQuery::suggestedEntities().isEmpty());
    EXPECT_EQ(errorOf(AppIntents::getRecentClips()), PindraIntentError::notRunning);
    EXPECT_EQ(errorOf(AppIntents::copyClip(id)), PindraIntentError::clipNotFound);
    EXPECT_EQ(errorOf(AppIntents::saveClip("text")), PindraIntentError::notRunning);
    EXPECT_EQ(errorOf(AppIntents::setIncognito(true)), PindraIntentError::notRunning);
    std::optional<IntentResult<QList<ClipEntity>>> found;
    AppIntents::searchClips("clip", 10, [&](auto result) { found = result; });
    ASSERT_TRUE(found);
    EXPECT_EQ(errorOf(*found), PindraIntentError::notRunning);
    ScriptedConfirmation confirmation;
    std::optional<IntentResult<bool>> cleared;
    AppIntents::clearHistory(confirmation, [&](auto result) { cleared = result; });
    ASSERT_TRUE(cleared);
    EXPECT_EQ(errorOf(*cleared), PindraIntentError::notRunning);
    EXPECT_TRUE(confirmation.asked.isEmpty());

    EXPECT_EQ(contents(manager->items()), QStringList{"a clip"});
    EXPECT_FALSE(manager->isPaused());
}

} // namespace
