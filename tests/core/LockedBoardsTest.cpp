/*
 * Checks how boards with a lock hide their clips, and when the password is asked for. Most tests
 * start from the same store of three boards, one plain and two locked, and drive it through a fake
 * authenticator that answers at once if `nextAnswer` is set and otherwise holds the question until
 * `answer` is called. Two states are kept apart throughout: `isLocked` is a stored property of the
 * board, while being open lasts only until the board is closed again. Where no password can be
 * checked, locked boards hide nothing, but locks can be neither added nor removed.
 */
#include "support/HistoryFixture.h"

#include "core/PrivacySettings.h"

using namespace pindra;
using namespace pindra::test;

// The boards are members, so each test gets new ones and may change them before it hands them to a
// manager. What the manager holds is a separate copy and is looked up again through `stored`.
class LockedBoardsTest : public HistoryFixture {
protected:
    ClipboardCollection plain = board("Plain", false);
    ClipboardCollection work = board("Work", true);
    ClipboardCollection diary = board("Diary", true);

    // Static, as it already runs while the members above are being initialised.
    static ClipboardCollection board(const QString& name, bool locked)
    {
        ClipboardCollection b;
        b.name = name;
        b.isLocked = locked;
        return b;
    }
    static ClipboardItem on(const ClipboardCollection& b, const QString& content)
    {
        ClipboardItem item = clip(content, 100);
        // This id is all that ties a clip to its board; no board needs to exist under it.
        item.collectionID = b.id;
        return item;
    }

    // A store with the three boards and one clip on each, plus a loose one.
    std::unique_ptr<ClipboardManager> makeBoardsManager()
    {
        auto manager = makeManager();
        manager->setCollections({plain, work, diary});
        // Tests rely on this order: the clip of `work` is at index 2 and that of `plain` at index
        // 1. Both locked boards start closed, so only "loose" and "plain" are visible at first.
        manager->setItems({clip("loose", 100), on(plain, "plain"), on(work, "work"), on(diary, "diary")});
        return manager;
    }

    // Opens a board with the right password.
    void open(ClipboardManager& manager, const ClipboardCollection& b)
    {
        authenticator.nextAnswer = FakeAuthenticator::success();
        manager.unlockCollection(b);
        // Cleared again so that a later question in the same test stays pending instead of being
        // answered with this success.
        authenticator.nextAnswer.reset();
    }

    // Returns a copy of the board as the manager now has it, or nothing if no board has that id.
    std::optional<ClipboardCollection> stored(const ClipboardManager& manager, const QUuid& id)
    {
        for (const auto& b : manager.collections()) {
            if (b.id == id)
                return b;
        }
        return std::nullopt;
    }
};

TEST_F(LockedBoardsTest, WithoutLockedBoardsEveryClipIsVisibleTrashIncluded)
{
    auto manager = makeManager();
    plain.isLocked = false;
    manager->setCollections({plain});
    ClipboardItem trashed = clip("trashed", 50);
    trashed.isDeleted = true;
    manager->setItems({clip("a", 100), on(plain, "b"), trashed});
    // Compares the whole lists, so the visible clips must also keep their order. The clip in the
    // trash counts as visible: leaving out the trash is not the job of `visibleItems`.
    EXPECT_EQ(contents(manager->visibleItems()), contents(manager->items()));
    EXPECT_TRUE(manager->hiddenCollectionIDs().isEmpty());
}

