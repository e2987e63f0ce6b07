/*
 * Checks backups from the key up to whole folders. A password and the salt kept in info.json give
 * the backup key, which seals the payload into data.pindra and the media files beside it. Files
 * already sealed for the history are opened with the store's own key before they go over, and are
 * sealed with it again on restore. Backing up needs info.json in place first. Mirroring deletes
 * files, so many tests check what must survive it: entries with foreign names, links and their
 * targets, and the backup itself when the local media cannot be listed.
 */
#include "backup/BackupFiles.h"

#include "backup/BackupTestSupport.h"
#include "core/SecureStore.h"
#include "platform/fake/FakeSecretStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pindra::test {
namespace {

using namespace BackupFiles;

// None stands for success and also for an error that is not a BackupFailure, such as a file error.
// A test that expects the second kind has to check for failure separately.
std::optional<BackupFailure> failureOf(const Status& status)
{
    return status ? std::nullopt : BackupFiles::failureOf(status.error());
}
template <typename T> std::optional<BackupFailure> failureOf(const Result<T>& result)
{
    return result ? std::nullopt : BackupFiles::failureOf(result.error());
}

// MARK: - Key derivation

TEST(BackupKeyTest, DerivationMatchesPublishedVectors)
{
    struct Vector {
        const char* password;
        const char* salt;
        int iterations;
        const char* hex;
    };
    // PBKDF2-HMAC-SHA256 vectors of RFC 7914, section 11.
    const Vector vectors[] = {
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30"
         "bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d"
         "078478f62b397f33c8d"},
    };
    for (const Vector& vector : vectors) {
        // 64 bytes are asked for because the vectors are that long, 128 hex digits each.
        const Result<QByteArray> key = pbkdf2Sha256(vector.password, vector.salt, vector.iterations, 64);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->toHex(), QByteArray(vector.hex)) << vector.password;
    }
}

TEST(BackupKeyTest, BackupKeyIsTheIndependentDerivationOfPasswordAndSalt)
{
    const Result<Info> info = decodeInfo(fixture("info.json"));
    ASSERT_TRUE(info);
    const Result<QByteArray> key = deriveBackupKey(kFixturePassword, info->salt);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, fixtureKey());

    // One changed bit in the salt must give another key, which shows that the salt really enters
    // the derivation.
    QByteArray otherSalt = info->salt;
    otherSalt[0] = char(otherSalt[0] ^ 1);
    EXPECT_NE(*deriveBackupKey(kFixturePassword, otherSalt), *key);
}

// Zero rounds or a length of zero has no meaningful result. An error keeps the caller from sealing
// with an empty or weak key.
TEST(BackupKeyTest, ImpossibleDerivationFailsInsteadOfGivingAKey)
{
    EXPECT_FALSE(pbkdf2Sha256("password", "salt", 0, 32));
    EXPECT_FALSE(pbkdf2Sha256("password", "salt", 1, 0));
}

// Two calls must differ: a repeated salt would give the same key for the same password in
// different backups.
TEST(BackupKeyTest, SaltsAreSixteenFreshBytes)
{
    const Result<QByteArray> first = makeBackupSalt();
    const Result<QByteArray> second = makeBackupSalt();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 16);
    EXPECT_NE(*first, *second);
}

// MARK: - info.json

TEST(BackupInfoTest, ReadsTheFixtureAndWritesWhatItReads)
{
    const Result<Info> info = decodeInfo(fixture("info.json"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 1);
    EXPECT_EQ(info->salt.toHex(), QByteArray("000102030405060708090a0b0c0d0e0f"));
    // Compared byte for byte, so the order of the keys and the spacing are part of what
    // encodeInfo() has to keep.
    EXPECT_EQ(encodeInfo(*info), fixture("info.json"));
}

TEST(BackupInfoTest, BothKeysAreRequired)
{
    // Besides a missing key, a value of the wrong type is refused and not converted: the version
    // as text or the salt as a number. So are a root that is not an object and text that is not
    // JSON.
    for (const char* json :
         {R"({"version":1})", R"({"salt":"AAECAwQFBgcICQoLDA0ODw=="})",
          R"({"version":"1","salt":"AAECAwQFBgcICQoLDA0ODw=="})", R"({"version":1,"salt":7})", "[]", "not json"})
        EXPECT_FALSE(decodeInfo(json)) << json;
}

// MARK: - The envelope

TEST(BackupEnvelopeTest, OpensWhatTheIndependentImplementationSealed)
{
    const Result<QByteArray> plain = openBackupData(fixture("data.pindra"), fixtureKey());
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, fixture("payload.json"));
}

