#include "support/HistoryFixture.h"

#include <QFileInfo>
#include <QSignalSpy>

using namespace pindra;
using namespace pindra::test;

class ClipOperationsTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();

    void SetUp() override { recorder.calls.clear(); }

    // Clips a, b, c (newest first) plus whatever the test adds.
    QList<ClipboardItem> seed(QList<ClipboardItem> extra = {})
    {
        QList<ClipboardItem> items{clip("a", 30), clip("b", 20), clip("c", 10)};
        items += extra;
        ClipboardManager::sortIntoHistoryOrder(items);
        manager->setItems(items);
        recorder.calls.clear();
        return items;
    }
    const ClipboardItem& item(const QString& content)
    {
        for (const auto& i : manager->items()) {
            if (i.content == content)
                return i;
        }
        static ClipboardItem none;
        ADD_FAILURE() << "no clip " << content.toStdString();
        return none;
    }
};

TEST_F(ClipOperationsTest, TwoStageDeleteAndRestore)
{
    ClipboardItem image = clip("Image Content", 40, true);
    image.type = ClipboardType::image;
    image.hasRichText = true;
    image.extras.edit().linkIconFileName = "icon_" + uuidText(image.id) + ".png";
    seed({image});
    writeFile("Media/" + *image.imageFileName(), "png");
    writeFile("Media/" + *image.extras->linkIconFileName, "png");

    manager->deleteItem(image.id);
    EXPECT_TRUE(item("Image Content").isDeleted);
    EXPECT_FALSE(item("Image Content").isPinned);
    EXPECT_EQ(contents(manager->items()), (QStringList{"Image Content", "a", "b", "c"})); // keeps its place
    EXPECT_TRUE(exists("Media/" + *image.imageFileName()));
    EXPECT_EQ(recorder.calls, QStringList{"removeClip Image Content"});

    manager->restoreItem(image.id);
    EXPECT_FALSE(item("Image Content").isDeleted);
    EXPECT_FALSE(item("Image Content").isPinned);

    manager->deleteItem(image.id);
    recorder.calls.clear();
    manager->deleteItem(image.id);
    EXPECT_EQ(contents(manager->items()), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(exists("Media/" + *image.imageFileName()));
    EXPECT_FALSE(exists("Media/" + *image.extras->linkIconFileName));
    EXPECT_EQ(recorder.calls, (QStringList{"removeClip Image Content", "removeClipFormatting"}));
}

TEST_F(ClipOperationsTest, DeleteItemsMovesEachClipOneStageWithOneSave)
{
    ClipboardItem trashed = clip("trashed", 5);
    trashed.isDeleted = true;
    const auto items = seed({trashed});
    manager->deleteItems({items[0].id, trashed.id, QUuid::createUuid()});
    EXPECT_EQ(contents(manager->items()), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(item("a").isDeleted);
    EXPECT_TRUE(manager->hasPendingSave());
}

TEST_F(ClipOperationsTest, RemovingForGoodChoosesAndSavesAsEachOperationSays)
{
    ClipboardCollection keeps;
    keeps.name = "Keeps";
    manager->setCollections({keeps});
    ClipboardItem pinnedOnBoard = clip("pinned on board", 1, true);
    pinnedOnBoard.collectionID = keeps.id;
    ClipboardItem unpinnedOnBoard = clip("unpinned on board", 50);
    unpinnedOnBoard.collectionID = keeps.id;
    ClipboardItem trashed = clip("trashed", 5);
    trashed.isDeleted = true;
    seed({pinnedOnBoard, unpinnedOnBoard, trashed});

    manager->removeItemsPermanently({QUuid::createUuid()});
    EXPECT_EQ(manager->items().size(), 6);
    EXPECT_FALSE(manager->hasPendingSave());

    manager->emptyTrash();
    EXPECT_EQ(contents(manager->items()), (QStringList{"pinned on board", "unpinned on board", "a", "b", "c"}));
    EXPECT_TRUE(manager->hasPendingSave());
    manager->cancelPendingSave();

    manager->emptyTrash(); // nothing to remove, still saves
    EXPECT_TRUE(manager->hasPendingSave());

    manager->clearHistory();
    EXPECT_EQ(contents(manager->items()), QStringList{"pinned on board"});
    EXPECT_EQ(manager->collections().size(), 1);
}

TEST_F(ClipOperationsTest, PinsResortTheHistory)
{
    const auto items = seed();
    manager->togglePin(items[2].id);
    EXPECT_EQ(contents(manager->items()), (QStringList{"c", "a", "b"}));
    manager->cancelPendingSave();
    manager->setPinned(true, {});
    EXPECT_FALSE(manager->hasPendingSave());
    manager->setPinned(false, {items[2].id});
    EXPECT_EQ(contents(manager->items()), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(recorder.calls.isEmpty()); // no index work for pins
}

TEST_F(ClipOperationsTest, TitlesAreTrimmedAndUnchangedTitlesDoNothing)
{
    const auto items = seed();
    manager->updateTitle(QStringLiteral("  Invoice \n"), items[0].id);
    EXPECT_EQ(item("a").extras->title, QStringLiteral("Invoice"));
    EXPECT_EQ(recorder.calls, (QStringList{"indexClip a", "semantic 3"}));
    recorder.calls.clear();
    scheduler.advance(1);
    executor.runAll();
    recorder.calls.clear();

    manager->updateTitle(QStringLiteral("Invoice"), items[0].id);
    EXPECT_FALSE(manager->hasPendingSave());
    EXPECT_TRUE(recorder.calls.isEmpty());

    manager->updateTitle(QStringLiteral("   "), items[0].id);
    EXPECT_FALSE(item("a").extras->title.has_value());
}

TEST_F(ClipOperationsTest, UseCountAndLastUse)
{
    const auto items = seed();
    manager->recordUse(items[1].id);
    manager->recordUse(items[1].id);
    EXPECT_EQ(item("b").useCount, 2);
    EXPECT_EQ(item("b").lastUsedAt, clock.now());
    manager->recordUse(QUuid::createUuid());
    EXPECT_EQ(manager->items().size(), 3);
}

TEST_F(ClipOperationsTest, Boards)
{
    const auto items = seed();
    manager->addCollection("Work", "briefcase", "1877F2");
    ASSERT_EQ(manager->collections().size(), 1);
    ClipboardCollection board = manager->collections().last();
    EXPECT_TRUE(board.keepsClips);
    EXPECT_FALSE(board.rules.has_value());
    EXPECT_EQ(board.note, "");

    board.name = "Renamed";
    manager->updateCollection(board);
    EXPECT_EQ(manager->collections().size(), 1);
    EXPECT_EQ(manager->collections()[0].name, "Renamed");
    ClipboardCollection copy = board;
    copy.id = QUuid::createUuid();
    manager->updateCollection(copy);
    EXPECT_EQ(manager->collections().size(), 2);

    recorder.calls.clear();
    manager->setCollection(board.id, QSet<QUuid>{items[0].id, items[1].id});
    EXPECT_EQ(item("a").collectionID, board.id);
    EXPECT_EQ(recorder.calls, (QStringList{"indexClip a", "indexClip b"}));
    manager->setCollection(std::nullopt, items[1].id);
    EXPECT_FALSE(item("b").collectionID.has_value());

    manager->deleteCollection(board.id);
    EXPECT_FALSE(item("a").collectionID.has_value());
    EXPECT_EQ(manager->collections().size(), 1);
    EXPECT_EQ(manager->items().size(), 3);
    executor.runAll();
    auto stored = decodeClipboardCollections(openFile("collections.json"));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(*stored, manager->collections());
}

TEST_F(ClipOperationsTest, TagsAreUniqueByNameIgnoringCase)
{
    ClipboardItem trashed = clip("trashed", 1);
    trashed.isDeleted = true;
    trashed.tags = {ClipTag{QUuid::createUuid(), "zeta", "000000"}};
    const auto items = seed({trashed});
    manager->addTag(" work ", "FF0000", items[0].id);
    manager->addTag("Work", "00FF00", items[0].id);
    manager->addTag("   ", "00FF00", items[0].id);
    ASSERT_EQ(item("a").tags.size(), 1);
    EXPECT_EQ(item("a").tags[0].name, "work");
    EXPECT_EQ(item("a").tags[0].colorHex, "FF0000");

    manager->addTag("b", "1", items[1].id);
    manager->addTag("A", "2", items[1].id);
    manager->addTag("a", "3", items[2].id);
    QStringList names;
    for (const auto& tag : manager->allTags())
        names << tag.name + "/" + tag.colorHex;
    EXPECT_EQ(names, (QStringList{"A/2", "b/1", "work/FF0000"}));

    manager->removeTag(item("a").tags[0].id, items[0].id);
    EXPECT_TRUE(item("a").tags.isEmpty());
}

TEST_F(ClipOperationsTest, EditingTextReclassifiesAndDropsWhatBelongedToTheOldText)
{
    ClipboardItem rich = clip("plain words", 40);
    rich.hasRichText = true;
    rich.richTextLabel = "HTML";
    rich.isSensitive = true; // private by an application rule
    rich.extras.edit().title = "Kept";
    ClipboardItem link = clip("https://example.com/a", 35);
    link.type = ClipboardType::link;
    link.extras.edit().linkTitle = "A";
    link.extras.edit().linkIconFileName = "icon_" + uuidText(link.id) + ".png";
    link.extras.edit().linkPreviewRevision = 2;
    ClipboardItem image = clip("Image Content", 33);
    image.type = ClipboardType::image;
    seed({rich, link, image});
    writeFile("Media/" + *link.extras->linkIconFileName, "png");

    manager->updateContent("https://example.org/docs", rich.id);
    const ClipboardItem& edited = item("https://example.org/docs");
    EXPECT_EQ(edited.type, ClipboardType::link);
    EXPECT_FALSE(edited.isSensitive);
    EXPECT_FALSE(edited.hasRichText);
    EXPECT_FALSE(edited.richTextLabel.has_value());
    EXPECT_EQ(edited.extras->title, QStringLiteral("Kept"));
    EXPECT_TRUE(recorder.calls.contains("removeClipFormatting"));

    manager->updateContent("just some words now", link.id);
    const ClipboardItem& words = item("just some words now");
    EXPECT_EQ(words.type, ClipboardType::text);
    EXPECT_FALSE(words.extras->linkTitle.has_value());
    EXPECT_FALSE(words.extras->linkPreviewRevision.has_value());
    EXPECT_FALSE(exists("Media/" + *link.extras->linkIconFileName));

    manager->updateContent(
        "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n-----END OPENSSH PRIVATE KEY-----", words.id);
    EXPECT_TRUE(manager->items()[1].isSensitive);

    manager->cancelPendingSave();
    const auto before = manager->items();
    manager->updateContent("new text", image.id); // not editable
    manager->updateContent("   \n", manager->items()[0].id); // blanks only
    manager->updateContent(manager->items()[0].content, manager->items()[0].id); // the same text
    EXPECT_EQ(manager->items(), before);
    EXPECT_FALSE(manager->hasPendingSave());
}

TEST_F(ClipOperationsTest, RemovingTrashedItemsSparesClipsNoLongerInTheTrash)
{
    ClipboardItem old = clip("old", 5);
    old.isDeleted = true;
    ClipboardItem restored = clip("restored", 6);
    restored.isDeleted = true;
    ClipboardItem late = clip("trashed later", 7);
    late.isDeleted = true;
    seed({old, restored, late});
    manager->restoreItem(restored.id);

    // The confirmation announced "old" and "restored" and the untrashed "a".
    manager->removeTrashedItemsPermanently({old.id, restored.id, item("a").id});
    EXPECT_EQ(contents(manager->items()), (QStringList{"a", "b", "c", "trashed later", "restored"}));
    manager->cancelPendingSave();

    manager->removeTrashedItemsPermanently({QUuid::createUuid()});
    EXPECT_FALSE(manager->hasPendingSave());
}

TEST_F(ClipOperationsTest, AClipMadeByHandGoesInAfterThePinnedClipsAndIsLimitedIndexedAndSaved)
{
    seed({clip("pinned", 5, true)});
    manager->setHistoryLimit(3);
    recorder.calls.clear();
    clock.set(Date::fromReferenceSeconds(100));
    ClipboardItem made;
    made.content = QStringLiteral("b"); // equal to a clip already there: both stay
    made.timestamp = clock.now();
    QSignalSpy changed(manager.get(), &ClipboardManager::itemsChanged);

    manager->insertClip(made);
    EXPECT_EQ(contents(manager->items()), (QStringList{"pinned", "b", "a", "b"})); // "c", the oldest, trimmed
    EXPECT_EQ(manager->items()[1].id, made.id);
    EXPECT_EQ(recorder.calls, (QStringList{"indexClip b", "removeClip c"}));
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(manager->hasPendingSave());
}

TEST_F(ClipOperationsTest, ALinkMadeByHandGetsItsOfflinePreview)
{
    seed();
    ClipboardItem link;
    link.content = QStringLiteral("https://example.com/blog/my-first-post");
    link.type = ClipboardType::link;
    link.timestamp = Date::fromReferenceSeconds(100);
    manager->insertClip(link);
    ASSERT_EQ(manager->items().first().id, link.id);
    EXPECT_EQ(manager->items().first().extras->linkTitle, QStringLiteral("My First Post"));
}
