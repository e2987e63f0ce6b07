#include "paste/CombineSheetModel.h"

#include "core/PrivacySettings.h"
#include "paste/Separators.h"

#include "support/HistoryFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::HistoryFixture;

namespace {

struct Posted {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class CombineSheetModelTest : public HistoryFixture {
public:
    PrivacySettings privacySettings{preferences};
    std::unique_ptr<ClipboardManager> history;
    QList<Posted> posted;
    int doneCount = 0;
    QList<QUuid> ids;

    void SetUp() override
    {
        privacy = &privacySettings;
        history = makeManager();
        QObject::connect(&notifications, &NotificationCenter::posted,
                         [this](const QString& name, const QVariant& object, const QVariantMap& userInfo) {
                             posted.append({name, object, userInfo});
                         });
        // Newest first, as the history keeps them; the sheet gets them oldest first.
        QList<ClipboardItem> items{clip("  gamma  ", 30), clip("beta", 20), clip("alpha", 10)};
        history->setItems(items);
        ids = {items[2].id, items[1].id, items[0].id};
    }

    std::unique_ptr<CombineSheetModel> makeSheet(CombineSheetModel::Mode mode = CombineSheetModel::Mode::merge)
    {
        auto sheet = std::make_unique<CombineSheetModel>(
            CombineSheetModel::Dependencies{*history, preferences, notifications, clock, &pasteboard, &sounds,
                                            &privacySettings},
            ids, mode);
        sheet->setOnDone([this] { ++doneCount; });
        return sheet;
    }

    static QStringList titles(const QList<ClipboardItem>& items)
    {
        QStringList list;
        for (const ClipboardItem& item : items)
            list << CombineSheetModel::rowTitle(item);
        return list;
    }
};

} // namespace

TEST_F(CombineSheetModelTest, MergedTextFollowsOrderAndSeparator)
{
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->title(), QStringLiteral("Merge 3 clips"));
    EXPECT_EQ(sheet->mergedText(), QStringLiteral("alpha\nbeta\ngamma"));

    const struct {
        MergeSeparator separator;
        const char* text;
    } cases[] = {
        {MergeSeparator::blankLine, "alpha\n\nbeta\n\ngamma"},
        {MergeSeparator::bullets, "- alpha\n- beta\n- gamma"},
        {MergeSeparator::numbered, "1. alpha\n2. beta\n3. gamma"},
        {MergeSeparator::comma, "alpha, beta, gamma"},
        {MergeSeparator::space, "alpha beta gamma"},
    };
    for (const auto& c : cases) {
        sheet->setMergeSeparator(c.separator);
        EXPECT_EQ(sheet->mergedText(), QString::fromUtf8(c.text));
        // Saved at once, also if the sheet is cancelled afterwards.
        EXPECT_EQ(SavedSeparators::merge(preferences), c.separator);
    }

    sheet->setMergeSeparator(MergeSeparator::comma);
    sheet->reverseOrder();
    EXPECT_EQ(sheet->mergedText(), QStringLiteral("gamma, beta, alpha"));
    sheet->reverseOrder();
    sheet->moveItems({2}, 0);
    EXPECT_EQ(sheet->mergedText(), QStringLiteral("gamma, alpha, beta"));
    sheet->moveItems({0}, 3);
    EXPECT_EQ(sheet->mergedText(), QStringLiteral("alpha, beta, gamma"));
    sheet->moveItems({0, 1}, 3);
    EXPECT_EQ(sheet->mergedText(), QStringLiteral("gamma, alpha, beta"));
}

TEST_F(CombineSheetModelTest, SeparatorsStartFromTheSavedChoices)
{
    SavedSeparators::save(StackSeparator::tab, preferences);
    SavedSeparators::save(MergeSeparator::bullets, preferences);
    auto sheet = makeSheet(CombineSheetModel::Mode::stack);
    EXPECT_EQ(sheet->stackSeparator(), StackSeparator::tab);
    EXPECT_EQ(sheet->mergeSeparator(), MergeSeparator::bullets);
    sheet->setStackSeparator(StackSeparator::space);
    sheet->cancel();
    EXPECT_EQ(doneCount, 1);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(makeSheet()->stackSeparator(), StackSeparator::space);
}