TEST(BackupEnvelopeTest, SealsByteForByteLikeTheIndependentImplementation)
{
    // With the nonce given, sealing has one possible result, so the whole envelope can be
    // compared. Real backups leave the nonce out and get a fresh one, as the next test does.
    const QByteArray nonce = QByteArray::fromHex("c0c1c2c3c4c5c6c7c8c9cacb");
    const Result<QByteArray> sealed = sealBackupData("hello backup", fixtureKey(), nonce);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(*sealed, fixture("sealed-hello.pindra"));
}

TEST(BackupEnvelopeTest, FreshNoncesAndTheLengthOfTheFormat)
{
    const QByteArray key = fixtureKey();
    const Result<QByteArray> first = sealBackupData("twelve bytes", key);
    const Result<QByteArray> second = sealBackupData("twelve bytes", key);
    ASSERT_TRUE(first && second);
    // The text has 12 bytes and the envelope adds 33: 5 for the magic, 12 for the nonce and 16
    // more, 45 in all.
    EXPECT_EQ(first->size(), 12 + 33);
    EXPECT_TRUE(first->startsWith("PNBK1"));
    EXPECT_NE(first->mid(5, 12), second->mid(5, 12));
    EXPECT_EQ(*openBackupData(*second, key), QByteArray("twelve bytes"));
}

TEST(BackupEnvelopeTest, DamageAndWrongKeysAreToldApart)
{
    const QByteArray key = fixtureKey();
    QByteArray otherKey = key;
    otherKey[31] = char(otherKey[31] ^ 0x55);
    QByteArray tampered = fixture("data.pindra");
    // Byte 40 lies past the 5 bytes of magic and 12 of nonce, so the change falls in the sealed
    // part.
    tampered[40] = char(tampered[40] ^ 1);
    struct Case {
        const char* name;
        QByteArray data;
        QByteArray key;
        BackupFailure expected;
    };
    // The start of the data decides. Without the right magic, or with nothing after it, the file
    // is corrupt; once something follows the magic, a failure to open counts as a wrong password.
    // Changed bytes land there too, because decryption fails in the same way for a wrong key and
    // for altered data.
    const Case cases[] = {
        {"only the magic", "PNBK1", key, BackupFailure::corrupt},
        {"empty", "", key, BackupFailure::corrupt},
        {"another magic", "PNDR1" + fixture("data.pindra").mid(5), key, BackupFailure::corrupt},
        {"magic and ten bytes", "PNBK1" + QByteArray(10, 'x'), key, BackupFailure::wrongPassword},
        {"another password", fixture("data.pindra"), otherKey, BackupFailure::wrongPassword},
        {"changed ciphertext", tampered, key, BackupFailure::wrongPassword},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(openBackupData(c.data, c.key)), c.expected) << c.name;
}

// The two backup failures have texts of their own. Another error keeps its message, with "Backup
// failed: " put in front.
TEST(BackupEnvelopeTest, ErrorTexts)
{
    EXPECT_EQ(backupErrorMessage(failure(BackupFailure::wrongPassword)), "That password doesn't open this backup.");
    EXPECT_EQ(backupErrorMessage(failure(BackupFailure::corrupt)),
              "The backup in the backup folder is damaged or incomplete.");
    EXPECT_EQ(backupErrorMessage(Error{"com.pindra.file", 28, "No space left on device"}),
              "Backup failed: No space left on device");
}