TEST_F(LockedBoardsTest, VisibleItemsTable)
{
    // Locked, but never given to the manager. Its clip must stay visible, since there is no board
    // left that could be opened to reach it.
    const ClipboardCollection missing = board("Gone", true);
    struct Case {
        const char* name;
        ClipboardItem item;
        bool visible;
        // Says whether the board has a lock, open or not: the clip on `diary` is visible and in a
        // locked board at once.
        bool inLockedBoard;
    };
    const Case cases[] = {
        {"no board", clip("loose", 10), true, false},
        {"plain board", on(plain, "plain"), true, false},
        {"locked, closed", on(work, "work"), false, true},
        {"locked, open", on(diary, "diary"), true, true},
        {"board that no longer exists", on(missing, "orphan"), true, false},
    };
    auto manager = makeManager();
    manager->setCollections({plain, work, diary});
    QList<ClipboardItem> items;
    for (const auto& c : cases)
        items << c.item;
    manager->setItems(items);
    open(*manager, diary);

    QStringList expected;
    for (const auto& c : cases) {
        if (c.visible)
            expected << c.item.content;
        EXPECT_EQ(manager->isInLockedBoard(c.item), c.inLockedBoard) << c.name;
    }
    EXPECT_EQ(contents(manager->visibleItems()), expected);
    EXPECT_EQ(manager->items().size(), std::size(cases));
    // Only closed boards are listed; `diary` has a lock too but was opened.
    EXPECT_EQ(manager->hiddenCollectionIDs(), QSet<QUuid>{work.id});
}