TEST_F(CombineSheetModelTest, LeavingOutStopsAtOneClipAndModesKeepTheOrder)
{
    auto sheet = makeSheet(CombineSheetModel::Mode::stack);
    sheet->leaveOut(ids[1]);
    sheet->setMode(CombineSheetModel::Mode::merge);
    sheet->setMode(CombineSheetModel::Mode::stack);
    EXPECT_EQ(titles(sheet->orderedItems()), (QStringList{"alpha", "gamma"}));
    sheet->leaveOut(ids[0]);
    EXPECT_FALSE(sheet->canLeaveOut());
    sheet->leaveOut(ids[2]);
    EXPECT_EQ(titles(sheet->orderedItems()), (QStringList{"gamma"}));
    EXPECT_EQ(sheet->title(), QStringLiteral("Paste 1 clips in order"));
    EXPECT_EQ(sheet->pasteStackTitle(), QStringLiteral("Paste 1 Clips"));
}

TEST_F(CombineSheetModelTest, PastesPostTheClipsOrTheTextAfterClosing)
{
    auto sheet = makeSheet(CombineSheetModel::Mode::stack);
    sheet->setStackSeparator(StackSeparator::tab);
    int doneBeforePost = -1;
    QObject::connect(&notifications, &NotificationCenter::posted, [&] { doneBeforePost = doneCount; });
    sheet->pasteStack();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(doneBeforePost, 1);
    EXPECT_EQ(posted[0].name, QStringLiteral("PasteToActiveAppNotification"));
    EXPECT_EQ(titles(posted[0].object.value<QList<ClipboardItem>>()), (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_EQ(posted[0].userInfo.value("separator").value<StackSeparator>(), StackSeparator::tab);

    auto merge = makeSheet();
    merge->setMergeSeparator(MergeSeparator::numbered);
    merge->pasteMerged();
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].object.metaType().id(), QMetaType::QString);
    EXPECT_EQ(posted[1].object.toString(), QStringLiteral("1. alpha\n2. beta\n3. gamma"));
    EXPECT_TRUE(posted[1].userInfo.isEmpty());
}

TEST_F(CombineSheetModelTest, CopyWritesTheClipboardWithoutBeingCaptured)
{
    auto sheet = makeSheet();
    sheet->copyMerged();
    sheet->copyMerged();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("alpha\nbeta\ngamma"));
    EXPECT_EQ(history->lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(sounds.played, (QStringList{"Purr", "Purr"}));
    EXPECT_TRUE(sheet->didCopy());
    EXPECT_EQ(doneCount, 0);
    EXPECT_EQ(history->items().size(), 3);

    preferences.setValue(QStringLiteral("playSounds"), false);
    sheet->copyMerged();
    EXPECT_EQ(sounds.played.size(), 2);
}

TEST_F(CombineSheetModelTest, SaveAsClipAddsAPlainNewClipAtTheTop)
{
    clock.advance(1000);
    auto sheet = makeSheet();
    sheet->setMergeSeparator(MergeSeparator::comma);
    sheet->saveAsClip();
    EXPECT_EQ(doneCount, 1);
    ASSERT_EQ(history->items().size(), 4);
    const ClipboardItem& made = history->items().first();
    EXPECT_EQ(made.content, QStringLiteral("alpha, beta, gamma"));
    EXPECT_EQ(made.type, ClipboardType::text);
    EXPECT_EQ(made.sourceAppName, QStringLiteral("Pindra"));
    EXPECT_EQ(made.sourceAppBundleID, std::nullopt);
    EXPECT_EQ(made.timestamp, clock.now());
    EXPECT_FALSE(made.isSensitive);
    EXPECT_FALSE(made.isPinned);
    EXPECT_EQ(made.useCount, 0);
    EXPECT_TRUE(made.tags.isEmpty());
    EXPECT_TRUE(history->hasPendingSave());
    EXPECT_TRUE(recorder.calls.contains("indexClip alpha, beta, gamma"));

    // A text equal to an existing clip is added again, not moved.
    auto again = makeSheet();
    again->setMergeSeparator(MergeSeparator::comma);
    again->saveAsClip();
    EXPECT_EQ(history->items().size(), 5);
}