// MARK: - Names read from the synced folder

TEST(BackupNamesTest, OnlyTheStoresOwnMediaNamesAreTaken)
{
    const QString id = QStringLiteral("0B1C2D3E-4F50-4162-8374-859607A8B9CA");
    struct Case {
        QString entry;
        std::optional<QString> name;
    };
    // A placeholder is the name with a dot before it and ".icloud" after it. Taking those off
    // "....icloud" leaves "..", the parent folder, and "...icloud" leaves ".", so the name has to
    // be checked after the unwrapping. The last entry ends in a line break, which a pattern ending
    // in a plain "$" would let through.
    const Case cases[] = {
        {id + ".png", id + ".png"},
        {"." + id + ".png.icloud", id + ".png"},
        {"meta_" + id + ".png", "meta_" + id + ".png"},
        {"icon_" + id + ".png", "icon_" + id + ".png"},
        {".flavors_" + id + ".bin.icloud", "flavors_" + id + ".bin"},
        {"....icloud", std::nullopt},
        {".icloud", std::nullopt},
        {"...icloud", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"../" + id + ".png", std::nullopt},
        {"." + id + ".png", std::nullopt},
        {".../" + id + ".png.icloud", std::nullopt},
        {"notes.txt", std::nullopt},
        {".info.json.icloud", std::nullopt},
        {id + ".png/", std::nullopt},
        {id + ".png\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mediaNameOf(c.entry), c.name) << c.entry.toStdString();
}

// MARK: - Waiting for a synced file

TEST(CloudWaitTest, WaitsForAPlaceholderToTurnIntoTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("data.pindra");
    // With neither the file nor its placeholder there is nothing to wait for, so the answer is
    // corrupt at once.
    EXPECT_EQ(failureOf(waitForCloudDownload(file)), BackupFailure::corrupt);

    ASSERT_TRUE(writeBytes(dir.filePath(".data.pindra.icloud"), "placeholder"));
    int sleeps = 0;
    // The first value limits the number of waits. Five waits without the file end in
    // notDownloaded, which the user can act on differently from damage.
    EXPECT_EQ(failureOf(waitForCloudDownload(file, {5, [&] { ++sleeps; }})), BackupFailure::notDownloaded);
    EXPECT_EQ(sleeps, 5);

    sleeps = 0;
    // The file turns up during the third wait, so the loop must look again after each one and stop
    // there instead of using up its 120. The placeholder is still present then and must not
    // matter.
    const Status arrived = waitForCloudDownload(file, {120, [&] {
                                                           if (++sleeps == 3)
                                                               writeBytes(file, "PNBK1...");
                                                       }});
    EXPECT_TRUE(arrived);
    EXPECT_EQ(sleeps, 3);
}

// MARK: - Writing and restoring

class BackupFolderTest : public ::testing::Test {
public:
    QTemporaryDir dir;
    FakeSecretStore secrets;
    // Works on the secret store above, which must be declared first so that it is built earlier
    // and destroyed later.
    SecureStore secureStore{secrets};
    QByteArray key = fixtureKey();

    QString media() const { return dir.filePath("store/Media"); }
    QString folder() const { return dir.filePath("cloud/Pindra Backup"); }
    // Without a name this gives the media folder with a slash at the end.
    QString backupMedia(const QString& name = {}) const { return QDir(folder()).filePath("Media/" + name); }

    // The info file is written here because a backup is refused without it.
    void SetUp() override
    {
        QDir().mkpath(media());
        ASSERT_TRUE(writeBackupInfo(1, *makeBackupSalt(), folder()));
        QDir().mkpath(backupMedia());
    }

    // The history key is passed as a function, so writeBackup() fetches it itself when it has a
    // sealed file to open.
    Status backUp(const QByteArray& payload = "{}")
    {
        return writeBackup(payload, media(), folder(), key, [this] { return secureStore.encryptionKey(); });
    }

    // A failure comes back as a text that none of the tests store, so a comparison fails with a
    // readable message instead of reading an empty result.
    QByteArray openedBackupFile(const QString& name)
    {
        const Result<QByteArray> opened = openBackupData(readBytes(backupMedia(name)), key);
        return opened ? *opened : QByteArray("<does not open>");
    }
};

TEST_F(BackupFolderTest, WritesTheSealedPayloadAndMirrorsTheMediaByName)
{
    const QString image = imageName();
    ASSERT_TRUE(writeBytes(QDir(media()).filePath(image), "png bytes"));
    ASSERT_TRUE(backUp("{\"payload\":1}"));
    EXPECT_EQ(*openBackupData(readBytes(QDir(folder()).filePath("data.pindra")), key), QByteArray("{\"payload\":1}"));
    EXPECT_EQ(openedBackupFile(image), QByteArray("png bytes"));

    // Already in the backup: not written again, even when changed locally.
    const QByteArray firstCopy = readBytes(backupMedia(image));
    ASSERT_TRUE(writeBytes(QDir(media()).filePath(image), "changed"));
    ASSERT_TRUE(backUp());
    // The sealed bytes are compared, not the contents. Sealing again would take a fresh nonce and
    // change them even for the same picture, so equality shows that the file was left alone.
    EXPECT_EQ(readBytes(backupMedia(image)), firstCopy);

    // Gone locally: gone from the backup, with its placeholder.
    ASSERT_TRUE(writeBytes(backupMedia(placeholderName(image)), "placeholder"));
    QFile::remove(QDir(media()).filePath(image));
    ASSERT_TRUE(backUp());
    EXPECT_FALSE(QFileInfo::exists(backupMedia(image)));
    EXPECT_FALSE(QFileInfo::exists(backupMedia(placeholderName(image))));
}

TEST_F(BackupFolderTest, HistorySealedFilesGoOverOpenedAndUnopenableOnesAreLeftOut)
{
    // Upper case, like the identifiers in the store's other media names.
    const QString flavors = "flavors_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".bin";
    const QString stale = "flavors_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".bin";
    ASSERT_TRUE(writeBytes(QDir(media()).filePath(flavors), *secureStore.encrypt("kept formats")));
    // Has the mark of a file sealed for the history, but nothing that opens. Such a file is
    // skipped and the backup still succeeds, since one lost file must not block the rest.
    ASSERT_TRUE(writeBytes(QDir(media()).filePath(stale), "PNDR1" + QByteArray(40, 'z')));
    ASSERT_TRUE(backUp());
    EXPECT_EQ(openedBackupFile(flavors), QByteArray("kept formats"));
    EXPECT_FALSE(QFileInfo::exists(backupMedia(stale)));
}

TEST_F(BackupFolderTest, BackingUpNeedsTheRealInfoFile)
{
    // Just the placeholder is left, as when the file has not been downloaded yet. The backup must
    // stop before it writes data.pindra, because the salt that belongs to its key is not there.
    QFile::rename(QDir(folder()).filePath("info.json"), QDir(folder()).filePath(".info.json.icloud"));
    EXPECT_EQ(failureOf(backUp()), BackupFailure::corrupt);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath("data.pindra")));
}