TEST_F(LockedBoardsTest, OpeningTable)
{
    struct Case {
        const char* name;
        bool available;
        std::optional<Status> answer;
        bool opened;
    };
    const Case cases[] = {
        {"right password", true, FakeAuthenticator::success(), true},
        {"wrong password", true, FakeAuthenticator::failure(Authenticator::failed), false},
        {"cancelled", true, FakeAuthenticator::failure(Authenticator::cancelled), false},
        {"cannot be checked", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The authenticator is shared by all rounds, so its answer is set and its list of reasons
        // emptied each time, before the new manager is made.
        authenticator.available = c.available;
        authenticator.nextAnswer = c.answer;
        authenticator.reasons.clear();
        auto manager = makeBoardsManager();
        std::optional<bool> heard;
        manager->unlockCollection(work, [&](bool ok) { heard = ok; });

        // An optional that was never set equals neither true nor false, so this also checks that
        // the callback runs after a refusal.
        EXPECT_EQ(heard, c.opened) << c.name;
        EXPECT_EQ(manager->unlockedBoardIDs().contains(work.id), c.opened) << c.name;
        // Without a way to check, no board counts as locked at all.
        EXPECT_EQ(contents(manager->visibleItems()).contains("work"), c.opened || !c.available) << c.name;
        // Without a way to check, no dialog is shown at all.
        EXPECT_EQ(authenticator.reasons,
                  c.available ? QStringList{QString::fromUtf8("open \u201CWork\u201D")} : QStringList())
            << c.name;
    }
}

TEST_F(LockedBoardsTest, AnswerAfterTheStoreIsGoneStillReachesTheCaller)
{
    auto manager = makeBoardsManager();
    std::optional<bool> heard;
    manager->unlockCollection(work, [&](bool ok) { heard = ok; });
    ASSERT_EQ(authenticator.pendingCount(), 1);
    // The store goes away while the question is still open. The answer must neither touch it nor
    // get lost: the caller hears the true result.
    manager.reset();
    authenticator.answer(FakeAuthenticator::success());
    EXPECT_EQ(heard, true);
}

TEST_F(LockedBoardsTest, RemovingTheLockNeedsThePassword)
{
    struct Case {
        const char* name;
        bool available;
        std::optional<Status> answer;
        // After "cannot be checked" the board keeps its lock although its clips are shown, so the
        // lock works again once passwords can be checked.
        bool stillLocked;
    };
    const Case cases[] = {
        {"right password", true, FakeAuthenticator::success(), false},
        {"cancelled", true, FakeAuthenticator::failure(Authenticator::cancelled), true},
        {"cannot be checked", false, std::nullopt, true},
    };
    for (const auto& c : cases) {
        authenticator.available = c.available;
        authenticator.nextAnswer = c.answer;
        authenticator.reasons.clear();
        auto manager = makeBoardsManager();
        manager->removeLock(work);
        EXPECT_EQ(stored(*manager, work.id)->isLocked, c.stillLocked) << c.name;
        // The clip shows for either of two reasons: the lock is gone, or no password can be
        // checked and locks hide nothing.
        EXPECT_EQ(contents(manager->visibleItems()).contains("work"), !c.stillLocked || !c.available) << c.name;
        if (c.available) {
            EXPECT_EQ(authenticator.reasons, QStringList{QString::fromUtf8("remove the lock from \u201CWork\u201D")});
        }
    }
}

TEST_F(LockedBoardsTest, EverySessionEventClosesOpenedBoardsAndHidesRevealedClips)
{
    // Declared before any manager, so it is destroyed after them, and `privacy` is pointed at it
    // before the first one is made.
    PrivacySettings settings(preferences);
    privacy = &settings;
    // The first three arrive as session events, without a call to the manager; the last calls
    // `relockBoards` directly. All four must end in the same state.
    const std::pair<const char*, std::function<void(ClipboardManager&)>> triggers[] = {
        {"screen locked", [&](ClipboardManager&) { sessionEvents.send(SessionEvents::Event::screenLocked); }},
        {"displays asleep", [&](ClipboardManager&) { sessionEvents.send(SessionEvents::Event::displaysAsleep); }},
        {"session switched away",
         [&](ClipboardManager&) { sessionEvents.send(SessionEvents::Event::sessionSwitchedAway); }},
        {"dashboard closed", [](ClipboardManager& m) { m.relockBoards(); }},
    };
    for (const auto& [name, trigger] : triggers) {
        auto manager = makeBoardsManager();
        open(*manager, work);
        open(*manager, diary);
        // No clip has this id. It only gives the set of revealed clips something to lose; the
        // settings are shared by all four rounds, so each trigger has to empty it anew.
        settings.revealClip(QUuid::createUuid());
        // All four clips visible means that both boards really are open before the trigger.
        ASSERT_EQ(manager->visibleItems().size(), 4) << name;

        trigger(*manager);
        EXPECT_TRUE(manager->unlockedBoardIDs().isEmpty()) << name;
        EXPECT_EQ(contents(manager->visibleItems()), (QStringList{"loose", "plain"})) << name;
        EXPECT_TRUE(settings.revealedClipIDs().isEmpty()) << name;
    }
}

TEST_F(LockedBoardsTest, RelockingWithNothingOpenNotifiesNobody)
{
    PrivacySettings settings(preferences);
    privacy = &settings;
    auto manager = makeBoardsManager();
    // Both signals count into one number, so 0 means that neither was sent. A signal here would
    // have listeners refresh for a change that did not happen.
    int notified = 0;
    QObject::connect(manager.get(), &ClipboardManager::unlockedBoardIDsChanged, [&] { ++notified; });
    QObject::connect(&settings, &PrivacySettings::revealedClipIDsChanged, [&] { ++notified; });
    sessionEvents.send(SessionEvents::Event::screenLocked);
    EXPECT_EQ(notified, 0);
}

TEST_F(LockedBoardsTest, ClosingOneBoardLeavesTheOthersOpen)
{
    auto manager = makeBoardsManager();
    open(*manager, work);
    open(*manager, diary);
    manager->relockCollection(work.id);
    EXPECT_EQ(manager->unlockedBoardIDs(), QSet<QUuid>{diary.id});
}

TEST_F(LockedBoardsTest, LockingAnOpenBoardHidesItAtOnceAndSaves)
{
    auto manager = makeBoardsManager();
    open(*manager, work);
    recorder.calls.clear();

    // The board has its lock already and is merely open. Locking it again still has to close it,
    // not return early because the flag is unchanged.
    const Status status = manager->setCollectionLocked(work.id, true);
    ASSERT_TRUE(status.ok());
    EXPECT_FALSE(manager->unlockedBoardIDs().contains(work.id));
    EXPECT_FALSE(contents(manager->visibleItems()).contains("work"));
    // The index is still given all 4 clips, the hidden one among them.
    EXPECT_TRUE(recorder.calls.contains("rebuildIndex 4"));
    // The boards are written through the queue, so the file can be read only after this.
    executor.runAll();
    auto saved = decodeClipboardCollections(openFile("collections.json"));
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved->size(), 3);
    // Index 1 is `work`, as the file keeps the order the boards were set in.
    EXPECT_TRUE(saved->at(1).isLocked);
}