TEST_F(CombineSheetModelTest, MergedSecretsStaySensitive)
{
    // One clip is a secret that, merged with a note, no longer looks like one.
    QList<ClipboardItem> items = history->items();
    items[1].content = QStringLiteral("hunter2");
    items[1].isSensitive = true;
    history->setItems(items);
    auto sheet = makeSheet();
    ASSERT_FALSE(ClipboardItem::looksLikeSecret(sheet->mergedText()));
    sheet->saveAsClip();
    EXPECT_TRUE(history->items().first().isSensitive);

    // A merged text the detector flags is sensitive by itself.
    ClipboardItem picture = clip("Image Content", 1);
    picture.type = ClipboardType::image;
    QList<ClipboardItem> plain{picture, clip("AKIAIOSFODNN7EXAMPLE", 2)};
    history->setItems(plain);
    ids = {plain[0].id, plain[1].id};
    auto secret = makeSheet();
    ASSERT_TRUE(ClipboardItem::looksLikeSecret(secret->mergedText()));
    secret->saveAsClip();
    EXPECT_TRUE(history->items().first().isSensitive);
}

TEST_F(CombineSheetModelTest, SensitiveClipsAreMaskedUntilShown)
{
    privacySettings.setHideSensitiveClips(true);
    QList<ClipboardItem> items = history->items();
    items[1].isSensitive = true;
    history->setItems(items);
    auto sheet = makeSheet();
    const QList<ClipboardItem> ordered = sheet->orderedItems();
    EXPECT_FALSE(sheet->isMasked(ordered[0]));
    EXPECT_TRUE(sheet->isMasked(ordered[1]));
    EXPECT_TRUE(sheet->isPreviewMasked());
    QSignalSpy changed(sheet.get(), &CombineSheetModel::changed);
    sheet->revealAll();
    EXPECT_FALSE(sheet->isPreviewMasked());
    EXPECT_GE(changed.count(), 1);
}

TEST_F(CombineSheetModelTest, TrashedClipsAndLockedBoardsLeaveTheSheet)
{
    auto sheet = makeSheet();
    history->deleteItem(ids[0]);
    EXPECT_EQ(titles(sheet->orderedItems()), (QStringList{"beta", "gamma"}));

    ClipboardCollection board;
    board.name = QStringLiteral("Vault");
    history->setCollections({board});
    history->setCollection(board.id, ids[1]);
    EXPECT_EQ(titles(sheet->orderedItems()), (QStringList{"beta", "gamma"}));

    QSignalSpy changed(sheet.get(), &CombineSheetModel::changed);
    board.isLocked = true;
    history->setCollections({board});
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(titles(sheet->orderedItems()), (QStringList{"gamma"}));
    EXPECT_EQ(sheet->mergedText(), QStringLiteral("gamma"));
    // The ids stay in the order and still count for the leave-out rule.
    EXPECT_EQ(sheet->order().size(), 3);
    EXPECT_TRUE(sheet->canLeaveOut());
}

TEST_F(CombineSheetModelTest, RowTitlesByKind)
{
    ClipboardItem file = clip("/home/a/report.pdf\n\n/tmp/x/notes.txt", 1);
    file.type = ClipboardType::file;
    ClipboardItem link = clip("https://example.org", 1);
    link.type = ClipboardType::link;
    ClipboardItem titled = link;
    titled.extras.edit().linkTitle = QStringLiteral("Example");
    ClipboardItem image = clip("Image Content", 1);
    image.type = ClipboardType::image;
    ClipboardItem read = image;
    read.extras.edit().extractedText = QStringLiteral("line one\nline two");
    ClipboardItem code = clip("\n  int a;\nint b;  \n", 1);
    code.type = ClipboardType::code;
    EXPECT_EQ(titles({file, link, titled, image, read, code}),
              (QStringList{"report.pdf, notes.txt", "https://example.org", "Example", "Image", "line one line two",
                           "int a; int b;"}));
}
