/*
 * Runs the cloud backup flows against a temporary folder that plays the synced folder, and checks
 * status texts, stored keys, files and merged clips. A test scripts the password answers, calls a
 * flow on the CloudBackup that Computer::start() returns, then calls settle() to run the queued
 * work and its hand-back. Answers must be queued before the flow starts, because a prompt with
 * none left counts as cancelled. Several Computer objects over the same folder play machines
 * sharing one backup. A further start() or startHistory() destroys the controller, so a reference
 * taken earlier must not be used after it.
 */
#include "backup/CloudBackup.h"

#include "backup/CloudBackupTestSupport.h"

#include <gtest/gtest.h>

namespace pindra::test {
namespace {

class CloudBackupTest : public ::testing::Test {
public:
    QTemporaryDir cloud;
    // Must stay below cloud: its initializer reads that path, and reverse destruction then keeps
    // the folder alive until the computer is gone.
    Computer computer{cloud.path()};

    // An empty name yields the backup folder itself with a trailing slash, which the link test has
    // to chop off.
    QString backupFile(const QString& name) const { return QDir(cloud.path()).filePath("Pindra Backup/" + name); }

    // A backup made by this computer, with its clips.
    void makeBackup(const QStringList& clips)
    {
        computer.addClips(clips, 1000);
        CloudBackup& backup = computer.start();
        computer.prompts.passwords = {kPassword};
        backup.enable();
        computer.settle();
        // A failed ASSERT here returns from this helper only, so the calling test still runs on.
        ASSERT_TRUE(backup.isEnabled());
    }
};

TEST_F(CloudBackupTest, TurningOnWithoutABackupChoosesAPasswordAndBacksUp)
{
    computer.addClips({"one", "two"}, 1000);
    CloudBackup& backup = computer.start();
    computer.prompts.passwords = {kPassword};
    backup.enable();
    // The worker runs nothing until settle(), so the flow can be observed while its work is still
    // queued.
    EXPECT_TRUE(backup.isWorking());
    computer.settle();

    ASSERT_EQ(computer.prompts.asked.size(), 1);
    EXPECT_EQ(computer.prompts.asked[0].title, "Choose a backup password");
    EXPECT_TRUE(computer.prompts.asked[0].confirm);
    // Repeated texts are recorded once, so this pins the order of the distinct steps and shows
    // that no other text came between them.
    EXPECT_EQ(computer.statuses, QStringList({"Starting backup…", "Backing up…", "Backed up 2 clips."}));
    EXPECT_TRUE(backup.isEnabled());
    EXPECT_FALSE(backup.isWorking());
    EXPECT_EQ(computer.preferences.boolean("cloudBackup.enabled"), true);
    // The test doesn't advance the clock, so the date can be compared exactly.
    EXPECT_EQ(backup.lastBackup(), computer.clock.now());
    EXPECT_TRUE(computer.preferences.value("cloudBackup.lastBackup").canConvert<QDateTime>());
    ASSERT_TRUE(computer.storedKey());
    EXPECT_EQ(computer.storedKey()->size(), 32);
    EXPECT_TRUE(backup.hasBackup());
    EXPECT_TRUE(QFileInfo::exists(backupFile("data.pindra")));
}

TEST_F(CloudBackupTest, EveryFlowsTextWhenNothingCanBeDone)
{
    // This path lies inside the temporary folder but is never created, so the flows meet a
    // configured folder that doesn't exist.
    Computer noFolder(cloud.filePath("missing"));
    CloudBackup& backup = noFolder.start();
    backup.enable();
    EXPECT_EQ(backup.status(), "Turn on the backup folder first: PINDRA_CLOUD_DIR names a folder that doesn't exist.");
    backup.restore();
    EXPECT_EQ(backup.status(), "Turn on the backup folder first: PINDRA_CLOUD_DIR names a folder that doesn't exist.");
    // The folder is checked before the password prompt, so the user isn't asked for something that
    // can't be used.
    EXPECT_TRUE(noFolder.prompts.asked.isEmpty());

    // This computer's folder exists but is empty, which gives a different reason for refusing the
    // restore.
    CloudBackup& here = computer.start();
    here.restore();
    EXPECT_EQ(here.status(), "There's no Pindra backup in your backup folder yet.");

    // A cancelled prompt changes nothing, not even the text.
    here.enable();
    EXPECT_EQ(here.status(), "There's no Pindra backup in your backup folder yet.");
    EXPECT_FALSE(here.isWorking());
    // Neither a working state nor a half-made backup may remain after the cancelled prompt.
    EXPECT_FALSE(QFileInfo::exists(backupFile("info.json")));
}

TEST_F(CloudBackupTest, TurningOnOverABackupChecksThePassword)
{
    makeBackup({"one"});
    Computer other(cloud.path());
    CloudBackup& backup = other.start();
    other.prompts.passwords = {QStringLiteral("not the password")};
    backup.enable();
    // Read before settle(): the password is checked by work that hasn't run yet.
    EXPECT_EQ(backup.status(), "Checking password…");
    other.settle();

    ASSERT_EQ(other.prompts.asked.size(), 1);
    EXPECT_EQ(other.prompts.asked[0].title, "Enter your Pindra backup password");
    // An existing password is entered once; the confirmation is asked for only when a new one is
    // chosen, as in the first test.
    EXPECT_FALSE(other.prompts.asked[0].confirm);
    EXPECT_EQ(backup.status(), "That password doesn't open this backup.");
    EXPECT_FALSE(backup.isEnabled());
    // A key derived from a wrong password must not reach the keyring, or later backups would be
    // sealed with a key that doesn't match this backup.
    EXPECT_FALSE(other.storedKey());
    EXPECT_TRUE(other.clipTexts().isEmpty());
}

TEST_F(CloudBackupTest, DataTheRightPasswordCannotOpenIsReportedAsDamaged)
{
    makeBackup({"one"});
    const std::optional<QByteArray> key = computer.storedKey();
    ASSERT_TRUE(key);
    // Sealed with the backup's real key, this picture is something the right password can open
    // even when data.pindra is of no use.
    ASSERT_TRUE(writeBytes(backupFile("Media/" + imageName()), *BackupFiles::sealBackupData("picture", *key)));
    // The first entry is sealed with a foreign key, so neither password opens it. The second opens
    // with the right key, but its content can't be read as a payload. Two damages with two
    // passwords each make four passes, and the wrong password must be reported as such in both
    // cases.
    const QList<std::pair<const char*, QByteArray>> damages = {
        {"swapped for another backup's data", *BackupFiles::sealBackupData("{}", QByteArray(32, 'k'))},
        {"sealed but no payload", *BackupFiles::sealBackupData("not a payload", *key)},
    };
    for (const auto& [name, data] : damages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeBytes(backupFile("data.pindra"), data));
        for (const auto& [password, status] :
             {std::pair{kPassword, QStringLiteral("The backup in the backup folder is damaged or incomplete.")},
              std::pair{QStringLiteral("not the password"),
                        QStringLiteral("That password doesn't open this backup.")}}) {
            // A new computer for each pass keeps keys, clips and status of the previous one out of
            // the result.
            Computer other(cloud.path());
            CloudBackup& backup = other.start();
            other.prompts.passwords = {password};
            backup.restore();
            other.settle();
            EXPECT_EQ(backup.status(), status);
            EXPECT_TRUE(other.clipTexts().isEmpty());
        }
    }
}

TEST_F(CloudBackupTest, TwoComputersShareOneBackupAndNeitherLosesClips)
{
    makeBackup({"from A 1", "from A 2"});

    // B has clips of its own and turns backups on over A's backup.
    Computer b(cloud.path());
    b.addClips({"from B"}, 5000);
    CloudBackup& backupB = b.start();
    b.prompts.passwords = {kPassword};
    backupB.enable();
    b.settle();

    EXPECT_TRUE(backupB.isEnabled());
    // Turning on over an existing backup merges its clips into the history first. Without that,
    // B's upload would replace A's two clips with its own single one.
    EXPECT_EQ(b.clipTexts(), QStringList({"from A 1", "from A 2", "from B"}));
    // The count is taken after the merge: 2 clips from A and 1 from B make 3.
    EXPECT_EQ(b.statuses, QStringList({"Checking password…", "Backing up…", "Backed up 3 clips."}));

    // The backup now holds both computers' clips: a third one restores all.
    Computer c(cloud.path());
    CloudBackup& backupC = c.start();
    c.prompts.passwords = {kPassword};
    backupC.restore();
    c.settle();
    EXPECT_EQ(c.clipTexts(), QStringList({"from A 1", "from A 2", "from B"}));
    EXPECT_EQ(backupC.status(), "Restored 3 clips from the backup folder.");
}

TEST_F(CloudBackupTest, RestoreMergesTurnsOnAndReportsWhatItAdded)
{
    makeBackup({"one", "two"});
    Computer fresh(cloud.path());
    CloudBackup& backup = fresh.start();
    // The second answer is there for the second restore below, which would count as cancelled if
    // it asked and found none.
    fresh.prompts.passwords = {kPassword, kPassword};
    backup.restore();
    EXPECT_EQ(backup.status(), "Downloading backup…");
    fresh.settle();

    EXPECT_EQ(fresh.prompts.asked[0].title, "Restore from the backup folder");
    EXPECT_EQ(backup.status(), "Restored 2 clips from the backup folder.");
    EXPECT_TRUE(backup.isEnabled());
    // The key depends on password and salt, so equal keys show that the restore used the backup's
    // salt instead of making a new one.
    EXPECT_EQ(fresh.storedKey(), computer.storedKey());
    EXPECT_FALSE(backup.lastBackup()); // a restore is no backup

    // The same backup again: both clips are already present, so the merge adds nothing and a
    // different text is shown.
    backup.restore();
    fresh.settle();
    EXPECT_EQ(backup.status(), "Restored. Everything in the backup was already on this computer.");
}

TEST_F(CloudBackupTest, RestoringTheFixtureOfTheIndependentImplementation)
{
    const QString folder = QDir(cloud.path()).filePath("Pindra Backup");
    QDir().mkpath(folder + "/Media");
    for (const QString& name : {QStringLiteral("info.json"), QStringLiteral("data.pindra"),
                                QStringLiteral("Media/0B1C2D3E-4F50-4162-8374-859607A8B9CA.png")})
        ASSERT_TRUE(QFile::copy(fixturePath(name), QDir(folder).filePath(name)));
    // The fixture was sealed with a key from the full derivation; the quick one would give another
    // key. It has to be set before start(), which copies it into the dependencies.
    computer.deriveKey = &BackupFiles::deriveBackupKey;
    CloudBackup& backup = computer.start();
    computer.prompts.passwords = {kFixturePassword};
    backup.restore();
    computer.settle();

    EXPECT_EQ(backup.status(), "Restored 1 clips from the backup folder.");
    EXPECT_EQ(computer.clipTexts(), QStringList({"Copied on the other computer"}));
    // Settings travel with the backup too: the history limit and the excluded apps come from the
    // fixture.
    EXPECT_EQ(computer.history->historyLimit(), 250);
    EXPECT_TRUE(computer.history->excludedBundleIDs().contains("org.keepassxc.KeePassXC"));
    // The picture must arrive unsealed, under its own name, in this computer's media folder.
    EXPECT_EQ(readBytes(QDir(computer.history->mediaURL()).filePath("0B1C2D3E-4F50-4162-8374-859607A8B9CA.png")),
              QByteArray("\x89PNG fixture image"));
    EXPECT_EQ(computer.storedKey(), fixtureKey());
}

TEST_F(CloudBackupTest, TurningOnWaitsForADataFileThatIsOnlyAPlaceholder)
{
    makeBackup({"one"});
    // The file is moved, not deleted, so that the second half of the test can let it arrive.
    QFile::rename(backupFile("data.pindra"), backupFile("moved-away"));
    // The placeholder's name is the real name with a leading dot and an .icloud suffix.
    ASSERT_TRUE(writeBytes(backupFile(".data.pindra.icloud"), "placeholder"));

    Computer other(cloud.path());
    CloudBackup& backup = other.start();
    // Not downloaded within the wait.
    other.prompts.passwords = {kPassword};
    backup.enable();
    other.settle();
    EXPECT_EQ(backup.status(), "The backup folder hasn't downloaded the backup yet. Open Files → the backup folder → "
                               "Pindra Backup, choose Download Now, then try again.");
    EXPECT_FALSE(backup.isEnabled());

    // Downloaded while waiting: accepted.
    other.whileWaiting = [this] {
        QFile::rename(backupFile("moved-away"), backupFile("data.pindra"));
        QFile::remove(backupFile(".data.pindra.icloud"));
    };
    // The first attempt used up its answer, so the retry needs one of its own.
    other.prompts.passwords = {kPassword};
    backup.enable();
    other.settle();
    EXPECT_TRUE(backup.isEnabled());
    EXPECT_EQ(other.clipTexts(), QStringList({"one"}));
}

TEST_F(CloudBackupTest, BackUpNowRunsOnceAtATimeAndCountsOnlyClipsOutsideTheTrash)
{
    makeBackup({"one"});
    CloudBackup& backup = *computer.backup;
    QList<ClipboardItem> items = computer.history->items();
    items[0].isDeleted = true;
    // items is a changed copy; the deletion mark counts only once the list is set back.
    computer.history->setItems(items);

    backup.backUpNow();
    backup.backUpNow();
    // The second call came while the first was still at work and must not queue another job.
    EXPECT_EQ(computer.worker.pendingCount(), 1);
    // Moving the clock while the job waits shows that the date is taken when the work runs, not
    // when it was requested, and isn't left over from makeBackup().
    computer.clock.advance(60);
    computer.settle();
    EXPECT_EQ(backup.status(), "Backed up 0 clips.");
    EXPECT_EQ(backup.lastBackup(), computer.clock.now());
}

TEST_F(CloudBackupTest, AMissingKeyTurnsBackupsOffAndALockedKeyringDoesNot)
{
    makeBackup({"one"});
    CloudBackup& backup = *computer.backup;

    computer.secrets.failReads = true;
    backup.backUpNow();
    // No settle() is needed, since the key is read before any work is queued.
    EXPECT_EQ(backup.status(), "Backup failed: The keyring is locked.");
    // A failed read doesn't prove the key is gone, so the switch stays on and a later attempt can
    // succeed.
    EXPECT_TRUE(backup.isEnabled());

    computer.secrets.failReads = false;
    backup.deleteBackupKey(); // as the erase of all data does
    backup.backUpNow();
    EXPECT_EQ(backup.status(), "Backups were turned off because the backup key is missing. Turn them on again.");
    EXPECT_FALSE(backup.isEnabled());
    EXPECT_EQ(computer.preferences.boolean("cloudBackup.enabled"), false);
}

TEST_F(CloudBackupTest, AHistoryThatCouldNotBeOpenedIsNotBackedUpOverTheBackup)
{
    makeBackup({"one", "two"});
    const QByteArray before = readBytes(backupFile("data.pindra"));

    // Restarted while the keyring cannot be read: the history stays sealed.
    const QByteArray historyKey = *computer.secureStore.encryptionKey();
    computer.secureStore.resetKey();
    computer.secrets.put(SecureStore::kService, SecureStore::kAccount, historyKey);
    computer.secrets.failReads = true;
    computer.startHistory();
    ASSERT_TRUE(computer.history->isKeyUnavailable());
    // Reads work again from here on, so the backup's own key is available and the failure below
    // comes from the sealed history alone.
    computer.secrets.failReads = false;
    CloudBackup& backup = computer.start();

    backup.backUpNow();
    computer.settle();
    EXPECT_EQ(backup.status(), "Backup failed: Pindra could not access its encryption key in the keyring.");
    // The two stored clips would be lost if the unopened history were uploaded as an empty one.
    EXPECT_EQ(readBytes(backupFile("data.pindra")), before);
}

TEST_F(CloudBackupTest, EveryStepOfTheKeyIsCheckedBeforeAnythingIsSealed)
{
    const Error broken{"com.pindra.test", 9, "The generator is broken."};
    struct Case {
        const char* name;
        bool failSalt;
        bool failDerivation;
        bool failKeyring;
    };
    for (const Case& c : {Case{"salt", true, false, false}, Case{"derivation", false, true, false},
                          Case{"keyring write", false, false, true}}) {
        // A folder for each case, so that files from one can't satisfy or spoil the file checks of
        // the next.
        QTemporaryDir otherCloud;
        Computer fresh(otherCloud.path());
        fresh.addClips({"one"}, 1000);
        if (c.failSalt)
            fresh.makeSalt = [&] { return Result<QByteArray>(broken); };
        if (c.failDerivation)
            fresh.deriveKey = [&](const QString&, const QByteArray&) { return Result<QByteArray>(broken); };
        // Both hooks and this switch are set before start(), which copies the hooks.
        fresh.secrets.failStores = c.failKeyring;
        CloudBackup& backup = fresh.start();
        fresh.prompts.passwords = {kPassword};
        backup.enable();
        fresh.settle();

        const QString expected = c.failKeyring ? "Backup failed: Storing the secret failed."
                                               : "Backup failed: The generator is broken.";
        EXPECT_EQ(backup.status(), expected) << c.name;
        EXPECT_FALSE(backup.isEnabled()) << c.name;
        EXPECT_FALSE(fresh.storedKey()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(otherCloud.filePath("Pindra Backup/data.pindra"))) << c.name;
        // The keyring case makes no promise about info.json, only that data.pindra is absent.
        if (!c.failKeyring) {
            EXPECT_FALSE(QFileInfo::exists(otherCloud.filePath("Pindra Backup/info.json"))) << c.name;
        }
    }

    // A restore whose derivation fails merges nothing.
    makeBackup({"one"});
    Computer other(cloud.path());
    other.deriveKey = [&](const QString&, const QByteArray&) { return Result<QByteArray>(broken); };
    CloudBackup& backup = other.start();
    other.prompts.passwords = {kPassword};
    backup.restore();
    other.settle();
    EXPECT_EQ(backup.status(), "Backup failed: The generator is broken.");
    EXPECT_TRUE(other.clipTexts().isEmpty());
}

TEST_F(CloudBackupTest, TurningOffKeepsTheBackupAndDeletingAsksFirst)
{
    makeBackup({"one"});
    CloudBackup& backup = *computer.backup;
    backup.disable();
    EXPECT_EQ(backup.status(), "Backups are off. The last backup stays in the backup folder until you delete it.");
    EXPECT_FALSE(backup.isEnabled());
    // Turning off removes the key from this computer, while the sealed files stay and can be
    // opened again with the password.
    EXPECT_FALSE(computer.storedKey());
    EXPECT_TRUE(backup.hasBackup());

    computer.prompts.confirmDeletion = false;
    backup.deleteBackup();
    EXPECT_TRUE(backup.hasBackup());

    computer.prompts.confirmDeletion = true;
    backup.deleteBackup();
    EXPECT_EQ(backup.status(), "Backup deleted from the backup folder.");
    EXPECT_FALSE(backup.hasBackup());
    // The folder itself is gone, not just the files in it.
    EXPECT_FALSE(QFileInfo::exists(backupFile("")));
}

TEST_F(CloudBackupTest, DeletingRefusesABackupFolderThatIsALink)
{
    QTemporaryDir elsewhere;
    // With info.json behind the link, hasBackup() is true, so the deletion isn't refused merely
    // for want of a backup.
    ASSERT_TRUE(writeBytes(elsewhere.filePath("info.json"), "{}"));
    ASSERT_TRUE(writeBytes(elsewhere.filePath("thesis.odt"), "years of work"));
    // The trailing slash is cut off because the link is to be created under the folder's own name.
    ASSERT_TRUE(QFile::link(elsewhere.path(), backupFile("").chopped(1)));
    CloudBackup& backup = computer.start();
    computer.preferences.setValue("cloudBackup.enabled", true);
    ASSERT_TRUE(backup.hasBackup());

    backup.deleteBackup();
    // Only the start is compared, as the rest gives the reason for the failure.
    EXPECT_TRUE(backup.status()->startsWith("Couldn't delete the backup: "));
    EXPECT_EQ(readBytes(elsewhere.filePath("thesis.odt")), QByteArray("years of work"));
}

TEST_F(CloudBackupTest, ARestartKeepsTheSwitchAndTheDateButNotTheWork)
{
    makeBackup({"one"});
    // Copied now, because start() destroys the controller it comes from.
    const std::optional<Date> last = computer.backup->lastBackup();
    CloudBackup& restarted = computer.start();
    EXPECT_TRUE(restarted.isEnabled());
    ASSERT_TRUE(restarted.lastBackup());
    // The date goes through the preferences as a QDateTime, which holds milliseconds, so a
    // difference below one is accepted.
    EXPECT_NEAR(restarted.lastBackup()->referenceSeconds(), last->referenceSeconds(), 0.001);
    EXPECT_FALSE(restarted.isWorking());
    EXPECT_FALSE(restarted.status());
}

TEST_F(CloudBackupTest, AnEvictedInfoFileStillCountsButABackupNeedsIt)
{
    makeBackup({"one"});
    // Only the placeholder is left, and with no whileWaiting hook the real file never arrives.
    // That is enough to say a backup exists, but not to write to it.
    QFile::rename(backupFile("info.json"), backupFile(".info.json.icloud"));
    CloudBackup& backup = *computer.backup;
    EXPECT_TRUE(backup.hasBackup());
    backup.backUpNow();
    computer.settle();
    EXPECT_EQ(backup.status(), "The backup in the backup folder is damaged or incomplete.");
}

} // namespace
} // namespace pindra::test