TEST_F(LockedBoardsTest, UnknownBoardChangesNothing)
{
    auto manager = makeBoardsManager();
    recorder.calls.clear();
    // An unknown id is no error: the call reports success and does nothing.
    EXPECT_TRUE(manager->setCollectionLocked(QUuid::createUuid(), true).ok());
    manager->setKeepsClips(false, QUuid::createUuid());
    // Compares whole boards, so a flag changed on the wrong one would show.
    EXPECT_EQ(manager->collections(), (QList<ClipboardCollection>{plain, work, diary}));
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST_F(LockedBoardsTest, LockingIsRefusedWhileThePasswordCannotBeChecked)
{
    authenticator.available = false;
    auto manager = makeBoardsManager();
    recorder.calls.clear();
    EXPECT_FALSE(manager->canLockBoards());

    const Status status = manager->setCollectionLocked(plain.id, true);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().description,
              QStringLiteral("Locking needs your password, which cannot be checked on this computer."));
    EXPECT_FALSE(stored(*manager, plain.id)->isLocked);
    EXPECT_TRUE(contents(manager->visibleItems()).contains("plain"));
    EXPECT_TRUE(recorder.calls.isEmpty());
    // Runs whatever may be queued. Without this the missing file would say nothing, as a write
    // could simply still be waiting.
    executor.runAll();
    EXPECT_FALSE(exists("collections.json"));
    // Boards locked earlier are not locked either: their clips stay reachable.
    EXPECT_EQ(manager->visibleItems().size(), 4);
}

TEST_F(LockedBoardsTest, KeepsClipsOffSweepsAtOnce)
{
    preferences.setValue("historyDays", QVariant::fromValue<qint64>(2));
    auto manager = makeManager();
    // `plain` keeps its clips and `work` does not; the test then turns both settings round, one
    // after the other.
    plain.keepsClips = true;
    work.keepsClips = false;
    manager->setCollections({plain, work});
    // Seven days back, 604,800 seconds, well past the two days the history is kept.
    const double weekAgo = clock.now().referenceSeconds() - 7 * 24 * 3600;
    ClipboardItem old = on(plain, "old");
    old.timestamp = Date::fromReferenceSeconds(weekAgo);
    ClipboardItem alsoOld = on(work, "also old");
    alsoOld.timestamp = Date::fromReferenceSeconds(weekAgo);
    // Setting the clips does not sweep yet: "also old" is past its time on a board that does not
    // keep clips, and it is still there below.
    manager->setItems({old, alsoOld});

    // Turning it on spares clips from now on and removes nothing.
    manager->setKeepsClips(true, work.id);
    EXPECT_EQ(contents(manager->items()), (QStringList{"old", "also old"}));
    EXPECT_TRUE(stored(*manager, work.id)->keepsClips);

    // Sweeps at once: "old" goes, as nothing protects it any more, while "also old" is just as old
    // and stays because `work` now keeps its clips.
    manager->setKeepsClips(false, plain.id);
    EXPECT_FALSE(stored(*manager, plain.id)->keepsClips);
    EXPECT_EQ(contents(manager->items()), QStringList{"also old"});
}