// If a failed listing passed for an empty folder, mirroring would take the backed-up files as
// deleted locally and remove them.
TEST_F(BackupFolderTest, AFailedListingOfTheLocalMediaFailsTheBackupAndRemovesNothing)
{
    const QString image = imageName();
    ASSERT_TRUE(writeBytes(backupMedia(image), *sealBackupData("backed-up image", key)));
    // The media folder cannot be listed: a file stands in its place.
    QDir(media()).removeRecursively();
    ASSERT_TRUE(writeBytes(media(), "not a folder"));

    const Status outcome = backUp();
    ASSERT_FALSE(outcome);
    // This is a file error and not one of the backup failures, so there is no value here and the
    // message has the general form.
    EXPECT_FALSE(failureOf(outcome).has_value());
    EXPECT_TRUE(backupErrorMessage(outcome.error()).startsWith("Backup failed: "));
    EXPECT_EQ(openedBackupFile(image), QByteArray("backed-up image"));
}

TEST_F(BackupFolderTest, HostileEntriesInTheSyncedFolderAreNeverRemovedOrFollowed)
{
    // Outside the backup: what a link or a hostile name could reach.
    const QString outside = dir.filePath("outside/precious.txt");
    ASSERT_TRUE(writeBytes(outside, "keep me"));
    // The link has a proper media name, so checking names alone would not keep it out.
    const QString linkedName = imageName();
    ASSERT_TRUE(QFile::link(outside, backupMedia(linkedName)));
    ASSERT_TRUE(writeBytes(backupMedia("....icloud"), "x"));
    ASSERT_TRUE(writeBytes(backupMedia("notes.txt"), "x"));
    ASSERT_TRUE(writeBytes(backupMedia("sub/" + imageName()), "x"));
    // A folder can carry a media name as well. Mirroring must see that it is no file and leave its
    // contents in place.
    const QString folderNamedLikeMedia = imageName();
    ASSERT_TRUE(QDir().mkpath(backupMedia(folderNamedLikeMedia)));
    ASSERT_TRUE(writeBytes(backupMedia(folderNamedLikeMedia + "/inside.txt"), "x"));
    // The counterpart: this file must go, which shows that mirroring ran at all and that the
    // others were spared by choice.
    const QString stale = imageName();
    ASSERT_TRUE(writeBytes(backupMedia(stale), *sealBackupData("stale", key)));

    ASSERT_TRUE(backUp());

    EXPECT_FALSE(QFileInfo::exists(backupMedia(stale))); // the store's own file is mirrored away
    EXPECT_EQ(readBytes(outside), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo(backupMedia(linkedName)).isSymLink());
    for (const QString& kept : {QStringLiteral("....icloud"), QStringLiteral("notes.txt"), QStringLiteral("sub"),
                                folderNamedLikeMedia + "/inside.txt"})
        EXPECT_TRUE(QFileInfo::exists(backupMedia(kept))) << kept.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath("info.json")));

    // A restore reads none of them either: the link's target stays out of the history.
    QDir(media()).removeRecursively();
    ASSERT_TRUE(restoreBackupMedia(folder(), media(), key, &secureStore, {1, [] {}}));
    // Hidden entries are listed too, as a name that starts with a dot would otherwise slip past
    // the check.
    EXPECT_EQ(QDir(media()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(BackupFolderTest, RestoresMissingMediaAndKeepsLocalFiles)
{
    const QString image = QStringLiteral("0B1C2D3E-4F50-4162-8374-859607A8B9CA.png");
    ASSERT_TRUE(QFile::copy(fixturePath("Media/" + image), backupMedia(image)));
    const QString local = imageName();
    ASSERT_TRUE(writeBytes(backupMedia(local), *sealBackupData("from the backup", key)));
    ASSERT_TRUE(writeBytes(QDir(media()).filePath(local), "local copy"));
    const QString flavors = "flavors_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".bin";
    ASSERT_TRUE(writeBytes(backupMedia(flavors), *sealBackupData("formats", key)));
    const QString damaged = imageName();
    // Begins with the right magic but does not open. It is left out of the restore, which still
    // reports success.
    ASSERT_TRUE(writeBytes(backupMedia(damaged), "PNBK1 damaged beyond repair"));

    ASSERT_TRUE(restoreBackupMedia(folder(), media(), key, &secureStore, {1, [] {}}));

    const QDir restored(media());
    EXPECT_EQ(readBytes(restored.filePath(image)), QByteArray("\x89PNG fixture image"));
    // A file that exists locally wins over the copy in the backup.
    EXPECT_EQ(readBytes(restored.filePath(local)), QByteArray("local copy"));
    EXPECT_FALSE(QFileInfo::exists(restored.filePath(damaged)));
    // In the backup this file was sealed with the backup key; on arrival it must be sealed with
    // the history key, like the store's own.
    const QByteArray sealed = readBytes(restored.filePath(flavors));
    ASSERT_TRUE(SecureStore::isEncrypted(sealed));
    EXPECT_EQ(*secureStore.decrypt(sealed), QByteArray("formats"));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(restored.filePath(flavors)).constData(), &info), 0);
    // The mask drops the file type bits. The restored file may be read and written by its owner
    // and by nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(BackupFolderTest, DeletionRefusesALinkedFolderAndKeepsItsTarget)
{
    const QString target = dir.filePath("elsewhere");
    ASSERT_TRUE(writeBytes(target + "/document.txt", "mine"));
    const QString linked = dir.filePath("linked/Pindra Backup");
    QDir().mkpath(dir.filePath("linked"));
    ASSERT_TRUE(QFile::link(target, linked));

    EXPECT_FALSE(removeBackupFolder(linked));
    EXPECT_EQ(readBytes(target + "/document.txt"), QByteArray("mine"));

    // A real folder is removed, so the refusal above is due to the link.
    EXPECT_TRUE(removeBackupFolder(folder()));
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(BackupFolderTest, ALinkedMediaOrBackupFolderIsRefusedAndItsFilesStay)
{
    // A folder elsewhere holding a file named like the store's media.
    const QString elsewhere = dir.filePath("elsewhere");
    const QString theirs = imageName();
    ASSERT_TRUE(writeBytes(elsewhere + "/" + theirs, "their picture"));
    const QString ours = imageName();
    ASSERT_TRUE(writeBytes(QDir(media()).filePath(ours), "our picture"));
    // If the link were followed, their picture, which is missing locally, would be mirrored away
    // and ours would be written here. An unchanged list of names rules out both.
    const QStringList before = QDir(elsewhere).entryList(QDir::Files);

    QDir(backupMedia()).removeRecursively();
    // The slash at the end is cut off, because a link cannot be created under a path that ends in
    // one.
    ASSERT_TRUE(QFile::link(elsewhere, backupMedia().chopped(1)));
    const Status outcome = backUp();
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(backupErrorMessage(outcome.error()).contains("is a link to another folder"))
        << backupErrorMessage(outcome.error()).toStdString();
    // The payload must not be written either: the link is noticed before the first file of the
    // backup goes out.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath("data.pindra")));
    // With the local media gone, their picture would count as missing and be fetched through the
    // link if the restore accepted it.
    QDir(media()).removeRecursively();
    EXPECT_FALSE(restoreBackupMedia(folder(), media(), key, &secureStore, {1, [] {}}));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), before);
    EXPECT_EQ(readBytes(elsewhere + "/" + theirs), QByteArray("their picture"));
    EXPECT_FALSE(QFileInfo::exists(QDir(media()).filePath(theirs)));

    // The backup folder itself linked: refused for every write as well.
    const QString linkedFolder = dir.filePath("linked/Pindra Backup");
    QDir().mkpath(dir.filePath("linked"));
    ASSERT_TRUE(QFile::link(folder(), linkedFolder));
    EXPECT_FALSE(writeBackupInfo(1, *makeBackupSalt(), linkedFolder));
    EXPECT_FALSE(writeBackup("{}", media(), linkedFolder, key, [this] { return secureStore.encryptionKey(); }));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), before);
}

TEST(BackupListingTest, AFolderThatCannotBeListedIsAnErrorNotAnEmptyList)
{
    QTemporaryDir dir;
    EXPECT_TRUE(listFolder(dir.path()));
    // An empty folder is a success with no entries. A missing path and a plain file are errors,
    // which is what lets the mirroring above tell "nothing there" from "could not look".
    EXPECT_TRUE(listFolder(dir.path())->isEmpty());
    EXPECT_FALSE(listFolder(dir.filePath("missing")));
    writeBytes(dir.filePath("file"), "x");
    EXPECT_FALSE(listFolder(dir.filePath("file")));
}

} // namespace
} // namespace pindra::test