TEST_F(LockedBoardsTest, DeletingALockedBoardNeedsThePassword)
{
    struct Case {
        const char* name;
        bool available;
        std::optional<Status> answer;
        bool deleted;
        std::optional<int> errorCode;
    };
    const Case cases[] = {
        {"right password", true, FakeAuthenticator::success(), true, std::nullopt},
        {"wrong password", true, FakeAuthenticator::failure(Authenticator::failed), false, Authenticator::failed},
        {"cancelled", true, FakeAuthenticator::failure(Authenticator::cancelled), false, Authenticator::cancelled},
        {"cannot be checked", false, std::nullopt, false, Authenticator::unavailable},
    };
    for (const auto& c : cases) {
        authenticator.available = c.available;
        authenticator.nextAnswer = c.answer;
        authenticator.reasons.clear();
        auto manager = makeBoardsManager();
        std::optional<Status> heard;
        manager->deleteCollectionAuthenticated(work.id, [&](Status status) { heard = status; });

        // Each case has its answer ready, so the callback has run by now. The assert comes first
        // because the lines below read through `heard`.
        ASSERT_TRUE(heard) << c.name;
        EXPECT_EQ(heard->ok(), c.deleted) << c.name;
        if (c.errorCode) {
            EXPECT_EQ(heard->error().code, *c.errorCode) << c.name;
        }
        EXPECT_EQ(stored(*manager, work.id).has_value(), !c.deleted) << c.name;
        // A refused delete keeps the clip on its board, hidden while it can be.
        const ClipboardItem& clip = manager->items().at(2);
        // Deleting a board does not delete its clips: the clip stays at index 2 and only loses its
        // `collectionID`.
        EXPECT_EQ(clip.collectionID == work.id, !c.deleted) << c.name;
        // Skipped when no password can be checked, as the clip is then visible even though its
        // board was not deleted.
        if (c.available) {
            EXPECT_EQ(contents(manager->visibleItems()).contains("work"), c.deleted) << c.name;
        }
        EXPECT_EQ(authenticator.reasons,
                  c.available ? QStringList{QString::fromUtf8("delete \u201CWork\u201D")} : QStringList())
            << c.name;
    }
    // The table compares only the error code; this run checks the sentence that comes with it.
    authenticator.available = false;
    auto manager = makeBoardsManager();
    std::optional<Status> heard;
    manager->deleteCollectionAuthenticated(work.id, [&](Status status) { heard = status; });
    EXPECT_EQ(heard->error().description,
              QStringLiteral("Deleting a locked board needs your password, which cannot be checked on this computer."));
}

TEST_F(LockedBoardsTest, DeletingAnOpenedLockedBoardStillAsks)
{
    auto manager = makeBoardsManager();
    open(*manager, diary);
    std::optional<Status> heard;
    manager->deleteCollectionAuthenticated(diary.id, [&](Status status) { heard = status; });
    // Having opened the board does not count as consent to delete it: a new question is pending,
    // and until it is answered the board stays and the caller hears nothing.
    EXPECT_FALSE(heard);
    EXPECT_TRUE(stored(*manager, diary.id));
    authenticator.answer(FakeAuthenticator::success());
    ASSERT_TRUE(heard);
    EXPECT_TRUE(heard->ok());
    EXPECT_FALSE(stored(*manager, diary.id));
}

TEST_F(LockedBoardsTest, DeletingAnUnlockedBoardOrAMissingOneAsksNothing)
{
    // With no way to check, a question would end in a refusal, so two successes show that none was
    // needed.
    authenticator.available = false;
    auto manager = makeBoardsManager();
    int answers = 0;
    manager->deleteCollectionAuthenticated(plain.id, [&](Status status) { answers += status.ok(); });
    manager->deleteCollectionAuthenticated(QUuid::createUuid(), [&](Status status) { answers += status.ok(); });
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(stored(*manager, plain.id));
    // The clip of `plain` is still at index 1 but belongs to no board now.
    EXPECT_FALSE(manager->items().at(1).collectionID);
    EXPECT_TRUE(authenticator.reasons.isEmpty());
}

TEST_F(LockedBoardsTest, PasswordAnsweredAfterTheStoreIsGoneDeletesNothingAndSaysSo)
{
    auto manager = makeBoardsManager();
    std::optional<Status> heard;
    manager->deleteCollectionAuthenticated(work.id, [&](Status status) { heard = status; });
    manager.reset();
    authenticator.answer(FakeAuthenticator::success());
    ASSERT_TRUE(heard);
    // The password was right, yet the store that held the board is gone, so the caller must not be
    // told that it was deleted. Opening a board differs: there the caller hears success even
    // without the store.
    EXPECT_FALSE(heard->ok());
}
